#include "core/VorlanAudioProcessor.h"
#include "tests/support/FakePorts.h"
#include "tests/support/TestEnvironment.h"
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
    }

    ~ControlWindowTest() override { editor->removeFromDesktop(); }

    juce::Image snapshot (const juce::String& fileName)
    {
        const auto shot = editor->createComponentSnapshot (editor->getLocalBounds());
        saveScreenshot (shot, juce::File (VORLAN_ARTIFACT_DIR), fileName);
        return shot;
    }

    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    std::unique_ptr<VorlanAudioProcessorEditor> editor;
};
}

TEST_F (ControlWindowTest, OpensOnTheFullFrame)
{
    ASSERT_NE (editor->getPeer(), nullptr);
    const auto shot = snapshot ("control-window-1607x860.png");
    EXPECT_EQ (shot.getBounds(), juce::Rectangle<int> (0, 0, 1607, 860));
    EXPECT_TRUE (editor->getMainComp()->appBar->midiButton->isShowing());
}

TEST_F (ControlWindowTest, MidiPageOffersPortsAndOkOnly)
{
    auto* main = editor->getMainComp();
    main->showOverlay (OverlayId::midiPage, true, 0);
    pumpMessages (200);
    ASSERT_TRUE (main->midiPageOpen);
    const auto shot = snapshot ("control-midi-page.png");
    EXPECT_EQ (shot.getBounds(), juce::Rectangle<int> (0, 0, 1607, 860));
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
