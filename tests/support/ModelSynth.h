#pragma once

#include "tests/support/FakeMidiBackend.h"

#include <array>
#include <deque>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class MidiCntrState;

// A synthesizer at the far end of a 31,250-baud cable, for tests that follow what it ends with. It
// hears each message the output's sending thread hands to the device once its last byte is in: a
// program change loads its slot into the edit buffer, parameter messages and edit-buffer dumps
// change the edit buffer, slot dumps (a WRITE is one) store into a slot, and a request is answered
// with the state it found, on a cable of the same speed back: an answer starts once the request
// is in and the answer before it is out, and arrives once its last byte is. It follows the
// controllers, pitch bend and channel pressure of every channel, and sounds one note per key: a
// note-on starts it (again), a note-off ends it.
class ModelSynth
{
public:
    using Bytes = std::vector<juce::uint8>;
    using Data = std::array<juce::uint8, 192>;
    using Banks = std::array<std::array<Data, 128>, 4>;

    // Starts with these banks, selected on bank 0's first slot, which its edit buffer holds.
    explicit ModelSynth (const Banks& banks);

    // Starts with the plug-in's banks, edit buffer and selection, as after a full transmit.
    explicit ModelSynth (MidiCntrState& state);

    // The messages the device took, in the order it took them, each at the time it took it.
    void hear (const std::vector<FakeMidiBackend::Sent>& taken);

    // The answers whose last byte has arrived by nowMs, in the order they left; gone afterwards.
    std::vector<Bytes> repliesDueBy (double nowMs);
    bool answersPending() const { return ! replies.empty(); }
    std::optional<double> nextReplyMs() const
    {
        return replies.empty() ? std::nullopt : std::optional<double> (replies.front().first);
    }

    // Every message heard so far, with when it started and ended on the cable.
    struct Heard
    {
        Bytes bytes;
        double takenMs, startMs, endMs;
    };
    std::vector<Heard> heard;

    int bank = 0, program = 0;
    Data editBuffer {};
    Banks slots {};

    // Per (channel, number): a controller's value; bend and pressure use the numbers below.
    static constexpr int bendNumber = 128, pressureNumber = 129;
    std::map<std::pair<int, int>, int> controllers;

    // Per (channel, key), whether its note sounds.
    std::map<std::pair<int, int>, bool> sounding;

    int soundingVoices() const;

private:
    void take (const Bytes& bytes, double endMs);
    void takeSysex (const Bytes& bytes, double endMs);
    void takeChannelMessage (const Bytes& bytes);
    Bytes answer (const Bytes& request) const;

    MidiCable cable, cableBack;
    int selectedBank = 0;   // by the last bank select, for the next program change
    std::deque<std::pair<double, Bytes>> replies;
};
