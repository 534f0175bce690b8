#include "core/JuceMidiBackend.h"
#include "core/MidiCntrState.h"
#include "core/SysexProtocol.h"
#include "core/TimedMidiSender.h"
#include "tests/support/FakePlatform.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using Bytes = std::vector<juce::uint8>;

struct PortsTest : ::testing::Test
{
    PortsTest() { platform.midi.addDevices (3); }

    FakePlatform platform;
    MidiCntrState state { platform };
    MIDI_PORTS_Control& ports = *state.portControl;

    void open (bool isInput, int index)
    {
        ports.updateDeviceList (isInput);
        state.openMidiDevice (isInput, index);
    }

    std::vector<Bytes> sentTo (const juce::String& id) { return platform.midi.takeSent (id); }
};
}

TEST_F (PortsTest, RefreshKeepsEntriesAndTheirOpenDevices)
{
    open (true, 1);
    open (false, 1);
    auto* inputEntry = ports.inputs[1].get();
    auto* outputEntry = ports.outputs[1].get();

    ports.updateDeviceList (true);
    ports.updateDeviceList (false);
    EXPECT_EQ (ports.inputs[1].get(), inputEntry);
    EXPECT_EQ (ports.outputs[1].get(), outputEntry);

    // A device added in front: the same entries, one further on, still open and selected.
    platform.midi.inputDevices.insert (0, { "New", "idN" });
    platform.midi.outputDevices.insert (0, { "New", "idN" });
    ports.updateDeviceList (true);
    ports.updateDeviceList (false);

    ASSERT_EQ (ports.inputs.size(), 4);
    EXPECT_EQ (ports.inputs[2].get(), inputEntry);
    EXPECT_EQ (ports.outputs[2].get(), outputEntry);
    EXPECT_NE (inputEntry->openInput, nullptr);
    EXPECT_EQ (ports.selectedInput, 2);
    EXPECT_EQ (ports.selectedOutput, 2);
    EXPECT_TRUE (ports.outputOpen);
}

TEST_F (PortsTest, ASelectedDeviceThatGoesAwayIsClosedFirst)
{
    open (true, 0);
    open (false, 0);
    platform.midi.inputDevices.remove (0);
    platform.midi.outputDevices.remove (0);
    ports.updateDeviceList (true);
    ports.updateDeviceList (false);

    EXPECT_FALSE (ports.inputOpen);
    EXPECT_FALSE (ports.outputOpen);
    EXPECT_EQ (ports.selectedInput, -1);
    EXPECT_EQ (ports.selectedOutput, -1);
    EXPECT_EQ (platform.midi.liveInputCount(), 0);
    EXPECT_EQ (platform.midi.liveOutputCount(), 0);

    ports.sendController (MidiOrigin::window, 1, 7, 100);   // nothing to send to, and nothing dangling
}

TEST_F (PortsTest, OnlyTheSelectedOutputIsSentTo)
{
    open (false, 0);
    auto* first = platform.midi.output ("id1");
    open (false, 1);

    EXPECT_EQ (platform.midi.output ("id1"), first);   // still open, no longer selected
    EXPECT_EQ (ports.selectedOutput, 1);

    ports.sendController (MidiOrigin::window, 1, 7, 1);
    EXPECT_TRUE (sentTo ("id1").empty());
    EXPECT_EQ (sentTo ("id2"), (std::vector<Bytes> { { 0xB0, 7, 1 } }));

    // The same index again: a newly opened device replaces the entry's old one.
    const auto before = platform.midi.outputsOpened.load();
    open (false, 1);
    EXPECT_EQ (platform.midi.outputsOpened.load(), before + 1);
    EXPECT_EQ (platform.midi.liveOutputCount(), 2);
}

TEST_F (PortsTest, OpeningWhatIsMissingOrFailsLeavesTheDirectionClosed)
{
    open (false, 0);
    open (false, 3);   // one past the end
    EXPECT_FALSE (ports.outputOpen);
    EXPECT_EQ (ports.selectedOutput, -1);
    EXPECT_EQ (ports.outputNames, juce::StringArray ({ "Port 1", "Port 2", "Port 3" }));

    platform.midi.unopenable.add ("id2");
    open (true, 1);
    EXPECT_FALSE (ports.inputOpen);
    EXPECT_EQ (ports.selectedInput, -1);
    EXPECT_EQ (ports.inputNames.size(), 3);
}

TEST_F (PortsTest, CloseInputStopsTheInputOnce)
{
    ports.closeInput();   // nothing open: nothing happens
    open (true, 2);
    ASSERT_TRUE (ports.inputOpen);

    ports.closeInput();
    ports.closeInput();
    EXPECT_FALSE (ports.inputOpen);
    EXPECT_EQ (ports.selectedInput, -1);
    EXPECT_EQ (platform.midi.liveInputCount(), 0);
}

