/*
 * Drives MidiCntrState through a connected fixture and checks three outputs: the bytes it queues
 * for the host, the messages it sends to the synth's output "id1", and the event codes it posts.
 * Host-bound entries sit in the state's hostMidiBuffer under stateLock, each stamped with the
 * platform clock. Synth-bound messages are read back from the fake output port. Program selection,
 * stored program data and note-offs all surface as posted codes, which the recording listener
 * returns in order. A last test checks how the latency delay follows the preset and rate index.
 */
#include "core/MidiCntrState.h"
#include "model/ProgramRecord.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakePorts.h"
#include "tests/support/RecordingListener.h"

#include <gtest/gtest.h>

namespace
{
using Bytes = std::vector<juce::uint8>;

struct SelectionTest : ::testing::Test, ConnectedState
{
    SelectionTest() : ConnectedState (false) {}

    // (time stamp, bytes) of everything waiting for the host.
    std::vector<std::pair<int, Bytes>> forHost()
    {
        // Each entry is copied out with its sample position, which here holds the platform time it
        // was queued at (10000 in the lifetime test). The test can then compare plain values after
        // the lock is released.
        std::vector<std::pair<int, Bytes>> entries;
        // Held for the whole walk, as the clear in the first test also holds it.
        const StateLock::ScopedLockType sl (state.stateLock);
        for (const auto metadata : state.hostMidiBuffer)
            entries.push_back ({ metadata.samplePosition, { metadata.data, metadata.data + metadata.numBytes } });
        return entries;
    }

    std::vector<Bytes> toSynth()
    {
        std::vector<Bytes> messages;
        // Only the raw bytes of each sent message are kept, so cases compare against byte vectors.
        for (auto& sent : platform.midi.output ("id1")->take())
            messages.push_back (sent.bytes);
        return messages;
    }

    void markSlot (int bank, int slot, juce::uint8 value)
    {
        juce::Array<juce::uint8> data;
        // All 192 bytes get one value, so any byte of the edit buffer shows which slot was loaded.
        data.insertMultiple (0, value, 192);
        state.programBanks[bank]->setProgram (slot, data);
        state.programBanks[bank]->setProgramName (slot, "Slot " + juce::String (slot));
    }
};
}

TEST_F (SelectionTest, ControllersForTheHostNeedAChannelUpTo16)
{
    struct Case { int channel, controller, value; Bytes queued; };
    // Channels 17 and -1 queue nothing. Value 200 is cut to 200 & 0x7F = 0x48, controller 0x81 to
    // 0x01, and channel 16 gives status 0xBF.
    const Case cases[] = {
        { 17, 1, 5, {} },
        { -1, 1, 5, {} },
        { 0, 1, 5, { 0xB0, 0x01, 0x05 } },
        { 16, 1, 200, { 0xBF, 0x01, 0x48 } },
        { 3, 0x81, 0x7F, { 0xB2, 0x01, 0x7F } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channel);
        state.queueControllerForHost (c.channel, c.controller, c.value);
        const auto queued = forHost();
        // An empty queue compares as empty bytes, so the rejected channels match their empty
        // expectations.
        EXPECT_EQ (queued.empty() ? Bytes {} : queued.front().second, c.queued);
        const StateLock::ScopedLockType sl (state.stateLock);
        // Cleared each turn so the next case reads only its own message.
        state.hostMidiBuffer.clear();
    }
}

TEST_F (SelectionTest, HostBoundEntriesLiveFiveHundredMilliseconds)
{
    // An entry at 10000 is exactly 500 ms old when the next is queued at 10500, so it stays and
    // two entries are seen.
    platform.now = 10000;
    state.queueControllerForHost (1, 7, 1);
    platform.now = 10500;
    state.queueControllerForHost (1, 7, 2);
    ASSERT_EQ (forHost().size(), 2u);
    EXPECT_EQ (forHost().front().first, 10000);

    // At 10501 the first entry is 501 ms old and goes, leaving the entries from 10500 and 10501.
    platform.now = 10501;
    state.queueControllerForHost (1, 7, 3);
    const auto left = forHost();
    ASSERT_EQ (left.size(), 2u);
    EXPECT_EQ (left.front().first, 10500);
}

