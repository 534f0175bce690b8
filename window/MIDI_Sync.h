#pragma once

#include "core/MidiCntrState.h"
#include "widgets/RateSlider.h"
#include "widgets/StsLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if VORLAN_MIDI_SYNC

// The latency panel of the MIDI page: the delay by which clock, song position and thru go out
// late, per sample rate, or by preset where the host is Logic. Every change reaches the controller
// state and its settings slots at once. Full build only. Message thread only.
class MIDI_Sync : public juce::Component,
                  public juce::ChangeListener,
                  public juce::ChangeBroadcaster,
                  private juce::Timer
{
public:
    explicit MIDI_Sync (MidiCntrState& state);
    ~MIDI_Sync() override;

    void paint (juce::Graphics&) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // The host's form, the preset, the current rate and a copy of the delays, from the state.
    void fillFromState();

    // The preset menu: USER, SMALL, MEDIUM, LARGE with their preset values as ids.
    static juce::PopupMenu buildPresetMenu();

    // A preset menu's result: 0 or less was a dismissal and changes nothing.
    void applyPresetChoice (int result);

    // Outside Logic the slider edits the delay of the rate the host runs at now.
    void followSampleRate();

    // "44100 Hz" and so on for the sample-rate indices 0 to 5, empty for any other.
    static juce::String rateName (int rateIndex);

    static constexpr int userEntry = 6;

    StsLabel modeLabel;
    StsLabel rateLabel;
    RateSlider delaySlider;
    juce::Label delayLabel;
    int hostIsLogic = 0;
    int mode = 0;
    int rateIndex = 0;
    juce::Array<int> delays;

private:
    void timerCallback() override;
    void showDelayFor (int entry);
    void showPreset (int preset);
    void setDelay (int entry, int milliseconds);
    // Copies the preset and the delays into the state and its settings slots.
    void store();

    MidiCntrState& state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDI_Sync)
};

#endif
