#pragma once

#include "widgets/StsBut.h"

// The progress overlay of a bank transfer: a dimming veil over its owner with a bar, a label and
// "CANCEL" (command 999). The owner reports each step with setProgress. Message thread only.
class ProgBar : public juce::Component
{
public:
    // Covers an owner of the given size; the 400 x 40 box is centred in it, again whenever the
    // overlay is resized.
    ProgBar (int ownerWidth, int ownerHeight);
    ~ProgBar() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // One step: value becomes v held to minimum..maximum, the label and text show t, and the fill
    // bar grows to 3 x value (a full bank fills 381 of the 384 pixels).
    void setProgress (int v, const juce::String& t);

    static constexpr int cancelCommand = 999;

    int value = 0;
    int minimum = 0;
    int maximum = 127;
    juce::String text;
    std::unique_ptr<StsBut> cancelButton;
    std::unique_ptr<juce::Label> label;
    std::unique_ptr<juce::TextButton> barBack;
    std::unique_ptr<juce::TextButton> barFill;
    int boxX = 0, boxHeight = 40, boxY = 0, boxWidth = 400;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgBar)
};