TEST_F (PortsTest, OnlyOneInputIsOpenAtATime)
{
    open (true, 0);
    auto* first = platform.midi.input ("id1");
    ASSERT_NE (first, nullptr);

    // Opened straight after, with no close between: the first input stops and goes.
    open (true, 1);
    EXPECT_EQ (platform.midi.input ("id1"), nullptr);
    EXPECT_EQ (platform.midi.liveInputCount(), 1);
    EXPECT_EQ (ports.selectedInput, 1);
    EXPECT_EQ (ports.inputs[0]->openInput, nullptr);

    // A failed open leaves no input at all, not the one before it.
    platform.midi.unopenable.add ("id3");
    open (true, 2);
    EXPECT_EQ (platform.midi.liveInputCount(), 0);
    EXPECT_FALSE (ports.inputOpen);
}

TEST_F (PortsTest, CloseOutputStopsTheSendsAndFreesTheDevice)
{
    open (false, 1);
    ports.closeOutput();
    EXPECT_FALSE (ports.outputOpen);
    EXPECT_EQ (ports.selectedOutput, -1);
    EXPECT_EQ (platform.midi.liveOutputCount(), 0);

    ports.sendController (MidiOrigin::window, 1, 7, 1);   // nothing dangling to send to
    ports.closeOutput();              // twice: nothing happens
}

TEST_F (PortsTest, SendControllerChecksTheChannel)
{
    open (false, 0);
    struct Case { int channel, controller, value; std::vector<Bytes> sent; };
    const Case cases[] = {
        { 0, 32, 5, { { 0xB0, 0x20, 0x05 } } },
        { 16, 1, 200, { { 0xBF, 0x01, 0x48 } } },
        { 3, 0x87, 1, { { 0xB2, 0x07, 0x01 } } },
        { 17, 1, 5, {} },
        { -1, 1, 5, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channel);
        ports.sendController (MidiOrigin::window, c.channel, c.controller, c.value);
        EXPECT_EQ (sentTo ("id1"), c.sent);
    }
}

TEST_F (PortsTest, SendBytesSendsOneMessage)
{
    open (false, 0);
    struct Case { Bytes in; std::vector<Bytes> sent; };
    const Case cases[] = {
        { { 0xF0, 0x01, 0x20, 0x01, 0x06, 0xF7 }, { { 0xF0, 0x01, 0x20, 0x01, 0x06, 0xF7 } } },
        { { 0xF0, 0x01, 0xF7, 0xF0, 0x02, 0xF7 }, { { 0xF0, 0x01, 0xF7 } } },   // only the first
        { { 0x05, 0x01, 0x02 }, {} },                                           // a data byte first
        { { 0x90, 0x3C }, { { 0x90, 0x3C } } },                                 // at most what is given
        { { 0xC1, 0x05, 0x07 }, { { 0xC1, 0x05 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::PrintToString (c.in));
        ports.sendBytes (MidiOrigin::window, c.in.data(), (int) c.in.size());
        EXPECT_EQ (sentTo ("id1"), c.sent);
    }

    // The longest message goes out whole; anything longer is not sent but counted for the user.
    for (const auto length : { TimedMidiSender::maxMessageSize, TimedMidiSender::maxMessageSize + 1 })
    {
        Bytes sysex ((size_t) length, 0x11);
        sysex.front() = 0xF0;
        sysex.back() = 0xF7;
        ports.sendBytes (MidiOrigin::window, sysex.data(), length);
    }

    const auto sent = sentTo ("id1");
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].size(), (size_t) TimedMidiSender::maxMessageSize);
    EXPECT_EQ (ports.takeDroppedCount(), 1);
    EXPECT_EQ (ports.takeDroppedCount(), 0);
}

TEST_F (PortsTest, WhatTheOutputCannotQueueIsCounted)
{
    platform.midi.timedSenders = true;
    open (false, 0);

    // Far in the future, so nothing leaves while the sender's room runs out.
    Bytes sysex ((size_t) TimedMidiSender::maxMessageSize, 0x11);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    const auto fits = 2 * TimedMidiSender::ringBytes / TimedMidiSender::maxMessageSize + 2;
    for (int i = 0; i < fits + 10; ++i)
        ports.sendMessageAt (MidiOrigin::window, sysex.data(), (int) sysex.size(), 1.0e12);

    EXPECT_GE (ports.takeDroppedCount(), 10);
}

