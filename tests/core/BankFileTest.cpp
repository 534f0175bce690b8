#include "core/BankFile.h"
#include "tests/support/FileFaults.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
juce::Array<juce::uint8> filled (int size, int seed)
{
    juce::Array<juce::uint8> bytes;
    for (int i = 0; i < size; ++i)
        bytes.add ((juce::uint8) ((i * 7 + seed) & 0xFF));
    return bytes;
}
}

TEST (BankFile, PlacesEveryRegionAtItsOffset)
{
    std::array<juce::Array<juce::uint8>, 4> banks { filled (26624, 1), filled (26624, 2), filled (26624, 3), filled (26624, 4) };
    std::array<juce::Array<juce::uint8>, 3> combos { filled (10240, 5), filled (10240, 6), filled (10240, 7) };
    const auto waves = filled (32768, 8);

    const auto image = BankFile::buildImage ({ &banks[0], &banks[1], &banks[2], &banks[3] }, waves,
                                             { &combos[0], &combos[1], &combos[2] });
    ASSERT_EQ (image.getSize(), 145408u);
    const auto* bytes = static_cast<const juce::uint8*> (image.getData());

    // Bank C, slot 5: data at 0x0C3C0, name at 0x1B050.
    EXPECT_EQ (0, std::memcmp (bytes + 0x0C3C0, banks[2].begin() + 5 * 208, 192));
    EXPECT_EQ (0, std::memcmp (bytes + 0x1B050, banks[2].begin() + 5 * 208 + 192, 16));
    // Bank D, slot 127.
    EXPECT_EQ (0, std::memcmp (bytes + 0x17F40, banks[3].begin() + 127 * 208, 192));
    EXPECT_EQ (0, std::memcmp (bytes + 0x1BFF0, banks[3].begin() + 127 * 208 + 192, 16));
    // User waveshape 97 + k at 0x18000 + 256 k: the wave bank's bytes from 24,576 on.
    EXPECT_EQ (0, std::memcmp (bytes + 0x18000 + 256 * 3, waves.begin() + 24576 + 256 * 3, 256));
    // Combo k of combo bank c at 0x1C000 + 10,240 c + 80 k.
    EXPECT_EQ (0, std::memcmp (bytes + 0x1C000 + 10240 * 2 + 80 * 127, combos[2].begin() + 80 * 127, 80));
}

TEST (BankFile, CompletesShortSourcesAndCutsLongOnes)
{
    const auto shortBank = filled (208 * 2 + 100, 1);   // two records and part of a third
    const juce::Array<juce::uint8> empty;
    const auto longCombos = filled (10240 + 80, 2);    // a combo run past the last slot

    const auto image = BankFile::buildImage ({ &shortBank, &empty, &empty, &empty }, empty,
                                             { &longCombos, &empty, &empty });
    ASSERT_EQ (image.getSize(), 145408u);
    const auto* bytes = static_cast<const juce::uint8*> (image.getData());

    EXPECT_EQ (bytes[192 + 99], shortBank[208 + 99]);
    EXPECT_EQ (bytes[2 * 192 + 99], shortBank[2 * 208 + 99]);
    EXPECT_EQ (bytes[2 * 192 + 100], 0);
    EXPECT_EQ (bytes[0x1A000 + 16], shortBank[208 + 192]);
    EXPECT_EQ (bytes[0x1A000 + 32], 0);                          // the third name is missing
    EXPECT_EQ (bytes[0x18000], 0);
    EXPECT_EQ (bytes[0x1E800], 0);                               // combo bank B starts clean

    const auto names = BankFile::extractNameBlock (shortBank);
    ASSERT_EQ (names.size(), 2048);
    EXPECT_EQ (names[17], shortBank[208 + 193]);
    EXPECT_EQ (names[32], 0);
}

TEST (BankFile, UsesOnlyWholeImagesAndKeepsEveryOtherFile)
{
    const auto folder = TestEnvironment::home().getChildFile ("bank-load");
    const auto file = folder.getChildFile ("dataevl.evl");
    const auto rejected = folder.getChildFile ("dataevl-rejected.evl");

    struct Case { const char* what; size_t size; bool used; };
    const Case cases[] { { "whole image", 145408, true }, { "one byte short", 145407, false },
                         { "one byte long", 145409, false }, { "empty", 0, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        folder.deleteRecursively();
        folder.createDirectory();
        const auto bytes = juce::MemoryBlock (c.size, true);
        // Writing no bytes would delete the file.
        ASSERT_TRUE (c.size > 0 ? file.replaceWithData (bytes.getData(), bytes.getSize()) : file.create().wasOk());

        const auto loaded = BankFile::load (file);
        EXPECT_TRUE (loaded.mayBeReplaced);
        EXPECT_EQ (loaded.image.has_value(), c.used);
        EXPECT_EQ (file.existsAsFile(), c.used);
        EXPECT_EQ (rejected.existsAsFile(), ! c.used);
        EXPECT_EQ (rejected.getSize(), c.used ? 0 : (juce::int64) c.size);
    }

    // An earlier rejected file stays; a second one gets a new name.
    ASSERT_TRUE (file.replaceWithText ("short again"));
    EXPECT_FALSE (BankFile::load (file).image);
    EXPECT_EQ (rejected.getSize(), 0);
    const auto kept = folder.findChildFiles (juce::File::findFiles, false, "dataevl-rejected*.evl");
    ASSERT_EQ (kept.size(), 2);
    EXPECT_EQ (kept[0].loadFileAsString() + kept[1].loadFileAsString(), "short again");

    // Nothing there, or a folder there: nothing to keep.
    for (auto present : { false, true })
    {
        folder.deleteRecursively();
        if (present)
            file.createDirectory();
        const auto loaded = BankFile::load (file);
        EXPECT_FALSE (loaded.image);
        EXPECT_TRUE (loaded.mayBeReplaced);
    }

    // A rejected file that cannot be moved aside must not be replaced.
    folder.deleteRecursively();
    folder.createDirectory();
    ASSERT_TRUE (file.replaceWithText ("short"));
    {
        ScopedReadOnlyFolder readOnly (folder);
        if (readOnly.holds())
        {
            EXPECT_FALSE (BankFile::load (file).mayBeReplaced);
        }
    }
    EXPECT_EQ (file.loadFileAsString(), "short");
    folder.deleteRecursively();
}
