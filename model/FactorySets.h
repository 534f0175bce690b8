#pragma once

#include <juce_core/juce_core.h>

// The compiled-in factory content: three bank images (1 Viroduv Desktop, 2 PolyViroduv Rack,
// 3 PolyViroduv Keyboards) and the 96 factory waveshapes. Read-only; safe from any thread.
namespace FactorySets
{
    constexpr int numSets = 3;
    constexpr int waveshapesSize = 0x6000;   // shapes 1 to 96, 128 samples of 2 bytes each

    // The BankImage of set 1 to 3, or nullptr for any other number.
    const juce::uint8* image (int set);

    // The factory-set menu's text of set 1 to 3 (with its trailing space), empty for any other number.
    juce::String menuText (int set);

    // The 24,576 bytes of waveshapes 1 to 96.
    const juce::uint8* waveshapes();
}
