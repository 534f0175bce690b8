/*
 * Exercises the plug-in processor through its host-facing calls on a fake platform: fixed host
 * answers, the starting model, editor size, parameter scaling and notices, host programs and their
 * names, project and program chunks, bus layouts, sample-rate indexing and audio pass-through. A
 * listener on the controller state records posted events, and a recording host logs what the host
 * is told, so each test compares both against exact lists. Notices sent from another thread, or
 * after the synthesizer's quiet time, arrive only on the message thread, so those tests pump
 * messages until they appear. The last two tests share one table of every way a whole program
 * reaches the edit buffer.
 */
#include "core/VorlanAudioProcessor.h"
#include "core/StateChunks.h"
#include "model/InitProgram.h"
#include "model/PackedData.h"
#include "tests/support/FakeSynth.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

// The tests call JUCE's deprecated index-based parameter and program API (setParameter,
// getParameter and the like), so deprecation warnings are silenced until the matching end macro at
// the bottom.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
// Each test gets a fresh processor on its own fake platform. The listener is bound to that
// processor's controller state, so members must stay in this order: platform, processor, state,
// events.
struct ProcessorTest : ::testing::Test
{
    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    MidiCntrState& state = processor.controllerState;
    // take() returns the events posted since the last call and clears them, so calling it before
    // an action discards earlier noise.
    RecordingStateListener events { state };

    // Raw byte of the edit buffer at a parameter index, before any scaling to the host's 0..1
    // range.
    juce::uint8 editByte (int index) { return state.hostProgramStore->editBuffer[index]; }
};
}

TEST_F (ProcessorTest, AnswersTheHostsFixedQuestions)
{
    EXPECT_EQ (processor.getName(), "Tessova");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 128);
    // There are 192 host parameters, indexes 0 to 191; index 192 is the first one outside them and
    // gets an empty name.
    EXPECT_EQ (processor.getNumParameters(), 192);
    EXPECT_EQ (processor.getInputChannelName (0), "1");
    EXPECT_EQ (processor.getOutputChannelName (1), "2");
    // Program names are always padded with spaces to 16 characters, here the default name of an
    // empty slot.
    EXPECT_EQ (processor.getProgramName (127), "Untitled        ");
    EXPECT_EQ (processor.getParameterID (5), "5");
    EXPECT_EQ (processor.getParameterName (192), "");
}

TEST_F (ProcessorTest, StartsWithTheModelInPlace)
{
    // Four synthesizer banks plus one host program store; the edit buffer starts as the init
    // program and host-program mode starts off.
    ASSERT_EQ (state.programBanks.size(), 4);
    EXPECT_EQ (state.programBanks[0]->name, "Program Bank A");
    EXPECT_EQ (state.programBanks[3]->name, "Program Bank D");
    EXPECT_EQ (state.hostProgramStore->name, "Program Bank");
    EXPECT_EQ (state.hostProgramStore->editBuffer, InitProgram::record());
    EXPECT_EQ (state.currentHostProgram, 0);
    EXPECT_FALSE (state.hostProgramMode);
    EXPECT_EQ (state.uiScale, 1.0f);
}

TEST_F (ProcessorTest, OpensTheEditorAtTheFullSizeWithoutADisplay)
{
    // Without a display limit the editor opens at full size. A 1280-pixel display scales both
    // sides by 0.75: 1607 × 0.75 = 1205.25, stored as 1205, and 860 × 0.75 = 645.
    EXPECT_EQ (processor.editorWidth, 1607);
    EXPECT_EQ (processor.editorHeight, 860);

    FakePlatform narrow;
    narrow.displayWidth = 1280;
    VorlanAudioProcessor other (narrow);
    EXPECT_EQ (other.editorWidth, 1205);
    EXPECT_EQ (other.editorHeight, 645);
}

