#include "core/VorlanAudioProcessor.h"
#include "tests/support/FakePorts.h"
#include "tests/support/FakeSynth.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TestEnvironment.h"
#include "window/VorlanAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
// The plug-in's window at its standard size with fake ports open to a fake synthesizer; each shot
// lands in the artifacts folder for a person to look at.
struct PagesInTheWindow : ::testing::Test
{
    PagesInTheWindow()
    {
        openFakePorts (processor.controllerState, platform, true, 2);
        processor.controllerState.aboutShown = true;   // the pages, not the first opening's about box
        synth.globals = { 0, 0, 100, 36, 120, 4, 1, 2, 0, 1 };
        processor.editorWidth = 1607;
        processor.editorHeight = 860;
        editor.reset (dynamic_cast<VorlanAudioProcessorEditor*> (processor.createEditor()));
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        pumpMessages (200);
    }

    ~PagesInTheWindow() override { editor->removeFromDesktop(); }

    // Lets the synthesizer answer what the window asked and the window show it.
    void answerAndShow (const std::function<bool()>& shown, const juce::String& what)
    {
        synth.pump();
        EXPECT_TRUE (pumpUntil (shown, what));
        pumpMessages (300);   // and paint it
    }

    juce::Image saveShot (const juce::String& fileName)
    {
        EXPECT_NE (editor->getPeer(), nullptr);
        const auto shot = editor->createComponentSnapshot (editor->getLocalBounds());
        saveScreenshot (shot, juce::File (VORLAN_ARTIFACT_DIR), fileName);
        return shot;
    }

    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    FakeSynth synth { platform.midi, "id1" };
    std::unique_ptr<VorlanAudioProcessorEditor> editor;
};
} // namespace

TEST_F (PagesInTheWindow, MidiPageWithPortsInUse)
{
    processor.controllerState.clockSwitch = true;
    processor.controllerState.userDelays[0] = 25;
    auto& main = *editor->getMainComp();
    main.handleCommand (CommandId::midiPage);
    answerAndShow ([&] { return main.midiPage != nullptr && main.midiPage->statusLabel.text == MainComp::onlineText; },
                   "the MIDI page to show the synthesizer on-line");

    ASSERT_NE (main.midiPage, nullptr);
    EXPECT_EQ (main.midiPage->statusLabel.text, MainComp::onlineText);
    const auto shot = saveShot ("midi-page.png");
    EXPECT_EQ (shot.getPixelAt (335, 72), juce::Colour (0xffff0000));    // the input's lamp, lit
}

TEST_F (PagesInTheWindow, GlobalDialogWithTheSynthesizersValues)
{
    auto& main = *editor->getMainComp();
    main.handleCommand (CommandId::globalSetup);
    answerAndShow ([&] { return main.globalSetup != nullptr && main.globalSetup->controls[3].valueText == "120 BPM"; },
                   "the global dialog to show the synthesizer's tempo");

    ASSERT_NE (main.globalSetup, nullptr);
    EXPECT_EQ (main.globalSetup->controls[3].valueText, "120 BPM");
    const auto shot = saveShot ("global-settings.png");
    EXPECT_EQ (shot.getPixelAt (main.globalSetup->boxBounds.getX() + 100, 28 + 150 + 20), juce::Colour (0xff0b095f));
}
