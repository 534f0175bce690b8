/*
 * Checks how FileLoader and ProgramFiles accept or refuse program and bank files written to a
 * temporary folder. A single-program file must begin with one program dump, optionally followed by
 * one name message. It decodes to 208 bytes: 192 data bytes plus a 16-character name taken from
 * the file name, not from the name message. A bank file is read as 128 dump-and-name pairs of 252
 * bytes (228 + 24) and must decode to the fixture's 128 records of 208 bytes. The file also covers
 * refusal texts, non-plain files left unopened, the 1 MiB limit and BoundedFileRead's cap on
 * endless files.
 */
#include "core/BoundedFileRead.h"
#include "core/FileLoader.h"
#include "core/ProgramFiles.h"
#include "model/PackedData.h"
#include "model/ProgramRecord.h"
#include "tests/support/FileFaults.h"

#include <gtest/gtest.h>

namespace
{
using Bytes = juce::Array<juce::uint8>;
using Outcome = FileLoader::Outcome;

// Uses a seeded juce::Random, so the same seed gives the same bytes on every run.
Bytes randomBytes (juce::Random& random, int size)
{
    Bytes bytes;
    for (int i = 0; i < size; ++i)
        bytes.add ((juce::uint8) random.nextInt (256));
    return bytes;
}

Bytes join (std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& part : parts)
        all.addArray (part);
    return all;
}

// Copies the characters without the terminating zero byte.
Bytes text (const char* t) { return { reinterpret_cast<const juce::uint8*> (t), (int) std::strlen (t) }; }

Bytes filled (int size, juce::uint8 value)
{
    Bytes bytes;
    bytes.insertMultiple (0, value, size);
    return bytes;
}

// A file in the test's own folder, removed again at the end.
struct FileOnDisk
{
    // The file is deleted first because appendData would otherwise add to any leftover from an
    // earlier run.
    FileOnDisk (const juce::String& fileName, const Bytes& contents)
        : file (folder().getChildFile (fileName))
    {
        file.deleteFile();
        file.create();
        file.appendData (contents.getRawDataPointer(), (size_t) contents.size());
    }

    ~FileOnDisk() { file.deleteFile(); }

    // Every FileOnDisk shares this one folder, which is created if missing. The loaders are also
    // constructed with it.
    static juce::File folder()
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vorlan-program-files");
        f.createDirectory();
        return f;
    }

    juce::File file;
};

struct Fixture
{
    // With seed 11 the data and bank are the same every run. Each bank record is 192 random bytes
    // with a name written at offset 192, giving the 208-byte records the slices at multiples of
    // 208 expect. The program dump's seven header bytes are built by hand around PackedData::pack.
    Fixture()
    {
        juce::Random random (11);
        data = randomBytes (random, 192);
        editDump = PackedData::packDataBlock (data.getRawDataPointer(), 192);
        programDump = join ({ { 0xf0, 0x01, 0x20, 0x01, 0x02, 0x03, 0x7f }, PackedData::pack (data.getRawDataPointer(), 192), { 0xf7 } });
        nameMessage = join ({ { 0xf0, 0x01, 0x20, 0x01, 0x11, 0x00, 0x00 }, text ("Some Other Name "), { 0xf7 } });

        for (int p = 0; p < 128; ++p)
        {
            auto record = randomBytes (random, 192);
            ProgramRecord::writeName (record, 192, "Prog " + juce::String (p));
            bank.addArray (record);
        }
        // The bank written with 2 becomes exactly bankFileSize bytes; the 2 reappears as the sixth
        // byte of every header, as BankFileHoldsPairsOfDumpAndName checks.
        bankFile = Bytes (static_cast<const juce::uint8*> (ProgramFiles::writeProgramBank (bank, 2).getData()), ProgramFiles::bankFileSize);
    }

    Bytes data, editDump, programDump, nameMessage, bank, bankFile;
};

