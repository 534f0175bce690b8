#include "core/BankTransmitter.h"
#include "core/ConnectionSetup.h"
#include "core/MidiCntrState.h"
#include "core/SysexProtocol.h"
#include "model/PackedData.h"
#include "model/ProgramRecord.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakePorts.h"
#include "tests/support/FakeSynth.h"
#include "tests/support/RecordingListener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>

namespace
{
using Bytes = std::vector<juce::uint8>;
using Codes = juce::Array<juce::uint32>;

// What the main component does to start a receive that begins with the request.
void startReceiveWith (MidiCntrState& s, int op, int request, int bank)
{
    s.transferBusy = true;
    s.transferOp = op;
    s.transferToBanks = true;
    s.sendRequest (request, bank, 0);
}

// A controller state linked to a synthesizer; a table's cases each take one of their own.
struct LinkedState : ConnectedState
{
    LinkedState() : ConnectedState (true) {}
    FakeSynth synth { platform.midi, "id1" };
};

struct TransferTest : ::testing::Test, LinkedState
{
    // What the main component does to start, and to end or cancel.
    void startReceive (int op, int bank) { startReceiveWith (state, op, 0x05, op == 7 ? 0 : bank); }

    void stop() { state.stopTransfer(); }

    bool holdsSynthSlot (int bank, int slot)
    {
        const auto& expected = synth.programs[(size_t) bank][(size_t) slot];
        const auto stored = state.programBanks[bank]->getProgram (slot);
        return stored.size() >= 192 && std::equal (expected.begin(), expected.end(), stored.begin());
    }

    juce::String synthName (int bank, int slot)
    {
        const auto& n = synth.names[(size_t) bank][(size_t) slot];
        return juce::String (reinterpret_cast<const char*> (n.data()), 16);
    }

    static Codes slotEvents (int bank, int from, int to)
    {
        Codes codes;
        for (int slot = from; slot < to; ++slot)
            codes.add (MidiCntrEvent::makeSlotReceived (bank, slot));
        return codes;
    }

    static Bytes request (juce::uint8 command, juce::uint8 bank, juce::uint8 slot)
    {
        return { 0xF0, 0x01, 0x20, 0x01, command, bank, slot, 0xF7 };
    }
};

// The codes as the transfer begun last posts them, with its number.
Codes ofCurrentTransfer (const MidiCntrState& s, Codes codes)
{
    for (auto& code : codes)
        code = s.ofCurrentTransfer (code);
    return codes;
}

// The edit buffer, the program banks and the combo banks: all that a reply can write.
juce::Array<juce::Array<juce::uint8>> everythingReceivable (const MidiCntrState& s)
{
    juce::Array<juce::Array<juce::uint8>> all { s.hostProgramStore->editBuffer };
    for (auto* bank : s.programBanks)
        all.add (bank->data);
    for (auto* bank : s.comboBanks)
        all.add (bank->data);
    return all;
}

// How many slots of the bank differ from the synthesizer's, in data or name, and the first of them;
// empty when none does.
juce::String slotsApartFromTheSynth (const MidiCntrState& s, const FakeSynth& synth, int bank)
{
    const auto& data = s.programBanks[bank]->data;
    juce::StringArray apart;

    for (int slot = 0; slot < ProgramRecord::slotsPerBank; ++slot)
    {
        const auto* record = data.begin() + slot * ProgramRecord::size;
        const auto& program = synth.programs[(size_t) bank][(size_t) slot];
        const auto& name = synth.names[(size_t) bank][(size_t) slot];

        if (! std::equal (program.begin(), program.end(), record)
            || ! std::equal (name.begin(), name.end(), record + ProgramRecord::nameOffset))
            apart.add (juce::String (slot));
    }

    return apart.isEmpty() ? juce::String() : juce::String (apart.size()) + " slots, from " + apart[0];
}

// The user's CANCEL, landing while the MIDI input thread takes a reply and posts its slot event.
struct CancelOnNextEvent final : MidiCntrStateListener
{
    explicit CancelOnNextEvent (MidiCntrState& s) : state (s) { state.addListener (this); }
    ~CancelOnNextEvent() override { state.removeListener (this); }

    void midiCntrStateChanged (MidiCntrState*) override
    {
        if (std::exchange (armed, false))
            state.stopTransfer();
    }

    MidiCntrState& state;
    bool armed = false;
};
}

