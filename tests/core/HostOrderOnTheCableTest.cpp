#include "core/ProgramFiles.h"
#include "core/SysexProtocol.h"
#include "tests/support/HostAudioThread.h"
#include "widgets/KeyBrd.h"
#include "tests/support/NotesSounding.h"
#include "tests/support/PacedHost.h"
#include "tests/support/ProcessorFixture.h"
#include "tests/support/StateLockHolder.h"
#include "tests/support/SynthBehindTheHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
using Bytes = ProcessorFixture::Bytes;

struct Rig : ProcessorFixture
{
    void TestBody() override {}
};

enum class Before { bankSelect, programChange, both, parameter };

struct Case
{
    int heldBlocks;
    int latencyMs;
    Before before;
};

constexpr juce::uint32 blockMs = 11;   // 512 samples at 48 kHz, near enough

Bytes parameterChange (int index, int value)
{
    const auto message = SysexProtocol::parameterChange (index, value);
    return { message->begin(), message->end() };
}
} // namespace

// The host puts a bank select, a program change, both, or a parameter change before a note while
// another thread holds the state's lock for some blocks: the note never reaches the synthesizer
// ahead of them, and every message carries the same latency delay.
TEST (HostOrderOnTheCable, NothingTheHostPutBeforeANoteComesAfterIt)
{
    std::vector<Case> cases;

    for (const auto held : { 0, 1, 3, 50 })
        for (const auto latency : { 0, 20 })
            for (const auto before : { Before::bankSelect, Before::programChange, Before::both, Before::parameter })
                cases.push_back ({ held, latency, before });

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("held for " + std::to_string (c.heldBlocks) + " blocks, latency " + std::to_string (c.latencyMs)
                      + " ms, before the note: " + std::to_string ((int) c.before));
        Rig rig;
        auto& state = rig.state;
        state.thruHostToOut = true;
        state.latencyPreset = MidiCntrState::userPreset;
        state.userDelays[6] = c.latencyMs;

        HostAudioThread audio;
        ASSERT_TRUE (audio.run ([&] { rig.run ({}); }));
        rig.toSynth();

        const int value5 = (state.hostProgramStore->editBuffer[5] + 1) % (state.rangeMax[5] + 1);
        const auto firstBlockMs = rig.platform.now.load();

        ProcessorFixture::TimedMidi block;
        std::vector<Bytes> expected;

        if (c.before == Before::bankSelect || c.before == Before::both)
        {
            block.push_back ({ 0, { 0xB0, 32, 1 } });
            expected.insert (expected.end(), { { 0xB0, 32, 1 }, { 0xC0, 0 } });
        }

        if (c.before == Before::programChange || c.before == Before::both)
        {
            block.push_back ({ 1, { 0xC0, 7 } });
            expected.insert (expected.end(), { { 0xB0, 32, (juce::uint8) (c.before == Before::both ? 1 : 0) }, { 0xC0, 7 } });
        }

        if (c.before == Before::parameter)
            expected.push_back (parameterChange (5, value5));

        block.push_back ({ 2, { 0x90, 60, 100 } });
        expected.push_back ({ 0x90, 60, 100 });

        {
            std::unique_ptr<StateLock::ScopedLockType> heldByAnotherThread;

            if (c.heldBlocks > 0)
                heldByAnotherThread = std::make_unique<StateLock::ScopedLockType> (state.stateLock);

            ASSERT_TRUE (audio.run ([&]
            {
                if (c.before == Before::parameter)
                    rig.processor.setParameter (5, (float) value5 / (float) state.rangeMax[5]);

                rig.run (block);

                for (int i = 1; i < c.heldBlocks; ++i)
                {
                    rig.platform.now += blockMs;
                    rig.run ({});
                }
            })) << "the audio thread waited for the lock";
        }

        ASSERT_TRUE (audio.run ([&]
        {
            rig.platform.now += blockMs;
            rig.run ({});
        }));

        const auto sent = ProcessorFixture::inCableOrder (rig.toSynth());
        EXPECT_EQ (ProcessorFixture::bytesOf (sent), expected);

        for (const auto& s : sent)
            EXPECT_GE (s.timeMs(), (double) firstBlockMs + c.latencyMs) << "a message without the latency delay";
    }
}

