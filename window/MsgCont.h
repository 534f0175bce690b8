#pragma once

#include "window/VeiledBox.h"

// The message box: a one-line notice with a single "OK" (its "CANCEL" is set up and kept hidden
// unless the line is a question). Modal while shown. Message thread only.
class MsgCont : public VeiledBox
{
public:
    MsgCont (const juce::String& text, bool question);
    ~MsgCont() override;

    const bool isModal = true;
    const bool isQuestion;
    std::unique_ptr<juce::Label> textLabel;

private:
    void placeChildren() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MsgCont)
};
