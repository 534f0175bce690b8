/*
 * Exercises how the controller state reads and writes its settings file, port file and bank file
 * in the platform's folder. Constructing a state does the start-up reads and any rewrites, and
 * destroying it does the shut-down saves, so tests scope or reset the state before checking bytes
 * on disk. Cases cover first-start defaults, malformed or oversized contents, folders that cannot
 * be written, writes cut short, and when MIDI inputs are open relative to file access.
 */
#include "core/MidiCntrState.h"
#include "core/PortFile.h"
#include "core/SettingsFile.h"
#include "core/SystemPlatform.h"
#include "core/VorlanAudioProcessor.h"
#include "model/BankImage.h"
#include "model/FactorySets.h"
#include "model/ProgramRecord.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FileFaults.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
// Copies exactly the string's bytes with no terminator, so the non-text bytes in the port-file
// cases are kept.
juce::MemoryBlock bytesOf (const std::string& s) { return { s.data(), s.size() }; }

// The success flag is ignored: a missing file shows up as a byte mismatch in the calling
// assertion.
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
    // Every group holds one "^|"; searching again two characters past each hit counts the markers
    // without overlap, so a file of 82 groups gives 82.
    for (int i = text.indexOf ("^|"); i >= 0; i = text.indexOf (i + 2, "^|"))
        ++count;
    return count;
}

// Every test gets its own fake platform and folder; the two data files are fixed children of it,
// the same paths getSettingsFile and getPortFile report.
struct StateFilesTest : ::testing::Test
{
    FakePlatform platform;
    juce::File folder = platform.folder;
    juce::File settingsFile = folder.getChildFile ("rudiruzove.dat");
    juce::File portFile = folder.getChildFile ("rirerivuzu.dat");

    // Building the state runs the start-up reads; resetting the pointer or leaving scope runs the
    // shut-down saves.
    std::unique_ptr<MidiCntrState> start() { return std::make_unique<MidiCntrState> (platform); }

    // Creates the folder first, since a test may have deleted it; a failed write is recorded as a
    // fatal failure, so a case run against stale contents still gets reported.
    void put (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        folder.createDirectory();
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    // Default slots with only the given indices replaced, so each case states just what differs
    // from a first start.
    juce::StringArray slotsWith (std::initializer_list<std::pair<int, const char*>> changes)
    {
        auto slots = SettingsFile::defaultSlots();
        for (const auto& [slot, text] : changes)
            slots.set (slot, text);
        return slots;
    }
};

// Slots 10 to 18 as a first start or any rejected file leaves them; the cases below show a leading
// "333" in slot 10 is what lets saved latency values be kept.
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

    // The state holds 82 slots; index 81 is the last.
    EXPECT_EQ (state->settings.size(), 82);
    EXPECT_EQ (state->getSetting (81), "0");
    EXPECT_EQ (latencySlots (*state), resetLatency);
    EXPECT_FALSE (state->clockSwitch);
    EXPECT_EQ (state->hostIsLogic, 0);

    // Copied before the reset because destroying the state is what writes the file.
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
    // Slot 10 reading "333" keeps all nine latency slots as saved, while "332" resets them all.
    // Slot 44 turns the clock on for "1" and "1x" but not for "11". Values too big for an int stay
    // as text in their slots.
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
        // Whatever the file held, the state always ends with 82 slots.
        EXPECT_EQ (state->settings.size(), 82);
        EXPECT_EQ (latencySlots (*state), c.latency);
        EXPECT_EQ (state->clockSwitch.load(), c.clock);
    }
}

TEST_F (StateFilesTest, TheFilesLiveInTheUsersApplicationDataFolder)
{
   #if JUCE_LINUX
    EXPECT_EQ (SystemPlatform().settingsFolder(), TestEnvironment::home().getChildFile (".config/VorlanPrefs"));
   #endif
    auto state = start();
    EXPECT_EQ (state->getSettingsFile(), folder.getChildFile ("rudiruzove.dat"));
    EXPECT_EQ (state->getPortFile(), folder.getChildFile ("rirerivuzu.dat"));
}

