#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Display texts of parameter values. Holds no state: every operation is static, pure and safe on
// any thread.
class ParDes : public juce::Component
{
public:
    // Text types 0 to 127 pick the rule of that program parameter; every other type is the number.
    static juce::String getParameterText (int textType, int value);

    static juce::String getNoteText (int value);
    static juce::String getOscShapeText (int value);
    static juce::String getWaveshapeText (int value);
    static juce::String getDelayTimeText (int value);
    static juce::String getLfoFrequencyText (int value);
    static juce::String getModDestinationText (int value);
    static juce::String getSeqDestinationText (int value);
    static juce::String getGlideText (int value);
    static juce::String getClockDivideText (int value);
    static juce::String getOutInText (int value);
    static juce::String getModSourceText (int value);

    //==============================================================================================
    // Global settings of the synthesizer, by global index: the text of a value. Any thread.
    static juce::String getGlobalText (int globalIndex, int value);

    // Message thread: a new look-and-feel for one popup menu, which must outlive that menu.
    static std::unique_ptr<juce::LookAndFeel_V2> createMenuLookAndFeel();

    // The value menu of a value box: one item per value 0 to maxValue, id value + 1, text
    // getParameterText (paramId, value); empty for a negative maxValue.
    static juce::PopupMenu buildValueMenu (int paramId, int maxValue);

    // The value a value menu's result stands for: the chosen value, or -1 when it was dismissed.
    static int valueOfMenuResult (int result) { return result - 1; }

    // Message thread: shows the value menu at target and later calls onChosen with the chosen
    // value or -1, unless target has gone by then. Returns at once.
    static void showValueMenu (juce::Component& target, int paramId, int maxValue,
                               std::function<void (int)> onChosen);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParDes)
};
