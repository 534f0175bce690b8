/*
 * Converts between the flat bank image, where each bank's program data and program names lie in
 * separate regions, and per-bank arrays of whole records. Reading splices a program's 192 data
 * bytes and its name back into one record; composing splits them out again. Offsets all come from
 * the layout functions in the header.
 */
#include "model/BankImage.h"

#include "model/ProgramRecord.h"

namespace BankImage
{
namespace
{
// Copies count bytes of source from start to the image, zeros where the source ends earlier.
void copyInto (juce::MemoryBlock& image, int offset, const juce::Array<juce::uint8>& source, int start, int count)
{
    for (int i = 0; i < count; ++i)
        image[offset + i] = (char) ProgramRecord::readByte (source, start + i);
}
}

juce::Array<juce::uint8> programBankRecords (const juce::uint8* image, int bank)
{
    juce::Array<juce::uint8> records;
    // Reserved once for all 128 data-and-name pairs, so the 256 appends do not reallocate.
    records.ensureStorageAllocated (ProgramRecord::bankDataSize);

    for (int p = 0; p < ProgramRecord::slotsPerBank; ++p)
    {
        records.addArray (image + programDataOffset (bank, p), ProgramRecord::dataSize);
        records.addArray (image + programNameOffset (bank, p), ProgramRecord::nameLength);
    }

    return records;
}

juce::Array<juce::uint8> comboBankData (const juce::uint8* image, int comboBank)
{
    // Copies the whole bank: for combo bank 2 it runs from 0x1C000 + 2 * 10,240 = 135,168 to
    // 145,408, exactly the image's end.
    return { image + comboOffset (comboBank, 0), comboBankSize };
}

juce::MemoryBlock compose (const std::array<const juce::Array<juce::uint8>*, numProgramBanks>& programBanks,
                           const juce::Array<juce::uint8>& userWaveshapes,
                           const std::array<const juce::Array<juce::uint8>*, numComboBanks>& comboBanks)
{
    // Zero-filled, so regions no copy reaches stay 0.
    juce::MemoryBlock image ((size_t) size, true);

    for (int b = 0; b < numProgramBanks; ++b)
    {
        for (int p = 0; p < ProgramRecord::slotsPerBank; ++p)
        {
            const auto record = ProgramRecord::size * p;
            copyInto (image, programDataOffset (b, p), *programBanks[(size_t) b], record, ProgramRecord::dataSize);
            copyInto (image, programNameOffset (b, p), *programBanks[(size_t) b],
                      record + ProgramRecord::nameOffset, ProgramRecord::nameLength);
        }
    }

    copyInto (image, userWaveshapesStart, userWaveshapes, 0, userWaveshapesSize);

    for (int c = 0; c < numComboBanks; ++c)
        copyInto (image, comboOffset (c, 0), *comboBanks[(size_t) c], 0, comboBankSize);

    return image;
}
}