// The bank file's pairs reordered: every dump first, then every name.
Bytes dumpsThenNames (const Bytes& bankFile)
{
    // Pair p starts at 252 * p; its dump is the first 228 bytes and its name message the 24 after
    // them.
    Bytes dumps, names;
    for (int p = 0; p < 128; ++p)
    {
        dumps.addArray (bankFile.getRawDataPointer() + 252 * p, 228);
        names.addArray (bankFile.getRawDataPointer() + 252 * p + 228, 24);
    }
    return join ({ dumps, names });
}
}

TEST (ProgramFiles, SingleProgramFiles)
{
    const Fixture f;
    auto foreign = f.editDump;
    foreign.set (1, 0x43);
    const auto withCommand = [] (Bytes dump, juce::uint8 command) { dump.set (4, command); return dump; };
    const auto withByte = [] (Bytes message, int position, juce::uint8 byte) { message.set (position, byte); return message; };
    // The first 204 bytes of the program dump: the header and part of the data, with no closing
    // F7.
    const auto cutDump = Bytes (f.programDump.getRawDataPointer(), 228 - 24);
    auto huge = f.editDump;
    // huge is one byte over maximumSize, while atLimit is exactly maximumSize. atLimit is refused
    // for trailing bytes rather than for size, so the limit itself is allowed.
    huge.addArray (filled ((int) ProgramFiles::maximumSize + 1 - huge.size(), 0));
    auto atLimit = f.editDump;
    atLimit.addArray (filled ((int) ProgramFiles::maximumSize - atLimit.size(), 0));
    juce::Random random (5);

    const juce::String noDump ("Not loaded: the file does not begin with a program dump."),
                       trailing ("Not loaded: other bytes follow the program dump."),
                       several ("Not loaded: the file holds more than one program."),
                       notADump ("Not loaded: the file's message is not a program dump.");

    struct Case { const char* what; Bytes contents; Outcome outcome; juce::String refusal; };
    const Case cases[] {
        { "edit-buffer dump", f.editDump, Outcome::loaded, {} },
        { "program dump", f.programDump, Outcome::loaded, {} },
        { "02 edit-buffer dump", withCommand (f.editDump, 0x02), Outcome::loaded, {} },
        { "0A edit-buffer dump", withCommand (f.editDump, 0x0A), Outcome::loaded, {} },
        { "0A program dump", withCommand (f.programDump, 0x0A), Outcome::loaded, {} },
        { "03 program dump", withCommand (f.programDump, 0x03), Outcome::loaded, {} },
        { "name message after", join ({ f.editDump, f.nameMessage }), Outcome::loaded, {} },
        { "program dump and its name", join ({ f.programDump, f.nameMessage }), Outcome::loaded, {} },
        { "a bank file", f.bankFile, Outcome::rejected, several },
        { "two dumps", join ({ f.editDump, f.programDump }), Outcome::rejected, several },
        { "random bytes after", join ({ f.editDump, randomBytes (random, 5000) }), Outcome::rejected, trailing },
        { "random bytes after the name", join ({ f.editDump, f.nameMessage, randomBytes (random, 40) }), Outcome::rejected, trailing },
        { "two names", join ({ f.editDump, f.nameMessage, f.nameMessage }), Outcome::rejected, trailing },
        { "one byte after", join ({ f.programDump, { 0xf7 } }), Outcome::rejected, trailing },
        { "zeros up to 1 MiB", atLimit, Outcome::rejected, trailing },
        { "above 1 MiB", huge, Outcome::tooLarge, "Not loaded: the file is larger than 1 MB." },
        { "empty", {}, Outcome::rejected, "Not loaded: the file is empty." },
        { "one byte", { 0xf0 }, Outcome::rejected, noDump },
        { "random 226 bytes", randomBytes (random, 226), Outcome::rejected, noDump },
        { "text line before", join ({ text ("Viroduv program\r\n"), f.editDump }), Outcome::rejected, noDump },
        { "name message first", join ({ f.nameMessage, f.editDump }), Outcome::rejected, noDump },
        { "nine bytes with a message", { 0xf0, 0x01, 0x20, 0x01, 0x03, 0x00, 0x00, 0x00, 0xf7 }, Outcome::rejected, noDump },
        { "a combo first", join ({ { 0xf0 }, filled (90, 0), { 0xf7 }, f.editDump }), Outcome::rejected, noDump },
        { "bare packed block", join ({ { 0xf0 }, filled (218, 0), { 0xf7 } }), Outcome::rejected, noDump },
        { "foreign header", foreign, Outcome::rejected, noDump },
        { "request command", withCommand (f.editDump, 0x05), Outcome::rejected, notADump },
        { "name command, program length", withCommand (f.programDump, 0x11), Outcome::rejected, notADump },
        { "truncated dump", Bytes (f.editDump.getRawDataPointer(), 225), Outcome::rejected, noDump },
        { "dump cut short, then its name", join ({ cutDump, f.nameMessage }), Outcome::rejected, noDump },
        { "F7 inside the dump", withByte (f.programDump, 100, 0xf7), Outcome::rejected, noDump },
        { "F0 inside the dump", withByte (f.programDump, 100, 0xf0), Outcome::rejected, noDump },
        { "data byte 0x85", withByte (f.programDump, 100, 0x85), Outcome::rejected, noDump },
        { "name byte 0x85", join ({ f.editDump, withByte (f.nameMessage, 10, 0x85) }), Outcome::rejected, trailing },
        { "no F0", filled (300, 0x11), Outcome::rejected, noDump },
        { "F0 without F7", join ({ { 0xf0 }, filled (300, 0x11) }), Outcome::rejected, noDump },
    };

    // Each case gets its own file and a fresh loader, so no refusal or decoded data carries over
    // between cases.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const FileOnDisk file ("Fat Bass.old.evp", c.contents);
        FileLoader loader (FileOnDisk::folder());
        ASSERT_EQ (loader.loadSingleProgramFrom (file.file.getFullPathName()), c.outcome);
        EXPECT_EQ (loader.refusal, c.refusal);

        // Even with a name message present, the stored and reported name is the 16-character form
        // of the file name.
        if (c.outcome == Outcome::loaded)
        {
            ASSERT_EQ (loader.decoded.size(), 208);
            EXPECT_EQ (ProgramRecord::slice (loader.decoded, 0, 192), f.data);
            EXPECT_EQ (ProgramRecord::readName (loader.decoded, 192), "Fat Bass        ");
            EXPECT_EQ (loader.name, "Fat Bass        ");
        }
        else
        {
            EXPECT_TRUE (loader.decoded.isEmpty());
        }
    }

    const juce::String unreadable ("Not loaded: the file cannot be read.");
    // A missing file, a relative path and an empty path all give the same refusal; only the folder
    // is refused as not a plain file.
    const std::pair<juce::String, juce::String> paths[] {
        { FileOnDisk::folder().getChildFile ("missing.evp").getFullPathName(), unreadable },
        { FileOnDisk::folder().getFullPathName(), "Not loaded: this is not a plain file (a folder, a pipe or a device)." },
        { "relative.evp", unreadable },
        { {}, unreadable },
    };

    for (const auto& [path, refusal] : paths)
    {
        FileLoader loader (FileOnDisk::folder());
        EXPECT_EQ (loader.loadSingleProgramFrom (path), Outcome::rejected) << path;
        EXPECT_EQ (loader.refusal, refusal) << path;
    }
}