TEST_F (SelectionTest, SelectionLoadsTheSlotAndTellsHostAndSynth)
{
    markSlot (2, 5, 42);
    state.deviceChannel = 3;
    state.selectProgram (2, 5, true, true);

    EXPECT_EQ (state.currentBank.load(), 2);
    EXPECT_EQ (state.currentProgram.load(), 5);
    EXPECT_EQ (state.hostProgramStore->editBuffer[0], 42);
    // The slot name "Slot 5" comes back padded with spaces to 16 characters.
    EXPECT_EQ (state.hostProgramStore->getEditBufferName(), "Slot 5          ");
    EXPECT_EQ (events.take(), juce::Array<juce::uint32> { MidiCntrEvent::editBufferChanged });

    // The fixed host channel drops the bank select; the program change goes on channel 16.
    const auto queued = forHost();
    ASSERT_EQ (queued.size(), 1u);
    EXPECT_EQ (queued[0].second, (Bytes { 0xCF, 5 }));
    // The synth gets the bank select (controller 32, bank 2) before the program change, both on
    // deviceChannel 3, so both carry status low nibble 2.
    EXPECT_EQ (toSynth(), (std::vector<Bytes> { { 0xB2, 32, 2 }, { 0xC2, 5 } }));
}

TEST_F (SelectionTest, AProgramOutOfRangeSendsOnlyTheBankSelect)
{
    // Program 200 does not fit a 7-bit program change, so the edit buffer stays as it was and only
    // the bank select reaches the synth. The bank and program numbers are still recorded and
    // editBufferChanged is still posted.
    const auto before = state.hostProgramStore->editBuffer;
    state.selectProgram (1, 200, true, true);

    EXPECT_EQ (state.currentBank.load(), 1);
    EXPECT_EQ (state.currentProgram.load(), 200);
    EXPECT_EQ (state.hostProgramStore->editBuffer, before);
    EXPECT_EQ (events.take(), juce::Array<juce::uint32> { MidiCntrEvent::editBufferChanged });
    EXPECT_TRUE (forHost().empty());
    EXPECT_EQ (toSynth(), (std::vector<Bytes> { { 0xB0, 32, 1 } }));
}

TEST_F (SelectionTest, ABankThatDoesNotExistSelectsNothing)
{
    state.currentBank = 1;
    // Banks 4, 127 and -1 are all refused before any state change, event or message.
    for (auto bank : { 4, 127, -1 })
        state.selectProgram (bank, 3, true, true);

    EXPECT_EQ (state.currentBank.load(), 1);
    EXPECT_TRUE (events.take().isEmpty());
    EXPECT_TRUE (forHost().empty());
    EXPECT_TRUE (toSynth().empty());
}

TEST_F (SelectionTest, AProgramChangeFromTheSynthWithoutA7BitNumberSelectsNothing)
{
    state.currentBank = 1;
    state.currentProgram = 9;
    // The data byte 0xC4 has its top bit set, so it is no 7-bit program number and the current
    // program stays 9.
    const juce::uint8 malformed[] { 0xC0, 0xC4 };
    state.handleIncomingMidiMessage (nullptr, juce::MidiMessage (malformed, 2));

    EXPECT_EQ (state.currentProgram.load(), 9);
    EXPECT_TRUE (events.take().isEmpty());
    EXPECT_TRUE (forHost().empty());
}

TEST_F (SelectionTest, StoreProgramDataWritesBankOrEditBuffer)
{
    const Bytes record (ProgramRecord::size, 9);

    state.storeProgramData (true, 3, 7, record.data(), (int) record.size());
    EXPECT_EQ (state.programBanks[3]->getProgram (7), juce::Array<juce::uint8> (record.data(), (int) record.size()));
    // Storing to a bank posts programStored followed by editBufferChanged.
    EXPECT_EQ (events.take(), (juce::Array<juce::uint32> { MidiCntrEvent::programStored, MidiCntrEvent::editBufferChanged }));

    // With false the bank and slot are ignored and the bytes go to the edit buffer; index 191
    // shows all 192 arrived.
    state.storeProgramData (false, 0, 0, record.data(), 192);
    EXPECT_EQ (state.hostProgramStore->editBuffer[191], 9);
    EXPECT_EQ (events.take(), juce::Array<juce::uint32> { MidiCntrEvent::editBufferChanged });

    state.storeProgramData (true, 4, 0, record.data(), (int) record.size());   // no such bank
    // A missing bank still posts editBufferChanged, and none of the three stores sends anything to
    // the synth.
    EXPECT_EQ (events.take(), juce::Array<juce::uint32> { MidiCntrEvent::editBufferChanged });
    EXPECT_EQ (toSynth(), std::vector<Bytes> {});
}

