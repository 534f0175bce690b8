#include "window/MsgCont.h"

namespace
{
constexpr int textInset = 10, textTop = 10, okTop = 64, boxBottomBelowOk = 36;
} // namespace

MsgCont::MsgCont (const juce::String& text, bool question) : VeiledBox (460, 100), isQuestion (question)
{
    textLabel = makeTextLine (text);
    // A long message wraps onto more lines, never squeezed against the frame.
    textLabel->setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (*textLabel);

    // Two lines fit above "OK"; a longer message makes the box taller.
    boxHeight = okTop + boxBottomBelowOk + textLabelHeight (lineCount()) - textLabelHeight (2);
}

MsgCont::~MsgCont() = default;

int MsgCont::lineCount() const
{
    // As the label lays its text out: one more line while the text is wider than they hold with
    // some room for uneven breaks.
    const auto font = textLabel->getFont();
    const auto width = (float) textWidth();
    const auto textLength = font.getStringWidthFloat (textLabel->getText().trim());
    int lines = 1;
    while ((float) lines <= (textLength + 80.0f) / width)
        ++lines;
    return lines;
}

int MsgCont::textWidth() const
{
    return boxWidth - 2 * textInset - textLabel->getBorderSize().getLeftAndRight();
}

int MsgCont::textLabelHeight (int lines) const
{
    return (int) std::ceil (textLabel->getFont().getHeight() * (float) juce::jmax (2, lines))
           + textLabel->getBorderSize().getTopAndBottom();
}

void MsgCont::placeChildren()
{
    const auto lines = lineCount();
    textLabel->setBounds (boxX + textInset, boxY + textTop, boxWidth - 2 * textInset,
                          lines == 1 ? 24 : textLabelHeight (lines));
    placeButtons (boxHeight - boxBottomBelowOk);
    cancelButton->setVisible (isQuestion);
}