TEST_F (StateFilesTest, TheLv2BuildStepHasNoSettingsFolder)
{
    // The LV2 helper is told apart from real hosts by its executable path; a SystemPlatform built
    // with true reports an empty folder.
    EXPECT_TRUE (SystemPlatform::isBuildStep (juce::File ("/build/juce_lv2_helper")));
    EXPECT_FALSE (SystemPlatform::isBuildStep (juce::File ("/usr/bin/ardour8")));
    EXPECT_FALSE (SystemPlatform::isBuildStep (juce::File ("/opt/Vorlan Viroduv")));
    EXPECT_EQ (SystemPlatform (true).settingsFolder(), juce::File());

    // Without a folder a whole run reads and writes nothing, not even beside the empty path.
    platform.folder = juce::File();
    // An empty File's child's parent is where a write without a folder would land, so its listing
    // must match before and after the run.
    const auto nowhere = juce::File().getChildFile ("rudiruzove.dat").getParentDirectory();
    const auto before = nowhere.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    {
        auto state = start();
        EXPECT_EQ (state->settings.size(), 82);
        EXPECT_EQ (state->portNames, juce::StringArray ({ "NONE", "NONE", "NONE" }));
        state->setSetting (44, "1");
        state->loadOrSaveSettings (1);
        state->programBankA->setProgramName (0, "Not Saved");
        EXPECT_FALSE (state->writeBankFile());
    }
    EXPECT_EQ (nowhere.findChildFiles (juce::File::findFilesAndDirectories, false, "*"), before);
    // The platform's own folder must not have been created either.
    EXPECT_FALSE (platform.ownFolder.exists());
}

TEST_F (StateFilesTest, ASaveKeepsTheSlotsWhenTheFileHasGone)
{
    auto state = start();
    state->setSetting (44, "1");
    // Setting index 90 appends a single slot rather than padding up to it, giving 83; reading
    // index 200, past the end, gives an empty string.
    state->setSetting (90, "appended");
    EXPECT_EQ (state->settings.size(), 83);
    EXPECT_EQ (state->getSetting (200), "");

    // With the folder deleted under a live state, the save must still produce a file holding all
    // 83 groups.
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
    // The literals are split so a hex escape cannot take the next letters as digits. The first
    // name ends at 0x0f and the second at 0x10. Files too short or empty are rewritten with NONE.
    // Malformed ones give NONE in memory but are left on disk as they were.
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
        // The third name is NONE in every case.
        EXPECT_EQ (state->portNames, juce::StringArray (c.input, c.output, "NONE"));
        EXPECT_EQ (fileBytes (portFile), c.rewritten ? none : c.bytes);

        // Closing the MIDI page writes what it holds.
        state->portNames.set (1, "Out 2");
        // Called with 1 it writes the names in memory, whatever the file held before.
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
    // Cleared so the second half starts from an ordinary folder.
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
        // A port save is tried while the folder is read-only; the checks after the scope show
        // neither file changed.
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
    // The limit is set after start-up, so only the shut-down save runs under it and cannot finish;
    // the old file must stay byte for byte.
    ScopedFileSizeLimit diskFull (100);
    state.reset();

    EXPECT_EQ (fileBytes (settingsFile), saved);
    // The settings and port files and the folder's lock file; no temporary file is left.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 3);
    EXPECT_TRUE (folder.getChildFile (".vorlan-lock").existsAsFile());
}

