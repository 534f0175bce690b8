#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

// The scrolling program list of the bank page and the write dialog: one bank, or every program of
// banks A to C in one category. A row click reports rowClicked; ctrl or right click then asks for the
// owner's menu with popupRequest. Message thread only; the names shown are copied under the state
// lock when the list is filled, so a refill shows what other threads stored since.
class StsGrid : public juce::Component,
                public juce::ChangeListener,
                public juce::ChangeBroadcaster
{
public:
    explicit StsGrid (MidiCntrState& owner);
    ~StsGrid() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override { return false; }
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    static constexpr int rowClicked = 91;
    static constexpr int popupRequest = 90;

    void setColumnWidths (const juce::Array<int>& widths);

    // Mode 0: the 128 programs of bank n; mode 1: programs of banks A to C whose byte 117 is n.
    void fillProgramList (int mode, int n);

    // Fills the list again with its mode and argument, keeping its scroll position (and, for a
    // bank, the selected row), so a refill after a store does not jump back to the top.
    void refill();

    // Makes row the first visible one as far as the list allows; the scroll thumb follows, so the
    // next wheel step moves on from there.
    void scrollToRow (int row);

    juce::String rowLabel (int row) const;

    MidiCntrState* owner = nullptr;
    int listWidth = 0, listHeight = 0;
    int selectedRow = -1;
    int rowCount = 0;
    int selectedProgram = 0, selectedBank = 0;
    int eventCode = 0;
    juce::Array<int> rowPrograms, rowBanks;
    juce::StringArray rowNames;
    int listMode = 0, listArg = 0;
    int thumbHeight = 31;
    int scrollBarWidth = 18;
    juce::Image backgroundImage;
    juce::Image thumbImage;
    juce::Colour rowFillColour, selectedFillColour;
    juce::Colour labelColour, nameColour;
    juce::Colour selectedLabelColour, selectedNameColour;
    int firstRow = 0;
    int rowHeight = 0;
    float scrollRatio = 0.0f;
    int lastScrollTarget = 0;
    int scrollPos = 0;
    int fontHeight = 0;
    juce::Array<int> columnWidths;
    bool rowDrag = false;
    bool scrollDrag = false;

private:
    int visibleRows() const;
    // The bank's bytes into bankCopy, read under the state lock; empty for a bank that does not exist.
    void copyBank (int bank);
    void addRow (int bank, int program, const juce::String& name);

    juce::Array<juce::uint8> bankCopy;
    void limitFirstRow (int target, bool setScrollPos);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StsGrid)
};
