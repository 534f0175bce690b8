#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <utility>
#include <vector>

// The voices a synthesizer still sounds after the messages, in the order given: one (channel of
// the status byte, key) for each. A note-on starts one more voice of its key; a note-off, or a
// note-on of velocity 0, ends one where one sounds and does nothing where none does.
inline std::vector<std::pair<int, int>> notesSounding (const std::vector<std::vector<juce::uint8>>& messages)
{
    std::map<std::pair<int, int>, int> voices;

    for (const auto& bytes : messages)
    {
        const auto kind = bytes[0] & 0xF0;

        if (bytes.size() != 3 || (kind != 0x80 && kind != 0x90))
            continue;

        auto& count = voices[{ bytes[0] & 0x0F, bytes[1] }];

        if (kind == 0x90 && bytes[2] > 0)
            ++count;
        else if (count > 0)
            --count;
    }

    std::vector<std::pair<int, int>> sounding;
    for (const auto& [key, count] : voices)
        sounding.insert (sounding.end(), (size_t) count, key);
    return sounding;
}
