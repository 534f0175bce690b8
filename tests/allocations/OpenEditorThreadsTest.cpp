#include "core/VorlanAudioProcessor.h"
#include "tests/allocations/AllocationCounter.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakePorts.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/TestEnvironment.h"
#include "window/MainComp.h"
#include "window/VorlanAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// The editor open, so its main component listens to the controller state, while the host's audio
// thread and the MIDI input thread change programs, banks and parameters. Between their calls the
// message thread runs, as it does beside them in a host, and takes what they handed over.
struct OpenEditorThreads : ::testing::Test
{
    OpenEditorThreads()
    {
        platform.midi.recordSends = false;
        openFakePorts (state, platform, true);
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
    }

    // What the call allocated on a thread of its own; the message loop runs after it.
    template <typename Call>
    long allocationsOnItsThread (Call&& call)
    {
        long counted = 0;
        std::thread ([&]
        {
            const auto before = allocationsOnThisThread();
            call();
            counted = allocationsOnThisThread() - before;
        }).join();

        pumpMessages (2);
        return counted;
    }

    FakeMidiBackend::FakeInput& input() { return *platform.midi.input ("id1"); }
    MainComp& main() { return *static_cast<VorlanAudioProcessorEditor&> (*editor).getMainComp(); }

    // The editor page shows the edit buffer once the message thread has taken the events.
    ::testing::AssertionResult pageShowsTheEditBuffer()
    {
        return pumpUntil ([this] { return pageMatchesTheEditBuffer(); }, "the editor page to show the edit buffer");
    }

    bool pageMatchesTheEditBuffer()
    {
        const StateLock::ScopedLockType sl (state.stateLock);
        for (int i = 0; i < 128; ++i)
            if (main().editorPanel->paramControls[i]->currentValue != state.hostProgramStore->editBuffer[i])
                return false;
        return true;
    }

    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    MidiCntrState& state = processor.controllerState;
    std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditor() };
};
} // namespace

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

TEST_F (OpenEditorThreads, AudioBlocksWithBankProgramAndParameterChangesAllocateNothing)
{
    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    constexpr int warmUp = 20, blocks = 200;
    long allocations = 0;

    for (int block = 0; block < warmUp + blocks; ++block)
    {
        // A bank select and one or two program changes, each a new selection, and controllers,
        // notes and bends for the wheels and keys.
        midi.clear();
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 32, block % 4), 0);
        midi.addEvent (juce::MidiMessage::programChange (1, block % 128), 1);
        if (block % 2 == 0)
            midi.addEvent (juce::MidiMessage::programChange (1, (block + 64) % 128), 2);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, block % 128), 3);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 64 * block), 4);
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 5);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60), 6);

        const auto counted = allocationsOnItsThread ([&]
        {
            // VST3 hosts set parameters on the audio thread, between blocks.
            for (int i = 0; i < 4; ++i)
                processor.setParameter ((block + 37 * i) % 192, (float) ((block + i) % 11) / 10.0f);
            processor.processBlock (audio, midi);
        });

        if (block >= warmUp)
            allocations += counted;
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_TRUE (pageShowsTheEditBuffer());
}

TEST_F (OpenEditorThreads, SelectionsAndKnobMovesFromTheSynthesizerAllocateNothing)
{
    constexpr int warmUp = 20, selections = 200;
    auto& midiInput = input();
    long allocations = 0;

    for (int i = 0; i < warmUp + selections; ++i)
    {
        const auto bankSelect = juce::MidiMessage::controllerEvent (1, 32, i % 4);
        const auto programChange = juce::MidiMessage::programChange (1, (i * 7) % 128);

        // Knob moves open a host gesture and queue a value each, a new parameter every time.
        const auto parameter = (i * 5) % 100, value = i % 100;
        const juce::uint8 knob[] { 0xF0, 0x01, 0x20, 0x01, 0x01, (juce::uint8) parameter,
                                   (juce::uint8) (value & 0x0F), (juce::uint8) (value >> 4), 0xF7 };
        const juce::MidiMessage knobMove (knob, (int) sizeof (knob));

        const auto counted = allocationsOnItsThread ([&]
        {
            midiInput.deliver (bankSelect);
            midiInput.deliver (programChange);
            midiInput.deliver (knobMove);
        });

        if (i >= warmUp)
            allocations += counted;
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_TRUE (pageShowsTheEditBuffer());
}

// The synthesizer's own knob moves open a gesture and queue a value for the host from the MIDI
// input thread: the processor's timer passes them on, and that thread posts no change message.
TEST_F (OpenEditorThreads, SynthesizerParameterMessagesReachTheHostThroughThePoll)
{
    struct Counter final : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
        int changes = 0;
    } counter;

    RecordingHost host (processor);
    state.hostQueue->addChangeListener (&counter);

    const juce::uint8 knob[] { 0xF0, 0x01, 0x20, 0x01, 0x01, 0x10, 0x04, 0x06, 0xF7 };   // parameter 16 to 100
    auto& midiInput = input();
    std::thread ([&] { midiInput.deliver (juce::MidiMessage (knob, (int) sizeof (knob))); }).join();

    state.hostQueue->dispatchPendingMessages();
    EXPECT_EQ (counter.changes, 0);

    ASSERT_TRUE (pumpUntil ([&] { return host.count ("value") > 0; }, "the host to hear the knob's value"));
    ASSERT_GE (host.log.size(), 2);
    EXPECT_EQ (host.log[0], "begin 16");
    EXPECT_EQ (host.log[1], "value 16 " + juce::String (100.0f / (float) state.rangeMax[16], 4));
    state.hostQueue->removeChangeListener (&counter);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
