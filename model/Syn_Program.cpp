#include "model/Syn_Program.h"

#include "model/InitProgram.h"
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