TEST_F (SelectionTest, NoteOffEventsCarryChannelAndNote)
{
    state.postNoteOffEvent (16, 60);
    state.postNoteOffEvent (3, 127);
    state.postNoteOffEvent (1, 128);
    state.postNoteOffEvent (1, -1);
    // Notes 128 and -1 post nothing, so two codes come back; each ends in its note, 0x3C for 60
    // and 0x7F for 127.
    EXPECT_EQ (events.take(), (juce::Array<juce::uint32> { 0x0800003Cu, 0x0830007Fu }));
}

// The queue has a fixed room, so that no poster allocates. What finds it full (a message thread
// stalled for long) is kept as the latest code of its kind, which is all the window shows of it;
// a transfer's number in a code leaves its kind alone.
TEST_F (SelectionTest, AFullQueueKeepsTheLatestCodeOfEachKind)
{
    // 5000 note-offs overflow the queue. Those that fit stay in order, and the rest collapse into
    // one code holding the last note, 4999 % 128 = 7.
    constexpr int posted = 5000;
    for (int i = 0; i < posted; ++i)
        state.postNoteOffEvent (1, i % 128);

    using namespace MidiCntrEvent;
    // The two codes for controller 1 collapse to the later one, value 9, while controller 74 keeps
    // its own entry. Slot 2/16 and transferDone give way to their transfer-9 forms.
    for (auto code : { makeChannelEvent (controller, 1, 1 * 128 + 5), makeChannelEvent (controller, 1, 74 * 128 + 3),
                       makeChannelEvent (controller, 1, 1 * 128 + 9), makeChannelEvent (pitchBend, 1, 8192),
                       makeParameterValue (16, 101), makeSlotReceived (2, 16), ofTransfer (makeSlotReceived (2, 17), 9),
                       transferDone, ofTransfer (transferDone, 9), globalsReceived })
        state.postEvent (code);

    const auto taken = events.take();
    const auto lastNoteOff = makeChannelEvent (noteOff, 1, (posted - 1) % 128);
    const juce::Array<juce::uint32> kept { lastNoteOff, makeChannelEvent (pitchBend, 1, 8192), editBufferChanged,
                                           globalsReceived, ofTransfer (transferDone, 9),
                                           ofTransfer (makeSlotReceived (2, 17), 9),
                                           makeChannelEvent (controller, 1, 1 * 128 + 9),
                                           makeChannelEvent (controller, 1, 74 * 128 + 3) };
    // The count that fit before the queue filled; the kept codes follow them in taken.
    const auto queued = taken.size() - kept.size();

    // The bounds show that the queue held many entries in order yet did not grow to take every
    // post.
    ASSERT_GT (queued, 1000);
    ASSERT_LT (queued, posted);
    for (int i = 0; i < queued; ++i)
        ASSERT_EQ (taken[i], makeChannelEvent (noteOff, 1, i % 128)) << i;
    EXPECT_EQ (juce::Array<juce::uint32> (taken.getRawDataPointer() + queued, kept.size()), kept);

    // Emptied, it queues again in order.
    EXPECT_TRUE (events.take().isEmpty());
    // Once emptied, codes are queued in posting order again, without collapsing.
    state.postEvent (transferDone);
    state.postEvent (makeSlotReceived (0, 3));
    EXPECT_EQ (events.take(), (juce::Array<juce::uint32> { transferDone, makeSlotReceived (0, 3) }));
}

TEST (LatencyDelay, FollowsPresetAndRate)
{
    FakePlatform platform;
    MidiCntrState state { platform };
    // Delays 100 to 106 make each expected value show which user delay a preset and rate index
    // reached.
    for (int i = 0; i < 7; ++i)
        state.userDelays[(size_t) i] = 100 + i;

    struct Case { int preset, rateIndex, delay; };
    // Presets 401 to 403 give their own values per rate. Rate 6 gives 0 for presets 403 and 99,
    // and presets 404 and 100 give 0.
    const Case cases[] = {
        { 401, 1, 62 }, { 401, 0, 66 }, { 402, 3, 31 }, { 403, 5, 40 }, { 403, 6, 0 },
        { 400, 2, 106 }, { 0, 4, 104 }, { 99, 5, 105 }, { 99, 6, 0 }, { 404, 1, 0 }, { 100, 1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.preset) + " " + juce::String (c.rateIndex));
        state.latencyPreset = c.preset;
        state.sampleRateIndex = c.rateIndex;
        EXPECT_EQ (state.latencyDelay(), c.delay);
    }
}
