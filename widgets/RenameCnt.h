#pragma once

#include "widgets/StsBut.h"

// The write dialog's name editor (at most 16 characters) with "OK" (1111) and "Cancel" (1113).
// Message thread only.
class RenameCnt : public juce::Component
{
public:
    RenameCnt();
    ~RenameCnt() override;

    void paint (juce::Graphics&) override;
    void resized() override {}

    // Once the name editor has had the focus it keeps its caret and text when the focus comes back
    // (after a message box, say): selecting the whole name greets the box's first opening only.
    void focusOfChildComponentChanged (FocusChangeType) override;

    static constexpr int okCommand = 1111;
    static constexpr int cancelCommand = 1113;

    std::unique_ptr<StsBut> okButton;
    std::unique_ptr<StsBut> cancelButton;
    std::unique_ptr<juce::TextEditor> nameEditor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenameCnt)
};
