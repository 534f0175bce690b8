#include "core/TicketedMidiRing.h"

#include <cstring>
#include <new>

#if JUCE_LINUX
 #include <sys/mman.h>
#endif

namespace
{
#if JUCE_LINUX
// Pages of the ring's own, in memory now, and left out of every fork of the process: after a fork
// (a host's, or the framework's asking a program for the desktop theme) each first write to a page
// shared with the child faults to copy it, and such a fault costs the audio thread far more than
// its message.
juce::uint8* allocatePages (int size)
{
    auto* pages = mmap (nullptr, (size_t) size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);

    if (pages == MAP_FAILED)
        throw std::bad_alloc();

    madvise (pages, (size_t) size, MADV_DONTFORK);
    return static_cast<juce::uint8*> (pages);
}

void freePages (juce::uint8* pages, int size)
{
    munmap (pages, (size_t) size);
}
#else
juce::uint8* allocatePages (int size)
{
    return new juce::uint8[(size_t) size] {};
}

void freePages (juce::uint8* pages, int)
{
    delete[] pages;
}
#endif

// Calls copy (ring index, offset in the run, length) for the one or two parts of `size` bytes that
// start `offset` bytes into a region: first in the region's first block, then after the wrap.
template <typename Region, typename Copy>
void forEachPart (const Region& region, int offset, int size, Copy&& copy)
{
    const auto inFirst = juce::jlimit (0, size, region.size1 - offset);

    if (inFirst > 0)
        copy (region.start1 + offset, 0, inFirst);

    if (size > inFirst)
        copy (region.start2 + juce::jmax (0, offset - region.size1), inFirst, size - inFirst);
}
}

TicketedMidiRing::TicketedMidiRing (int size) : fifo (size), capacity (size), bytes (allocatePages (size))
{
}

TicketedMidiRing::~TicketedMidiRing()
{
    freePages (bytes, capacity);
}

bool TicketedMidiRing::hasRoomFor (int size) const noexcept
{
    return fifo.getFreeSpace() >= headerSize + size;
}

void TicketedMidiRing::write (const Header& header, const juce::uint8* data) noexcept
{
    Region region;
    fifo.prepareToWrite (headerSize + header.size, region.start1, region.size1, region.start2, region.size2);
    jassert (region.size1 + region.size2 == headerSize + header.size);
    copyIn (region, 0, &header, headerSize);
    copyIn (region, headerSize, data, header.size);
    fifo.finishedWrite (region.size1 + region.size2);
}

bool TicketedMidiRing::peek (Header& header) const noexcept
{
    Region region;
    fifo.prepareToRead (headerSize, region.start1, region.size1, region.start2, region.size2);

    // Writers publish whole messages, so a whole header means a whole message.
    if (region.size1 + region.size2 < headerSize)
        return false;

    copyOut (region, 0, &header, headerSize);
    return true;
}

void TicketedMidiRing::take (const Header& header, juce::uint8* destination) noexcept
{
    Region region;
    fifo.prepareToRead (headerSize + header.size, region.start1, region.size1, region.start2, region.size2);
    copyOut (region, headerSize, destination, header.size);
    fifo.finishedRead (region.size1 + region.size2);
}

void TicketedMidiRing::copyIn (const Region& region, int offset, const void* source, int size) noexcept
{
    const auto* from = static_cast<const juce::uint8*> (source);
    forEachPart (region, offset, size, [&] (int at, int done, int length)
                 { std::memcpy (bytes + at, from + done, (size_t) length); });
}

void TicketedMidiRing::copyOut (const Region& region, int offset, void* destination, int size) const noexcept
{
    auto* to = static_cast<juce::uint8*> (destination);
    forEachPart (region, offset, size, [&] (int at, int done, int length)
                 { std::memcpy (to + done, bytes + at, (size_t) length); });
}
