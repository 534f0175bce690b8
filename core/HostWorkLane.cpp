/*
 * Adds the host's calls to a ring. Once the ring has filled, they go instead to one of two runs,
 * which keeps only the latest parameter values and selections. Each add publishes its place last.
 * A taker under the state lock then walks the ring up to a place, and the chosen run after it,
 * through beginTake, doNext and endTake.
 */
#include "core/HostWorkLane.h"

#include <algorithm>

namespace
{
bool isBankSelect (const juce::uint8* data, int size) noexcept
{
    return size >= 3 && (data[0] & 0xF0) == 0xB0 && data[1] == 32;
}

bool isProgramChange (const juce::uint8* data, int size) noexcept
{
    return size >= 2 && (data[0] & 0xF0) == 0xC0;
}

// Puts the place above the low byte of value: place 5 and index 3 give 5 << 8 | 3 = 1283.
std::uint64_t pack (std::uint64_t place, int value) noexcept { return (place << 8) | (std::uint64_t) (value & 0xff); }
}

HostWorkLane::HostWorkLane (int banks)
    : numBanks (banks), byteRing ((size_t) byteCapacity), longScratch ((size_t) byteCapacity)
{
}

//==================================================================================================
void HostWorkLane::addParameter (int index, int value, double timeMs, std::uint64_t place, int runSide) noexcept
{
    auto& run = runs[(size_t) runSide];

    // Once the run holds anything, later calls go to it even if the ring has room, so nothing in
    // the ring follows the run.
    if (run.firstPlace() != 0 || ! push ({ place, timeMs, Item::parameter, false, 0, index, value, {} }, nullptr))
        run.keepParameter (index, value, place);

    publish (place, true, false);
}

bool HostWorkLane::addEvent (const juce::uint8* data, int size, bool forward, double timeMs, std::uint64_t place, int runSide) noexcept
{
    const auto bank = isBankSelect (data, size), program = isProgramChange (data, size);
    auto& run = runs[(size_t) runSide];

    Item item { place, timeMs, Item::event, forward, size, 0, 0, {} };
    std::copy_n (data, juce::jmin (size, (int) item.bytes.size()), item.bytes.begin());

    // Only an event longer than the three inline bytes sends its data to the byte ring.
    if (run.firstPlace() == 0 && push (item, size > (int) item.bytes.size() ? data : nullptr))
    {
        publish (place, forward || bank || program, bank || program);
        return true;
    }

    // A bank that does not exist selects nothing, so there is nothing of it to keep.
    if (bank && data[2] >= numBanks)
        return true;

    // A full ring keeps no other event; false tells the caller it was not kept.
    if (! bank && ! program)
        return false;

    const auto kind = bank ? HostWorkRun::Entry::bank : HostWorkRun::Entry::program;
    // A bank select carries its bank in the third byte; a program change carries its number in the
    // second.
    const auto value = bank ? data[2] : data[1];
    run.keepSelection (kind, value, place);
    publish (place, true, true);
    return true;
}

void HostWorkLane::addHostProgram (int index, std::uint64_t place, int runSide) noexcept
{
    auto& run = runs[(size_t) runSide];

    if (run.firstPlace() != 0 || ! push ({ place, 0.0, Item::hostProgram, false, 0, index, 0, {} }, nullptr))
        run.keepHostProgram (index, place);

    lastHostProgram.store (pack (place, index));
    publish (place, false, true);
}

bool HostWorkLane::push (const Item& item, const juce::uint8* longBytes) noexcept
{
    // Both rings are checked before either is written, so a refused push changes nothing.
    if (items.getFreeSpace() < 1)
        return false;

    if (longBytes != nullptr)
    {
        if (bytes.getFreeSpace() < item.size)
            return false;

        // The bytes are committed when this block ends, before the item that refers to them.
        const juce::AbstractFifo::ScopedWrite region (bytes, item.size);
        std::copy_n (longBytes, region.blockSize1, byteRing.begin() + region.startIndex1);
        std::copy_n (longBytes + region.blockSize1, region.blockSize2, byteRing.begin() + region.startIndex2);
    }

    const juce::AbstractFifo::ScopedWrite region (items, 1);
    ring[(size_t) (region.blockSize1 > 0 ? region.startIndex1 : region.startIndex2)] = item;
    return true;
}

void HostWorkLane::publish (std::uint64_t place, bool forSynthesizer, bool selection) noexcept
{
    if (forSynthesizer)
        lastCable.store (place);

    if (selection)
        lastSelection.store (place);

    // Written last with release, so a reader that acquires publishedPlace also sees the item or
    // run entry and the last-place stores.
    published.store (place, std::memory_order_release);
}

//==================================================================================================
void HostWorkLane::beginTake (std::uint64_t upTo, int runSide) noexcept
{
    takeUpTo = upTo;
    takenRun = runSide != noRun && runs[(size_t) runSide].firstPlace() != 0 ? &runs[(size_t) runSide] : nullptr;
    numEntries = takenRun != nullptr ? takenRun->sortEntries() : 0;
    nextEntry = 0;
}

std::uint64_t HostWorkLane::nextPlace() const noexcept
{
    // Ring items come before run entries: by the lane's rule, the ring holds nothing after the
    // run.
    if (const auto* item = dueItem())
        return item->place;

    return nextEntry < numEntries ? takenRun->entry (nextEntry).place : noPlace;
}

void HostWorkLane::endTake() noexcept
{
    // Emptied so that firstPlace() reads 0 again when writers are switched back to this run.
    if (takenRun != nullptr)
        takenRun->clear();

    takenRun = nullptr;
    numEntries = nextEntry = 0;

    if (takeUpTo > doneUpTo.load())
        doneUpTo.store (takeUpTo, std::memory_order_release);
}

const HostWorkLane::Item* HostWorkLane::dueItem() const noexcept
{
    int start1, size1, start2, size2;
    // Peeks at the oldest item without consuming it; pop() finishes the read once the item is
    // handled.
    items.prepareToRead (1, start1, size1, start2, size2);

    if (size1 + size2 == 0)
        return nullptr;

    const auto* item = &ring[(size_t) (size1 > 0 ? start1 : start2)];
    // An item past takeUpTo stays for a later take.
    return item->place <= takeUpTo ? item : nullptr;
}

const juce::uint8* HostWorkLane::readLongBytes (int size)
{
    const juce::AbstractFifo::ScopedRead region (bytes, size);
    // Copies both pieces of a wrapped region into one contiguous buffer; the pointer holds until
    // the next call overwrites longScratch.
    std::copy_n (byteRing.begin() + region.startIndex1, region.blockSize1, longScratch.begin());
    std::copy_n (byteRing.begin() + region.startIndex2, region.blockSize2, longScratch.begin() + region.blockSize1);
    return longScratch.data();
}
