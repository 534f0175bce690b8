/*
 * Holds the layout and parameter data that every section panel is built from. It is made once on
 * first use and kept for the life of the program. makePanels fills one entry per Index value: the
 * class name, background set, page rectangle, titles, controls in creation order, and an optional
 * envelope graph or sequencer button. panels() keeps the result in a function-local static, so the
 * Panel references that panels hold stay valid. envelopes() ties the three envelope graph ids to
 * their panels and to their attack, decay, sustain and release parameters, and envelopeOf looks a
 * parameter up among them.
 */
#include "pages/PanelTables.h"

#include "widgets/StsCont.h"

namespace PanelTables
{
namespace
{
// These short aliases for the StsContType styles keep each control row on one line. Every row
// reads paramId, label, min, max, style and area, then optionally boxWidth (default 77) and shown
// (default true).
constexpr int knob = StsContType::knob;
constexpr int box = StsContType::valueBox;
constexpr int leftSwitch = StsContType::switchLeft;
constexpr int centredSwitch = StsContType::switchCentred;
constexpr int face = StsContType::faceBox;
constexpr int smallFace = StsContType::faceBoxSmall;
constexpr int narrowBox = StsContType::valueBox2;

using R = juce::Rectangle<int>;

// Every Index value from amp to seq is assigned below; an entry left out would stay
// default-constructed, with a null className and no controls. Across the 18 panels the parameter
// ids 0 to 127 each appear exactly once, so the first match that a panel's controlFor finds is the
// only one.
std::array<Panel, numPanels> makePanels()
{
    std::array<Panel, numPanels> p;

    // The trailing 0 and rectangle give this panel envelope graph id 0, placed at (18, 85) at
    // scale 1. envelopes() pairs that id with this panel's Attack to Release ids, 26 to 29.
    p[amp] = { "Grp_Amp", 'B', R (726, 396, 252, 220), { { "AMP", 9, 17 } },
               { { 24, "VCA Level", 0, 100, knob, R (10, 24, 51, 58) },
                 { 25, "Amount", 0, 100, knob, R (70, 24, 51, 58) },
                 { 26, "Attack", 0, 110, knob, R (10, 152, 51, 58) },
                 { 27, "Decay", 0, 110, knob, R (70, 152, 51, 58) },
                 { 28, "Sustain", 0, 100, knob, R (130, 152, 51, 58) },
                 { 29, "Release", 0, 110, knob, R (190, 152, 51, 58) },
                 { 30, "Outp Pan", 0, 6, knob, R (190, 24, 51, 58) },
                 { 89, "Velocity", 0, 100, knob, R (130, 24, 51, 58) },
                 { 88, "Linear/Exp Env", 0, 1, leftSwitch, R (45, 5, 120, 18) } },
               0, R (18, 85, 218, 65) };

    p[contr] = { "Grp_Contr", 'B', R (1221, 160, 376, 220), { { "CONTROLS", 9, 17 } },
                 { { 70, "Pitch Bend Range", 0, 12, knob, R (211, 150, 88, 58) },
                   { 118, "Amount", 0, 198, knob, R (320, 18, 51, 58) },
                   { 119, "Velocity Dest", 0, 68, box, R (198, 26, 114, 32) },
                   { 120, "Amount", 0, 198, knob, R (134, 18, 51, 58) },
                   { 121, "Mod Wheel Dest", 0, 68, box, R (13, 26, 114, 32) },
                   { 122, "Amount", 0, 198, knob, R (134, 84, 51, 58) },
                   { 123, "Pressure Dest", 0, 68, box, R (13, 92, 114, 32) },
                   { 124, "Amount", 0, 198, knob, R (134, 150, 51, 58) },
                   { 125, "Breath Cnt Dest", 0, 68, box, R (13, 158, 114, 32) },
                   { 126, "Amount", 0, 198, knob, R (320, 84, 51, 58) },
                   { 127, "Foot Cnt Dest", 0, 68, box, R (198, 92, 114, 32) } } };

    p[delay] = { "Grp_Delay", 'B', R (1257, 396, 252, 220), { { "DELAY", 9, 17 } },
                 { { 35, "1 Time", 0, 166, knob, R (9, 32, 51, 58) },
                   { 36, "1 Amount", 0, 100, knob, R (9, 142, 51, 58) },
                   { 37, "Feedback 1", 0, 100, knob, R (189, 32, 51, 58) },
                   { 38, "Feedback 2", 0, 100, knob, R (189, 142, 51, 58) },
                   { 99, "2 Time", 0, 166, knob, R (69, 32, 51, 58) },
                   { 100, "2 Amount", 0, 100, knob, R (69, 142, 51, 58) },
                   { 101, "3 Time", 0, 166, knob, R (129, 32, 51, 58) },
                   { 102, "3 Amount", 0, 100, knob, R (129, 142, 51, 58) } } };

    p[dist] = { "Grp_Dist", 'B', R (1165, 396, 89, 220), { { "DISTORTION", 6, 17 } },
                { { 103, "Distortion", 0, 199, knob, R (20, 88, 51, 58) } } };

    // Envelope graph id 2 matches the env3 entry of envelopes(), whose params are 50 to 53 here.
    // The envelope id and the parameter list must be kept in step on both sides.
    p[env3] = { "Grp_Env3", 'A', R (7, 0, 569, 154), { { "ENVELOPE 3", 9, 17 } },
                { { 48, "Amount", 0, 198, knob, R (148, 18, 51, 58) },
                  { 49, "Destination", 0, 68, box, R (22, 34, 113, 32) },
                  { 50, "Attack", 0, 110, knob, R (83, 84, 51, 58) },
                  { 51, "Decay", 0, 110, knob, R (148, 84, 51, 58) },
                  { 52, "Sustain", 0, 100, knob, R (210, 84, 51, 58) },
                  { 53, "Release", 0, 110, knob, R (272, 84, 51, 58) },
                  { 54, "Trigger Sel", 0, 13, box, R (401, 112, 86, 32) },
                  { 112, "Delay", 0, 100, knob, R (272, 18, 51, 58) },
                  { 113, "Velocity", 0, 100, knob, R (210, 18, 51, 58) } },
                2, R (332, 30, 218, 65) };

    // Control 63 passes boxWidth 77, the same as the default, and shown false. SectionPanel
    // creates it but keeps it invisible and gives it no background slice.
    p[extIn] = { "Grp_Ext_In", 'B', R (7, 458, 255, 158), { { "EXTERNAL INPUT", 9, 17 } },
                 { { 61, "Input Vol", 0, 193, knob, R (24, 22, 51, 58) },
                   { 62, "Input Mode", 0, 3, box, R (17, 100, 64, 32) },
                   { 63, "Amount", 0, 14, box, R (14, 0, 66, 77), 77, false },
                   { 114, "Amount", 0, 198, knob, R (202, 22, 51, 58) },
                   { 115, "Peak Destination", 0, 68, box, R (92, 32, 113, 32) },
                   { 116, "Amount", 0, 198, knob, R (202, 90, 51, 58) },
                   { 117, "Env Follow Dst", 0, 68, box, R (92, 100, 113, 32) } } };

    p[feedb] = { "Grp_Feedb", 'B', R (1073, 396, 89, 220), { { "FEEDBACK", 9, 17 } },
                 { { 32, "Frequency", 0, 48, knob, R (20, 24, 51, 58) },
                   { 33, "Level", 0, 100, knob, R (20, 152, 51, 58) },
                   { 34, "Grunge", 0, 1, centredSwitch, R (20, 99, 50, 33) } } };

    p[hpFlt] = { "Grp_HP_Flt", 'B', R (981, 396, 89, 220), { { "HP FILTER", 12, 17 } },
                 { { 84, "Frequency", 0, 199, knob, R (20, 88, 51, 58) } } };

    // There are no titles, so this panel's background is painted without any heading text.
    p[keyMode] = { "Grp_KeyMode", 'A', R (1424, 72, 173, 82), {},
                   { { 55, "Key Off/Xpose", 0, 73, smallFace, R (49, 45, 76, 32) },
                     { 71, "Key Mode", 0, 23, box, R (36, 11, 102, 32) } } };

    // Four titles sit over four identical columns 140 pixels apart. Each LFO's Frequency, Shape,
    // Amount and Destination controls repeat at x offsets 19, 159, 299 and 439, under titles at
    // 58, 198, 338 and 478.
    p[lfo] = { "Grp_LFO", 'A', R (579, 0, 568, 154),
               { { "LFO 1", 58, 17 }, { "LFO 2", 198, 17 }, { "LFO 3", 338, 17 }, { "LFO 4", 478, 17 } },
               { { 40, "Frequency", 0, 160, knob, R (19, 18, 51, 58) },
                 { 41, "Shape", 0, 4, box, R (19, 81, 113, 32) },
                 { 42, "Amount", 0, 200, knob, R (82, 18, 51, 58) },
                 { 43, "Destination", 0, 68, box, R (19, 117, 113, 32) },
                 { 44, "Frequency", 0, 160, knob, R (159, 18, 51, 58) },
                 { 45, "Shape", 0, 4, box, R (159, 81, 113, 32) },
                 { 46, "Amount", 0, 200, knob, R (222, 18, 51, 58) },
                 { 47, "Destination", 0, 68, box, R (159, 117, 113, 32) },
                 { 104, "Frequency", 0, 160, knob, R (299, 18, 51, 58) },
                 { 105, "Shape", 0, 4, box, R (299, 81, 113, 32) },
                 { 106, "Amount", 0, 200, knob, R (362, 18, 51, 58) },
                 { 107, "Destination", 0, 68, box, R (299, 117, 113, 32) },
                 { 108, "Frequency", 0, 160, knob, R (439, 18, 51, 58) },
                 { 109, "Shape", 0, 4, box, R (439, 81, 113, 32) },
                 { 110, "Amount", 0, 200, knob, R (502, 18, 51, 58) },
                 { 111, "Destination", 0, 68, box, R (439, 117, 113, 32) } } };

    // The Attack to Release ids 18 to 21 are the ones envelopes() lists for graph id 1, given at
    // the end of this entry. The knobs here are 62 wide rather than the usual 51.
    p[lowPassFlt] = { "Grp_LowPassFlt", 'B', R (345, 396, 378, 220), { { "LOW PASS FILTER", 9, 17 } },
                      { { 16, "Frequency", 0, 164, knob, R (65, 24, 62, 58) },
                        { 17, "Env Amt", 0, 198, knob, R (189, 24, 62, 58) },
                        { 18, "Attack", 0, 110, knob, R (3, 152, 62, 58) },
                        { 19, "Decay", 0, 110, knob, R (65, 152, 62, 58) },
                        { 20, "Sustain", 0, 100, knob, R (127, 152, 62, 58) },
                        { 21, "Release", 0, 110, knob, R (189, 152, 62, 58) },
                        { 22, "Resonance", 0, 100, knob, R (127, 24, 62, 58) },
                        { 23, "Key Amt", 0, 100, knob, R (313, 24, 62, 58) },
                        { 80, "4 Pole", 0, 1, centredSwitch, R (3, 31, 77, 33) },
                        { 81, "Velocity", 0, 100, knob, R (251, 24, 62, 58) },
                        { 82, "Audio Mod", 0, 100, knob, R (251, 152, 62, 58) },
                        { 83, "L/R Split", 0, 100, knob, R (313, 152, 62, 58) } },
                      1, R (82, 85, 218, 65) };

    p[mod] = { "Grp_Mod", 'A', R (703, 160, 372, 220), { { "MODULATORS", 13, 17 } },
               { { 85, "Mod 1 Source", 0, 24, box, R (13, 27, 114, 32) },
                 { 86, "Amount", 0, 198, knob, R (133, 41, 51, 58) },
                 { 87, "Mod 1 Destination", 0, 68, box, R (13, 70, 114, 32) },
                 { 90, "Mod 2 Source", 0, 24, box, R (13, 136, 114, 32) },
                 { 91, "Amount", 0, 198, knob, R (133, 150, 51, 58) },
                 { 92, "Mod 2 Destination", 0, 68, box, R (13, 179, 114, 32) },
                 { 93, "Mod 3 Source", 0, 24, box, R (197, 27, 114, 32) },
                 { 94, "Amount", 0, 198, knob, R (316, 41, 51, 58) },
                 { 95, "Mod 3 Destination", 0, 68, box, R (197, 70, 114, 32) },
                 { 96, "Mod 4 Source", 0, 24, box, R (197, 136, 114, 32) },
                 { 97, "Amount", 0, 198, knob, R (316, 150, 51, 58) },
                 { 98, "Mod 4 Destination", 0, 68, box, R (197, 179, 114, 32) } } };

    p[noise] = { "Grp_Noise", 'B', R (265, 506, 69, 110), { { "NOISE", 14, 17 } },
                 { { 60, "Level", 0, 100, knob, R (10, 33, 51, 58) } } };

    // The number titles at y 50, 113, 176 and 239 label the four oscillator rows, whose controls
    // start at y 26, 88, 150 and 212. Controls 10 and 14 use the face style with range 0 to 127,
    // where the first two oscillators use knobs with 0 to 102. OSC Slop passes a boxWidth of 24.
    p[osc] = { "Grp_Osc", 'B', R (7, 160, 330, 279),
               { { "OSCILLATORS", 9, 17 }, { "1", 13, 50 }, { "2", 13, 113 }, { "3", 13, 176 }, { "4", 13, 239 } },
               { { 0, "Frequency", 0, 120, knob, R (24, 26, 51, 58) },
                 { 1, "Fine Tune", 0, 100, knob, R (86, 26, 51, 58) },
                 { 2, "Shape/PW", 0, 102, knob, R (148, 26, 51, 58) },
                 { 3, "Level", 0, 100, knob, R (210, 26, 51, 58) },
                 { 4, "Frequency", 0, 120, knob, R (24, 88, 51, 58) },
                 { 5, "Fine Tune", 0, 100, knob, R (86, 88, 51, 58) },
                 { 6, "Shape/PW", 0, 102, knob, R (148, 88, 51, 58) },
                 { 7, "Level", 0, 100, knob, R (210, 88, 51, 58) },
                 { 8, "Frequency", 0, 120, knob, R (24, 150, 51, 58) },
                 { 9, "Fine Tune", 0, 100, knob, R (86, 150, 51, 58) },
                 { 10, "Shape/PW", 0, 127, face, R (146, 150, 62, 62) },
                 { 11, "Level", 0, 100, knob, R (210, 150, 51, 58) },
                 { 12, "Frequency", 0, 120, knob, R (24, 212, 51, 58) },
                 { 13, "Fine Tune", 0, 100, knob, R (86, 212, 51, 58) },
                 { 14, "Shape/PW", 0, 127, face, R (146, 212, 62, 62) },
                 { 15, "Level", 0, 100, knob, R (210, 212, 51, 58) },
                 { 64, "Glide", 0, 200, knob, R (272, 26, 51, 58) },
                 { 65, "Sync", 0, 1, leftSwitch, R (119, 6, 60, 20) },
                 { 68, "Glide", 0, 200, knob, R (272, 88, 51, 58) },
                 { 69, "OSC Slop", 0, 5, narrowBox, R (191, 7, 80, 18), 24 },
                 { 72, "Glide", 0, 200, knob, R (272, 150, 51, 58) },
                 { 76, "Glide", 0, 200, knob, R (272, 212, 51, 58) } } };

    p[osc34Mods] = { "Grp_Osc3_4_Mods", 'A', R (1079, 160, 139, 220), { { "OSC 3 AND 4 MODS", 9, 17 } },
                     { { 73, "FM 4->3", 0, 100, knob, R (10, 26, 55, 58) },
                       { 74, "Shape Seq", 0, 4, knob, R (75, 26, 55, 58) },
                       { 75, "RM 4->3", 0, 100, knob, R (10, 150, 55, 58) },
                       { 77, "FM 3->4", 0, 100, knob, R (10, 88, 55, 58) },
                       { 78, "Shape Seq", 0, 4, knob, R (75, 88, 55, 58) },
                       { 79, "RM 3->4", 0, 100, knob, R (75, 150, 55, 58) } } };

    p[outHack] = { "Grp_Out_Hack", 'B', R (1512, 396, 85, 109), { { "OUT HACK", 9, 17 } },
                   { { 39, "Out Hack Amt", 0, 14, knob, R (17, 32, 51, 58) } } };

    p[out] = { "Grp_Out", 'B', R (1512, 507, 85, 109), { { "OUTPUT", 15, 17 } },
               { { 31, "Volume", 0, 100, knob, R (18, 31, 51, 58) } } };

    // This is the only panel with hasSeqButton set; -1 and an empty rectangle keep it without an
    // envelope graph. SectionPanel places the button at seqButtonArea. Tempo is the only control
    // in any panel whose minimum is not 0.
    p[seq] = { "Grp_Seq", 'A', R (1150, 0, 271, 154), { { "TEMPO", 39, 48 } },
               { { 56, "Seq 1 Destination", 0, 75, box, R (129, 9, 128, 32) },
                 { 57, "Seq 2 Destination", 0, 75, box, R (129, 45, 128, 32) },
                 { 58, "Seq 3 Destination", 0, 75, box, R (129, 81, 128, 32) },
                 { 59, "Seq 4 Destination", 0, 75, box, R (129, 117, 128, 32) },
                 { 66, "Tempo", 30, 250, knob, R (36, 52, 51, 58) },
                 { 67, "Clock Divide", 0, 12, box, R (35, 117, 67, 32) } },
               -1, {}, true };
    return p;
}
} // namespace

// The static is built on the first call, and C++ guarantees that initialisation runs once even
// across threads. Later calls return the same array, so references into it stay valid until the
// program ends.
const std::array<Panel, numPanels>& panels()
{
    static const auto table = makePanels();
    return table;
}

// Each entry's id equals the envelopeId of the panel it names, and its params are in attack,
// decay, sustain, release order. The valueIndex that envelopeOf reports is a position in that
// order.
const std::array<Envelope, 3>& envelopes()
{
    static const std::array<Envelope, 3> table { { { 0, amp, { 26, 27, 28, 29 } },
                                                   { 1, lowPassFlt, { 18, 19, 20, 21 } },
                                                   { 2, env3, { 50, 51, 52, 53 } } } };
    return table;
}

// This is a linear scan over three envelopes of four ids each. For paramId 52 it stops at the env3
// entry with valueIndex 2, the sustain slot. When nothing matches it returns nullptr and leaves
// valueIndex as the caller passed it, so the pointer must be tested before valueIndex is read.
const Envelope* envelopeOf (int paramId, int& valueIndex)
{
    for (const auto& e : envelopes())
        for (int i = 0; i < 4; ++i)
            if (e.params[(size_t) i] == paramId)
            {
                valueIndex = i;
                return &e;
            }
    return nullptr;
}
} // namespace PanelTables
