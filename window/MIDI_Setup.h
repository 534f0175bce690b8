#pragma once

#include "core/MidiCntrState.h"
#include "widgets/Check_But.h"
#include "widgets/StsBut.h"
#include "widgets/StsLabel.h"
#include "window/CommandIds.h"
#include "window/MIDI_Sync.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The MIDI setup page: picks the ports to the synthesizer and, in the full build, switches
// clock and thru and holds the latency panel. Every choice reaches the controller state at once;
// OK is left to the owner, which closes the page. Laid out in unscaled pixels. Message thread only.
class MIDI_Setup : public juce::Component,
                   public juce::ChangeListener,
                   public juce::ChangeBroadcaster,
                   public stsbutChangeListener
{
public:
    explicit MIDI_Setup (MidiCntrState& state);
    ~MIDI_Setup() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void stsbutChanged (StsBut* button) override;

    // The port menu a press at (x, y) of a page at full width opens: inputPort, outputPort, or 0.
    static int menuAt (int x, int y);

    // One item per entry of the menu's list, id entry + 1; empty while only "NONE" is listed.
    juce::PopupMenu buildPortMenu (int menuId) const;

    // A port menu's result: 0 or less was a dismissal and changes nothing.
    void applyPortChoice (int menuId, int result);

    // The status line: whether the synthesizer answers over the chosen ports.
    void showStatus (const juce::String& text);

    int command = 0;
    int value = 0;
    StsLabel statusLabel;
#if VORLAN_MIDI_SYNC
    MIDI_Sync latencyPanel;
#endif
    bool inputOpen = false;
    bool outputOpen = false;
    juce::StringArray inputNames;
    juce::StringArray outputNames;
    juce::StringArray inputIdentifiers;    // of the device each name stands for; empty for "NONE"
    juce::StringArray outputIdentifiers;
    int selectedInput = 0;
    int selectedOutput = 0;
#if VORLAN_MIDI_SYNC
    Check_But clockCheck;
    Check_But thruHostToOutCheck;
    Check_But thruInToHostCheck;
#endif
    StsBut okButton { "OK", 1111, StsButType::textButtonLine };

private:
    // Device names, the ports in use and the switches, from the state.
    void fillFromState();
    void showPortMenu (int menuId);
    void sendCommand (int code, int newValue);
#if VORLAN_MIDI_SYNC
    void setupCheck (Check_But& check, const juce::String& caption, float captionHeight);
    void applySwitch (Check_But& check);
#endif

    MidiCntrState& state;
    int shift = 0;                  // how far a narrow window moves the contents left
    juce::Rectangle<int> panel;     // the rounded panel behind the contents

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDI_Setup)
};
