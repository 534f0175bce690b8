#include "model/ProgramRecord.h"
#include "tests/support/HeldAsFree.h"
#include "tests/support/HostAudioThread.h"
#include "tests/support/ProcessorFixture.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <tuple>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
using Bytes = ProcessorFixture::Bytes;

struct Rig : ProcessorFixture
{
    void TestBody() override {}

    void setLatency (int ms)
    {
        state.latencyPreset = MidiCntrState::userPreset;
        state.userDelays[6] = ms;
    }

    // Everything the synthesizer got so far, in the order it hears it: by time, ties as sent.
    std::vector<FakeMidiBackend::Sent> cable()
    {
        const auto sent = toSynth();
        heard.insert (heard.end(), sent.begin(), sent.end());
        return inCableOrder (heard);
    }

    // The bank and program the synthesizer ends on.
    std::pair<int, int> synthesizerSelection()
    {
        std::pair<int, int> selection { -1, -1 };

        for (const auto& s : cable())
        {
            if (s.bytes.size() == 3 && (s.bytes[0] & 0xF0) == 0xB0 && s.bytes[1] == 32)
                selection.first = s.bytes[2];
            else if (s.bytes.size() == 2 && (s.bytes[0] & 0xF0) == 0xC0)
                selection.second = s.bytes[1];
        }

        return selection;
    }

    std::vector<FakeMidiBackend::Sent> heard;
    HostAudioThread audio;
};

// Holds the state lock on the calling thread until let go; another thread's call made meanwhile
// is given a chance to reach the lock first.
class HeldLock
{
public:
    explicit HeldLock (Rig& rig) : held (std::make_unique<StateLock::ScopedLockType> (rig.state.stateLock)) {}

    // Lets go once the other thread has read the clock (as a selection does before it sends), or
    // after a bounded wait where it cannot get that far without the lock.
    void letGoAfterTheOtherThreadStarted (std::atomic<bool>& started)
    {
        for (int turn = 0; turn < 40 && ! started; ++turn)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
        held.reset();
    }

private:
    std::unique_ptr<StateLock::ScopedLockType> held;
};

struct SelectionEnd
{
    int bank, program, hostProgram;
    std::vector<juce::uint8> editBuffer;
    std::pair<int, int> onTheSynthesizer;

    bool operator== (const SelectionEnd& o) const
    {
        return std::tie (bank, program, hostProgram, editBuffer, onTheSynthesizer)
               == std::tie (o.bank, o.program, o.hostProgram, o.editBuffer, o.onTheSynthesizer);
    }
};

void PrintTo (const SelectionEnd& e, std::ostream* os)
{
    *os << "current " << e.bank << ":" << e.program << ", host program " << e.hostProgram
        << ", synthesizer " << e.onTheSynthesizer.first << ":" << e.onTheSynthesizer.second;
}

struct HostSelection
{
    const char* name;
    std::function<void (Rig&)> onTheAudioThread;
};

struct LaterSelection
{
    const char* name;
    std::function<void (MidiCntrState&)> onAnotherThread;
};

SelectionEnd playSelections (const HostSelection& host, const LaterSelection& later, bool lockHeld)
{
    Rig rig;
    auto& state = rig.state;
    state.selectProgram (1, 10, true, false);
    EXPECT_TRUE (rig.audio.run ([&] { rig.run ({}); }));

    std::atomic<bool> started { false };

    {
        std::unique_ptr<HeldLock> held;

        if (lockHeld)
            held = std::make_unique<HeldLock> (rig);

        EXPECT_TRUE (rig.audio.run ([&] { host.onTheAudioThread (rig); })) << "the audio thread waited";

        // From here only the selecting thread reads the clock.
        rig.platform.onClockRead = [&] { started = true; };
        std::thread selector ([&] { later.onAnotherThread (state); });

        if (held != nullptr)
            held->letGoAfterTheOtherThreadStarted (started);

        selector.join();
    }

    rig.platform.onClockRead = nullptr;

    const StateLock::ScopedLockType sl (state.stateLock);
    const auto& editBuffer = state.hostProgramStore->editBuffer;
    return { state.currentBank, state.currentProgram, state.currentHostProgram,
             { editBuffer.begin(), editBuffer.end() }, rig.synthesizerSelection() };
}
} // namespace

