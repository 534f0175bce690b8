#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The 182 x 45 program display: "A:001" and the program name; reports clicks on its number part
// (clickArea 1) and its name line (clickArea 2). Message thread only.
class LCD_Comp : public juce::Component,
                 public juce::ChangeBroadcaster
{
public:
    LCD_Comp();
    ~LCD_Comp() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}

    // Shows bank letter, program number (from 1, three digits) and name; repaints.
    void setProgram (int bank, int program, int category, juce::String name, juce::String categoryName);

    // "A:001" for bank 0, program 0.
    static juce::String programLineFor (int bank, int program);

    float scale = 1.0f;
    juce::String programName;
    juce::String programLine;
    juce::String categoryName;
    int program = 0;
    int bank = 0;
    int category = 0;
    int clickArea = 0;
    juce::Image plateImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LCD_Comp)
};
