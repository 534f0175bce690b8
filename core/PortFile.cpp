#include "core/PortFile.h"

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

// A name ends at its first zero byte; the copy is zero-terminated so decoding stops inside it.
juce::String decodeName (const juce::uint8* start, size_t length)
{
    juce::MemoryBlock copy (start, length);
    copy.append ("\0\0\0\0", 4);
    return juce::String (juce::CharPointer_UTF8 (static_cast<const char*> (copy.getData())));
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
