#pragma once

#include "core/MidiOrigin.h"
#include "core/MidiCable.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

// The system's MIDI devices as the port manager sees them: the framework's devices in the plug-in,
// a recording fake in tests.
class MidiBackend
{
public:
    // An open input: delivers to the callback it was opened with while it is started.
    class Input
    {
    public:
        virtual ~Input() = default;
        virtual void start() = 0;
        // No message is delivered after this returns.
        virtual void stop() = 0;
    };

    // An open output whose own thread sends the queued messages at their times.
    class Output
    {
    public:
        virtual ~Output() = default;
        // Any thread; never waits for the messages to go out. Position p of the buffer is sent at
        // startMs + 1000 * p / samplesPerSecond on the framework's millisecond counter, or later
        // as CableOrder says for its origin; startMs is delayMs later than the block was played
        // (see TimedMidiSender::send). Returns the number of messages that could not be queued.
        virtual int sendBlockOfMessages (const juce::MidiBuffer& buffer, double startMs,
                                         double samplesPerSecond, MidiOrigin origin, double delayMs) = 0;

        // Any thread: one message at timeMs on the millisecond counter, delayMs later than played;
        // false when it could not be queued.
        virtual bool sendMessageAt (const juce::uint8* data, int size, double timeMs, MidiOrigin origin,
                                    double delayMs) = 0;

        // Any thread: the same, for a transfer's message whose leaving is tracked (a bank
        // transmit's dumps).
        virtual bool sendTrackedAt (const juce::uint8* data, int size, double timeMs) = 0;

        // Any thread: how many tracked messages have been handed to the device and how many were
        // withdrawn, when the last of them handed is out on the cable, and when everything handed
        // so far is.
        virtual MidiCable::Departures departures() const = 0;

        // Any thread: the tracked messages not yet handed to the device are never sent.
        virtual void withdrawTracked() = 0;

        // Message thread, once no sender uses it: stops the sending thread, which first ends every
        // note it sent that is still held (see TimedMidiSender::close). Returns the number of
        // messages queued, or owed, that were dropped; nothing is sent afterwards.
        virtual int close() = 0;
    };

    virtual ~MidiBackend() = default;

    // Message thread: the devices of one direction, in the system's order.
    virtual juce::Array<juce::MidiDeviceInfo> availableDevices (bool isInput) = 0;

    // Message thread: nothing when the device cannot be opened.
    virtual std::unique_ptr<Input> openInput (const juce::String& identifier,
                                              juce::MidiInputCallback& callback) = 0;
    virtual std::unique_ptr<Output> openOutput (const juce::String& identifier) = 0;
};
