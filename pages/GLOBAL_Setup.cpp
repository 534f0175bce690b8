/*
 * Builds the global-settings dialog from a table of eleven control specs and sends each edit as a
 * four-byte body through the state. The constructor sets up the controls and the OK button and
 * listens to them. layout places the box and the controls, and refreshFromGlobals fills values
 * from a copy taken by copyGlobals. Edits come in through changeListenerCallback, pass through
 * handleControl or the value menu, and end in applyValue. The known flags decide whether a step
 * may be sent.
 */
#include "pages/GLOBAL_Setup.h"

#include "model/ParDes.h"
#include "widgets/ArialFont.h"
#include "widgets/StyledMenu.h"

namespace
{
// One row per control: the global it edits, its range, its style and its place in the box.
struct ControlSpec
{
    const char* label;
    int globalIndex, minimum, maximum, style;
    juce::Rectangle<int> bounds;   // from the box's top-left corner
};

// The first byte of every body applyValue sends.
constexpr int globalChangeCommand = 0x09;
constexpr int boxWidth = 375, boxHeight = 244, boxTop = 150, boxMargin = 8, barHeight = 28;

// Rows are in control order, so specs[i] always describes controls[i]; the global indices are not
// in that order.
const ControlSpec specs[GLOBAL_Setup::numControls] {
    { "Transpose",         3,  0, 72,  StsContType::knob,       { 78, 72, 100, 66 } },
    { "Master Volume",     2,  0, 100, StsContType::knob,       { 6, 72, 100, 66 } },
    { "Fine Tune",         11, 0, 100, StsContType::knob,       { 138, 72, 100, 66 } },
    { "Tempo",             4,  20, 250, StsContType::knob,      { 189, 152, 100, 66 } },
    { "Input Gain",        10, 0, 24,  StsContType::knob,       { 6, 152, 100, 66 } },
    { "Clock Divide",      5,  0, 12,  StsContType::valueBox,   { 276, 160, 67, 32 } },
    { "Poly Chain",        9,  0, 2,   StsContType::valueBox,   { 92, 160, 110, 32 } },
    { "MIDI Channel",      14, 0, 16,  StsContType::valueBox,   { 10, 29, 90, 32 } },
    { "Use Program Tempo", 6,  0, 1,   StsContType::switchLeft, { 220, 78, 180, 20 } },
    { "Lock Sequence",     8,  0, 1,   StsContType::switchLeft, { 220, 113, 180, 20 } },
    { "MIDI Clock Select", 7,  0, 6,   StsContType::valueBox,   { 215, 29, 150, 32 } },
};
} // namespace

GLOBAL_Setup::GLOBAL_Setup (MidiCntrState& stateToUse)
    : state (stateToUse)
{
    okButton.setup (0, 0, 50, 18, false);
    addAndMakeVisible (okButton);
    okButton.addChangeListener (this);

    for (int i = 0; i < numControls; ++i)
    {
        const auto& spec = specs[i];
        auto& control = controls[(size_t) i];
        // The spec's global index becomes the control's paramId, which is the byte
        // refreshFromGlobals reads and the index applyValue sends.
        control.setup (spec.globalIndex, spec.label, spec.minimum, spec.maximum, spec.style, 66, 77);
        control.baseWidth = spec.bounds.getWidth();
        control.baseHeight = spec.bounds.getHeight();
        addAndMakeVisible (control);
        control.addChangeListener (this);
    }
}

GLOBAL_Setup::~GLOBAL_Setup()
{
    for (auto& control : controls)
        control.removeChangeListener (this);

    okButton.removeChangeListener (this);
}

void GLOBAL_Setup::layout (int width, int height, int roomBottom)
{
    // The box rises from its place when it would reach below the room it has.
    const int top = juce::jlimit (0, boxTop, roomBottom - barHeight - boxHeight - boxMargin);
    // With roomBottom 400, top is 400 - 28 - 244 - 8 = 120, above the default 150; a room that is
    // too short clamps it to 0.
    boxBounds = { (width - boxWidth) / 2, top, boxWidth, boxHeight };
    const auto origin = boxBounds.getPosition();
    okButton.setBounds (origin.x + 311, origin.y + 214, 50, 18);

    for (int i = 0; i < numControls; ++i)
    {
        auto& control = controls[(size_t) i];
        // Offsets are relative to the box, so every control moves with it; layoutBounds keeps the
        // same rectangle in float.
        const auto bounds = specs[i].bounds + origin;
        control.layoutBounds = bounds.toFloat();
        control.setBounds (bounds);
    }

    // The dialog starts below the bar; boxBounds and the control bounds are in its own
    // coordinates.
    setBounds (0, barHeight, width, height);
}