TEST_F (TransferTest, OneBankWithItsNames)
{
    const auto editBefore = state.hostProgramStore->editBuffer;
    const auto bankA = state.programBanks[0]->data;
    state.currentBank = 1;
    state.currentProgram = 7;

    startReceive (0, 2);
    EXPECT_EQ (synth.pump(), 256);

    ASSERT_EQ (synth.requests.size(), 256u);
    EXPECT_EQ (synth.requests[0], request (0x05, 2, 0));
    EXPECT_EQ (synth.requests[127], request (0x05, 2, 127));
    EXPECT_EQ (synth.requests[128], request (0x10, 2, 0));
    EXPECT_EQ (synth.requests[255], request (0x10, 2, 127));

    auto expected = slotEvents (2, 0, 128);
    expected.addArray (slotEvents (2, 0, 128));
    expected.add (MidiCntrEvent::namesDone, MidiCntrEvent::transferDone);
    EXPECT_EQ (events.take(), expected);

    for (int slot = 0; slot < 128; ++slot)
    {
        EXPECT_TRUE (holdsSynthSlot (2, slot)) << slot;
        EXPECT_EQ (state.programBanks[2]->getProgramName (slot), synthName (2, slot));
    }

    EXPECT_EQ (state.programBanks[0]->data, bankA);
    EXPECT_EQ (state.hostProgramStore->editBuffer, editBefore);
    EXPECT_EQ (state.currentBank.load(), 1);
    EXPECT_EQ (state.currentProgram.load(), 7);
}

TEST_F (TransferTest, AllBanksInOrder)
{
    startReceive (7, 0);
    EXPECT_EQ (synth.pump(), 1024);

    ASSERT_EQ (synth.requests.size(), 1024u);
    EXPECT_EQ (synth.requests[256], request (0x05, 1, 0));   // after bank A's last name
    EXPECT_EQ (synth.requests[1023], request (0x10, 3, 127));

    Codes expected;
    for (int bank = 0; bank < 4; ++bank)
    {
        expected.addArray (slotEvents (bank, 0, 128));
        expected.addArray (slotEvents (bank, 0, 128));
        expected.add (MidiCntrEvent::namesDone);
    }
    expected.add (MidiCntrEvent::transferDone);
    EXPECT_EQ (events.take(), expected);
    EXPECT_EQ (expected[expected.size() - 3], 0x1700037Fu);   // slot received: bank 3, slot 127

    for (int bank = 0; bank < 4; ++bank)
        for (int slot : { 0, 63, 127 })
        {
            EXPECT_TRUE (holdsSynthSlot (bank, slot));
            EXPECT_EQ (state.programBanks[bank]->getProgramName (slot), synthName (bank, slot));
        }
}

TEST_F (TransferTest, CancelInTheMiddle)
{
    const auto editBefore = state.hostProgramStore->editBuffer;
    startReceive (0, 1);
    EXPECT_EQ (synth.pump (100), 100);
    stop();
    events.take();

    // The request already on its way is answered, and the answer is dropped.
    EXPECT_EQ (synth.pump(), 1);
    EXPECT_EQ (synth.requests.size(), 101u);
    EXPECT_EQ (state.currentBank.load(), 0);
    EXPECT_EQ (state.currentProgram.load(), 0);
    EXPECT_EQ (state.hostProgramStore->editBuffer, editBefore);
    EXPECT_TRUE (events.take().isEmpty());
    EXPECT_TRUE (holdsSynthSlot (1, 99));
    EXPECT_FALSE (holdsSynthSlot (1, 100));
}

TEST_F (TransferTest, ABadReplyStopsTheChainWithNothingStored)
{
    for (auto fault : { &FakeSynth::dropReplies, &FakeSynth::truncateReplies, &FakeSynth::foreignReplies })
    {
        FakePlatform p;
        MidiCntrState s { p };
        openFakePorts (s, p, true);
        RecordingStateListener e { s };
        FakeSynth fs { p.midi, "id1" };
        (fs.*fault).insert (51);
        const auto slot50Before = s.programBanks[3]->getProgram (50);
        const auto editBefore = s.hostProgramStore->editBuffer;

        s.transferBusy = true;
        s.transferOp = 0;
        s.transferToBanks = true;
        s.sendRequest (0x05, 3, 0);

        fs.pump();
        EXPECT_EQ (fs.requests.size(), 51u);
        EXPECT_EQ (e.take(), slotEvents (3, 0, 50));
        EXPECT_EQ (s.programBanks[3]->getProgram (50), slot50Before);
        EXPECT_EQ (s.hostProgramStore->editBuffer, editBefore);
        EXPECT_TRUE (s.transferBusy.load());   // waits for the user's cancel
    }
}

