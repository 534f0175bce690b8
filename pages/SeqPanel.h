#pragma once

#include "pages/HostGestures.h"
#include "pages/SeqClass.h"
#include "widgets/StsBut.h"
#include "widgets/StsCont.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class MidiCntrState;

// The step-sequencer page: the four track editors, the track destinations, tempo and clock divide.
// It turns the tracks' events and its controls' changes into host gestures and values through the
// controller state, and tells the main component by change message when it wants the single-track
// view of a track (editTrackReason) or is back in the four-track view (showAllTracksReason); the
// main component does the page switching around it. Message thread only.
class SeqPanel : public juce::Component,
                 public juce::ChangeBroadcaster,
                 public juce::ChangeListener
{
public:
    explicit SeqPanel (MidiCntrState& state);
    ~SeqPanel() override;

    void paint (juce::Graphics&) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    static constexpr int showAllTracksReason = 500;
    static constexpr int editTrackReason = 501;
    static constexpr int numTracks = 4;
    static constexpr int pageWidth = 1148, pageHeight = 684;

    // Back to the four-track view with the page's scale.
    void showAllTracks();

    // The single-track view of a track (0 to 3), the others as thumbnails above it.
    void showSingleTrack (int track);

    // Lay the page's controls, tracks and buttons out for the view at the window's scale, or smaller
    // where the page is too short for the view at that scale.
    void layoutAllTracks (float newScale);
    void layoutSingleTrack (float newScale);

    // Shows a parameter value in the given control and in the page's own control of that parameter.
    void updateControl (StsCont* control, int value);

    // The page's own control of a parameter (56-59, 66, 67), or nullptr.
    StsCont* controlFor (int paramId) const;

    // Applies a value chosen from a control's value menu; below 0 (dismissed) does nothing.
    void applyValueMenuChoice (StsCont& control, int value);

    // The Draw Mode menu: 1 Sliders, 2 Pen, 3 Quantize, ticked as track 0 is set.
    juce::PopupMenu buildDrawModeMenu() const;
    void applyDrawModeChoice (int result);

    SeqClass& getTrack (int t) const { return *tracks[(size_t) t]; }

    int reason = 0;
    int reasonTrack = 0;
    bool singleTrackView = false;
    int selectedTrack = 0;
    float scale = 1.0f;         // the view's, at most the window's
    float windowScale = 1.0f;

    std::array<std::unique_ptr<StsCont>, numTracks> destinationControls;
    std::unique_ptr<StsCont> tempoControl, clockDivideControl;
    juce::Array<StsCont*> controls;      // destinations 1-4, tempo, clock divide
    std::unique_ptr<StsBut> programButton;
    std::array<std::unique_ptr<StsBut>, numTracks> editButtons;
    std::unique_ptr<StsBut> okButton;
    std::unique_ptr<StsBut> drawModeButton;
    std::array<std::unique_ptr<SeqClass>, numTracks> tracks;

private:
    void handleControlChange (StsCont& control);
    void handleTrackEvents (int track);
    void showDrawModeMenu();
    void tellMainComp (int newReason, int track = 0);

    // Shows the value, then sends the value the control holds to the host: inside the gesture a
    // press opened, or (a step) inside a held gesture, else one of its own. A value the control
    // already shows is no change: the host is told nothing.
    void showAndSend (StsCont& control, int value, bool step = false);

    void placeControls (float newScale, int viewHeight);
    void placeButton (StsBut& button, juce::Rectangle<int> base, float captionHeight);
    void paintPanel (juce::Graphics&, juce::Rectangle<float> area) const;
    void paintFourTrackView (juce::Graphics&) const;
    void paintSingleTrackView (juce::Graphics&) const;

    MidiCntrState& midiCntrState;
    HostGestures gestures { midiCntrState };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeqPanel)
};
