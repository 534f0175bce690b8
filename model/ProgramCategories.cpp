#include "model/ProgramCategories.h"

namespace ProgramCategories
{
// Maps a category number to its display name from a fixed list of 26. isPositiveAndBelow rejects
// negatives and values from count upward, and both give an empty string.
juce::String nameOf (int category)
{
    static const char* const names[count] {
        "- Not Assigned -", "Keys", "Organs", "Strings", "Soft Lead", "Bright Lead", "Res Lead",
        "Sync", "Soft Bass", "Bright Bass", "Res Bass", "Sub Bass", "Brass", "Instruments",
        "Evolution", "Motion", "Synth", "Vox", "Bells", "Harmonics", "Sequence", "Percussion",
        "Noise", "Sound FX", "Pads", "Arpeggiator"
    };

    return juce::isPositiveAndBelow (category, count) ? juce::String (names[category]) : juce::String();
}
}
