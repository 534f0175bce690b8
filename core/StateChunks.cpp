#include "core/StateChunks.h"

#include "model/ProgramRecord.h"

namespace StateChunks
{
namespace
{
const juce::String bankTitle ("ViroduvPluginBank");
const juce::String programTitle ("ViroduvPluginSettings");
const juce::String version ("Version100");

void appendText (juce::MemoryBlock& block, const juce::String& text)
{
    block.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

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
    block.setSize (headerSize + (size_t) count, true);
    if (const auto available = juce::jmin (count, bytes.size()); available > 0)
        std::memcpy (static_cast<char*> (block.getData()) + headerSize, bytes.getRawDataPointer(), (size_t) available);

    return block;
}

// The records that lie whole in [headerSize, size), at most `maxRecords`.
juce::Array<juce::uint8> wholeRecords (const void* data, int size, int headerSize, int maxRecords)
{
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
}
