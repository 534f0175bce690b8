/*
 * Runs the latency panel of the MIDI page. fillFromState copies the host form, the preset, the
 * sample-rate index and the per-rate delays out of the state. Outside Logic a 500 ms timer keeps
 * the rate label and the slider on the rate the host runs at. In Logic the preset label appears,
 * and the slider edits the USER entry, shown only for the USER preset. Each slider move or preset
 * choice passes through store into the state and its settings slots, then sends a change message
 * to the owner.
 */
#include "window/MIDI_Sync.h"

#if VORLAN_MIDI_SYNC

#include "widgets/ArialFont.h"
#include "widgets/StyledMenu.h"

namespace
{
// Indexed by sample-rate index 0 to 5; rateName reads it, so index 3 gives "96000 Hz".
constexpr int rates[] { 44100, 48000, 88200, 96000, 176400, 192000 };
constexpr int latencyMarkerSlot = 10;
constexpr int latencyPresetSlot = 17;
// store writes delays[i] to delaySlots[i]: entries 0 to 5 go to slots 11 to 16, and entry 6
// (userEntry) goes to slot 18, passing over the preset slot 17.
constexpr int delaySlots[] { 11, 12, 13, 14, 15, 16, 18 };   // by entry: sample-rate indices, then USER
constexpr int rateFollowMs = 500;
const juce::Colour captionColour { 0xfff3f3f3 };

void styleLabel (StsLabel& label)
{
    label.fontName = "Arial";
    label.fontHeight = 12.0f;
    label.textColour = juce::Colour (0xffffffff);
    label.justification = juce::Justification::centred;
    label.labelMode = 2;
    label.fillColour = juce::Colour (0xff282828);
    label.borderColour = juce::Colour (0xff575757);
    label.setOpaque (true);
}

juce::String presetText (int preset)
{
    switch (preset)
    {
        case MidiCntrState::userPreset:   return "USER";
        case MidiCntrState::smallPreset:  return "SMALL";
        case MidiCntrState::mediumPreset: return "MEDIUM";
        case MidiCntrState::largePreset:  return "LARGE";
        default:                          return {};
    }
}
} // namespace

MIDI_Sync::MIDI_Sync (MidiCntrState& stateToUse)
    : state (stateToUse)
{
    styleLabel (modeLabel);
    modeLabel.setBounds (216, 30, 60, 14);
    // Added hidden; fillFromState shows it only when the host is Logic.
    addChildComponent (modeLabel);
    modeLabel.addChangeListener (this);

    styleLabel (rateLabel);
    rateLabel.setBounds (76, 30, 60, 14);
    addAndMakeVisible (rateLabel);
    rateLabel.addChangeListener (this);

    delayLabel.setText ("Delay:", juce::dontSendNotification);
    delayLabel.setFont (ArialFont::get (12.0f));
    delayLabel.setJustificationType (juce::Justification::centredLeft);
    delayLabel.setEditable (false);
    delayLabel.setColour (juce::Label::textColourId, captionColour);
    delayLabel.setBounds (26, 48, 150, 24);
    addAndMakeVisible (delayLabel);

    delaySlider.maximum = 1000.0f;
    // 164 pixels span 0 to 1000 ms, so 500 ms lies 82 pixels along.
    delaySlider.pixelsPerUnit = 164.0f / delaySlider.maximum;
    delaySlider.setBounds (76, 50, 200, 18);
    addAndMakeVisible (delaySlider);
    delaySlider.addChangeListener (this);

    setSize (300, 80);
}

MIDI_Sync::~MIDI_Sync()
{
    stopTimer();
    delaySlider.removeChangeListener (this);
    rateLabel.removeChangeListener (this);
    modeLabel.removeChangeListener (this);
}

juce::String MIDI_Sync::rateName (int index)
{
    return juce::isPositiveAndBelow (index, (int) std::size (rates)) ? juce::String (rates[index]) + " Hz"
                                                                    : juce::String();
}

void MIDI_Sync::fillFromState()
{
    hostIsLogic = state.hostIsLogic;
    mode = state.latencyPreset;
    rateIndex = state.sampleRateIndex;
    // Kept as the panel's own copy; store writes it back.
    delays.clear();

    for (const auto& delay : state.userDelays)
        delays.add (delay.load());

    rateLabel.text = rateName (rateIndex);
    rateLabel.repaint();

    // In Logic the slider edits the USER entry (6), not the rate's. The rate label has already
    // been set from the real rate, so it still names that rate.
    if (hostIsLogic == 1)
    {
        rateIndex = userEntry;
        modeLabel.setVisible (true);
        showPreset (mode);
    }

    showDelayFor (rateIndex);

    // Only outside Logic: in Logic, followSampleRate would only refresh the label.
    if (hostIsLogic != 1)
        startTimer (rateFollowMs);
}

