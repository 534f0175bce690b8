/*
 * Maps a host parameter index to its display name. Indexes 0 to 127 come from a fixed table of
 * program parameters, and 128 to 191 are named by sequence and step. Any other index gets the
 * empty string.
 */
#include "core/ParameterNames.h"

namespace ParameterNames
{
namespace
{
    // One name per program-parameter index 0 to 127, in index order. Some names repeat ("Shape
    // Seq" stands at two indexes), so a name alone does not identify an index.
    constexpr const char* programParameterNames[128] {
        "OCS1 Frequency", "OCS1 Fine Tune", "OCS1 Shape/PW", "OCS1 Level",
        "OCS2 Frequency", "OCS2 Fine Tune", "OCS2 Shape/PW", "OCS2 Level",
        "OCS3 Frequency", "OCS3 Fine Tune", "OCS3 Shape/PW", "OCS3 Level",
        "OCS4 Frequency", "OCS4 Fine Tune", "OCS4 Shape/PW", "OCS4 Level",
        "LPF Frequency", "LPF Env Amt", "LPF Attack", "LPF Decay",
        "LPF Sustain", "LPF Release", "LPF Resonance", "LPF Key Amt",
        "AMP VCA Level", "AMP Amount", "AMP Attack", "AMP Decay",
        "AMP Sustain", "AMP Release", "AMP Outp Pan", "OUTP Volume",
        "FEEDB Frequency", "FEEDB Level", "FEEDB Grunge", "DLY 1 Time",
        "DLY 1 Amount", "DLY Feedback 1", "DLY Feedback 2", "Out Hack Amount",
        "LFO1 Frequency", "LFO1 Shape", "LFO1 Amount", "LFO1 Dstn",
        "LFO2 Frequency", "LFO2 Shape", "LFO2 Amount", "LFO2 Dstn",
        "ENV3 Amount", "ENV3 Dstn", "ENV3 Attack", "ENV3 Decay",
        "ENV3 Sustain", "ENV3 Release", "ENV3 Trig Sel", "Key Off/Xpose",
        "SEQ1 Dstn", "SEQ2 Dstn", "SEQ3 Dstn", "SEQ4 Dstn",
        "NOISE Level", "EXIN Input Vol", "EXIN Input Mode", "EXIN Amount",
        "OSC1 Glide", "OSC Sync", "Tempo", "Clock Divide",
        "OSC2 Glide", "OSC Slop", "Pitch Bend Range", "Key Mode",
        "OSC3 Glide", "FM 4->3", "Shape Seq", "RM 4->3",
        "OSC4 Glide", "FM 3->4", "Shape Seq", "RM 3->4",
        "LPF 4 Pole", "LPF Velocity", "LPF Audio Mod", "LPF L/R Split",
        "HPF Frequency", "Mod 1 Source", "Mod 1 Amount", "Mod 1 Dstn",
        "Linear/Exp Env", "AMP Velocity", "Mod 2 Source", "Mod 2 Amount",
        "Mod 2 Dstn", "Mod 3 Source", "Mod 3 Amount", "Mod 3 Dstn",
        "Mod 4 Source", "Mod 4 Amount", "Mod 4 Dstn", "DLY 2 Time",
        "DLY 2 Amount", "DLY 3 Time", "DLY 3 Amount", "Distortion",
        "LFO3 Frequency", "LFO3 Shape", "LFO3 Amount", "LFO3 Dstn",
        "LFO4 Frequency", "LFO4 Shape", "LFO4 Amount", "LFO4 Dstn",
        "ENV3 Delay", "ENV3 Velocity", "EXIN PD Amount", "EXIN Peak Dstn",
        "EXIN EFD Amount", "EXIN EnvFlwDstn", "VD Amount", "Velocity Dstn",
        "MDW Amount", "Mod Wheel Dstn", "PD Amount", "Pressure Dstn",
        "BCD Amount", "Breath Cnt Dstn", "FCD Amount", "Foot Cnt Dstn",
    };
}

// Each name comes back as a new juce::String, built from the table's text or from two numbers.
juce::String nameOf (int index)
{
    // A negative index fails both range checks and falls through to the empty string.
    if (index >= 0 && index < 128)
        return programParameterNames[index];

    // Four sequences of 16 steps each. Index 150 gives (150 - 128) / 16 + 1 = 2 and (150 - 128) %
    // 16 + 1 = 7, so "Seq 2 Step 7"; index 191 gives "Seq 4 Step 16".
    if (index >= 128 && index < 192)
        return "Seq " + juce::String ((index - 128) / 16 + 1) + " Step " + juce::String ((index - 128) % 16 + 1);

    // Index 192 and above, and any negative index, land here with an empty name.
    return {};
}
}
