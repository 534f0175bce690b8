/*
 * Checks SafeFileWrite::replaceContents, which writes bytes through a buffer of the given size to
 * a file under a fresh test folder. It must create missing folders and replace whole files,
 * leaving no temporary file behind. When a write fails, the old file must stay intact. It must
 * refuse to replace a folder or to write beneath a plain file.
 */
#include "core/SafeFileWrite.h"
#include "tests/support/FileFaults.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
struct SafeFileWriteTest : ::testing::Test
{
    juce::File folder = TestEnvironment::home().getNonexistentChildFile ("safe-write", "");
    juce::File target = folder.getChildFile ("data.bin");
    // 1000 zeroed bytes; newBytes gets 5000 bytes, one from each i, so the two contents always
    // differ in size and data.
    juce::MemoryBlock oldBytes { 1000, true };
    juce::MemoryBlock newBytes;

    SafeFileWriteTest()
    {
        for (int i = 0; i < 5000; ++i)
            newBytes.append (&i, 1);
    }

    // Removes the folder and everything written into it, so each test starts from nothing.
    ~SafeFileWriteTest() override { folder.deleteRecursively(); }

    juce::MemoryBlock contents() const
    {
        juce::MemoryBlock bytes;
        target.loadFileAsData (bytes);
        return bytes;
    }

    // Nothing but the target (if any) is left in the folder.
    int filesInFolder() const { return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"); }
};
}

TEST_F (SafeFileWriteTest, CreatesFoldersAndReplacesWholeFiles)
{
    const auto nested = folder.getChildFile ("a/b/data.bin");
    ASSERT_TRUE (SafeFileWrite::replaceContents (nested, newBytes, 8192));
    juce::MemoryBlock read;
    nested.loadFileAsData (read);
    EXPECT_EQ (read, newBytes);

    ASSERT_TRUE (SafeFileWrite::replaceContents (target, oldBytes, 8192));
    ASSERT_TRUE (SafeFileWrite::replaceContents (target, newBytes, 16));   // larger than its buffer
    EXPECT_EQ (contents(), newBytes);
    EXPECT_EQ (filesInFolder(), 2);   // "a" and the target: no temporary file left
}

TEST_F (SafeFileWriteTest, AFailedWriteLeavesTheOldFileWhole)
{
    ASSERT_TRUE (SafeFileWrite::replaceContents (target, oldBytes, 8192));

    {
        ScopedFileSizeLimit diskFull (2000);     // larger block written directly
        EXPECT_FALSE (SafeFileWrite::replaceContents (target, newBytes, 8192));
    }
    {
        ScopedFileSizeLimit diskFull (500);      // smaller than the old file, whole block from the buffer
        EXPECT_FALSE (SafeFileWrite::replaceContents (target, oldBytes, 8192));
    }
    EXPECT_EQ (contents(), oldBytes);
    // Only the target is left: the failed writes removed whatever they had made.
    EXPECT_EQ (filesInFolder(), 1);

    {
        ScopedReadOnlyFolder readOnly (folder);
        // The read-only check runs only where the folder could actually be made read-only.
        if (readOnly.holds())
        {
            EXPECT_FALSE (SafeFileWrite::replaceContents (target, newBytes, 8192));
        }
    }
    EXPECT_EQ (contents(), oldBytes);
    EXPECT_EQ (filesInFolder(), 1);
}

TEST_F (SafeFileWriteTest, NeverReplacesAFolder)
{
    // Creating a file inside turns the target path into a folder.
    ASSERT_TRUE (target.getChildFile ("inside").create().wasOk());
    EXPECT_FALSE (SafeFileWrite::replaceContents (target, newBytes, 8192));
    EXPECT_TRUE (target.getChildFile ("inside").existsAsFile());

    // A folder path that runs through a file cannot be made.
    ASSERT_TRUE (SafeFileWrite::replaceContents (folder.getChildFile ("plain"), oldBytes, 8192));
    EXPECT_FALSE (SafeFileWrite::replaceContents (folder.getChildFile ("plain/data.bin"), newBytes, 8192));
}
