#include "core/VorlanAudioProcessor.h"
#include "tests/support/FakePorts.h"
#include "tests/support/TestEnvironment.h"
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
