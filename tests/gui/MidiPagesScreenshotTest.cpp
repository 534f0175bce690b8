#include "pages/GLOBAL_Setup.h"
#include "window/MIDI_Setup.h"
#include "tests/support/FakePorts.h"
#include "tests/support/FakeSynth.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
// The editor's standard size in its background colour, with one page or dialog over it, in a
// real window; the snapshot lands in the artifact folder for a person to look at.
class Backdrop final : public juce::Component
{
public:
    Backdrop() { setSize (1607, 860); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff00002f)); }
};

juce::Image showAndSnap (Backdrop& backdrop, const juce::String& fileName)
{
    backdrop.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    backdrop.setVisible (true);
    pumpMessages (300);
    EXPECT_NE (backdrop.getPeer(), nullptr);

    const auto shot = backdrop.createComponentSnapshot (backdrop.getLocalBounds());
    const juce::File folder (VORLAN_ARTIFACT_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (fileName);
    file.deleteFile();
    {
        juce::FileOutputStream out (file);
        EXPECT_TRUE (out.openedOk());
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (shot, out));
    }
    backdrop.removeFromDesktop();
    return shot;
}
} // namespace

TEST (MidiPagesScreenshot, MidiPageWithPortsInUse)
{
    ConnectedState connected { true };
    connected.platform.midi.addDevices (2);
    connected.state.clockSwitch = true;
    connected.state.userDelays[0] = 25;

    Backdrop backdrop;
    MIDI_Setup page { connected.state };
    page.setBounds (backdrop.getLocalBounds());
    page.statusLabel.text = MIDI_Setup::offlineText;
    backdrop.addAndMakeVisible (page);

    const auto shot = showAndSnap (backdrop, "midi-page.png");
    EXPECT_EQ (shot.getPixelAt (335, 72), juce::Colour (0xffff0000));   // the input's lamp, lit
}

TEST (MidiPagesScreenshot, GlobalDialogWithTheSynthesizersValues)
{
    ConnectedState connected { true };
    FakeSynth synth { connected.platform.midi, "id1" };
    synth.globals = { 0, 0, 100, 36, 120, 4, 1, 2, 0, 1 };
    connected.state.sendRequest (0x0E, 0, 0);
    synth.pump();

    Backdrop backdrop;
    GLOBAL_Setup dialog { connected.state };
    dialog.layout (backdrop.getWidth(), backdrop.getHeight());
    dialog.refreshFromGlobals (GLOBAL_Setup::copyGlobals (connected.state));
    backdrop.addAndMakeVisible (dialog);

    const auto shot = showAndSnap (backdrop, "global-settings.png");
    EXPECT_EQ (shot.getPixelAt (dialog.boxBounds.getX() + 100, 28 + 150 + 20), juce::Colour (0xff0b095f));
}
