/*
 * Turns raw parameter values into display text and offers them as popup value menus.
 * getParameterText sends each text type to one of the per-kind formatters, and every list-based
 * formatter falls back to the plain decimal outside its list. getGlobalText does the same for
 * global settings by index. buildValueMenu lists each value's text under id value + 1.
 * showValueMenu shows that menu asynchronously with its own look-and-feel and maps the result back
 * through valueOfMenuResult.
 */
#include "model/ParDes.h"

#include <array>
#include <initializer_list>

namespace
{
using Texts = std::initializer_list<const char*>;

juce::String decimal (int value)                 { return juce::String (value); }
// The signed offset from a centre value; e.g. centred (37, 50) gives "-13".
juce::String centred (int value, int centre)     { return juce::String (value - centre); }

// Entry `value - first` of a list, or the decimal form outside it.
juce::String fromList (Texts list, int value, int first = 0)
{
    // first lets a list start above 0: with first 151, value 153 picks entry 2.
    const auto index = value - first;

    if (index < 0 || index >= (int) list.size())
        return decimal (value);

    // initializer_list has no operator[], so the entry is reached through its begin pointer.
    return list.begin()[index];
}

// A linear scan; the dispatch lists below hold at most 16 types.
bool isOneOf (int type, std::initializer_list<int> types)
{
    for (auto t : types)
        if (t == type)
            return true;

    return false;
}

// In each list the position is the parameter value it names, and values beyond the end show as
// numbers.
const Texts outputPans { "L<<>>R", "L<>R", "L-R", "MONO", "R-L", "R<>L", "R<<>>L" };
const Texts lfoShapes  { "Triangle", "Reverse Sawtooth", "Sawtooth", "Square", "Random" };
const Texts offOn      { "OFF", "ON" };
const Texts triggers   { "Seq/MIDI", "Sequencer", "MIDI", "MIDI Reset", "MIDI Gate", "MIDI G/R",
                         "Ext In", "Ext In Reset", "Ext In Gate", "Ext In G/R", "MIDI Seq 1",
                         "MIDI Seq 1R", "Ext In Sq S", "MIDI Sq SP" };
const Texts inputModes { "Stereo", "Left", "Right", "Split" };
const Texts keyModes   { "Low Note", "Low Note RT", "High Note", "High Note RT", "Last Note",
                         "Last Note RT", "Mono Low", "Mono Low RT", "Mono Hi", "Mono Hi RT",
                         "Mono Last", "Mono Last RT", "Uni 1 Low", "Uni 1 Low RT", "Uni 1 Hi",
                         "Uni 1 Hi RT", "Uni 1 Last", "Uni 1 Last RT", "Uni 2 Low", "Uni 2 Low RT",
                         "Uni 2 Hi", "Uni 2 Hi RT", "Uni 2 Last", "Uni 2 Last RT" };
const Texts shapeSeqs  { "OFF", "Seq 1", "Seq 2", "Seq 3", "Seq 4" };
const Texts filterPoles { "2 P", "4 P" };
const Texts envCurves  { "Expon", "Linear" };

// 0 and 37 are tested before the range, so 37 shows "----" rather than 0; 1 shows -36 and 73 shows
// 36.
juce::String keyOffText (int value)
{
    if (value == 0)   return "No MIDI";
    if (value == 37)  return "----";
    if (value >= 1 && value <= 73) return centred (value, 37);
    return decimal (value);
}

juce::String lfoAmountText (int value)
{
    // Values above 100 get an "s" prefix; e.g. 150 shows as "s150".
    return value <= 100 ? decimal (value) : "s" + decimal (value);
}
}

