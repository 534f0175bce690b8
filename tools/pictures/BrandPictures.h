#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <string>

// Adds one picture: file name, width, height, alpha channel, and how to draw it.
using AddPicture = std::function<void (std::string, int, int, bool, std::function<void (juce::Graphics&, int, int)>)>;

// The bank page's emblem, lettering and wordmark and the about box's box and logo: our own marks,
// with no text in them.
void addBrandPictures (const AddPicture& add);
