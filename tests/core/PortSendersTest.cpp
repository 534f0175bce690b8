/*
 * Shows that a sender stuck inside the output device does not make a second sender on another
 * thread wait. HoldingBackend offers a single output device. Its sends spin on one chosen thread
 * until the test sets released, and every send is counted. The test holds a window-origin sysex on
 * one thread, checks that a hostPlay note from a second thread returns while the first is still
 * held, then releases the hold and expects both sends to have reached the output.
 */
#include "core/MIDI_PORTS_Control.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// One output device whose sends from one chosen thread stop inside the output until the test
// lets them go, as a sender preempted in the middle of its copy would.
class HoldingBackend final : public MidiBackend
{
public:
    // Every send path ends in holdIfChosen, so any send from the chosen thread stalls and every
    // send is counted once it has finished.
    class HoldingOutput final : public Output
    {
    public:
        explicit HoldingOutput (HoldingBackend& b) : backend (b) {}

        int sendBlockOfMessages (const juce::MidiBuffer&, double, double, MidiOrigin, double) override
        {
            backend.holdIfChosen();
            return 0;
        }

        bool sendMessageAt (const juce::uint8*, int, double, MidiOrigin, double) override
        {
            backend.holdIfChosen();
            return true;
        }

        // Tracked sends are routed through sendMessageAt, so they are held and counted the same
        // way.
        bool sendTrackedAt (const juce::uint8* data, int size, double timeMs) override
        {
            return sendMessageAt (data, size, timeMs, MidiOrigin::transfer, 0.0);
        }

        MidiCable::Departures departures() const override { return {}; }

        void withdrawTracked() override {}

        int close() override { return 0; }

    private:
        HoldingBackend& backend;
    };

    // Reports no inputs and a single output, so output index 0 is this device.
    juce::Array<juce::MidiDeviceInfo> availableDevices (bool isInput) override
    {
        if (isInput)
            return {};

        return { juce::MidiDeviceInfo ("Synth", "id1") };
    }

    std::unique_ptr<Input> openInput (const juce::String&, juce::MidiInputCallback&) override { return nullptr; }
    std::unique_ptr<Output> openOutput (const juce::String&) override { return std::make_unique<HoldingOutput> (*this); }

    // Only the thread whose id is stored in heldThread spins. The default id belongs to no running
    // thread, so until the test sets it, every caller passes straight through. The counter is
    // raised only after the spin ends.
    void holdIfChosen()
    {
        if (std::this_thread::get_id() == heldThread.load())
        {
            inside = true;
            while (! released)
                std::this_thread::yield();
        }

        ++sends;
    }

    std::atomic<std::thread::id> heldThread {};
    // inside tells the test that the hold has begun; released ends the spin.
    std::atomic<bool> inside { false }, released { false };
    std::atomic<int> sends { 0 };
};

} // namespace

// A sender held inside the output (a transfer's request on the MIDI input thread) never keeps
// another sender (the audio thread's thru) waiting.
TEST (PortSenders, NoSenderWaitsForAnother)
{
    HoldingBackend backend;
    FakePlatform platform;
    MIDI_PORTS_Control ports (backend, platform);
    ports.updateDeviceList (false);
    ports.openOutput (0);
    // Without an open output neither send would reach holdIfChosen, so the test stops here.
    ASSERT_TRUE (ports.outputOpen.load());

    std::thread transfer ([&]
    {
        // The id must be stored before the send so that this thread's send is the one held.
        backend.heldThread = std::this_thread::get_id();
        const juce::uint8 request[] { 0xF0, 0x01, 0x20, 0x01, 0x05, 0x00, 0x00, 0xF7 };
        ports.sendBytes (MidiOrigin::window, request, (int) sizeof (request));
    });

    // The second sender must not start until the first is surely inside the output, or the test
    // would not show that the two are independent.
    ASSERT_TRUE (pumpUntil ([&] { return backend.inside.load(); }, "the other sender inside the output"));

    std::atomic<bool> sent { false };
    std::thread audio ([&]
    {
        const juce::uint8 note[] { 0x90, 60, 100 };
        ports.sendMessageAt (MidiOrigin::hostPlay, note, 3, 0.0);
        sent = true;
    });

    // If the audio send waited for the held one, this would time out and fail. The release below
    // still runs, so both joins can finish.
    EXPECT_TRUE (pumpUntil ([&] { return sent.load(); }, "the audio thread's send while the other sender is held"));

    backend.released = true;
    audio.join();
    transfer.join();
    // Both the released sysex and the note were delivered to the output.
    EXPECT_EQ (backend.sends.load(), 2);
}
