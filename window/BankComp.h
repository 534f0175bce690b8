#pragma once

#include "widgets/LCD_Comp.h"
#include "widgets/StsBut.h"
#include "widgets/StsGrid.h"
#include "widgets/SwitchLED.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

// The bank page: the program list of one bank or one category, the bank and category buttons, the
// FILE, MIDI and PRESETS menu buttons, the "Use Loaded Data" switch and a program display. A
// category click refills the list here; every other click is a change message whose command the
// main component carries out (handleBankCommand). Message thread only.
class BankComp : public juce::Component,
                 public juce::ChangeListener,
                 public juce::ChangeBroadcaster
{
public:
    explicit BankComp (MidiCntrState* state);
    ~BankComp() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override { return false; }
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // Places the page for the main component's width and the bottom of the room it has (the keyboard
    // drawer's top, or the window's bottom above it). Only the panel, the list's height, "OK" and the
    // page's own bounds follow them, until the window is too narrow or low for the fixed pixels.
    void layout (int width, int keyboardTop, float scale);

    // Opening: the switch shows useLoadedData, the list shows the current bank with the current
    // program selected and scrolled into view.
    void showCurrentBank();

    // Closing leaves a small hidden page that keeps its list.
    void park();

    static constexpr int numCategoryButtons = 28;
    static constexpr int rowHeight = 26;

    MidiCntrState* const midiCntrState;
    std::unique_ptr<StsBut> okButton;
    std::array<std::unique_ptr<StsBut>, 4> bankButtons;
    std::unique_ptr<StsBut> fileButton, midiButton, presetsButton;
    std::unique_ptr<StsGrid> programList;
    std::unique_ptr<SwitchLED> useLoadedDataLed;
    std::unique_ptr<LCD_Comp> display;
    int command = 0;
    juce::Image captionImage, wordmarkImage, emblemImage;
    juce::Array<StsBut*> categoryButtons;
    int panelX = 0, panelY = 0, panelWidth = 0, panelHeight = 0;
    float pictureScale = 1.0f;   // 0 when the window leaves no room for the pictures

private:
    void placeButton (StsBut& button, int x, int y);
    void sendCommand (int code);

    juce::OwnedArray<StsBut> ownedCategoryButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BankComp)
};

// The program list of the bank page and the write dialog: two columns that react, rows of 26
// pixels, text of 15, a wide scroll bar and the page's colours.
void styleProgramList (StsGrid& list);
