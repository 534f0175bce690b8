#include "core/ProgramFiles.h"

#include "model/PackedData.h"
#include "model/ParameterRanges.h"
#include "model/ProgramRecord.h"

#include <algorithm>

namespace ProgramFiles
{
namespace
{
constexpr juce::uint8 sysexStart = 0xf0, sysexEnd = 0xf7;
constexpr juce::uint8 programDump = 0x02, programName = 0x11;
constexpr juce::uint8 dumpCommands[] { 0x02, 0x03, 0x0A };   // the length, not the command, gives the form
constexpr int programDumpSize = 228, editBufferDumpSize = 226, nameMessageSize = 24;

// A message of that length starts at position: F0 there and F7 as its last byte. What stands
// between them is not looked at.
bool isFramed (const juce::uint8* bytes, int size, int position, int length)
{
    return position >= 0 && length >= 2 && size - position >= length
        && bytes[position] == sysexStart && bytes[position + length - 1] == sysexEnd;
}

// A whole message of the synthesizer with that command and length starts at position.
bool isMessage (const juce::uint8* bytes, int size, int position, juce::uint8 command, int length)
{
    if (length < 6 || ! isFramed (bytes, size, position, length))
        return false;

    const auto* m = bytes + position;
    return m[1] == 0x01 && m[2] == 0x20 && m[3] == 0x01 && m[4] == command;
}

// As isMessage, with every byte between F0 and F7 a data byte: a message cut short, with another
// one behind it, holds that one's F0.
bool isWholeMessage (const juce::uint8* bytes, int size, int position, juce::uint8 command, int length)
{
    return isMessage (bytes, size, position, command, length)
        && std::all_of (bytes + position + 1, bytes + position + length - 1, [] (auto b) { return b < 0x80; });
}

// A whole program dump of that length, of data bytes only and in either of the synthesizer's
// forms, starts at position.
bool isDump (const juce::uint8* bytes, int size, int position, int length)
{
    return std::any_of (std::begin (dumpCommands), std::end (dumpCommands),
                        [&] (auto command) { return isWholeMessage (bytes, size, position, command, length); });
}

// The length of the whole program dump, in either form and of data bytes only, that starts at
// position; 0 if none does.
int dumpLengthAt (const juce::uint8* bytes, int size, int position)
{
    for (auto length : { editBufferDumpSize, programDumpSize })
        if (isDump (bytes, size, position, length))
            return length;

    return 0;
}
}

juce::String programNameFromFileName (const juce::String& fileName)
{
    return fileName.upToFirstOccurrenceOf (".", false, false)
                   .substring (0, ProgramRecord::nameLength)
                   .paddedRight (' ', ProgramRecord::nameLength);
}

SingleProgramFault checkSingleProgram (const juce::uint8* bytes, int size)
{
    if (bytes == nullptr || size <= 0)
        return SingleProgramFault::empty;

    const auto length = dumpLengthAt (bytes, size, 0);

    if (length == 0)
    {
        // A whole message of the synthesizer as long as a dump, but of another command.
        const auto command = size > 4 ? bytes[4] : juce::uint8();
        const auto dumpSized = isWholeMessage (bytes, size, 0, command, editBufferDumpSize)
                            || isWholeMessage (bytes, size, 0, command, programDumpSize);
        return dumpSized ? SingleProgramFault::notAProgramCommand : SingleProgramFault::noProgramDump;
    }

    const auto named = isWholeMessage (bytes, size, length, programName, nameMessageSize);
    const auto end = named ? length + nameMessageSize : length;

    if (size == end)
        return SingleProgramFault::none;

    return dumpLengthAt (bytes, size, end) != 0 ? SingleProgramFault::moreThanOneProgram
                                                : SingleProgramFault::trailingBytes;
}

std::optional<juce::Array<juce::uint8>> readSingleProgram (const juce::uint8* bytes, int size,
                                                           const juce::String& fileName)
{
    if (checkSingleProgram (bytes, size) != SingleProgramFault::none)
        return std::nullopt;

    auto record = PackedData::unpackDataBlock (bytes, dumpLengthAt (bytes, size, 0));
    ProgramRecord::writeName (record, ProgramRecord::nameOffset, programNameFromFileName (fileName));
    return record;
}

std::optional<juce::Array<juce::uint8>> readProgramBank (const juce::uint8* bytes, int size)
{
    if (bytes == nullptr || size < minimumSize || size > maximumSize)
        return std::nullopt;

    juce::Array<juce::Array<juce::uint8>> dumps, names;

    for (int l = 0; l < size;)
    {
        // Only where F0 and F7 stand tells a dump from a name: another writer may put any
        // header bytes between them.
        if (isFramed (bytes, size, l, programDumpSize))
        {
            dumps.add (PackedData::unpackDataBlock (bytes + l, programDumpSize));
            l += programDumpSize;
        }
        else if (isFramed (bytes, size, l, nameMessageSize))
        {
            // Held to 7 bits, as the writer keeps them, so a file read and written back is the same bank.
            juce::Array<juce::uint8> name;
            for (int j = 0; j < ProgramRecord::nameLength; ++j)
                name.add ((juce::uint8) (bytes[l + 7 + j] & 0x7f));
            names.add (name);
            l += nameMessageSize;
        }
        else
        {
            ++l;
        }
    }

    if (dumps.size() != ProgramRecord::slotsPerBank || names.size() != ProgramRecord::slotsPerBank)
        return std::nullopt;

    juce::Array<juce::uint8> records;
    records.ensureStorageAllocated (ProgramRecord::bankDataSize);

    for (int p = 0; p < ProgramRecord::slotsPerBank; ++p)
    {
        records.addArray (dumps.getReference (p));
        records.addArray (names.getReference (p));
    }

    return records;
}

juce::MemoryBlock writeProgramBank (const juce::Array<juce::uint8>& bankData, int bank)
{
    juce::MemoryOutputStream out;

    for (int p = 0; p < ProgramRecord::slotsPerBank; ++p)
    {
        const auto record = ProgramRecord::size * p;
        juce::uint8 data[ProgramRecord::dataSize];

        for (int i = 0; i < ProgramRecord::dataSize; ++i)
            data[i] = ProgramRecord::readByte (bankData, record + i);

        const juce::uint8 dumpHeader[] { sysexStart, 0x01, 0x20, 0x01, programDump, (juce::uint8) bank, (juce::uint8) p };
        const auto packed = PackedData::pack (data, ProgramRecord::dataSize);
        out.write (dumpHeader, sizeof (dumpHeader));
        out.write (packed.getRawDataPointer(), (size_t) packed.size());
        out.writeByte ((char) sysexEnd);

        const juce::uint8 nameHeader[] { sysexStart, 0x01, 0x20, 0x01, programName, (juce::uint8) bank, (juce::uint8) p };
        out.write (nameHeader, sizeof (nameHeader));
        for (int j = 0; j < ProgramRecord::nameLength; ++j)
            out.writeByte ((char) (ProgramRecord::readByte (bankData, record + ProgramRecord::nameOffset + j) & 0x7f));
        out.writeByte ((char) sysexEnd);
    }

    return out.getMemoryBlock();
}

juce::MemoryBlock writeSingleProgram (const juce::Array<juce::uint8>& record)
{
    juce::uint8 data[ProgramRecord::dataSize];

    for (int i = 0; i < ProgramRecord::dataSize; ++i)
        data[i] = ProgramRecord::readByte (record, i);

    const auto dump = PackedData::packDataBlock (data, ProgramRecord::dataSize);
    return { dump.getRawDataPointer(), (size_t) dump.size() };
}

void holdToRanges (juce::Array<juce::uint8>& records)
{
    for (int i = 0; i < records.size(); ++i)
    {
        const auto index = i % ProgramRecord::size;

        if (index < ProgramRecord::dataSize)
            records.set (i, (juce::uint8) juce::jmin ((int) records[i], (int) ParameterRanges::maximumOf (index)));
    }
}
}
