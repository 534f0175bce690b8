#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class StsBut;

// Told when the text-button child of a StsBut is clicked, before the button's change message.
class stsbutChangeListener
{
public:
    virtual ~stsbutChangeListener() = default;
    virtual void stsbutChanged (StsBut* button) = 0;
};

// The looks of StsBut (its buttonType).
namespace StsButType
{
enum : int
{
    plain = 5,
    imageButton = 6,
    smallImageButton = 7,
    textButtonLine = 130,
    textButton = 135,
    dialogButton = 140
};
}

// The button of every page and dialog: owners dispatch on commandId when it sends its change
// message. Plain and picture buttons fire on the press; text buttons on their child's click.
// Message thread only.
class StsBut : public juce::Component,
               public juce::ChangeBroadcaster,
               public juce::Button::Listener
{
public:
    StsBut (const juce::String& caption, int commandId, int type);
    ~StsBut() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override {}

    // Prepares the button for its type (pictures or text-button child); places it when asked.
    void setup (int x, int y, int w, int h, bool placeIt);

    // Registers a listener once; there is no removal.
    void addStsbutListener (stsbutChangeListener* listener);

    // While held the button looks greyed and its clicks do nothing, Return's click included, which
    // is judged when it arrives rather than when the key was pressed. Unlike a disabled component it
    // keeps the keyboard focus, so that Return pressed again once it is let go acts on it.
    void setHeld (bool shouldBeHeld);
    bool isHeld() const noexcept { return held; }

    juce::Array<stsbutChangeListener*> stsbutListeners;
    juce::CriticalSection listenerLock;
    juce::String caption;
    int commandId = 0;
    juce::Colour edgeColour, shadeColour, faceColour, pressedFaceColour;
    juce::Colour textColour, pressedTextColour;
    int buttonType = 0;
    float fontHeight = 0.0f;
    std::unique_ptr<juce::TextButton> textButton;
    bool pressed = false;
    int visualState = 0;
    juce::Image bodyImages[3], endImages[3];

private:
    bool held = false;

    bool isPictureType() const;
    bool isTextType() const;
    void drawCaption (juce::Graphics&, juce::Colour, juce::Rectangle<float>) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StsBut)
};
