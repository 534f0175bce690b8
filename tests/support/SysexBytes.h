#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Received messages as the synthesizer frames them: header, command, data, F7.
inline std::vector<juce::uint8> synthMessage (std::initializer_list<juce::uint8> commandAndData,
                                              int fillerBytes = 0, juce::uint8 filler = 0)
{
    std::vector<juce::uint8> bytes { 0xF0, 0x01, 0x20, 0x01 };
    bytes.insert (bytes.end(), commandAndData.begin(), commandAndData.end());
    bytes.insert (bytes.end(), (size_t) fillerBytes, filler);
    bytes.push_back (0xF7);
    return bytes;
}
