#include "core/PortFile.h"

#include <algorithm>
#include <cstring>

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

// A name ends at its first zero byte. Bytes that are not UTF-8 are an older writer's 8-bit codes,
// which were the characters' own code points.
juce::String decodeName (const juce::uint8* start, size_t length)
{
    const auto* chars = reinterpret_cast<const char*> (start);
    const auto size = (int) (std::find (start, start + length, 0) - start);

    // Only canonical UTF-8 is taken as such: the framework keeps an overlong sequence as it came
    // but counts its bytes as re-encoded, so the name would lose bytes when written back.
    if (juce::CharPointer_UTF8::isValidString (chars, size))
    {
        const auto name = juce::String::fromUTF8 (chars, size);
        const juce::String reencoded (name.toUTF32());
        const auto* encoded = reencoded.toRawUTF8();

        if ((int) std::strlen (encoded) == size && std::memcmp (encoded, chars, (size_t) size) == 0)
            return name;
    }

    juce::String name;
    name.preallocateBytes ((size_t) size * 2);

    for (int i = 0; i < size; ++i)
        name += juce::String::charToString ((juce::juce_wchar) start[i]);

    return name;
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