juce::String ParDes::getParameterText (int textType, int value)
{
    // Types outside 0 to 127, such as the sequencer-step type, are shown plainly before any
    // dispatch.
    if (textType < 0 || textType > 127)
        return decimal (value);

    const auto t = textType;

    // The tests run in order and the first match wins; types named by no test fall through to the
    // decimal at the end.
    if (isOneOf (t, { 0, 4, 8, 12 }))         return getNoteText (value);
    // Centred on 50: value 0 shows -50 and 100 shows 50.
    if (isOneOf (t, { 1, 5, 9, 13 }))         return centred (value, 50);
    if (isOneOf (t, { 2, 6 }))                return getOscShapeText (value);
    if (isOneOf (t, { 10, 14 }))              return getWaveshapeText (value);
    // Centred on 99, so 0 to 198 shows -99 to 99.
    if (isOneOf (t, { 17, 48, 86, 91, 94, 97, 114, 116, 118, 120, 122, 124, 126 }))
        return centred (value, 99);
    if (t == 30)                              return fromList (outputPans, value);
    if (isOneOf (t, { 34, 65 }))              return fromList (offOn, value);
    if (isOneOf (t, { 35, 99, 101 }))         return getDelayTimeText (value);
    if (isOneOf (t, { 40, 44, 104, 108 }))    return getLfoFrequencyText (value);
    if (isOneOf (t, { 41, 45, 105, 109 }))    return fromList (lfoShapes, value);
    if (isOneOf (t, { 42, 46, 106, 110 }))    return lfoAmountText (value);
    // All these types take a destination index into the same modulation-destination list.
    if (isOneOf (t, { 43, 47, 49, 87, 92, 95, 98, 107, 111, 115, 117, 119, 121, 123, 125, 127 }))
        return getModDestinationText (value);
    if (t == 54)                              return fromList (triggers, value);
    if (t == 55)                              return keyOffText (value);
    if (isOneOf (t, { 56, 57, 58, 59 }))      return getSeqDestinationText (value);
    if (t == 62)                              return fromList (inputModes, value);
    if (isOneOf (t, { 64, 68, 72, 76 }))      return getGlideText (value);
    if (t == 66)                              return decimal (value) + " BPM";
    if (t == 67)                              return getClockDivideText (value);
    if (t == 71)                              return fromList (keyModes, value);
    if (isOneOf (t, { 74, 78 }))              return fromList (shapeSeqs, value);
    if (t == 80)                              return fromList (filterPoles, value);
    if (isOneOf (t, { 84, 103 }))             return getOutInText (value);
    if (isOneOf (t, { 85, 90, 93, 96 }))      return getModSourceText (value);
    if (t == 88)                              return fromList (envCurves, value);

    return decimal (value);
}

juce::String ParDes::getNoteText (int value)
{
    static constexpr std::array<const char*, 12> names { "C", "C#", "D", "D#", "E", "F",
                                                         "F#", "G", "G#", "A", "A#", "B" };
    // Out-of-range values are shown plainly, so indexing names always stays within its 12 entries.
    if (value < 0 || value > 127)
        return decimal (value);

    // Octave numbering puts note 0 at C-2; e.g. 60 gives 60 % 12 = 0, "C", and 60 / 12 − 2 = 3, so
    // "C3".
    return juce::String (names[(size_t) (value % 12)]) + decimal (value / 12 - 2);
}

juce::String ParDes::getOscShapeText (int value)
{
    if (value >= 0 && value <= 2)
        return fromList ({ "Saw", "TRI", "MIX" }, value);

    // From 3 on, the shape is a pulse shown as value − 3; e.g. 53 gives "P-50".
    return "P-" + decimal (value - 3);
}

juce::String ParDes::getWaveshapeText (int value)
{
    // 0 to 95 show as R-1 to R-96, and 96 upward as U-1, U-2 and so on.
    return value <= 95 ? "R-" + decimal (value + 1) : "U-" + decimal (value - 95);
}

juce::String ParDes::getDelayTimeText (int value)
{
    // Only 151 to 166 have names; lower delay times show as their number.
    return fromList ({ "s32", "s16", "s 8", "s 4", "s 2", "s 1", "st2", "st4", "st8", "s16",
                       "s 6", "s 3", "s15", "s05", "st3", "st6" },
                     value, 151);
}

juce::String ParDes::getLfoFrequencyText (int value)
{
    // Only 151 to 160 have names; lower frequencies show as their number.
    return fromList ({ "Seq/32", "Seq/16", "Seq/8", "seq/4", "Seq/2", "1C/st", "2C/st", "4C/st",
                       "8C/st", "16C/st" },
                     value, 151);
}

juce::String ParDes::getGlideText (int value)
{
    // 0 to 100 show plainly, 101 to 199 show as F2 to F100 (101 − 99 = 2), and 200 shows as OFF.
    if (value <= 100)  return decimal (value);
    if (value <= 199)  return "F" + decimal (value - 99);
    if (value == 200)  return "OFF";
    return decimal (value);
}

juce::String ParDes::getOutInText (int value)
{
    // Below 100 the text is the number plus OUT; from 100 it is the number minus 100 plus IN, e.g.
    // 103 gives "3 IN".
    return value <= 99 ? decimal (value) + " OUT" : decimal (value - 100) + " IN";
}

