/*
 * A button in one of several looks chosen by its type. The plain type is painted from colours, the
 * two picture types from body and end pictures indexed by visual state (0 normal, 1 hover, 2
 * pressed), and the text types wrap a framework text button with the caption drawn over it. setup
 * must run after construction to load these looks. Plain, picture and dialog buttons report on
 * mouse down through a change message, while the text types report through the child's click,
 * first to the stsbut listeners and then with a change message. setHeld blocks both paths.
 */
#include "widgets/StsBut.h"

#include "widgets/ArialFont.h"
#include "widgets/Picture.h"

#include <VorlanBinaryData.h>

namespace
{
// A held button's look: its face under a grey veil, its caption grey.
const juce::Colour heldVeilColour (0xc0505050);
const juce::Colour heldTextColour (0xff9a9a9a);
} // namespace

// The looks stay unset until setup runs.
StsBut::StsBut (const juce::String& text, int command, int type)
    : caption (text), commandId (command), buttonType (type)
{
}

StsBut::~StsBut()
{
    // The child exists only for the text types, and only once setup has run.
    if (textButton != nullptr)
        textButton->removeListener (this);
}

bool StsBut::isPictureType() const
{
    return buttonType == StsButType::imageButton || buttonType == StsButType::smallImageButton;
}

bool StsBut::isTextType() const
{
    return buttonType == StsButType::textButtonLine || buttonType == StsButType::textButton
        || buttonType == StsButType::dialogButton;
}

// Loads the type's font height, colours and pictures, or creates the child button for the text
// types; it can run again, replacing that child. With placeIt false the caller places the button
// itself, as the progress overlay does in its own layout.
void StsBut::setup (int x, int y, int w, int h, bool placeIt)
{
    using namespace VorlanBinaryData;
    switch (buttonType)
    {
        case StsButType::plain:
            fontHeight = 13.0f;
            textColour = pressedTextColour = juce::Colour (0xffffffff);
            edgeColour = juce::Colour (0xff000000);
            shadeColour = juce::Colour (0xff000000);
            faceColour = juce::Colour (0xff202d31);
            pressedFaceColour = juce::Colour (0xff040405);
            break;
        case StsButType::imageButton:
            fontHeight = 12.0f;
            textColour = pressedTextColour = juce::Colour (0xff000000);
            bodyImages[0] = picture (but_body_normal_png, but_body_normal_pngSize);
            bodyImages[1] = picture (but_body_hover_png, but_body_hover_pngSize);
            bodyImages[2] = picture (but_body_pressed_png, but_body_pressed_pngSize);
            endImages[0] = picture (but_end_normal_png, but_end_normal_pngSize);
            endImages[1] = picture (but_end_hover_png, but_end_hover_pngSize);
            endImages[2] = picture (but_end_pressed_png, but_end_pressed_pngSize);
            break;
        case StsButType::smallImageButton:
            fontHeight = 11.0f;
            textColour = pressedTextColour = juce::Colour (0xffffffff);
            bodyImages[0] = picture (but_small_body_normal_png, but_small_body_normal_pngSize);
            bodyImages[1] = picture (but_small_body_hover_png, but_small_body_hover_pngSize);
            bodyImages[2] = picture (but_small_body_pressed_png, but_small_body_pressed_pngSize);
            endImages[0] = picture (but_small_end_normal_png, but_small_end_normal_pngSize);
            endImages[1] = picture (but_small_end_hover_png, but_small_end_hover_pngSize);
            endImages[2] = picture (but_small_end_pressed_png, but_small_end_pressed_pngSize);
            break;
        case StsButType::textButtonLine:
        case StsButType::textButton:
        case StsButType::dialogButton:
        {
            const bool dialog = buttonType == StsButType::dialogButton;
            fontHeight = dialog ? 13.0f : 12.0f;
            textColour = dialog ? juce::Colour (0xffffffff) : juce::Colour (0xff000000);
            pressedTextColour = juce::Colour (0xffffffff);
            // Replacing the child deletes the old one, so its listener link is removed first.
            if (textButton != nullptr)
                textButton->removeListener (this);
            textButton = std::make_unique<juce::TextButton>();
            textButton->setVisible (true);
            addChildComponent (*textButton);
            textButton->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
            textButton->setColour (juce::TextButton::buttonColourId, dialog ? juce::Colour (0xff315dcd) : juce::Colour (0xff2d91de));
            textButton->setColour (juce::TextButton::buttonOnColourId, dialog ? juce::Colour (0xff000000) : juce::Colour (0xff11223c));
            // The child reaches above the button's top edge: a dialog button 18 high gets a child
            // from y -5 to 16.
            if (dialog)
                textButton->setBounds (0, -5, w, h + 3);
            else
                textButton->setBounds (0, -3, w, h + 6);
            textButton->addListener (this);
            break;
        }
        default:
            break;
    }
    if (placeIt)
        setBounds (x, y, w, h);
}

