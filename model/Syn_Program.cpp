#include "model/Syn_Program.h"

#include "model/InitProgram.h"
#include "model/PackedData.h"
#include "model/ProgramRecord.h"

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
    if (packed.size() == 220)
        data = PackedData::unpack (packed.getRawDataPointer(), packed.size());
}
