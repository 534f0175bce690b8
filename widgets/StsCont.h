#pragma once

#include "widgets/ChangeQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

struct WaveBank;

// Why a control sent a change message (in changeReason while the message is delivered).
namespace StsReason
{
enum : int
{
    valueDragged = 1,
    toggleClicked = 64,
    wheelStep = 65,
    gestureEnd = 66,
    gestureBegin = 67,
    valueMenu = 99,
    popupRequest = 100
};
}

// The looks and gestures of StsCont (its controlType).
namespace StsContType
{
enum : int
{
    valueBox = 0,
    switchLeft = 1,
    knob = 3,
    faceBox = 10,
    faceBoxSmall = 11,
    switchCentred = 101,
    valueBox2 = 102
};
}

// The parameter control behind every knob, value box, switch and waveshape box of the pages. It
// never applies an edit itself: it stores a reason and a proposed value and sends a change message;
// the owner writes the accepted value back with setValue. Every change is delivered as a message of
// its own, in order, with changeReason and newValue as they were sent. Message thread only.
class StsCont : public juce::Component,
                public juce::ChangeBroadcaster,
                public juce::Timer
{
public:
    StsCont();
    ~StsCont() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;

    // Binds the control to a parameter and loads its type's pictures; sets the value to 0.
    void setup (int paramId, const juce::String& name, int min, int max, int type, int spare, int boxWidth);

    // Clamps and shows a value with its text; an unchanged value changes nothing (not even the text).
    void setValue (int value, const juce::String& text);

    // Keeps a private copy of the source's top-left part, the control's current size, as background.
    void setBackground (const juce::Image& source);

    // Delivers the changes sent so far now.
    void dispatchPendingChanges() { changes.flush(); }

    // The 62 x 26 preview of waveshape value + 1 over the backdrop (bytes past the data read as 0).
    static juce::Image makeWaveThumbnail (const juce::Array<juce::uint8>& waveData,
                                          const juce::Image& backdrop, int value);

    int changeReason = 0;
    WaveBank* waveBank = nullptr;
    bool hasBackground = false;
    bool fillBackground = false;
    juce::Image backgroundImage;
    juce::Colour fillColour;
    int spare = 0;
    int currentValue = -1;
    int paramId = 0;
    int newValue = 0;
    int minValue = 0, maxValue = 0;
    juce::String name;
    juce::Rectangle<float> layoutBounds;
    juce::Image knobImage;
    juce::Image boxImage, boxEndImage, boxOverlayImage;
    juce::Image waveBoxOverlayImage;
    juce::Image switchImage;
    int dragStartValue = 0;
    int baseWidth = 0, baseHeight = 0;
    bool liveRepaint = true;
    bool repaintPending = false;
    int controlType = 0;
    int boxWidth = 0;
    juce::String valueText;
    bool dragging = false;
    bool clickArmed = false;
    int knobFrame = 0;
    int mouseDownY = 0, mouseDownX = 0;
    int knobRange = 0;
    float scale = 1.0f;

    static constexpr int gestureEndDelayMs = 100;
    static constexpr float minimumTextScale = 0.7f;   // narrowest squeeze of a caption that is too wide

private:
    int scaled (float v) const { return (int) (v * scale); }
    juce::Rectangle<float> scaledRect (float x, float y, float w, float h) const;
    void drawRegion (juce::Graphics&, const juce::Image&, int sx, int sw, int sh,
                     float x, float y, float w, float h) const;
    void drawText (juce::Graphics&, const juce::String&, float height, juce::Colour,
                   juce::Rectangle<float> unscaled, juce::Justification) const;
    void send (int reason);
    void toggle();
    int dragSteps() const;                  // steps the pointer has moved since the press
    void propose (int value, int reason);
    void proposeDragValue (int value, int reason);   // only a value that differs from the last proposal
    void wheelDuringDrag (int direction);

    int dragX = 0, dragY = 0;               // the last drag's distance from the press
    // Where the press was on the screen: a drag counts from there, so a layout changed under a held
    // press moves no value; the value moves only with the pointer.
    juce::Point<int> pressOnScreen;
    bool popupPress = false;                // the press asked for the popup menu and began nothing
    int proposedValue = 0;                  // the last value proposed, or shown since
    ChangeQueue<int> changes { [this] (int reason, int value)
                               {
                                   changeReason = reason;
                                   newValue = value;
                                   sendSynchronousChangeMessage();
                               } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StsCont)
};
