#include "model/ProgramRecord.h"
#include "tests/support/HostAudioThread.h"
#include "tests/support/NotesSounding.h"
#include "tests/support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
struct Rig : ProcessorFixture
{
    void TestBody() override {}

    float hostValueOf (int index, int value) { return (float) value / (float) state.rangeMax[index]; }

    // JUCE's VST3 wrapper passes on a host's write only where it differs from what it reads.
    void hostWrites (int index, int value)
    {
        const auto hostValue = hostValueOf (index, value);

        if (processor.getParameter (index) != hostValue)
            processor.setParameter (index, hostValue);
    }

    HostAudioThread audio;
};

// What a host sees of the plug-in in the end.
struct Outcome
{
    std::vector<juce::uint8> editBuffer;
    int hostProgram, bank, program;
    juce::MemoryBlock savedByTheLaterCall, savedAtTheEnd;
    std::vector<float> readBack;
    std::vector<std::pair<int, int>> sounding;   // the voices the cable leaves on the synthesizer
};

struct Case
{
    const char* name;
    std::function<void (Rig&)> onTheAudioThread;              // while another thread may hold the lock
    std::function<void (Rig&, juce::MemoryBlock&)> later;     // after it let go; may save a state
};

// A parameter of bank A's program 7 whose value differs from the first edit buffer's, and the
// edit buffer's value.
std::pair<int, int> aValueProgram7Changes()
{
    Rig rig;
    const auto program = rig.state.programBanks[0]->getProgram (7);
    const auto& editBuffer = rig.state.hostProgramStore->editBuffer;

    for (int index = 0; index < VorlanAudioProcessor::numHostParameters; ++index)
        if (ProgramRecord::readByte (program, index) != editBuffer[index])
            return { index, editBuffer[index] };

    return { -1, 0 };
}

// Values of parameter 5 that differ from the first edit buffer's and from each other.
constexpr int value5 = 10, otherValue5 = 20;

Outcome play (const Case& c, bool lockHeld)
{
    Rig rig;
    EXPECT_TRUE (rig.audio.run ([&] { rig.run ({}); }));

    {
        std::unique_ptr<StateLock::ScopedLockType> heldByAnotherThread;

        if (lockHeld)
            heldByAnotherThread = std::make_unique<StateLock::ScopedLockType> (rig.state.stateLock);

        EXPECT_TRUE (rig.audio.run ([&] { c.onTheAudioThread (rig); })) << "the audio thread waited";
    }

    Outcome outcome;
    c.later (rig, outcome.savedByTheLaterCall);
    EXPECT_TRUE (rig.audio.run ([&] { rig.run ({}); }));

    const StateLock::ScopedLockType sl (rig.state.stateLock);
    const auto& editBuffer = rig.state.hostProgramStore->editBuffer;
    outcome.editBuffer.assign (editBuffer.begin(), editBuffer.end());
    outcome.hostProgram = rig.processor.getCurrentProgram();
    outcome.bank = rig.state.currentBank;
    outcome.program = rig.state.currentProgram;
    rig.processor.getStateInformation (outcome.savedAtTheEnd);

    for (int index = 0; index < VorlanAudioProcessor::numHostParameters; ++index)
        outcome.readBack.push_back (rig.processor.getParameter (index));

    outcome.sounding = notesSounding (ProcessorFixture::bytesOf (ProcessorFixture::inCableOrder (rig.toSynth())));
    return outcome;
}

// Returns what the calls led to with the lock held.
Outcome expectSameWithTheLockHeldAndFree (const Case& c)
{
    SCOPED_TRACE (c.name);
    const auto free = play (c, false);
    const auto held = play (c, true);

    EXPECT_EQ (held.editBuffer, free.editBuffer);
    EXPECT_EQ (held.hostProgram, free.hostProgram);
    EXPECT_EQ (held.bank, free.bank);
    EXPECT_EQ (held.program, free.program);
    EXPECT_EQ (held.savedByTheLaterCall, free.savedByTheLaterCall);
    EXPECT_EQ (held.savedAtTheEnd, free.savedAtTheEnd);
    EXPECT_EQ (held.readBack, free.readBack);
    EXPECT_EQ (held.sounding, free.sounding);
    return held;
}

void nothingLater (Rig&, juce::MemoryBlock&) {}

// As many notes as the room holds, so that what the host does next finds it full.
void fillTheRoom (Rig& rig)
{
    for (int block = 0; block < DeferredHostWork::capacity / 64; ++block)
    {
        ProcessorFixture::TimedMidi notes;
        for (int i = 0; i < 64; ++i)
            notes.push_back ({ i, { 0x90, (juce::uint8) (i + 20), 100 } });
        rig.run (notes);
    }
}

