#pragma once

#include "core/MidiCntrState.h"
#include "widgets/StsBut.h"
#include "widgets/StsCont.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The global-settings dialog: eleven of the synthesizer's global settings, shown from its last
// reply and sent to it at once on every edit. A global it never reported shows "--", and a step
// from there sends nothing until a value is chosen from its menu. Laid out in unscaled pixels.
// Message thread only.
class GLOBAL_Setup : public juce::Component,
                     public juce::ChangeListener,
                     public juce::ChangeBroadcaster
{
public:
    explicit GLOBAL_Setup (MidiCntrState& state);
    ~GLOBAL_Setup() override;

    void paint (juce::Graphics&) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // Covers a main component of this size below its button bar, the box centred across it and
    // above roomBottom (the keyboard drawer's top, or the window's bottom above it).
    void layout (int width, int height, int roomBottom);

    // Byte k of the block is global k.
    void refreshFromGlobals (const juce::MemoryBlock& values);

    // The state's global values, copied under its lock.
    static juce::MemoryBlock copyGlobals (MidiCntrState& state);

    // The edit protocol of the eleven controls, by the control's change reason.
    void handleControl (StsCont& control);

    // One item per value 0 to the control's maximum, id value + 1, with the global's texts.
    static juce::PopupMenu buildValueMenu (const StsCont& control);

    // A value menu's result for a control: 0 or less was a dismissal and changes nothing.
    void applyMenuChoice (StsCont& control, int result);

    static constexpr int okCommand = 203;
    static constexpr int numControls = 11;
    static constexpr const char* unknownText = "--";

    int commandCode = 0;
    std::array<StsCont, numControls> controls;
    juce::Rectangle<int> boxBounds;
    StsBut okButton { "OK", 1111, StsButType::dialogButton };

private:
    // Shows the value and sends it while the output is open; the value is known from then on.
    void applyValue (StsCont& control, int value);
    void showUnknown (StsCont& control);
    int indexOf (const juce::ChangeBroadcaster* source) const;

    MidiCntrState& state;
    std::array<bool, numControls> known {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GLOBAL_Setup)
};
