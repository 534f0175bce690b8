#pragma once

#include <array>
#include <atomic>

// Per host parameter, what getParameter answers without the controller state's lock: the
// edit-buffer value last read or stored under the lock, and a store the audio thread has left
// for a later block, which a host reads back before the edit buffer holds it. Any thread, no
// allocation, no waiting.
class ParameterEcho
{
public:
    static constexpr int numIndexes = 192;

    ParameterEcho() noexcept
    {
        for (auto& entry : entries)
            entry = 0;
    }

    // Under the state lock: the value read or stored for index 0 to 191. A store still waiting
    // for its block keeps its place.
    void remember (int index, int value) noexcept
    {
        auto& entry = entries[(size_t) index];
        auto seen = entry.load();

        while ((seen & waitingFlag) == 0 && ! entry.compare_exchange_weak (seen, value & valueMask))
        {
        }
    }

    // Audio thread: the value a store left for a later block.
    void keepWaiting (int index, int value) noexcept
    {
        entries[(size_t) index] = (value & valueMask) | waitingFlag;
    }

    // Under the state lock, once every waiting store is done: each waiting entry becomes
    // read (index), the edit buffer's value.
    template <typename Read>
    void settle (Read&& read)
    {
        for (int index = 0; index < numIndexes; ++index)
            if ((entries[(size_t) index].load() & waitingFlag) != 0)
                entries[(size_t) index] = read (index) & valueMask;
    }

    // The value of a store that waits for its block, or -1.
    int waiting (int index) const noexcept
    {
        const auto entry = entries[(size_t) index].load();
        return (entry & waitingFlag) != 0 ? entry & valueMask : -1;
    }

    // The value last remembered or left waiting.
    int last (int index) const noexcept { return entries[(size_t) index].load() & valueMask; }

private:
    static constexpr int valueMask = 0xff, waitingFlag = 0x100;

    std::array<std::atomic<int>, numIndexes> entries;
};