//==================================================================================================
juce::MemoryBlock GLOBAL_Setup::copyGlobals (MidiCntrState& state)
{
    // The lock is held only for the copy; the dialog then reads its own bytes.
    const StateLock::ScopedLockType sl (state.stateLock);
    return { state.GlobalValues.getRawDataPointer(), (size_t) state.GlobalValues.size() };
}

void GLOBAL_Setup::refreshFromGlobals (const juce::MemoryBlock& values)
{
    for (int i = 0; i < numControls; ++i)
    {
        auto& control = controls[(size_t) i];
        const auto index = (size_t) control.paramId;
        // A global past the block's end reads as -1 and so counts as not reported.
        const int v = index < values.getSize() ? static_cast<const juce::uint8*> (values.getData())[index] : -1;

        // A value outside the global's range counts as not reported.
        if (control.minValue <= v && v <= control.maxValue)
        {
            known[(size_t) i] = true;
            control.currentValue = -1;
            control.setValue (v, ParDes::getGlobalText (control.paramId, v));
        }
        else if (! known[(size_t) i])
        {
            showUnknown (control);
        }
    }
}

void GLOBAL_Setup::showUnknown (StsCont& control)
{
    control.currentValue = -1;
    // Placed at its minimum with the unknown text.
    control.setValue (control.minValue, unknownText);
}

//==================================================================================================
void GLOBAL_Setup::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &okButton)
    {
        // commandCode tells the listener why the dialog sent its message.
        commandCode = okCommand;
        sendChangeMessage();
    }
    else if (const auto i = indexOf (source); i >= 0)
    {
        handleControl (controls[(size_t) i]);
    }
}

int GLOBAL_Setup::indexOf (const juce::ChangeBroadcaster* source) const
{
    for (int i = 0; i < numControls; ++i)
        if (static_cast<const juce::ChangeBroadcaster*> (&controls[(size_t) i]) == source)
            return i;

    return -1;
}

void GLOBAL_Setup::handleControl (StsCont& control)
{
    switch (control.changeReason)
    {
        case StsReason::valueMenu:
        {
            // The callback keeps the control's index and a SafePointer to the dialog, because the
            // menu answers after this call returns.
            showStyledMenu (buildValueMenu (control), juce::PopupMenu::Options().withMousePosition(),
                            [safeThis = juce::Component::SafePointer<GLOBAL_Setup> (this),
                             i = indexOf (&control)] (int result)
                            {
                                if (safeThis != nullptr && i >= 0)
                                    safeThis->applyMenuChoice (safeThis->controls[(size_t) i], result);
                            });
            break;
        }
        case StsReason::valueDragged:
        case StsReason::toggleClicked:
        case StsReason::wheelStep:
            // A step from a value nobody knows would send a guess.
            if (known[(size_t) indexOf (&control)])
                applyValue (control, control.newValue);
            break;
        default:
            break;
    }
}

juce::PopupMenu GLOBAL_Setup::buildValueMenu (const StsCont& control)
{
    juce::PopupMenu menu;

    // Ids are value + 1 because a popup result of 0 means no item was chosen.
    for (int v = 0; v <= control.maxValue; ++v)
        menu.addItem (v + 1, ParDes::getGlobalText (control.paramId, v));

    return menu;
}

void GLOBAL_Setup::applyMenuChoice (StsCont& control, int result)
{
    if (result <= 0)
        return;

    // Result 5 is value 4.
    control.newValue = result - 1;
    applyValue (control, control.newValue);
}

void GLOBAL_Setup::applyValue (StsCont& control, int value)
{
    known[(size_t) indexOf (&control)] = true;
    control.currentValue = -1;
    control.setValue (value, ParDes::getGlobalText (control.paramId, value));

    // With the output closed, the value is still shown and known; only the message is skipped.
    if (! state.portControl->outputOpen)
        return;

    // The body is the command, the global index, then the value in two parts, low part first: 250
    // goes as 10 and 15.
    const juce::uint8 body[] { (juce::uint8) globalChangeCommand, (juce::uint8) control.paramId,
                               (juce::uint8) (value % 16), (juce::uint8) (value / 16) };
    state.sendSysexBody (juce::MemoryBlock (body, sizeof (body)));
}

//==================================================================================================
void GLOBAL_Setup::paint (juce::Graphics& g)
{
    // A translucent veil over the whole area, with the box drawn on top.
    g.fillAll (juce::Colour (0x66000000));

    const auto box = boxBounds.toFloat();
    g.setColour (juce::Colour (0xff0b095f));
    g.fillRoundedRectangle (box, 10.0f);
    g.setColour (juce::Colour (0xffdadada));
    g.drawRoundedRectangle (box, 10.0f, 3.0f);

    g.setFont (ArialFont::get (14.0f, juce::Font::bold));
    g.drawSingleLineText ("GLOBAL SETTINGS", boxBounds.getX() + 9, boxBounds.getY() + 17);
}