void StsBut::addStsbutListener (stsbutChangeListener* listener)
{
    const juce::ScopedLock lock (listenerLock);
    // Adding the same listener twice keeps one entry.
    stsbutListeners.addIfNotAlreadyThere (listener);
}

void StsBut::setHeld (bool shouldBeHeld)
{
    // Setting the same state again skips the repaint.
    if (held == shouldBeHeld)
        return;

    held = shouldBeHeld;
    repaint();
}

void StsBut::mouseEnter (const juce::MouseEvent&)
{
    if (isPictureType())
    {
        visualState = 1;
        repaint();
    }
}

void StsBut::mouseExit (const juce::MouseEvent&)
{
    if (isPictureType())
    {
        visualState = 0;
        repaint();
    }
}

void StsBut::mouseDown (const juce::MouseEvent&)
{
    // The two plain text types leave pressing to their child button, and a held button ignores
    // presses.
    if (held || buttonType == StsButType::textButtonLine || buttonType == StsButType::textButton)
        return;
    if (isPictureType())
    {
        visualState = 2;
        repaint();
    }
    pressed = true;
    sendChangeMessage();
    repaint();
}

void StsBut::mouseUp (const juce::MouseEvent&)
{
    if (buttonType == StsButType::textButtonLine || buttonType == StsButType::textButton)
        return;
    // The mouse is still over the button on release, so the picture returns to the hover state.
    if (isPictureType())
        visualState = 1;
    pressed = false;
    repaint();
}

void StsBut::buttonClicked (juce::Button* button)
{
    if (held || button != textButton.get())
        return;
    // Walks the listeners from the last to the first.
    for (int i = stsbutListeners.size(); --i >= 0;)
        stsbutListeners.getUnchecked (i)->stsbutChanged (this);
    sendChangeMessage();
}

void StsBut::drawCaption (juce::Graphics& g, juce::Colour colour, juce::Rectangle<float> area) const
{
    g.setColour (colour);
    g.setFont (ArialFont::get (fontHeight));
    g.drawText (caption, area, juce::Justification::centred, false);
}

void StsBut::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const juce::Rectangle<float> whole (0.0f, 0.0f, (float) (int) W, (float) (int) H);

    if (buttonType == StsButType::plain)
    {
        // Unpressed, the face is inset one pixel with corner radius 1; pressed, the face is full
        // size with radius 4 and the caption is shifted one pixel down and right.
        if (! pressed)
        {
            g.setColour (faceColour);
            g.fillRoundedRectangle (1.0f, 1.0f, W - 2.0f, H - 2.0f, 1.0f);
            drawCaption (g, textColour, whole);
        }
        else
        {
            g.setColour (pressedFaceColour);
            g.fillRoundedRectangle (0.0f, 0.0f, W, H, 4.0f);
            drawCaption (g, pressedTextColour, whole.translated (1.0f, 1.0f));
        }
        // One-pixel edge lines on the outermost pixel rows and columns.
        g.setColour (pressed ? shadeColour : edgeColour);
        g.fillRect (1.0f, 0.0f, W - 2.0f, 1.0f);
        g.fillRect (0.0f, 1.0f, 1.0f, H - 2.0f);
        // The bottom and right lines take the opposite colour of the top and left ones, so
        // pressing swaps the lit and shaded edges.
        g.setColour (pressed ? edgeColour : shadeColour);
        g.fillRect (1.0f, H - 1.0f, W - 2.0f, 1.0f);
        g.fillRect (W - 1.0f, 1.0f, 1.0f, H - 2.0f);
        return;
    }

    if (isPictureType())
    {
        // Any other visual state draws only the caption.
        if (visualState >= 0 && visualState <= 2)
        {
            g.setColour (juce::Colours::black);
            const auto& body = bodyImages[visualState];
            const auto& end = endImages[visualState];
            if (body.isValid())
                g.drawImageAt (body, 0, 0);
            if (end.isValid())
                g.drawImageAt (end, getWidth() - end.getWidth(), 0);
        }
        drawCaption (g, textColour, whole);
    }
}

void StsBut::paintOverChildren (juce::Graphics& g)
{
    // For text types paint draws nothing, so their caption is drawn here, on top of the child
    // button.
    if (! isTextType())
        return;
    const auto W = (float) getWidth(), H = (float) getHeight();

    // Held: the face greyed over and the caption dimmed.
    if (held)
    {
        g.setColour (heldVeilColour);
        g.fillRect (getLocalBounds());
    }

    drawCaption (g, held ? heldTextColour : textColour, { 0.0f, 0.0f, (float) (int) W, (float) (int) H });
    if (buttonType == StsButType::textButtonLine)
    {
        g.setColour (juce::Colour (0xff000000));
        // The line lies along the bottom edge, at y equal to the height.
        g.drawLine (0.0f, H, W, H);
    }
}
