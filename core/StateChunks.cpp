/*
 * Lays out and parses the host-state chunks. Each chunk is its title text, the version text and
 * fixed-size records: chunkOf builds one, and wholeRecords cuts one back into whole records, with
 * only the title checked on reading. The edit section is a separate block (tag, little-endian
 * count, host program, one record) that readEditSection looks for right behind a full-size bank
 * chunk.
 */
#include "core/StateChunks.h"

#include "model/ParameterRanges.h"
#include "model/ProgramRecord.h"

namespace StateChunks
{
namespace
{
const juce::String bankTitle ("ViroduvPluginBank");
const juce::String programTitle ("ViroduvPluginSettings");
const juce::String version ("Version100");
const juce::String editSectionTag ("VorlanEditState");

void appendText (juce::MemoryBlock& block, const juce::String& text)
{
    block.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// Compares raw UTF-8 bytes with no terminator, so the title matches at the start of binary data
// whatever follows it.
bool startsWith (const void* data, int size, const juce::String& title)
{
    const auto length = (int) title.getNumBytesAsUTF8();
    return data != nullptr && size >= length && std::memcmp (data, title.toRawUTF8(), (size_t) length) == 0;
}

// The title, the version and `count` bytes of `bytes` (0 where it is short).
juce::MemoryBlock chunkOf (const juce::String& title, const juce::Array<juce::uint8>& bytes, int count)
{
    juce::MemoryBlock block;
    appendText (block, title);
    appendText (block, version);

    const auto headerSize = block.getSize();
    // Growing with zeroing fills the record area first, so records missing from bytes stay 0; for
    // example 10 bytes copied into a 208-byte program chunk leave 198 zeros.
    block.setSize (headerSize + (size_t) count, true);
    if (const auto available = juce::jmin (count, bytes.size()); available > 0)
        std::memcpy (static_cast<char*> (block.getData()) + headerSize, bytes.getRawDataPointer(), (size_t) available);

    return block;
}

// The records that lie whole in [headerSize, size), at most `maxRecords`.
juce::Array<juce::uint8> wholeRecords (const void* data, int size, int headerSize, int maxRecords)
{
    // The division drops a trailing partial record, and jlimit turns a negative size difference
    // into 0 records; for example a bank chunk of 27 + 500 bytes gives 2 records.
    const auto count = juce::jlimit (0, maxRecords, (size - headerSize) / ProgramRecord::size);
    return { static_cast<const juce::uint8*> (data) + headerSize, count * ProgramRecord::size };
}
}

juce::MemoryBlock writeBank (const juce::Array<juce::uint8>& bankData)
{
    return chunkOf (bankTitle, bankData, ProgramRecord::bankDataSize);
}

juce::MemoryBlock writeProgram (const juce::Array<juce::uint8>& record)
{
    return chunkOf (programTitle, record, ProgramRecord::size);
}

std::optional<juce::Array<juce::uint8>> readBank (const void* data, int size)
{
    if (! startsWith (data, size, bankTitle))
        return std::nullopt;

    return wholeRecords (data, size, bankHeaderSize, ProgramRecord::slotsPerBank);
}

std::optional<juce::Array<juce::uint8>> readProgram (const void* data, int size)
{
    if (! startsWith (data, size, programTitle) || size < programChunkSize)
        return std::nullopt;

    return wholeRecords (data, size, programHeaderSize, 1);
}

juce::MemoryBlock writeEditSection (const EditState& state)
{
    juce::MemoryBlock block;
    appendText (block, editSectionTag);

    const juce::uint32 count = juce::ByteOrder::swapIfBigEndian ((juce::uint32) editSectionPayloadSize);
    block.append (&count, sizeof (count));

    // Clamped to 0 to 127 so it fits the one byte and passes readEditSection's check.
    const auto program = (juce::uint8) juce::jlimit (0, ProgramRecord::slotsPerBank - 1, state.hostProgram);
    block.append (&program, 1);

    for (int i = 0; i < ProgramRecord::size; ++i)
    {
        const auto byte = ProgramRecord::readByte (state.editBuffer, i);
        block.append (&byte, 1);
    }

    return block;
}

std::optional<EditState> readEditSection (const void* data, int size)
{
    if (! startsWith (data, size, bankTitle) || size < bankChunkSize + editSectionSize)
        return std::nullopt;

    const auto* section = static_cast<const juce::uint8*> (data) + bankChunkSize;

    if (std::memcmp (section, editSectionTag.toRawUTF8(), (size_t) editSectionTagSize) != 0)
        return std::nullopt;

    // Read little-endian whatever the machine's byte order, matching swapIfBigEndian on writing.
    const auto count = juce::ByteOrder::littleEndianInt (section + editSectionTagSize);
    const auto* payload = section + editSectionTagSize + 4;

    // The size check above already ensures the 209 payload bytes are present, so a larger count
    // only means bytes that are never read.
    if (count < (juce::uint32) editSectionPayloadSize || payload[0] >= ProgramRecord::slotsPerBank)
        return std::nullopt;

    EditState state;
    state.hostProgram = payload[0];
    state.editBuffer = { payload + 1, ProgramRecord::size };

    // Only the first dataSize bytes are held to ParameterRanges maxima; the rest of the record is
    // copied as stored.
    for (int i = 0; i < ProgramRecord::dataSize; ++i)
        state.editBuffer.set (i, (juce::uint8) juce::jmin ((int) state.editBuffer[i], (int) ParameterRanges::maximumOf (i)));

    return state;
}
}
