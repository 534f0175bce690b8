/*
 * Tests how Bank_Program lays out 128 records of 208 bytes each, with 192 data bytes followed by a
 * 16-byte name. It covers reading, writing, padding and cutting names, and what happens at slots
 * past the end. Storing the edit buffer into a slot is tested too. It also checks how Syn_Program
 * limits and names its single record.
 */
#include "model/Bank_Program.h"
#include "model/InitProgram.h"
#include "model/ProgramRecord.h"
#include "model/Syn_Program.h"

#include <gtest/gtest.h>

namespace
{
juce::Array<juce::uint8> bytesOf (std::initializer_list<int> values)
{
    juce::Array<juce::uint8> bytes;
    for (auto v : values)
        bytes.add ((juce::uint8) v);
    return bytes;
}

juce::Array<juce::uint8> filled (int size, int value)
{
    juce::Array<juce::uint8> bytes;
    bytes.insertMultiple (0, (juce::uint8) value, size);
    return bytes;
}
}

TEST (NameCharCode, TakesCodePointsFrom20To159)
{
    struct Case { juce::String text; int code; };
    // Single characters with code points from 20 to 159 map to their code point. Anything else
    // maps to 32: more than one character, an empty string, or a code point outside that range
    // such as 0xe9, 0x13 or 0xa0.
    const Case cases[] {
        { "A", 65 }, { "z", 122 }, { juce::String::charToString (0xe9), 32 },
        { "AB", 32 }, { "", 32 }, { juce::String::charToString (0x14), 20 },
        { juce::String::charToString (0x9f), 159 }, { juce::String::charToString (0x13), 32 },
        { juce::String::charToString (0xa0), 32 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.toStdString());
        EXPECT_EQ (Bank_Program::nameCharCode (c.text), c.code);
    }
}

TEST (Bank_Program, InitialisedBankIsFullOfUntitledInitRecords)
{
    Bank_Program bank ("Program Bank");
    // Before initialisation the bank has no data, so slot 0 reads as an empty name.
    EXPECT_EQ (bank.getProgramName (0), "");

    bank.initializeBank();

    // 128 records × 208 bytes = 26624.
    EXPECT_EQ (bank.data.size(), 26624);
    EXPECT_EQ (bank.editBuffer.size(), 208);
    EXPECT_EQ (bank.getEditBufferName(), "Untitled        ");

    for (int slot = 0; slot < 128; ++slot)
        ASSERT_EQ (bank.getProgramName (slot), "Untitled        ");

    EXPECT_EQ (bank.data[122], 141);
    EXPECT_EQ (bank.data[208 + 120], 106);
    // Byte 191 is the last parameter byte of slot 0, and byte 192 is the first name byte, the 'U'
    // of "Untitled".
    EXPECT_EQ (bank.data[191], 0);
    EXPECT_EQ (bank.data[192], 85);
}

TEST (Bank_Program, NamesAreCutPaddedAndReadWithoutZeroBytes)
{
    Bank_Program bank ("b");
    bank.initializeBank();

    // Names longer than 16 characters are cut to 16.
    bank.setProgramName (3, "Twenty-one chars long");
    EXPECT_EQ (bank.getProgramName (3), "Twenty-one chars");

    bank.setProgramName (4, "Bass");
    EXPECT_EQ (bank.getProgramName (4), "Bass            ");

    // Builds a name of 'A', 'B', a zero byte and 13 spaces. Reading it drops the zero byte, which
    // leaves 15 characters.
    auto name = bytesOf ({ 65, 66, 0 });
    name.addArray (filled (13, 32));
    auto record = InitProgram::data();
    // InitProgram::data() plus the 16-byte name makes a full 208-byte record, so the slot is
    // replaced and the bank size stays the same.
    record.addArray (name);
    bank.setProgram (5, record);
    EXPECT_EQ (bank.getProgramName (5), "AB             ");
    EXPECT_EQ (bank.data.size(), 26624);
}

TEST (Bank_Program, DataPartKeepsTheNameAndBeyondTheEndReadsAsZero)
{
    Bank_Program bank ("b");
    bank.initializeBank();
    bank.setProgramName (2, "Keep me");

    // A 192-byte program overwrites only the data part of slot 2 and keeps its name.
    bank.setProgram (2, filled (192, 7));
    EXPECT_EQ (bank.getProgramName (2), "Keep me         ");
    // This is the last data byte of slot 2, at 2 × 208 + 191 = 607.
    EXPECT_EQ (bank.data[2 * 208 + 191], 7);

    // Slot 128 starts at the bank's end, so both its name and its record read as empty.
    EXPECT_EQ (bank.getProgramName (128), "");
    EXPECT_EQ (bank.getProgram (128).size(), 0);
    EXPECT_EQ (bank.getProgram (-1).size(), 208);   // a negative start counts as 0
}

TEST (Bank_Program, SetOrAppendOnAnEmptyBank)
{
    Bank_Program bank ("b");
    bank.setProgram (3, bytesOf ({ 1, 2 }));   // beyond the end: appended, not placed
    EXPECT_EQ (bank.data.size(), 2);
    EXPECT_EQ (bank.data[0], 1);
}

TEST (Bank_Program, StoreEditBufferCopiesIntoTheSlot)
{
    Bank_Program bank ("b");
    bank.initializeBank();
    bank.setEditBuffer (filled (192, 9));

    // The returned block is the 192-byte edit buffer followed by the slot's existing name, so byte
    // 192 is the 'U' of "Untitled".
    const auto stored = bank.storeEditBuffer (5);

    ASSERT_EQ (stored.getSize(), 208u);
    EXPECT_EQ ((juce::uint8) stored[0], 9);
    EXPECT_EQ ((juce::uint8) stored[192], 85);
    EXPECT_EQ (bank.data.size(), 26624);
    // Offset 10 inside slot 5, which is 5 × 208 + 10 = 1050, now holds the edit buffer's value.
    EXPECT_EQ (bank.data[5 * 208 + 10], 9);
    EXPECT_EQ (bank.getProgramName (5), "Untitled        ");
}

TEST (Syn_Program, KeepsAtMost208BytesAndReadsItsName)
{
    Syn_Program program;
    // A new program starts as the full init record, name included.
    EXPECT_EQ (program.data, InitProgram::record());
    EXPECT_EQ (program.takeNameFromData(), "Untitled        ");

    // Input longer than 208 bytes is cut to 208, and bytes 192 to 207 become the name.
    program.setData (filled (300, 65));
    EXPECT_EQ (program.data.size(), 208);
    EXPECT_EQ (program.takeNameFromData(), "AAAAAAAAAAAAAAAA");

    // Input shorter than a record is kept as it is, but it has no name bytes to read, so the name
    // is empty.
    program.setData (filled (100, 65));
    EXPECT_EQ (program.data.size(), 100);
    EXPECT_EQ (program.takeNameFromData(), "");
}