// The host selects while another thread holds the state lock, and a selection of the window or
// of the synthesizer follows at once on another thread: every row ends as with the lock free.
TEST (WaitingWorkMeetsOtherThreads, ASelectionAfterAWaitingHostSelectionEndsWhole)
{
    const HostSelection hosts[] = {
        { "program change 7", [] (Rig& rig) { rig.run ({ { 0, { 0xC0, 7 } } }); } },
        { "bank select 0 and program change 7", [] (Rig& rig) { rig.run ({ { 0, { 0xB0, 32, 0 } }, { 1, { 0xC0, 7 } } }); } },
        { "host program 5", [] (Rig& rig) { rig.processor.setCurrentProgram (5); } },
    };

    const LaterSelection laters[] = {
        { "a bank-page row selects 0:30", [] (MidiCntrState& s) { s.selectProgram (0, 30, true, true); } },
        { "a bank button selects bank 0", [] (MidiCntrState& s) { s.selectBank (0, true, true); } },
        { "the synthesizer's program change 30",
          [] (MidiCntrState& s) { s.handleIncomingMidiMessage (nullptr, juce::MidiMessage::programChange (1, 30)); } },
        { "the synthesizer's bank select 0",
          [] (MidiCntrState& s) { s.handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 32, 0)); } },
    };

    expectEveryPairEndsAsWithTheLockFree (hosts, laters, ", then ", playSelections);
}

namespace
{
struct ModeChange
{
    const char* name;
    bool modeBefore;
    std::function<void (MidiCntrState&)> change;
};

struct HostProgramCall
{
    const char* name;
    bool onTheAudioThread;   // otherwise on a host thread of its own, which waits for the lock
    std::function<void (VorlanAudioProcessor&)> call;
};

struct ModeEnd
{
    int hostProgram, answeredProgram;
    bool mode;
    juce::String name6;
    std::vector<juce::uint8> editBuffer;
    int notices;

    bool operator== (const ModeEnd& o) const
    {
        return std::tie (hostProgram, answeredProgram, mode, name6, editBuffer, notices)
               == std::tie (o.hostProgram, o.answeredProgram, o.mode, o.name6, o.editBuffer, o.notices);
    }
};

void PrintTo (const ModeEnd& e, std::ostream* os)
{
    *os << "host program " << e.hostProgram << " (answered " << e.answeredProgram << "), mode " << e.mode
        << ", slot 6 named \"" << e.name6 << "\", " << e.notices << " notices";
}

// Host program 2; the mode change runs on the thread that holds the lock, the host's call comes
// while it holds it (behind it), or after it with the lock free.
ModeEnd playAroundAModeChange (const ModeChange& change, const HostProgramCall& host, bool behindIt)
{
    Rig rig;
    auto& state = rig.state;
    rig.processor.setCurrentProgram (2);
    if (change.modeBefore)
        state.beginHostProgramMode();
    EXPECT_TRUE (rig.audio.run ([&] { rig.run ({}); }));

    const auto call = [&] { host.call (rig.processor); };
    std::unique_ptr<std::thread> hostThread;

    {
        std::unique_ptr<StateLock::ScopedLockType> held;

        if (behindIt)
        {
            held = std::make_unique<StateLock::ScopedLockType> (state.stateLock);

            if (host.onTheAudioThread)
            {
                EXPECT_TRUE (rig.audio.run (call)) << "the audio thread waited";
            }
            else
            {
                hostThread = std::make_unique<std::thread> (call);
                std::this_thread::sleep_for (std::chrono::milliseconds (20));   // it reaches the lock
            }
        }

        change.change (state);
    }

    if (hostThread != nullptr)
    {
        hostThread->join();
    }
    else if (! behindIt)
    {
        EXPECT_TRUE (rig.audio.run (call));
    }

    const StateLock::ScopedLockType sl (state.stateLock);
    const auto& editBuffer = state.hostProgramStore->editBuffer;
    return { state.currentHostProgram, rig.processor.getCurrentProgram(), state.hostProgramMode,
             state.hostProgramStore->getProgramName (6), { editBuffer.begin(), editBuffer.end() },
             state.editorByteQueue.size() };
}
} // namespace