// Whichever way an output closes, what it drops (messages queued inside the latency delay that end
// no note) is counted for the user.
TEST_F (PortsTest, WhatAClosingOutputDropsIsCounted)
{
    platform.midi.timedSenders = true;
    struct Case { const char* closing; std::function<void()> close; };
    const Case cases[] = {
        { "closed", [&] { ports.closeOutput(); } },
        { "opened again", [&] { open (false, 0); } },
        { "left open for another, then gone from the system", [&]
          {
              open (false, 1);
              platform.midi.outputDevices.remove (0);
              ports.updateDeviceList (false);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.closing);
        open (false, 0);
        for (int value = 0; value < 3; ++value)
            ports.sendControllerAt (MidiOrigin::window, 1, 7, value, 1.0e12);

        c.close();
        EXPECT_EQ (ports.takeDroppedCount(), 3);
    }
}

TEST_F (PortsTest, NothingIsSentWhileTheOutputIsClosed)
{
    // An output that was open and is no longer selected stays alive, so it would record a send.
    open (false, 0);
    open (false, 3);
    ASSERT_FALSE (ports.outputOpen);
    ASSERT_NE (platform.midi.output ("id1"), nullptr);

    const juce::uint8 request[] { 0xF0, 0x01, 0x20, 0x01, 0x06, 0xF7 };
    ports.sendBytes (MidiOrigin::window, request, 6);
    ports.sendController (MidiOrigin::window, 1, 7, 1);
    juce::MidiBuffer block;
    block.addEvent (juce::MidiMessage::midiClock(), 0);
    ports.sendBlock (MidiOrigin::window, block, 0.0, 1000.0);
    state.sendRequest (0x06, 0, 0);
    state.selectProgram (1, 2, true, false);
    EXPECT_TRUE (sentTo ("id1").empty());
}

// A message wanted before a window message it follows is timed no earlier than that message, and one
// that does not follow it keeps its time: the host's bank select and program change and a transfer
// follow the window's WRITE, the on-screen keys and wheels follow the window's selection, the host's
// controller, pitch bend and aftertouch follow the on-screen one of their kind, channel and number,
// and nothing else of those follows either (a host note no on-screen note).
TEST_F (PortsTest, AMessageIsTimedNoEarlierThanTheWindowsMessageItFollows)
{
    open (false, 0);
    const auto body = SysexProtocol::programDumpBody (1, 5, {});
    const auto write = SysexProtocol::frame (body.getData(), body.getSize());
    const Bytes writeBytes (write.begin(), write.end()), rowSelection { 0xC0, 9 }, request { 0xF0, 0x01, 0x20, 0x01, 0x0E, 0x00, 0x00, 0xF7 };
    const Bytes programChange { 0xC0, 5 }, bankSelect { 0xB0, 32, 1 }, parameter { 0xF0, 0x01, 0x20, 0x01, 0x01, 0x05, 0x02, 0x00, 0xF7 };
    const Bytes slotRequest { 0xF0, 0x01, 0x20, 0x01, 0x05, 0x01, 0x05, 0xF7 }, keyOn { 0x90, 64, 100 }, wheel { 0xB0, 1, 100 };
    const Bytes bend { 0xE0, 0, 64 }, pressure { 0xA0, 64, 30 }, keyOff { 0x80, 64, 0 };

    struct Case
    {
        const char* name;
        MidiOrigin earlierOrigin; Bytes earlier;
        MidiOrigin laterOrigin; Bytes later;
        bool follows;
        bool laterInABlock = false;   // as the host's blocks come, rather than one message
    };
    const Case cases[] = {
        { "a program change after a WRITE", MidiOrigin::window, writeBytes, MidiOrigin::hostSelection, programChange, true },
        { "a bank select after a WRITE", MidiOrigin::window, writeBytes, MidiOrigin::hostSelection, bankSelect, true },
        { "a slot request after a WRITE", MidiOrigin::window, writeBytes, MidiOrigin::transfer, slotRequest, true },
        { "a key after a row's selection", MidiOrigin::windowEditBuffer, rowSelection, MidiOrigin::windowPlay, keyOn, true },
        { "a wheel after a row's selection", MidiOrigin::windowEditBuffer, rowSelection, MidiOrigin::windowPlay, wheel, true },
        { "a parameter message after a WRITE", MidiOrigin::window, writeBytes, MidiOrigin::hostParameter, parameter, false },
        { "a program change after a globals request", MidiOrigin::window, request, MidiOrigin::hostSelection, programChange, false },
        { "a key after a WRITE", MidiOrigin::window, writeBytes, MidiOrigin::windowPlay, keyOn, false },
        { "the host's controller 1 after the wheel", MidiOrigin::windowPlay, wheel, MidiOrigin::hostPlay, Bytes { 0xB0, 1, 7 }, true },
        { "the host's bend after the on-screen bend", MidiOrigin::windowPlay, bend, MidiOrigin::hostPlay, Bytes { 0xE0, 0, 7 }, true },
        { "the host's aftertouch of a key after the on-screen one", MidiOrigin::windowPlay, pressure, MidiOrigin::hostPlay,
          Bytes { 0xA0, 64, 7 }, true },
        { "the host's block with controller 1 after the wheel", MidiOrigin::windowPlay, wheel, MidiOrigin::hostPlay,
          Bytes { 0xB0, 1, 7 }, true, true },
        { "the host's controller 74 after the wheel", MidiOrigin::windowPlay, wheel, MidiOrigin::hostPlay, Bytes { 0xB0, 74, 7 }, false },
        { "the host's bend on channel 2 after the on-screen bend", MidiOrigin::windowPlay, bend, MidiOrigin::hostPlay,
          Bytes { 0xE1, 0, 7 }, false },
        { "the host's note-on after an on-screen one of its key", MidiOrigin::windowPlay, keyOn, MidiOrigin::hostPlay, keyOn, false },
        { "the host's note-off after an on-screen note-on of its key", MidiOrigin::windowPlay, keyOn, MidiOrigin::hostPlay, keyOff,
          false },
    };
    auto earlierMs = 1000.0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ports.sendMessageAt (c.earlierOrigin, c.earlier.data(), (int) c.earlier.size(), earlierMs);

        if (c.laterInABlock)
        {
            juce::MidiBuffer block;
            block.addEvent (c.later.data(), (int) c.later.size(), 0);
            ports.sendBlock (c.laterOrigin, block, earlierMs - 10.0, 1000.0);
        }
        else
        {
            ports.sendMessageAt (c.laterOrigin, c.later.data(), (int) c.later.size(), earlierMs - 10.0);
        }

        const auto sent = platform.midi.output ("id1")->take();
        ASSERT_EQ (sent.size(), 2u);
        EXPECT_DOUBLE_EQ (sent[1].timeMs(), c.follows ? earlierMs : earlierMs - 10.0);
        earlierMs += 1000.0;
    }
}

