/*
 * Reads a file with a byte cap instead of trusting its reported size, and tells plain files from
 * others using stat, without opening them.
 */
#include "core/BoundedFileRead.h"

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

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

    // A read error gives nothing, never a partial block.
    if (in.getStatus().failed())
        return std::nullopt;

    return bytes;
}

bool isRegularFile (const juce::File& file)
{
   #if JUCE_WINDOWS
    return file.existsAsFile();
   #else
    struct stat info {};
    return stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
   #endif
}
}