TEST_F (TransferTest, TheAnswerOnItsWayAtCancelChangesNothingWhateverItIsAndWhateverStopsNext)
{
    // Bank A is current while bank C comes in; the cancel finds a dump, a name or a combo dump of
    // bank C slot 10 on the cable. Before it arrives, nothing else happens, a transfer that asked
    // nothing (a transmit) stops, or a receive of bank D starts and is cancelled in turn.
    struct Phase { const char* name; int request; int repliesBefore; };
    const Phase phases[] = { { "dumps", 0x05, 10 }, { "names", 0x10, 128 + 10 }, { "combos", 0x21, 10 } };
    enum class Then { nothing, transmitCancelled, receiveCancelled };

    for (const auto& c : phases)
        for (auto then : { Then::nothing, Then::transmitCancelled, Then::receiveCancelled })
        {
            SCOPED_TRACE (juce::String (c.name) + " " + juce::String ((int) then));
            FakePlatform p;
            MidiCntrState s { p };
            openFakePorts (s, p, true);
            RecordingStateListener e { s };
            FakeSynth fs { p.midi, "id1" };
            fs.holdReplies.insert (c.repliesBefore + 1);
            s.currentProgram = 10;

            s.transferBusy = true;
            s.transferOp = 0;
            s.transferToBanks = true;
            s.sendRequest (c.request == 0x21 ? 0x21 : 0x05, 2, 0);
            EXPECT_EQ (fs.pump(), c.repliesBefore);
            s.stopTransfer();

            if (then != Then::nothing)
            {
                s.transferBusy = true;
                s.transferOp = then == Then::transmitCancelled ? 100 : 0;
                s.transferToBanks = then == Then::receiveCancelled;
                if (then == Then::receiveCancelled)
                    s.sendRequest (0x05, 3, 0);
                s.stopTransfer();
            }
            e.take();

            const auto snapshot = [&s] { return everythingReceivable (s); };
            const auto before = snapshot();

            fs.releaseHeld();
            EXPECT_EQ (fs.pump(), then == Then::receiveCancelled ? 1 : 0);   // nothing more is asked
            EXPECT_EQ (snapshot(), before);
            EXPECT_TRUE (e.take().isEmpty());
            EXPECT_EQ (s.currentBank.load(), 0);
            EXPECT_EQ (s.currentProgram.load(), 10);

            // A second copy of the answer (a doubling cable) is dropped as well; the same message
            // after the wait is the synthesizer's own.
            const auto again = c.request == 0x05 ? FakeSynth::programDump (2, 10, fs.programs[2][10])
                             : c.request == 0x10 ? FakeSynth::nameMessage (2, 10, fs.names[2][10])
                                                 : FakeSynth::comboDump (2, 10, fs.combos[2][10]);
            p.midi.input ("id1")->deliver (juce::MidiMessage (again.data(), (int) again.size()));
            EXPECT_EQ (snapshot(), before);
            EXPECT_TRUE (e.take().isEmpty());
            EXPECT_EQ (s.currentProgram.load(), 10);

            p.now += TransferBook::lateAnswerWaitMs;
            p.midi.input ("id1")->deliver (juce::MidiMessage (again.data(), (int) again.size()));
            EXPECT_FALSE (e.take().isEmpty());
        }
}