TEST_F (StateFilesTest, StartUpTurnsSlotsIntoSwitchesAndValues)
{
    using Delays = std::array<int, 7>;
    struct Case
    {
        const char* what;
        juce::StringArray slots;
        bool logic;
        int channel;
        const char* channelSlot;
        bool thruIn;
        int preset;
        Delays delays;
    };

    // Channels outside 1 to 16, or not a number, fall back to 1 and the slot is rewritten to "1".
    // Slot 46 gives thru-in for "1" but not "2". The preset is 0 outside Logic and 402 under it,
    // unless slot 10 is "333" and slot 17 was saved. Delays come from slots 11 to 16 and 18,
    // clamped to 0 to 1000.
    const Case cases[] {
        { "defaults", SettingsFile::defaultSlots(), false, 1, "1", false, 0, {} },
        { "defaults under Logic", SettingsFile::defaultSlots(), true, 1, "1", false, 402, {} },
        { "channel 16, thru in", slotsWith ({ { 42, "16" }, { 46, "1" } }), false, 16, "16", true, 0, {} },
        { "host-to-out thru saved off", slotsWith ({ { 8, "0" } }), false, 1, "1", false, 0, {} },
        { "channel 17", slotsWith ({ { 42, "17" }, { 46, "2" } }), false, 1, "1", false, 0, {} },
        { "channel -3", slotsWith ({ { 42, "-3" } }), false, 1, "1", false, 0, {} },
        { "channel text", slotsWith ({ { 42, "abc" } }), false, 1, "1", false, 0, {} },
        { "saved preset outside Logic", slotsWith ({ { 10, "333" }, { 17, "403" } }), false, 1, "1", false, 0, {} },
        { "saved preset under Logic", slotsWith ({ { 10, "333" }, { 17, "403" } }), true, 1, "1", false, 403, {} },
        { "delays", slotsWith ({ { 10, "333" }, { 11, "10" }, { 12, "20" }, { 13, "30" }, { 14, "40" },
                                 { 15, "50" }, { 16, "60" }, { 18, "70" } }),
          false, 1, "1", false, 0, { 10, 20, 30, 40, 50, 60, 70 } },
        { "delays beyond the slider", slotsWith ({ { 10, "333" }, { 11, "99999999999" }, { 12, "1001" }, { 13, "-5" },
                                                   { 18, "-99999999999" } }),
          false, 1, "1", false, 0, { 1000, 1000, 0, 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        put (settingsFile, SettingsFile::write (c.slots));
        platform.logic = c.logic;
        auto state = start();

        EXPECT_EQ (state->deviceChannel.load(), c.channel);
        EXPECT_EQ (state->getSetting (42), c.channelSlot);
        EXPECT_EQ (state->thruInToHost.load(), c.thruIn);
        // Host-to-out thru is on in every case, even with slot 8 saved as "0".
        EXPECT_TRUE (state->thruHostToOut);
        EXPECT_EQ (state->latencyPreset.load(), c.preset);
        EXPECT_EQ (state->getSetting (17), c.slots[10] == "333" ? c.slots[17] : "402");   // kept either way

        Delays delays {};
        for (size_t i = 0; i < delays.size(); ++i)
            delays[i] = state->userDelays[i];
        EXPECT_EQ (delays, c.delays);
    }
}

TEST_F (StateFilesTest, StartUpReopensTheSavedPortsByExactName)
{
    using Devices = juce::Array<juce::MidiDeviceInfo>;
    const auto list = [] (std::initializer_list<std::pair<const char*, const char*>> nameAndId)
    {
        Devices devices;
        for (const auto& [name, id] : nameAndId)
            devices.add ({ name, id });
        return devices;
    };
    const auto two = list ({ { "Port 1", "id1" }, { "Port 2", "id2" } });

    struct Case
    {
        const char* what;
        Devices devices;
        const char* saved;
        int opened;                      // device list position, -1 for none
        juce::StringArray unopenable {};
    };

    // Matching is exact and case-sensitive, takes the first of equal names, never tries names
    // under three characters, and leaves the port closed when opening fails. Input and output
    // behave alike, and the saved names are kept in every case.
    const Case cases[] {
        { "exact name", two, "Port 2", 1 },
        { "first of two equal names", list ({ { "Synth", "a" }, { "Synth", "b" } }), "Synth", 0 },
        { "case differs", two, "port 2", -1 },
        { "two characters are never looked for", list ({ { "AB", "ab" } }), "AB", -1 },
        { "three characters are", list ({ { "ABC", "abc" } }), "ABC", 0 },
        { "not present", two, "Port 3", -1 },
        { "present but fails to open", two, "Port 1", -1, { "id1" } },
        { "nothing saved", two, "NONE", -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        platform.midi.inputDevices = c.devices;
        platform.midi.outputDevices = c.devices;
        platform.midi.unopenable = c.unopenable;
        // Input and output both name the same device.
        put (portFile, PortFile::write ({ c.saved, c.saved, "NONE" }));

        auto state = start();
        for (auto isInput : { true, false })
        {
            EXPECT_EQ (isInput ? state->portControl->selectedInput : state->portControl->selectedOutput, c.opened);
            EXPECT_EQ (isInput ? state->portControl->inputOpen.load() : state->portControl->outputOpen.load(), c.opened >= 0);
        }
        EXPECT_EQ (state->portNames, juce::StringArray (c.saved, c.saved, "NONE"));
    }
}

namespace
{
// Delivers from every input the moment it opens, as a synthesizer already sending would, and
// notes how many inputs were open each time the files were reached.
class EagerPlatform final : public Platform
{
public:
    FakePlatform fake;
    juce::Array<juce::MidiMessage> deliveredOnOpen;
    // Mutable because settingsFolder is const yet records a count on every call.
    mutable juce::Array<int> inputsOpenAtFileAccess;

    std::optional<int> userAreaWidth() const override   { return fake.userAreaWidth(); }
    bool hostIsLogic() const override                   { return fake.hostIsLogic(); }
    juce::uint32 millisecondCounter() const override    { return fake.millisecondCounter(); }
    MidiBackend& midiBackend() override                 { return backend; }

    // Each time the state asks for the folder, the number of live inputs is noted before the path
    // is returned.
    juce::File settingsFolder() const override
    {
        inputsOpenAtFileAccess.add (fake.midi.liveInputCount());
        return fake.folder;
    }

private:
    struct Backend final : MidiBackend
    {
        explicit Backend (EagerPlatform& p) : owner (p) {}

        juce::Array<juce::MidiDeviceInfo> availableDevices (bool isInput) override
        {
            return owner.fake.midi.availableDevices (isInput);
        }

        // Messages are delivered inside the open call, before the state has received the input
        // object.
        std::unique_ptr<Input> openInput (const juce::String& id, juce::MidiInputCallback& callback) override
        {
            auto input = owner.fake.midi.openInput (id, callback);
            for (const auto& message : owner.deliveredOnOpen)
                callback.handleIncomingMidiMessage (nullptr, message);
            return input;
        }

        std::unique_ptr<Output> openOutput (const juce::String& id) override
        {
            return owner.fake.midi.openOutput (id);
        }

        EagerPlatform& owner;
    };

    // Declared last, so the members it reaches through its owner are constructed before it.
    Backend backend { *this };
};
}

TEST (StateStartUpOrder, TheInputOpensLastAndClosesFirst)
{
    EagerPlatform platform;
    platform.fake.midi.addDevices (1);
    platform.deliveredOnOpen = { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100),
                                 juce::MidiMessage::programChange (1, 5) };

    auto slots = SettingsFile::defaultSlots();
    // Slot 46 set to "1" turns thru-in on, so the note delivered on open should reach the host
    // buffer.
    slots.set (46, "1");
    const auto settings = SettingsFile::write (slots);
    const auto ports = PortFile::write ({ "Port 1", "Port 1", "NONE" });
    platform.fake.folder.createDirectory();
    platform.fake.folder.getChildFile ("rudiruzove.dat").replaceWithData (settings.getData(), settings.getSize());
    platform.fake.folder.getChildFile ("rirerivuzu.dat").replaceWithData (ports.getData(), ports.getSize());

    {
        MidiCntrState state { platform };
        ASSERT_TRUE (state.portControl->inputOpen);

        // The thru switch was already on, and the program change found its bank.
        int notesToHost = 0;
        for (const auto metadata : state.hostMidiBuffer)
            notesToHost += metadata.getMessage().isNoteOn() ? 1 : 0;
        EXPECT_EQ (notesToHost, 1);
        EXPECT_EQ (state.currentProgram.load(), 5);
        // The program change selected program 5 of the first program bank and loaded it into the
        // edit buffer.
        EXPECT_EQ (state.hostProgramStore->editBuffer, state.programBanks[0]->getProgram (5));
    }

    // The folder was reached at least once and never with the input open, so the input opens after
    // the start-up reads and closes before the shut-down saves.
    ASSERT_FALSE (platform.inputsOpenAtFileAccess.isEmpty());
    EXPECT_FALSE (platform.inputsOpenAtFileAccess.contains (1));
    EXPECT_EQ (platform.fake.midi.liveInputCount(), 0);
}

namespace
{
juce::MemoryBlock factoryImage()
{
    return { FactorySets::image (1), (size_t) BankImage::size };
}

// Rebuilds a bank-file image from the state's banks, taking the 8192 user-shape bytes from
// WaveBank::userShapesStart, for comparison with the file on disk.
juce::MemoryBlock imageOf (const MidiCntrState& state)
{
    return BankImage::compose ({ &state.programBankA->data, &state.programBankB->data, &state.programBankC->data,
                                 &state.programBankD->data },
                               ProgramRecord::slice (state.waveBank->data, WaveBank::userShapesStart, 8192),
                               { &state.comboBankA->data, &state.comboBankB->data, &state.comboBankC->data });
}
}

TEST_F (StateFilesTest, BanksSurviveARestart)
{
    const auto bankFile = folder.getChildFile ("dataevl.evl");

    {
        auto first = start();
        EXPECT_EQ (imageOf (*first), factoryImage());
        EXPECT_EQ (first->waveBank->data.size(), 32768);
    }
    // With no file present, the first shut-down writes the factory image.
    EXPECT_EQ (fileBytes (bankFile), factoryImage());

    juce::Array<juce::uint8> program;
    // 192 bytes of 0x5A make up one whole program.
    program.insertMultiple (0, 0x5A, 192);
    {
        auto first = start();
        first->programBankC->setProgram (5, program);
        first->programBankC->setProgramName (5, "Changed");
        first->waveBank->data.set (WaveBank::userShapesStart + 256 * 3, 0x77);   // shape 100
        first->comboBankB->setCombo (127, juce::Array<juce::uint8> (juce::uint8 (0x33)));
    }

    const auto written = fileBytes (bankFile);
    // 145408 bytes is the only size accepted; the rejection cases below are one byte either side
    // of it.
    ASSERT_EQ (written.getSize(), 145408u);
    const auto* bytes = static_cast<const juce::uint8*> (written.getData());
    // Each change must land at its fixed place in the written image: program bytes, the padded
    // name, the user shape and the combo entry.
    EXPECT_EQ (bytes[0x0C3C0], 0x5A);
    EXPECT_EQ (bytes[0x0C3C0 + 191], 0x5A);
    EXPECT_EQ (juce::String (reinterpret_cast<const char*> (bytes + 0x1B050), 16), "Changed         ");
    EXPECT_EQ (bytes[0x18000 + 256 * 3], 0x77);
    EXPECT_EQ (bytes[0x1C000 + 10240 + 80 * 127], 0x33);

    // The next plug-in instance starts with them, and an unchanged run writes the same bytes again.
    {
        VorlanAudioProcessor second { platform };
        const auto& state = second.controllerState;
        EXPECT_EQ (state.programBankC->getProgramName (5), "Changed         ");
        // Index 100 lies within the 192 bytes written, so it must read 0x5A.
        EXPECT_EQ (state.programBankC->getProgram (5)[100], 0x5A);
        EXPECT_EQ (imageOf (state), written);
    }
    // The second instance changed nothing, and its shut-down wrote identical bytes.
    EXPECT_EQ (fileBytes (bankFile), written);
}

TEST_F (StateFilesTest, ABankFileOfAnyOtherSizeIsKeptAsideAndNeverUsed)
{
    const auto bankFile = folder.getChildFile ("dataevl.evl");
    const auto rejected = folder.getChildFile ("dataevl-rejected.evl");

    struct Case { const char* what; juce::MemoryBlock bytes; };
    const Case cases[] {
        { "one byte short", juce::MemoryBlock (145407, true) },
        { "one byte long", juce::MemoryBlock (145409, true) },
        { "text", bytesOf ("not a bank") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        put (bankFile, c.bytes);
        {
            auto state = start();
            // The factory banks are in memory, and the bad file has already been copied beside it
            // under the rejected name during start-up.
            EXPECT_EQ (imageOf (*state), factoryImage());
            EXPECT_EQ (fileBytes (rejected), c.bytes);
        }
        // The shut-down then writes a proper factory file under the original name.
        EXPECT_EQ (fileBytes (bankFile), factoryImage());
        EXPECT_EQ (fileBytes (rejected), c.bytes);
        // Removed so each case checks a fresh copy.
        rejected.deleteFile();
    }
}

TEST_F (StateFilesTest, BanksAreNeverLostWhenTheFolderFails)
{
    const auto bankFile = folder.getChildFile ("dataevl.evl");
    auto userImage = factoryImage();
    // One changed byte tells the user's image apart from the factory one.
    userImage[100] = 0x11;

    // Read-only folder: the user's banks are used, and the file outlives the failed write.
    put (bankFile, userImage);
    {
        ScopedReadOnlyFolder readOnly (folder);
        if (! readOnly.holds())
            GTEST_SKIP() << "this system writes into read-only folders";

        auto state = start();
        EXPECT_EQ (imageOf (*state), userImage);
        state->programBankA->setProgramName (0, "Unsaved");
    }
    EXPECT_EQ (fileBytes (bankFile), userImage);

    // A write cut short, as on a full disk.
    {
        auto state = start();
        state->programBankA->setProgramName (0, "Unsaved");
        // The limit starts after start-up, so the read is normal and only the shut-down write is
        // cut short.
        ScopedFileSizeLimit diskFull (100000);
        state.reset();
    }
    EXPECT_EQ (fileBytes (bankFile), userImage);

    // A file of the wrong size that could not be moved aside is not replaced later either.
    const auto wrongSize = bytesOf ("short");
    put (bankFile, wrongSize);
    {
        std::unique_ptr<MidiCntrState> state;
        {
            ScopedReadOnlyFolder readOnly (folder);
            // The read-only scope ends before the state does, so its shut-down save could write;
            // the file stays because it could not be moved aside at start-up.
            state = start();
        }
        EXPECT_EQ (imageOf (*state), factoryImage());
    }
    EXPECT_EQ (fileBytes (bankFile), wrongSize);

    // A folder where the file should be: factory banks, the folder untouched.
    bankFile.deleteFile();
    ASSERT_TRUE (bankFile.getChildFile ("inside").create().wasOk());
    // The temporary state is destroyed at the end of this statement, so its shut-down save has run
    // before the next check.
    EXPECT_EQ (imageOf (*start()), factoryImage());
    EXPECT_TRUE (bankFile.getChildFile ("inside").existsAsFile());
}
