#pragma once

#include "widgets/StsBut.h"
#include "widgets/StsLabel.h"

class MidiCntrState;

// The button bar along the top of the window: eleven command buttons, the device-channel label and
// the synthesizer's status text, at fixed pixel positions except that in a narrow window the status
// keeps room for its text. It has no behaviour of its own: the main component listens to its buttons and the channel
// label.
// Message thread only.
class AppBar : public juce::Component,
               public juce::ChangeBroadcaster
{
public:
    explicit AppBar (MidiCntrState& state);
    ~AppBar() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // The command button that sent a change message, or nullptr when source is none of them.
    StsBut* commandButtonFor (const juce::ChangeBroadcaster* source) const;

    // "Chan: " and the channel.
    void showChannel (int channel);

    // The synthesizer's on-line status; a narrow bar shows its last word.
    void showStatus (const juce::String& text);

    static constexpr int height = 28;

    MidiCntrState* midiCntrState = nullptr;
    std::unique_ptr<StsBut> bankButton, hostButton, seqButton, rstButton, fileButton, editButton,
        midiButton, sendButton, recvButton, writeButton, globalButton;
    std::unique_ptr<StsLabel> channelLabel;
    std::unique_ptr<StsLabel> statusLabel;
    juce::String statusText;   // the whole status, whatever part of it the label shows

private:
    std::unique_ptr<StsBut> makeButton (const juce::String& caption, int command, int type,
                                        juce::Rectangle<int> area);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppBar)
};
