#pragma once

#include "core/HostWorkRun.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

// One writer's share of the room for the host's calls (DeferredHostWork): a ring of them in the
// host's order and, from the first that finds the ring full until a taker has taken it, a run that
// keeps what the rest lead to. So nothing in the ring ever sits between two things of the run,
// and the run is handed over whole. There are two runs: which one a call fills comes with its
// place, and the room switches writers to the other only at a moment no writer is inside a lane,
// so the taker reads a run no writer can still add to.
//
// Its owner, one audio thread at a time, adds without the state lock; the taker holds the lock.
// Nothing here allocates after construction, and neither side waits for the other.
class HostWorkLane
{
public:
    static constexpr int capacity = 4096;
    static constexpr int byteCapacity = 1 << 17;   // forwarded system-exclusive messages
    static constexpr std::uint64_t noPlace = ~(std::uint64_t) 0;
    static constexpr int noRun = -1;

    explicit HostWorkLane (int numBanks);

    //==============================================================================================
    // Any audio thread: true when this call now owns the writing side, until it calls release().
    bool tryOwn() noexcept     { return ! owned.exchange (true, std::memory_order_acquire); }
    void release() noexcept    { owned.store (false, std::memory_order_release); }

    // The owner: the place given is above every place this lane was given before, and runSide (0
    // or 1) the run that was filled when it was given. An event is false when it was not kept: a
    // full ring keeps only selections.
    void addParameter (int index, int value, double timeMs, std::uint64_t place, int runSide) noexcept;
    bool addEvent (const juce::uint8* data, int size, bool forward, double timeMs, std::uint64_t place, int runSide) noexcept;
    void addHostProgram (int index, std::uint64_t place, int runSide) noexcept;

    //==============================================================================================
    // Any thread: the last place kept of something for the synthesizer, of a selection, and of a
    // host program change (place << 8 | index), each 0 for none; and everything up to done() is done.
    std::uint64_t lastCablePlace() const noexcept         { return lastCable.load(); }
    std::uint64_t lastSelectionPlace() const noexcept     { return lastSelection.load(); }
    std::uint64_t lastHostProgramChange() const noexcept  { return lastHostProgram.load(); }
    std::uint64_t done() const noexcept                   { return doneUpTo.load(); }
    std::uint64_t publishedPlace() const noexcept         { return published.load (std::memory_order_acquire); }
    bool isOwned() const noexcept                         { return owned.load (std::memory_order_acquire); }

    // Any thread: the first place the run of runSide keeps, 0 for none.
    std::uint64_t firstPlaceInRun (int runSide) const noexcept { return runs[(size_t) runSide].firstPlace(); }

    //==============================================================================================
    // With the state lock held: beginTake(), then doNext() while nextPlace() is not noPlace, then
    // endTake(). The ring comes up to upTo (published by then) and, where runSide is not noRun, the
    // run of that side whole after it: the caller sees to it that no writer can add to that run any
    // more and that all of the ring before it lies within upTo.
    void beginTake (std::uint64_t upTo, int runSide) noexcept;
    std::uint64_t nextPlace() const noexcept;

    template <typename Parameter, typename Event, typename HostProgram, typename Reselect>
    void doNext (Parameter& parameter, Event& event, HostProgram& hostProgram, Reselect& reselect);

    void endTake() noexcept;

private:
    struct Item
    {
        enum Kind : juce::uint8 { parameter, event, hostProgram };

        std::uint64_t place;
        double timeMs;
        Kind kind;
        bool forward;
        int size;                             // event: bytes inline up to 3, else in the byte ring
        int first, second;                    // parameter: index, value; host program: index
        std::array<juce::uint8, 3> bytes;
    };

    bool push (const Item& item, const juce::uint8* longBytes) noexcept;
    void publish (std::uint64_t place, bool forSynthesizer, bool selection) noexcept;

    const Item* dueItem() const noexcept;
    const juce::uint8* readLongBytes (int size);
    void pop() noexcept                      { items.finishedRead (1); }

    const int numBanks;
    std::atomic<bool> owned { false };

    std::array<Item, capacity> ring {};
    juce::AbstractFifo items { capacity };
    std::vector<juce::uint8> byteRing, longScratch;
    juce::AbstractFifo bytes { byteCapacity };

    std::array<HostWorkRun, 2> runs;

    // The taker's, under the state lock.
    std::uint64_t takeUpTo = 0;
    HostWorkRun* takenRun = nullptr;
    int numEntries = 0, nextEntry = 0;

    std::atomic<std::uint64_t> published { 0 }, doneUpTo { 0 };
    std::atomic<std::uint64_t> lastCable { 0 }, lastSelection { 0 }, lastHostProgram { 0 };

    JUCE_DECLARE_NON_COPYABLE (HostWorkLane)
};

template <typename Parameter, typename Event, typename HostProgram, typename Reselect>
void HostWorkLane::doNext (Parameter& parameter, Event& event, HostProgram& hostProgram, Reselect& reselect)
{
    if (const auto* item = dueItem())
    {
        const auto taken = *item;

        if (taken.kind == Item::parameter)
            parameter (taken.first, taken.second, taken.timeMs);
        else if (taken.kind == Item::hostProgram)
            hostProgram (taken.first);
        else if (taken.size <= (int) taken.bytes.size())
            event (taken.bytes.data(), taken.size, taken.forward, taken.timeMs);
        else
            event (readLongBytes (taken.size), taken.size, taken.forward, taken.timeMs);

        pop();
        return;
    }

    // What the run kept comes without a time (0): it is due now.
    const auto& entry = takenRun->entry (nextEntry++);
    const auto bank = entry.kind == HostWorkRun::Entry::bank;
    const juce::uint8 bankSelect[] { 0xB0, 32, (juce::uint8) entry.value };
    const juce::uint8 programChange[] { 0xC0, (juce::uint8) entry.value };

    if (entry.kind == HostWorkRun::Entry::parameter)
        parameter (entry.index, entry.value, 0.0);
    else if (entry.kind == HostWorkRun::Entry::hostProgram)
        hostProgram (entry.value);
    else if (entry.forced)
        reselect (bank, entry.value);
    else if (bank)
        event (bankSelect, 3, false, 0.0);
    else
        event (programChange, 2, false, 0.0);
}
