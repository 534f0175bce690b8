#pragma once

#include "window/VeiledBox.h"

// The message box: a notice with a single "OK" (its "CANCEL" is set up and kept hidden unless the
// notice is a question). A text wider than the box wraps onto more lines inside it. Modal while
// shown. Message thread only.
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
    int lineCount() const;
    int textWidth() const;
    int textLabelHeight (int lines) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MsgCont)
};
