#include "core/SettingsFile.h"
#include "tests/support/ProcessorFixture.h"
#include "tests/support/ScriptedPlayHead.h"
#include "tests/support/SysexBytes.h"

#include <gtest/gtest.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

// The control build: no MIDI clock, no thru either way and no latency delay, whatever the settings
// of the full build say; host selections and events, and parameter changes at once.
namespace
{
using Bytes = ProcessorFixture::Bytes;
using Codes = ProcessorFixture::Codes;

struct ControlBlockTest : ProcessorFixture
{
    ControlBlockTest()
    {
        // Everything the full build would act on is switched on.
        state.clockSwitch = true;
        state.thruHostToOut = true;
        state.thruInToHost = true;
        state.latencyPreset = MidiCntrState::largePreset;   // 128 ms at 48 kHz in the full build
        processor.prepareToPlay (48000.0, 512);
        processor.setPlayHead (&head);
    }

    ~ControlBlockTest() override { processor.setPlayHead (nullptr); }

    ScriptedPlayHead head;
};
}

TEST_F (ControlBlockTest, NoClockNoThruAndTheHostsMidiIsConsumed)
{
    head.set (0.0, 120.0, true);
    const ProcessorFixture::TimedMidi notes { { 0, { 0x90, 60, 100 } }, { 40, { 0xB0, 7, 90 } },
                                              { 80, { 0xE0, 0, 64 } }, { 120, { 0x80, 60, 0 } },
                                              { 200, { 0xF8 } }, { 300, { 0xD0, 9 } } };

    // A playing transport across many blocks, then a stop and a jump.
    for (int block = 0; block < 41; ++block)
    {
        if (block == 40)
            head.set (32.0, 120.0, false);
        EXPECT_TRUE (run (notes).empty());
        EXPECT_EQ (events.take().size(), 4);
    }

    EXPECT_TRUE (toSynth().empty());
}

TEST_F (ControlBlockTest, HostMidiBecomesEvents)
{
    struct Case { Bytes in; Codes codes; };
    const Case cases[] = {
        { { 0xB2, 1, 64 }, { 0x0B3000C0u } },
        { { 0xBF, 1, 64 }, { 0x0B0000C0u } },          // channel 16 has field 0
        { { 0xB0, 123, 0 }, { 0x0B103D80u } },         // an event, nothing more
        { { 0xB0, 0, 5 }, {} },
        { { 0xB0, 0x81, 5 }, {} },                     // a number with its top bit set is no MIDI
        { { 0x90, 0x90, 5 }, {} },
        { { 0x90, 60, 100 }, { 0x09101E64u } },
        { { 0x90, 60, 0 }, { 0x0810003Cu } },
        { { 0x8F, 60, 64 }, { 0x0800003Cu } },
        { { 0xE0, 0x00, 0x40 }, { 0x0E102000u } },     // the centre
        { { 0xA0, 60, 5 }, {} },
        { { 0xF0, 0x01, 0x20, 0x01, 0x0E, 0xF7 }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::PrintToString (c.in));
        EXPECT_TRUE (run ({ { 7, c.in } }).empty());
        EXPECT_EQ (events.take(), c.codes);
    }

    EXPECT_TRUE (toSynth().empty());
}