// A host value x is clamped to [0,1], multiplied by the parameter's maximum and rounded half to
// even. Example: maximum 127 and x = 0.5 give 63.5, which becomes 64; maximum 101 and x = 0.5 give
// 50.5, which becomes 50. An event is posted only when the stored byte actually changes. NaN
// leaves the byte at its previous 0 and posts nothing.
TEST_F (ProcessorTest, SetParameterRoundsHalfToEvenAndPostsOnRealChanges)
{
    struct Case { int index; float x; int stored; bool posted; };
    const Case cases[] {
        { 10, 0.5f, 64, true },     // maximum 127: 63.5 goes to 64
        { 10, 0.5f, 64, false },    // unchanged: nothing happens
        { 34, 0.5f, 0, false },     // maximum 1: 0.5 goes to 0, which it already holds
        { 34, 0.51f, 1, true },
        { 66, 1.0f, 250, true },
        { 103, 1.0f, 199, true },
        { 150, 0.5f, 50, true },    // 50.5 goes to 50
        { 30, 0.5f, 3, true },
        { 16, 2.0f, 164, true },    // held to 1.0
        { 16, -1.0f, 0, true },
        { 16, std::numeric_limits<float>::quiet_NaN(), 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.index) + " " + juce::String (c.x));
        // Clears any event from the previous case so that only this case's post is compared.
        events.take();
        processor.setParameter (c.index, c.x);
        EXPECT_EQ (editByte (c.index), c.stored);

        const auto posted = events.take();
        if (c.posted)
            EXPECT_EQ (posted, juce::Array<juce::uint32> { MidiCntrEvent::makeParameterValue (c.index, c.stored) });
        else
            EXPECT_TRUE (posted.isEmpty());
    }
}

TEST_F (ProcessorTest, IgnoresIndexesOutsideTheParameters)
{
    const auto before = state.hostProgramStore->editBuffer;
    // 192 and -1 both fall outside the parameters, so they must leave the edit buffer untouched
    // and post nothing. Reads at such indexes return 0 and an empty text.
    processor.setParameter (192, 1.0f);
    processor.setParameter (-1, 1.0f);
    EXPECT_EQ (state.hostProgramStore->editBuffer, before);
    EXPECT_TRUE (events.take().isEmpty());
    EXPECT_EQ (processor.getParameter (200), 0.0f);
    EXPECT_EQ (processor.getParameterText (192), "");
}

TEST_F (ProcessorTest, ReadsValuesAndTextsFromTheEditBuffer)
{
    state.hostProgramStore->editBuffer.set (3, 64);
    // Parameter 3 has maximum 100, so a stored 64 reads back as 0.64.
    EXPECT_FLOAT_EQ (processor.getParameter (3), 64.0f / 100.0f);
    EXPECT_EQ (processor.getParameterText (0), "C0");          // init program: 24
    EXPECT_EQ (processor.getParameterText (66), "120 BPM");
    EXPECT_EQ (processor.getParameterText (128), "0");

    // getParameter divides the raw byte by the maximum without clamping, so a byte above the range
    // reads as more than 1.
    state.hostProgramStore->editBuffer.set (30, 200);           // above its maximum: not clamped
    EXPECT_GT (processor.getParameter (30), 1.0f);
}

TEST_F (ProcessorTest, ChoosesHostProgramsAndNamesThem)
{
    // setCurrentProgram loads the slot into the edit buffer, copies its name padded to 16
    // characters, and posts a single editBufferChanged event.
    state.hostProgramStore->setProgramName (5, "Five");
    processor.setCurrentProgram (5);
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_EQ (state.hostProgramStore->getEditBufferName(), "Five            ");
    EXPECT_EQ (events.take(), juce::Array<juce::uint32> { MidiCntrEvent::editBufferChanged });

    // Program numbers outside 0..127 are ignored: the current program stays 5 and nothing is
    // posted.
    processor.setCurrentProgram (128);
    processor.setCurrentProgram (-1);
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_TRUE (events.take().isEmpty());

    // Renaming a slot also makes it the current program and loads it into the edit buffer, which
    // then carries the new name. That counts as one posted event.
    processor.changeProgramName (7, "Lead");
    EXPECT_EQ (processor.getProgramName (7), "Lead            ");
    EXPECT_EQ (processor.getCurrentProgram(), 7);
    EXPECT_EQ (state.hostProgramStore->getEditBufferName(), "Lead            ");
    EXPECT_EQ (events.take().size(), 1);

    processor.changeProgramName (200, "Nope");
    EXPECT_EQ (processor.getCurrentProgram(), 7);
}

