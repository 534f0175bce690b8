/*
 * Converts between 8-bit data and the synthesizer's 7-bit packed groups. pack emits, for each
 * group of up to seven source bytes, a flag byte carrying their top bits, followed by their low
 * seven bits. unpack walks groups of eight bytes, and decodeGroup restores each top bit.
 * packDataBlock wraps a packed program in the dump header and end byte; unpackDataBlock picks the
 * offset and packed length from the block size alone.
 */
#include "model/PackedData.h"

#include "model/ProgramRecord.h"

namespace PackedData
{
namespace
{
constexpr int groupSize = 7;

void decodeGroup (const juce::uint8* group, int payloadSize, juce::Array<juce::uint8>& out)
{
    juce::uint8 bytes[groupSize] {};
    std::copy (group + 1, group + 1 + payloadSize, bytes);

    // Each flag weight flips the top bit of its byte, largest first.
    int flag = group[0];
    // Subtracting weights from 64 down to 1 tests bit k of the flag; e.g. flag 5 flips bytes 2 and
    // 0. Only the first payloadSize bytes are copied out.
    for (int k = groupSize - 1; k >= 0; --k)
    {
        if (flag >= (1 << k))
        {
            bytes[k] ^= 0x80;
            flag -= 1 << k;
        }
    }

    out.addArray (static_cast<const juce::uint8*> (bytes), payloadSize);
}
}

juce::Array<juce::uint8> pack (const void* data, int length)
{
    // A 208-byte record shrinks to its 192 data bytes, so its name is never packed.
    if (length == ProgramRecord::size)
        length = ProgramRecord::dataSize;

    if (data == nullptr || (length != 80 && length != ProgramRecord::dataSize && length != 256))
        return {};

    const auto* source = static_cast<const juce::uint8*> (data);
    juce::Array<juce::uint8> packed;

    // 192 bytes make 27 full groups and one of 3, so 28 flags + 192 = 220 bytes; 80 gives 92 and
    // 256 gives 293.
    for (int start = 0; start < length; start += groupSize)
    {
        const auto count = juce::jmin (groupSize, length - start);
        juce::uint8 flag = 0;

        for (int k = 0; k < count; ++k)
            flag = (juce::uint8) (flag | ((source[start + k] >> 7) << k));

        packed.add (flag);

        for (int k = 0; k < count; ++k)
            packed.add ((juce::uint8) (source[start + k] & 0x7f));
    }

    return packed;
}

juce::Array<juce::uint8> unpack (const juce::uint8* packed, int length)
{
    juce::Array<juce::uint8> data;

    for (int start = 0; start < length; start += groupSize + 1)
    {
        // A trailing lone flag byte leaves payloadSize 0 and adds nothing.
        const auto payloadSize = juce::jmin (groupSize, length - start - 1);

        if (payloadSize > 0)
            decodeGroup (packed + start, payloadSize, data);
    }

    return data;
}

juce::Array<juce::uint8> packDataBlock (const void* data, int length)
{
    if (length != ProgramRecord::dataSize && length != ProgramRecord::size)
        return {};

    juce::Array<juce::uint8> message { 0xf0, 0x01, 0x20, 0x01, 0x03 };
    message.addArray (pack (data, length));
    message.add (0xf7);
    return message;
}

juce::Array<juce::uint8> unpackDataBlock (const juce::uint8* bytes, int length)
{
    if (bytes == nullptr)
        return {};

    switch (length)
    {
        case 92:
        case 220:
        case 293:  return unpack (bytes, length);
        // 226 = 5 header bytes + 220 packed bytes + one trailing byte; the 228-byte form has a
        // 7-byte header instead.
        case 226:  return unpack (bytes + 5, 220);
        case 228:  return unpack (bytes + 7, 220);
        default:   return {};
    }
}
}
