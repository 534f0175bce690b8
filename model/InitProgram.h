#pragma once

#include <juce_core/juce_core.h>

// The compiled-in init program and the init record built from it.
namespace InitProgram
{
    // The 192 data bytes (all sequencer steps 0).
    const juce::Array<juce::uint8>& data();

    // The data bytes followed by the name "Untitled" padded with spaces: 208 bytes.
    juce::Array<juce::uint8> record();
}