TEST_F (ProcessorTest, HostProgramModeOnlyNamesTheSlot)
{
    // In host-program mode, setCurrentProgram only records the slot number and queues one byte for
    // the editor. It does not load the slot into the edit buffer, and renaming is ignored
    // altogether.
    state.hostProgramMode = true;
    const auto before = state.hostProgramStore->editBuffer;

    processor.setCurrentProgram (5);
    processor.changeProgramName (6, "Ignored");

    EXPECT_EQ (state.hostProgramStore->editBuffer, before);
    EXPECT_EQ (processor.getProgramName (6), "Untitled        ");
    EXPECT_EQ (state.editorByteQueue, juce::Array<juce::uint8> { 180 });
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_TRUE (events.take().isEmpty());
}

TEST_F (ProcessorTest, ProjectStateBringsBackTheSoundBeingEditedAndTheHostProgram)
{
    state.hostProgramStore->setProgramName (9, "Saved");
    processor.setCurrentProgram (4);
    processor.setParameter (3, 0.25f);
    processor.setParameter (150, 1.0f);
    events.take();

    // The project state is the bank chunk of all host programs followed by an edit section. The
    // edit section brings back the sound being edited, even where it differs from its stored slot.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    ASSERT_EQ (saved.getSize(), (size_t) (StateChunks::bankChunkSize + StateChunks::editSectionSize));
    EXPECT_EQ (juce::MemoryBlock (saved.getData(), StateChunks::bankChunkSize),
               StateChunks::writeBank (state.hostProgramStore->data));

    FakePlatform otherPlatform;
    VorlanAudioProcessor restored (otherPlatform);
    RecordingStateListener restoredEvents (restored.controllerState);
    // The recording host logs what the host is told, as strings such as "value 3 0.2500", "begin
    // 4", "end 4" and "programs".
    RecordingHost host (restored);

    // The restore posts one editBufferChanged event. The host hears only the values that differ
    // from the fresh processor's (3 and 150), and then a program-list notice.
    restored.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (restored.controllerState.hostProgramStore->data, state.hostProgramStore->data);
    EXPECT_EQ (restored.getProgramName (9), "Saved           ");
    EXPECT_EQ (restored.controllerState.hostProgramStore->editBuffer, state.hostProgramStore->editBuffer);
    EXPECT_EQ (restored.getCurrentProgram(), 4);
    EXPECT_EQ (restoredEvents.take(), juce::Array<juce::uint32> { MidiCntrEvent::editBufferChanged });

    // The host hears the values that changed, then that the program list changed.
    EXPECT_EQ (host.log, juce::StringArray ("value 3 0.2500", "value 150 1.0000", "programs"));
}

TEST_F (ProcessorTest, HostWritesQueuedBeforeARestoreDoNotUndoIt)
{
    processor.setParameter (3, 0.25f);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    FakePlatform otherPlatform;
    VorlanAudioProcessor restored (otherPlatform);
    restored.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> audio (2, 64);
    juce::MidiBuffer midi;

    // Restored, then the host delivers a value it wrote before the restore with the next block.
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    RecordingHost host (restored);
    restored.setParameter (3, 0.9f);
    restored.processBlock (audio, midi);
    EXPECT_EQ (restored.controllerState.hostProgramStore->editBuffer[3], 25);
    EXPECT_TRUE (host.log.contains ("value 3 0.2500"));

    // Later writes stand, and so do writes after a restore that changed nothing.
    restored.setParameter (3, 0.5f);
    restored.processBlock (audio, midi);
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    restored.processBlock (audio, midi);
    restored.setParameter (3, 0.5f);
    restored.processBlock (audio, midi);
    EXPECT_EQ (restored.controllerState.hostProgramStore->editBuffer[3], 50);
}

