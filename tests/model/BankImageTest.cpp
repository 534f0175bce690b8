/*
 * Checks that program and combo banks copy their regions out of a full bank image, and that
 * BankImage::compose rebuilds that image from them. A patterned image is loaded into four program
 * banks and three combo banks, and compose must reproduce it byte for byte. Loading must overwrite
 * a bank's existing storage rather than replace its name, edit buffer or allocation. The file also
 * covers setting combos in place and unpacking a 92-byte block into a Syn_Combo.
 */
#include "model/BankImage.h"
#include "model/Bank_Combo.h"
#include "model/Bank_Program.h"
#include "model/FactorySets.h"
#include "model/PackedData.h"
#include "model/ProgramRecord.h"
#include "model/Syn_Combo.h"

#include <gtest/gtest.h>

namespace
{
// An image whose every byte tells its own offset apart from its neighbours'.
std::vector<juce::uint8> patternedImage()
{
    std::vector<juce::uint8> image ((size_t) BankImage::size);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = (juce::uint8) ((i * 7 + i / 251) & 0xff);
    return image;
}

juce::Array<juce::uint8> bytesAt (const std::vector<juce::uint8>& image, int offset, int count)
{
    // Copies count bytes starting at offset without any bounds check, so offset + count must lie
    // within the image.
    return { image.data() + offset, count };
}
}

TEST (BankImage, LoadersTakeEachRegionFromItsOffset)
{
    const auto image = patternedImage();

    struct Case { int bank; int program; int dataAt; int nameAt; };
    // Data regions hold 128 × 192 = 0x6000 bytes per bank, and 16-byte names start at 0x1A000 with
    // 0x800 per bank. For example bank 2, program 5 gives 0xC000 + 5 × 192 = 0x0C3C0 and 0x1A000 +
    // 0x1000 + 0x50 = 0x1B050.
    const Case cases[] { { 0, 0, 0x00000, 0x1A000 }, { 2, 5, 0x0C3C0, 0x1B050 }, { 3, 127, 0x17F40, 0x1BFF0 } };

    for (const auto& c : cases)
    {
        // Encodes the case as one number in failure output, for example 2005 for bank 2, program
        // 5.
        SCOPED_TRACE (c.bank * 1000 + c.program);
        Bank_Program bank ("Program Bank");
        bank.loadFromImage (c.bank, image.data());

        ASSERT_EQ (bank.data.size(), ProgramRecord::bankDataSize);
        const auto record = bank.getProgram (c.program);
        // A loaded record holds its 192 data bytes first and its 16 name bytes after them, taken
        // from two separate regions of the image.
        EXPECT_EQ (ProgramRecord::slice (record, 0, 192), bytesAt (image, c.dataAt, 192));
        EXPECT_EQ (ProgramRecord::slice (record, 192, 16), bytesAt (image, c.nameAt, 16));
    }

    for (int c = 0; c < 3; ++c)
    {
        Bank_Combo combos ("Combo Bank");
        combos.loadFromImage (c, image.data());
        // Each combo bank is 128 combos × 80 bytes = 10240 bytes, laid out one after another from
        // 0x1C000.
        EXPECT_EQ (combos.data, bytesAt (image, 0x1C000 + 10240 * c, 10240));
    }
}

TEST (BankImage, LoadingKeepsNameAndEditBufferAndStaysInPlace)
{
    const auto image = patternedImage();
    Bank_Program bank ("Program Bank C");
    bank.initializeBank();
    const auto editBuffer = bank.editBuffer;
    // The pointer is captured before loading so the test can show that loading writes into the
    // existing allocation.
    const auto* storage = bank.data.getRawDataPointer();

    bank.loadFromImage (2, image.data());

    EXPECT_EQ (bank.name, "Program Bank C");
    EXPECT_EQ (bank.editBuffer, editBuffer);
    EXPECT_EQ (bank.data.getRawDataPointer(), storage);   // a reader on another thread keeps valid storage
    EXPECT_EQ (bank.data.size(), ProgramRecord::bankDataSize);
}

