/*
 * Runs the MIDI page. It lists input and output ports from ConnectionSetup, paints each chosen
 * port with an open lamp, and opens a port menu on a click in a field. A menu choice is applied
 * through ConnectionSetup and saved, then told to the main component as command and value through
 * a change message. With VORLAN_MIDI_SYNC, three switches and a latency panel are added and their
 * changes handled the same way. resized computes shift, which paint, mouseDown and the child
 * bounds all use to move the fixed coordinates left.
 */
#include "window/MIDI_Setup.h"

#include "core/ConnectionSetup.h"
#include "widgets/ArialFont.h"
#include "widgets/StyledMenu.h"

namespace
{
// Settings slots that applySwitch writes each switch's "1" or "0" into.
constexpr int thruHostToOutSlot = 8;
constexpr int clockSlot = 44;
constexpr int thruInToHostSlot = 46;
constexpr int windowMargin = 10;

// Coordinates before shifting; resized moves them by shift.
const juce::Rectangle<int> panelArea { 40, 20, 749, 250 };
const juce::Rectangle<int> okArea { 690, 240, 74, 18 };
const juce::Rectangle<int> inputField { 60, 60, 290, 24 };
const juce::Rectangle<int> outputField { 60, 110, 290, 24 };
const juce::Colour captionColour { 0xfff3f3f3 };

bool isInputMenu (int menuId)
{
    return menuId == MidiSetupCommand::inputPort;
}

// The caption's baseline is 5 pixels above the field and the text's 16 pixels into it. The lamp,
// 270 pixels from the field's left, is red when open.
void paintField (juce::Graphics& g, juce::Rectangle<int> field, const juce::String& caption,
                 const juce::String& text, bool open)
{
    // The caption sits above its field, where the field's fill cannot cover it.
    g.setColour (captionColour);
    g.setFont (ArialFont::get (14.0f));
    g.drawSingleLineText (caption, field.getX(), field.getY() - 5);

    g.setColour (juce::Colour (0xff282626));
    g.fillRect (field);
    g.setColour (juce::Colour (0xfffbffff));
    g.drawRect (field, 1);
    g.setColour (juce::Colour (0xffffffff));
    g.drawSingleLineText (text, field.getX() + 4, field.getY() + 16);

    const juce::Rectangle<float> lamp ((float) field.getX() + 270.0f, (float) field.getY() + 8.0f, 10.0f, 8.0f);
    const juce::Colour dark (0xff432d24);
    g.setColour (open ? juce::Colour (0xffff0000) : dark);
    g.fillRect (lamp);
    g.setColour (open ? dark : juce::Colour (0xff000000));
    g.drawRoundedRectangle (lamp, 2.0f, 1.0f);
}
} // namespace

MIDI_Setup::MIDI_Setup (MidiCntrState& stateToUse)
    :
#if VORLAN_MIDI_SYNC
      latencyPanel (stateToUse),
#endif
      state (stateToUse)
{
    okButton.setup (okArea.getX(), okArea.getY(), okArea.getWidth(), okArea.getHeight(), true);
    addAndMakeVisible (okButton);
    // The OK button reports through stsbutChanged, not through a change listener.
    okButton.addStsbutListener (this);

    statusLabel.text = "------";
    statusLabel.fontName = "Arial";
    statusLabel.fontHeight = 13.0f;
    statusLabel.textColour = juce::Colour (0xffffffff);
    statusLabel.justification = juce::Justification::centred;
    statusLabel.labelMode = 0;
    addAndMakeVisible (statusLabel);

#if VORLAN_MIDI_SYNC
    setupCheck (clockCheck, "Clock ON/OFF", 14.0f);
    setupCheck (thruHostToOutCheck, "THRU: Host -> MIDI Out Port", 13.0f);
    setupCheck (thruInToHostCheck, "THRU: MIDI In Port -> Host", 13.0f);

    addAndMakeVisible (latencyPanel);
    latencyPanel.fillFromState();
#endif

    // Runs last, after every child it sets exists.
    fillFromState();
}

MIDI_Setup::~MIDI_Setup()
{
#if VORLAN_MIDI_SYNC
    // Only the three switches were added as change listeners in the constructor.
    for (auto* check : { &clockCheck, &thruHostToOutCheck, &thruInToHostCheck })
        check->removeChangeListener (this);
#endif
}

