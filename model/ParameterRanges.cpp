/*
 * Gives each host-parameter index its maximum value and its ParDes text type. Indices 0 to 127
 * take their maximum from a table and use their own index as text type. Indices 128 to 191 are
 * sequencer steps sharing one text type. Indices 192 to 199 get a fixed maximum.
 */
#include "model/ParameterRanges.h"

namespace ParameterRanges
{
namespace
{
    constexpr juce::int16 programMaxima[128] {
        120, 100, 102, 100, 120, 100, 102, 100, 120, 100, 127, 100, 120, 100, 127, 100,
        164, 198, 110, 110, 100, 110, 100, 100, 100, 100, 110, 110, 100, 110,   6, 100,
         48, 100,   1, 166, 100, 100, 100,  14, 160,   4, 200,  68, 160,   4, 200,  68,
        198,  68, 110, 110, 100, 110,  13,  73,  76,  76,  76,  76, 100, 193,   3,  14,
        200,   1, 250,  12, 200,   5,  12,  23, 200, 100,   4, 100, 200, 100,   4, 100,
          1, 100, 100, 100, 199,  24, 198,  68,   1, 100,  24, 198,  68,  24, 198,  68,
         24, 198,  68, 166, 100, 166, 100, 199, 160,   4, 200,  68, 160,   4, 200,  68,
        100, 100, 198,  68, 198,  68, 198,  68, 198,  68, 198,  68, 198,  68, 198,  68,
    };

    constexpr bool inTable (int index) { return index >= 0 && index < tableSize; }
    constexpr bool isStep (int index)  { return index >= 128 && index < numHostParameters; }
}

juce::int16 maximumOf (int index)
{
    if (! inTable (index))
        return 0;

    if (index < 128)
        return programMaxima[index];

    if (isStep (index))
        return index < 144 ? 102 : 101;

    // Indices 192 to 199 lie in the table but are no host parameter. Their text type is their own
    // index, which getParameterText shows as a plain number.
    return 127;
}

juce::int16 textTypeOf (int index)
{
    if (! inTable (index))
        return 0;

    return (juce::int16) (isStep (index) ? sequencerTextType : index);
}
}
