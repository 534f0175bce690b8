/*
 * Drives the main component's single-program and bank file commands against real files in a test
 * folder. Each test checks what gets written and what a load leaves in the edit buffer, the bank
 * slots and the messages sent to the synthesizer. A test writes or plants a file, calls a write or
 * load method on the main component, then reads back the bytes, the stored programs or the text of
 * the message box. A refused or failed operation is expected to show a message box. The tests
 * close that box through its OK button before the next call, so each message is read on its own.
 */
#include "core/ProgramFiles.h"
#include "model/ProgramRecord.h"
#include "tests/support/FileFaults.h"
#include "tests/support/MainCompFixture.h"
#include "tests/support/TestEnvironment.h"

namespace
{
struct MainCompFilesTest : MainCompFixture
{
    // Taking the messages sent while the fixture was built means a later toSynth() holds only what
    // the test itself caused, which the empty checks rely on.
    MainCompFilesTest() { toSynth(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    // Reads the whole file into a byte vector; the block starts empty, so a file that cannot be
    // read gives an empty vector.
    static Bytes bytesOf (const juce::File& f)
    {
        juce::MemoryBlock block;
        f.loadFileAsData (block);
        const auto* data = static_cast<const juce::uint8*> (block.getData());
        return Bytes (data, data + block.getSize());
    }

    // Gives an empty string when no box is shown, so a text comparison fails visibly instead of
    // dereferencing null.
    juce::String messageText() const
    {
        return main.messageBox != nullptr ? main.messageBox->textLabel->getText() : juce::String();
    }

    // Sends the OK button's change message as a click would; with no box open it does nothing.
    void dismissMessage()
    {
        if (main.messageBox != nullptr)
            main.changeListenerCallback (main.messageBox->okButton.get());
    }

    // Every file the tests make or read lies under this folder of the test home.
    juce::File folder = TestEnvironment::home().getChildFile ("files");
};
}

TEST_F (MainCompFilesTest, SingleProgramRoundTripsThroughItsFile)
{
    auto record = state.programBanks[0]->getProgram (7);
    ProgramRecord::writeName (record, ProgramRecord::nameOffset, "Stored Name");

    const auto saved = file ("Fat Bass.old.evp");
    ASSERT_TRUE (main.writeSingleProgramFile (record, saved));
    const auto bytes = bytesOf (saved);
    // A single program file is exactly one message of 226 bytes, and its first five bytes must
    // match a fixed header.
    ASSERT_EQ (bytes.size(), 226u);
    EXPECT_EQ (Bytes (bytes.begin(), bytes.begin() + 5), (Bytes { 0xF0, 0x01, 0x20, 0x01, 0x03 }));

    ASSERT_TRUE (main.loadSingleProgramFrom (saved));
    const auto loaded = state.hostProgramStore->editBuffer;
    // Only the first 192 bytes are compared, because the name starts at byte 192 and the load
    // replaces it.
    EXPECT_EQ (ProgramRecord::slice (loaded, 0, 192), ProgramRecord::slice (record, 0, 192));
    // The name comes from the file name up to its first dot, padded with spaces to 16 characters,
    // not from the stored "Stored Name".
    EXPECT_EQ (state.hostProgramStore->getEditBufferName(), "Fat Bass        ");

    // The loaded program goes to the synthesizer's edit buffer too, in the very bytes of the file.
    EXPECT_EQ (toSynth(), (std::vector<Bytes> { bytes }));
}

TEST_F (MainCompFilesTest, RefusedSingleProgramsSayWhyAndLeaveTheEditBuffer)
{
    const auto before = state.hostProgramStore->editBuffer;
    const auto slotBefore = state.programBanks[1]->getProgram (9);
    // Each bad file is made from one good dump: one byte removed, three zero bytes appended, or
    // its fifth byte changed so the message is no longer a program dump.
    const auto dump = ProgramFiles::writeSingleProgram (before);
    auto shortDump = dump;
    shortDump.removeSection (100, 1);   // a message of 225 bytes
    auto trailing = dump;
    trailing.append ("\0\0\0", 3);
    auto request = dump;
    static_cast<char*> (request.getData())[4] = 0x05;
    main.setVisible (true);   // so that the point a user would click finds what lies in front

    struct Case { const char* fileName; juce::MemoryBlock contents; const char* refusal; };
    // { 9, true } is nine zero bytes, and a whole bank file must be refused for holding more than
    // one program.
    const Case cases[] {
        { "empty.evp", {}, "Not loaded: the file is empty." },
        { "nine.evp", { 9, true }, "Not loaded: the file does not begin with a program dump." },
        { "short.evp", shortDump, "Not loaded: the file does not begin with a program dump." },
        { "bank.syx", ProgramFiles::writeProgramBank (state.programBanks[0]->data, 0), "Not loaded: the file holds more than one program." },
        { "trailing.evp", trailing, "Not loaded: other bytes follow the program dump." },
        { "request.syx", request, "Not loaded: the file's message is not a program dump." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        const auto f = file (c.fileName);
        // The folder is made for the first case, and the old file is deleted because appendData
        // adds to whatever is already there.
        f.getParentDirectory().createDirectory();
        f.deleteFile();
        f.create();
        f.appendData (c.contents.getData(), c.contents.getSize());

        EXPECT_FALSE (main.loadSingleProgramFrom (f));
        ASSERT_NE (main.messageBox, nullptr);
        EXPECT_EQ (messageText(), c.refusal);
        // The OK button's centre is moved into the main component's coordinates; what lies there
        // must be that button or one of its children, so the box is in front of anything a user
        // could click.
        const auto ok = main.messageBox->okButton->getBounds().getCentre() + main.messageBox->getPosition();
        const auto* hit = main.getComponentAt (ok);
        EXPECT_TRUE (hit != nullptr && (hit == main.messageBox->okButton.get() || main.messageBox->okButton->isParentOf (hit)));
        dismissMessage();

        // Loading the same file into slot 9 of bank 1 is refused with the same text.
        EXPECT_FALSE (main.loadProgramIntoSlotFrom (1, 9, f));
        EXPECT_EQ (messageText(), c.refusal);
        dismissMessage();
    }

    // A missing file is refused as unreadable, and after all the refusals the edit buffer and the
    // slot are unchanged and nothing went to the synthesizer.
    EXPECT_FALSE (main.loadSingleProgramFrom (file ("missing.evp")));
    EXPECT_EQ (messageText(), "Not loaded: the file cannot be read.");
    EXPECT_EQ (state.hostProgramStore->editBuffer, before);
    EXPECT_EQ (state.programBanks[1]->getProgram (9), slotBefore);
    EXPECT_TRUE (toSynth().empty());
}

TEST_F (MainCompFilesTest, APipeIsRefusedAtOnceWithAMessage)
{
    folder.createDirectory();
    ScopedNamedPipe pipe (file ("pipe.evp"));
    ASSERT_TRUE (pipe.made);
    const juce::String refusal ("Not loaded: this is not a plain file (a folder, a pipe or a device).");
    const auto before = state.programBanks[2]->data;

    // The single-program load and the bank load both refuse the named pipe with the same text, and
    // bank 2 stays as it was.
    EXPECT_FALSE (main.loadSingleProgramFrom (pipe.file));
    EXPECT_EQ (messageText(), refusal);
    dismissMessage();

    EXPECT_FALSE (main.loadProgramBankFrom (2, pipe.file));
    EXPECT_EQ (messageText(), refusal);
    EXPECT_EQ (state.programBanks[2]->data, before);
    // Nothing opened it, so nothing could have held the window in open().
    EXPECT_EQ (pipe.readersSoFar(), 0);
}

TEST_F (MainCompFilesTest, LoadedValuesAreHeldToTheirRanges)
{
    auto record = state.hostProgramStore->editBuffer;
    record.set (30, 250);    // parameter 30 goes up to 6
    record.set (128, 255);   // a step goes up to 102
    const auto f = file ("Loud.evp");
    ASSERT_TRUE (main.writeSingleProgramFile (record, f));

    // Loading into slot 40 of bank 2 holds 250 to 6 and 255 to 102, and names the program after
    // the file: "Loud" padded to 16 characters.
    main.loadProgramIntoSlotFrom (2, 40, f);
    const auto stored = state.programBanks[2]->getProgram (40);
    EXPECT_EQ (stored[30], 6);
    EXPECT_EQ (stored[128], 102);
    EXPECT_EQ (ProgramRecord::readName (stored, ProgramRecord::nameOffset), "Loud            ");
    EXPECT_TRUE (toSynth().empty());   // a bank slot only
}

TEST_F (MainCompFilesTest, ProgramBankRoundTripsIntoAnotherBank)
{
    state.programBanks[0]->data.set (3 * 208 + 192, 0xE9);   // a name byte no system-exclusive byte can be
    const auto saved = file ("Bank A.ebp");
    ASSERT_TRUE (main.writeProgramBankFile (0, saved));
    const auto bytes = bytesOf (saved);
    // The bank file must be exactly bankFileSize bytes, and besides the system-exclusive start and
    // end bytes it may hold only 7-bit data bytes.
    ASSERT_EQ ((int) bytes.size(), ProgramFiles::bankFileSize);
    EXPECT_TRUE (std::all_of (bytes.begin(), bytes.end(), [] (auto b) { return b < 0x80 || b == 0xF0 || b == 0xF7; }));

    ASSERT_TRUE (main.loadProgramBankFrom (3, saved));
    // Every slot must match bank 0 except byte 192 of slot 3, where 0xE9 comes back as 0xE9 & 0x7F
    // = 0x69.
    for (int slot = 0; slot < 128; ++slot)
    {
        auto expected = state.programBanks[0]->getProgram (slot);
        if (slot == 3)
            expected.set (192, 0x69);   // written as its low 7 bits
        ASSERT_EQ (state.programBanks[3]->getProgram (slot), expected) << slot;
    }
    // A load that succeeds shows no message box.
    EXPECT_EQ (main.messageBox, nullptr);
}

TEST_F (MainCompFilesTest, RejectedBankFilesSayWhy)
{
    // Bank 1 written as a file holds a 252-byte entry per slot; bare keeps the first 228 bytes of
    // each, and extra is the good file with one more 228-byte entry.
    const auto good = ProgramFiles::writeProgramBank (state.programBanks[1]->data, 1);
    const auto* g = static_cast<const char*> (good.getData());

    juce::MemoryBlock bare;   // the synthesizer's own dumps, without their names
    for (int slot = 0; slot < 128; ++slot)
        bare.append (g + slot * 252, 228);
    auto extra = good;
    extra.append (g, 228);

    const auto before = state.programBanks[2]->data;
    // Both files are refused with a message naming 128 programs, and neither changes bank 2.
    for (const auto& contents : { bare, extra })
    {
        const auto f = file ("odd.syx");
        f.getParentDirectory().createDirectory();
        f.replaceWithData (contents.getData(), contents.getSize());
        EXPECT_FALSE (main.loadProgramBankFrom (2, f));
        EXPECT_TRUE (messageText().contains ("128 programs")) << messageText();
        main.changeListenerCallback (main.messageBox->okButton.get());
    }
    EXPECT_EQ (state.programBanks[2]->data, before);
}

TEST_F (MainCompFilesTest, AFailedWriteIsReported)
{
    // A plain file stands where the folder should be, so no file can be created under it; the
    // message names only the file, not its path.
    const auto blocker = file ("not a folder");
    blocker.getParentDirectory().createDirectory();
    blocker.replaceWithText ("x");

    EXPECT_FALSE (main.writeSingleProgramFile (state.hostProgramStore->editBuffer, blocker.getChildFile ("p.evp")));
    EXPECT_EQ (messageText(), "Could not write p.evp");
    main.changeListenerCallback (main.messageBox->okButton.get());

    EXPECT_FALSE (main.writeProgramBankFile (0, blocker.getChildFile ("b.ebp")));
    EXPECT_EQ (messageText(), "Could not write b.ebp");
}