juce::String ParDes::getClockDivideText (int value)
{
    // Values 0 to 12 have names; higher values show as numbers.
    return fromList ({ "1/2n", "1/4n", "8n", "8n1/2s", "8n1s", "8nt", "16n", "16n1/2s", "16n1s",
                       "16nt", "32n", "32nt", "64nt" },
                     value);
}

juce::String ParDes::getModDestinationText (int value)
{
    // Value 0 names no destination; the 69 entries run to "Distortion" at 68.
    return fromList ({ "- - - - -", "Osc 1 Freqency", "Osc 2 Freqency", "Osc 3 Freqency",
                       "Osc 4 Freqency", "Osc All Freqency", "Osc 1 Level", "Osc 2 Level",
                       "Osc 3 Level", "Osc 4 Level", "Osc ALL Level", "Noise Level",
                       "Ext. In Level", "Osc 1 Pulse W", "Osc 2 Pulse W", "Osc ALL Pulse W",
                       "FM 4->3", "FM 3->4", "RM 4->3", "RM 3->4", "Filter Freqency",
                       "Filter Split L/R", "Resonance", "Hi-Pass Freqency", "VCA Amount", "Pan",
                       "Feedback Freqency", "Feedback Amount", "Delay Time 1", "Delay Time 2",
                       "Delay Time 3", "Delay Time ALL", "Delay Amount 1", "Delay Amount 2",
                       "Delay Amount 3", "Delay Amount ALL", "Delay Feedback 1", "Delay Feedback 2",
                       "LFO 1 Freqency", "LFO 2 Freqency", "LFO 3 Freqency", "LFO 4 Freqency",
                       "LFO All Freqency", "LFO 1 Amount", "LFO 2 Amount", "LFO 3 Amount",
                       "LFO 4 Amount", "LFO All Amount", "Env 1 Amount", "Env 2 Amount",
                       "Env 3 Amount", "Env All Amount", "Env 1 Attack", "Env 2 Attack",
                       "Env 3 Attack", "Env All Attack", "Env 1 Decay", "Env 2 Decay",
                       "Env 3 Decay", "Env All Decay", "Env 1 Release", "Env 2 Release",
                       "Env 3 Release", "Env All Release", "Filter 1 Freqency",
                       "Filter 2 Freqency", "Filter 1 Reson", "Filter 2 Reson", "Distortion" },
                     value);
}

juce::String ParDes::getSeqDestinationText (int value)
{
    // Positions 0 to 68 name the same destinations as getModDestinationText; 69 to 75 add
    // sequencer-clock and MIDI targets.
    return fromList ({ "- - - - -", "Osc 1 Frequency", "Osc 2 Frequency", "Osc 3 Frequency",
                       "Osc 4 Frequency", "Osc All", "Osc 1 Level", "Osc 2 Level", "Osc 3 Level",
                       "Osc 4 Level", "Osc All Level", "Noise Level", "Ext. In Level",
                       "Osc 1 Pulse W", "Osc 2 Pulse W", "Osc All Pulse W", "FM 4->3", "FM 3->4",
                       "RM 4->3", "RM 3->4", "Filter Frequency", "Filter Split L/R", "Resonance",
                       "Hi-Pass Frequency", "VCA Amount", "Pan", "Feedback Freq",
                       "Feedback Amount", "Delay Time 1", "Delay Time 2", "Delay Time 3",
                       "Delay Time All", "Delay Amount 1", "Delay Amount 2", "Delay Amount 3",
                       "Delay Amount All", "Delay Feedback 1", "Delay Feedback 2",
                       "LFO 1 Frequency", "LFO 2 Frequency", "LFO 3 Frequency", "LFO 4 Frequency",
                       "LFO All Frequency", "LFO 1 Amount", "LFO 2 Amount", "LFO 3 Amount",
                       "LFO 4 Amount", "LFO All Amount", "ENV 1 Amount", "ENV 2 Amount",
                       "ENV 3 Amount", "ENV All Amount", "ENV 1 Attack", "ENV 2 Attack",
                       "ENV 3 Attack", "ENV All Attack", "ENV 1 Decay", "ENV 2 Decay",
                       "ENV 3 Decay", "ENV All Decay", "ENV 1 Release", "ENV 2 Release",
                       "ENV 3 Release", "ENV All Release", "Filter 1 Freq", "Filter 2 Freq",
                       "Filter 1 Reson", "Filter 2 Reson", "Distortion", "Seq Clk Mulitipl",
                       "MIDI Note Number", "MIDI Velocity", "MIDI Mod Wheel", "MIDI Pressure",
                       "MIDI Breath Cntr", "MIDI Foot Cntr" },
                     value);
}

