#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

// The smallest and largest size the window system lets a user give a window by its edges (the
// size hints its peer gave the X server).
std::pair<juce::Point<int>, juce::Point<int>> windowSystemLimits (juce::ComponentPeer& peer);
