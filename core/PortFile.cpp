#include "core/PortFile.h"

#include <algorithm>

namespace PortFile
{
namespace
{
// Index of the last `byte`, or -1.
int lastIndexOf (const juce::uint8* bytes, size_t size, juce::uint8 byte)
{
    for (auto i = size; i > 0; --i)
        if (bytes[i - 1] == byte)
            return (int) (i - 1);

    return -1;
}

// A name ends at its first zero byte. Bytes that are not UTF-8 (an older writer's 8-bit codes)
// are taken as Windows-1252; the zero-padded copy keeps the decoder inside it.
juce::String decodeName (const juce::uint8* start, size_t length)
{
    const auto* zero = std::find (start, start + length, 0);
    juce::MemoryBlock copy (start, (size_t) (zero - start));
    const auto size = (int) copy.getSize();
    copy.setSize (copy.getSize() + 4, true);
    return juce::String::createStringFromData (copy.getData(), size);
}
}

juce::MemoryBlock write (const juce::StringArray& names)
{
    juce::MemoryBlock bytes;

    for (int i = 0; i < 3; ++i)
    {
        const auto name = names[i];
        bytes.append (name.toRawUTF8(), name.getNumBytesAsUTF8());
        bytes.append (&markers[i], 1);
    }

    return bytes;
}

std::optional<std::pair<juce::String, juce::String>> read (const void* data, size_t size)
{
    if (data == nullptr || size < shortestReadable)
        return std::nullopt;

    const auto* bytes = static_cast<const juce::uint8*> (data);
    const auto inputEnd = lastIndexOf (bytes, size, markers[0]);
    const auto outputEnd = lastIndexOf (bytes, size, markers[1]);

    // A file whose second marker comes first was not written by us: trust neither name.
    if (inputEnd <= 0 || outputEnd <= inputEnd)
        return std::nullopt;

    return std::pair { decodeName (bytes, (size_t) inputEnd),
                       decodeName (bytes + inputEnd + 1, (size_t) (outputEnd - inputEnd - 1)) };
}
}
