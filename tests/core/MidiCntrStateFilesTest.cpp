#include "core/MidiCntrState.h"
#include "core/PortFile.h"
#include "core/SettingsFile.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FileFaults.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock bytesOf (const std::string& s) { return { s.data(), s.size() }; }

juce::MemoryBlock fileBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

// The groups a file holds, however many (a load keeps only 50).
int groupsIn (const juce::File& file)
{
    const auto text = file.loadFileAsString();
    int count = 0;
    for (int i = text.indexOf ("^|"); i >= 0; i = text.indexOf (i + 2, "^|"))
        ++count;
    return count;
}

struct StateFilesTest : ::testing::Test
{
    juce::File folder = TestEnvironment::home().getNonexistentChildFile ("prefs", "");
    juce::File settingsFile = folder.getChildFile ("rudiruzove.dat");
    juce::File portFile = folder.getChildFile ("rirerivuzu.dat");
    FakePlatform platform;

    StateFilesTest() { platform.folder = folder; }
    ~StateFilesTest() override { folder.deleteRecursively(); }

    std::unique_ptr<MidiCntrState> start() { return std::make_unique<MidiCntrState> (platform); }

    void put (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        folder.createDirectory();
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    juce::StringArray slotsWith (std::initializer_list<std::pair<int, const char*>> changes)
    {
        auto slots = SettingsFile::defaultSlots();
        for (const auto& [slot, text] : changes)
            slots.set (slot, text);
        return slots;
    }
};

const juce::StringArray resetLatency { "333", "0", "0", "0", "0", "0", "0", "402", "0" };

juce::StringArray latencySlots (const MidiCntrState& state)
{
    juce::StringArray slots;
    for (int i = 10; i <= 18; ++i)
        slots.add (state.getSetting (i));
    return slots;
}
}

TEST_F (StateFilesTest, FirstStartWritesTheDefaultFiles)
{
    auto state = start();

    EXPECT_EQ (fileBytes (settingsFile), SettingsFile::write (SettingsFile::defaultSlots()));
    EXPECT_EQ (fileBytes (portFile), PortFile::write ({ "NONE", "NONE", "NONE" }));
    EXPECT_EQ (state->portNames, juce::StringArray ({ "NONE", "NONE", "NONE" }));

    EXPECT_EQ (state->settings.size(), 82);
    EXPECT_EQ (state->getSetting (81), "0");
    EXPECT_EQ (latencySlots (*state), resetLatency);
    EXPECT_FALSE (state->clockSwitch);
    EXPECT_EQ (state->hostIsLogic, 0);

    const auto inMemory = state->settings;
    state.reset();

    // Shut-down saves every slot, the reset latency slots and the spare ones included.
    EXPECT_EQ (fileBytes (settingsFile), SettingsFile::write (inMemory));
    EXPECT_EQ (groupsIn (settingsFile), 82);
}