// A parameter that can hold 35 where neither the first edit buffer nor program 7, 10 or 50 of
// bank A, nor program 0 of bank B or C does: every selection below changes it.
int anIndexThatSelectionsChangeFrom35()
{
    Rig rig;
    const std::pair<int, int> selections[] { { 0, 7 }, { 0, 10 }, { 0, 50 }, { 1, 0 }, { 2, 0 } };

    for (int index = 0; index < VorlanAudioProcessor::numHostParameters; ++index)
    {
        auto differs = rig.state.rangeMax[index] >= 35 && rig.state.hostProgramStore->editBuffer[index] != 35;

        for (auto [bank, program] : selections)
            differs = differs && ProgramRecord::readByte (rig.state.programBanks[bank]->getProgram (program), index) != 35;

        if (differs)
            return index;
    }

    return -1;
}

// A note-on, a note-off or a note-on of velocity 0, on channel 1 or 2, of one of four keys.
template <typename Below>
ProcessorFixture::Bytes aNote (Below& below)
{
    const auto channel = below (2u), key = 60 + below (4u), kind = below (3u);
    const auto status = (juce::uint8) ((kind == 0 ? 0x80 : 0x90) | channel);
    return { status, (juce::uint8) key, (juce::uint8) (kind == 2 ? 100 : 0) };
}

ProcessorFixture::TimedMidi bankSelect (int bank)   { return { { 0, { 0xB0, 32, (juce::uint8) bank } } }; }
ProcessorFixture::TimedMidi programChange (int program) { return { { 0, { 0xC0, (juce::uint8) program } } }; }

// A host value and a host program change left waiting while another thread holds the state's
// lock, then a later call of the host: each ends as it would have with the lock free.
TEST (WhatWaitsComesFirst, LaterCallsActAfterWhatWaitsWhateverTheLock)
{
    const auto found = aValueProgram7Changes();
    const int index7 = found.first, earlier7 = found.second;
    ASSERT_GE (index7, 0);
    ASSERT_NE (Rig().state.hostProgramStore->editBuffer[5], value5);

    const Case cases[] = {
        { "a save after a waiting value",
          [] (Rig& rig) { rig.processor.setParameter (5, rig.hostValueOf (5, value5)); },
          [] (Rig& rig, juce::MemoryBlock& saved) { rig.processor.getStateInformation (saved); } },

        { "a restore of the state saved before a waiting value",
          [] (Rig& rig) { rig.processor.setParameter (5, rig.hostValueOf (5, value5)); },
          [] (Rig& rig, juce::MemoryBlock&)
          {
              juce::MemoryBlock before;
              Rig().processor.getStateInformation (before);
              rig.processor.setStateInformation (before.getData(), (int) before.getSize());
          } },

        { "a host program chosen after a waiting value",
          [] (Rig& rig) { rig.processor.setParameter (5, rig.hostValueOf (5, value5)); },
          [] (Rig& rig, juce::MemoryBlock&) { rig.processor.setCurrentProgram (5); } },

        { "a value from the message thread after a waiting one",
          [] (Rig& rig) { rig.processor.setParameter (5, rig.hostValueOf (5, value5)); },
          [] (Rig& rig, juce::MemoryBlock&) { rig.processor.setParameter (5, rig.hostValueOf (5, otherValue5)); } },

        { "the host's earlier value written again after a program change, while it waits",
          [=] (Rig& rig)
          {
              rig.run ({ { 0, { 0xC0, 7 } } });
              rig.hostWrites (index7, earlier7);
          },
          nothingLater },

        { "the host's earlier value written again after a program change, once the lock is free",
          [] (Rig& rig) { rig.run ({ { 0, { 0xC0, 7 } } }); },
          [=] (Rig& rig, juce::MemoryBlock&) { EXPECT_TRUE (rig.audio.run ([&rig, index7, earlier7] { rig.hostWrites (index7, earlier7); })); } },

        { "a host program chosen on the audio thread",
          [] (Rig& rig)
          {
              rig.processor.setParameter (5, rig.hostValueOf (5, value5));
              rig.processor.setCurrentProgram (5);
              EXPECT_EQ (rig.processor.getCurrentProgram(), 5);
          },
          nothingLater },
    };

    for (const auto& c : cases)
        expectSameWithTheLockHeldAndFree (c);
}