TEST_F (TransferTest, ACancelWhileAReplyMovesTheReceiveOnStopsItBeforeItAsksAgain)
{
    // Bank C comes in while bank B's slot 7 is current; the cancel lands as the reply of slot 10,
    // or the last dump (the names follow), or combo slot 10 posts its progress.
    struct Case { const char* name; int request; int cancelAtReply; };
    const Case cases[] = { { "dump", 0x05, 11 }, { "last dump", 0x05, 128 }, { "combo", 0x21, 11 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FakePlatform p;
        MidiCntrState s { p };
        openFakePorts (s, p, true);
        RecordingStateListener e { s };
        CancelOnNextEvent cancel { s };
        FakeSynth fs { p.midi, "id1" };
        s.currentBank = 1;
        s.currentProgram = 7;

        s.transferBusy = true;
        s.transferOp = 0;
        s.transferToBanks = true;
        s.sendRequest (c.request, 2, 0);
        EXPECT_EQ (fs.pump (c.cancelAtReply - 1), c.cancelAtReply - 1);
        cancel.armed = true;
        EXPECT_EQ (fs.pump (1), 1);
        EXPECT_FALSE (s.transferBusy.load());
        e.take();

        const juce::Array<juce::Array<juce::uint8>> before { s.hostProgramStore->editBuffer, s.programBanks[1]->data,
                                                             s.comboBanks[2]->data };
        EXPECT_EQ (fs.pump(), 0);   // the reply asks nothing more once the cancel has landed
        EXPECT_EQ (fs.requests.size(), (size_t) c.cancelAtReply);
        EXPECT_EQ ((juce::Array<juce::Array<juce::uint8>> { s.hostProgramStore->editBuffer, s.programBanks[1]->data,
                                                            s.comboBanks[2]->data }), before);
        EXPECT_TRUE (e.take().isEmpty());
        EXPECT_EQ (s.currentBank.load(), 1);
        EXPECT_EQ (s.currentProgram.load(), 7);
    }
}

TEST_F (TransferTest, AnAnswerLostAtCancelIsWaitedForOnlyWhileItCouldStillCome)
{
    // The dump or name of bank C slot 10 outstanding at the cancel never comes; the synthesizer
    // later sends that slot on its own.
    struct Case { int request; juce::uint32 after; bool dropped; };
    const Case cases[] = {
        { 0x05, 0, true },
        { 0x05, TransferBook::lateAnswerWaitMs - 1, true },
        { 0x05, TransferBook::lateAnswerWaitMs, false },
        { 0x05, 60 * 60 * 1000, false },
        { 0x10, TransferBook::lateAnswerWaitMs - 1, true },
        { 0x10, TransferBook::lateAnswerWaitMs, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.request == 0x05 ? "dump " : "name ") + juce::String (c.after));
        FakePlatform p;
        MidiCntrState s { p };
        openFakePorts (s, p, true);
        RecordingStateListener e { s };
        FakeSynth fs { p.midi, "id1" };
        fs.dropReplies.insert (c.request == 0x05 ? 11 : 128 + 11);

        s.transferBusy = true;
        s.transferOp = 0;
        s.transferToBanks = true;
        s.sendRequest (0x05, 2, 0);
        fs.pump();
        s.stopTransfer();
        e.take();
        const auto editBefore = s.hostProgramStore->editBuffer;
        const auto nameBefore = s.programBanks[0]->getProgramName (10);

        p.now += c.after;
        const auto own = c.request == 0x05 ? FakeSynth::programDump (2, 10, fs.programs[2][10])
                                           : FakeSynth::nameMessage (2, 10, fs.names[2][10]);
        p.midi.input ("id1")->deliver (juce::MidiMessage (own.data(), (int) own.size()));

        EXPECT_EQ (e.take().isEmpty(), c.dropped);
        if (c.request == 0x05)
        {
            EXPECT_EQ (s.hostProgramStore->editBuffer == editBefore, c.dropped);
            EXPECT_EQ (s.currentBank.load(), c.dropped ? 0 : 2);
        }
        else
        {
            EXPECT_EQ (s.programBanks[0]->getProgramName (10) == nameBefore, c.dropped);
        }
    }
}

// A receive is cancelled with its request of C:0 unanswered, and the next asks for C:0 again and
// is cancelled in turn: the synthesizer answers both requests, the first answer moves the second
// receive on, and the second answer, coming after both stopped, is dropped as a copy rather than
// stored and selected as the synthesizer's own.
TEST_F (TransferTest, ASlotAskedAgainAfterACancelIsTakenOnceAndItsSecondAnswerDropped)
{
    state.currentProgram = 10;
    startReceive (0, 2);
    stop();
    startReceive (0, 2);
    events.take();

    EXPECT_EQ (synth.pump (1), 1);
    EXPECT_EQ (synth.requests.back(), (FakeSynth::Bytes { 0xF0, 0x01, 0x20, 0x01, 0x05, 2, 1, 0xF7 }));
    stop();
    synth.pump();

    EXPECT_EQ (state.currentBank.load(), 0);
    EXPECT_EQ (state.currentProgram.load(), 10);
    EXPECT_FALSE (events.take().contains (MidiCntrEvent::programStored));
}

