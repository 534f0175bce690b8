#pragma once

#include <juce_core/juce_core.h>

// One program as every holder keeps it: 128 parameter bytes, 64 sequencer steps, 16 name codes.
namespace ProgramRecord
{
    constexpr int size = 208;
    constexpr int dataSize = 192;        // what the synthesizer's program messages carry
    constexpr int nameOffset = 192;
    constexpr int nameLength = 16;
    constexpr int numParameters = 128;
    constexpr int firstStep = 128;       // step s of track t is byte 128 + 16 * t + s
    constexpr int slotsPerBank = 128;
    constexpr int bankDataSize = size * slotsPerBank;   // 26,624 bytes

    // Set-or-append: overwrite below the size, append at or beyond it, ignore negative positions.
    void writeByte (juce::Array<juce::uint8>& bytes, int position, juce::uint8 value);

    // Reads 0 outside the array.
    juce::uint8 readByte (const juce::Array<juce::uint8>& bytes, int position);

    // The name code of a one-character text: its code point when 20 to 159, else 32.
    int nameCharCode (const juce::String& text);

    // The name by the reading rule: each non-zero byte of the 16 is one character.
    juce::String readName (const juce::Array<juce::uint8>& bytes, int offset);

    // Writes a name cut or padded to 16 characters, each through the name-code rule.
    void writeName (juce::Array<juce::uint8>& bytes, int offset, const juce::String& name);

    // The bytes [start, start + count) of an array, fewer where it ends earlier; a negative start counts as 0.
    juce::Array<juce::uint8> slice (const juce::Array<juce::uint8>& bytes, int start, int count);

    // Bulk loads: overwrites target in place when the sizes match, so that a reader on another
    // thread never sees the storage reallocate; otherwise target becomes a copy of source.
    void assignInPlace (juce::Array<juce::uint8>& target, const juce::Array<juce::uint8>& source);
}
