/*
 * Turns a track's queued events into readable lines for comparing in tests, with the step taken as
 * the event's index less 128.
 */
#pragma once

#include "pages/SeqClass.h"

// A track's queued events as lines: "begin 5", "value 5=60", "end 5", "track clicked" (step = index - 128).
inline juce::StringArray describeTrackEvents (const juce::Array<SeqTrackEvent>& events)
{
    juce::StringArray lines;
    for (const auto& e : events)
    {
        const auto step = juce::String (e.index - 128);
        switch (e.code)
        {
            case 67: lines.add ("begin " + step); break;
            case 66: lines.add ("end " + step); break;
            case 68: lines.add ("value " + step + "=" + juce::String (e.value)); break;
            case 69: lines.add ("track clicked"); break;
            // Other codes still show as their number, so an unexpected event is not dropped.
            default: lines.add ("code " + juce::String (e.code)); break;
        }
    }
    return lines;
}
