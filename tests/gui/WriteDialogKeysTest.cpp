#include "core/VorlanAudioProcessor.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakePorts.h"
#include "tests/support/TestEnvironment.h"
#include "window/VorlanAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
// A left click at a point of the window, sent through its peer as the desktop would.
void clickAt (juce::Component& window, juce::Point<int> point)
{
    auto* peer = window.getPeer();
    const auto position = point.toFloat();
    const auto time = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position,
                            juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure, 0.0f, time);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, 0.0f, time + 50);
    pumpMessages (50);
}

void type (juce::Component& window, const juce::String& text)
{
    for (auto c : text)
        window.getPeer()->handleKeyPress (juce::KeyPress ((int) c, juce::ModifierKeys(), c));
    pumpMessages (50);
}
} // namespace

// In a real window: a click on the display's name opens the rename box with the name trimmed and
// the keyboard focus in it; the keys typed land there and Return writes the program under that name.
TEST (WriteDialogKeys, ClickTheNameTypeAndReturnWrites)
{
    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    auto& state = processor.controllerState;
    openFakePorts (state, platform, true);
    state.aboutShown = true;
    processor.editorWidth = 1607;
    processor.editorHeight = 860;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    pumpMessages (200);
    ASSERT_NE (editor->getPeer(), nullptr);
    auto& main = *dynamic_cast<VorlanAudioProcessorEditor&> (*editor).getMainComp();

    state.selectProgram (1, 20, false, false);
    main.handleCommand (CommandId::writeDialog);
    ASSERT_TRUE (main.writeDialogOpen);
    auto& dialog = *main.writeDialog;
    const auto name = dialog.display->programName;
    ASSERT_EQ (name.length(), 16);

    clickAt (*editor, editor->getLocalPoint (dialog.display.get(), juce::Point<int> (90, 35)));
    ASSERT_TRUE (dialog.renameOpen);
    auto& editorBox = *dialog.renameBox->nameEditor;
    EXPECT_EQ (editorBox.getText(), name.trimCharactersAtEnd (" "));
    EXPECT_TRUE (editorBox.hasKeyboardFocus (false));

    // Typing replaces the selected name; the end of a short name has room for more.
    type (*editor, "Warm Pad");
    EXPECT_EQ (editorBox.getText(), "Warm Pad");
    pumpMessages (200);
    saveScreenshot (editor->createComponentSnapshot (editor->getLocalBounds()), juce::File (VORLAN_ARTIFACT_DIR),
                    "write-dialog-rename-typing.png");
    type (*editor, juce::String (" 2") + juce::String::charToString (0x9f));   // kept to 7 bits: a space

    editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages (100);
    EXPECT_FALSE (main.writeDialogOpen);
    EXPECT_EQ (state.programBanks[1]->getProgramName (20), "Warm Pad 2      ");

    editor->removeFromDesktop();
}