void MIDI_Setup::resized()
{
    // A window narrower than the panel moves everything left and narrows the panel; OK keeps to the
    // panel's right end, below the latency panel when it would lie on it.
    shift = juce::jlimit (-(panelArea.getX() - windowMargin), 0, getWidth() - windowMargin - panelArea.getRight());
    // shift lies between -30 and 0: width 800 gives 0, width 780 gives -19, width 700 gives -30,
    // and the panel's right end is then cut to 690.
    panel = panelArea.translated (shift, 0);
    panel.setRight (juce::jmin (panel.getRight(), getWidth() - windowMargin));
    auto ok = okArea.translated (shift, 0);
    // "OK" keeps the 25 pixels the unshifted layout leaves between its right end and the panel's.
    // At width 700 it moves from x 660 to 690 - 25 - 74 = 591.
    ok.setX (juce::jmin (ok.getX(), panel.getRight() - (panelArea.getRight() - okArea.getRight()) - ok.getWidth()));

    statusLabel.setBounds (juce::Rectangle<int> (40, 30, 400, 14).translated (shift, 0));
#if VORLAN_MIDI_SYNC
    clockCheck.setBounds (juce::Rectangle<int> (60, 220, 300, 18).translated (shift, 0));
    thruHostToOutCheck.setBounds (juce::Rectangle<int> (390, 108, 300, 18).translated (shift, 0));
    thruInToHostCheck.setBounds (juce::Rectangle<int> (390, 84, 300, 18).translated (shift, 0));
    latencyPanel.setBounds (juce::Rectangle<int> (373, 184, 300, 80).translated (shift, 0));

    // At width 700, "OK" (591..665, 240..258) meets the latency panel (343..643, 184..264), so it
    // moves to y 272 and the panel's bottom to 302.
    if (ok.intersects (latencyPanel.getBounds()))
    {
        ok.setY (latencyPanel.getBottom() + 8);
        panel.setBottom (ok.getBottom() + 12);
    }
#endif
    okButton.setBounds (ok);
}

#if VORLAN_MIDI_SYNC
// With ownCaption false, the page draws the caption itself in paint.
void MIDI_Setup::setupCheck (Check_But& check, const juce::String& caption, float captionHeight)
{
    check.caption = caption;
    check.captionColour = juce::Colour (0xffffffff);
    check.captionHeight = captionHeight;
    check.ownCaption = false;
    addAndMakeVisible (check);
    check.addChangeListener (this);
}
#endif

void MIDI_Setup::fillFromState()
{
    // Each list starts with ConnectionSetup::noPort and an empty identifier, so entry 0 means no
    // port and names and identifiers stay the same length. An identifier not listed gives indexOf
    // -1, which jmax turns into entry 0.
    for (auto isInput : { true, false })
    {
        auto& names = isInput ? inputNames : outputNames;
        auto& identifiers = isInput ? inputIdentifiers : outputIdentifiers;
        names = { ConnectionSetup::noPort };
        identifiers = { juce::String() };

        for (const auto& device : ConnectionSetup::refreshDevices (state, isInput))
        {
            names.add (device.name);
            identifiers.add (device.identifier);
        }

        // Found by identifier: the port manager's own list may be older than the one shown here.
        const auto inUse = ConnectionSetup::portInUse (state, isInput);
        (isInput ? selectedInput : selectedOutput) = juce::jmax (0, identifiers.indexOf (inUse.identifier));
    }

    // The lamps copy the port controller's open flags as they are now.
    inputOpen = state.portControl->inputOpen;
    outputOpen = state.portControl->outputOpen;

#if VORLAN_MIDI_SYNC
    clockCheck.ticked = state.clockSwitch;
    thruHostToOutCheck.ticked = state.thruHostToOut;
    thruInToHostCheck.ticked = state.thruInToHost;
    clockCheck.repaint();
    thruHostToOutCheck.repaint();
    thruInToHostCheck.repaint();
#endif
}

//==================================================================================================
int MIDI_Setup::menuAt (int x, int y)
{
    // Hit areas lie a pixel inside each field's border, in unshifted coordinates; mouseDown takes
    // shift off first, so with shift -30 a click at x 40 tests 70.
    if (x < 61 || x > 349)
        return 0;
    if (y >= 61 && y <= 83)
        return MidiSetupCommand::inputPort;
    if (y >= 111 && y <= 133)
        return MidiSetupCommand::outputPort;
    return 0;
}

void MIDI_Setup::mouseDown (const juce::MouseEvent& e)
{
    if (const auto menuId = menuAt (e.x - shift, e.y); menuId != 0)
        showPortMenu (menuId);
}

juce::PopupMenu MIDI_Setup::buildPortMenu (int menuId) const
{
    const auto& names = isInputMenu (menuId) ? inputNames : outputNames;
    juce::PopupMenu menu;

    // A list holding only the no-port entry gives an empty menu, which showPortMenu does not open.
    if (names.size() < 2)
        return menu;

    // Ids are entry + 1, because a dismissed menu returns 0.
    for (int i = 0; i < names.size(); ++i)
        menu.addItem (i + 1, names[i]);

    return menu;
}