namespace
{
enum class HostSends { note, noteOff, programChange, parameter, modWheel };
enum class WindowSends { rowClick, knob, editBufferDump, request, editBufferRequest, transferRequest, modWheel, key };

const char* nameOf (HostSends h)
{
    switch (h)
    {
        case HostSends::note:           return "a note";
        case HostSends::noteOff:        return "a note-off of the key";
        case HostSends::programChange:  return "program change 7";
        case HostSends::parameter:      return "parameter 5";
        case HostSends::modWheel:       return "the mod wheel at 0";
    }
    return "";
}

const char* nameOf (WindowSends w)
{
    switch (w)
    {
        case WindowSends::rowClick:          return "a row click";
        case WindowSends::knob:              return "a knob on parameter 5";
        case WindowSends::editBufferDump:    return "an edit-buffer dump";
        case WindowSends::request:           return "a globals request";
        case WindowSends::editBufferRequest: return "an edit-buffer request";
        case WindowSends::transferRequest:   return "a bank transfer's request";
        case WindowSends::modWheel:          return "the on-screen mod wheel at 100";
        case WindowSends::key:               return "the on-screen key";
    }
    return "";
}

// Whether the window's message waits for the host's: behind a selection unless it is a transfer's
// or a key or wheel; behind a parameter message where it sets or asks for the edit buffer; a key or
// wheel behind the host's message of its kind, channel and number, and only there.
bool waitsFor (HostSends host, WindowSends window)
{
    switch (window)
    {
        case WindowSends::transferRequest:
        case WindowSends::request:          return false;   // the globals answer whatever is selected
        case WindowSends::modWheel:         return host == HostSends::modWheel;
        case WindowSends::key:              return host == HostSends::noteOff;   // a note-on follows only the key's note-off
        case WindowSends::rowClick:
        case WindowSends::knob:
        case WindowSends::editBufferDump:
        case WindowSends::editBufferRequest:
            return host == HostSends::programChange || host == HostSends::parameter;
    }
    return false;
}

// Where the synthesizer ends, hearing the cable in order: its bank, program, value of parameter 5
// (-1 for what it never got, and for a value the selected program or a dumped one gives) and
// controller 1 (-1 when it never got one).
struct Ending
{
    int bank = -1, program = -1, value5 = -1, modWheel = -1;
};

Ending whereTheSynthesizerEnds (const std::vector<FakeMidiBackend::Sent>& cable)
{
    Ending end;

    for (const auto& s : cable)
    {
        const auto& b = s.bytes;

        if (b.size() == 3 && (b[0] & 0xF0) == 0xB0 && b[1] == 32)
            end = { b[2], end.program, -1, end.modWheel };
        else if (b.size() == 2 && (b[0] & 0xF0) == 0xC0)
            end = { end.bank, b[1], -1, end.modWheel };
        else if (b.size() == 9 && b[4] == 0x01 && b[5] == 5)
            end.value5 = b[6] + 16 * b[7];
        else if (b.size() == 226 && b[4] == 0x03)
            end.value5 = -1;
        else if (b.size() == 3 && (b[0] & 0xF0) == 0xB0 && b[1] == 1)
            end.modWheel = b[2];
    }

    return end;
}
} // namespace

// With a latency of 20 ms, the host sends a note (on or off), a program change, a parameter message
// or a mod-wheel move, and 5 ms later the window sends something. The window's message waits only
// for what would otherwise leave the synthesizer elsewhere than the window and the plug-in are:
// behind the host's selection, behind its parameter message where it sets or asks for the edit
// buffer, and an on-screen key or wheel behind the host's message of its kind; a bank transfer's
// request waits for nothing the host sends, and nothing waits behind a note of another key.
TEST (HostOrderOnTheCable, AWindowMessageWaitsOnlyForWhatItMayNotOvertake)
{
    constexpr int latencyMs = 20;
    constexpr int keyIndex = 24;   // note 60 in octave 3

    for (const auto host : { HostSends::note, HostSends::noteOff, HostSends::programChange, HostSends::parameter,
                             HostSends::modWheel })
    {
        for (const auto window : { WindowSends::rowClick, WindowSends::knob, WindowSends::editBufferDump,
                                   WindowSends::request, WindowSends::editBufferRequest, WindowSends::transferRequest,
                                   WindowSends::modWheel, WindowSends::key })
        {
            SCOPED_TRACE (std::string (nameOf (window)) + " 5 ms after " + nameOf (host));
            Rig rig;
            auto& state = rig.state;
            state.thruHostToOut = true;
            state.latencyPreset = MidiCntrState::userPreset;
            state.userDelays[6] = latencyMs;
            KeyBrd keyboard (state);
            rig.run ({});
            rig.toSynth();

            const auto hostValue = (state.hostProgramStore->editBuffer[5] + 1) % (state.rangeMax[5] + 1);
            const auto windowValue = (hostValue + 1) % (state.rangeMax[5] + 1);
            const auto blockMs = (double) rig.platform.now.load();

            const auto noteOff = host == HostSends::noteOff;
            ProcessorFixture::TimedMidi block { { 0, { (juce::uint8) (noteOff ? 0x80 : 0x90), 60, (juce::uint8) (noteOff ? 0 : 100) } } };

            if (host == HostSends::programChange)
                block.push_back ({ 0, { 0xC0, 7 } });
            else if (host == HostSends::modWheel)
                block.push_back ({ 0, { 0xB0, 1, 0 } });
            else if (host == HostSends::parameter)
                rig.processor.setParameter (5, (float) hostValue / (float) state.rangeMax[5]);

            rig.run (block);
            const auto hostSent = rig.toSynth();
            rig.platform.now += 5;
            const auto windowMs = (double) rig.platform.now.load();

            switch (window)
            {
                case WindowSends::rowClick:
                    state.selectProgram (0, 30, true, true);
                    break;
                case WindowSends::knob:
                    state.setHostParameter (5, windowValue);
                    rig.processor.changeListenerCallback (state.hostQueue.get());
                    break;
                case WindowSends::editBufferDump:
                {
                    const auto dump = ProgramFiles::writeSingleProgram (state.hostProgramStore->editBuffer);
                    state.sendSysexBody ({ static_cast<const char*> (dump.getData()) + 4, dump.getSize() - 5 });
                    break;
                }
                case WindowSends::request:
                    state.sendRequest (0x0E, 0, 0);
                    break;
                case WindowSends::editBufferRequest:
                    state.sendRequest (0x06, 0, 0);
                    break;
                case WindowSends::transferRequest:
                    state.sendRequest (0x05, 1, 0);
                    break;
                case WindowSends::modWheel:
                    keyboard.modWheel->setWheelValue (100, true);
                    break;
                case WindowSends::key:
                    keyboard.keyPad->keys[keyIndex]->noteOn (10);
                    break;
            }

            const auto windowSent = rig.toSynth();
            ASSERT_FALSE (windowSent.empty());

            // Where the window's message goes: at once, or behind what it may not overtake.
            const auto ownMs = windowMs + (window == WindowSends::knob ? latencyMs : 0);
            const auto hostMs = blockMs + latencyMs;
            EXPECT_DOUBLE_EQ (windowSent.front().timeMs(), waitsFor (host, window) ? juce::jmax (ownMs, hostMs) : ownMs);

            // The synthesizer ends where the plug-in and the window are.
            std::vector<FakeMidiBackend::Sent> all (hostSent);
            all.insert (all.end(), windowSent.begin(), windowSent.end());
            const auto cable = ProcessorFixture::inCableOrder (all);
            const auto end = whereTheSynthesizerEnds (cable);

            if (end.program >= 0)
            {
                EXPECT_EQ (std::make_pair (end.bank, end.program), std::make_pair (state.currentBank.load(), state.currentProgram.load()));
            }

            if (end.value5 >= 0)
            {
                EXPECT_EQ (end.value5, (int) state.hostProgramStore->editBuffer[5]);
            }

            if (window == WindowSends::modWheel)
            {
                EXPECT_EQ (end.modWheel, 100);
            }

            if (window == WindowSends::key)
            {
                const auto sounding = notesSounding (ProcessorFixture::bytesOf (cable));
                EXPECT_NE (std::find (sounding.begin(), sounding.end(), std::make_pair (0, 60)), sounding.end())
                    << "the key held on screen is silent";
                keyboard.keyPad->keys[keyIndex]->noteOff();
            }
        }
    }
}

