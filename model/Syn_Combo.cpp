/*
 * Decodes a 92-byte packed combo dump into 80 bytes through PackedData::unpack. The member
 * function appends to data, so repeated calls accumulate.
 */
#include "model/Syn_Combo.h"

#include "model/PackedData.h"

namespace
{
constexpr int packedSize = 92;
}

void Syn_Combo::unpackSysexData (const juce::Array<juce::uint8>& packed)
{
    data.addArray (decodeSysexData (packed.getRawDataPointer(), packed.size()));
}

juce::Array<juce::uint8> Syn_Combo::decodeSysexData (const juce::uint8* packed, int size)
{
    return packed != nullptr && size == packedSize ? PackedData::unpack (packed, size) : juce::Array<juce::uint8> {};
}
