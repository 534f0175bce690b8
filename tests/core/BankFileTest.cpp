/*
 * Checks that BankFile::load keeps a bank file as its image only at exactly 145408 bytes and moves
 * any other regular file aside under a "dataevl-rejected" name. An earlier rejected file is never
 * overwritten, and a load whose move fails forbids replacing the file. Each loop case rebuilds the
 * folder, but the later check relies on the empty rejected file left by the last case.
 */
#include "core/BankFile.h"
#include "tests/support/FileFaults.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

TEST (BankFile, UsesOnlyWholeImagesAndKeepsEveryOtherFile)
{
    const auto folder = TestEnvironment::home().getChildFile ("bank-load");
    const auto file = folder.getChildFile ("dataevl.evl");
    const auto rejected = folder.getChildFile ("dataevl-rejected.evl");

    // The sizes bracket the whole image by one byte each side, so only an exact size is used.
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
    // One of the two kept files is the empty one from the loop's last case, so joining them in
    // either order gives "short again".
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
        // When the folder cannot be made read-only the check is skipped rather than failed.
        if (readOnly.holds())
        {
            EXPECT_FALSE (BankFile::load (file).mayBeReplaced);
        }
    }
    // The refused move left the short file where it was, unchanged.
    EXPECT_EQ (file.loadFileAsString(), "short");
    folder.deleteRecursively();
}