TEST (BankImage, ComposeIsTheInverseOfTheLoaders)
{
    const auto image = patternedImage();
    Bank_Program banks[] { Bank_Program ("A"), Bank_Program ("B"), Bank_Program ("C"), Bank_Program ("D") };
    Bank_Combo combos[] { Bank_Combo ("A"), Bank_Combo ("B"), Bank_Combo ("C") };

    for (int b = 0; b < 4; ++b)
        banks[b].loadFromImage (b, image.data());
    for (int c = 0; c < 3; ++c)
        combos[c].loadFromImage (c, image.data());

    // Program bank data is interleaved as 208-byte records, so compose must split each record back
    // into its data and name regions.
    const auto composed = BankImage::compose ({ &banks[0].data, &banks[1].data, &banks[2].data, &banks[3].data },
                                              bytesAt (image, BankImage::userWaveshapesStart, BankImage::userWaveshapesSize),
                                              { &combos[0].data, &combos[1].data, &combos[2].data });

    ASSERT_EQ ((int) composed.getSize(), BankImage::size);
    EXPECT_EQ (std::memcmp (composed.getData(), image.data(), image.size()), 0);

    // Whatever a source lacks is written as zeros, never read past its end.
    const juce::Array<juce::uint8> empty;
    const auto blank = BankImage::compose ({ &empty, &empty, &empty, &empty }, empty, { &empty, &empty, &empty });
    ASSERT_EQ ((int) blank.getSize(), BankImage::size);
    for (size_t i = 0; i < blank.getSize(); ++i)
        ASSERT_EQ (blank[i], 0);
}

TEST (Bank_Combo, SetComboWritesInPlaceOrAppends)
{
    Bank_Combo bank ("Combo Bank A");
    EXPECT_EQ (bank.name, "Combo Bank A");

    juce::Array<juce::uint8> combo;
    combo.insertMultiple (0, 0x55, 80);

    bank.setCombo (9, combo);   // an empty bank appends, whatever the slot
    EXPECT_EQ (bank.data, combo);

    // This replaces the one appended combo with a full 128-slot factory bank, so setCombo now has
    // a slot to overwrite.
    bank.loadFactoryCombos (0);
    ASSERT_EQ (bank.data.size(), 10240);
    bank.setCombo (127, combo);
    EXPECT_EQ (bank.data.size(), 10240);
    // Slot 127 starts at 127 × 80 = 10160 and fills the bank exactly to its end.
    EXPECT_EQ (ProgramRecord::slice (bank.data, 10160, 80), combo);
    // The byte just before slot 127 keeps its factory value, which shows the write stayed inside
    // the slot.
    EXPECT_NE (bank.data[10159], 0x55);
}

TEST (Syn_Combo, AppendsTheDecodedComboOfA92BytePackedBlock)
{
    Syn_Combo combo;
    // A default combo has a 16-character name padded with spaces and no data.
    EXPECT_EQ (combo.name, "Untitled        ");
    EXPECT_TRUE (combo.data.isEmpty());

    juce::Array<juce::uint8> data;
    for (int i = 0; i < 80; ++i)
        data.add ((juce::uint8) (i * 37));

    // Packing 80 bytes gives the 92-byte block that unpackSysexData accepts.
    combo.unpackSysexData (PackedData::pack (data.getRawDataPointer(), 80));
    EXPECT_EQ (combo.data, data);

    // Only a block of exactly 92 bytes is decoded. The unpacked length 80 and a program's packed
    // length 220 are both rejected.
    for (int length : { 0, 80, 91, 93, 220 })
    {
        Syn_Combo other;
        juce::Array<juce::uint8> packed;
        packed.insertMultiple (0, 0x11, length);
        other.unpackSysexData (packed);
        EXPECT_TRUE (other.data.isEmpty()) << length;
    }
}
