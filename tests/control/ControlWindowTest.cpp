#include "core/PortFile.h"
#include "core/SettingsFile.h"
#include "core/VorlanAudioProcessor.h"
#include "tests/support/FakePorts.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowClick.h"
#include "tests/support/WindowReach.h"
#include "window/VorlanAudioProcessorEditor.h"

#include <gtest/gtest.h>

// The control build's window on a real desktop; the screenshots land in the artifacts folder for a
// person to look at.
namespace
{
struct ControlWindowTest : ::testing::Test
{
    ControlWindowTest()
    {
        openFakePorts (processor.controllerState, platform, true);
        processor.controllerState.aboutShown = true;   // the window itself, not the first opening's about box
        editor.reset (dynamic_cast<VorlanAudioProcessorEditor*> (processor.createEditor()));
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        pumpMessages (300);
        EXPECT_TRUE (pumpUntil ([this] { return editor->isShowing(); }, "the window to show"));
    }

    ~ControlWindowTest() override { editor->removeFromDesktop(); }

    juce::Image snapshot (const juce::String& fileName)
    {
        const auto shot = editor->createComponentSnapshot (editor->getLocalBounds());
        saveScreenshot (shot, juce::File (VORLAN_ARTIFACT_DIR), fileName);
        return shot;
    }

    // The slots of the full build's clock, thru and latency choices, as a full build left them.
    static inline const std::vector<std::pair<int, juce::String>> syncSlots {
        { 8, "1" }, { 10, "333" }, { 11, "5" }, { 12, "6" }, { 13, "7" }, { 14, "8" }, { 15, "9" },
        { 16, "10" }, { 17, "403" }, { 18, "11" }, { 44, "1" }, { 46, "1" }
    };

    static bool putSettingsOfAFullBuild (const juce::File& folder)
    {
        auto slots = SettingsFile::defaultSlots();
        for (const auto& [slot, text] : syncSlots)
            slots.set (slot, text);
        const auto bytes = SettingsFile::write (slots);
        return folder.createDirectory() && folder.getChildFile (settingsName).replaceWithData (bytes.getData(), bytes.getSize());
    }

    static constexpr const char* settingsName = "rudiruzove.dat";
    static constexpr const char* portsName = "rirerivuzu.dat";

    FakePlatform platform;
    const bool settingsPut = putSettingsOfAFullBuild (platform.folder);
    VorlanAudioProcessor processor { platform };
    std::unique_ptr<VorlanAudioProcessorEditor> editor;
};
}

TEST_F (ControlWindowTest, OpensOnTheFullFrame)
{
    ASSERT_NE (editor->getPeer(), nullptr);
    const auto shot = snapshot ("control-window-1607x860.png");
    EXPECT_EQ (shot.getBounds(), juce::Rectangle<int> (0, 0, 1607, 860));

    // The bar, the editor page and the keys are each where a user clicks them.
    auto& main = *editor->getMainComp();
    for (juce::Component* part : { static_cast<juce::Component*> (main.appBar->midiButton.get()),
                                   static_cast<juce::Component*> (main.editorPanel.get()),
                                   static_cast<juce::Component*> (main.keyboardDrawer.get()) })
        EXPECT_TRUE (windowclick::isUnder (*editor, windowclick::centreOf (*editor, *part), part));
}

TEST_F (ControlWindowTest, MidiPageOffersPortsAndOkOnly)
{
    ASSERT_TRUE (settingsPut);
    auto& main = *editor->getMainComp();
    windowclick::click (*editor, windowclick::centreOf (*editor, *main.appBar->midiButton));
    ASSERT_TRUE (main.midiPageOpen);
    auto& page = *main.midiPage;
    snapshot ("control-midi-page.png");

    // The status line and OK are its only children; where the full build has its clock and thru
    // switches and its latency panel, the page's own picture is plain.
    ASSERT_EQ (page.getNumChildComponents(), 2);
    EXPECT_TRUE (page.isParentOf (&page.statusLabel));
    EXPECT_TRUE (page.isParentOf (&page.okButton));
    const auto picture = page.createComponentSnapshot (page.getLocalBounds());
    for (const juce::Rectangle<int> area : { juce::Rectangle<int> (60, 220, 300, 18), juce::Rectangle<int> (390, 84, 300, 42),
                                             juce::Rectangle<int> (373, 184, 300, 50) })
    {
        int marked = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                marked += picture.getPixelAt (x, y) != picture.getPixelAt (area.getX(), area.getY()) ? 1 : 0;
        EXPECT_EQ (marked, 0) << area.toString();
    }

    // OK writes the port file and the settings, with the full build's choices as they were read.
    const auto ports = platform.folder.getChildFile (portsName), settings = platform.folder.getChildFile (settingsName);
    ports.deleteFile();
    settings.deleteFile();
    windowclick::click (*editor, windowclick::centreOf (*editor, page.okButton));
    EXPECT_FALSE (main.midiPageOpen);
    EXPECT_TRUE (ports.existsAsFile());
    juce::MemoryBlock bytes;
    ASSERT_TRUE (settings.loadFileAsData (bytes));
    const auto slots = SettingsFile::read (bytes.getData(), bytes.getSize());
    for (const auto& [slot, text] : syncSlots)
        EXPECT_EQ (slots[slot], text) << slot;
}

TEST_F (ControlWindowTest, MidiPageOkKeepsThePortAnotherInstanceChose)
{
    auto& main = *editor->getMainComp();
    windowclick::click (*editor, windowclick::centreOf (*editor, *main.appBar->midiButton));
    ASSERT_TRUE (main.midiPageOpen);
    choosePortInAnotherInstance (platform, 0, "Other");

    windowclick::click (*editor, windowclick::centreOf (*editor, main.midiPage->okButton));
    EXPECT_FALSE (main.midiPageOpen);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (platform.folder.getChildFile (portsName).loadFileAsData (bytes));
    EXPECT_EQ (PortFile::read (bytes.getData(), bytes.getSize()), std::pair (juce::String ("Other"), juce::String ("NONE")));
}

// The control build's MIDI page keeps OK whole and uncovered at the smallest window and the largest.
TEST_F (ControlWindowTest, MidiPageReachableAtEveryWidth)
{
    auto* main = editor->getMainComp();
    main->showOverlay (OverlayId::midiPage, true, 0);
    ASSERT_TRUE (main->midiPageOpen);

    for (const auto& [w, h] : { std::pair { 730, 377 }, std::pair { 964, 516 }, std::pair { 1928, 996 } })
    {
        SCOPED_TRACE (w);
        editor->setSize (w, h);
        pumpMessages (20);
        EXPECT_EQ (windowreach::unreachableControls (*editor, *main->midiPage).joinIntoString ("\n"), juce::String());
    }

    editor->setSize (730, 377);
    snapshot ("control-small-midi-page-730.png");
}