TEST_F (ProcessorTest, ABankChunkAloneLeavesTheEditBufferAlone)
{
    juce::Array<juce::uint8> bank;
    // 26624 bytes is 128 slots of 208 bytes each. A bank chunk alone replaces the slots but not
    // the edit buffer, so no event is posted and the host hears only "programs".
    bank.insertMultiple (0, 0x42, 26624);
    const auto chunk = StateChunks::writeBank (bank);
    const auto editBefore = state.hostProgramStore->editBuffer;
    RecordingHost host (processor);

    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_EQ (state.hostProgramStore->data, bank);
    EXPECT_EQ (state.hostProgramStore->editBuffer, editBefore);
    EXPECT_TRUE (events.take().isEmpty());
    EXPECT_EQ (host.log, juce::StringArray ("programs"));
}

TEST_F (ProcessorTest, HostHearsOfProgramListChanges)
{
    RecordingHost host (processor);

    processor.changeProgramName (7, "Lead");
    EXPECT_EQ (host.log, juce::StringArray ("programs"));

    processor.setParameter (3, 0.5f);
    // The host-slot dialog's OK stores into the slot it names; closing it without OK stores nothing.
    state.endHostProgramModeStoringIn (12);
    state.endHostProgramMode();
    EXPECT_EQ (host.log, juce::StringArray ("programs", "programs"));
    EXPECT_EQ (state.hostProgramStore->data[12 * 208 + 3], 50);

    // From another thread the host hears of it on the message thread.
    struct Store : juce::Thread
    {
        explicit Store (VorlanAudioProcessor& p) : juce::Thread ("store"), processor (p) {}
        void run() override { processor.changeProgramName (13, "Bass"); }
        VorlanAudioProcessor& processor;
    } store (processor);
    // A rename made on another thread does not notify the host on that thread. The count is still
    // 2 after the thread has exited, and the third notice arrives only once the message thread is
    // pumped.
    store.startThread();
    store.waitForThreadToExit (5000);
    EXPECT_EQ (host.count ("programs"), 2);
    ASSERT_TRUE (pumpUntil ([&] { return host.count ("programs") >= 3; }, "the host to hear of the third store"));
    EXPECT_EQ (host.count ("programs"), 3);
}

TEST_F (ProcessorTest, DefaultsAreTheInitProgramsValues)
{
    for (int i = 0; i < 192; ++i)
        EXPECT_EQ ((int) std::lround (processor.getParameterDefaultValue (i) * state.rangeMax[i]),
                   InitProgram::data()[i]) << i;

    EXPECT_FLOAT_EQ (processor.getParameterDefaultValue (0), 24.0f / 120.0f);
    EXPECT_FLOAT_EQ (processor.getParameterDefaultValue (122), 141.0f / 198.0f);
    EXPECT_EQ (processor.getParameterDefaultValue (192), 0.0f);
}

TEST_F (ProcessorTest, LV2IdentifiersSortInIndexOrder)
{
    // The wrapper type must be set before the processor is built and reset right after, so later
    // processors are not created as LV2. LV2 identifiers are zero-padded to three digits ("p000"
    // to "p191"), so sorting them as text keeps index order.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    FakePlatform lv2Platform;
    VorlanAudioProcessor lv2 (lv2Platform);
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    juce::StringArray ids;
    for (int i = 0; i < 192; ++i)
        ids.add (lv2.getParameterID (i));

    EXPECT_EQ (ids[0], "p000");
    EXPECT_EQ (ids[191], "p191");
    auto sorted = ids;
    sorted.sort (false);
    EXPECT_EQ (sorted, ids);
}

TEST_F (ProcessorTest, StartsStereoAndTakesOneOrTwoChannelsEachWay)
{
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);

    const auto layout = [] (int in, int out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (in));
        l.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (out));
        return l;
    };

    // Mono and stereo are accepted when inputs match outputs. No channels at all, or one in with
    // two out, is rejected.
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (1, 1)));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (2, 2)));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (0, 0)));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (1, 2)));
}

