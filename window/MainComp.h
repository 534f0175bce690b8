#pragma once

#include "core/MidiCntrState.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's one child: builds the user interface from the controller state it is given and
// follows the state's events on the message thread.
class MainComp : public juce::Component,
                 public juce::ChangeListener,
                 public juce::ChangeBroadcaster,
                 public MidiCntrStateListener,
                 private juce::AsyncUpdater
{
public:
    explicit MainComp (MidiCntrState* state);
    ~MainComp() override;

    // Builds the pages, panels and bars as children. Called once, right after construction.
    void buildInterface();

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // Any thread, with the state's lock held: only schedules the update.
    void midiCntrStateChanged (MidiCntrState* state) override;

    // Names the host program slot n in the host-slot dialog, when the dialog is open.
    void showHostSlot (int slot, const juce::String& slotName);

    MidiCntrState* const controllerState;

private:
    void handleAsyncUpdate() override;
    void handleStateEvent (juce::uint32 code);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComp)
};
