#include "core/DeferredHostWork.h"

#include "tests/support/NotesSounding.h"
#include "tests/support/TwoWritersAndATaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

// Two audio threads add values and program changes to one room at once, far more than it holds,
// while a taker takes: nothing comes back broken, and each parameter ends on its thread's last
// value (under ThreadSanitizer too).
TEST (DeferredHostWorkStress, TwoAudioThreadsAndATaker)
{
    constexpr int rounds = 400, perThread = DeferredHostWork::numParameters / 2;
    DeferredHostWork room (4);
    std::array<int, DeferredHostWork::numParameters> values {};
    values.fill (-1);
    bool wellFormed = true;

    const auto write = [&room] (int thread)
    {
        const auto firstIndex = thread * perThread;

        for (int round = 0; round < rounds; ++round)
        {
            const juce::uint8 programChange[] { 0xC0, (juce::uint8) (round % 3) };
            room.addEvent (programChange, 2, false, 0.0);

            for (int index = firstIndex; index < firstIndex + perThread; ++index)
                room.addParameter (index, round % 128, 0.0);
        }
    };

    const auto takeAll = [&]
    {
        room.take ([&] (int index, int value, double) { values[(size_t) index] = value; },
                   [&] (const juce::uint8* data, int size, bool, double)
                   { wellFormed = wellFormed && size == 2 && data[0] == 0xC0 && data[1] < 3; },
                   [&] (int) { wellFormed = false; },
                   [&] (bool isBank, int value) { wellFormed = wellFormed && ! isBank && value < 3; });
    };

    writeOnTwoThreadsWhileTaking (write, takeAll);

    EXPECT_TRUE (wellFormed);

    for (int index = 0; index < DeferredHostWork::numParameters; ++index)
        EXPECT_EQ (values[(size_t) index], (rounds - 1) % 128) << index;
}

// Two audio threads each strike a key, fill the room and end the key, over and over, while a
// taker takes. The cable gets what the room does not keep at once, on the thread that adds it,
// and what the taker hands back: no note-off reaches it ahead of its note-on, whichever lane
// each went to, and none is lost (under ThreadSanitizer too).
TEST (DeferredHostWorkStress, TwoAudioThreadsSendNoNoteOffAheadOfItsNoteOn)
{
    constexpr int rounds = 60;
    DeferredHostWork room (4);
    std::mutex cableLock;
    std::vector<std::vector<juce::uint8>> cable;

    const auto send = [&] (const juce::uint8* data, int size)
    {
        const std::lock_guard<std::mutex> sl (cableLock);
        cable.emplace_back (data, data + size);
    };

    // Each forwarded as thru is while something waits: into the room, or at once where it is full.
    const auto write = [&] (int thread)
    {
        for (int round = 0; round < rounds; ++round)
        {
            const auto status = (juce::uint8) (0x90 | thread), key = (juce::uint8) (round % 128);
            const juce::uint8 noteOn[] { status, key, 100 }, noteOff[] { status, key, 0 };

            if (! room.addEvent (noteOn, 3, true, 0.0))
                send (noteOn, 3);

            for (int i = 0; i < DeferredHostWork::capacity; ++i)
                room.addParameter (i % DeferredHostWork::numParameters, round % 128, 0.0);

            if (! room.addEvent (noteOff, 3, true, 0.0))
                send (noteOff, 3);
        }
    };

    // A taker now and then, as another thread's holding of the state lock leaves it, so that rooms fill.
    const auto takeAll = [&]
    {
        std::this_thread::sleep_for (std::chrono::microseconds (200));
        room.take ([] (int, int, double) {},
                   [&] (const juce::uint8* data, int size, bool forward, double) { if (forward) send (data, size); },
                   [] (int) {},
                   [] (bool, int) {});
    };

    writeOnTwoThreadsWhileTaking (write, takeAll);

    EXPECT_EQ (notesSounding (cable), (std::vector<std::pair<int, int>> {}));
    EXPECT_EQ (std::count_if (cable.begin(), cable.end(), [] (const auto& bytes) { return bytes[2] == 0; }), 2 * rounds)
        << "a note-off was lost";
}