TEST_F (ProcessorTest, RejectedOrShortChunksNeverChangeMoreThanTheyHold)
{
    const auto before = state.hostProgramStore->data;

    juce::MemoryBlock programChunk;
    processor.getCurrentProgramStateInformation (programChunk);
    // A program chunk passed as project state, or a bank chunk passed as program state, is
    // rejected without changing any slot or posting an event.
    processor.setStateInformation (programChunk.getData(), (int) programChunk.getSize());
    EXPECT_EQ (state.hostProgramStore->data, before);

    juce::MemoryBlock bankChunk;
    processor.getStateInformation (bankChunk);
    processor.setCurrentProgramStateInformation (bankChunk.getData(), (int) bankChunk.getSize());
    EXPECT_EQ (state.hostProgramStore->data, before);
    EXPECT_TRUE (events.take().isEmpty());

    // A bank chunk cut inside slot 2 replaces slots 0 and 1 only.
    juce::Array<juce::uint8> bank;
    bank.insertMultiple (0, 0x41, 26624);
    auto shortChunk = StateChunks::writeBank (bank);
    // The bank chunk has a 27-byte header before slot 0. Cutting it at 27 + 2 × 208 + 100 bytes
    // leaves slots 0 and 1 whole and slot 2 partial, so only slots 0 and 1 change, and the store
    // keeps its full 26624 bytes.
    shortChunk.setSize (27 + 208 * 2 + 100);
    processor.setStateInformation (shortChunk.getData(), (int) shortChunk.getSize());
    EXPECT_EQ (processor.getProgramName (1), "AAAAAAAAAAAAAAAA");
    EXPECT_EQ (processor.getProgramName (2), "Untitled        ");
    EXPECT_EQ (state.hostProgramStore->data.size(), 26624);

    // A null pointer, and a chunk too short to hold its header, must be accepted without a crash;
    // nothing further is checked.
    processor.setStateInformation (nullptr, 0);
    processor.setStateInformation (shortChunk.getData(), 10);
}

TEST_F (ProcessorTest, ProgramChunkStoresAndRestoresTheCurrentProgram)
{
    processor.setCurrentProgram (4);
    processor.setParameter (3, 0.5f);
    events.take();

    juce::MemoryBlock chunk;
    // Producing the program chunk also writes the edit buffer into the current slot, so slot 4 and
    // the bank chunk both hold the edited 50.
    processor.getCurrentProgramStateInformation (chunk);
    ASSERT_EQ (chunk.getSize(), 239u);
    EXPECT_EQ (state.hostProgramStore->data[4 * 208 + 3], 50);   // the edit went into slot 4

    juce::MemoryBlock bank;
    processor.getStateInformation (bank);
    EXPECT_EQ ((juce::uint8) bank[27 + 4 * 208 + 3], 50);

    processor.setCurrentProgram (6);
    events.take();
    // Loading the program chunk while slot 6 is current puts the record into both the edit buffer
    // and slot 6, and posts one editBufferChanged event.
    processor.setCurrentProgramStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (editByte (3), 50);
    EXPECT_EQ (state.hostProgramStore->data[6 * 208 + 3], 50);
    EXPECT_EQ (events.take(), juce::Array<juce::uint32> { MidiCntrEvent::editBufferChanged });
}

TEST_F (ProcessorTest, PrepareToPlayIndexesTheSampleRate)
{
    struct Case { double rate; int index; };
    // Each supported rate maps to an index in order from 44.1 kHz to 192 kHz, and a rate within a
    // fraction of a hertz still matches (96000.7 gives 3). A rate not in the list, such as 32000,
    // falls back to index 0, while the raw rate is still stored as given.
    const Case cases[] { { 44100.0, 0 }, { 48000.0, 1 }, { 88200.0, 2 }, { 96000.7, 3 },
                         { 176400.0, 4 }, { 192000.0, 5 }, { 32000.0, 0 } };

    for (const auto& c : cases)
    {
        processor.prepareToPlay (c.rate, 256);
        EXPECT_EQ (state.sampleRateIndex, c.index) << c.rate;
    }

    EXPECT_EQ (state.sampleRate, 32000.0);
    EXPECT_EQ (state.blockSize, 256);
}

