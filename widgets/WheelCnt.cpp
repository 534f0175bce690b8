/*
 * A wheel drawn as one frame of a film strip, moved by vertical drag or the mouse wheel.
 * setWheelValue clamps the value, picks the frame and, when asked, sends it: the pitch wheel as
 * pitch bend to the host and to on-screen play, the modulation wheel as controller 1 queued for
 * the host and sent to on-screen play. Releasing returns the pitch wheel to 64, and a wheel
 * destroyed while held sends its rest value.
 */
#include "widgets/WheelCnt.h"

#include "core/MidiCntrState.h"

#include <VorlanBinaryData.h>

WheelCnt::WheelCnt (MidiCntrState& state, int initialValue, bool pitch) : owner (&state), isPitchWheel (pitch)
{
    filmStrip = juce::ImageCache::getFromMemory (VorlanBinaryData::wheel_strip_png, VorlanBinaryData::wheel_strip_pngSize);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    value = (float) juce::jlimit (0, 127, initialValue);
    // The frame is value times frameFactor, truncated: value 64 gives frame 17.
    frameIndex = (int) (value * frameFactor);
}

WheelCnt::~WheelCnt()
{
    // A wheel still held as the editor closes never gets its release: without its rest value the
    // synth would stay bent or modulated with no wheel on screen to bring it back.
    if (held)
        sendValue (isPitchWheel ? pitchRest : 0);
}

void WheelCnt::setWheelValue (int v, bool send)
{
    const float limited = juce::jlimit (minimum, maximum, (float) v);
    // A value equal after clamping sends nothing and skips the repaint, so a drag past either end
    // sends no repeats.
    if (limited == value)
        return;
    value = limited;
    frameIndex = (int) (limited * frameFactor);
    if (send)
        sendValue ((int) limited);
    repaint();
}

void WheelCnt::sendValue (int v)
{
    const int channel = owner->deviceChannel;
    if (isPitchWheel)
    {
        // A channel of 0 or below takes MIDI channel 1's status, 16 or above channel 16's; channel
        // 5 gives 0xe4.
        const int status = channel <= 0 ? 0xe0 : (channel >= 16 ? 0xef : 0xe0 + channel - 1);
        // The value becomes a 14-bit bend by times 128, low 7 bits first: 64 gives 8192, bytes
        // 0x00 and 0x40; 127 gives 16256, bytes 0x00 and 0x7f.
        const int bend = v * 128;
        const juce::uint8 bytes[] = { (juce::uint8) status, (juce::uint8) (bend & 0x7f), (juce::uint8) ((bend >> 7) & 0x7f) };
        owner->appendForHost (juce::MidiMessage (bytes, 3));
        // A device channel outside 0..16 still reaches the host but skips on-screen play.
        if (channel >= 0 && channel <= 16)
            owner->sendOnScreenPlay (bytes, 3);
    }
    else
    {
        owner->queueControllerForHost (owner->hostChannel, 1, v);
        if (channel >= 0 && channel <= 16)
        {
            const juce::uint8 bytes[] = { (juce::uint8) (0xb0 + (channel > 0 ? channel - 1 : 0)), 1, (juce::uint8) (v & 0x7f) };
            owner->sendOnScreenPlay (bytes, 3);
        }
    }
}

void WheelCnt::mouseDown (const juce::MouseEvent& e)
{
    dragStartY = e.getScreenY();
    dragStartValue = (int) value;
    dragSteps = 0;
    held = true;
}

void WheelCnt::mouseDrag (const juce::MouseEvent& e)
{
    // Each pixel up from the press raises the value by one from its value at the press; pressed at
    // 40 and dragged up 10 pixels, the wheel sends 50.
    dragSteps = getLocalPoint (nullptr, juce::Point<int> (0, dragStartY)).y - e.y;   // in the pixels of the layout now
    const int v = dragStartValue + dragSteps;
    if ((float) v != value)
        setWheelValue (v, true);
}

void WheelCnt::mouseUp (const juce::MouseEvent&)
{
    held = false;
    // The modulation wheel stays where released; only the pitch wheel springs back to 64 and sends
    // it.
    if (isPitchWheel)
        setWheelValue (pitchRest, true);
}

void WheelCnt::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Each wheel event moves exactly one step whatever its size; a zero deltaY moves nothing.
    if (wheel.deltaY > 0.0f)
        setWheelValue ((int) (value + 1.0f), true);
    else if (wheel.deltaY < 0.0f)
        setWheelValue ((int) (value - 1.0f), true);
    // A held drag goes on from the stepped value.
    if (held)
        dragStartValue = (int) value - dragSteps;
}

void WheelCnt::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    // Frames are 31 x 112 side by side, frame n from x 31*n, drawn scaled.
    g.drawImage (filmStrip, 0, 0, (int) (31.0f * scale), (int) (112.0f * scale), 31 * frameIndex, 0, 31, 112);
}