// More than the room holds: what is kept still ends where the host's calls lead.
TEST (WhatWaitsComesFirst, AFullRoomEndsWhereTheHostsOrderLeads)
{
    const Case programChangeAfterAValue { "a value, then a program change",
        [index7 = aValueProgram7Changes().first] (Rig& rig)
        {
            fillTheRoom (rig);
            rig.processor.setParameter (index7, rig.hostValueOf (index7, 35 % (rig.state.rangeMax[index7] + 1)));
            rig.run ({ { 0, { 0xC0, 7 } } });
        },
        nothingLater };

    const Case manyCalls { "about 8,100 host calls",
        [] (Rig& rig)
        {
            std::mt19937 random (7);
            for (int call = 0; call < 8100; ++call)
            {
                const auto pick = random() % 20;
                if (pick == 0)
                    rig.run ({ { 0, { 0xC0, (juce::uint8) (random() % 128) } } });
                else if (pick == 1)
                    rig.run ({ { 0, { 0xB0, 32, (juce::uint8) (random() % 4) } } });
                else if (pick == 2)
                    rig.processor.setCurrentProgram ((int) (random() % 128));
                else
                {
                    const auto index = (int) (random() % 192);
                    rig.processor.setParameter (index, (float) (random() % 1001) / 1000.0f);
                }
            }
        },
        nothingLater };

    expectSameWithTheLockHeldAndFree (programChangeAfterAValue);
    expectSameWithTheLockHeldAndFree (manyCalls);
}

// A full room, then a value, a selection or one there and back, and the value again: each
// ends as the same calls do with the lock free.
TEST (WhatWaitsComesFirst, AFullRoomKeepsEveryValueAndSelectionInItsPlace)
{
    const auto index = anIndexThatSelectionsChangeFrom35();
    ASSERT_GE (index, 0);

    using Blocks = std::vector<ProcessorFixture::TimedMidi>;
    const auto value35 = [index] (Rig& rig) { rig.processor.setParameter (index, rig.hostValueOf (index, 35)); };

    // Blocks before the room is full, then blocks and the value around them.
    struct Row { const char* name; Blocks before; Blocks beforeTheValue, afterTheValue; bool valueAgain; };
    const Row rows[] = {
        { "value 35, program change 7, value 35 again",       {},                   { programChange (7) }, {},                    true },
        { "value 35, bank select B, value 35 again",          {},                   { bankSelect (1) },    {},                    true },
        { "program change 50, value 35, back to program 10",  { programChange (10) }, { programChange (50) }, { programChange (10) }, false },
        { "bank select C, value 35, back to bank B",          { bankSelect (1) },   { bankSelect (2) },    { bankSelect (1) },    false },
    };

    for (const auto& row : rows)
    {
        const Case c { row.name,
            [&row, value35] (Rig& rig)
            {
                for (const auto& block : row.before)
                    rig.run (block);

                fillTheRoom (rig);

                if (row.valueAgain)
                    value35 (rig);

                for (const auto& block : row.beforeTheValue)
                    rig.run (block);

                value35 (rig);

                for (const auto& block : row.afterTheValue)
                    rig.run (block);
            },
            nothingLater };

        expectSameWithTheLockHeldAndFree (c);
    }
}

// Random host blocks of selections, host programs, values and notes on two channels, many more
// than the room holds, from a few values each so that repeats and returns are common; the host
// ends every note it struck, so no note sounds at the end.
TEST (WhatWaitsComesFirst, RandomHostBlocksEndAsWithTheLockFree)
{
    for (unsigned seed = 1; seed <= 30; ++seed)
    {
        const Case c { "random host blocks",
            [seed] (Rig& rig)
            {
                std::mt19937 random (seed);
                const auto below = [&random] (unsigned n) { return (int) (random() % n); };
                std::vector<ProcessorFixture::Bytes> hostMidi;

                for (int block = 0; block < 1600; ++block)
                {
                    ProcessorFixture::TimedMidi midi;

                    for (int event = below (6); event > 0; --event)
                    {
                        const auto pick = below (4);
                        if (pick == 0)      midi.push_back ({ event, { 0xC0, (juce::uint8) below (4) } });
                        else if (pick == 1) midi.push_back ({ event, { 0xB0, 32, (juce::uint8) below (5) } });
                        else                midi.push_back ({ event, aNote (below) });
                    }

                    // In the order the block holds them: by offset, equal offsets as added.
                    std::stable_sort (midi.begin(), midi.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

                    for (const auto& event : midi)
                        hostMidi.push_back (event.second);

                    if (below (8) == 0)
                        rig.processor.setCurrentProgram (below (3));

                    for (int value = below (4); value > 0; --value)
                    {
                        const auto index = below (8) * 3;
                        rig.processor.setParameter (index, rig.hostValueOf (index, below ((unsigned) juce::jmin (4, rig.state.rangeMax[index] + 1))));
                    }

                    rig.run (midi);
                }

                ProcessorFixture::TimedMidi ends;
                for (const auto& [channel, note] : notesSounding (hostMidi))
                    ends.push_back ({ 0, { (juce::uint8) (0x80 | channel), (juce::uint8) note, 0 } });

                rig.run (ends);
            },
            nothingLater };

        SCOPED_TRACE (seed);
        EXPECT_EQ (expectSameWithTheLockHeldAndFree (c).sounding, (std::vector<std::pair<int, int>> {}));
    }
}
} // namespace

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
