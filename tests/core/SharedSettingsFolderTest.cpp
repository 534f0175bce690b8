/*
 * Drives several MidiCntrState instances over one FakePlatform folder and checks what the
 * settings, bank and port files hold once they have saved or closed. Each instance is built by
 * start() and reads the folder then, while destroying one saves it, so the order of the reset()
 * calls decides which instance closes last. SetUp seeds the settings file with the clock on and
 * lets one instance open and close so that a bank file exists. Edits are Edit callables applied to
 * each instance before the closes, and the files are read back through SettingsFile, PortFile and
 * BankImage offsets. One test runs two helper processes for each round to show the same merging
 * across processes.
 */
#include "core/MidiCntrState.h"
#include "core/PortFile.h"
#include "core/SettingsFile.h"
#include "core/SettingsFolderLock.h"
#include "model/BankImage.h"
#include "model/FactorySets.h"
#include "tests/support/FakePlatform.h"

#include <gtest/gtest.h>

#include <functional>

// Two plug-in instances over one settings folder, as in a project with two of them or the
// Standalone beside a plug-in: whoever closes last keeps what the other one changed.
namespace
{
using Edit = std::function<void (MidiCntrState&)>;

// The two file members point into platform.folder, where every instance made by start() reads and
// writes.
struct SharedFolderTest : ::testing::Test
{
    FakePlatform platform;
    juce::File settingsFile = platform.folder.getChildFile ("rudiruzove.dat");
    juce::File bankFile = platform.folder.getChildFile ("dataevl.evl");

    // The instance reads the folder when it is built, as the fresh start() at the end of each case
    // shows; destroying it is what saves the banks and settings, which the tests' reset() calls
    // rely on.
    std::unique_ptr<MidiCntrState> start() { return std::make_unique<MidiCntrState> (platform); }

    // Returns an empty block when the file is missing, because loadFileAsData leaves it untouched.
    juce::MemoryBlock bytesOf (const juce::File& file) const
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    juce::StringArray savedSlots() const
    {
        const auto bytes = bytesOf (settingsFile);
        return SettingsFile::read (bytes.getData(), bytes.getSize());
    }

    // Reads the 16 name bytes of one record straight from the saved bank file with trailing spaces
    // kept, so expectations compare padded names.
    juce::String savedName (int bank, int program) const
    {
        const auto bytes = bytesOf (bankFile);
        return juce::String (static_cast<const char*> (bytes.getData()) + BankImage::programNameOffset (bank, program), 16);
    }

    // The clock on, and both files as a previous run left them.
    void SetUp() override
    {
        // Slot 44 is the clock switch. Setting it to "1" gives the last check of each case a saved
        // value that a fresh start must read back.
        auto slots = SettingsFile::defaultSlots();
        slots.set (44, "1");
        const auto settings = SettingsFile::write (slots);
        platform.folder.createDirectory();
        settingsFile.replaceWithData (settings.getData(), settings.getSize());
        // An instance that opens and closes at once leaves a bank file behind, which savedName and
        // nameBefore then read.
        start().reset();
    }
};

// Renames a record in memory only; the change reaches the file when the instance is destroyed.
Edit rename (int bank, int program, const char* name)
{
    return [=] (MidiCntrState& s) { s.programBanks[bank]->setProgramName (program, name); };
}

// The MIDI page's check boxes save at once.
Edit switchSlot (int slot, const char* value)
{
    // loadOrSaveSettings (1) writes right away, so this edit is in the file before either instance
    // closes, unlike rename.
    return [=] (MidiCntrState& s) { s.setSetting (slot, value); s.loadOrSaveSettings (1); };
}
}