void MIDI_Setup::showPortMenu (int menuId)
{
    auto menu = buildPortMenu (menuId);

    if (menu.getNumItems() == 0)
        return;

    // The safe pointer drops a result that arrives after the page is deleted.
    showStyledMenu (std::move (menu), juce::PopupMenu::Options().withMousePosition(),
                    [safeThis = juce::Component::SafePointer<MIDI_Setup> (this), menuId] (int result)
                    {
                        if (safeThis != nullptr)
                            safeThis->applyPortChoice (menuId, result);
                    });
}

void MIDI_Setup::applyPortChoice (int menuId, int result)
{
    const bool isInput = isInputMenu (menuId);
    const auto& names = isInput ? inputNames : outputNames;
    const auto& identifiers = isInput ? inputIdentifiers : outputIdentifiers;
    // A dismissed menu gives entry -1 and returns before anything changes.
    const int entry = result - 1;

    if (! juce::isPositiveAndBelow (entry, names.size()))
        return;

    ConnectionSetup::choosePort (state, isInput, { names[entry], identifiers[entry] });

    (isInput ? selectedInput : selectedOutput) = entry;
    (isInput ? inputOpen : outputOpen) = isInput ? state.portControl->inputOpen.load()
                                                 : state.portControl->outputOpen.load();
    repaint (panel.expanded (1));

    // The connection test starts and the settings are saved before the main component hears of the
    // change, with the entry as value.
    ConnectionSetup::startConnectionTest (state);
    state.loadOrSaveSettings (1);
    sendCommand (menuId, entry);
}

void MIDI_Setup::showStatus (const juce::String& text)
{
    statusLabel.text = text;
    statusLabel.repaint();
}

void MIDI_Setup::sendCommand (int code, int newValue)
{
    // value outlives the message: OK sends close with whatever value was last sent.
    command = code;
    value = newValue;
    sendChangeMessage();
}

//==================================================================================================
void MIDI_Setup::changeListenerCallback (juce::ChangeBroadcaster* source)
{
#if VORLAN_MIDI_SYNC
    for (auto* check : { &clockCheck, &thruHostToOutCheck, &thruInToHostCheck })
        if (source == check)
            applySwitch (*check);
#else
    juce::ignoreUnused (source);
#endif
}

#if VORLAN_MIDI_SYNC
void MIDI_Setup::applySwitch (Check_But& check)
{
    const bool on = check.ticked;
    // The defaults are thru In to Host's, so the last branch only has to set the state.
    int slot = thruInToHostSlot, code = MidiSetupCommand::thruInToHost;

    if (&check == &clockCheck)
    {
        state.clockSwitch = on;
        slot = clockSlot;
        code = MidiSetupCommand::clock;
    }
    else if (&check == &thruHostToOutCheck)
    {
        state.thruHostToOut = on;
        slot = thruHostToOutSlot;
        code = MidiSetupCommand::thruHostToOut;
    }
    else
    {
        state.thruInToHost = on;
    }

    // The switch is stored as "1" or "0", saved, and then broadcast as 1 or 0.
    state.setSetting (slot, on ? "1" : "0");
    state.loadOrSaveSettings (1);
    sendCommand (code, on ? 1 : 0);
}
#endif

void MIDI_Setup::stsbutChanged (StsBut* button)
{
    if (button == &okButton)
        sendCommand (MidiSetupCommand::close, value);
}

//==================================================================================================
void MIDI_Setup::paint (juce::Graphics& g)
{
    // The whole page is dimmed, then the panel is drawn over it.
    g.fillAll (juce::Colour (0x88000000));

    g.setColour (juce::Colour (0xdd15222a));
    g.fillRoundedRectangle (panel.toFloat(), 10.0f);
    g.setColour (juce::Colour (0xdd457089));
    g.drawRoundedRectangle (panel.toFloat(), 10.0f, 3.0f);

#if VORLAN_MIDI_SYNC
    // The page draws the visible switches' captions, since setupCheck turned their own off.
    for (auto* check : { &clockCheck, &thruHostToOutCheck, &thruInToHostCheck })
        if (check->isVisible())
            check->paintCaption (g);
#endif

    // selectedInput and selectedOutput index the name lists; fillFromState and applyPortChoice
    // keep them inside them.
    paintField (g, inputField.translated (shift, 0), "MIDI In Port", inputNames[selectedInput], inputOpen);
    paintField (g, outputField.translated (shift, 0), "MIDI Out Port", outputNames[selectedOutput], outputOpen);
}
