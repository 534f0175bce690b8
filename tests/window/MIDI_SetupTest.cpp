/*
 * Unit tests for MIDI_Setup, the page for choosing the MIDI input and output ports and setting
 * three switches, run over a MidiCntrState whose fake platform offers a given number of devices.
 * Port choices arrive as 1-based menu item numbers: item 1 is NONE and 0 is a dismissed menu. Each
 * choice opens or closes the matching port by name, saves the names, asks the synthesizer again
 * for its globals and sends a change message carrying the command and a 0-based value. The tests
 * read back open devices, the settings and port files, recorded state events and lamp pixels.
 */
#include "core/PortFile.h"
#include "core/SettingsFile.h"
#include "window/MIDI_Setup.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/WidgetTesting.h"

#include <gtest/gtest.h>

namespace
{
using Bytes = std::vector<juce::uint8>;
// The message each port choice sends to the open output; choosing the output and then the input
// sends it twice.
const Bytes globalsRequest { 0xF0, 0x01, 0x20, 0x01, 0x0E, 0xF7 };

struct MidiPageTest : ::testing::Test
{
    // Devices appear as Port 1, Port 2 and so on, with ids id1, id2 and so on, as the later checks
    // show.
    explicit MidiPageTest (int devices = 3) { platform.midi.addDevices (devices); }

    FakePlatform platform;
    MidiCntrState state { platform };
    // The port control owned by the state, read to check which ports are actually open.
    MIDI_PORTS_Control& ports = *state.portControl;
    RecordingStateListener events { state };

    std::unique_ptr<MIDI_Setup> openPage()
    {
        auto page = std::make_unique<MIDI_Setup> (state);
        page->setBounds (0, 0, 1607, 860);
        return page;
    }

    // Messages the fake platform recorded for the output with this id.
    std::vector<Bytes> sentTo (const juce::String& id) { return platform.midi.takeSent (id); }

    juce::StringArray settingsOnDisk() const
    {
        juce::MemoryBlock bytes;
        state.getSettingsFile().loadFileAsData (bytes);
        return SettingsFile::read (bytes.getData(), bytes.getSize());
    }

