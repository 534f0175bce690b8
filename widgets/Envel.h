#pragma once

#include "widgets/ChangeQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

// An ADSR envelope drawn as a filled outline whose three handles the user drags. It moves its own
// values while dragging and reports each change with a StsReason code; the owner applies them to
// the knobs, the host and the synthesizer. Every change is delivered as a message of its own, in
// order, with changeReason and movedValues as they were sent. Message thread only.
class Envel : public juce::Component,
              public juce::ChangeBroadcaster,
              public juce::Timer
{
public:
    Envel();
    ~Envel() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    // Recomputes the corners and the outline from the values and the scale; does not repaint.
    void rebuildPath();

    // 0 attack, 1 decay and sustain, 2 release, -1 none, for a point in the graph's pixels.
    int handleAt (int x, int y) const;

    // Delivers the changes sent so far now.
    void dispatchPendingChanges() { changes.flush(); }

    // The values a change moved, as it moved them, in the order attack, decay, sustain, release; the
    // others are empty. The owner may write the values again before the change is delivered.
    using Moved = std::array<std::optional<float>, 4>;

    int changeReason = 0;
    Moved movedValues;
    float attack = 30.0f, decay = 30.0f, sustain = 30.0f, release = 30.0f;
    int envelopeId = 0;
    float scale = 1.0f;
    bool liveRepaint = true;
    bool repaintPending = false;
    juce::Image backgroundImage;
    juce::Image overlayImage;
    juce::Path outline;
    float pointX[5] {}, pointY[5] {};
    float startValues[4] {};
    float timeScale = 0.50454545f;
    float levelScale = 0.44f;
    float graphHeight = 50.0f;
    float originX = 12.0f;
    float topY = 9.0f;
    bool dragging = false;
    int activeHandle = -1;
    int levelMax = 100;
    int timeMax = 110;
    int pressY = 0, pressX = 0;
    int lastDragX = 0, lastDragY = 0;

    static constexpr int gestureEndDelayMs = 100;

private:
    void send (int reason, const Moved& moved = {});

    // Where the press was on the screen: a drag counts from there, so a layout changed under a held
    // handle moves no value; the values move only with the pointer.
    juce::Point<int> pressOnScreen;
    bool popupPress = false;   // the press asked for the popup menu and began nothing

    ChangeQueue<Moved> changes { [this] (int reason, const Moved& moved)
                                 {
                                     changeReason = reason;
                                     movedValues = moved;
                                     sendSynchronousChangeMessage();
                                 } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Envel)
};