TEST_F (ProcessorTest, AudioPassesThroughUnchanged)
{
    // The processor is configured for two inputs and two outputs so that processBlock sees both
    // channels of the buffer.
    processor.setPlayConfigDetails (2, 2, 48000.0, 64);
    processor.prepareToPlay (48000.0, 64);

    juce::AudioBuffer<float> audio (2, 64);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            audio.setSample (ch, i, (float) (i + ch) / 100.0f);

    const auto copy = audio;
    juce::MidiBuffer midi;
    processor.processBlock (audio, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (audio.getSample (ch, i), copy.getSample (ch, i));
}

TEST_F (ProcessorTest, SynthesizerChangesReachTheHostInsideOneGesturePerParameter)
{
    RecordingHost host (processor);
    // Index 3 appears four times and indexes 7 and 9 three times each. Each parameter opens a
    // single gesture however many begins it gets, so there are three begins and ten values. Index
    // 9 ends on 10 + 9 = 19.
    const int indexes[] { 3, 3, 7, 3, 9, 7, 9, 3, 7, 9 };

    for (int i = 0; i < 10; ++i)
    {
        state.beginHostGesture (indexes[i]);
        state.setHostParameter (indexes[i], 10 + i);
    }

    ASSERT_TRUE (pumpUntil ([&] { return host.count ("value") >= 10; }, "the host to hear the ten values"));
    EXPECT_EQ (host.count ("begin"), 3);
    EXPECT_EQ (host.count ("value"), 10);
    EXPECT_EQ (host.count ("end"), 0);   // the gestures end only after the synthesizer's quiet time

    ASSERT_TRUE (pumpUntil ([&] { return host.count ("end") >= 3; }, "the gestures to end after the quiet time"));
    EXPECT_EQ (host.count ("end"), 3);
    EXPECT_TRUE (wholeGestures (host.log)) << host.log.joinIntoString (", ");
    EXPECT_EQ (editByte (9), 19);
}

// The host hears the queue in the order it was filled, and one gesture per parameter however
// many openers (the synthesizer's burst, a page) hold it: the first begin and the last end.
TEST_F (ProcessorTest, HostHearsTheQueueInOrderWithGesturesBalanced)
{
    RecordingHost host (processor);
    auto& queue = *state.hostQueue;

    // Waiting for the first begin puts the four calls after it into one later delivery. Their
    // order must survive, so the end of 147 comes before the whole gesture on 149.
    queue.queueGestureBegin (147);
    ASSERT_TRUE (pumpUntil ([&] { return host.log.size() == 1; }, "the host to hear the first begin"));
    queue.queueGestureEnd (147);          // one batch: an earlier end, then a whole wheel step
    queue.queueGestureBegin (149);
    queue.queueValue (149, 0.5f);
    queue.queueGestureEnd (149);
    ASSERT_TRUE (pumpUntilDelivered());
    EXPECT_EQ (host.log, juce::StringArray ({ "begin 147", "end 147", "begin 149", "value 149 0.5000", "end 149" }));

    host.log.clear();
    // Repeated begins on 4 count as openers of one gesture, and only the last matching end closes
    // it. A begin on -1, an end on 8 that was never begun and a value on 195 all fall outside and
    // are dropped.
    queue.queueGestureBegin (4);
    queue.queueGestureBegin (4);
    queue.queueGestureBegin (-1);
    queue.queueGestureEnd (8);            // never begun
    queue.queueGestureEnd (4);
    queue.queueValue (4, 0.5f);           // still inside the second opener's gesture
    queue.queueGestureEnd (4);
    queue.queueGestureEnd (4);
    queue.queueValue (195, 0.5f);         // not a host parameter
    ASSERT_TRUE (pumpUntilDelivered());
    EXPECT_EQ (host.log, juce::StringArray ({ "begin 4", "value 4 0.5000", "end 4" }));
}

namespace
{
// The init record with every value that its range allows changed: each load below alters them all.
juce::Array<juce::uint8> everyValueChanged (const MidiCntrState& state)
{
    // Each value becomes (value + 1) mod (maximum + 1). The top value wraps to 0, and a parameter
    // with maximum 0 stays 0, which is why the expected log skips such parameters.
    auto record = InitProgram::record();
    for (int i = 0; i < 192; ++i)
        record.set (i, (juce::uint8) ((record[i] + 1) % (state.rangeMax[i] + 1)));
    return record;
}

std::array<juce::uint8, 192> dataOf (const juce::Array<juce::uint8>& record)
{
    std::array<juce::uint8, 192> data {};
    // Only the first 192 bytes, the host parameters, are kept. Comparisons through this helper
    // ignore the rest of the record.
    std::copy_n (record.begin(), data.size(), data.begin());
    return data;
}

struct LoadingProcessor
{
    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    MidiCntrState& state = processor.controllerState;
};

// Runs one 64-sample stereo block with every message at sample 0. That is the path host MIDI takes
// on the audio thread.
void runBlock (VorlanAudioProcessor& processor, std::initializer_list<juce::MidiMessage> messages)
{
    juce::AudioBuffer<float> audio (2, 64);
    audio.clear();
    juce::MidiBuffer midi;
    for (const auto& message : messages)
        midi.addEvent (message, 0);
    processor.processBlock (audio, midi);
}

// A way a whole program comes into the edit buffer, bringing record.
struct WholeProgramLoad
{
    const char* load;
    std::function<void (LoadingProcessor&, const juce::Array<juce::uint8>&)> run;
};

const WholeProgramLoad wholeProgramLoads[] {
    { "host bank select and program change", [] (LoadingProcessor& t, const juce::Array<juce::uint8>& r)
      {
          t.state.programBanks[2]->setProgram (77, r);
          // Controller 32 with value 2 selects the third bank on the host's MIDI input; the
          // program change then picks slot 77 of that bank.
          runBlock (t.processor, { juce::MidiMessage::controllerEvent (1, 32, 2), juce::MidiMessage::programChange (1, 77) });
      } },
    { "synthesizer program change", [] (LoadingProcessor& t, const juce::Array<juce::uint8>& r)
      {
          t.state.programBanks[0]->setProgram (77, r);
          // These calls come in as if from the synthesizer's MIDI input, with no input device,
          // rather than through a processed block.
          t.state.handleIncomingMidiMessage (nullptr, juce::MidiMessage::programChange (1, 77));
      } },
    { "synthesizer bank select", [] (LoadingProcessor& t, const juce::Array<juce::uint8>& r)
      {
          t.state.programBanks[3]->setProgram (0, r);
          t.state.handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 32, 3));
      } },
    { "received edit-buffer dump", [] (LoadingProcessor& t, const juce::Array<juce::uint8>& r)
      {
          // An edit-buffer dump carries the 192 parameter bytes packed for sysex.
          const auto dump = PackedData::packDataBlock (r.getRawDataPointer(), 192);
          t.state.parseSysex (dump.getRawDataPointer(), dump.size());
      } },
    { "received program dump", [] (LoadingProcessor& t, const juce::Array<juce::uint8>& r)
      {
          const auto dump = FakeSynth::programDump (1, 5, dataOf (r));
          t.state.parseSysex (dump.data(), (int) dump.size());
      } },
    { "program menu or bank page", [] (LoadingProcessor& t, const juce::Array<juce::uint8>& r)
      {
          t.state.programBanks[1]->setProgram (9, r);
          t.state.selectProgram (1, 9, true, true);
      } },
    { "paste or program file", [] (LoadingProcessor& t, const juce::Array<juce::uint8>& r)
      {
          t.state.storeProgramData (false, 0, 0, r.getRawDataPointer(), r.size());
      } },
    { "host program", [] (LoadingProcessor& t, const juce::Array<juce::uint8>& r)
      {
          t.state.hostProgramStore->setProgram (6, r);
          t.processor.setCurrentProgram (6);
      } },
    { "host program chunk", [] (LoadingProcessor& t, const juce::Array<juce::uint8>& r)
      {
          const auto chunk = StateChunks::writeProgram (r);
          t.processor.setCurrentProgramStateInformation (chunk.getData(), (int) chunk.getSize());
      } },
};
} // namespace