    // Paints the whole page into a software image and returns one pixel; used to read a port's
    // lamp.
    static juce::Colour pixel (MIDI_Setup& page, int x, int y)
    {
        juce::Image image (juce::Image::ARGB, page.getWidth(), page.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        page.paintEntireComponent (g, false);
        return image.getPixelAt (x, y);
    }
};

struct NoDevicesTest : MidiPageTest
{
    NoDevicesTest() : MidiPageTest (0) {}
};

// Lamp pixel colours for a closed port and for an open one.
const juce::Colour closedLamp { 0xff432d24 };
const juce::Colour openLamp { 0xffff0000 };
} // namespace

TEST_F (NoDevicesTest, ShowsNoneWithClosedLampsAndOpensNoMenu)
{
    auto page = openPage();

    // With no devices, each list holds only NONE, both selections are its index 0, and the menus
    // have no items.
    EXPECT_EQ (page->inputNames, juce::StringArray ("NONE"));
    EXPECT_EQ (page->outputNames, juce::StringArray ("NONE"));
    EXPECT_EQ (page->selectedInput, 0);
    EXPECT_EQ (page->selectedOutput, 0);
    EXPECT_EQ (page->buildPortMenu (MidiSetupCommand::inputPort).getNumItems(), 0);
    EXPECT_EQ (page->buildPortMenu (MidiSetupCommand::outputPort).getNumItems(), 0);
    // The input lamp is read at y 72 and the output lamp at y 122.
    EXPECT_EQ (pixel (*page, 335, 72), closedLamp);
    EXPECT_EQ (pixel (*page, 335, 122), closedLamp);

    page->applyPortChoice (MidiSetupCommand::outputPort, 2);   // beyond the list: nothing
    EXPECT_EQ (page->command, 0);
}

TEST (MidiPageLayout, PortFieldsOpenMenusInsideTheirOutlines)
{
    struct Case { int x, y, menu; };
    // The input field's outline covers x 61 to 349 and y 61 to 83; the output field has the same x
    // range and y 111 to 133. One pixel outside any edge opens no menu.
    const Case cases[] = {
        { 60, 60, 0 }, { 61, 61, MidiSetupCommand::inputPort }, { 349, 83, MidiSetupCommand::inputPort },
        { 350, 70, 0 }, { 100, 84, 0 }, { 100, 100, 0 }, { 61, 111, MidiSetupCommand::outputPort },
        { 349, 133, MidiSetupCommand::outputPort }, { 100, 134, 0 }, { 500, 70, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + "," + juce::String (c.y));
        EXPECT_EQ (MIDI_Setup::menuAt (c.x, c.y), c.menu);
    }
}

TEST_F (MidiPageTest, PortsAreChosenByNameAndEachChoiceRestartsTheConnectionTest)
{
    auto page = openPage();
    EXPECT_EQ (page->inputNames, juce::StringArray ({ "NONE", "Port 1", "Port 2", "Port 3" }));

    // Menu items are numbered from 1, one above their index in the name list.
    EXPECT_EQ (widgettest::menuItems (page->buildPortMenu (MidiSetupCommand::outputPort)),
               juce::StringArray ({ "1 NONE", "2 Port 1", "3 Port 2", "4 Port 3" }));

    widgettest::ChangeLog log (*page, [&] { return juce::String (page->command) + " " + juce::String (page->value); });
    // Set beforehand so the test can see the choices reset it.
    state.globalsReceived = true;
    // Item 4 is index 3, so the message carries command 302 and value 3; the input choice below
    // gives 300 and 2.
    page->applyPortChoice (MidiSetupCommand::outputPort, 4);   // "Port 3"
    EXPECT_EQ (log.take(), juce::StringArray ("302 3"));
    page->applyPortChoice (MidiSetupCommand::inputPort, 3);    // "Port 2"
    EXPECT_EQ (log.take(), juce::StringArray ("300 2"));

    EXPECT_TRUE (ports.outputOpen);
    EXPECT_TRUE (ports.inputOpen);
    EXPECT_NE (platform.midi.output ("id3"), nullptr);
    EXPECT_NE (platform.midi.input ("id2"), nullptr);
    // portNames holds the input's name at 0 and the output's name at 1.
    EXPECT_EQ (state.portNames[0], "Port 2");
    EXPECT_EQ (state.portNames[1], "Port 3");
    EXPECT_TRUE (page->inputOpen);
    EXPECT_TRUE (page->outputOpen);
    EXPECT_EQ (pixel (*page, 335, 72), openLamp);
    EXPECT_EQ (pixel (*page, 335, 122), openLamp);

    // Both choices asked the synthesizer again; the output one could once its port was open.
    EXPECT_FALSE (state.globalsReceived);
    EXPECT_EQ (sentTo ("id3"), (std::vector<Bytes> { globalsRequest, globalsRequest }));
    // Each choice also raised one offline event.
    EXPECT_EQ (events.take(), (juce::Array<juce::uint32> { MidiCntrEvent::offline, MidiCntrEvent::offline }));
    EXPECT_TRUE (state.getSettingsFile().existsAsFile());

    // The port file names them for the next start as soon as they are chosen, whatever way the
    // page goes later.
    juce::MemoryBlock file;
    state.getPortFile().loadFileAsData (file);
    const auto names = PortFile::read (file.getData(), file.getSize());
    ASSERT_TRUE (names.has_value());
    EXPECT_EQ (names->first, "Port 2");
    EXPECT_EQ (names->second, "Port 3");
}

TEST_F (MidiPageTest, NoneClosesAndTheSamePortOpensAgain)
{
    auto page = openPage();
    page->applyPortChoice (MidiSetupCommand::inputPort, 2);
    page->applyPortChoice (MidiSetupCommand::outputPort, 2);

    // Choosing the output already open closes it and opens it again, leaving a single live output.
    const auto opened = platform.midi.outputsOpened.load();
    page->applyPortChoice (MidiSetupCommand::outputPort, 2);
    EXPECT_EQ (platform.midi.outputsOpened.load(), opened + 1);
    EXPECT_EQ (platform.midi.liveOutputCount(), 1);
    EXPECT_TRUE (page->outputOpen);

    page->applyPortChoice (MidiSetupCommand::inputPort, 1);    // "NONE"
    page->applyPortChoice (MidiSetupCommand::outputPort, 1);
    EXPECT_FALSE (ports.inputOpen);
    EXPECT_FALSE (ports.outputOpen);
    EXPECT_FALSE (page->inputOpen);
    EXPECT_EQ (platform.midi.liveInputCount(), 0);
    EXPECT_EQ (platform.midi.liveOutputCount(), 0);
    EXPECT_EQ (state.portNames[0], "NONE");
    EXPECT_EQ (state.portNames[1], "NONE");

    // A dismissed menu changes nothing.
    page->applyPortChoice (MidiSetupCommand::inputPort, 0);
    EXPECT_EQ (page->selectedInput, 0);
}

TEST_F (MidiPageTest, OneInputIsOpenAtATime)
{
    auto page = openPage();
    page->applyPortChoice (MidiSetupCommand::inputPort, 2);
    // Item 2 opens id1, then item 4 opens id3 and closes id1.
    page->applyPortChoice (MidiSetupCommand::inputPort, 4);

    EXPECT_EQ (platform.midi.liveInputCount(), 1);
    EXPECT_EQ (platform.midi.input ("id1"), nullptr);
    EXPECT_NE (platform.midi.input ("id3"), nullptr);
}

TEST_F (MidiPageTest, AChoiceFromAListThatChangedOpensTheNamedDeviceOrNothing)
{
    auto page = openPage();
    page->applyPortChoice (MidiSetupCommand::outputPort, 3);   // "Port 2" in use

    // "Port 1" goes away after the page was built: every later device moves up one place.
    platform.midi.outputDevices.remove (0);

    page->applyPortChoice (MidiSetupCommand::outputPort, 4);   // "Port 3", now second
    EXPECT_NE (platform.midi.output ("id3"), nullptr);
    EXPECT_EQ (platform.midi.liveOutputCount(), 1);
    EXPECT_EQ (state.portNames[1], "Port 3");

    // The device that has gone: the port in use closes, nothing opens, the saved name stays.
    page->applyPortChoice (MidiSetupCommand::outputPort, 2);   // "Port 1"
    EXPECT_FALSE (ports.outputOpen);
    EXPECT_EQ (platform.midi.liveOutputCount(), 0);
    // The page still marks the chosen item even though nothing could be opened.
    EXPECT_EQ (page->selectedOutput, 1);
    EXPECT_FALSE (page->outputOpen);
    EXPECT_EQ (state.portNames[1], "Port 3");
}

TEST_F (MidiPageTest, OfTwoDevicesWithOneNameTheOneClickedOpens)
{
    platform.midi.inputDevices.getReference (2).name = "Port 2";   // id2 and id3 are both "Port 2"
    platform.midi.outputDevices.getReference (2).name = "Port 2";

    auto page = openPage();
    page->applyPortChoice (MidiSetupCommand::outputPort, 4);
    page->applyPortChoice (MidiSetupCommand::inputPort, 4);

    // The device behind the clicked item, id3, opens, not id2, which comes first under the same
    // name.
    EXPECT_NE (platform.midi.output ("id3"), nullptr);
    EXPECT_EQ (platform.midi.output ("id2"), nullptr);
    EXPECT_NE (platform.midi.input ("id3"), nullptr);
    EXPECT_EQ (state.portNames[1], "Port 2");
    EXPECT_EQ (page->selectedOutput, 3);
    EXPECT_EQ (openPage()->selectedOutput, 3);   // a page opened again marks the one in use
    EXPECT_EQ (openPage()->selectedInput, 3);
}

TEST_F (MidiPageTest, ADeviceThatDisappearsWhileSelectedIsClosedWhenThePageOpens)
{
    // Each choice is made on a page of its own, so the later page learns the selection only from
    // the state.
    openPage()->applyPortChoice (MidiSetupCommand::outputPort, 3);
    openPage()->applyPortChoice (MidiSetupCommand::inputPort, 3);
    platform.midi.outputDevices.remove (1);
    platform.midi.inputDevices.remove (1);

    auto page = openPage();
    // The page lists the devices present when it opens and falls back to NONE for both ports.
    EXPECT_EQ (page->outputNames, juce::StringArray ({ "NONE", "Port 1", "Port 3" }));
    EXPECT_EQ (page->selectedOutput, 0);
    EXPECT_EQ (page->selectedInput, 0);
    EXPECT_FALSE (page->outputOpen);
    EXPECT_FALSE (page->inputOpen);
    EXPECT_EQ (platform.midi.liveOutputCount(), 0);
    EXPECT_EQ (platform.midi.liveInputCount(), 0);
    EXPECT_EQ (state.portNames[1], "Port 2");   // back in use at the next start, if present

    state.sendRequest (0x0E, 0, 0);             // nothing left to send to, nothing dangling
}

TEST_F (MidiPageTest, EachSwitchSetsItsFlagAndSlotAndIsSavedAtOnce)
{
    auto page = openPage();
    widgettest::ChangeLog log (*page, [&] { return juce::String (page->command) + " " + juce::String (page->value); });

    // A switch, the state flag it drives, its slot in the settings and the command its message
    // carries.
    struct Case
    {
        Check_But& check;
        std::atomic<bool>& flag;
        int slot, command;
    };
    const Case cases[] = {
        { page->clockCheck, state.clockSwitch, 44, MidiSetupCommand::clock },
        { page->thruHostToOutCheck, state.thruHostToOut, 8, MidiSetupCommand::thruHostToOut },
        { page->thruInToHostCheck, state.thruInToHost, 46, MidiSetupCommand::thruInToHost },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.check.caption);
        // Two presses per switch, so both turning on and turning off are checked, starting from
        // whatever the flag held.
        for (int press = 0; press < 2; ++press)
        {
            const bool before = c.flag;
            EXPECT_EQ (c.check.ticked, before);
            widgettest::down (c.check, 5, 5);
            widgettest::up (c.check, 5, 5);
            // Delivers the switch's queued message so that the page acts on the press before the
            // checks.
            c.check.dispatchPendingMessages();

            // The setting, the file on disk and the message value are all 1 after turning on and 0
            // after turning off.
            const auto expected = before ? "0" : "1";
            EXPECT_EQ (c.flag.load(), ! before);
            EXPECT_EQ (state.getSetting (c.slot), expected);
            EXPECT_EQ (settingsOnDisk()[c.slot], expected);
            EXPECT_EQ (log.take(), juce::StringArray (juce::String (c.command) + " " + expected));
        }
    }
}

TEST_F (MidiPageTest, OkLeavesTheClosingToTheOwner)
{
    auto page = openPage();
    widgettest::ChangeLog log (*page, [&] { return juce::String (page->command); });
    // Pressing OK sends command 203 as the page's only change message.
    page->stsbutChanged (&page->okButton);
    EXPECT_EQ (log.take(), juce::StringArray ("203"));
}
