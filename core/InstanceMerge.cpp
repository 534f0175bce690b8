/*
 * Merges this instance's bank image and settings slots with the files as they are now, three ways,
 * against what was read at start-up. bankImages starts from theirs and copies in our bytes for
 * each unit where ours differs from base. The unit list is built once and kept for every later
 * call. settingsSlots makes the same choice slot by slot, so where both sides changed a slot, ours
 * wins.
 */
#include "core/InstanceMerge.h"

#include "model/BankImage.h"
#include "model/ProgramRecord.h"

#include <cstring>
#include <vector>

namespace InstanceMerge
{
namespace
{
struct Region { int offset, size; };

// The image regions that make up one unit of the merge; together the units cover every byte.
std::vector<std::vector<Region>> bankUnits()
{
    std::vector<std::vector<Region>> units;

    // A slot's data and name form one unit, so a record comes whole from one side: if ours only
    // renamed a program that theirs edited, the merge keeps ours' name with ours' unchanged data,
    // and theirs' edit is lost.
    for (int b = 0; b < BankImage::numProgramBanks; ++b)
        for (int p = 0; p < ProgramRecord::slotsPerBank; ++p)
            units.push_back ({ { BankImage::programDataOffset (b, p), ProgramRecord::dataSize },
                               { BankImage::programNameOffset (b, p), ProgramRecord::nameLength } });

    constexpr int shapeSize = 256;

    // Each waveshape step is a unit of its own, so two instances that changed different waveshapes
    // both keep their change.
    for (int offset = 0; offset < BankImage::userWaveshapesSize; offset += shapeSize)
        units.push_back ({ { BankImage::userWaveshapesStart + offset, shapeSize } });

    for (int c = 0; c < BankImage::numComboBanks; ++c)
        for (int k = 0; k < 128; ++k)
            units.push_back ({ { BankImage::comboOffset (c, k), BankImage::comboSize } });

    return units;
}

bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b, const std::vector<Region>& unit)
{
    for (const auto& region : unit)
        if (std::memcmp (a.begin() + region.offset, b.begin() + region.offset, (size_t) region.size) != 0)
            return false;

    return true;
}
}

juce::MemoryBlock bankImages (const juce::MemoryBlock& base, const juce::MemoryBlock& theirs,
                              const juce::MemoryBlock& ours)
{
    constexpr auto size = (size_t) BankImage::size;
    jassert (base.getSize() == size && theirs.getSize() == size && ours.getSize() == size);

    // When the jassert is compiled out, a wrong size merges nothing and writes this instance's
    // banks as they are.
    if (base.getSize() != size || theirs.getSize() != size || ours.getSize() != size)
        return ours;

    // A function-local static is built on the first call only, and its initialisation is
    // thread-safe.
    static const auto units = bankUnits();
    auto merged = theirs;

    // Units that ours left as in base keep theirs' bytes; any byte that differs in a unit brings
    // in every region of that unit from ours.
    for (const auto& unit : units)
        if (! sameBytes (ours, base, unit))
            for (const auto& region : unit)
                merged.copyFrom (ours.begin() + region.offset, region.offset, (size_t) region.size);

    return merged;
}

juce::StringArray settingsSlots (const juce::StringArray& base, const juce::StringArray& theirs,
                                 const juce::StringArray& ours)
{
    juce::StringArray merged;

    // Base "a", theirs "b", ours "a" gives "b"; ours "c" gives "c", whatever theirs holds.
    for (int slot = 0; slot < ours.size(); ++slot)
        merged.add (ours[slot] != base[slot] ? ours[slot] : theirs[slot]);

    return merged;
}
}
