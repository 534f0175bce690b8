/*
 * One pad key: noteOn and noteOff send three-byte note messages through the controller state's
 * on-screen play path and remember the note and channel of each note-on. A short timer defers the
 * repaint, and paint records what it drew in paintedDown, so the key only redraws when its
 * sounding state has changed.
 */
#include "widgets/PianoKey.h"

#include "core/MidiCntrState.h"

PianoKey::PianoKey (MidiCntrState& state, int type, int index) : owner (&state), keyType (type), keyIndex (index)
{
    setOpaque (true);
}

PianoKey::~PianoKey()
{
    stopTimer();
    // A key still held when the keyboard goes away must not leave the note hanging on the synth.
    if (sounding)
        sendNote (false, soundingNote, 0, soundingChannel);
}

int PianoKey::note() const
{
    return 12 * owner->keyboardOctave + keyIndex;
}

int PianoKey::velocityFor (int y) const
{
    // A slider value above 5 overrides the click height. Otherwise a white key at y 80 gives d 28
    // and velocity 35, and at y 152 the full 127; a black key at y 50 gives 63.
    if (owner->keyboardVelocity > 5)
        return owner->keyboardVelocity;
    if (y > 152)
        return -1;
    int d;
    if (keyType == 0)
        d = y > 52 ? y - 52 : 0;
    else
        d = y <= 100 ? y : 127;
    return juce::jlimit (5, 127, (int) ((double) d * 1.27));
}

void PianoKey::sendNote (bool on, int noteNumber, int noteVelocity, int channel) const
{
    if (channel < 0 || channel > 16)
        return;
    // Channels 0 and 1 both send on the first MIDI channel; channel 10 makes a note-on status of
    // 0x99.
    const int status = (on ? 0x90 : 0x80) + (channel == 0 ? 0 : channel - 1);
    const juce::uint8 bytes[] = { (juce::uint8) status, (juce::uint8) noteNumber,
                                  (juce::uint8) juce::jlimit (0, 127, noteVelocity) };
    owner->sendOnScreenPlay (bytes, 3);
}

void PianoKey::noteOn (int y)
{
    if (sounding)
        return;
    const int v = velocityFor (y);
    if (v < 0)
        return;
    velocity = v;
    const int n = note();
    if (n > 127)
        return;
    soundingNote = n;
    soundingChannel = owner->deviceChannel;
    sendNote (true, n, v, soundingChannel);
    sounding = true;
    // A note-on followed by a note-off within the delay restarts the timer once. By its callback,
    // sounding and paintedDown agree, so the key is not repainted at all.
    startTimer (onPaintDelayMs);
}

void PianoKey::noteOff()
{
    if (! sounding)
        return;
    velocity = 0;
    sendNote (false, soundingNote, 0, soundingChannel);
    sounding = false;
    startTimer (offPaintDelayMs);
}

void PianoKey::timerCallback()
{
    stopTimer();
    if (sounding != paintedDown)
        repaint();
}

void PianoKey::paint (juce::Graphics& g)
{
    const auto& res = owner->resources;
    g.setColour (juce::Colours::black);
    const juce::Image* image = nullptr;
    int w = 0, h = 0;
    if (keyType == 0)
    {
        image = sounding ? &res.whiteKeyDownImage : &res.whiteKeyImage;
        w = (int) (25.0f * scale);
        h = (int) (152.0f * scale);
    }
    else if (keyType == 1)
    {
        image = sounding ? &res.blackKeyDownImage : &res.blackKeyImage;
        w = (int) (16.0f * scale);
        h = (int) (100.0f * scale);
    }
    if (image != nullptr && image->isValid())
        g.drawImage (*image, 0, 0, w, h, 0, 0, image->getWidth(), image->getHeight());
    paintedDown = sounding;
}
