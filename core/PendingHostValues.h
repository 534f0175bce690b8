#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// The host parameters whose values changed without the host being told: marked from any thread
// (the audio thread included) without allocating or waiting, taken on the message thread.
class PendingHostValues
{
public:
    static constexpr int numIndexes = 192;

    // Any thread: the index waits for the host; indexes outside 0 to 191 are ignored.
    void mark (int index) noexcept
    {
        if (index >= 0 && index < numIndexes)
            words[(size_t) index / 32].fetch_or (bitOf (index));
    }

    // Message thread: calls tell (index) for every marked index in order, each unmarked first.
    template <typename Tell>
    void take (Tell&& tell)
    {
        for (size_t w = 0; w < words.size(); ++w)
        {
            const auto taken = words[w].exchange (0);

            for (int bit = 0; bit < 32; ++bit)
                if ((taken & (1u << bit)) != 0)
                    tell ((int) w * 32 + bit);
        }
    }

private:
    static std::uint32_t bitOf (int index) noexcept { return 1u << (index % 32); }

    std::array<std::atomic<std::uint32_t>, numIndexes / 32> words {};
};
