#pragma once

#include "tests/support/FakeMidiBackend.h"

#include <array>
#include <deque>
#include <limits>
#include <set>

// A synthesizer for tests: four program banks with names, an edit buffer, three combo banks and
// the global values. It answers the requests that reach its port's output with the synthesizer's
// replies, from a queue when pumped (never inside the send), and can drop, cut short, disguise or
// hold back chosen replies.
class FakeSynth
{
public:
    using Bytes = std::vector<juce::uint8>;

    // It hears the output of portIdentifier and answers into the input of answerPort, the same
    // port unless given (a synthesizer whose MIDI out reaches the computer through another port).
    FakeSynth (FakeMidiBackend& backend, juce::String portIdentifier, juce::String answerPort = {});

    // Answers every request sent so far, and those the answers lead to, until nothing is left or
    // maxReplies replies have been delivered. Returns the number delivered.
    int pump (int maxReplies = std::numeric_limits<int>::max());

    // Delivers the replies held back so far.
    void releaseHeld();

    // Forgets the requests and every reply not delivered yet, as a synthesizer switched off and on.
    void forgetPending();

    // Requests received so far, oldest first.
    std::vector<Bytes> requests;

    // Everything that reached it so far, requests or not, as the port's output took it.
    std::vector<FakeMidiBackend::Sent> heard;

    // Faults, by the number of the reply (1 for the first one the synth makes).
    std::set<int> dropReplies, truncateReplies, foreignReplies, holdReplies;

    std::array<std::array<std::array<juce::uint8, 192>, 128>, 4> programs {};
    std::array<std::array<std::array<juce::uint8, 16>, 128>, 4> names {};
    std::array<std::array<std::array<juce::uint8, 80>, 128>, 3> combos {};
    std::array<juce::uint8, 192> editBuffer {};
    std::array<int, 10> globals {};

    // The replies the synthesizer sends for one request; nothing for what it does not answer.
    static Bytes programDump (int bank, int slot, const std::array<juce::uint8, 192>& data);
    static Bytes nameMessage (int bank, int slot, const std::array<juce::uint8, 16>& name);
    static Bytes comboDump (int bank, int slot, const std::array<juce::uint8, 80>& data);
    static Bytes editBufferDump (const std::array<juce::uint8, 192>& data);

    // Sends a message at once, as the synthesizer does on its own (a front-panel dump, a program change).
    void deliver (const Bytes& message);

private:
    Bytes answer (const Bytes& request) const;

    FakeMidiBackend& backend;
    juce::String port;
    juce::String answerPort;
    std::deque<Bytes> pending;
    std::vector<Bytes> held;
    int repliesMade = 0;
};
