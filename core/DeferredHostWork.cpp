#include "core/DeferredHostWork.h"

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
}

DeferredHostWork::DeferredHostWork()
    : byteRing ((size_t) byteCapacity), longScratch ((size_t) byteCapacity)
{
    for (auto& slot : late)
        slot = 0;
}

std::uint64_t DeferredHostWork::addParameter (int index, int value, double timeMs) noexcept
{
    if (! juce::isPositiveAndBelow (index, numParameters))
        return 0;

    const auto place = nextPlace();

    if (! push ({ place, timeMs, Item::parameter, false, 0, index, value, {} }, nullptr))
        keepLate (index, value, place);

    publish (place, true, false);
    return place;
}

bool DeferredHostWork::addEvent (const juce::uint8* data, int size, bool forward, double timeMs) noexcept
{
    if (data == nullptr || size <= 0)
        return true;

    const auto place = nextPlace();
    const auto bank = isBankSelect (data, size), program = isProgramChange (data, size);

    Item item { place, timeMs, Item::event, forward, size, 0, 0, {} };
    std::copy_n (data, juce::jmin (size, (int) item.bytes.size()), item.bytes.begin());

    if (push (item, size > (int) item.bytes.size() ? data : nullptr))
    {
        publish (place, forward || bank || program, bank || program);
        return true;
    }

    if (bank || program)
    {
        keepLate (bank ? lateBank : lateProgram, bank ? data[2] : data[1], place);
        publish (place, true, true);
    }

    return false;
}

std::uint64_t DeferredHostWork::addHostProgram (int index) noexcept
{
    const auto place = nextPlace();

    if (! push ({ place, 0.0, Item::hostProgram, false, 0, index, 0, {} }, nullptr))
        keepLate (lateHostProgram, index, place);

    lastHostProgram.store (pack (place, index));
    publish (place, false, true);
    return place;
}

int DeferredHostWork::waitingHostProgram() const noexcept
{
    const auto latest = lastHostProgram.load();
    return (latest >> 8) > done.load() ? (int) (latest & 0xff) : -1;
}

bool DeferredHostWork::push (const Item& item, const juce::uint8* longBytes) noexcept
{
    if (items.getFreeSpace() < 1)
        return false;

    if (longBytes != nullptr)
    {
        if (bytes.getFreeSpace() < item.size)
            return false;

        const juce::AbstractFifo::ScopedWrite region (bytes, item.size);
        std::copy_n (longBytes, region.blockSize1, byteRing.begin() + region.startIndex1);
        std::copy_n (longBytes + region.blockSize1, region.blockSize2, byteRing.begin() + region.startIndex2);
    }

    const juce::AbstractFifo::ScopedWrite region (items, 1);
    ring[(size_t) (region.blockSize1 > 0 ? region.startIndex1 : region.startIndex2)] = item;
    return true;
}

void DeferredHostWork::keepLate (int slot, int value, std::uint64_t place) noexcept
{
    auto& kept = late[(size_t) slot];
    const auto seen = kept.load();

    // The same bank or program again selects nothing: the values the host put between stay.
    if (slot != lateHostProgram && seen != 0 && (int) (seen & 0xff) == value)
        return;

    kept.store (pack (place, value));
}

void DeferredHostWork::publish (std::uint64_t place, bool forSynthesizer, bool selection) noexcept
{
    if (forSynthesizer)
        lastCable.store (place);

    if (selection)
        lastSelection.store (place);

    published.store (place, std::memory_order_release);
}

int DeferredHostWork::takeLate (std::uint64_t upTo)
{
    int count = 0;

    for (int slot = 0; slot < numLateSlots; ++slot)
    {
        // What was kept after the take began stays for the next one, behind everything taken now.
        auto& kept = late[(size_t) slot];
        auto seen = kept.load();

        while (seen != 0 && (seen >> 8) <= upTo)
        {
            if (kept.compare_exchange_weak (seen, 0))
            {
                lateTaken[(size_t) count++] = { seen >> 8, slot, (int) (seen & 0xff) };
                break;
            }
        }
    }

    std::sort (lateTaken.begin(), lateTaken.begin() + count,
               [] (const Late& a, const Late& b) { return a.place < b.place; });
    return count;
}

const DeferredHostWork::Item* DeferredHostWork::peek() const noexcept
{
    int start1, size1, start2, size2;
    items.prepareToRead (1, start1, size1, start2, size2);

    if (size1 + size2 == 0)
        return nullptr;

    return &ring[(size_t) (size1 > 0 ? start1 : start2)];
}

const juce::uint8* DeferredHostWork::readLongBytes (int size)
{
    const juce::AbstractFifo::ScopedRead region (bytes, size);
    std::copy_n (byteRing.begin() + region.startIndex1, region.blockSize1, longScratch.begin());
    std::copy_n (byteRing.begin() + region.startIndex2, region.blockSize2, longScratch.begin() + region.blockSize1);
    return longScratch.data();
}