// A receive of bank C is cancelled with its request of C:0 out (or as its answer of C:0 posts);
// a WRITE or a transmit then sends C:0, and a new receive of bank C begins within the wait for the
// cancelled answer. The synthesizer answers in order: an old answer still on its way at the new
// request holds what C:0 held before the dump and comes first. One that came before, or that a
// port chosen again cut off, holds up nothing. Whichever way, the new receive takes the whole bank
// as the synthesizer holds it.
TEST (TransferAfterASlotWasSent, TheNextReceiveTakesTheWholeBankWhereverTheOldAnswerWent)
{
    enum class OldAnswer
    {
        beforeTheDump, afterTheDump, afterTheNextRequest, twoAskedOneBeforeTheDump, takenAsTheCancelLands,
        cutOffByTheInput, cutOffByTheOutput
    };
    const std::pair<OldAnswer, const char*> oldAnswers[] = {
        { OldAnswer::beforeTheDump, "in before the dump" },
        { OldAnswer::afterTheDump, "in after the dump" },
        { OldAnswer::afterTheNextRequest, "in after the next request" },
        { OldAnswer::twoAskedOneBeforeTheDump, "asked twice, one in before the dump" },
        { OldAnswer::takenAsTheCancelLands, "taken as the cancel lands" },
        { OldAnswer::cutOffByTheInput, "cut off by the input chosen again" },
        { OldAnswer::cutOffByTheOutput, "cut off by the output chosen again" },
    };

    for (auto latency : { 0, 20, 1000 })
        for (auto transmit : { false, true })
            for (const auto& [oldAnswer, name] : oldAnswers)
            {
                SCOPED_TRACE (juce::String (transmit ? "transmit" : "WRITE") + ", latency " + juce::String (latency)
                              + ", the old answer " + name);
                LinkedState linked;
                auto& state = linked.state;
                auto& synth = linked.synth;
                auto& now = linked.platform.now;
                state.latencyPreset = MidiCntrState::userPreset;
                state.userDelays[6] = latency;
                const auto stoppedAtMs = now.load();
                const auto choose = [&state] (bool isInput, const juce::String& port)
                {
                    ConnectionSetup::choosePort (state, isInput, { port, port == ConnectionSetup::noPort ? "" : "id1" });
                };

                if (oldAnswer == OldAnswer::twoAskedOneBeforeTheDump)
                {
                    startReceiveWith (state, 0, 0x05, 2);
                    state.stopTransfer();
                }

                if (oldAnswer == OldAnswer::takenAsTheCancelLands)
                {
                    CancelOnNextEvent cancel { state };
                    startReceiveWith (state, 0, 0x05, 2);
                    cancel.armed = true;
                    ASSERT_EQ (synth.pump (1), 1);
                    ASSERT_FALSE (state.transferBusy.load());
                }
                else
                {
                    startReceiveWith (state, 0, 0x05, 2);
                    state.stopTransfer();
                }

                if (oldAnswer == OldAnswer::cutOffByTheOutput)
                    choose (false, "Port 1");   // the request still waiting to leave goes with it

                ASSERT_EQ (synth.pump (0), 0);   // what reached it is heard, no answer delivered yet
                now += 75;

                if (oldAnswer == OldAnswer::beforeTheDump || oldAnswer == OldAnswer::twoAskedOneBeforeTheDump)
                {
                    ASSERT_EQ (synth.pump (1), 1);
                }

                if (oldAnswer == OldAnswer::cutOffByTheInput)
                {
                    choose (true, ConnectionSetup::noPort);
                    synth.pump();   // into no open input
                    choose (true, "Port 1");
                }

                // C:0 goes out holding what neither held before.
                auto record = state.programBanks[2]->getProgram (0);
                for (int i = 0; i < ProgramRecord::dataSize; ++i)
                    record.set (i, (juce::uint8) (synth.programs[2][0][(size_t) i] ^ 0xA5));
                state.programBanks[2]->setProgram (0, record);

                if (transmit)
                {
                    BankTransmitter transmitter (state, 2, 2);
                    transmitter.advance();
                    state.stopTransfer();
                }
                else
                {
                    ASSERT_TRUE (state.sendSysexBody (SysexProtocol::programDumpBody (2, 0, record)));
                }

                ASSERT_EQ (synth.pump (0), 0);   // the dump is taken before any answer still held
                std::copy_n (record.begin(), ProgramRecord::dataSize, synth.programs[2][0].begin());

                if (oldAnswer == OldAnswer::afterTheDump)
                {
                    ASSERT_EQ (synth.pump (1), 1);
                }

                now = stoppedAtMs + (juce::uint32) latency + TransferBook::lateAnswerWaitMs / 2;
                startReceiveWith (state, 0, 0x05, 2);
                synth.pump();

                EXPECT_FALSE (state.transferBusy.load())
                    << "the receive stalled at " << state.slotsReceived (TransferBook::Reply::programDump) << " programs";
                EXPECT_EQ (slotsApartFromTheSynth (state, synth, 2), juce::String());
            }
}

