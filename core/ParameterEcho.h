#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// Per host parameter, what a parameter read answers without the controller state's lock: the
// edit-buffer value last read or stored under the lock, and a store the audio thread has left
// waiting, with the place it took in the host's order. Any thread, no allocation, no waiting.
class ParameterEcho
{
public:
    static constexpr int numIndexes = 192;

    struct Waiting
    {
        int value = -1;            // -1: nothing waits
        std::uint64_t order = 0;
    };

    ParameterEcho() noexcept
    {
        for (auto& entry : entries)
            entry = 0;
    }

    // Under the state lock: the edit buffer's value of index 0 to 191. A store still waiting keeps
    // its place.
    void remember (int index, int value) noexcept
    {
        auto& entry = entries[(size_t) index];
        auto seen = entry.load();

        while ((seen & waitingFlag) == 0 && ! entry.compare_exchange_weak (seen, (std::uint64_t) value & valueMask))
        {
        }
    }

    // Audio thread: a store left waiting, as the order-th thing the host asked for.
    void keepWaiting (int index, int value, std::uint64_t order) noexcept
    {
        entries[(size_t) index] = (order << orderShift) | waitingFlag | ((std::uint64_t) value & valueMask);
    }

    // Under the state lock, once everything up to the order-th waiting thing is done: each store
    // that waited up to there becomes read (index), the edit buffer's value.
    template <typename Read>
    void settle (std::uint64_t doneUpTo, Read&& read)
    {
        for (int index = 0; index < numIndexes; ++index)
        {
            auto& entry = entries[(size_t) index];
            auto seen = entry.load();

            if ((seen & waitingFlag) != 0 && (seen >> orderShift) <= doneUpTo)
                entry.compare_exchange_strong (seen, (std::uint64_t) read (index) & valueMask);
        }
    }

    Waiting waiting (int index) const noexcept
    {
        const auto entry = entries[(size_t) index].load();

        if ((entry & waitingFlag) == 0)
            return {};

        return { (int) (entry & valueMask), entry >> orderShift };
    }

    // The value last remembered or left waiting.
    int last (int index) const noexcept { return (int) (entries[(size_t) index].load() & valueMask); }

private:
    static constexpr std::uint64_t valueMask = 0xff, waitingFlag = 0x100;
    static constexpr int orderShift = 9;

    std::array<std::atomic<std::uint64_t>, numIndexes> entries;
};