// The host-slot dialog opens or closes on a thread that holds the state lock, and the host's
// program call comes meanwhile: it acts after the change, in the mode the change leaves, as when
// it comes after it with the lock free.
TEST (WaitingWorkMeetsOtherThreads, AHostProgramCallBehindAModeChangeActsInTheModeItLeaves)
{
    const ModeChange changes[] = {
        { "the host-slot dialog opens", false, [] (MidiCntrState& s) { s.beginHostProgramMode(); } },
        { "the host-slot dialog's CANCEL", true, [] (MidiCntrState& s) { s.endHostProgramMode(); } },
    };

    const HostProgramCall calls[] = {
        { "setCurrentProgram (5) on the audio thread", true, [] (VorlanAudioProcessor& p) { p.setCurrentProgram (5); } },
        { "changeProgramName (6) on a host thread", false, [] (VorlanAudioProcessor& p) { p.changeProgramName (6, "Renamed"); } },
    };

    expectEveryPairEndsAsWithTheLockFree (changes, calls, ", then ", playAroundAModeChange);
}

// Note-on 60, then two blocks that meet another thread's hold, [program change 7] and [note-off
// 60], and no block after them (a host that bypasses or stops processing): the note-off leaves
// as the hold ends, whatever its length, and carries the latency delay from then.
TEST (WaitingWorkMeetsOtherThreads, WhatWaitsLeavesAsTheLockIsLetGoWithoutAnotherBlock)
{
    for (const auto latencyMs : { 0, 20 })
    {
        for (const auto heldMs : { 2u, 200u })
        {
            SCOPED_TRACE ("latency " + std::to_string (latencyMs) + " ms, held " + std::to_string (heldMs) + " ms");
            Rig rig;
            rig.state.thruHostToOut = true;
            rig.setLatency (latencyMs);
            ASSERT_TRUE (rig.audio.run ([&] { rig.run ({ { 0, { 0x90, 60, 100 } } }); }));

            {
                const StateLock::ScopedLockType heldByAnotherThread (rig.state.stateLock);
                ASSERT_TRUE (rig.audio.run ([&] { rig.run ({ { 0, { 0xC0, 7 } } }); }));
                ASSERT_TRUE (rig.audio.run ([&] { rig.run ({ { 0, { 0x80, 60, 0 } } }); }));
                rig.platform.now += heldMs;
            }

            const auto letGoMs = (double) rig.platform.now.load();
            const auto cable = rig.cable();
            const auto noteOff = std::find_if (cable.begin(), cable.end(), [] (const auto& s) { return s.bytes == Bytes { 0x80, 60, 0 }; });

            ASSERT_NE (noteOff, cable.end()) << "the note-off waits for another block";
            EXPECT_LE (noteOff->timeMs(), letGoMs + latencyMs + 10.0);
            EXPECT_EQ (rig.state.currentProgram.load(), 7);
        }
    }
}

