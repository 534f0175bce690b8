#pragma once

#include "window/VeiledBox.h"

// The message box: a notice with a single "OK" (its "CANCEL" is set up and kept hidden). A text
// wider than the box wraps onto more lines inside it. Modal while shown. Message thread only.
class MsgCont : public VeiledBox
{
public:
    explicit MsgCont (const juce::String& text);
    ~MsgCont() override;

    const bool isModal = true;
    std::unique_ptr<juce::Label> textLabel;

private:
    void placeChildren() override;
    int lineCount() const;
    int textWidth() const;
    int textLabelHeight (int lines) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MsgCont)
};