TEST_F (StateFilesTest, StartUpReadsTheSettingsSlots)
{
    juce::StringArray kept { "333", "5", "6", "7", "8", "9", "10", "403", "11" };

    struct Case { const char* what; juce::MemoryBlock bytes; juce::StringArray latency; bool clock; };
    const Case cases[] {
        { "marked latency kept, clock on",
          SettingsFile::write (slotsWith ({ { 10, "333" }, { 11, "5" }, { 12, "6" }, { 13, "7" }, { 14, "8" },
                                            { 15, "9" }, { 16, "10" }, { 17, "403" }, { 18, "11" }, { 44, "1" } })),
          kept, true },
        { "unmarked latency reset", SettingsFile::write (slotsWith ({ { 10, "332" }, { 11, "5" }, { 17, "401" } })),
          resetLatency, false },
        { "huge numbers stay in their slots",
          SettingsFile::write (slotsWith ({ { 10, "333" }, { 11, "99999999999999" }, { 17, "-99999999999" }, { 44, "1x" } })),
          { "333", "99999999999999", "0", "0", "0", "0", "0", "-99999999999", "0" }, true },
        { "clock slot not exactly 1", SettingsFile::write (slotsWith ({ { 44, "11" } })), resetLatency, false },
        { "empty file", {}, resetLatency, false },
        { "truncated", bytesOf ("^|2.3.0|^^|-1|^^|-1|^^|-1|^^|100|^^|0|^^||^^||^^|1|^^|0|^^|33"), resetLatency, false },
        { "garbage slots", bytesOf ("\x01\xff^|\x80\x81|^^||^^|\xc3|^zzz"), resetLatency, false },
        { "markers out of order", bytesOf ("|^333^|^|1|^^|1"), resetLatency, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        put (settingsFile, c.bytes);
        auto state = start();
        EXPECT_EQ (state->settings.size(), 82);
        EXPECT_EQ (latencySlots (*state), c.latency);
        EXPECT_EQ (state->clockSwitch.load(), c.clock);
    }
}

TEST_F (StateFilesTest, KnowsTheHost)
{
    platform.logic = true;
    EXPECT_EQ (start()->hostIsLogic, 1);
}

TEST_F (StateFilesTest, ASaveKeepsTheSlotsWhenTheFileHasGone)
{
    auto state = start();
    state->setSetting (44, "1");
    state->setSetting (90, "appended");
    EXPECT_EQ (state->settings.size(), 83);
    EXPECT_EQ (state->getSetting (200), "");

    folder.deleteRecursively();
    state->loadOrSaveSettings (1);

    const auto saved = SettingsFile::read (fileBytes (settingsFile).getData(), fileBytes (settingsFile).getSize());
    EXPECT_EQ (saved[44], "1");
    EXPECT_EQ (groupsIn (settingsFile), 83);
}

TEST_F (StateFilesTest, StartUpReadsThePortFile)
{
    const auto none = PortFile::write ({ "NONE", "NONE", "NONE" });

    struct Case { const char* what; juce::MemoryBlock bytes; juce::String input, output; bool rewritten; };
    const Case cases[] {
        { "saved names", bytesOf ("ABC\x0f" "DEF\x10X\x11"), "ABC", "DEF", false },
        { "empty output", bytesOf ("ABC\x0f\x10\x11"), "ABC", "", false },
        { "two bytes", bytesOf ("AB"), "NONE", "NONE", true },
        { "empty", {}, "NONE", "NONE", true },
        { "markers out of order", bytesOf ("ABC\x10" "DEF\x0f"), "NONE", "NONE", false },
        { "starts with the marker", bytesOf ("\x0f" "DEF\x10"), "NONE", "NONE", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        put (portFile, c.bytes);
        auto state = start();
        EXPECT_EQ (state->portNames, juce::StringArray (c.input, c.output, "NONE"));
        EXPECT_EQ (fileBytes (portFile), c.rewritten ? none : c.bytes);

        // Closing the MIDI page writes what it holds.
        state->portNames.set (1, "Out 2");
        state->loadOrSavePorts (1);
        EXPECT_EQ (fileBytes (portFile), PortFile::write ({ c.input, "Out 2", "NONE" }));
    }
}

TEST_F (StateFilesTest, StartsWhereTheFilesCannotBeWritten)
{
    // A folder where a file should be: defaults in memory, the folder left alone.
    ASSERT_TRUE (settingsFile.getChildFile ("x").create().wasOk());
    ASSERT_TRUE (portFile.createDirectory().wasOk());
    {
        auto state = start();
        EXPECT_EQ (state->settings.size(), 82);
        EXPECT_EQ (state->portNames, juce::StringArray ({ "NONE", "NONE", "NONE" }));
    }
    EXPECT_TRUE (settingsFile.getChildFile ("x").existsAsFile());
    EXPECT_TRUE (portFile.isDirectory());
    folder.deleteRecursively();

    // A read-only folder: the saved files are read, and survive the failed saves whole.
    const auto saved = SettingsFile::write (slotsWith ({ { 10, "333" }, { 17, "401" }, { 44, "1" } }));
    put (settingsFile, saved);
    put (portFile, bytesOf ("ABC\x0f" "DEF\x10X\x11"));
    {
        ScopedReadOnlyFolder readOnly (folder);
        if (! readOnly.holds())
            GTEST_SKIP() << "this system writes into read-only folders";

        auto state = start();
        EXPECT_TRUE (state->clockSwitch);
        EXPECT_EQ (state->portNames[0], "ABC");
        state->loadOrSavePorts (1);
    }
    EXPECT_EQ (fileBytes (settingsFile), saved);
    EXPECT_EQ (fileBytes (portFile), bytesOf ("ABC\x0f" "DEF\x10X\x11"));
}

TEST_F (StateFilesTest, AShutDownCutShortKeepsTheOldSettings)
{
    const auto saved = SettingsFile::write (slotsWith ({ { 44, "1" } }));
    put (settingsFile, saved);

    auto state = start();
    ScopedFileSizeLimit diskFull (100);
    state.reset();

    EXPECT_EQ (fileBytes (settingsFile), saved);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2);
}