namespace
{
bool isNoteOff (const Bytes& bytes)
{
    const auto kind = bytes[0] & 0xF0;
    return bytes.size() == 3 && (kind == 0x80 || (kind == 0x90 && bytes[2] == 0));
}

long noteOffsIn (const std::vector<Bytes>& messages)
{
    return std::count_if (messages.begin(), messages.end(), isNoteOff);
}
} // namespace

// The host strikes notes behind a program change, fills the room for what waits with 23 blocks
// of 192 parameter changes, then ends the notes, all while another thread holds the state's lock:
// no note-off reaches the synthesizer ahead of the note-on it ends, none is lost, and no note is
// left sounding.
TEST (HostOrderOnTheCable, AFullRoomSendsNoNoteOffAheadOfItsNoteOn)
{
    using Blocks = std::vector<ProcessorFixture::TimedMidi>;
    const ProcessorFixture::TimedMidi programChangeAndNote60 { { 0, { 0xC0, 7 } }, { 1, { 0x90, 60, 100 } } };

    struct Row { const char* name; Blocks beforeTheRoomFills, onceItIsFull; };
    const Row rows[] = {
        { "a note-off",                              { programChangeAndNote60 }, { { { 0, { 0x80, 60, 64 } } } } },
        { "a note-on of velocity 0",                 { programChangeAndNote60 }, { { { 0, { 0x90, 60, 0 } } } } },
        { "notes on three channels",
          { { { 0, { 0xC0, 7 } }, { 1, { 0x90, 60, 100 } }, { 2, { 0x91, 60, 100 } }, { 3, { 0x9F, 64, 100 } } } },
          { { { 0, { 0x81, 60, 0 } }, { 1, { 0x9F, 64, 0 } }, { 2, { 0x80, 60, 0 } } } } },
        { "the note struck again after it ends",     { programChangeAndNote60 },
          { { { 0, { 0x80, 60, 64 } } }, { { 0, { 0x90, 60, 100 } } }, { { 0, { 0x80, 60, 64 } } } } },
        { "the note struck again before it ends",    { programChangeAndNote60 },
          { { { 0, { 0x90, 60, 100 } } }, { { 0, { 0x80, 60, 64 } } }, { { 0, { 0x80, 60, 64 } } } } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Rig rig;
        HostAudioThread audio;
        ASSERT_TRUE (audio.run ([&] { rig.run ({}); }));
        rig.toSynth();

        std::vector<Bytes> fromTheHost;
        const auto play = [&rig, &fromTheHost] (const Blocks& blocks)
        {
            for (const auto& block : blocks)
            {
                for (const auto& event : block)
                    fromTheHost.push_back (event.second);

                rig.run (block);
            }
        };

        {
            const StateLock::ScopedLockType heldByAnotherThread (rig.state.stateLock);

            ASSERT_TRUE (audio.run ([&]
            {
                play (row.beforeTheRoomFills);

                for (int block = 0; block < 23; ++block)
                {
                    for (int index = 0; index < VorlanAudioProcessor::numHostParameters; ++index)
                        rig.processor.setParameter (index, (float) (block % 2));

                    rig.run ({});
                }

                play (row.onceItIsFull);
            })) << "the audio thread waited for the lock";
        }

        ASSERT_TRUE (audio.run ([&] { rig.run ({}); }));

        const auto sent = ProcessorFixture::bytesOf (ProcessorFixture::inCableOrder (rig.toSynth()));
        EXPECT_EQ (notesSounding (sent), (std::vector<std::pair<int, int>> {}));
        EXPECT_EQ (noteOffsIn (sent), noteOffsIn (fromTheHost)) << "a note-off was lost";
    }
}

namespace
{
// Where a message first reaches the synthesizer from `from` on, in the order the sending thread
// handed them over (or the synthesizer heard them); -1 when it never does.
template <typename Messages>
long placeOf (const Messages& sent, const std::function<bool (const Bytes&)>& is, size_t from = 0)
{
    for (auto i = from; i < sent.size(); ++i)
        if (is (sent[i].bytes))
            return (long) i;

    return -1;
}

bool isEditBufferDump (const Bytes& b) { return b.size() == 226 && b[4] == 0x03; }

// The window sends the edit buffer to the synthesizer, as SEND does.
void sendTheEditBuffer (MidiCntrState& state)
{
    const StateLock::ScopedLockType sl (state.stateLock);
    const auto dump = ProgramFiles::writeSingleProgram (state.hostProgramStore->editBuffer);
    ASSERT_TRUE (state.sendSysexBody ({ static_cast<const char*> (dump.getData()) + 4, dump.getSize() - 5 }));
}

// Runs a paced host on until every message handed to its sending thread by then is out.
void playOn (PacedHost& host, HostPlays plays, int ms)
{
    for (int i = 0; i < ms; ++i)
    {
        host.tick (plays);
        ASSERT_TRUE (host.settle());
    }
}
} // namespace

// SEND, then 1 to 3 ms later the host changes parameter 5 or the program, at latency 0, with the host
// playing 10%, 48% or 80% of the cable: the host's message never overtakes the dump the window
// handed first, so the synthesizer ends on the host's value or program, as the plug-in shows.
TEST (HostOrderOnTheCable, AHostSelectionOrParameterNeverOvertakesTheWindowsEarlierDump)
{
    for (const auto plays : { HostPlays::notes, HostPlays::halfTheCable, HostPlays::mostOfTheCable })
        for (const auto parameter : { true, false })
            for (const auto afterMs : { 1, 2, 3 })
            {
                SCOPED_TRACE ((parameter ? std::string ("parameter 5 ") : std::string ("program change 7 "))
                              + std::to_string (afterMs) + " ms after SEND, the host at "
                              + std::to_string (juce::roundToInt (100.0 * (1.0 - freeShare (plays)))) + "% of the cable");
                PacedHost host (0);
                auto& state = host.state;
                playOn (host, plays, 20);
                const auto value5 = (state.hostProgramStore->editBuffer[5] + 1) % (state.rangeMax[5] + 1);

                sendTheEditBuffer (state);
                playOn (host, plays, afterMs - 1);
                host.tick (HostPlays::nothing);

                if (parameter)
                {
                    host.processor.setParameter (5, (float) value5 / (float) state.rangeMax[5]);
                    host.run ({});
                }
                else
                {
                    host.run ({ { 0, { 0xC0, 7 } } });
                }

                ASSERT_TRUE (host.settle());
                playOn (host, HostPlays::nothing, 500);

                const auto& sent = host.sentSoFar();
                const auto hosts = parameter ? parameterChange (5, value5) : Bytes { 0xC0, 7 };
                const auto dumpAt = placeOf (sent, isEditBufferDump);
                ASSERT_GE (dumpAt, 0);
                EXPECT_GT (placeOf (sent, [&] (const Bytes& b) { return b == hosts; }), dumpAt)
                    << "the host's message overtook the window's dump";
            }
}

// The host changes the program, the window WRITEs bank 1 slot 5, then a receive asks for that slot:
// the request never reaches the synthesizer before the WRITE, whatever the latency, also where the
// WRITE waits behind a selection the window made after the host's; so the receive takes the program
// just written. A WRITE alone waits for nothing the host selects.
TEST (HostOrderOnTheCable, AReceiveAsksForASlotOnlyAfterTheWriteOfIt)
{
    for (const auto latencyMs : { 20, 138, 1000 })
        for (const auto windowSelectsFirst : { false, true })
        {
            SCOPED_TRACE ("latency " + std::to_string (latencyMs) + " ms" + (windowSelectsFirst ? ", a row clicked first" : ""));
            PacedHost host (latencyMs);
            auto& state = host.state;
            playOn (host, HostPlays::nothing, 5);
            host.tick (HostPlays::nothing);
            host.run ({ { 0, { 0xC0, 7 } } });

            if (windowSelectsFirst)
                state.selectProgram (0, 30, true, true);

            // Slot 4 first, so that slot 5's WRITE waits on the cable when the request is handed over.
            for (const auto slot : { 4, 5 })
            {
                const StateLock::ScopedLockType sl (state.stateLock);
                ASSERT_TRUE (state.sendSysexBody (SysexProtocol::programDumpBody (1, slot, state.hostProgramStore->editBuffer)));
            }

            state.sendRequest (0x05, 1, 5);
            const auto handedMs = (double) host.platform.now.load();
            ASSERT_TRUE (host.settle());
            playOn (host, HostPlays::nothing, latencyMs + 200);

            const auto& sent = host.sentSoFar();
            const auto writeOf = [] (int slot)
            {
                return [slot] (const Bytes& b) { return b.size() == 228 && b[4] == 0x02 && b[5] == 1 && b[6] == slot; };
            };
            const auto firstWriteAt = placeOf (sent, writeOf (4)), writeAt = placeOf (sent, writeOf (5));
            ASSERT_GE (firstWriteAt, 0);
            ASSERT_GE (writeAt, 0);
            EXPECT_GT (placeOf (sent, [] (const Bytes& b) { return b.size() == 8 && b[4] == 0x05 && b[5] == 1 && b[6] == 5; }), writeAt)
                << "the request overtook the WRITE";

            if (! windowSelectsFirst)
            {
                EXPECT_DOUBLE_EQ (sent[(size_t) firstWriteAt].timeMs(), handedMs) << "the WRITE waited for the host's selection";
            }
        }
}

namespace
{
// The window WRITEs the edit buffer into the slot, as the write dialog does.
void writeTheEditBuffer (MidiCntrState& state, int bank, int slot)
{
    const StateLock::ScopedLockType sl (state.stateLock);
    const auto record = state.hostProgramStore->editBuffer;
    state.storeProgramData (true, bank, slot, record.getRawDataPointer(), record.size());
    ASSERT_TRUE (state.sendSysexBody (SysexProtocol::programDumpBody (bank, slot, record)));
}

bool isSelection (const Bytes& b)
{
    return (b.size() == 2 && (b[0] & 0xF0) == 0xC0) || (b.size() == 3 && (b[0] & 0xF0) == 0xB0 && b[1] == 32);
}

// How much later than the host wanted its worst message played on the clock starts on the cable:
// every message that is neither a dump, a selection nor one the window plays is one the host
// played, in the order played.
double worstLatenessOfWhatTheHostPlayed (const std::vector<FakeMidiBackend::Sent>& sent, const std::vector<double>& wantedMs,
                                         const std::function<bool (const Bytes&)>& isWindows = {})
{
    size_t played = 0;
    auto worstMs = 0.0;

    for (const auto& c : carry (sent))
        if (c.message.bytes[0] != 0xF0 && ! isSelection (c.message.bytes) && ! (isWindows && isWindows (c.message.bytes))
            && played < wantedMs.size())
            worstMs = juce::jmax (worstMs, c.startMs - wantedMs[played++]);

    return worstMs;
}
} // namespace

// The window WRITEs its edit buffer into bank 1 slot 5, a SEND ahead of it or nothing; 1 to 5 ms
// later the host's bank select and program change select that slot, with the host playing 10%, 48%
// or 80% of the cable, at every latency. The host's selection follows the WRITE onto the cable, so
// the synthesizer loads the program just written and ends on what the plug-in shows; the host is
// held back by at most the dump on the cable and the window's dumps its selection follows.
TEST (HostOrderOnTheCable, AHostSelectionOfAWrittenSlotFollowsTheWrite)
{
    const std::pair<HostPlays, const char*> hosts[] = { { HostPlays::notes, "10%" }, { HostPlays::halfTheCable, "48%" },
                                                        { HostPlays::mostOfTheCable, "80%" } };

    for (const auto latencyMs : { 0, 20, 138, 1000 })
        for (const auto& [plays, share] : hosts)
            for (const auto sendFirst : { false, true })
                for (const auto afterMs : { 1, 3, 5 })
                {
                    SCOPED_TRACE ("latency " + std::to_string (latencyMs) + " ms, the host at " + share + " of the cable, "
                                  + (sendFirst ? "SEND, " : "") + "WRITE, and the host's selection "
                                  + std::to_string (afterMs) + " ms later");
                    SynthBehindTheHost rig (latencyMs);
                    auto& state = rig.host.state;
                    rig.playOn (plays, 20);
                    ASSERT_NE (rig.synth.slots[1][5], rig.pluginsEditBuffer()) << "the WRITE would change nothing";

                    if (sendFirst)
                        sendTheEditBuffer (state);

                    writeTheEditBuffer (state, 1, 5);
                    rig.settle();
                    rig.playOn (plays, afterMs - 1);
                    rig.host.tick (plays);
                    rig.host.run ({ { 0, { 0xB0, 32, 1 } }, { 0, { 0xC0, 5 } } });
                    rig.settle();
                    rig.playOn (plays, 300);
                    rig.playOn (HostPlays::nothing, latencyMs + 500);

                    EXPECT_EQ (std::make_pair (rig.synth.bank, rig.synth.program), std::make_pair (1, 5));
                    EXPECT_EQ (rig.synth.editBuffer, rig.pluginsEditBuffer()) << "the synthesizer plays another program";

                    // The only long messages are the window's dumps the selection follows; beyond them the
                    // host waits for its own messages due with them.
                    const auto windowsDumps = MidiCable::wireTimeMs ((sendFirst ? 226 : 0) + 228);
                    EXPECT_LE (worstLatenessOfWhatTheHostPlayed (rig.host.sentSoFar(), rig.host.wantedMs),
                               windowsDumps + MidiCable::wireTimeMs (3 * 8));
                }
}

// Another thread holds the state's lock while the host's block carries a program change or an
// automated parameter, then controller 1 at 0 or a note-off of key 60; 5 ms later the on-screen mod
// wheel goes to 100, or key 60 is pressed. The window's message follows the host's, which waited in
// the room, so the synthesizer ends on the wheel's 100 and the key held on screen sounds.
TEST (HostOrderOnTheCable, AnOnScreenKeyOrWheelFollowsTheHostsMessageWaitingInTheRoom)
{
    constexpr int keyIndex = 24;   // note 60 in octave 3

    for (const auto latencyMs : { 0, 20, 200 })
        for (const auto parameter : { true, false })
            for (const auto wheel : { true, false })
            {
                SCOPED_TRACE ((wheel ? std::string ("the mod wheel") : std::string ("key 60")) + " after "
                              + (parameter ? "parameter 5" : "program change 7") + " at latency " + std::to_string (latencyMs));
                PacedHost host (latencyMs);
                auto& state = host.state;
                KeyBrd keyboard (state);
                HostAudioThread audio;
                ASSERT_TRUE (audio.run ([&] { host.run ({}); }));

                const Bytes hosts = wheel ? Bytes { 0xB0, 1, 0 } : Bytes { 0x80, 60, 0 };
                const auto isWindows = [wheel] (const Bytes& b)
                {
                    return wheel ? b == Bytes { 0xB0, 1, 100 } : (b.size() == 3 && b[0] == 0x90 && b[1] == 60 && b[2] > 0);
                };
                StateLockHolder holder (state.stateLock);
                holder.hold();

                host.tick (HostPlays::nothing);
                ASSERT_TRUE (audio.run ([&]
                {
                    if (parameter)
                        host.processor.setParameter (5, 0.5f);

                    host.run (parameter ? ProcessorFixture::TimedMidi { { 1, hosts } }
                                        : ProcessorFixture::TimedMidi { { 0, { 0xC0, 7 } }, { 1, hosts } });
                })) << "the audio thread waited for the lock";

                host.platform.now += 5;

                // The holder lets go once the window's message is out, or soon after the window
                // starts waiting for the lock: either way the host's message was handed first.
                std::atomic<bool> windowSent { false };
                std::thread release ([&]
                {
                    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds (50);
                    while (! windowSent && std::chrono::steady_clock::now() < giveUp)
                        std::this_thread::yield();
                    holder.letGo();
                });

                if (wheel)
                    keyboard.modWheel->setWheelValue (100, true);
                else
                    keyboard.keyPad->keys[keyIndex]->noteOn (10);

                windowSent = true;
                release.join();
                playOn (host, HostPlays::nothing, latencyMs + 20);

                const auto& sent = host.sentSoFar();
                const auto hostsAt = placeOf (sent, [&] (const Bytes& b) { return b == hosts; });
                ASSERT_GE (hostsAt, 0);
                EXPECT_GT (placeOf (sent, isWindows), hostsAt) << "the window's message went ahead of the host's";

                if (! wheel)
                    keyboard.keyPad->keys[keyIndex]->noteOff();
            }
}

// Key 60 is held on screen; the host plays note 60 for 600 ms and the key is let go 100 ms after the
// host's note-on was handed over: the key's note-off goes at once, so the host's note sounds for as
// long as the host holds it.
TEST (HostOrderOnTheCable, AnOnScreenNoteOffEndsNoNoteOfTheHosts)
{
    for (const auto latencyMs : { 200, 1000 })
    {
        SCOPED_TRACE ("latency " + std::to_string (latencyMs) + " ms");
        PacedHost host (latencyMs);
        const Bytes keyOn { 0x90, 60, 100 }, keyOff { 0x80, 60, 0 };
        host.state.sendOnScreenPlay (keyOn.data(), 3);
        ASSERT_TRUE (host.settle());
        playOn (host, HostPlays::nothing, 10);

        host.tick (HostPlays::nothing);
        host.run ({ { 0, { 0x90, 60, 90 } } });
        const auto hostOnMs = (double) host.platform.now.load() + latencyMs;
        playOn (host, HostPlays::nothing, 100);
        host.state.sendOnScreenPlay (keyOff.data(), 3);
        const auto keyOffMs = (double) host.platform.now.load();
        ASSERT_TRUE (host.settle());
        playOn (host, HostPlays::nothing, 500);
        host.run ({ { 0, { 0x80, 60, 0 } } });
        playOn (host, HostPlays::nothing, latencyMs + 20);

        std::vector<std::pair<Bytes, double>> notes;
        for (const auto& s : host.sentSoFar())
            notes.push_back ({ s.bytes, s.timeMs() });

        const std::vector<std::pair<Bytes, double>> expected { { keyOn, notes.empty() ? 0.0 : notes.front().second },
                                                               { keyOff, keyOffMs },
                                                               { { 0x90, 60, 90 }, hostOnMs },
                                                               { { 0x80, 60, 0 }, hostOnMs + 600 } };
        EXPECT_EQ (notes, expected);
    }
}

namespace
{
// How long the synthesizer sounded the note the first note-on that `isOn` picks starts: from when
// it heard that note-on to when it heard the next note-off of its key; -1 when it never heard both.
double soundedMs (const std::vector<ModelSynth::Heard>& heard, const std::function<bool (const Bytes&)>& isOn)
{
    const auto on = placeOf (heard, isOn);

    if (on < 0)
        return -1.0;

    const auto key = heard[(size_t) on].bytes;
    const auto off = placeOf (heard, [&key] (const Bytes& b) { return isNoteOff (b) && (b[0] & 0x0F) == (key[0] & 0x0F) && b[1] == key[1]; },
                              (size_t) on);
    return off < 0 ? -1.0 : heard[(size_t) off].endMs - heard[(size_t) on].endMs;
}

// The on-screen key is held for heldMs on the clock, the host playing.
void holdKey (SynthBehindTheHost& rig, PianoKey& key, int heldMs, HostPlays plays = HostPlays::nothing)
{
    key.noteOn (10);
    rig.settle();
    rig.playOn (plays, heldMs);
    key.noteOff();
    rig.settle();
}

// What comes before a bank-page row: the host's message, which the row's selection follows in time,
// or the window's dumps, which it follows onto the cable: SEND's dump goes at once, and a WRITE
// after it waits for it to be out.
enum class BeforeTheRow { hostsParameter, hostsProgramChange, send, write, sendAndWrite };

const char* nameOf (BeforeTheRow b)
{
    switch (b)
    {
        case BeforeTheRow::hostsParameter:     return "the host's parameter 5";
        case BeforeTheRow::hostsProgramChange: return "the host's program change 7";
        case BeforeTheRow::send:               return "SEND";
        case BeforeTheRow::write:              return "WRITE";
        case BeforeTheRow::sendAndWrite:       return "SEND and WRITE";
    }
    return "";
}

void sendBeforeTheRow (SynthBehindTheHost& rig, BeforeTheRow before)
{
    auto& state = rig.host.state;

    if (before == BeforeTheRow::hostsParameter || before == BeforeTheRow::hostsProgramChange)
    {
        rig.host.tick (HostPlays::nothing);

        if (before == BeforeTheRow::hostsParameter)
            rig.host.processor.setParameter (5, 0.5f);

        rig.host.run (before == BeforeTheRow::hostsParameter ? ProcessorFixture::TimedMidi {}
                                                             : ProcessorFixture::TimedMidi { { 0, { 0xC0, 7 } } });
        return;
    }

    if (before != BeforeTheRow::write)
        sendTheEditBuffer (state);

    if (before != BeforeTheRow::send)
        writeTheEditBuffer (state, 1, 5);
}

// The bytes of the window's dumps that come before the row.
int dumpBytesBefore (BeforeTheRow before)
{
    switch (before)
    {
        case BeforeTheRow::send:         return 226;
        case BeforeTheRow::write:        return 228;
        case BeforeTheRow::sendAndWrite: return 226 + 228;
        case BeforeTheRow::hostsParameter:
        case BeforeTheRow::hostsProgramChange: break;
    }
    return 0;
}

struct RowThenKey
{
    BeforeTheRow before;
    int latencyMs;
    HostPlays plays;
    int afterRowMs;   // from the row to the key or wheel
};

std::vector<RowThenKey> rowsThenKeys()
{
    std::vector<RowThenKey> rows;

    for (const auto before : { BeforeTheRow::hostsParameter, BeforeTheRow::hostsProgramChange })
        for (const auto latencyMs : { 0, 20, 200, 1000 })
            rows.push_back ({ before, latencyMs, HostPlays::nothing, 20 });

    for (const auto before : { BeforeTheRow::send, BeforeTheRow::write, BeforeTheRow::sendAndWrite })
        for (const auto latencyMs : { 0, 20 })
            for (const auto plays : { HostPlays::nothing, HostPlays::halfTheCable })
                for (const auto afterRowMs : { 1, 20, 60 })
                    rows.push_back ({ before, latencyMs, plays, afterRowMs });

    return rows;
}

std::string nameOf (const RowThenKey& row, const char* played)
{
    return std::string (nameOf (row.before)) + ", the row, and the " + played + " " + std::to_string (row.afterRowMs)
         + " ms later at latency " + std::to_string (row.latencyMs) + " ms, the host at "
         + std::to_string (juce::roundToInt (100.0 * (1.0 - freeShare (row.plays)))) + "% of the cable";
}

// The synthesizer plays what comes before a bank-page row, then the row's selection of program 9, up
// to the moment the user plays on screen.
void playUpToTheRow (SynthBehindTheHost& rig, const RowThenKey& row)
{
    rig.playOn (row.plays, 5);
    sendBeforeTheRow (rig, row.before);
    rig.settle();
    rig.playOn (row.plays, row.before == BeforeTheRow::hostsParameter || row.before == BeforeTheRow::hostsProgramChange ? 10 : 1);
    rig.host.state.selectProgram (0, 9, true, true);
    rig.settle();
    rig.playOn (row.plays, row.afterRowMs);
}

bool isTheRowsProgramChange (const Bytes& b) { return b == Bytes { 0xC0, 9 }; }
} // namespace

// The host automates parameter 5 or sends program change 7, or the window sends SEND, WRITE or both;
// soon after, a bank-page row selects program 9, and 1 to 60 ms after that on-screen key 84 is held
// for 200 ms, with the host idle or filling half of the cable. The row's selection waits behind the
// host's message in time, or behind the window's dumps on the cable, and the key follows the
// selection, at every latency: the synthesizer plays the key on program 9, for as long as it was
// held however long its note-on waited, and ends on what the plug-in shows.
TEST (HostOrderOnTheCable, AnOnScreenKeyAfterARowPlaysTheRowsProgramForAsLongAsItIsHeld)
{
    constexpr int keyIndex = 48;   // note 84 in octave 3, which the host never plays
    const auto isKeysNoteOn = [] (const Bytes& b) { return b.size() == 3 && b[0] == 0x90 && b[1] == 84 && b[2] > 0; };

    for (const auto& row : rowsThenKeys())
    {
        SCOPED_TRACE (nameOf (row, "key"));
        SynthBehindTheHost rig (row.latencyMs);
        KeyBrd keyboard (rig.host.state);
        playUpToTheRow (rig, row);
        holdKey (rig, *keyboard.keyPad->keys[keyIndex], 200, row.plays);
        rig.playOn (row.plays, row.latencyMs + 300);

        const auto& heard = rig.synth.heard;
        EXPECT_GT (placeOf (heard, isKeysNoteOn), placeOf (heard, isTheRowsProgramChange))
            << "the key played the program before the row's";
        // Its note-off goes as much later as its note-on started late, on the clock's next
        // millisecond, and may wait on the cable for the host's messages due with it.
        const auto soundedFor = soundedMs (heard, isKeysNoteOn);
        EXPECT_GE (soundedFor, 200.0 - 1.0e-6);
        EXPECT_LE (soundedFor, 201.0 + MidiCable::wireTimeMs (6));
        EXPECT_EQ (std::make_pair (rig.synth.bank, rig.synth.program), std::make_pair (0, 9));
        EXPECT_EQ (rig.synth.editBuffer, rig.pluginsEditBuffer());
    }
}

// The same rows with the on-screen mod wheel moved to 100 instead of the key, and 5 ms later the
// host's controller 1 at 7: the wheel follows the row's selection, and the host's controller
// follows the wheel, however long the wheel waits, so the synthesizer ends on the host's value. The
// host is held back by at most the window's dumps it follows through the wheel.
TEST (HostOrderOnTheCable, TheHostsControllerAfterAnOnScreenWheelAfterARowEndsOnTheHostsValue)
{
    const auto isWheel = [] (const Bytes& b) { return b == Bytes { 0xB0, 1, 100 }; };

    for (const auto& row : rowsThenKeys())
    {
        SCOPED_TRACE (nameOf (row, "wheel"));
        SynthBehindTheHost rig (row.latencyMs);
        KeyBrd keyboard (rig.host.state);
        playUpToTheRow (rig, row);
        keyboard.modWheel->setWheelValue (100, true);
        rig.settle();
        rig.playOn (row.plays, 4);
        rig.host.tick (HostPlays::nothing);
        rig.host.play ({ { 0xB0, 1, 7 } });
        rig.settle();
        rig.playOn (row.plays, row.latencyMs + 300);

        const auto& heard = rig.synth.heard;
        EXPECT_GT (placeOf (heard, isWheel), placeOf (heard, isTheRowsProgramChange))
            << "the wheel went ahead of the row's selection";
        EXPECT_EQ (rig.synth.controllers[std::make_pair (0, 1)], 7) << "the host's controller went ahead of the wheel";
        EXPECT_EQ (std::make_pair (rig.synth.bank, rig.synth.program), std::make_pair (0, 9));

        EXPECT_LE (worstLatenessOfWhatTheHostPlayed (rig.host.sentSoFar(), rig.host.wantedMs, isWheel),
                   MidiCable::wireTimeMs (dumpBytesBefore (row.before) + 3 * 8));
    }
}

// The host plays key 60 for 150 ms, and 150 ms after the host lets go the user holds on-screen key
// 60 for 150 ms. Where the latency delays the host's note-off past the on-screen note-on, that
// note-on waits for it, and its note-off waits as long: both notes sound for as long as they were
// held, one after the other. So too where the host's note-off comes with a program change that
// follows the window's WRITE, which waits for SEND's dump to be out, and the key is pressed 5 ms
// after the host lets go: the on-screen note-on waits on the sending thread for the host's
// note-off, which waits for the WRITE, and still sounds for as long as the key was held.
TEST (HostOrderOnTheCable, AnOnScreenNoteThatWaitsForTheHostsNoteOffSoundsAsLongAsItIsHeld)
{
    constexpr int keyIndex = 24;   // note 60 in octave 3
    const auto isHostsNoteOn = [] (const Bytes& b) { return b == Bytes { 0x90, 60, 90 }; };
    const auto isKeysNoteOn = [] (const Bytes& b) { return b.size() == 3 && b[0] == 0x90 && b[1] == 60 && b[2] == 100; };

    struct Row { int latencyMs; bool behindAWrite; int pressedAfterMs; };
    const Row rows[] = { { 0, false, 150 }, { 20, false, 150 }, { 200, false, 150 }, { 1000, false, 150 },
                         { 0, true, 5 }, { 20, true, 5 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("latency " + std::to_string (row.latencyMs) + " ms" + (row.behindAWrite ? ", behind a WRITE" : ""));
        SynthBehindTheHost rig (row.latencyMs);
        KeyBrd keyboard (rig.host.state);
        rig.playOn (HostPlays::nothing, 5);

        rig.host.tick (HostPlays::nothing);
        rig.host.run ({ { 0, { 0x90, 60, 90 } } });
        rig.settle();
        rig.playOn (HostPlays::nothing, 149);

        if (row.behindAWrite)
        {
            sendTheEditBuffer (rig.host.state);
            writeTheEditBuffer (rig.host.state, 1, 5);
        }

        rig.host.tick (HostPlays::nothing);
        rig.host.run (row.behindAWrite ? ProcessorFixture::TimedMidi { { 0, { 0xC0, 7 } }, { 0, { 0x80, 60, 0 } } }
                                       : ProcessorFixture::TimedMidi { { 0, { 0x80, 60, 0 } } });
        rig.settle();
        rig.playOn (HostPlays::nothing, row.pressedAfterMs);
        holdKey (rig, *keyboard.keyPad->keys[keyIndex], 150);
        rig.playOn (HostPlays::nothing, row.latencyMs + 300);

        const auto& heard = rig.synth.heard;
        // To the cable's precision: the on-screen note-on starts once the host's note-off is out, and
        // its note-off leaves as much later, on the clock's next millisecond.
        const auto precisionMs = MidiCable::wireTimeMs (3) + 1.0e-6;
        const auto keySoundedMs = soundedMs (heard, isKeysNoteOn);
        EXPECT_GE (keySoundedMs, 150.0 - precisionMs);
        EXPECT_LE (keySoundedMs, 151.0 + precisionMs);

        if (! row.behindAWrite)
        {
            EXPECT_NEAR (soundedMs (heard, isHostsNoteOn), 150.0, precisionMs);
        }

        EXPECT_GT (placeOf (heard, isKeysNoteOn), placeOf (heard, [] (const Bytes& b) { return b == Bytes { 0x80, 60, 0 }; }))
            << "the on-screen note-on went ahead of the host's note-off";
        EXPECT_EQ (rig.synth.soundingVoices(), 0);
    }
}

// The host edits a parameter between restoring the project and its next block, which puts the
// restored edit buffer back: the synthesizer gets the restored value too, so it ends on what the
// plug-in and the host show.
TEST (HostOrderOnTheCable, AnEditBetweenARestoreAndTheNextBlockEndsOnTheRestoredValueEverywhere)
{
    Rig rig;
    auto& state = rig.state;
    const auto maximum = (float) state.rangeMax[39];
    const auto setTo = [&] (int value) { rig.processor.setParameter (39, (float) value / maximum); };

    setTo (2);
    juce::MemoryBlock saved;
    rig.processor.getStateInformation (saved);
    setTo (5);
    rig.run ({});

    rig.processor.setStateInformation (saved.getData(), (int) saved.getSize());
    setTo (8);
    rig.run ({});

    Bytes last;
    for (const auto& bytes : ProcessorFixture::bytesOf (ProcessorFixture::inCableOrder (rig.toSynth())))
        if (bytes.size() == 9 && bytes[4] == 0x01 && bytes[5] == 39)
            last = bytes;

    EXPECT_EQ (last, parameterChange (39, 2));
    EXPECT_EQ ((int) state.hostProgramStore->editBuffer[39], 2);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
