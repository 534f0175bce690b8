#pragma once

#include "core/NoteKey.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <utility>

// The notes a synthesizer holds through one output: the note-ons it got minus the note-offs it got
// (a note-on of velocity 0 is one), by channel and note, each note-on of a note held counted, and
// the channels whose sustain pedal it holds down. One thread uses it; it never allocates.
class HeldNotes
{
public:
    // Follows a message the synthesizer got, or a note-off whose note is given up as never to be
    // ended (so that it is not released again).
    void follow (const juce::uint8* data, int size) noexcept;

    // Whether the message is a note-off of a note held.
    bool endsAHeldNote (const juce::uint8* data, int size) const noexcept;

    // Hands release the lift of each sustain pedal held down, and forgets them.
    template <typename Release>
    void liftPedals (Release&& release)
    {
        for (size_t channel = 0; channel < pedalDown.size(); ++channel)
            if (std::exchange (pedalDown[channel], false))
                release (juce::MidiMessage::controllerEvent ((int) channel + 1, sustainPedal, 0));
    }

    // Hands release a note-off for each note-on still held, channel by channel and note by note,
    // and forgets them.
    template <typename Release>
    void releaseNotes (Release&& release)
    {
        for (size_t key = 0; key < counts.size(); ++key)
            for (; counts[key] > 0; --counts[key])
                release (juce::MidiMessage::noteOff (NoteKey::channelOf ((int) key), NoteKey::noteOf ((int) key)));
    }

private:
    static constexpr int channels = 16, sustainPedal = 64;

    std::array<juce::uint8, NoteKey::numKeys> counts {};   // note-ons held, up to 255 a note
    std::array<bool, channels> pedalDown {};
};