TEST_F (SharedFolderTest, WhoeverClosesLastKeepsWhatTheOtherChanged)
{
    // Names are stored padded to 16 with spaces, so "Renamed" is compared as "Renamed" followed by
    // nine spaces.
    const auto renamed = [] (const char* name) { return juce::String (name).paddedRight (' ', 16); };
    // Name C6 must keep when nobody touches it: record (2, 6) of factory set 1, read at the same
    // offset the bank file uses.
    const auto factoryName = juce::String (reinterpret_cast<const char*> (FactorySets::image (1)) + BankImage::programNameOffset (2, 6), 16);

    using Slots = std::vector<std::pair<int, const char*>>;
    struct Case
    {
        const char* what;
        Edit first, last;        // the instance that closes first, and the one that closes last
        // An empty nameC5 means C5 must keep the name it had before the case (nameBefore).
        juce::String nameC5, nameC6;
        Slots slots;             // clock (44), thru in (46), channel (42)
    };

    // In "both rename C5" only the last closer's name survives, while in "each renames a record"
    // both do. Saving therefore merges record by record and slot by slot, not whole files.
    const Case cases[] {
        { "first renames C5, last idle", rename (2, 5, "Renamed"), {}, renamed ("Renamed"), factoryName, { { 44, "1" } } },
        { "first turns the clock off, last idle", switchSlot (44, "0"), {}, {}, factoryName, { { 44, "0" } } },
        { "each renames a record", rename (2, 5, "First"), rename (2, 6, "Last"), renamed ("First"), renamed ("Last"), {} },
        { "both rename C5", rename (2, 5, "First"), rename (2, 5, "Last"), renamed ("Last"), factoryName, {} },
        { "each turns a switch", switchSlot (44, "0"), switchSlot (46, "1"), {}, factoryName, { { 44, "0" }, { 46, "1" } } },
        { "both pick a channel", switchSlot (42, "5"), switchSlot (42, "7"), {}, factoryName, { { 42, "7" }, { 44, "1" } } },
        { "first renames, last turns the clock off", rename (2, 5, "First"), switchSlot (44, "0"), renamed ("First"),
          factoryName, { { 44, "0" }, { 46, "0" } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Deleting the bank file and running SetUp again gives each case the same starting files,
        // whatever earlier cases saved.
        bankFile.deleteFile();
        SetUp();
        const auto nameBefore = savedName (2, 5);

        auto first = start();
        auto last = start();
        // An empty Edit leaves that instance idle, and closing it must not undo what the other one
        // saved.
        if (c.first) c.first (*first);
        if (c.last) c.last (*last);
        // Destruction order sets who closes last: first saves, then last saves into a folder that
        // already holds first's changes.
        first.reset();
        last.reset();

        EXPECT_EQ (savedName (2, 5), c.nameC5.isEmpty() ? nameBefore : c.nameC5);
        EXPECT_EQ (savedName (2, 6), c.nameC6);
        const auto saved = savedSlots();
        for (const auto& [slot, value] : c.slots)
            EXPECT_EQ (saved[slot], juce::String (value)) << "slot " << slot;

        // And the next start has them.
        EXPECT_EQ (start()->clockSwitch.load(), saved[44] == "1");
    }
}

TEST_F (SharedFolderTest, EachInstanceSavesOnlyThePortsItChose)
{
    const auto portFile = platform.folder.getChildFile ("rirerivuzu.dat");
    // A choice on the MIDI page is saved at once; OK saves again whatever was chosen.
    const auto choose = [] (int slot, const char* name)
    {
        return [=] (MidiCntrState& s) { s.portNames.set (slot, name); s.loadOrSavePorts (1); };
    };
    const Edit ok = [] (MidiCntrState& s) { s.loadOrSavePorts (1); };

    // input and output are the names expected in slots 0 and 1 of the saved port file; the third
    // slot stays "NONE" in every case.
    struct Case { const char* what; Edit first, last; const char* input; const char* output; };
    // In "first picks an output, last OK only", last's own "NONE" output must not replace first's
    // choice, because an instance saves only the slots it chose.
    const Case cases[] {
        { "first picks an output, last OK only", choose (1, "Other"), ok, "NONE", "Other" },
        { "each picks a port", choose (1, "Other"), choose (0, "In 2"), "In 2", "Other" },
        { "both pick an output", choose (1, "Other"), choose (1, "Mine"), "NONE", "Mine" },
        { "first picks, then OK on both", [&] (MidiCntrState& s) { choose (0, "In 2") (s); ok (s); }, ok, "In 2", "NONE" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        portFile.deleteFile();
        auto first = start();
        auto last = start();
        // No reset here: the choices save at once, so the file is complete before either instance
        // closes.
        c.first (*first);
        c.last (*last);

        juce::MemoryBlock bytes;
        ASSERT_TRUE (portFile.loadFileAsData (bytes));
        EXPECT_EQ (bytes, PortFile::write ({ c.input, c.output, "NONE" }));
        EXPECT_EQ (start()->portNames, juce::StringArray (c.input, c.output, "NONE"));
    }
}

TEST_F (SharedFolderTest, ReceivedBanksOutliveAnIdleInstance)
{
    auto receiving = start();
    auto idle = start();

    // A 208-byte record of 0x21 throughout, so its name bytes read back as sixteen '!' characters.
    juce::Array<juce::uint8> record;
    record.insertMultiple (0, 0x21, 208);
    for (int p = 0; p < 128; ++p)
        receiving->programBankD->setProgram (p, record);
    // A one-byte combo is enough, since only its first byte is checked at comboOffset (2, 0).
    receiving->comboBankC->setCombo (0, juce::Array<juce::uint8> (juce::uint8 (0x33)));
    receiving.reset();
    // idle closes last without having changed anything, and it must leave the received data in
    // place.
    idle.reset();

    const auto bytes = bytesOf (bankFile);
    const auto* image = static_cast<const juce::uint8*> (bytes.getData());
    for (int p = 0; p < 128; ++p)
        ASSERT_EQ (image[BankImage::programDataOffset (3, p) + 100], 0x21) << p;
    EXPECT_EQ (savedName (3, 127), "!!!!!!!!!!!!!!!!");
    EXPECT_EQ (image[BankImage::comboOffset (2, 0)], 0x33);
}

TEST_F (SharedFolderTest, AnInstanceThatChangedNothingWritesNothing)
{
    // Another instance wrote both files after this one read them.
    auto idle = start();
    auto other = start();
    other->setSetting (46, "1");
    other->programBankA->setProgramName (0, "Other");
    other.reset();

    // An old timestamp lets the checks tell whether idle touched the files at all, not only
    // whether the bytes stayed the same.
    const juce::Time longAgo (2001, 0, 1, 0, 0);
    for (const auto& file : { settingsFile, bankFile })
        ASSERT_TRUE (file.setLastModificationTime (longAgo));
    const auto settings = bytesOf (settingsFile);
    const auto banks = bytesOf (bankFile);

    idle.reset();

    for (const auto& file : { settingsFile, bankFile })
        EXPECT_EQ (file.getLastModificationTime(), longAgo) << file.getFileName();
    EXPECT_EQ (bytesOf (settingsFile), settings);
    EXPECT_EQ (bytesOf (bankFile), banks);
}

TEST_F (SharedFolderTest, StartUpRemovesWhatInterruptedWritesLeft)
{
    // An hour-old leftover counts as abandoned. One modified just now may belong to a live writer
    // and is kept.
    const auto old = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
    const auto make = [this] (const char* name, juce::Time modified)
    {
        const auto file = platform.folder.getChildFile (name);
        file.replaceWithText ("partial");
        file.setLastModificationTime (modified);
        return file;
    };

    // Each name is a dot, a data file's base name, "_temp", eight hex digits and that file's
    // extension.
    const juce::File leftovers[] { make (".dataevl_temp5a3c91f0.evl", old), make (".rudiruzove_temp00000001.dat", old),
                                   make (".rirerivuzu_tempffffffff.dat", old) };
    // Another instance may be writing this one right now.
    const auto beingWritten = make (".dataevl_temp12345678.evl", juce::Time::getCurrentTime());
    // Near misses that must survive: a plain file, a dotted data-file name without "_temp", and a
    // "_temp" name without the leading dot or the eight digits.
    const juce::File unrelated[] { make ("notes.txt", old), make (".dataevl.evl", old), make ("dataevl_temp1.evl", old) };

    // Building an instance is enough to clean the folder; the temporary is destroyed at once.
    start();

    for (const auto& file : leftovers)
        EXPECT_FALSE (file.exists()) << file.getFileName();
    EXPECT_TRUE (beingWritten.exists());
    for (const auto& file : unrelated)
        EXPECT_TRUE (file.exists()) << file.getFileName();
}

// A holder of the folder that never lets go (a process stopped in a debugger) delays the save
// of an instance going away, and the save then goes ahead without the lock.
TEST_F (SharedFolderTest, AStuckHolderOfTheFolderDelaysASaveButLosesNothing)
{
    // Shortens how long a closing instance waits for the folder lock before it saves without it.
    platform.folderLockWaitMs = 50;
    auto state = start();
    rename (2, 5, "Mine") (*state);
    state->setSetting (46, "1");

    {
        // Held in this same process, which SettingsFolderLock also treats as taken, so the save
        // inside reset() has to wait out the 50 ms.
        const SettingsFolderLock stuck (platform.folder);
        ASSERT_TRUE (stuck.isHeld());
        state.reset();
    }

    // The name comes back padded to 16 characters.
    EXPECT_EQ (savedName (2, 5), "Mine            ");
    EXPECT_EQ (savedSlots()[46], "1");
}

namespace
{
// Polls every 2 ms until condition holds, or gives up after a minute.
bool waitUntil (const std::function<bool()>& condition)
{
    constexpr int limitMs = 60000;   // two processes starting on a loaded machine
    const auto start = juce::Time::getMillisecondCounter();

    while (! condition())
    {
        // The unsigned subtraction keeps the elapsed time right even when the millisecond counter
        // wraps.
        if ((int) (juce::Time::getMillisecondCounter() - start) > limitMs)
            return false;

        juce::Thread::sleep (2);
    }

    return true;
}
}

// Instances in processes of their own (the Standalone beside a plug-in, plug-ins a host runs
// apart) that shut down at the same moment: each keeps its change to every shared file. The
// helper slows every access to the folder once shutting down begins, so without a lock between
// the processes their reads and writes interleave in every round.
TEST_F (SharedFolderTest, ProcessesShuttingDownTogetherKeepEveryChange)
{
    // A sibling folder for the handshake files, kept out of the settings folder the writers share.
    const auto signals = platform.folder.getSiblingFile (platform.folder.getFileName() + "-signals");
    const auto portFile = platform.folder.getChildFile ("rirerivuzu.dat");

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        signals.deleteRecursively();
        ASSERT_TRUE (signals.createDirectory().wasOk());

        // Each writer gets the settings folder, the signal folder, its instance number and the
        // round.
        juce::ChildProcess writers[2];
        for (int instance = 0; instance < 2; ++instance)
        {
            const juce::StringArray command { VORLAN_SHARED_FOLDER_WRITER, platform.folder.getFullPathName(),
                                              signals.getFullPathName(), juce::String (instance), juce::String (round) };
            ASSERT_TRUE (writers[instance].start (command, juce::ChildProcess::wantStdErr));
        }

        // The test waits for ready-0 and ready-1, then creates go, which releases both writers at
        // the same moment.
        const auto ready = [&] { return signals.getChildFile ("ready-0").exists() && signals.getChildFile ("ready-1").exists(); };
        ASSERT_TRUE (waitUntil (ready)) << "the writers never got ready";
        ASSERT_TRUE (signals.getChildFile ("go").create().wasOk());

        for (auto& writer : writers)
        {
            ASSERT_TRUE (writer.waitForProcessToFinish (60000)) << "a writer never ended";
            // A nonzero exit prints the writer's stderr, captured through wantStdErr.
            EXPECT_EQ (writer.getExitCode(), 0u) << writer.readAllProcessOutput();
        }

        const auto name = [round] (int instance)
        {
            return ("Round " + juce::String (round) + " by " + juce::String (instance)).paddedRight (' ', 16);
        };
        // Each expected name carries the round number, so a file left by an earlier round cannot
        // pass.
        EXPECT_EQ (savedName (1, 0), name (0));
        EXPECT_EQ (savedName (1, 1), name (1));

        const auto saved = savedSlots();
        // Slots 44 and 46 must both hold the round's value, "1" on even rounds and "0" on odd
        // ones, so neither writer's switch is lost.
        const juce::String switched (round % 2 == 0 ? "1" : "0");
        EXPECT_EQ (saved[44], switched);
        EXPECT_EQ (saved[46], switched);

        const auto port = "Port " + juce::String (round);
        const auto ports = bytesOf (portFile);
        const auto savedPorts = PortFile::read (ports.getData(), ports.getSize());
        ASSERT_TRUE (savedPorts.has_value());
        // Both the input and the output must read "Port " followed by the round.
        EXPECT_EQ (savedPorts->first, port);
        EXPECT_EQ (savedPorts->second, port);
    }

    signals.deleteRecursively();
}