TEST (ProcessorLoads, EveryWholeProgramLoadTellsTheHostTheValuesItChanged)
{
    for (const auto& c : wholeProgramLoads)
    {
        SCOPED_TRACE (c.load);
        LoadingProcessor t;
        t.processor.prepareToPlay (48000.0, 64);
        const auto record = everyValueChanged (t.state);
        RecordingHost host (t.processor);

        c.run (t, record);
        // Every load must put the parameter bytes into the edit buffer before the host notices are
        // checked.
        ASSERT_EQ (dataOf (t.state.hostProgramStore->editBuffer), dataOf (record));

        // Every value once, as the plug-in reads it, and outside any gesture: a load is no touch.
        juce::StringArray expected;
        // The expected log lists each changeable parameter once, in index order, as the processor
        // reads it to four decimals, with no begin or end around it.
        for (int i = 0; i < 192; ++i)
            if (t.state.rangeMax[i] > 0)
                expected.add ("value " + juce::String (i) + " " + juce::String (t.processor.getParameter (i), 4));
        EXPECT_TRUE (pumpUntil ([&] { return host.log.size() >= expected.size(); }, "the host to hear the loaded values"));
        EXPECT_EQ (host.log, expected);

        // The same load again changes nothing and tells nothing (checked after a fixed time).
        host.log.clear();
        c.run (t, record);
        // There is nothing to wait for when nothing should arrive, so a fixed pump gives any stray
        // notice time to show up.
        pumpMessages (100);
        EXPECT_EQ (host.log, juce::StringArray());
    }
}

