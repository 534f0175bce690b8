#pragma once

#include "tests/support/PumpUntil.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WidgetTesting.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A user's mouse on a window at a point of it: the component under the point takes the events, as
// the desktop delivers them (through the window's peer when the window is on the desktop, so that
// modal dialogs block as they do for a user), then the message loop runs until what the click
// posted has been delivered.
namespace windowclick
{
// The centre of a child, in the window's coordinates: where a user aims.
inline juce::Point<int> centreOf (juce::Component& window, juce::Component& child)
{
    return window.getLocalArea (child.getParentComponent(), child.getBounds()).getCentre();
}

// True when the component under the point is part of expected (itself or one of its children).
inline bool isUnder (juce::Component& window, juce::Point<int> point, juce::Component* expected)
{
    auto* hit = window.getComponentAt (point);
    return expected != nullptr && hit != nullptr && (hit == expected || expected->isParentOf (hit));
}

// Presses at from, drags to to (when it differs) and releases there.
inline void drag (juce::Component& window, juce::Point<int> from, juce::Point<int> to,
                  juce::ModifierKeys buttons = widgettest::left)
{
    if (auto* peer = window.getPeer())
    {
        auto time = juce::Time::currentTimeMillis();
        const auto send = [&] (juce::Point<int> p, juce::ModifierKeys mods)
        {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p.toFloat(), mods,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, ++time);
        };
        send (from, {});
        send (from, buttons);
        if (to != from)
            send (to, buttons);
        send (to, buttons.withoutMouseButtons());
    }
    else if (auto* target = window.getComponentAt (from))
    {
        const auto a = target->getLocalPoint (&window, from), b = target->getLocalPoint (&window, to);
        widgettest::down (*target, a.x, a.y, buttons);
        if (to != from)
            widgettest::drag (*target, b.x, b.y, buttons);
        widgettest::up (*target, b.x, b.y, buttons);
    }
    pumpMessages (60);
    // What the click posted has arrived, however slow the machine: a control's change message, the
    // page's it set off, the window's.
    EXPECT_TRUE (pumpUntilChainDelivered (3));
}

inline void click (juce::Component& window, juce::Point<int> point, juce::ModifierKeys buttons = widgettest::left)
{
    drag (window, point, point, buttons);
}
} // namespace windowclick