juce::String ParDes::getModSourceText (int value)
{
    // Value 0 names no source; the list runs to "Osc 4" at 24.
    return fromList ({ "- - - - -", "Seq 1", "Seq 2", "Seq 3", "Seq 4", "LFO 1", "LFO 2",
                       "LFO 3", "LFO 4", "Filter Envelope", "AMP (VCA) Env", "Envelope 3",
                       "Ext. In Peak", "Ext. In Env Flw", "MIDI-Pitch Bend", "MIDI-Mod Wheel",
                       "MIDI-Pressure", "MIDI-Breath Cntr", "MIDI-Foot Cntr", "MIDI-Note Vel",
                       "MIDI-Note Number", "MIDI-Expression", "Noise", "Osc 3", "Osc 4" },
                     value);
}

//==================================================================================================
juce::String ParDes::getGlobalText (int globalIndex, int value)
{
    // Indices without a case show plainly; e.g. index 3 is centred on 36, so 36 shows 0 and 48
    // shows 12.
    switch (globalIndex)
    {
        case 3:   return centred (value, 36);
        case 4:   return decimal (value) + " BPM";
        case 5:   return getClockDivideText (value);
        case 6:
        case 8:   return fromList (offOn, value);
        case 7:   return fromList ({ "Internal", "Internal w/Send", "External", "External w/Send",
                                     "External - Sequencer", "MIDI Notes Adv Seq",
                                     "MIDI Clk In - No Start/Stop" }, value);
        case 9:   return fromList ({ "Normal MIDI", "All MIDI Echoed", "MIDI Note Echoed" }, value);
        case 10:  return decimal (value) + " dB";
        case 11:  return centred (value, 50);
        // The juce::String wrap gives both arms of ?: one type; 0 means every channel.
        case 14:  return value == 0 ? juce::String ("All Channels") : "Channel " + decimal (value);
        default:  return decimal (value);
    }
}

std::unique_ptr<juce::LookAndFeel_V2> ParDes::createMenuLookAndFeel()
{
    // Each call makes a fresh object that the caller owns: a black menu with white text and a grey
    // highlight.
    auto lookAndFeel = std::make_unique<juce::LookAndFeel_V2>();
    lookAndFeel->setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff000000));
    lookAndFeel->setColour (juce::PopupMenu::textColourId, juce::Colour (0xffffffff));
    lookAndFeel->setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xffffffff));
    lookAndFeel->setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff808080));
    lookAndFeel->setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffffffff));
    return lookAndFeel;
}

juce::PopupMenu ParDes::buildValueMenu (int paramId, int maxValue)
{
    juce::PopupMenu menu;

    // Ids start at 1 because a dismissed PopupMenu reports 0; a negative maxValue adds no items.
    for (int value = 0; value <= maxValue; ++value)
        menu.addItem (value + 1, getParameterText (paramId, value));

    return menu;
}

void ParDes::showValueMenu (juce::Component& target, int paramId, int maxValue,
                            std::function<void (int)> onChosen)
{
    auto menu = buildValueMenu (paramId, maxValue);
    // The SafePointer turns null if target is deleted before a callback runs, so onChosen is
    // skipped for a vanished component.
    juce::Component::SafePointer<juce::Component> safeTarget (&target);

    // The framework shows no window for an empty menu and would never call back: report a dismissal.
    if (menu.getNumItems() == 0)
    {
        // Posted to the message loop so onChosen runs after showValueMenu returns, as it does when
        // a menu is shown.
        juce::MessageManager::callAsync ([safeTarget, onChosen = std::move (onChosen)]
        {
            if (safeTarget != nullptr && onChosen != nullptr)
                onChosen (-1);
        });
        return;
    }

    // Made shared so the lambda below can hold a copy: std::function needs a copyable callable,
    // which a captured unique_ptr is not.
    std::shared_ptr<juce::LookAndFeel_V2> lookAndFeel = createMenuLookAndFeel();
    menu.setLookAndFeel (lookAndFeel.get());

    // The menu window is gone before this callback runs, so the look-and-feel may go with it.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
                        [lookAndFeel, safeTarget, onChosen = std::move (onChosen)] (int result)
                        {
                            // A dismissed menu gives result 0, which valueOfMenuResult maps to -1.
                            if (safeTarget != nullptr && onChosen != nullptr)
                                onChosen (valueOfMenuResult (result));
                        });
}