// A menu or dialog opened on the edit buffer acts on that program with the edits made since, until
// another whole program comes in, whatever its name; from then on on the sound it showed.
TEST (ProcessorLoads, AMenuActsOnTheProgramItOpenedOnUntilAnotherComesIn)
{
    // A project restore is added only here, as a bank chunk of the current slots followed by an
    // edit section naming host program 6 and the record.
    std::vector<WholeProgramLoad> loads (std::begin (wholeProgramLoads), std::end (wholeProgramLoads));
    loads.push_back ({ "project restore", [] (LoadingProcessor& t, const juce::Array<juce::uint8>& r)
                       {
                           auto project = StateChunks::writeBank (t.state.hostProgramStore->data);
                           const auto edit = StateChunks::writeEditSection ({ 6, r });
                           project.append (edit.getData(), edit.getSize());
                           t.processor.setStateInformation (project.getData(), (int) project.getSize());
                       } });

    for (const auto& c : loads)
    {
        SCOPED_TRACE (c.load);
        LoadingProcessor t;
        t.processor.prepareToPlay (48000.0, 64);
        const auto record = everyValueChanged (t.state);

        // The snapshot marks the program the menu opened on. Flipping parameter 24 to the other
        // end of its range always alters it, and programNow must then return the edited buffer.
        const auto opened = t.state.snapshotEditBuffer();
        t.processor.setParameter (24, t.processor.getParameter (24) < 0.5f ? 1.0f : 0.0f);
        const auto edited = t.state.hostProgramStore->editBuffer;
        ASSERT_NE (edited, opened.record);
        EXPECT_EQ (t.state.programNow (opened), edited);

        // After any whole-program load, programNow on the old snapshot returns the record it was
        // taken with, not the newly loaded sound.
        c.run (t, record);
        ASSERT_EQ (dataOf (t.state.hostProgramStore->editBuffer), dataOf (record));
        EXPECT_EQ (t.state.programNow (opened), opened.record);
    }
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