TEST_F (ControlBlockTest, HostSelectionGoesToTheSynthWithoutDelayAndNotBackToTheHost)
{
    state.currentBank = 0;
    state.currentProgram = 5;

    struct Case { Bytes in; std::vector<Bytes> sent; int bank, program; };
    const Case cases[] = {
        { { 0xB0, 32, 1 }, { { 0xB0, 32, 1 }, { 0xC0, 5 } }, 1, 5 },
        { { 0xC0, 5 }, {}, 1, 5 },                               // the same program: nothing
        { { 0xC0, 6 }, { { 0xB0, 32, 1 }, { 0xC0, 6 } }, 1, 6 },
        { { 0xB0, 32, 1 }, {}, 1, 6 },                           // the same bank: nothing
        { { 0xB0, 32, 4 }, {}, 1, 6 },                           // no bank E
        { { 0xC0, 0x85 }, {}, 1, 6 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::PrintToString (c.in));
        EXPECT_TRUE (run ({ { 100, c.in } }).empty());
        const auto sent = toSynth();
        EXPECT_EQ (bytesOf (sent), c.sent);
        for (const auto& s : sent)
            EXPECT_DOUBLE_EQ (s.timeMs(), platform.now + 100 * 1000.0 / 48000.0);   // at its place, no delay
        EXPECT_EQ (events.take(), c.sent.empty() ? Codes {} : Codes { MidiCntrEvent::editBufferChanged });
        EXPECT_EQ (state.currentBank.load(), c.bank);
        EXPECT_EQ (state.currentProgram.load(), c.program);
    }

    EXPECT_EQ (state.hostProgramStore->getEditBufferName(), state.programBanks[1]->getProgramName (6));
}

TEST_F (ControlBlockTest, HostBoundMidiIsSpreadOverTheBlock)
{
    const auto queueAt = [this] (std::initializer_list<juce::uint32> stamps)
    {
        for (auto t : stamps)
        {
            platform.now = t;
            state.queueControllerForHost (1, 7, (int) t % 100);
        }
    };

    using Out = ProcessorFixture::TimedMidi;
    queueAt ({ 1000u, 1000u, 1010u });
    EXPECT_EQ (run ({}), (Out { { 0, { 0xB0, 7, 0 } }, { 0, { 0xB0, 7, 0 } }, { 465, { 0xB0, 7, 10 } } }));

    // 2.5 samples: the half goes to the even neighbour.
    queueAt ({ 1000u, 1001u });
    EXPECT_EQ (run ({}, 5), (Out { { 0, { 0xB0, 7, 0 } }, { 2, { 0xB0, 7, 1 } } }));

    // A block of no samples keeps them for the next one.
    queueAt ({ 2000u });
    EXPECT_TRUE (run ({}, 0).empty());
    EXPECT_EQ (run ({}), (Out { { 0, { 0xB0, 7, 0 } } }));
}

TEST_F (ControlBlockTest, ParameterChangesAreSentAtOnce)
{
    processor.setParameter (10, 0.5f);                 // 63.5 goes to the even 64
    const auto sent = toSynth();
    ASSERT_EQ (bytesOf (sent), (std::vector<Bytes> { { 0xF0, 0x01, 0x20, 0x01, 0x01, 0x0A, 0x00, 0x04, 0xF7 } }));
    EXPECT_EQ (sent[0].startMs, platform.now);
    EXPECT_EQ (sent[0].samplesPerSecond, 1000.0);
    EXPECT_EQ (events.take(), Codes { 0x10000A40u });

    processor.setParameter (10, 0.5f);                 // the same value: nothing at all
    processor.setParameter (192, 1.0f);
    EXPECT_TRUE (toSynth().empty());
    EXPECT_TRUE (events.take().isEmpty());

    // A sequencer step is stored and posted like any other value.
    processor.setParameter (130, 1.0f);
    EXPECT_EQ (MidiCntrEvent::kindOf (events.take().getLast()), 0x10);
    toSynth();

    state.portControl->openOutput (5);                 // closed: stored and posted, nothing sent
    processor.setParameter (7, 0.0f);
    EXPECT_EQ (events.take(), Codes { MidiCntrEvent::makeParameterValue (7, 0) });
    EXPECT_EQ (state.hostProgramStore->editBuffer[7], 0);
}

