#pragma once

#include <juce_graphics/juce_graphics.h>

// Another zlib may pack the same pixels into other bytes; then the decoded pixels decide. Bytes
// that are no picture are never the same as anything.
inline bool samePicture (const juce::MemoryBlock& existing, const juce::MemoryBlock& drawn)
{
    const auto a = juce::PNGImageFormat::loadFrom (existing.getData(), existing.getSize());
    const auto b = juce::PNGImageFormat::loadFrom (drawn.getData(), drawn.getSize());
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds() || a.hasAlphaChannel() != b.hasAlphaChannel())
        return false;
    for (int y = 0; y < b.getHeight(); ++y)
        for (int x = 0; x < b.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