TEST (ProgramFiles, APipeOrADeviceIsRefusedUnopened)
{
    // The named pipe would block a reader in open(); readersSoFar staying 0 at the end proves that
    // no load opened it.
    ScopedNamedPipe pipe (FileOnDisk::folder().getChildFile ("pipe.evp"));
    ASSERT_TRUE (pipe.made);
    const juce::String refusal ("Not loaded: this is not a plain file (a folder, a pipe or a device).");

    // /dev/zero reports the size 0 and never ends; the pipe holds the reader in open() until released.
    for (const auto& path : { pipe.file.getFullPathName(), juce::String ("/dev/zero") })
    {
        SCOPED_TRACE (path);
        FileLoader loader (FileOnDisk::folder());

        EXPECT_EQ (loader.loadSingleProgramFrom (path), Outcome::rejected);
        EXPECT_EQ (loader.refusal, refusal);
        EXPECT_EQ (loader.loadProgramBankFrom (path), Outcome::rejected);
        EXPECT_EQ (loader.refusal, refusal);
        EXPECT_TRUE (loader.readFileData (path).isEmpty());
    }

    EXPECT_EQ (pipe.readersSoFar(), 0);
}

TEST (ProgramFiles, AFileWithoutATrueSizeIsReadOnlyUpToTheLimit)
{
    // /dev/zero reports the size 0 and never ends.
    const auto bytes = BoundedFileRead::readAtMost (juce::File ("/dev/zero"), 1000);
    ASSERT_TRUE (bytes.has_value());
    EXPECT_EQ (bytes->getSize(), 1001u);
}

