#pragma once

#include "core/CableOrder.h"
#include "core/MidiDeviceListEntry.h"
#include "core/MidiOrigin.h"
#include "core/OnScreenPlayTimes.h"
#include "core/Platform.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <optional>

// The port manager: the system's MIDI inputs and outputs, and the one input and one output that
// lead to the synthesizer. A plain holder that is never shown. Device lists, opening and closing
// run on the message thread; the senders may be called from any thread.
class MIDI_PORTS_Control : public juce::Component,
                           public juce::Timer
{
public:
    MIDI_PORTS_Control (MidiBackend& backend, const Platform& clock);
    ~MIDI_PORTS_Control() override;

    void timerCallback() override;

    // Refreshes one direction's entries from the system; entries of devices still present stay,
    // with what they have open.
    void updateDeviceList (bool isInput);

    // Stops and deletes every open input.
    void closeInput();

    // Closes and deletes the selected output once no sender can reach it any more: closing ends
    // every note the synthesizer still holds through it, and what it drops is counted.
    void closeOutput();

    // Open the device at index of inputs / outputs; the flags tell whether it worked. Opening an
    // input closes every other one; an output left open in another entry stays open but is no
    // longer sent to.
    void openInput (int index, juce::MidiInputCallback& callback);
    void openOutput (int index);

    // Any thread: one message at once, while the output is open. Channel 1 to 16 (0 as 1).
    void sendController (MidiOrigin origin, int channel, int controller, int value);
    void sendControllerAt (MidiOrigin origin, int channel, int controller, int value, double timeMs);   // at timeMs

    // Not the audio thread (it takes a lock of its own): the first whole message of the bytes, at once.
    void sendBytes (MidiOrigin origin, const void* data, int size);

    // Any thread, without waiting for another sender or for a closer: a timed block to the open
    // output; nothing while it is closed. A block never leaves before what it may not overtake
    // (see CableOrder): a time already passed by then is moved up to it, the block as a whole, and
    // the output is told how much later than played that is.
    void sendBlock (MidiOrigin origin, const juce::MidiBuffer& buffer, double startMs, double samplesPerSecond);

    // The same for MIDI clock and transport messages, which keep their own time whatever else
    // was sent.
    void sendClockBlock (const juce::MidiBuffer& buffer, double startMs, double samplesPerSecond);

    // Any thread, without waiting either: one message at timeMs to the open output, or later as
    // sendBlock says; nothing while it is closed.
    void sendMessageAt (MidiOrigin origin, const juce::uint8* data, int size, double timeMs);

    // The same for a message whose leaving departures() tracks; false when it was not queued, which
    // the caller deals with (it is not counted as dropped).
    bool sendTrackedAt (MidiOrigin origin, const juce::uint8* data, int size, double timeMs);

    // Any thread: what the open output tells of its tracked messages; nothing while it is closed.
    MidiCable::Departures departures();

    // Any thread: the open output's tracked messages not yet handed to its device are never sent.
    void withdrawTracked();

    // Message thread: what the output opened under that generation told of its tracked messages
    // once it had closed, so its count is final; nothing when it has not closed, or another has
    // closed since.
    std::optional<MidiCable::Departures> departuresAtClose (int outputGeneration) const;

    // Any thread: a number that changes whenever the output is opened, replaced or closed.
    int outputGeneration() const { return generation.load(); }

    // Any thread: messages an output could not queue, or dropped as it closed, since the last call,
    // so that the user can be told; the count starts again from 0.
    int takeDroppedCount() { return droppedMessages.exchange (0); }

    int selectedOutput = -1;
    int selectedInput = -1;
    juce::ReferenceCountedArray<MidiDeviceListEntry> inputs;
    juce::ReferenceCountedArray<MidiDeviceListEntry> outputs;
    juce::StringArray inputNames;
    juce::StringArray outputNames;
    std::atomic<bool> inputOpen { false };
    std::atomic<bool> outputOpen { false };

    MidiBackend& backend;

private:
    // Senders reach the output only through this handle, so that it is never deleted under them:
    // the message thread changing it waits until no sender still uses the one it replaces.
    void setSendingOutput (MidiBackend::Output* output);

    // Message thread: closes and deletes the entry's output, if it has one open; one that was the
    // output of a generation leaves what it told as it closed.
    void closeEntryOutput (MidiDeviceListEntry& entry, std::optional<int> generationItServed = {});

    template <typename Send>
    void sendThroughOutput (Send&& send);

    // Any thread: the send time of a message, or of a block's first, wanted at wantedMs; the
    // message, or the block, then lasts spanMs.
    double claimSendTime (MidiOrigin origin, double wantedMs, double spanMs);

    // Any thread: the earliest time a block's first message, wanted at firstMs, may go so that
    // none of an on-screen key's or wheel's messages overtakes the host's of its kind, nor a host's
    // controller, bend or aftertouch the on-screen one of its kind; and, once a host's block is
    // queued with its first message at that time, the times of its messages.
    double afterWhatItPlaysBehind (MidiOrigin origin, const juce::MidiBuffer& buffer, double firstMs, double msPerSample) const;
    void noteHostMessages (MidiOrigin origin, const juce::MidiBuffer& buffer, double firstMs, double msPerSample);

    // Any thread, once a message is timed: when the window's messages of a kind that others follow
    // go (see CableOrder), and when an on-screen message goes.
    void noteWindowKind (MidiOrigin origin, const juce::uint8* data, int size, double timeMs);
    void noteOnScreen (MidiOrigin origin, const juce::uint8* data, int size, double timeMs);

    const Platform& clock;

    // Per origin, the end of what was claimed last.
    std::array<std::atomic<double>, numMidiOrigins> chainEnds {};
    // Per kind of the window's messages that others follow, the end of what was claimed last.
    std::array<std::atomic<double>, CableOrder::numWindowKinds> windowKindEnds {};
    OnScreenPlayTimes onScreenPlayTimes;
    std::atomic<int> generation { 0 };
    std::optional<std::pair<int, MidiCable::Departures>> lastClosed;   // message thread only
    std::atomic<MidiBackend::Output*> sendingOutput { nullptr };
    std::atomic<int> sendersInside { 0 };
    juce::CriticalSection scratchLock;
    juce::MidiBuffer scratch;   // under scratchLock: reserved for the longest message, so no sender allocates
    std::atomic<int> droppedMessages { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDI_PORTS_Control)
};