// An on-screen note-on timed later than played, behind the window's selection, reaches the output
// with how much later that is, from which the sending thread keeps its note's length (its note-off
// starts as much later than played as the note-on did on the cable); a key's message that follows
// nothing timed later goes when played, its note-off too.
TEST_F (PortsTest, AnOnScreenMessageReachesTheOutputWithHowMuchLaterThanPlayedItIsTimed)
{
    open (false, 0);
    const Bytes rowSelection { 0xC0, 9 };
    ports.sendMessageAt (MidiOrigin::windowEditBuffer, rowSelection.data(), 2, 1030.0);

    struct Played { Bytes bytes; double playedMs, sentMs; };
    const Played played[] = {
        { { 0x90, 64, 100 }, 1000.0, 1030.0 },
        { { 0x80, 64, 0 }, 1020.0, 1030.0 },
        { { 0x90, 65, 100 }, 1300.0, 1300.0 },
        { { 0x80, 65, 0 }, 1500.0, 1500.0 },
    };

    for (const auto& p : played)
        ports.sendMessageAt (MidiOrigin::windowPlay, p.bytes.data(), 3, p.playedMs);

    const auto sent = platform.midi.output ("id1")->take();
    ASSERT_EQ (sent.size(), 5u);

    for (size_t i = 0; i < std::size (played); ++i)
    {
        EXPECT_EQ (sent[i + 1].bytes, played[i].bytes);
        EXPECT_DOUBLE_EQ (sent[i + 1].timeMs(), played[i].sentMs);
        EXPECT_DOUBLE_EQ (sent[i + 1].delayMs, played[i].sentMs - played[i].playedMs);
    }
}

TEST (PortsLifetime, DestroyingTheStateClosesEveryPort)
{
    FakePlatform platform;
    platform.midi.addDevices (2);

    {
        MidiCntrState state { platform };
        for (auto isInput : { true, false })
        {
            state.portControl->updateDeviceList (isInput);
            state.openMidiDevice (isInput, 0);
            state.openMidiDevice (isInput, 1);
        }
        EXPECT_EQ (platform.midi.liveInputCount(), 1);
        EXPECT_EQ (platform.midi.liveOutputCount(), 2);
    }

    EXPECT_EQ (platform.midi.liveInputCount(), 0);
    EXPECT_EQ (platform.midi.liveOutputCount(), 0);
}

TEST (JuceMidiBackend, OpensNothingThatIsNotThere)
{
    JuceMidiBackend backend;
    struct Callback final : juce::MidiInputCallback
    {
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override {}
    } callback;

    (void) backend.availableDevices (true);
    (void) backend.availableDevices (false);
    EXPECT_EQ (backend.openInput ("no such device", callback), nullptr);
    EXPECT_EQ (backend.openOutput ("no such device"), nullptr);
}
