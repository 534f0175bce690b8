#include "core/VorlanAudioProcessor.h"
#include "tests/support/EditorOnDesktop.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowClick.h"
#include "window/VorlanAudioProcessorEditor.h"

#include <gtest/gtest.h>

// The plug-in's window as the Standalone shows it, on a real desktop at sizes of the layout's shape
// and wider; each screenshot lands in the artifacts folder for a person to look at.
TEST (MainWindow, OpensOnTheFullFrameAndSavesScreenshots)
{
    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    const juce::File folder (VORLAN_ARTIFACT_DIR);

    processor.controllerState.aboutShown = true;   // the window itself; the about box has its own screenshot
    for (const auto& [w, h] : { std::pair { 1607, 860 }, std::pair { 964, 516 }, std::pair { 1000, 377 },
                                std::pair { 1928, 377 } })
    {
        SCOPED_TRACE (w);
        processor.editorWidth = w;
        processor.editorHeight = h;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        pumpMessages (300);
        ASSERT_NE (editor->getPeer(), nullptr);

        const auto shot = editor->createComponentSnapshot (editor->getLocalBounds());
        ASSERT_EQ (shot.getBounds(), juce::Rectangle<int> (0, 0, w, h));

        // Every pixel is painted by something: none is left to show stale screen contents (the
        // edges of opaque keys drawn at a fractional scale may keep a trace of transparency).
        int seeThrough = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                seeThrough += shot.getPixelAt (x, y).getAlpha() < 250 ? 1 : 0;
        EXPECT_EQ (seeThrough, 0);

        saveScreenshot (shot, folder, "window-" + juce::String (w) + "x" + juce::String (h) + ".png");
        editor->removeFromDesktop();
    }
}

// The bar's menus open at their buttons and apply the choice; a menu still open when the window
// closes goes with it and calls back into nothing.
TEST (MainWindow, BarMenusOpenApplyAndCloseWithTheWindow)
{
    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    processor.controllerState.aboutShown = true;
    auto editor = showEditorOnDesktop (processor);
    ASSERT_NE (editor, nullptr);
    editor->setWantsKeyboardFocus (true);

    auto& bar = *editor->getMainComp()->appBar;

    // A menu closes itself when no component of the process has the focus (no window manager here).
    const auto modal = [] { return juce::ModalComponentManager::getInstance()->getModalComponent (0); };
    const auto open = [&] (juce::Component& opener)
    {
        editor->grabKeyboardFocus();
        windowclick::click (*editor, windowclick::centreOf (*editor, opener));
        EXPECT_TRUE (pumpUntil ([&] { return modal() != nullptr; }, "a menu to open"));
        return modal();
    };
    const auto noModal = [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; };

    for (juce::Component* opener : { static_cast<juce::Component*> (bar.editButton.get()),
                                     static_cast<juce::Component*> (bar.fileButton.get()),
                                     static_cast<juce::Component*> (bar.sendButton.get()) })
    {
        auto* menu = open (*opener);
        ASSERT_NE (menu, nullptr);
        EXPECT_EQ (menu->findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff000000));
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        ASSERT_TRUE (pumpUntil (noModal, "the menu to close"));
    }

    auto* channels = open (*bar.channelLabel);
    ASSERT_NE (channels, nullptr);
    for (int i = 0; i < 3; ++i)
        channels->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    channels->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (pumpUntil ([&] { return bar.channelLabel->text == "Chan: 3"; }, "the channel chosen"));
    EXPECT_EQ (bar.channelLabel->text, "Chan: 3");

    ASSERT_NE (open (*bar.fileButton), nullptr);
    editor.reset();
    EXPECT_TRUE (pumpUntil (noModal, "the menu to go with the window"));
    ASSERT_TRUE (pumpUntilDelivered());   // the menu's callback, into nothing
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_EQ (processor.controllerState.deviceChannel, 3);
}

// Whoever sizes the window keeps it within 730 x 377 to 1928 x 996: the Standalone window (its
// edges ask the editor's constrainer, and it sizes the editor through it), the LV2 wrapper (sizes
// the editor through it), the VST3 wrapper (checks a host's size with it) and the corner.
TEST (MainWindow, EveryResizerKeepsTheSizeLimits)
{
    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    processor.controllerState.aboutShown = true;
    auto editor = showEditorOnDesktop (processor, juce::ComponentPeer::windowHasTitleBar);
    ASSERT_NE (editor->getPeer(), nullptr);
    const juce::Point<int> smallest { 730, 377 }, largest { 1928, 996 };

    auto* limits = editor->getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (juce::Point<int> (limits->getMinimumWidth(), limits->getMinimumHeight()), smallest);
    EXPECT_EQ (juce::Point<int> (limits->getMaximumWidth(), limits->getMaximumHeight()), largest);

    editor->setBoundsConstrained ({ 0, 0, 301, 152 });
    EXPECT_EQ (editor->getLocalBounds().getBottomRight(), smallest);
    editor->setBoundsConstrained ({ 0, 0, 2500, 1200 });
    EXPECT_EQ (editor->getLocalBounds().getBottomRight(), largest);

    const auto corner = juce::Point<int> (editor->getWidth() - 8, editor->getHeight() - 8);
    windowclick::drag (*editor, corner, corner - juce::Point<int> (3000, 3000));
    EXPECT_EQ (editor->getLocalBounds().getBottomRight(), smallest);

    editor->removeFromDesktop();
}
