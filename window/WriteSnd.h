#pragma once

#include "core/MidiCntrState.h"
#include "widgets/LCD_Comp.h"
#include "widgets/RenameCnt.h"
#include "widgets/StsBut.h"
#include "widgets/StsGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The write dialog: stores the program being edited into a slot of bank A to D under a name the
// user may change. Opens on the current bank and program with the edit buffer's name; the bank
// buttons, the list and the rename box act here, while "WRITE", "CANCEL" and the display's clicks
// go to the main component, which calls openRenameBox and writeProgram. What it writes is the
// program it opened on, whatever the host selects meanwhile. Message thread only.
class WriteSnd : public juce::Component,
                 public juce::ChangeListener,
                 public juce::ChangeBroadcaster
{
public:
    explicit WriteSnd (MidiCntrState* state);
    ~WriteSnd() override;

    void paint (juce::Graphics&) override;
    void resized() override {}
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // Places the dialog below the button bar, width x height (the keyboard drawer's top - 28).
    void layout (int width, int height);

    // After the first layout: the current program's row is selected and scrolled to the top as far
    // as the list allows.
    void selectCurrentProgram();

    // A click on the display's name line opens the rename box over the display, with the keyboard
    // focus; Return in it writes under the typed name.
    void openRenameBox();

    // The program the dialog opened on goes into the destination slot under the display's name,
    // and to that slot of the synthesizer as a program dump: the edit buffer with the edits made
    // since while no other program has been loaded into it, the sound shown at the opening once
    // the host has selected another. False when it was stored but not sent (no output open).
    bool writeProgram();

    static constexpr const char* notSentText = "Stored in the bank, not sent: no MIDI output is open.";

    MidiCntrState* const midiCntrState;
    std::array<std::unique_ptr<StsBut>, 4> bankButtons;
    std::unique_ptr<StsGrid> programList;
    std::unique_ptr<StsBut> writeButton, cancelButton;
    std::unique_ptr<LCD_Comp> display;
    int panelX = 0, panelY = 0, panelWidth = 0, panelHeight = 0;
    bool renameOpen = false;
    std::unique_ptr<RenameCnt> renameBox;
    juce::String pendingName;

private:
    // The edit buffer as the dialog opened on it, and which program that was.
    MidiCntrState::EditBufferSnapshot shownProgram;

    // An open rename box lies over the display, wherever the layout puts it.
    void placeRenameBox();

    // The display takes the typed name and the box closes.
    void takeRenamedName();

    // The box goes once its own change message has been delivered.
    void closeRenameBox();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WriteSnd)
};
