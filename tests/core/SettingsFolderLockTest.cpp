#include "core/SettingsFolderLock.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

TEST (SettingsFolderLock, OneHolderAtATimeAndABoundedWait)
{
    const auto folder = TestEnvironment::home().getChildFile ("locked-prefs");
    folder.deleteRecursively();

    {
        const SettingsFolderLock first (folder);
        ASSERT_TRUE (first.isHeld());
        EXPECT_TRUE (folder.getChildFile (".vorlan-lock").existsAsFile());

        // Another holder, in this process as in another, gives up when its wait is over.
        const SettingsFolderLock second (folder, 20);
        EXPECT_FALSE (second.isHeld());
    }

    // Gone with its holder.
    EXPECT_TRUE (SettingsFolderLock (folder, 0).isHeld());

    // A folder that cannot be made: nothing to lock, nothing to wait for.
    const auto plainFile = TestEnvironment::home().getChildFile ("plain-file");
    ASSERT_TRUE (plainFile.replaceWithText ("not a folder"));
    EXPECT_FALSE (SettingsFolderLock (plainFile.getChildFile ("prefs")).isHeld());
    EXPECT_FALSE (SettingsFolderLock (juce::File()).isHeld());

    folder.deleteRecursively();
    plainFile.deleteFile();
}