// A receive cancelled at a latency of 1000 ms, whose request may wait that long behind what it
// follows before it leaves: its answer is still set aside 1.5 s after the stop, never stored and
// selected as the synthesizer's own.
TEST_F (TransferTest, ACancelledAnswerIsSetAsideForTheLatencyDelayAsWell)
{
    state.latencyPreset = MidiCntrState::userPreset;
    state.userDelays[6] = 1000;
    state.currentProgram = 10;
    startReceive (0, 2);
    stop();
    events.take();

    platform.now += 1500;
    EXPECT_EQ (synth.pump(), 1);

    EXPECT_EQ (state.currentBank.load(), 0);
    EXPECT_EQ (state.currentProgram.load(), 10);
    EXPECT_FALSE (events.take().contains (MidiCntrEvent::programStored));
}

TEST_F (TransferTest, AReplyTheStopFallsUponIsSetAsideNeverTakenAsTheSynthesizersOwn)
{
    // Bank A, slot 10 is current while bank C comes in; the cancel lands while the reply of slot
    // 79 (a dump, a name or a combo dump) is being judged, after the look at the answers stopped
    // transfers set aside and before the look at the transfer flags.
    struct Case { const char* name; int request; int repliesBefore; };
    const Case cases[] = { { "dump", 0x05, 79 }, { "name", 0x05, 128 + 79 }, { "combo", 0x21, 79 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LinkedState linked;
        auto& s = linked.state;
        auto& e = linked.events;
        auto& fs = linked.synth;
        s.currentProgram = 10;

        startReceiveWith (s, 0, c.request, 2);
        EXPECT_EQ (fs.pump (c.repliesBefore), c.repliesBefore);
        e.take();

        const auto snapshot = [&s] { return everythingReceivable (s); };
        const auto before = snapshot();

        bool armed = true;
        s.whileJudgingReply = [&]
        {
            if (std::exchange (armed, false))
                s.stopTransfer();
        };

        EXPECT_EQ (fs.pump (1), 1);
        EXPECT_FALSE (armed);
        EXPECT_FALSE (s.transferBusy.load());
        EXPECT_EQ (snapshot(), before);
        EXPECT_TRUE (e.take().isEmpty());
        EXPECT_EQ (s.currentBank.load(), 0);
        EXPECT_EQ (s.currentProgram.load(), 10);
        EXPECT_EQ (fs.pump(), 0);   // nothing more is asked
    }
}

TEST_F (TransferTest, AReplyOfAStoppedReceiveNeverActsOnTheNextOne)
{
    // Bank B, slot 10 is current. A reply of a receive of bank B has been judged its own when
    // CANCEL and at once a new receive of bank B, whose bank the synthesizer meanwhile changed,
    // come before the reply acts: the new receive still takes every slot, from its first.
    struct Case { const char* name; int op; int request; int heldReply; };
    const Case cases[] = {
        { "dump of slot 5", 0, 0x05, 6 },
        { "last dump", 0, 0x05, 128 },
        { "last name", 0, 0x05, 256 },
        { "combo of slot 5", 1, 0x21, 6 },
        { "last combo", 1, 0x21, 128 },
    };
    constexpr int bank = 1;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LinkedState linked;
        auto& s = linked.state;
        auto& e = linked.events;
        auto& fs = linked.synth;
        s.currentBank = bank;
        s.currentProgram = 10;
        const auto editBefore = s.hostProgramStore->editBuffer;

        int judged = 0;
        s.afterJudgingReply = [&]
        {
            if (++judged != c.heldReply)
                return;

            s.stopTransfer();
            for (auto& program : fs.programs[bank])
                program[0] ^= 0x40;
            for (auto& name : fs.names[bank])
                name[0] = 'N';
            for (auto& combo : fs.combos[bank])
                combo[0] ^= 0x40;
            e.take();
            startReceiveWith (s, c.op, c.request, bank);
        };

        startReceiveWith (s, c.op, c.request, bank);
        fs.pump();
        ASSERT_GE (judged, c.heldReply);

        const auto isCombo = c.request == 0x21;
        std::vector<Bytes> asked;
        Codes expected = slotEvents (bank, 0, 128);
        for (int slot = 0; slot < 128; ++slot)
            asked.push_back (request ((juce::uint8) c.request, bank, (juce::uint8) slot));
        if (isCombo)
        {
            expected.add (MidiCntrEvent::comboBankDone);
        }
        else
        {
            for (int slot = 0; slot < 128; ++slot)
                asked.push_back (request (0x10, bank, (juce::uint8) slot));
            expected.addArray (slotEvents (bank, 0, 128));
            expected.add (MidiCntrEvent::namesDone);
        }
        expected.add (MidiCntrEvent::transferDone);

        const std::vector<Bytes> askedSinceTheStop (fs.requests.begin() + c.heldReply, fs.requests.end());
        EXPECT_EQ (askedSinceTheStop, asked);
        EXPECT_EQ (e.take(), ofCurrentTransfer (s, expected));
        EXPECT_FALSE (s.transferBusy.load());
        EXPECT_EQ (s.hostProgramStore->editBuffer, editBefore);
        EXPECT_EQ (s.currentBank.load(), bank);
        EXPECT_EQ (s.currentProgram.load(), 10);

        juce::Array<int> slotsNotFromTheNewBank;
        for (int slot = 0; slot < 128; ++slot)
        {
            const auto stored = isCombo ? s.comboBanks[bank]->data[slot * Bank_Combo::comboSize]
                                        : s.programBanks[bank]->getProgram (slot)[0];
            const auto sent = isCombo ? fs.combos[bank][(size_t) slot][0] : fs.programs[bank][(size_t) slot][0];
            if (stored != sent || ! (isCombo || s.programBanks[bank]->getProgramName (slot).startsWith ("N")))
                slotsNotFromTheNewBank.add (slot);
        }
        EXPECT_TRUE (slotsNotFromTheNewBank.isEmpty()) << slotsNotFromTheNewBank.size() << " from slot " << slotsNotFromTheNewBank[0];
    }
}

