#include "core/ProgramFiles.h"
#include "tests/support/HostAudioThread.h"
#include "widgets/KeyBrd.h"
#include "tests/support/NotesSounding.h"
#include "tests/support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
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

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
