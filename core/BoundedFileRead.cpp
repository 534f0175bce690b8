#include "core/BoundedFileRead.h"

namespace BoundedFileRead
{
std::optional<juce::MemoryBlock> readAtMost (const juce::File& file, juce::int64 limit)
{
    if (file.isDirectory())
        return std::nullopt;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return std::nullopt;

    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, (ssize_t) (limit + 1));

    if (in.getStatus().failed())
        return std::nullopt;

    return bytes;
}
}
