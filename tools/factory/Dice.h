#pragma once

#include <cstdint>
#include <initializer_list>

// A small seeded generator (xorshift64*): the same seed gives the same content on every machine,
// which std:: distributions do not promise.
class Dice
{
public:
    explicit Dice (std::uint64_t seed) : state (seed * 0x9e3779b97f4a7c15ull + 1) {}

    std::uint64_t next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545f4914f6cdd1dull;
    }

    // A whole number from low to high, both included.
    int range (int low, int high)
    {
        return low + (int) (next() % (std::uint64_t) (high - low + 1));
    }

    bool chance (int percent) { return range (1, 100) <= percent; }

    int pick (std::initializer_list<int> items)
    {
        return items.begin()[range (0, (int) items.size() - 1)];
    }

private:
    std::uint64_t state;
};
