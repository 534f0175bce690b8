#include "window/AppBar.h"

#include "window/CommandIds.h"

namespace
{
const juce::Rectangle<int> channelArea { 674, 3, 57, 15 }, statusArea { 754, 2, 300, 15 };
constexpr int edgeMargin = 4;
} // namespace

AppBar::AppBar (MidiCntrState& state) : midiCntrState (&state)
{
    setOpaque (true);
    using namespace StsButType;
    bankButton = makeButton ("BANK", CommandId::bankPage, imageButton, { 18, 2, 52, 18 });
    fileButton = makeButton ("FILE", CommandId::fileMenu, imageButton, { 76, 2, 52, 18 });
    editButton = makeButton ("EDIT", CommandId::editMenu, imageButton, { 129, 2, 52, 18 });
    midiButton = makeButton ("MIDI", CommandId::midiPage, imageButton, { 182, 2, 52, 18 });
    globalButton = makeButton ("GLOBAL", CommandId::globalSetup, imageButton, { 235, 2, 52, 18 });
    hostButton = makeButton ("Host", CommandId::hostSlot, imageButton, { 293, 2, 52, 18 });
    sendButton = makeButton ("Send", CommandId::sendMenu, imageButton, { 351, 2, 52, 18 });
    recvButton = makeButton ("Recv", CommandId::receiveEditBuffer, imageButton, { 404, 2, 52, 18 });
    writeButton = makeButton ("WRITE", CommandId::writeDialog, imageButton, { 462, 2, 52, 18 });
    seqButton = makeButton ("SEQ", CommandId::sequencerStart, smallImageButton, { 555, 4, 38, 16 });
    rstButton = makeButton ("RST", CommandId::reset, smallImageButton, { 597, 4, 38, 16 });

    channelLabel = std::make_unique<StsLabel>();
    channelLabel->fontName = "Arial";
    channelLabel->fontHeight = 12.0f;
    channelLabel->textColour = juce::Colour (0xffffffff);
    channelLabel->justification = juce::Justification::centred;
    channelLabel->labelMode = 2;
    channelLabel->fillColour = juce::Colour (0xff000000);
    channelLabel->borderColour = juce::Colour (0xff9f9f9f);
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
    // The two labels end inside a narrow window: the channel moves left, the status is cut short.
    const int right = getWidth() - edgeMargin;
    channelLabel->setTopLeftPosition (juce::jmin (channelArea.getX(), right - channelArea.getWidth()),
                                      channelArea.getY());
    statusLabel->setSize (juce::jlimit (0, statusArea.getWidth(), right - statusArea.getX()), statusArea.getHeight());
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
    statusLabel->text = text;
    statusLabel->repaint();
}