TEST (ProgramFiles, ProgramNamesComeFromTheFileName)
{
    struct Case { juce::String fileName; const char* name; };
    // Everything from the first dot is dropped, and the rest is cut or padded with spaces to 16
    // characters; ".evp" leaves only spaces.
    const Case cases[] {
        { "Fat Bass.old.evp", "Fat Bass        " },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd", "ABCDEFGHIJKLMNOP" },
        { ".evp", "                " },
        { "Lead.syx", "Lead            " },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ProgramFiles::programNameFromFileName (c.fileName), c.name) << c.fileName;

    // A character without a name code is stored as a space.
    const Fixture f;
    const auto record = ProgramFiles::readSingleProgram (f.editDump.getRawDataPointer(), f.editDump.size(),
                                                         juce::String::fromUTF8 ("B\xc3\xa4ss.evp"));
    ASSERT_TRUE (record.has_value());
    // The ä has no name code and is stored as 0x20, between the encoded B and the two s
    // characters.
    EXPECT_EQ (ProgramRecord::slice (*record, 192, 4), (Bytes { 0x42, 0x20, 0x73, 0x73 }));
}

TEST (ProgramFiles, BankFiles)
{
    const Fixture f;
    // Takes the first count pairs of the bank file, so 127 gives a bank one program short.
    const auto pairs = [&f] (int count) { return Bytes (f.bankFile.getRawDataPointer(), 252 * count); };

    Bytes bareDumps;
    for (int p = 0; p < 128; ++p)
        bareDumps.addArray (f.bankFile.getRawDataPointer() + 252 * p, 228);

    // Another writer's headers: any bytes below 0x80 between F0 and the data.
    const auto withHeaders = [&f] (std::initializer_list<juce::uint8> dumpHeader, std::initializer_list<juce::uint8> nameHeader)
    {
        auto bytes = f.bankFile;
        for (int p = 0; p < 128; ++p)
        {
            int i = 252 * p + 1;
            for (auto b : dumpHeader) bytes.set (i++, b);
            i = 252 * p + 229;
            for (auto b : nameHeader) bytes.set (i++, b);
        }
        return bytes;
    };
    auto foreign = f.bankFile;
    // Only pair 40 gets another header byte, and the bank still loads.
    foreign.set (252 * 40 + 1, 0x43);
    // The same names after edit-buffer dumps instead of program dumps: a bank made this way is
    // refused.
    Bytes editBufferDumps;
    for (int p = 0; p < 128; ++p)
        editBufferDumps.addArray (join ({ PackedData::packDataBlock (f.bank.getRawDataPointer() + 208 * p, 192),
                                          Bytes (f.bankFile.getRawDataPointer() + 252 * p + 228, 24) }));
    auto withJunk = f.bankFile;
    // "junk" is inserted before pair 7, which shifts every later pair by 4. The three F0 bytes at
    // 252 * 90 + 4 therefore sit just before pair 90's own F0, and the bank still loads.
    withJunk.insertArray (252 * 7, text ("junk").getRawDataPointer(), 4);
    withJunk.insertMultiple (252 * 90 + 4, 0xf0, 3);
    auto secondForm = f.bankFile;
    // Byte 4 of every dump is set to 0x0A, the second dump form also accepted for single programs.
    for (int p = 0; p < 128; ++p)
        secondForm.set (252 * p + 4, 0x0A);
    auto huge = f.bankFile;
    huge.addArray (filled ((int) ProgramFiles::maximumSize + 1 - huge.size(), 0));

    struct Case { const char* what; Bytes contents; Outcome outcome; };
    const Case cases[] {
        { "128 pairs", f.bankFile, Outcome::loaded },
        { "dumps in the second form", secondForm, Outcome::loaded },
        { "all dumps, then all names", dumpsThenNames (f.bankFile), Outcome::loaded },
        { "junk between messages", withJunk, Outcome::loaded },
        { "names missing", bareDumps, Outcome::rejected },
        { "127 pairs", pairs (127), Outcome::rejected },
        { "129 pairs", join ({ f.bankFile, pairs (1) }), Outcome::rejected },
        { "last name cut short", Bytes (f.bankFile.getRawDataPointer(), f.bankFile.size() - 1), Outcome::rejected },
        { "one dump of another maker", foreign, Outcome::loaded },
        { "another writer's headers", withHeaders ({ 0x00, 0x21, 0x09, 0x7f, 0x40, 0x12 }, { 0x7e, 0x00, 0x55, 0x30, 0x01, 0x7f }), Outcome::loaded },
        { "zero headers", withHeaders ({ 0, 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0, 0 }), Outcome::loaded },
        { "commands swapped", withHeaders ({ 0x01, 0x20, 0x01, 0x11, 0x00, 0x00 }, { 0x01, 0x20, 0x01, 0x02, 0x00, 0x00 }), Outcome::loaded },
        { "edit-buffer dumps with names", editBufferDumps, Outcome::rejected },
        { "a single program", f.editDump, Outcome::rejected },
        { "nine bytes", filled (9, 0xf0), Outcome::rejected },
        { "above 1 MiB", huge, Outcome::tooLarge },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const FileOnDisk file ("bank.ebp", c.contents);
        FileLoader loader (FileOnDisk::folder());
        ASSERT_EQ (loader.loadProgramBankFrom (file.file.getFullPathName()), c.outcome);

        // A bank that loads must decode to exactly the fixture's records; any refusal must leave
        // decoded empty.
        if (c.outcome == Outcome::loaded)
            EXPECT_EQ (loader.decoded, f.bank);
        else
            EXPECT_TRUE (loader.decoded.isEmpty());
    }
}

TEST (ProgramFiles, BankFileHoldsPairsOfDumpAndName)
{
    const Fixture f;
    // 128 pairs of 252 bytes make 32256.
    ASSERT_EQ (f.bankFile.size(), 32256);

    // Pair 5 is checked field by field: dump header, packed data matching record 5, name header,
    // 16 name bytes and the closing F7.
    const auto* pair = f.bankFile.getRawDataPointer() + 252 * 5;
    EXPECT_EQ (Bytes (pair, 7), (Bytes { 0xf0, 0x01, 0x20, 0x01, 0x02, 0x02, 0x05 }));
    EXPECT_EQ (PackedData::unpackDataBlock (pair, 228), ProgramRecord::slice (f.bank, 208 * 5, 192));
    EXPECT_EQ (Bytes (pair + 228, 7), (Bytes { 0xf0, 0x01, 0x20, 0x01, 0x11, 0x02, 0x05 }));
    EXPECT_EQ (Bytes (pair + 235, 16), ProgramRecord::slice (f.bank, 208 * 5 + 192, 16));
    EXPECT_EQ (pair[251], 0xf7);
}
