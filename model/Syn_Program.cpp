/*
 * Holds one program record that starts as the init record; setData or unpackSysexData replaces it.
 * After unpackSysexData only the 192 data bytes remain, so takeNameFromData then reads zeros past
 * the end and yields an empty name.
 */
#include "model/Syn_Program.h"

#include "model/InitProgram.h"
#include "model/PackedData.h"
#include "model/ProgramRecord.h"

namespace
{
constexpr int packedSize = 220;
}

Syn_Program::Syn_Program()
    : data (InitProgram::record())
{
}

void Syn_Program::setData (const juce::Array<juce::uint8>& bytes)
{
    data = ProgramRecord::slice (bytes, 0, ProgramRecord::size);
}

juce::String Syn_Program::takeNameFromData()
{
    name = ProgramRecord::readName (data, ProgramRecord::nameOffset);
    return name;
}

void Syn_Program::unpackSysexData (const juce::Array<juce::uint8>& packed)
{
    if (packed.size() == packedSize)
        data = decodeSysexData (packed.getRawDataPointer(), packed.size());
}

juce::Array<juce::uint8> Syn_Program::decodeSysexData (const juce::uint8* packed, int size)
{
    return packed != nullptr && size == packedSize ? PackedData::unpack (packed, size) : juce::Array<juce::uint8> {};
}
