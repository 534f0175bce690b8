#include "core/DeferredHostWork.h"

#include "tests/support/TwoWritersAndATaker.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

// An audio thread caught inside the room's first lane: it owns the lane and has taken its place,
// and adds and lets go only when it goes on.
struct AudioThreadInsideALane
{
    explicit AudioThreadInsideALane (DeferredHostWork& r) : room (r)
    {
        EXPECT_TRUE (room.lanes[0].tryOwn());
        given = room.givePlace();
    }

    std::uint64_t place() const { return given.place; }

    void addParameter (int index, int value)
    {
        room.lanes[0].addParameter (index, value, 0.0, given.place, given.runSide);
        room.lanes[0].release();
    }

    DeferredHostWork& room;
    DeferredHostWork::Given given {};
};

namespace
{
// The processor's rules for what the room hands back, over made-up programs: a bank select or
// program change selects only where it changes the current one, reselect always does.
struct Synth
{
    static constexpr int numBanks = 4;

    int bank = 0, program = 0, hostProgram = 0;
    std::array<int, DeferredHostWork::numParameters> editBuffer {};

    bool operator== (const Synth& other) const
    {
        return bank == other.bank && program == other.program && hostProgram == other.hostProgram
               && editBuffer == other.editBuffer;
    }

    void load (int source, int slot)
    {
        for (int index = 0; index < (int) editBuffer.size(); ++index)
            editBuffer[(size_t) index] = (source * 31 + slot * 7 + index) % 128;
    }

    void reselect (bool isBank, int value)
    {
        (isBank ? bank : program) = value;
        load (bank, program);
    }

    void event (const juce::uint8* data, int size)
    {
        if (size == 3 && data[2] != bank && data[2] < numBanks)
            reselect (true, data[2]);
        else if (size == 2 && data[1] != program)
            reselect (false, data[1]);
    }

    void selectHostProgram (int index)
    {
        hostProgram = index;
        load (numBanks, index);
    }

    // With the room's parameter calls also going to onParameter; the room's answer.
    template <typename OnParameter>
    std::uint64_t take (DeferredHostWork& room, OnParameter&& onParameter)
    {
        return room.take ([&] (int index, int value, double) { editBuffer[(size_t) index] = value; onParameter (index, value); },
                          [this] (const juce::uint8* data, int size, bool, double) { event (data, size); },
                          [this] (int index) { selectHostProgram (index); },
                          [this] (bool isBank, int value) { reselect (isBank, value); });
    }
};

const juce::uint8 programChange7[] { 0xC0, 7 }, programChange8[] { 0xC0, 8 };

// A taker frees room while the audio thread adds program change 7, 8 and 7 again with the room
// full around them: it ends on 7, as the same calls do one after another.
TEST (DeferredHostWork, WhatATakerFreesMidTakeStaysBehindWhatFilledIt)
{
    DeferredHostWork room (Synth::numBanks);
    Synth held, free;

    const auto fill = [&room, &free]
    {
        for (int i = 0; i < DeferredHostWork::capacity; ++i)
        {
            room.addParameter (i % DeferredHostWork::numParameters, i % 100, 0.0);
            free.editBuffer[(size_t) (i % DeferredHostWork::numParameters)] = i % 100;
        }
    };

    const auto change = [&room, &free] (const juce::uint8* programChange)
    {
        room.addEvent (programChange, 2, false, 0.0);
        free.event (programChange, 2);
    };

    fill();
    int taken = 0;

    // The audio thread's calls land between the take's first and second items, then between its
    // second and third, once one place in the ring is free.
    held.take (room, [&] (int, int)
    {
        if (++taken == 1)
            change (programChange7);

        if (taken == 2)
        {
            change (programChange8);
            fill();
            change (programChange7);
        }
    });

    held.take (room, [] (int, int) {});

    EXPECT_EQ (held.program, 7);
    EXPECT_TRUE (held == free);
}

// Another audio thread has taken its place in the first lane but not added yet, while this one
// sets a value in that lane (kept in its run where the lane's ring is full) and the next in the
// second lane: this thread's values come in the order set, and no take answers a place beyond a
// call it has not done.
TEST (DeferredHostWork, ATakeWhileAnotherAudioThreadIsInsideALaneKeepsTheOrder)
{
    constexpr int index = 5;

    for (const bool firstLaneFull : { false, true })
    {
        SCOPED_TRACE (firstLaneFull ? "first lane full" : "rings only");
        DeferredHostWork room (Synth::numBanks);
        Synth taker;
        std::vector<int> valuesDone;

        const auto take = [&]
        {
            return taker.take (room, [&valuesDone] (int i, int value)
            {
                if (i == index)
                    valuesDone.push_back (value);
            });
        };

        for (int i = 0; firstLaneFull && i < DeferredHostWork::capacity; ++i)
            room.addParameter (index + 1, i % 100, 0.0);

        room.addParameter (index, 1, 0.0);
        AudioThreadInsideALane inside (room);
        room.addParameter (index, 2, 0.0);

        EXPECT_LT (take(), inside.place());

        inside.addParameter (index + 2, 3);
        EXPECT_GE (take(), inside.place());

        EXPECT_EQ (valuesDone, (std::vector<int> { 1, 2 }));
        EXPECT_EQ (taker.editBuffer[index + 2], 3);
    }
}

// Two audio threads add at once, each its own parameters, many times what the room holds, while
// a taker takes: every parameter comes in the order written and ends on its thread's last value.
TEST (DeferredHostWork, TwoAudioThreadsAtOnceBreakAndLoseNothing)
{
    constexpr int rounds = 120, perThread = DeferredHostWork::numParameters / 2;
    DeferredHostWork room (Synth::numBanks);
    Synth taker;
    taker.editBuffer.fill (-1);
    bool inOrder = true;

    const auto write = [&room] (int thread)
    {
        const auto firstIndex = thread * perThread;

        for (int round = 0; round < rounds; ++round)
            for (int index = firstIndex; index < firstIndex + perThread; ++index)
                room.addParameter (index, round, 0.0);
    };

    const auto takeAll = [&taker, &room, &inOrder]
    {
        auto before = taker.editBuffer;
        taker.take (room, [&] (int index, int value)
        {
            inOrder = inOrder && value >= before[(size_t) index];
            before[(size_t) index] = value;
        });
    };

    writeOnTwoThreadsWhileTaking (write, takeAll);

    EXPECT_TRUE (inOrder);

    for (int index = 0; index < DeferredHostWork::numParameters; ++index)
        EXPECT_EQ (taker.editBuffer[(size_t) index], rounds - 1) << index;
}
} // namespace
