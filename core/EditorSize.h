#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

// The size the editor first opens at, chosen by the width of the display's user area; the full
// layout size when there is no display.
juce::Point<int> editorSizeForDisplayWidth (std::optional<int> userAreaWidth);
