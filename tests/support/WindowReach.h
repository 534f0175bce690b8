/*
 * Finds controls a person could not click in a window by walking the component tree from a root.
 * Components of the listed widget types count as controls. Each showing control must lie wholly
 * inside the window, and the window's hit test at its centre must land on it or one of its
 * children. describe gives each fault a line naming the type, any caption or name, and the screen
 * bounds.
 */
#pragma once

#include "pages/SeqClass.h"
#include "widgets/Check_But.h"
#include "widgets/Envel.h"
#include "widgets/LCD_Comp.h"
#include "widgets/OctaveKeyClass.h"
#include "widgets/RateSlider.h"
#include "widgets/RenameCnt.h"
#include "widgets/StsBut.h"
#include "widgets/StsCont.h"
#include "widgets/StsGrid.h"
#include "widgets/StsLabel.h"
#include "widgets/SwitchLED.h"
#include "widgets/VelIndClass.h"
#include "widgets/WheelCnt.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Whether a person can reach every control a page or dialog shows in its window.
namespace windowreach
{
// Check_But and RateSlider count only in builds with VORLAN_MIDI_SYNC.
inline bool isControl (juce::Component& c)
{
#if VORLAN_MIDI_SYNC
    if (dynamic_cast<Check_But*> (&c) != nullptr || dynamic_cast<RateSlider*> (&c) != nullptr)
        return true;
#endif
    return dynamic_cast<StsBut*> (&c) != nullptr || dynamic_cast<SwitchLED*> (&c) != nullptr
        || dynamic_cast<StsCont*> (&c) != nullptr || dynamic_cast<StsGrid*> (&c) != nullptr
        || dynamic_cast<LCD_Comp*> (&c) != nullptr || dynamic_cast<RenameCnt*> (&c) != nullptr
        || dynamic_cast<StsLabel*> (&c) != nullptr || dynamic_cast<SeqClass*> (&c) != nullptr
        || dynamic_cast<WheelCnt*> (&c) != nullptr || dynamic_cast<VelIndClass*> (&c) != nullptr
        || dynamic_cast<OctaveKeyClass*> (&c) != nullptr || dynamic_cast<Envel*> (&c) != nullptr;
}

// Only buttons and StsCont controls add a quoted caption or name; the type name is whatever the
// implementation's typeid gives.
inline juce::String describe (juce::Component& c)
{
    juce::String text;
    if (auto* button = dynamic_cast<StsBut*> (&c))
        text = " \"" + button->caption + "\"";
    else if (auto* control = dynamic_cast<StsCont*> (&c))
        text = " \"" + control->name + "\"";
    return juce::String (typeid (c).name()) + text + " at " + c.getScreenBounds().toString();
}

// Every showing control under root that lies partly outside the window, or whose centre a click
// would not reach because another component lies there; one line each.
inline juce::StringArray unreachableControls (juce::Component& window, juce::Component& root)
{
    juce::StringArray faults;
    const auto area = window.getLocalBounds();

    // Held in std::function so that the lambda can call itself.
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        // A hidden component ends the walk of its whole subtree.
        if (! c.isShowing())
            return;

        // A control of empty size is neither checked nor descended into.
        if (isControl (c) && ! c.getBounds().isEmpty())
        {
            const auto bounds = window.getLocalArea (c.getParentComponent(), c.getBounds());
            auto* hit = window.getComponentAt (bounds.getCentre());
            // A control partly outside is reported only as outside, never also as covered.
            if (! area.contains (bounds))
                faults.add ("outside the window: " + describe (c));
            else if (hit != &c && ! c.isParentOf (hit))
                faults.add ("covered by " + (hit != nullptr ? describe (*hit) : juce::String ("nothing")) + ": "
                            + describe (c));
            // A control's children are not visited, so the outer control alone answers for them.
            return;
        }

        for (auto* child : c.getChildren())
            visit (*child);
    };

    visit (root);
    return faults;
}
} // namespace windowreach