TEST_F (ControlBlockTest, TheSynthsMessagesSelectAndParseButNeverPassToTheHost)
{
    state.portControl->updateDeviceList (true);
    state.openMidiDevice (true, 0);
    auto& synth = *platform.midi.input ("id1");
    events.take();
    state.currentBank = 2;

    synth.deliver (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    synth.deliver (juce::MidiMessage::controllerEvent (1, 7, 100));
    synth.deliver (juce::MidiMessage::pitchWheel (1, 0));
    EXPECT_TRUE (events.take().isEmpty());
    EXPECT_TRUE (run ({}).empty());

    // Selections follow the synthesizer, without a test whether anything changed.
    synth.deliver (juce::MidiMessage::programChange (1, 5));
    synth.deliver (juce::MidiMessage::controllerEvent (1, 32, 2));
    synth.deliver (juce::MidiMessage::controllerEvent (1, 32, 9));     // no such bank
    EXPECT_EQ (events.take(), (Codes { MidiCntrEvent::editBufferChanged, MidiCntrEvent::editBufferChanged }));
    EXPECT_EQ (state.currentBank.load(), 2);
    EXPECT_EQ (state.hostProgramStore->getEditBufferName(), state.programBanks[2]->getProgramName (5));
    // On the fixed host channel 16 the bank select falls away.
    EXPECT_EQ (run ({}), (ProcessorFixture::TimedMidi { { 0, { 0xCF, 5 } }, { 0, { 0xCF, 5 } } }));

    // A dump in two pieces is parsed when the second arrives.
    const auto globals = synthMessage ({ 0x0F }, 20);
    const auto half = globals.begin() + 6;
    synth.deliver (juce::MidiMessage (globals.data(), (int) (half - globals.begin())));
    EXPECT_TRUE (events.take().isEmpty());
    synth.deliver (juce::MidiMessage (&*half, (int) (globals.end() - half)));
    EXPECT_EQ (events.take(), Codes { MidiCntrEvent::globalsReceived });
}

// The slots of the clock, thru and latency settings are the full build's: the control build
// reads them and writes them back untouched, so both plug-ins can share one settings folder.
TEST (ControlSettings, TheFullBuildsSlotsSurviveAControlSession)
{
    FakePlatform platform;
    auto seeded = SettingsFile::defaultSlots();
    // Values a save rebuilt from what was loaded would change: delays beyond the slider's range, a
    // preset this host does not read (only Logic does), a thru switch that is neither 0 nor 1.
    const std::pair<int, const char*> fullBuilds[] {
        { 8, "0" }, { 10, "333" }, { 11, "1500" }, { 12, "26" }, { 13, "27" }, { 14, "28" }, { 15, "29" },
        { 16, "30" }, { 17, "403" }, { 18, "2000" }, { 44, "1" }, { 46, "2" },
    };
    for (const auto& [slot, text] : fullBuilds)
        seeded.set (slot, text);
    const auto file = platform.folder.getChildFile ("rudiruzove.dat");
    platform.folder.createDirectory();
    const auto bytes = SettingsFile::write (seeded);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    {
        VorlanAudioProcessor processor { platform };
        auto& state = processor.controllerState;
        openFakePorts (state, platform, true);
        EXPECT_TRUE (state.clockSwitch.load());
        EXPECT_EQ (state.latencyPreset.load(), 0);
        EXPECT_EQ (state.userDelays[0].load(), 1000);

        ScriptedPlayHead head;
        head.set (0.0, 120.0, true);
        processor.setPlayHead (&head);
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);

        juce::AudioBuffer<float> audio (2, 512);
        for (int block = 0; block < 20; ++block)
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            processor.processBlock (audio, midi);
        }
        processor.setParameter (3, processor.getParameter (3) > 0.5f ? 0.0f : 1.0f);
        state.setSetting (42, "5");                    // the channel menu: a slot of both builds
        state.loadOrSaveSettings (1);
        processor.setPlayHead (nullptr);

        // Nothing but the parameter change went out, and that at once.
        const auto sent = platform.midi.output ("id1")->take();
        ASSERT_EQ (sent.size(), 1u);
        EXPECT_EQ (sent[0].bytes[4], 0x01);
        EXPECT_EQ (sent[0].startMs, platform.now);
    }

    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    const auto slots = SettingsFile::read (written.getData(), written.getSize());
    for (const auto& [slot, text] : fullBuilds)
        EXPECT_EQ (slots[slot], text) << "slot " << slot;
    EXPECT_EQ (slots[42], "5");
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
