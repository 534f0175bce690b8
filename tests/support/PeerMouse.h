#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// The mouse as the window system delivers it: events go to the window's peer, which hands them to
// whatever component lies at the point, so a component in front or a listener never registered
// shows. Nothing here pumps the message loop: each call is one event of one loop turn.
class PeerMouse
{
public:
    explicit PeerMouse (juce::Component& shownWindow) : window (shownWindow) {}

    // The window point over a point of the target; fails the test when something else lies there.
    juce::Point<float> over (juce::Component& target, juce::Point<int> local) const
    {
        const auto point = window.getLocalPoint (&target, local);
        EXPECT_EQ (window.getComponentAt (point), &target) << "at " << point.toString();
        return point.toFloat();
    }

    // buttons: the mouse buttons held and keys down, the left button alone by default.
    void press (juce::Point<float> p, int buttons = juce::ModifierKeys::leftButtonModifier) { send (p, buttons); }
    void drag (juce::Point<float> p)    { send (p, juce::ModifierKeys::leftButtonModifier); }
    void release (juce::Point<float> p) { send (p, 0); }

    void wheel (juce::Point<float> p, float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, p, now(), details);
    }

private:
    juce::ComponentPeer& peer() const { return *window.getPeer(); }
    static juce::int64 now() { return juce::Time::currentTimeMillis(); }

    void send (juce::Point<float> p, int buttons)
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (buttons);
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p,
                                 juce::ModifierKeys::currentModifiers,
                                 juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation, now());
    }

    juce::Component& window;
};
