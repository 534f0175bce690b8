/*
 * Tests a three-way merge of bank images and of settings slot lists, with the factory image or a
 * fixed list as the common base. Each case edits a copy for "theirs" and one for "ours", then
 * merges base, theirs and ours in that order. The result is compared with their copy after the
 * case's listed changes are applied. A changed unit comes from whichever side changed it, and ours
 * wins when both sides changed the same unit.
 */
#include "core/InstanceMerge.h"
#include "model/BankImage.h"
#include "model/FactorySets.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using Edit = std::function<void (juce::MemoryBlock&)>;

// Every case starts from this base: factory set 1, copied at BankImage::size bytes.
juce::MemoryBlock factory() { return { FactorySets::image (1), (size_t) BankImage::size }; }

juce::MemoryBlock edited (const Edit& edit)
{
    auto image = factory();
    // An empty Edit leaves the factory image unchanged, standing for a side that changed nothing.
    if (edit)
        edit (image);
    return image;
}

Edit put (int offset, juce::uint8 value)
{
    // Captures the offset and value by copy, so the returned edit can run after put returns.
    return [=] (juce::MemoryBlock& image) { image[offset] = (char) value; };
}

juce::uint8 at (const juce::MemoryBlock& image, int offset) { return (juce::uint8) image[offset]; }
}

TEST (InstanceMerge, BankImagesKeepEachUnitFromWhoeverChangedIt)
{
    const auto nameC5 = BankImage::programNameOffset (2, 5);
    const auto dataC5 = BankImage::programDataOffset (2, 5);
    // The last byte of each region is edited, so a unit boundary that is off by one would mix the
    // waveshape and combo regions.
    const auto lastShape = BankImage::userWaveshapesStart + BankImage::userWaveshapesSize - 1;
    const auto lastCombo = BankImage::comboOffset (2, 127) + BankImage::comboSize - 1;

    struct Case { const char* what; Edit theirs, ours; std::vector<std::pair<int, int>> expected; };
    const Case cases[] {
        { "only they renamed C5", put (nameC5, 'X'), {}, { { nameC5, 'X' } } },
        { "only we renamed C5", {}, put (nameC5, 'Y'), { { nameC5, 'Y' } } },
        { "they the name, we another record", put (nameC5, 'X'), put (BankImage::programDataOffset (2, 6), 7),
          { { nameC5, 'X' }, { BankImage::programDataOffset (2, 6), 7 } } },
        // A record is one unit: our new data comes with our name, not with their rename.
        { "they the name, we the data of C5", put (nameC5, 'X'), put (dataC5 + 191, 9),
          { { nameC5, at (factory(), nameC5) }, { dataC5 + 191, 9 } } },
        { "both the same record: ours", put (dataC5, 1), put (dataC5, 2), { { dataC5, 2 } } },
        { "they a waveshape, we a combo", put (lastShape, 0x44), put (lastCombo, 0x55),
          { { lastShape, 0x44 }, { lastCombo, 0x55 } } },
        { "they the last combo, we the last waveshape", put (lastCombo, 0x55), put (lastShape, 0x44),
          { { lastShape, 0x44 }, { lastCombo, 0x55 } } },
        { "neighbouring combos", put (BankImage::comboOffset (0, 1), 3), put (BankImage::comboOffset (0, 0) + 79, 4),
          { { BankImage::comboOffset (0, 1), 3 }, { BankImage::comboOffset (0, 0) + 79, 4 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto theirs = edited (c.theirs);
        // The argument order is base, theirs, ours.
        const auto merged = InstanceMerge::bankImages (factory(), theirs, edited (c.ours));

        // Any byte not listed in expected must equal their image, so ours contributes only the
        // units it changed.
        auto expected = theirs;
        for (const auto& [offset, value] : c.expected)
            expected[offset] = (char) value;
        EXPECT_EQ (merged, expected);
    }
}

TEST (InstanceMerge, SettingsSlotsKeepEachSlotFromWhoeverChangedIt)
{
    const juce::StringArray base { "a", "b", "c", "d" };

    struct Case { const char* what; juce::StringArray theirs, ours, merged; };
    // In "their file is shorter", theirs has no slot 2 and ours kept base "c", so slot 2 becomes
    // ""; ours changed slot 3 to "e", so "e" wins.
    const Case cases[] {
        { "nobody changed anything", base, base, base },
        { "they turned the clock off", { "a", "0", "c", "d" }, base, { "a", "0", "c", "d" } },
        { "we changed another slot", { "a", "0", "c", "d" }, { "a", "b", "1", "d" }, { "a", "0", "1", "d" } },
        { "both the same slot: ours", { "x", "b", "c", "d" }, { "y", "b", "c", "d" }, { "y", "b", "c", "d" } },
        { "our appended slots", base, { "a", "b", "c", "d", "0", "0" }, { "a", "b", "c", "d", "0", "0" } },
        { "their file is shorter", { "a", "b" }, { "a", "b", "c", "e" }, { "a", "b", "", "e" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (InstanceMerge::settingsSlots (base, c.theirs, c.ours), c.merged);
    }
}
