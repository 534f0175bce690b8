/*
 * Puts the system's MIDI devices behind the MidiBackend interface: it lists devices, and opens one
 * by identifier or returns nullptr when the framework cannot. An opened input owns its device and
 * forwards start and stop to it. An opened output hands every send to a TimedMidiSender, whose
 * callback sends each message to the device at once.
 */
#include "core/JuceMidiBackend.h"

#include "core/TimedMidiSender.h"

namespace
{
class JuceInput final : public MidiBackend::Input
{
public:
    // Owns the device, so destroying this wrapper closes it.
    explicit JuceInput (std::unique_ptr<juce::MidiInput> in) : input (std::move (in)) {}
    void start() override  { input->start(); }
    void stop() override   { input->stop(); }

private:
    std::unique_ptr<juce::MidiInput> input;
};

// The framework's output, fed by a sender of our own that never allocates in the caller: the
// framework's own timed sending allocates for every message, on the audio thread too.
class JuceOutput final : public MidiBackend::Output
{
public:
    // The lambda captures this; output is declared before sender, so it is constructed first and
    // destroyed after the sender.
    explicit JuceOutput (std::unique_ptr<juce::MidiOutput> out)
        : output (std::move (out)), sender ([this] (const juce::MidiMessage& m) { output->sendMessageNow (m); })
    {
    }

    int sendBlockOfMessages (const juce::MidiBuffer& buffer, double startMs,
                             double samplesPerSecond, MidiOrigin origin, double delayMs) override
    {
        // The sender's return value and the delay pass through unchanged.
        return sender.send (buffer, startMs, samplesPerSecond, origin, delayMs);
    }

    bool sendMessageAt (const juce::uint8* data, int size, double timeMs, MidiOrigin origin, double delayMs) override
    {
        return sender.send (data, size, timeMs, origin, delayMs);
    }

    bool sendTrackedAt (const juce::uint8* data, int size, double timeMs) override
    {
        return sender.sendTracked (data, size, timeMs);
    }

    MidiCable::Departures departures() const override { return sender.departures(); }

    void withdrawTracked() override { sender.withdrawTracked(); }

    // The count the sender returns on closing is the caller's to add to its dropped count.
    int close() override { return sender.close(); }

private:
    std::unique_ptr<juce::MidiOutput> output;
    TimedMidiSender sender;   // stops before the output goes
};
}

juce::Array<juce::MidiDeviceInfo> JuceMidiBackend::availableDevices (bool isInput)
{
    return isInput ? juce::MidiInput::getAvailableDevices() : juce::MidiOutput::getAvailableDevices();
}

std::unique_ptr<MidiBackend::Input> JuceMidiBackend::openInput (const juce::String& identifier,
                                                                juce::MidiInputCallback& callback)
{
    // The framework keeps the callback's address, so the callback must outlive the input.
    if (auto input = juce::MidiInput::openDevice (identifier, &callback))
        return std::make_unique<JuceInput> (std::move (input));

    return nullptr;
}

std::unique_ptr<MidiBackend::Output> JuceMidiBackend::openOutput (const juce::String& identifier)
{
    if (auto output = juce::MidiOutput::openDevice (identifier))
        return std::make_unique<JuceOutput> (std::move (output));

    return nullptr;
}
