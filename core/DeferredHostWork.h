#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

// What the host hands the audio thread that needs the controller state's lock while another
// thread holds it: parameter values, host program changes and the host's MIDI events (with the
// bytes to forward to the synthesizer, where they must wait behind what waits before them), each
// numbered with its place in the host's order and kept for whoever takes the lock next.
//
// The audio thread adds without the lock (one instance's calls never run on two threads at once);
// whoever holds the lock takes. Nothing here allocates, and neither side waits for the other.
class DeferredHostWork
{
public:
    static constexpr int capacity = 4096;
    static constexpr int byteCapacity = 1 << 17;   // forwarded system-exclusive messages
    static constexpr int numParameters = 192;

    DeferredHostWork();

    //==============================================================================================
    // Audio thread, without the state lock. Each returns the place the call took in the host's
    // order (0 when nothing was kept).

    // A host parameter 0 to 191 and its new edit-buffer value, sent to the synthesizer at timeMs
    // or later.
    std::uint64_t addParameter (int index, int value, double timeMs) noexcept;

    // A host MIDI event at timeMs, forwarded to the synthesizer then too where forward is set.
    // False when the room is full: then a bank select or program change is still kept as the
    // latest of its kind, and anything else is not kept.
    bool addEvent (const juce::uint8* data, int size, bool forward, double timeMs) noexcept;

    // A host program 0 to 127 to become the edit buffer.
    std::uint64_t addHostProgram (int index) noexcept;

    //==============================================================================================
    // Any thread.

    // Something for the synthesizer waits: a message the host put later waits behind it.
    bool cableWorkWaits() const noexcept      { return lastCable.load() > done.load(); }

    // A bank select, program change or host program waits: the values it loads are not known yet.
    bool selectionWaits() const noexcept      { return lastSelection.load() > done.load(); }
    std::uint64_t lastSelectionPlace() const noexcept { return lastSelection.load(); }

    // The host program a waiting host program change selects, or -1.
    int waitingHostProgram() const noexcept;

    //==============================================================================================
    // With the state lock held: calls, in the host's order, parameter (index, value, timeMs),
    // event (data, size, forward, timeMs) and hostProgram (index) for everything kept up to the
    // last place given when the call began; what a full room kept comes without a time (0).
    // Returns that place: everything up to it is done.
    template <typename Parameter, typename Event, typename HostProgram>
    std::uint64_t take (Parameter&& parameter, Event&& event, HostProgram&& hostProgram);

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

    // What a full room keeps: per slot its latest value and place (0 for none).
    enum LateSlot { lateBank = numParameters, lateProgram, lateHostProgram, numLateSlots };

    struct Late
    {
        std::uint64_t place;
        int slot, value;
    };

    std::uint64_t nextPlace() noexcept       { return ++placesGiven; }
    bool push (const Item& item, const juce::uint8* longBytes) noexcept;
    void keepLate (int slot, int value, std::uint64_t place) noexcept;
    void publish (std::uint64_t place, bool forSynthesizer, bool selection) noexcept;

    int takeLate (std::uint64_t upTo);       // into lateTaken, in the host's order; returns the count
    const Item* peek() const noexcept;
    const juce::uint8* readLongBytes (int size);
    void pop() noexcept                      { items.finishedRead (1); }

    static std::uint64_t pack (std::uint64_t place, int value) noexcept { return (place << 8) | (std::uint64_t) (value & 0xff); }

    std::array<Item, capacity> ring {};
    juce::AbstractFifo items { capacity };
    std::vector<juce::uint8> byteRing, longScratch;
    juce::AbstractFifo bytes { byteCapacity };

    std::array<std::atomic<std::uint64_t>, numLateSlots> late;
    std::array<Late, numLateSlots> lateTaken {};   // under the state lock

    std::atomic<std::uint64_t> placesGiven { 0 }, published { 0 }, done { 0 };
    std::atomic<std::uint64_t> lastCable { 0 }, lastSelection { 0 }, lastHostProgram { 0 };

    JUCE_DECLARE_NON_COPYABLE (DeferredHostWork)
};

template <typename Parameter, typename Event, typename HostProgram>
std::uint64_t DeferredHostWork::take (Parameter&& parameter, Event&& event, HostProgram&& hostProgram)
{
    const auto upTo = published.load (std::memory_order_acquire);
    const auto lateCount = takeLate (upTo);
    int nextLate = 0;

    for (;;)
    {
        const auto* item = peek();
        const auto itemDue = item != nullptr && item->place <= upTo;

        if (nextLate < lateCount && (! itemDue || lateTaken[(size_t) nextLate].place < item->place))
        {
            const auto& kept = lateTaken[(size_t) nextLate++];
            const juce::uint8 bank[] { 0xB0, 32, (juce::uint8) kept.value };
            const juce::uint8 program[] { 0xC0, (juce::uint8) kept.value };

            if (kept.slot == lateBank)              event (bank, 3, false, 0.0);
            else if (kept.slot == lateProgram)      event (program, 2, false, 0.0);
            else if (kept.slot == lateHostProgram)  hostProgram (kept.value);
            else                                    parameter (kept.slot, kept.value, 0.0);

            continue;
        }

        if (! itemDue)
            break;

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
    }

    done.store (upTo, std::memory_order_release);
    return upTo;
}
