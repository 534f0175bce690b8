#pragma once

#include <juce_core/juce_core.h>

// The synthesizer's packing of 8-bit data into 7-bit system-exclusive bytes: every group of up to
// seven data bytes is preceded by a flag byte whose bit k holds the top bit of data byte k.
namespace PackedData
{
    // The packed form of 80, 192 or 256 data bytes (92, 220 or 293 bytes); of a 208-byte program
    // record only its 192 data bytes are packed. Any other length gives an empty array.
    juce::Array<juce::uint8> pack (const void* data, int length);

    // The data of packed groups, the last one possibly short.
    juce::Array<juce::uint8> unpack (const juce::uint8* packed, int length);

    // The edit-buffer dump message (F0 01 20 01 03, 220 packed bytes, F7) of a program's 192 data
    // bytes, given as 192 bytes or a whole 208-byte record; empty for any other length.
    juce::Array<juce::uint8> packDataBlock (const void* data, int length);

    // The data of a raw block chosen by its length alone: 92 → 80 bytes, 220 → 192, a 226-byte
    // edit-buffer dump → 192, a 228-byte program dump → 192, 293 → 256; empty otherwise.
    juce::Array<juce::uint8> unpackDataBlock (const juce::uint8* bytes, int length);
}
