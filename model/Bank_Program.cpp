/*
 * Keeps a program bank of 208-byte records and its edit buffer, and moves bytes between them
 * through ProgramRecord's byte and name helpers. Records come in from single programs, the init
 * record, a factory set or a bank image. Selecting a program copies a record into the edit buffer,
 * and storing copies the edit buffer back into a slot. Every write goes byte by byte or through
 * assignInPlace, so a full bank's arrays keep their storage.
 */
#include "model/Bank_Program.h"

#include "model/BankImage.h"
#include "model/FactorySets.h"
#include "model/InitProgram.h"
#include "model/ProgramRecord.h"

Bank_Program::Bank_Program (const juce::String& bankName)
    : name (bankName)
{
}

void Bank_Program::initializeBank()
{
    const auto record = InitProgram::record();
    juce::Array<juce::uint8> records;
    records.ensureStorageAllocated (ProgramRecord::bankDataSize);

    // 128 copies of the init record, 26,624 bytes, fill the reserved storage.
    for (int slot = 0; slot < ProgramRecord::slotsPerBank; ++slot)
        records.addArray (record);

    // Built aside and copied in place: a full bank is never seen empty or half refilled.
    ProgramRecord::assignInPlace (data, records);
    ProgramRecord::assignInPlace (editBuffer, record);
}

juce::String Bank_Program::getProgramName (int slot) const
{
    return ProgramRecord::readName (data, ProgramRecord::size * slot + ProgramRecord::nameOffset);
}

void Bank_Program::setProgramName (int slot, const juce::String& newName)
{
    ProgramRecord::writeName (data, ProgramRecord::size * slot + ProgramRecord::nameOffset, newName);
}

juce::String Bank_Program::getEditBufferName() const
{
    return ProgramRecord::readName (editBuffer, ProgramRecord::nameOffset);
}

void Bank_Program::setProgram (int slot, const juce::Array<juce::uint8>& bytes)
{
    const auto start = ProgramRecord::size * slot;

    for (int i = 0; i < bytes.size(); ++i)
        ProgramRecord::writeByte (data, start + i, bytes.getUnchecked (i));
}

void Bank_Program::setEditBuffer (const juce::Array<juce::uint8>& bytes)
{
    for (int i = 0; i < bytes.size(); ++i)
        ProgramRecord::writeByte (editBuffer, i, bytes.getUnchecked (i));
}

void Bank_Program::setEditBufferFrom (const juce::Array<juce::uint8>& source, int start)
{
    // With start 416 the record of slot 2 (bytes 416 to 623) is copied; if source holds only 500
    // bytes, just 84 are written and the rest of the edit buffer keeps its old values.
    start = juce::jmax (0, start);
    const auto end = juce::jmin (source.size(), start + ProgramRecord::size);

    for (int i = start; i < end; ++i)
        ProgramRecord::writeByte (editBuffer, i - start, source.getUnchecked (i));
}

juce::MemoryBlock Bank_Program::storeEditBuffer (int slot)
{
    const auto start = ProgramRecord::size * slot;
    juce::MemoryBlock stored ((size_t) ProgramRecord::size);

    for (int i = 0; i < ProgramRecord::size; ++i)
    {
        const auto value = ProgramRecord::readByte (editBuffer, i);
        // The slot and the returned block get the same byte, so what the caller saves matches what
        // the bank now holds.
        ProgramRecord::writeByte (data, start + i, value);
        stored[i] = (char) value;
    }

    return stored;
}

juce::Array<juce::uint8> Bank_Program::getProgram (int slot) const
{
    return ProgramRecord::slice (data, ProgramRecord::size * slot, ProgramRecord::size);
}

void Bank_Program::loadFactoryBank (int set, int bank)
{
    // FactorySets::image gives null for a set outside 1 to 3, which leaves the bank untouched.
    if (const auto* image = FactorySets::image (set))
        loadFromImage (bank, image);
}

void Bank_Program::loadFromImage (int bank, const juce::uint8* image)
{
    if (image != nullptr && bank >= 0 && bank < BankImage::numProgramBanks)
        ProgramRecord::assignInPlace (data, BankImage::programBankRecords (image, bank));
}

int Bank_Program::nameCharCode (const juce::String& text)
{
    return ProgramRecord::nameCharCode (text);
}
