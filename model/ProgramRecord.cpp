/*
 * Byte-level helpers for program records held in juce::Array: bounded reads, set-or-append writes,
 * the 16-character name encoding, range copies and in-place bulk assignment. writeName builds on
 * writeByte and nameCharCode, and readName on readByte.
 */
#include "model/ProgramRecord.h"

namespace ProgramRecord
{
void writeByte (juce::Array<juce::uint8>& bytes, int position, juce::uint8 value)
{
    if (position < 0)
        return;

    if (position < bytes.size())
        bytes.set (position, value);
    else
        bytes.add (value);
}

juce::uint8 readByte (const juce::Array<juce::uint8>& bytes, int position)
{
    return bytes[position];   // juce::Array yields a default value outside its range
}

int nameCharCode (const juce::String& text)
{
    if (text.length() != 1)
        return 32;

    const auto code = (int) text[0];
    return code >= 20 && code <= 159 ? code : 32;
}

juce::String readName (const juce::Array<juce::uint8>& bytes, int offset)
{
    juce::String name;

    for (int j = 0; j < nameLength; ++j)
        if (const auto code = readByte (bytes, offset + j); code != 0)
            name += juce::String::charToString ((juce::juce_wchar) code);

    return name;
}

void writeName (juce::Array<juce::uint8>& bytes, int offset, const juce::String& name)
{
    // The name is cut to 16 characters, then padded; e.g. "Untitled" gets 8 trailing spaces.
    auto padded = name.substring (0, nameLength);

    while (padded.length() < nameLength)
        padded += " ";

    for (int j = 0; j < nameLength; ++j)
        writeByte (bytes, offset + j,
                   (juce::uint8) nameCharCode (juce::String::charToString (padded[j])));
}

juce::Array<juce::uint8> slice (const juce::Array<juce::uint8>& bytes, int start, int count)
{
    start = juce::jmax (0, start);
    // A negative count yields nothing; e.g. 300 bytes with start 100 and count 208 gives end 300,
    // so 200 bytes.
    const auto end = juce::jmin (bytes.size(), start + juce::jmax (0, count));

    juce::Array<juce::uint8> part;

    if (end > start)
        part.addArray (bytes.getRawDataPointer() + start, end - start);

    return part;
}

void assignInPlace (juce::Array<juce::uint8>& target, const juce::Array<juce::uint8>& source)
{
    if (target.size() == source.size())
        std::copy (source.begin(), source.end(), target.begin());
    else
        target = source;
}
}
