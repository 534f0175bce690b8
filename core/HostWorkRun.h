#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// What a full room keeps of an unbroken tail of the host's calls, taken and done all at once:
// per parameter its latest value; per bank select and program change the first of the run and
// the last that changed the value before it; the latest host program. Done in their places, the
// first ones as the host asked and the last changes even where they repeat the current value,
// these end where all of the run's calls lead, since nothing else acts between them.
//
// Its writer and its taker never use it at once (the room switches writers to the other run before
// it is taken), but for its first place, which any thread reads; nothing allocates.
class HostWorkRun
{
public:
    static constexpr int numParameters = 192;

    struct Entry
    {
        enum Kind { parameter, bank, program, hostProgram };

        std::uint64_t place;
        Kind kind;
        int index, value;         // index: parameters only
        bool forced;              // a selection that acts even where it repeats the current one
    };

    // Audio thread, as the lane's owner while the lane lets it write. A place is above every
    // place kept before.
    void keepParameter (int index, int value, std::uint64_t place) noexcept;
    void keepSelection (Entry::Kind kind, int value, std::uint64_t place) noexcept;
    void keepHostProgram (int index, std::uint64_t place) noexcept;

    // Any thread: the place of the first call kept, 0 while the run keeps none.
    std::uint64_t firstPlace() const noexcept   { return first.load(); }

    // With the state lock held, once the lane handed the run over: what to do, in the host's
    // order, then clear() for the writer's next run.
    int sortEntries() noexcept;
    const Entry& entry (int i) const noexcept   { return sorted[(std::size_t) i]; }
    void clear() noexcept;

private:
    struct Mark
    {
        std::uint64_t place = 0;   // 0: none
        int value = 0;
    };

    struct Selections
    {
        Mark first, lastChange;
        int latest = -1;
    };

    void kept (std::uint64_t place) noexcept;
    void addEntry (int& count, const Mark& mark, Entry::Kind kind, int index, bool forced) noexcept;

    std::array<Mark, numParameters> parameters {};
    Selections banks, programs;
    Mark hostProgramMark;
    std::atomic<std::uint64_t> first { 0 };

    std::array<Entry, numParameters + 5> sorted {};
};
