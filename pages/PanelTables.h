#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

// What one section panel holds and where it sits: the data the panel classes are built from.
namespace PanelTables
{
struct Title
{
    const char* text;
    int x, y;   // y is the baseline, pixels at scale 1
};

struct Control
{
    int paramId;
    const char* label;
    int min, max;
    int style;                    // StsContType
    juce::Rectangle<int> area;    // inside the panel, scale 1
    int boxWidth = 77;
    bool shown = true;
};

struct Panel
{
    const char* className;
    char backgroundSet;           // 'A' or 'B' of StsResor
    juce::Rectangle<int> pageArea;   // the panel's base rectangle on the editor page
    std::vector<Title> titles;
    std::vector<Control> controls;   // in creation order
    int envelopeId = -1;          // -1: no envelope graph
    juce::Rectangle<int> envelopeArea {};
    bool hasSeqButton = false;
};

// The 18 panels in the editor page's member order.
enum Index
{
    amp, contr, delay, dist, env3, extIn, feedb, hpFlt, keyMode,
    lfo, lowPassFlt, mod, noise, osc, osc34Mods, outHack, out, seq,
    numPanels
};

const std::array<Panel, numPanels>& panels();

// The three envelope graphs: id, its panel, and its attack, decay, sustain and release parameters.
struct Envelope
{
    int id;
    Index panel;
    std::array<int, 4> params;
};

const std::array<Envelope, 3>& envelopes();

// The envelope of a parameter and which of its four values it is, or nullptr.
const Envelope* envelopeOf (int paramId, int& valueIndex);

inline const juce::Rectangle<int> seqButtonArea { 13, 9, 95, 20 };
} // namespace PanelTables
