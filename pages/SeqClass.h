#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// How a drag sets steps: the pressed step follows the pointer's height (sliders), or every step
// the pointer crosses takes its height (pen).
enum class SeqDrawMode { sliders = 0, pen = 1 };

// editAll: a track of the four-track view; editSingle: the enlarged track of the single-track
// view; thumbnail: the small tracks above it, which only report a click.
enum class SeqViewMode { editAll = 0, editSingle = 1, thumbnail = 2 };

// One edit of a track, for its page: the index is 128 + step (the page adds 16 × track).
struct SeqTrackEvent
{
    int code;
    int index;
    int value;
};

// The editor of one 16-step track of the synthesizer's step sequencer. It never applies an edit
// itself: presses, drags and the wheel queue events and send a change message; the page turns them
// into host values, and the values come back through setStep and setSteps. Message thread only.
class SeqClass : public juce::Component,
                 public juce::ChangeBroadcaster,
                 public juce::Timer
{
public:
    explicit SeqClass (int track);
    ~SeqClass() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;

    static constexpr int numSteps = 16;
    static constexpr int stepReset = 101;   // "RST"
    static constexpr int stepOff = 102;     // "OFF", first track only
    static constexpr int stepValue = 68;
    static constexpr int trackClicked = 69;
    static constexpr int releaseDelayMs = 30;

    // Shows a value from the edit buffer (clamped); repaints only its column.
    void setStep (int step, int value);

    // Shows the 16 bytes of a track (missing bytes as 0, each clamped); repaints the track.
    void setSteps (const juce::Array<juce::uint8>& bytes);

    // Reports a click on the track, as a press on a thumbnail does.
    void queueTrackClick();

    // Everything queued since the last take, oldest first; the queue is empty afterwards.
    juce::Array<SeqTrackEvent> takeEvents();

    // Stores the scale and places the track at baseBounds times it, with its derived geometry.
    void applyScale (float newScale);

    // Step k when k × columnWidth < x < (k + 1) × columnWidth, else -1.
    int columnAt (int x) const;

    // The step value (0 to 100) a pointer at height y stands for.
    int valueAt (int y) const;

    // Text of a value as a quarter-tone note name: "C", "C+", "C#" … with the octave (47 "B+1").
    static juce::String noteName (int value);

    int shownValue (int step) const   { return shownValues[(size_t) step]; }
    int editValue (int step) const    { return editValues[(size_t) step]; }
    int getTrack() const              { return track; }
    int getStepMaximum() const        { return stepMaximum; }
    int getColumnWidth() const        { return columnWidth; }

    // Written by the page.
    SeqDrawMode drawMode = SeqDrawMode::sliders;
    bool quantize = false;
    bool noteDisplay = false;
    SeqViewMode viewMode = SeqViewMode::editAll;
    juce::Rectangle<int> baseBounds;

private:
    using Steps = std::array<int, numSteps>;

    // Clamps and (with quantize) evens a proposed value into the list; false when it was unchanged.
    bool setValueIn (Steps& values, int step, int value);
    int fitted (int value) const;   // clamped and, with quantize, evened
    void setEditValue (int step, int value);
    void setShownValue (int step, int value);
    void followShownValue (int step);
    void toggleCode (int step);
    void repaintColumn (int step);
    int dragValue (const juce::MouseEvent&);   // what a drag to the event's point proposes, fitted

    // Host gestures stay balanced: a begin only for a step without an open one, an end only for an
    // open one.
    void queueEvent (int code, int step, int value);
    void beginGesture (int step);
    void endGesture();              // every open step, and stops the release timer
    void endGesture (int step);

    void paintGrid (juce::Graphics&) const;
    void paintStep (juce::Graphics&, int step) const;
    void paintStepButton (juce::Graphics&, int step, int barWidth, int labelHeight) const;
    void paintValueLabel (juce::Graphics&, juce::Rectangle<int> area, int value) const;

    const int track;
    const int stepMaximum;
    Steps shownValues {}, editValues {}, dragValues {}, savedValues {};
    std::array<bool, numSteps> gestureOpen {};
    int currentStep = -1;           // the step under the last press
    bool dragging = false;
    juce::Point<int> dragPoint;     // where the held press last was, on the screen
    // Laid out anew under a held press, the track takes the drag on from the value it holds,
    // moved by the pointer's way since, instead of the height under the pointer: the value moves
    // only with the pointer.
    juce::Rectangle<int> heldPlace; // where the track lay on the screen while held
    int heldValue = 0;              // the value the drag last came to
    bool byWay = false;             // the drag counts the pointer's way from wayStartY
    int wayStartValue = 0, wayStartY = 0;
    juce::Array<SeqTrackEvent> events;

    float scale = 1.0f;
    juce::Rectangle<float> scaledBounds;
    int columnWidth = 0;
    float hScale = 0.0f, vScale = 0.0f;
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeqClass)
};
