/*
 * Picks the interface's Arial face for the platform, Liberation Sans on Linux and BSD, and builds
 * fonts from it. named sends an empty or Arial family to get.
 */
#include "widgets/ArialFont.h"

juce::String ArialFont::typefaceName()
{
   #if JUCE_LINUX || JUCE_BSD
    return "Liberation Sans";
   #else
    return "Arial";
   #endif
}

juce::Font ArialFont::get (float height, int styleFlags)
{
    return juce::Font (typefaceName(), height, styleFlags);
}

juce::Font ArialFont::named (const juce::String& family, float height, int styleFlags)
{
    if (family.isEmpty() || family.equalsIgnoreCase ("Arial"))
        return get (height, styleFlags);
    return juce::Font (family, height, styleFlags);
}
