#include "core/VorlanAudioProcessor.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakePorts.h"
#include "tests/support/FakeSynth.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/ScriptedPlayHead.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

// The synthesizer's input thread, the host's audio thread and the message thread all at once, for
// a few seconds: with ThreadSanitizer nothing may be reported, and the state must still hold up.
TEST (MidiThreadsStress, InputAudioAndMessageThreadsTogether)
{
    FakePlatform platform;
    platform.midi.recordSends = false;
    platform.midi.timedSenders = true;   // the system's own sender between the threads and the port

    VorlanAudioProcessor processor { platform };
    auto& state = processor.controllerState;
    RecordingStateListener events { state };
    ScriptedPlayHead head;
    head.set (0.0, 120.0, true);
    processor.setPlayHead (&head);
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);

    openFakePorts (state, platform, true, 2);

    state.clockSwitch = true;
    state.latencyPreset = MidiCntrState::smallPreset;
    auto* input = platform.midi.input ("id1");
    ASSERT_NE (input, nullptr);

    std::atomic<bool> running { true };

    std::thread midiInput ([&]
    {
        std::array<juce::uint8, 192> data {};
        std::array<juce::uint8, 16> name {};
        for (int i = 0; running; ++i)
        {
            data[(size_t) (i % 192)] = (juce::uint8) i;
            name[(size_t) (i % 16)] = (juce::uint8) ('A' + i % 26);
            const auto dump = FakeSynth::programDump (i % 4, i % 128, data);
            const auto title = FakeSynth::nameMessage (i % 4, (i * 7) % 128, name);
            const std::vector<juce::uint8> parameter { 0xF0, 0x01, 0x20, 0x01, 0x01, (juce::uint8) (i % 128), 0, 0, 0xF7 };

            input->deliver (juce::MidiMessage (dump.data(), (int) dump.size()));
            input->deliver (juce::MidiMessage (title.data(), (int) title.size()));
            input->deliver (juce::MidiMessage (parameter.data(), (int) parameter.size()));
            input->deliver (juce::MidiMessage (dump.data(), 100));   // a fragment left open
            input->deliverPartial();
            input->deliver (juce::MidiMessage::noteOn (1, i % 128, (juce::uint8) 100));
            input->deliver (juce::MidiMessage::controllerEvent (1, 32, i % 5));
            input->deliver (juce::MidiMessage::programChange (1, i % 128));
        }
    });

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        for (int i = 0; running; ++i)
        {
            midi.addEvent (juce::MidiMessage::noteOn (2, i % 128, (juce::uint8) 90), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (2, 7, i % 128), 10);
            midi.addEvent (juce::MidiMessage::pitchWheel (2, i % 16384), 20);
            if (i % 50 == 0)
            {
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 32, i % 4), 30);
                midi.addEvent (juce::MidiMessage::programChange (1, i % 128), 31);
            }
            if (i % 7 == 0)
            {
                const juce::uint8 sysex[] { 0xF0, 0x01, 0x20, 0x01, 0x01, (juce::uint8) (i % 128), 0, 0, 0xF7 };
                midi.addEvent (sysex, (int) sizeof (sysex), 40);   // forwarded, perhaps behind what waits
            }

            // As the VST3 wrapper does: values, the compare before a write, a host program.
            processor.setParameter ((i * 3) % 192, (float) (i % 7) / 7.0f);
            (void) processor.getParameter ((i * 5) % 192);
            if (i % 30 == 0)
                processor.setCurrentProgram (i % 128);
            (void) processor.getCurrentProgram();

            processor.processBlock (buffer, midi);
            midi.clear();
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    const auto end = juce::Time::getMillisecondCounter() + 3000;
    for (int i = 0; juce::Time::getMillisecondCounter() < end; ++i)
    {
        pumpMessages (5);   // host values come back through setParameter, gestures end
        events.take();
        processor.setParameter (i % 192, (float) (i % 10) / 10.0f);
        (void) processor.getParameter (i % 192);
        state.thruInToHost = i % 2 == 0;
        state.thruHostToOut = i % 3 != 0;
        state.clockSwitch = i % 4 != 0;
        state.transferToBanks = i % 5 == 0;
        state.transferBusy = i % 5 == 0;
        platform.now += 5;

        if (i % 20 == 0)
            state.openMidiDevice (false, (i / 20) % 2);   // re-open the output under the senders
    }

    running = false;
    midiInput.join();
    audio.join();

    for (auto* bank : state.programBanks)
        EXPECT_EQ (bank->data.size(), 128 * 208);
    EXPECT_EQ (state.hostProgramStore->editBuffer.size(), 208);
    EXPECT_TRUE (state.portControl->outputOpen.load());
    // Nothing is dropped but what was still on its way to an output as it closed.
    EXPECT_EQ (state.portControl->takeDroppedCount(), platform.midi.droppedClosing.load());
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