// With a latency set, the host's program change goes out with the delay; a row clicked 5 ms later,
// and a request after it, go out at once: neither may overtake it.
TEST (WaitingWorkMeetsOtherThreads, AWindowActionNeverReachesTheSynthesizerBeforeAnEarlierHostSelection)
{
    Rig rig;
    rig.setLatency (20);
    ASSERT_TRUE (rig.audio.run ([&] { rig.run ({}); }));
    ASSERT_TRUE (rig.audio.run ([&] { rig.run ({ { 0, { 0xC0, 7 } } }); }));

    rig.platform.now += 5;
    rig.state.selectProgram (0, 30, true, true);
    rig.state.sendRequest (0x0E, 0, 0);

    std::vector<Bytes> heard;
    for (const auto& s : rig.cable())
        heard.push_back (s.bytes);

    const auto request = SysexProtocol::request (0x0E, 0, 0);
    EXPECT_EQ (heard, (std::vector<Bytes> { { 0xB0, 32, 0 }, { 0xC0, 7 }, { 0xB0, 32, 0 }, { 0xC0, 30 },
                                            Bytes (request.begin(), request.end()) }));
    EXPECT_EQ (rig.synthesizerSelection(), std::make_pair (rig.state.currentBank.load(), rig.state.currentProgram.load()));
}

namespace
{
// JUCE's LV2 client: a value the plug-in announces is written to the host after the next block,
// as the parameter's value read then, on the audio thread.
struct Lv2ClientHost final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { announced[(size_t) index] = true; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void afterBlock (juce::AudioProcessor& processor)
    {
        for (int index = 0; index < VorlanAudioProcessor::numHostParameters; ++index)
            if (announced[(size_t) index].exchange (false))
                kept[(size_t) index] = processor.getParameter (index);
    }

    std::array<std::atomic<bool>, VorlanAudioProcessor::numHostParameters> announced {};
    std::array<float, VorlanAudioProcessor::numHostParameters> kept {};
};

// A parameter with more than two steps whose value program 7 of bank A does not change.
int aValueProgram7Keeps (Rig& rig)
{
    const auto program = rig.state.programBanks[0]->getProgram (7);

    for (int index = 0; index < VorlanAudioProcessor::numHostParameters; ++index)
        if (rig.state.rangeMax[index] > 2 && ProgramRecord::readByte (program, index) == rig.state.hostProgramStore->editBuffer[index])
            return index;

    return -1;
}
} // namespace

// An LV2 host keeps what it reads after a block: a value read between two steps while a program
// change waits is corrected once the change is done, also where the program keeps that value.
TEST (WaitingWorkMeetsOtherThreads, AnLv2HostKeepsNoValueBetweenTwoSteps)
{
    Rig rig;
    Lv2ClientHost host;
    rig.processor.addListener (&host);
    const auto index = aValueProgram7Keeps (rig);
    ASSERT_GE (index, 0);
    const auto maximum = (float) rig.state.rangeMax[index];
    ASSERT_TRUE (rig.audio.run ([&] { rig.run ({}); }));

    for (int i = 0; i < VorlanAudioProcessor::numHostParameters; ++i)
        host.kept[(size_t) i] = rig.processor.getParameter (i);

    // The knob is moved on the editor: the host hears of it after the next block.
    rig.processor.setParameterNotifyingHost (index, (float) rig.state.hostProgramStore->editBuffer[index] / maximum);

    {
        const StateLock::ScopedLockType heldByAnotherThread (rig.state.stateLock);
        ASSERT_TRUE (rig.audio.run ([&] { rig.run ({ { 0, { 0xC0, 7 } } }); host.afterBlock (rig.processor); }));
        ASSERT_NE (host.kept[(size_t) index] * maximum, std::round (host.kept[(size_t) index] * maximum));
    }

    const auto onAStepAndReal = [&]
    {
        for (int i = 0; i < VorlanAudioProcessor::numHostParameters; ++i)
        {
            const auto steps = host.kept[(size_t) i] * (float) rig.state.rangeMax[i];
            if (rig.state.rangeMax[i] > 0 && std::abs (steps - (float) rig.state.hostProgramStore->editBuffer[i]) > 0.01f)
                return false;
        }
        return true;
    };

    EXPECT_TRUE (pumpUntil ([&]
    {
        EXPECT_TRUE (rig.audio.run ([&] { rig.run ({}); host.afterBlock (rig.processor); }));
        return onAStepAndReal();
    }, "the host to keep every value on a step"));

    rig.processor.removeListener (&host);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
