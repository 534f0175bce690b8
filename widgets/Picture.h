#pragma once

#include <juce_graphics/juce_graphics.h>

// A picture compiled into the program: decoded once, then shared through the framework's image cache.
inline juce::Image picture (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}
