/*
 * Tests the 7-bit packing used for MIDI system-exclusive data. Each group of up to 7 bytes becomes
 * one flag byte holding their top bits, followed by the 7-bit remainders. Sizes are checked in
 * both directions, along with how packDataBlock frames a 192-byte program into a 226-byte dump.
 * The tests also confirm that unpackDataBlock picks what to decode from the block length alone,
 * and that Syn_Program accepts only a whole packed program.
 */
#include "model/PackedData.h"
#include "model/Syn_Program.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
juce::Array<juce::uint8> randomBytes (juce::Random& random, int size)
{
    juce::Array<juce::uint8> bytes;
    for (int i = 0; i < size; ++i)
        bytes.add ((juce::uint8) random.nextInt (256));
    return bytes;
}
}

TEST (PackedData, RoundTripsEverySize)
{
    struct Case { int data; int packed; };
    // A full group of 7 bytes packs into 8, and a short last group packs into one more byte than
    // it holds. For example 192 = 27 × 7 + 3 gives 27 × 8 + 4 = 220, and 256 = 36 × 7 + 4 gives
    // 293.
    const Case cases[] { { 80, 92 }, { 192, 220 }, { 256, 293 } };
    juce::Random random (42);

    for (const auto& c : cases)
    {
        for (int run = 0; run < 50; ++run)
        {
            const auto data = randomBytes (random, c.data);
            const auto packed = PackedData::pack (data.getRawDataPointer(), c.data);
            ASSERT_EQ (packed.size(), c.packed);
            // Every packed byte must be below 0x80, because MIDI data bytes keep their top bit
            // clear.
            for (auto b : packed)
                ASSERT_LT (b, 0x80);
            ASSERT_EQ (PackedData::unpackDataBlock (packed.getRawDataPointer(), packed.size()), data);
        }
    }
}

TEST (PackedData, DumpMessagesFrameTheProgram)
{
    juce::Array<juce::uint8> zeros;
    zeros.insertMultiple (0, 0, 192);
    const auto message = PackedData::packDataBlock (zeros.getRawDataPointer(), 192);
    // The dump is 5 header bytes, then 220 packed bytes, then the 0xf7 terminator at index 225.
    ASSERT_EQ (message.size(), 226);
    EXPECT_EQ (message[0], 0xf0);
    EXPECT_EQ (message[4], 0x03);
    EXPECT_EQ (message[225], 0xf7);
    for (int i = 5; i < 225; ++i)
        ASSERT_EQ (message[i], 0);

    juce::Array<juce::uint8> ones;
    ones.insertMultiple (0, 0xff, 192);
    const auto full = PackedData::packDataBlock (ones.getRawDataPointer(), 192);
    // 27 full groups of 0xff pack to all 0x7f bytes. The last group holds 3 bytes, so its flag at
    // index 221 has only three bits set (0x07).
    for (int i = 5; i < 5 + 27 * 8; ++i)
        ASSERT_EQ (full[i], 0x7f) << i;
    EXPECT_EQ (full[221], 0x07);
    EXPECT_EQ (full[222], 0x7f);

    juce::Random random (7);
    auto record = randomBytes (random, 208);
    // A 208-byte record packs only its first 192 bytes, so its name never reaches the dump.
    EXPECT_EQ (PackedData::packDataBlock (record.getRawDataPointer(), 208),
               PackedData::packDataBlock (record.getRawDataPointer(), 192));
    // Input shorter than 192 bytes produces no message at all.
    EXPECT_TRUE (PackedData::packDataBlock (record.getRawDataPointer(), 100).isEmpty());
}

TEST (PackedData, RawBlocksAreChosenByLengthAlone)
{
    juce::Random random (3);
    const auto data = randomBytes (random, 192);
    const auto packed = PackedData::pack (data.getRawDataPointer(), 192);

    auto editDump = PackedData::packDataBlock (data.getRawDataPointer(), 192);
    editDump.set (0, 0x55);   // header and trailer bytes are not looked at
    editDump.set (225, 0x00);
    EXPECT_EQ (PackedData::unpackDataBlock (editDump.getRawDataPointer(), 226), data);

    // A 7-byte header plus 220 packed bytes plus 0xf7 makes a 228-byte block.
    juce::Array<juce::uint8> programDump { 0xf0, 0x01, 0x20, 0x01, 0x02, 0x01, 0x05 };
    programDump.addArray (packed);
    programDump.add (0xf7);
    EXPECT_EQ (PackedData::unpackDataBlock (programDump.getRawDataPointer(), 228), data);

    // Every other length gives nothing; each block is exactly its length, so a sanitizer build
    // catches any read past it.
    for (int length = 0; length <= 400; ++length)
    {
        std::vector<juce::uint8> block ((size_t) length, 0x7f);
        // Lengths 92 and 293 are bare packed blocks. 220 is a bare program block, and 226 and 228
        // are the two framed program dumps.
        const auto expected = length == 92 ? 80 : length == 293 ? 256
                            : (length == 220 || length == 226 || length == 228) ? 192 : 0;
        ASSERT_EQ (PackedData::unpackDataBlock (block.data(), length).size(), expected) << length;
    }
    EXPECT_TRUE (PackedData::unpackDataBlock (nullptr, 220).isEmpty());
}

TEST (PackedData, DecodesFlagBitsIntoTopBits)
{
    const juce::uint8 group[] { 0x05, 1, 2, 3, 4, 5, 6, 7 };
    // Flag 0x05 sets bits 0 and 2, so the first and third bytes gain 0x80, becoming 0x81 and 0x83.
    EXPECT_EQ (PackedData::unpack (group, 8), (juce::Array<juce::uint8> { 0x81, 2, 0x83, 4, 5, 6, 7 }));

    // A short last group ignores the flag bits of bytes it does not have.
    const juce::uint8 shortGroup[] { 0x7f, 1, 2 };
    // The flag 0x7f would mark seven bytes, but only the first two exist, so only 1 and 2 get
    // their top bit.
    EXPECT_EQ (PackedData::unpack (shortGroup, 3), (juce::Array<juce::uint8> { 0x81, 0x82 }));
}

TEST (Syn_Program, UnpacksOnlyAWholePackedProgram)
{
    juce::Random random (9);
    const auto data = randomBytes (random, 192);
    const auto packed = PackedData::pack (data.getRawDataPointer(), 192);

    Syn_Program program;
    program.unpackSysexData (packed);
    EXPECT_EQ (program.data, data);

    Syn_Program other;
    const auto before = other.data;
    // 219 bytes is not a whole packed program, so the existing data is kept.
    other.unpackSysexData (randomBytes (random, 219));
    EXPECT_EQ (other.data, before);
}
