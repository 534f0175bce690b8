/*
 * Builds the init program once from a compiled-in table of 128 parameter bytes. data() pads the
 * table with zero sequencer steps to 192 bytes and keeps the result for the life of the process.
 * record() copies that result and appends the 16-byte name.
 */
#include "model/InitProgram.h"

#include "model/ProgramRecord.h"

namespace InitProgram
{
namespace
{
    constexpr juce::uint8 parameters[ProgramRecord::numParameters] {
         24,  49,   0, 100,  24,  51,   0, 100,  24,  50,   1,   0,  24,  50,   1,   0,
        114,  99,   0,  40,  40,  20,   0,   0,   0,   0,   0,  40,  40,  20,   0, 100,
          0,   0,   0,   0,   0,   0,   0,   0,  75,   0,   0,   5,  50,   0,   0,   0,
         99,   0,   0,   0,   0,   0,   0,  13,   0,   0,   0,   0,   0,   0,   0,   0,
          0,   0, 120,   2,   0,   0,   7,   1,   0,   0,   0,   0,   0,   0,   0,   0,
          1,   0,   0,   0,   0,   0,  99,   0,   0, 100,   0,  99,   0,   0,  99,   0,
          0,  99,   0,   0,   0,   0,   0,   0,  50,   0,   0,   0,  50,   0,   0,   0,
          0,   0,  99,   0,  99,   0,  99,   0, 106,  43, 141,  20,  99,   0,  99,   0,
    };
}

const juce::Array<juce::uint8>& data()
{
    static const auto bytes = []
    {
        juce::Array<juce::uint8> d (parameters, ProgramRecord::numParameters);
        // Inserting at index -1 appends, here 64 zeros (192 − 128), one for each sequencer step.
        d.insertMultiple (-1, 0, ProgramRecord::dataSize - ProgramRecord::numParameters);
        return d;
    }();

    return bytes;
}

juce::Array<juce::uint8> record()
{
    auto r = data();
    // The copy holds exactly 192 bytes, so writeName's writes at 192 to 207 each append and grow
    // it to 208.
    ProgramRecord::writeName (r, ProgramRecord::nameOffset, "Untitled");
    return r;
}
}
