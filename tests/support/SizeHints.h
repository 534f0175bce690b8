#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// What a desktop window tells the window manager about its size (its WM_NORMAL_HINTS), read from
// the X server over a connection of the test's own.
struct SizeHints
{
    std::optional<juce::Point<int>> minimum, maximum;   // present only when the window gives them
    juce::Point<int> size;                              // the size the window asked for

    juce::String toString() const;
};

// The hints of a window (a peer's native handle), or nothing when the window has none or there is
// no X server.
std::optional<SizeHints> readSizeHints (void* nativeWindow);