TEST_F (TransferTest, AReplyJudgedWhileTheStopIsUnderWayIsSetAside)
{
    // The cancel has begun on the message thread and not yet set aside the request of bank C,
    // slot 79, when its dump is judged on the MIDI input thread (this one).
    const auto inputThread = std::this_thread::get_id();
    std::atomic<bool> stopUnderWay { false }, replyJudged { false };
    const auto waitFor = [] (const std::atomic<bool>& flag)
    {
        for (int i = 0; i < 5000 && ! flag; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        return flag.load();
    };

    startReceive (0, 2);
    EXPECT_EQ (synth.pump (79), 79);
    events.take();
    const auto slotBefore = state.programBanks[2]->getProgram (79);

    // The stop reads the clock as it sets the answer aside: it waits there for the judgement.
    platform.onClockRead = [&]
    {
        if (std::this_thread::get_id() != inputThread && ! stopUnderWay.exchange (true))
            waitFor (replyJudged);
    };

    std::thread cancel ([this] { stop(); });
    const bool reached = waitFor (stopUnderWay);
    EXPECT_TRUE (reached) << "the stop never read the clock";
    EXPECT_EQ (synth.pump (1), 1);
    replyJudged = true;
    cancel.join();

    EXPECT_EQ (state.programBanks[2]->getProgram (79), slotBefore);
    EXPECT_TRUE (events.take().isEmpty());
    EXPECT_EQ (synth.pump(), 0);   // nothing more was asked
    EXPECT_EQ (synth.requests.size(), 80u);
    EXPECT_FALSE (state.transferBusy.load());
}

TEST_F (TransferTest, ALateReplyNeverMovesANewTransferOn)
{
    synth.holdReplies.insert (256);   // the name of bank A, slot 127
    startReceive (0, 0);
    EXPECT_EQ (synth.pump(), 255);
    stop();

    state.currentBank = 3;
    state.currentProgram = 9;
    const auto nameBefore = state.programBanks[0]->getProgramName (127);
    startReceive (0, 2);
    EXPECT_EQ (synth.pump (2), 2);
    events.take();

    synth.releaseHeld();
    EXPECT_TRUE (events.take().isEmpty());
    EXPECT_EQ (state.programBanks[0]->getProgramName (127), nameBefore);
    EXPECT_EQ (synth.pump(), 254);

    for (int slot = 0; slot < 128; ++slot)
    {
        EXPECT_TRUE (holdsSynthSlot (2, slot)) << slot;
        EXPECT_EQ (state.programBanks[2]->getProgramName (slot), synthName (2, slot)) << slot;
    }

    const auto codes = events.take();
    EXPECT_EQ (codes.size(), 254 + 2);
    const auto done = state.ofCurrentTransfer (MidiCntrEvent::transferDone);
    EXPECT_EQ (codes.getLast(), done);
    EXPECT_EQ (codes.indexOf (done), codes.size() - 1);
    EXPECT_EQ (state.currentBank.load(), 3);
    EXPECT_EQ (state.currentProgram.load(), 9);
}

TEST_F (TransferTest, AReceiveReadsAsEndedOnlyWithAllItPostedQueued)
{
    // Another thread may look at the flags at any moment, as each code is posted or after the
    // last: the first look that finds them clear takes what is queued, which must be all the
    // receive posted, its done last.
    struct LookAtEachCode final : MidiCntrStateListener
    {
        explicit LookAtEachCode (MidiCntrState& s) : state (s) { state.addListener (this); }
        ~LookAtEachCode() override { state.removeListener (this); }

        void midiCntrStateChanged (MidiCntrState*) override { look(); }

        void look()
        {
            if (queuedWhenClear.isEmpty() && ! state.transferBusy)
                queuedWhenClear = state.takeEvents();
        }

        MidiCntrState& state;
        Codes queuedWhenClear;
    };

    struct Case { const char* name; int op, request; };
    for (const auto& c : { Case { "bank", 0, 0x05 }, Case { "combo bank", 1, 0x21 } })
    {
        SCOPED_TRACE (c.name);
        LinkedState linked;
        LookAtEachCode look { linked.state };
        startReceiveWith (linked.state, c.op, c.request, 2);
        linked.synth.pump();
        look.look();

        ASSERT_FALSE (look.queuedWhenClear.isEmpty());
        EXPECT_EQ (look.queuedWhenClear.getLast(), linked.state.ofCurrentTransfer (MidiCntrEvent::transferDone));
    }
}

TEST_F (TransferTest, SecondFormAndComboChainsEndWhereTheyShould)
{
    const auto secondForm = [] (int bank, int slot)
    {
        auto bytes = FakeSynth::programDump (bank, slot, {});
        bytes[4] = 0x0A;
        return bytes;
    };

    struct Case { int op; Bytes reply; Codes events; Bytes next; };
    const Case cases[] = {
        { 7, secondForm (0, 127), { 0x1700007Fu }, request (0x05, 1, 0) },
        { 7, secondForm (1, 127), { 0x1700017Fu, MidiCntrEvent::dumpBankDone, MidiCntrEvent::transferDone }, {} },
        { 0, secondForm (2, 127), { 0x1700027Fu, MidiCntrEvent::dumpBankDone, MidiCntrEvent::transferDone }, {} },
        { 0, secondForm (2, 9), { 0x17000209u }, request (0x05, 2, 10) },
        { 7, FakeSynth::comboDump (1, 127, {}), { 0x1700017Fu }, request (0x21, 2, 0) },
        { 7, FakeSynth::comboDump (2, 127, {}), { 0x1700027Fu, MidiCntrEvent::comboBankDone, MidiCntrEvent::transferDone }, {} },
        { 0, FakeSynth::comboDump (0, 3, synth.combos[0][3]), { 0x17000003u }, request (0x21, 0, 4) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.op);
        state.transferBusy = true;
        state.transferOp = c.op;
        state.transferToBanks = true;
        // The request this reply answers, as the chain before it would have sent.
        state.sendRequest (c.reply[4] >= 0x22 ? 0x21 : 0x05, c.reply[5], c.reply[6]);
        platform.midi.output ("id1")->take();
        platform.midi.input ("id1")->deliver (juce::MidiMessage (c.reply.data(), (int) c.reply.size()));
        EXPECT_EQ (events.take(), c.events);
        const auto sent = platform.midi.output ("id1")->take();
        EXPECT_EQ (sent.empty() ? Bytes {} : sent.front().bytes, c.next);
    }

    // The combos of the chain are stored where their messages say.
    const auto& combo = synth.combos[0][3];
    EXPECT_EQ (state.comboBanks[0]->data[3 * 80 + 79], combo[79]);
}

TEST_F (TransferTest, EditBufferAndGlobalValuesOnRequest)
{
    state.sendRequest (0x06, 0, 0);
    state.sendRequest (0x0E, 0, 0);
    EXPECT_EQ (synth.pump(), 2);

    for (int i = 0; i < 192; ++i)
        EXPECT_EQ (state.hostProgramStore->editBuffer[i], synth.editBuffer[(size_t) i]) << i;

    const juce::Array<juce::uint8> globals { 0, 25, 50, 75, 100, 125, 150, 175, 200, 225 };
    EXPECT_EQ (state.GlobalValues, globals);
    EXPECT_EQ (events.take(), (Codes { MidiCntrEvent::editBufferChanged, MidiCntrEvent::globalsReceived }));
}
