#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>

// The port file "rirerivuzu.dat": three port names as UTF-8, each followed by its own marker
// byte (0x0F, 0x10, 0x11). Pure functions over bytes.
namespace PortFile
{
    constexpr juce::uint8 markers[] { 0x0F, 0x10, 0x11 };

    // A file shorter than this is written anew from the names in memory.
    constexpr size_t shortestReadable = 3;

    // The file's bytes; a name the array lacks counts as empty.
    juce::MemoryBlock write (const juce::StringArray& names);

    // The input and output names: the bytes before the last 0x0F and those between it and the
    // last 0x10, each up to its first zero byte. Nothing when either marker is missing, the
    // first name is empty or the markers are out of order.
    std::optional<std::pair<juce::String, juce::String>> read (const void* data, size_t size);
}