void MIDI_Sync::showDelayFor (int entry)
{
    // Stored values beyond the slider's range show at its ends; they stay until the slider moves.
    delaySlider.value = (float) juce::jlimit (0, (int) delaySlider.maximum, delays[entry]);
    delaySlider.repaint();
}

void MIDI_Sync::showPreset (int preset)
{
    const bool user = preset == MidiCntrState::userPreset;
    delaySlider.setVisible (user);
    delayLabel.setVisible (user);
    modeLabel.text = presetText (preset);
    modeLabel.repaint();
}

void MIDI_Sync::setDelay (int entry, int milliseconds)
{
    // Pads with zeros, so a first write to entry 6 works even when the copy holds fewer entries.
    while (delays.size() <= entry)
        delays.add (0);

    delays.set (entry, milliseconds);
}

void MIDI_Sync::followSampleRate()
{
    const int now = state.sampleRateIndex;

    // Compared first so the 500 ms poll repaints only when the rate name changes; this also runs
    // in Logic.
    if (rateLabel.text != rateName (now))
    {
        rateLabel.text = rateName (now);
        rateLabel.repaint();
    }

    // In Logic rateIndex must stay on userEntry, so the slider keeps editing the USER delay.
    if (hostIsLogic == 1 || now == rateIndex)
        return;

    rateIndex = now;
    showDelayFor (rateIndex);
}

void MIDI_Sync::timerCallback()
{
    followSampleRate();
}

juce::PopupMenu MIDI_Sync::buildPresetMenu()
{
    juce::PopupMenu menu;

    for (int preset = MidiCntrState::userPreset; preset <= MidiCntrState::largePreset; ++preset)
        menu.addItem (preset, presetText (preset));

    return menu;
}

void MIDI_Sync::applyPresetChoice (int result)
{
    if (result <= 0)
        return;

    // Choosing USER starts that entry at a delay of 0 ms.
    if (result == MidiCntrState::userPreset)
    {
        setDelay (rateIndex, 0);
        // The slider shows the delay now in effect, not the one it had before.
        showDelayFor (rateIndex);
    }

    showPreset (result);
    mode = result;
    store();
    sendChangeMessage();
}

void MIDI_Sync::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &modeLabel)
    {
        showStyledMenu (buildPresetMenu(), juce::PopupMenu::Options().withTargetComponent (&modeLabel),
                        [safeThis = juce::Component::SafePointer<MIDI_Sync> (this)] (int result)
                        {
                            if (safeThis != nullptr)
                                safeThis->applyPresetChoice (result);
                        });
    }
    else if (source == &delaySlider)
    {
        // The value the user set goes to the rate in effect now, even one that changed meanwhile.
        const auto milliseconds = (int) delaySlider.value;
        // followSampleRate may reload the slider for a new rate, so the user's value is saved
        // before the call and put back after it.
        followSampleRate();
        delaySlider.value = (float) milliseconds;
        setDelay (rateIndex, milliseconds);

        // In Logic any drag of the slider turns the preset into USER.
        if (hostIsLogic == 1)
            mode = MidiCntrState::userPreset;

        store();
        sendChangeMessage();
    }
}

void MIDI_Sync::store()
{
    state.latencyPreset = mode;

    // In place: the audio thread reads these every block.
    for (size_t i = 0; i < state.userDelays.size(); ++i)
        state.userDelays[i] = delays[(int) i];

    state.setSetting (latencyMarkerSlot, "333");

    // Seven slots, filled from delays[0] to delays[6]. With juce::Array, an index past the copy's
    // end reads as 0.
    for (size_t i = 0; i < std::size (delaySlots); ++i)
        state.setSetting (delaySlots[i], juce::String (delays[(int) i]));

    state.setSetting (latencyPresetSlot, juce::String (mode));
}

void MIDI_Sync::paint (juce::Graphics& g)
{
    g.setColour (captionColour);
    g.setFont (ArialFont::get (12.0f));
    g.drawSingleLineText ("Latency settings:", 20, 16);
    g.drawSingleLineText ("S.Rate: ", 30, 41);

    // Shown only in Logic, as the caption of the preset label at x 216.
    if (hostIsLogic == 1)
        g.drawSingleLineText ("Buffer Range: ", 145, 41);
}

#endif
