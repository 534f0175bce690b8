/*
 * Keeps what a full lane leads to: the latest value and place of each parameter, the first bank
 * and program selected with their last change, and the latest host program. first holds the place
 * of the first thing kept. sortEntries lists every mark that is set, in place order, for the
 * taker.
 */
#include "core/HostWorkRun.h"

#include <algorithm>

void HostWorkRun::keepParameter (int index, int value, std::uint64_t place) noexcept
{
    parameters[(size_t) index] = { place, value };
    kept (place);
}

void HostWorkRun::keepSelection (Entry::Kind kind, int value, std::uint64_t place) noexcept
{
    auto& selections = kind == Entry::bank ? banks : programs;

    // Programs 5, 7, 5 keep first = 5 and lastChange = 5 at the third place; a repeat of the
    // latest value leaves lastChange alone.
    if (selections.first.place == 0)
        selections.first = { place, value };
    else if (value != selections.latest)
        selections.lastChange = { place, value };

    selections.latest = value;
    kept (place);
}

void HostWorkRun::keepHostProgram (int index, std::uint64_t place) noexcept
{
    hostProgramMark = { place, index };
    kept (place);
}

void HostWorkRun::kept (std::uint64_t place) noexcept
{
    if (first.load (std::memory_order_relaxed) == 0)
        first.store (place);
}

int HostWorkRun::sortEntries() noexcept
{
    int count = 0;

    for (int index = 0; index < numParameters; ++index)
        addEntry (count, parameters[(size_t) index], Entry::parameter, index, false);

    addEntry (count, banks.first, Entry::bank, 0, false);
    // Last changes are marked forced, so the taker reselects them instead of sending the plain
    // message.
    addEntry (count, banks.lastChange, Entry::bank, 0, true);
    addEntry (count, programs.first, Entry::program, 0, false);
    addEntry (count, programs.lastChange, Entry::program, 0, true);
    addEntry (count, hostProgramMark, Entry::hostProgram, 0, false);

    std::sort (sorted.begin(), sorted.begin() + count,
               [] (const Entry& a, const Entry& b) { return a.place < b.place; });
    return count;
}

void HostWorkRun::addEntry (int& count, const Mark& mark, Entry::Kind kind, int index, bool forced) noexcept
{
    // Place 0 marks a slot never kept.
    if (mark.place != 0)
        sorted[(size_t) count++] = { mark.place, kind, index, mark.value, forced };
}

void HostWorkRun::clear() noexcept
{
    parameters.fill ({});
    banks = {};
    programs = {};
    hostProgramMark = {};
    first.store (0);
}
