/*
 * Lays out the top bar's command buttons, channel label and status label at fixed pixel positions,
 * and keeps the status readable in a narrow window by sliding SEQ, RST and the channel leftwards
 * and shortening the status text. The owner finds which button sent a change message with
 * commandButtonFor and pushes text with showChannel and showStatus; showStatus reruns the layout,
 * since the status's place depends on its text.
 */
#include "window/AppBar.h"

#include "widgets/ArialFont.h"
#include "window/CommandIds.h"

#include <cmath>

namespace
{
// These right-hand areas are home positions; resized only moves them leftwards and keeps their
// sizes.
const juce::Rectangle<int> writeArea { 462, 2, 52, 18 }, seqArea { 555, 4, 38, 16 }, rstArea { 597, 4, 38, 16 },
    channelArea { 674, 3, 57, 15 }, statusArea { 754, 2, 300, 15 };
constexpr int edgeMargin = 4, closedGap = 4;

// The status's last word: "ON-LINE" or "OFF-LINE", what a narrow bar still shows of it.
juce::String lastWord (const juce::String& text)
{
    // Trailing spaces are trimmed first; text without a space comes back whole, and "Port 1
    // ON-LINE" gives "ON-LINE".
    return text.trimEnd().fromLastOccurrenceOf (" ", false, false);
}
} // namespace

AppBar::AppBar (MidiCntrState& state) : midiCntrState (&state)
{
    setOpaque (true);
    using namespace StsButType;
    // These first eight buttons keep their fixed areas; resized never moves them.
    bankButton = makeButton ("BANK", CommandId::bankPage, imageButton, { 18, 2, 52, 18 });
    fileButton = makeButton ("FILE", CommandId::fileMenu, imageButton, { 76, 2, 52, 18 });
    editButton = makeButton ("EDIT", CommandId::editMenu, imageButton, { 129, 2, 52, 18 });
    midiButton = makeButton ("MIDI", CommandId::midiPage, imageButton, { 182, 2, 52, 18 });
    globalButton = makeButton ("GLOBAL", CommandId::globalSetup, imageButton, { 235, 2, 52, 18 });
    hostButton = makeButton ("Host", CommandId::hostSlot, imageButton, { 293, 2, 52, 18 });
    sendButton = makeButton ("Send", CommandId::sendMenu, imageButton, { 351, 2, 52, 18 });
    recvButton = makeButton ("Recv", CommandId::receiveEditBuffer, imageButton, { 404, 2, 52, 18 });
    writeButton = makeButton ("WRITE", CommandId::writeDialog, imageButton, writeArea);
    seqButton = makeButton ("SEQ", CommandId::sequencerStart, smallImageButton, seqArea);
    rstButton = makeButton ("RST", CommandId::reset, smallImageButton, rstArea);

    channelLabel = std::make_unique<StsLabel>();
    channelLabel->fontName = "Arial";
    channelLabel->fontHeight = 12.0f;
    channelLabel->textColour = juce::Colour (0xffffffff);
    channelLabel->justification = juce::Justification::centred;
    channelLabel->labelMode = 2;
    channelLabel->fillColour = juce::Colour (0xff000000);
    channelLabel->borderColour = juce::Colour (0xff9f9f9f);
    // Opaque holds for both labels, as modes 1 and 2 fill their whole bounds.
    channelLabel->setOpaque (true);
    channelLabel->setBounds (channelArea);
    addAndMakeVisible (*channelLabel);

    statusLabel = std::make_unique<StsLabel>();
    statusLabel->fontName = "Arial";
    statusLabel->fontHeight = 13.0f;
    statusLabel->textColour = juce::Colour (0xffffffff);
    statusLabel->justification = juce::Justification::centredLeft;
    statusLabel->labelMode = 1;
    statusLabel->fillColour = juce::Colour (0xff00002f);
    statusLabel->setOpaque (true);
    statusLabel->setBounds (statusArea);
    addAndMakeVisible (*statusLabel);
}

AppBar::~AppBar() = default;

void AppBar::resized()
{
    // In a narrow window the status keeps room for its text: SEQ, RST and the channel close up
    // towards WRITE to make it, and where even that leaves too little the status shows only its
    // last word.
    const int right = getWidth() - edgeMargin;
    // 514 (WRITE's right edge) + 38 + 38 + 57 + 16 = 663, the furthest left the status may start
    // with everything closed up.
    const int leftmostStatus = writeArea.getRight() + seqArea.getWidth() + rstArea.getWidth()
                             + channelArea.getWidth() + 4 * closedGap;
    const auto room = [this] (const juce::String& text)
    {
        const auto font = ArialFont::named (statusLabel->fontName, statusLabel->fontHeight, statusLabel->fontStyle);
        // Rounded up, plus one pixel, so the label is never narrower than the measured text.
        return (int) std::ceil (font.getStringWidthFloat (text)) + 1;
    };

    // The whole text shows only if it fits between 663 and the right edge; a window 800 wide
    // leaves 796 - 663 = 133 pixels for it, else only the last word shows.
    statusLabel->text = right - leftmostStatus >= room (statusText) ? statusText : lastWord (statusText);
    // The status stays at its home x 754 unless its text needs to start further left; its width is
    // held between 0 and 300.
    const int statusX = juce::jmin (statusArea.getX(), right - room (statusLabel->text));
    statusLabel->setBounds (statusX, statusArea.getY(), juce::jlimit (0, statusArea.getWidth(), right - statusX),
                            statusArea.getHeight());

    // Each item closes up 4 pixels left of the one to its right: status at 700 puts the channel at
    // 639, RST at 597 and SEQ at 555, their home spots.
    const int channelX = juce::jmin (channelArea.getX(), statusX - closedGap - channelArea.getWidth());
    channelLabel->setTopLeftPosition (channelX, channelArea.getY());
    const int rstX = juce::jmin (rstArea.getX(), channelX - closedGap - rstArea.getWidth());
    rstButton->setTopLeftPosition (rstX, rstArea.getY());
    seqButton->setTopLeftPosition (juce::jmin (seqArea.getX(), rstX - closedGap - seqArea.getWidth()), seqArea.getY());
    // The text may change while the bounds stay the same, which would otherwise leave the old text
    // on screen.
    statusLabel->repaint();
}

std::unique_ptr<StsBut> AppBar::makeButton (const juce::String& caption, int command, int type,
                                            juce::Rectangle<int> area)
{
    auto button = std::make_unique<StsBut> (caption, command, type);
    addAndMakeVisible (*button);
    button->setup (area.getX(), area.getY(), area.getWidth(), area.getHeight(), true);
    return button;
}

void AppBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff00002f));
}

StsBut* AppBar::commandButtonFor (const juce::ChangeBroadcaster* source) const
{
    // Only these eleven buttons match; any other source, the labels included, gives null.
    for (auto* button : { bankButton.get(), hostButton.get(), seqButton.get(), rstButton.get(),
                          fileButton.get(), editButton.get(), midiButton.get(), sendButton.get(),
                          recvButton.get(), writeButton.get(), globalButton.get() })
        if (source == button)
            return button;
    return nullptr;
}

void AppBar::showChannel (int channel)
{
    channelLabel->text = "Chan: " + juce::String (channel);
    channelLabel->repaint();
}

void AppBar::showStatus (const juce::String& text)
{
    // The full text is kept, so a window widened later shows it whole again.
    statusText = text;
    resized();
}
