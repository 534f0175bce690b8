#include "core/ConnectionSetup.h"
#include "model/BankImage.h"
#include "model/ProgramRecord.h"
#include "tests/support/FakeSynth.h"
#include "tests/support/MainCompFixture.h"
#include "tests/support/PumpUntil.h"

#include <memory>
#include <mutex>
#include <optional>

namespace
{
constexpr double dumpWireMs = 228 * 0.32;   // 10 bits a byte at 31,250 baud

struct BankTransfers : MainCompFixture
{
    BankTransfers()
    {
        state.portControl->updateDeviceList (true);
        state.openMidiDevice (true, 0);
        toSynth();   // the start-up's globals request is not part of a transfer
    }

    FakeSynth synth { platform.midi, "id1" };

    ProgBar* overlay() const { return main.transfers->progressBar.get(); }

    // Delivers replies one at a time, handling the events after each as the message loop would;
    // returns the overlay's text after every reply.
    juce::StringArray pumpWithProgress (int maxReplies = std::numeric_limits<int>::max())
    {
        juce::StringArray texts;
        for (int n = 0; n < maxReplies && synth.pump (1) == 1; ++n)
        {
            main.handleEventsNow();
            if (overlay() != nullptr)
                texts.add (overlay()->label->getText() + " " + juce::String (overlay()->barFill->getWidth()));
        }
        return texts;
    }

    bool holdsSynthSlot (int bank, int slot, bool withName = true) const
    {
        const auto& program = synth.programs[(size_t) bank][(size_t) slot];
        const auto& name = synth.names[(size_t) bank][(size_t) slot];
        const auto stored = state.programBanks[bank]->getProgram (slot);
        return stored.size() == 208 && std::equal (program.begin(), program.end(), stored.begin())
            && (! withName || std::equal (name.begin(), name.end(), stored.begin() + 192));
    }

    void cancel()
    {
        main.changeListenerCallback (overlay()->cancelButton.get());
    }

    static Bytes request (juce::uint8 command, juce::uint8 bank, juce::uint8 slot)
    {
        return { 0xF0, 0x01, 0x20, 0x01, command, bank, slot, 0xF7 };
    }
};
} // namespace

TEST_F (BankTransfers, ReceivingOneBankCountsItsSlotsTwiceThenClosesAndTheBankFileHoldsIt)
{
    main.startTransfer (0, 2);
    ASSERT_NE (overlay(), nullptr);
    EXPECT_TRUE (overlay()->isCurrentlyModal());
    EXPECT_EQ (overlay()->getBounds(), main.getLocalBounds());
    EXPECT_EQ (overlay()->boxX, 603);

    juce::StringArray expected;
    for (int pass = 0; pass < 2; ++pass)
        for (int slot = 0; slot < 128; ++slot)
            expected.add ("C:" + juce::String (slot + 1) + " " + juce::String (3 * slot));
    expected.removeRange (255, 1);   // the last reply closes the overlay

    EXPECT_EQ (pumpWithProgress(), expected);
    EXPECT_EQ (synth.requests.front(), request (0x05, 2, 0));
    EXPECT_EQ (synth.requests[128], request (0x10, 2, 0));
    EXPECT_EQ (synth.requests.size(), 256u);
    EXPECT_EQ (overlay(), nullptr);
    EXPECT_FALSE (state.transferBusy);
    EXPECT_FALSE (state.transferToBanks);
    EXPECT_EQ (state.transferOp, -1);

    for (int slot = 0; slot < 128; ++slot)
        ASSERT_TRUE (holdsSynthSlot (2, slot)) << slot;

    ASSERT_TRUE (state.writeBankFile());
    juce::MemoryBlock file;
    ASSERT_TRUE (state.getBankFile().loadFileAsData (file));
    ASSERT_EQ (file.getSize(), (size_t) BankImage::size);
    const auto* bytes = static_cast<const juce::uint8*> (file.getData());
    for (int slot = 0; slot < 128; ++slot)
    {
        EXPECT_TRUE (std::equal (synth.programs[2][(size_t) slot].begin(), synth.programs[2][(size_t) slot].end(),
                                 bytes + 0x0C000 + 192 * slot)) << slot;
        EXPECT_TRUE (std::equal (synth.names[2][(size_t) slot].begin(), synth.names[2][(size_t) slot].end(),
                                 bytes + 0x1B000 + 16 * slot)) << slot;
    }
}

TEST_F (BankTransfers, ReceivingAllBanksRunsAToDAndEndsAfterTheLastNameOfD)
{
    main.startTransfer (7, 0);
    const auto texts = pumpWithProgress();
    EXPECT_EQ (synth.requests.front(), request (0x05, 0, 0));
    EXPECT_EQ (synth.requests.back(), request (0x10, 3, 127));
    EXPECT_EQ (synth.requests.size(), 1024u);
    EXPECT_EQ (texts[256], "B:1 0");
    EXPECT_EQ (overlay(), nullptr);

    for (int bank = 0; bank < 4; ++bank)
        for (int slot = 0; slot < 128; ++slot)
            ASSERT_TRUE (holdsSynthSlot (bank, slot)) << bank << " " << slot;
}

TEST_F (BankTransfers, CancelInTheMiddleKeepsWhatCameAndAsksNothingMore)
{
    const auto before = state.programBanks[1]->getProgram (100);
    const auto slot40Before = state.programBanks[1]->getProgram (40);
    const auto editBefore = state.hostProgramStore->editBuffer;
    main.startTransfer (0, 1);
    pumpWithProgress (40);
    ASSERT_NE (overlay(), nullptr);
    EXPECT_EQ (overlay()->label->getText(), "B:40");

    cancel();
    EXPECT_EQ (overlay(), nullptr);
    EXPECT_FALSE (state.transferBusy);

    const auto asked = synth.requests.size();
    synth.pump();   // the reply to the request in flight is dropped
    main.handleEventsNow();
    EXPECT_EQ (synth.requests.size(), asked);
    EXPECT_TRUE (holdsSynthSlot (1, 39, false));
    EXPECT_EQ (state.programBanks[1]->getProgram (40), slot40Before);
    EXPECT_EQ (state.hostProgramStore->editBuffer, editBefore);
    EXPECT_EQ (state.currentBank, 0);
    EXPECT_EQ (state.currentProgram, 0);
    EXPECT_EQ (state.programBanks[1]->getProgram (100), before);
}

TEST_F (BankTransfers, AStalledSynthesizerLeavesTheOverlayWaitingWithCancel)
{
    synth.dropReplies = { 5 };
    main.startTransfer (0, 0);
    pumpWithProgress();
    main.handleEventsNow();

    ASSERT_NE (overlay(), nullptr);
    EXPECT_EQ (overlay()->label->getText(), "A:4");
    EXPECT_TRUE (overlay()->cancelButton->isVisible());
    EXPECT_TRUE (state.transferBusy);

    cancel();
    EXPECT_EQ (overlay(), nullptr);
    EXPECT_FALSE (state.transferBusy);
}

TEST_F (BankTransfers, ALateReplyAfterCancelCannotEndTheNextTransfer)
{
    synth.holdReplies = { 3 };   // the dump of bank B, slot 2 stays on the cable
    main.startTransfer (0, 1);
    pumpWithProgress();
    cancel();

    main.startTransfer (0, 0);
    pumpWithProgress (10);
    synth.releaseHeld();
    main.handleEventsNow();
    pumpWithProgress();

    EXPECT_EQ (overlay(), nullptr);
    for (int slot = 0; slot < 128; ++slot)
        ASSERT_TRUE (holdsSynthSlot (0, slot)) << slot;
}

TEST_F (BankTransfers, WhatAnEndedTransferLeftUnreadNeverActsOnTheNextReceive)
{
    // CANCEL is taken while a transfer runs. Its progress, or the end it reached by itself just
    // before CANCEL's work stopped it, is still unread when a receive of bank C starts: the new
    // receive shows none of it and takes the whole bank.
    const auto transmitUntilItsLastDumpIsOut = [this]
    {
        while (overlay() != nullptr && overlay()->label->getText() != "A:127" && platform.now < 60000)
        {
            platform.now += 1;
            main.transfers->advanceTransmit();
            main.handleEventsNow();
        }
        platform.now += 100;
        main.transfers->advanceTransmit();
    };

    struct Case { const char* name; std::function<void()> runAndLeaveUnread; };
    const Case cases[] = {
        { "a receive cancelled midway", [this] { main.startTransfer (0, 1); synth.pump (40); cancel(); } },
        { "a receive ending on its last name",
          [this] { main.startTransfer (0, 1); pumpWithProgress (255); synth.pump (1); main.transfers->finish(); } },
        { "a combo receive ending on its last combo",
          [this] { main.startTransfer (1, 1); pumpWithProgress (127); synth.pump (1); main.transfers->finish(); } },
        { "a transmit ending with its last dump",
          [&] { main.startTransfer (100, 0); transmitUntilItsLastDumpIsOut(); cancel(); } },
        // No CANCEL: the receive went on after its window closed, and ends as this one opens.
        { "a receive ending by itself as the window opens", [this]
          {
              {
                  MainComp closed { &state };
                  closed.buildInterface();
                  toSynth();   // its own request for the global values
                  closed.startTransfer (0, 1);
                  synth.pump (255);
              }
              synth.pump (1);
              main.showRunningTransfer();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (int slot = 0; slot < 128; ++slot)
        {
            synth.programs[2][(size_t) slot][0] ^= 0x40;   // each new receive brings a bank C of its own
            synth.names[2][(size_t) slot][0] ^= 0x01;
        }

        c.runAndLeaveUnread();
        ASSERT_EQ (overlay(), nullptr);
        ASSERT_FALSE (state.transferBusy);

        main.startTransfer (0, 2);
        main.handleEventsNow();
        ASSERT_NE (overlay(), nullptr);
        EXPECT_EQ (overlay()->label->getText(), "-");

        const auto texts = pumpWithProgress();
        EXPECT_EQ (texts[texts.size() - 1], "C:127 378");   // the last reply closes the overlay
        EXPECT_EQ (overlay(), nullptr);
        for (int slot = 0; slot < 128; ++slot)
            ASSERT_TRUE (holdsSynthSlot (2, slot)) << slot;
    }
}

TEST_F (BankTransfers, TransmitIsPacedToTheCableAndDoneComesAfterTheLastDump)
{
    platform.now = 5000;
    main.startTransfer (100, 0);
    ASSERT_NE (overlay(), nullptr);

    std::vector<FakeMidiBackend::Sent> sent;
    juce::StringArray progress;
    while (overlay() != nullptr && platform.now < 20000)
    {
        for (auto& s : platform.midi.output ("id1")->take())
            sent.push_back (s);
        // Never more than the lead time's worth waits in the sender.
        const auto queuedAhead = std::count_if (sent.begin(), sent.end(), [&] (auto& s) { return s.timeMs() > platform.now; });
        ASSERT_LE (queuedAhead, 5);

        platform.now += 1;
        main.transfers->advanceTransmit();
        main.handleEventsNow();
        if (overlay() != nullptr && (progress.isEmpty() || progress[progress.size() - 1] != overlay()->label->getText()))
            progress.add (overlay()->label->getText());
    }

    ASSERT_EQ (sent.size(), 128u);
    for (int slot = 0; slot < 128; ++slot)
    {
        const auto& dump = sent[(size_t) slot];
        ASSERT_EQ (dump.bytes.size(), 228u);
        EXPECT_EQ (Bytes (dump.bytes.begin(), dump.bytes.begin() + 7), (Bytes { 0xF0, 0x01, 0x20, 0x01, 0x02, 0x00, (juce::uint8) slot }));
        EXPECT_NEAR (dump.timeMs(), 5000.0 + slot * dumpWireMs, 0.001);
    }
    EXPECT_EQ (progress.size(), 128);   // "-", then A:1 to A:127; the last dump closes the overlay
    EXPECT_EQ (progress[1], "A:1");
    EXPECT_EQ (progress[127], "A:127");
    EXPECT_EQ (platform.now, (juce::uint32) std::ceil (5000.0 + 128 * dumpWireMs));
    EXPECT_EQ (main.messageBox, nullptr);
}

// The dump CANCEL withdrew never left: a transmit started next shows its first program only once
// that program's own dump is out, as with the system's timed sender.
TEST_F (BankTransfers, ATransmitAfterACancelledOneShowsProgressOnlyOnceItsOwnFirstDumpIsOut)
{
    const auto step = [this]
    {
        platform.now += 1;
        main.transfers->advanceTransmit();
        main.handleEventsNow();
    };

    platform.now = 5000;
    for (const auto cancelAfterMs : { 1, 40, 500 })
    {
        SCOPED_TRACE (cancelAfterMs);
        main.startTransfer (100, 0);
        for (int ms = 0; ms < cancelAfterMs; ++ms)
            step();
        cancel();
        platform.midi.output ("id1")->take();

        main.startTransfer (100, 1);
        std::optional<double> firstOutMs;
        while (overlay() != nullptr && overlay()->label->getText() == "-" && platform.now < 60000)
        {
            for (const auto& s : platform.midi.output ("id1")->take())
                if (s.tracked && ! firstOutMs.has_value())
                    firstOutMs = s.timeMs() + dumpWireMs;
            step();
        }

        ASSERT_TRUE (firstOutMs.has_value());
        ASSERT_NE (overlay(), nullptr);
        EXPECT_EQ (overlay()->label->getText(), "B:1");
        EXPECT_GE ((double) platform.now, *firstOutMs);
        EXPECT_LT ((double) platform.now, *firstOutMs + 1.0);
        cancel();
    }
}

TEST_F (BankTransfers, OperationsNoMenuStartsAskWhatTheirRowSaysAndAnyOtherAsksNothing)
{
    // A combo bank and a bank's names run to their end; request 0B gets no answer from this
    // synthesizer, and an operation of no row asks nothing: both wait for CANCEL.
    enum class Kind { combos, names, nothingAnswers };
    struct Case { int op, bank; Bytes first; Kind kind; };
    const Bytes request0B { 0xF0, 0x01, 0x20, 0x01, 0x0B, 0x00, 0xF7 };
    const Case cases[] = {
        { 1, 2, request (0x21, 2, 0), Kind::combos },
        { 8, 0, request (0x21, 0, 0), Kind::combos },
        { 2, 3, request (0x10, 3, 0), Kind::names },
        { 9, 1, request (0x10, 1, 0), Kind::names },
        { 3, 2, request0B, Kind::nothingAnswers },
        { 10, 0, request0B, Kind::nothingAnswers },
        { 4, 1, {}, Kind::nothingAnswers },
        { 6, 0, {}, Kind::nothingAnswers },
        { 99, 3, {}, Kind::nothingAnswers },
        { 250, 0, {}, Kind::nothingAnswers },
    };
    state.currentBank = 1;
    state.currentProgram = 7;
    const auto editBefore = state.hostProgramStore->editBuffer;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.op);
        synth.requests.clear();
        main.startTransfer (c.op, c.bank);
        ASSERT_NE (overlay(), nullptr);
        EXPECT_TRUE (overlay()->isCurrentlyModal());
        EXPECT_TRUE (state.transferBusy);
        EXPECT_EQ (state.transferOp, c.op);
        EXPECT_EQ (state.transferToBanks, ! c.first.empty());

        const auto texts = pumpWithProgress();
        const auto letter = juce::String::charToString ((juce::juce_wchar) ('A' + c.bank));
        main.handleEventsNow();

        if (c.kind == Kind::nothingAnswers)
        {
            EXPECT_EQ (synth.requests, c.first.empty() ? std::vector<Bytes> {} : std::vector<Bytes> { c.first });
            ASSERT_NE (overlay(), nullptr);
            EXPECT_EQ (overlay()->label->getText(), "-");
            cancel();
        }
        else
        {
            ASSERT_EQ (synth.requests.size(), 128u);
            EXPECT_EQ (synth.requests.front(), c.first);
            EXPECT_EQ (texts.size(), 127);   // the last reply closes the overlay
            EXPECT_EQ (texts[126], letter + ":127 378");
        }

        EXPECT_EQ (overlay(), nullptr);
        EXPECT_FALSE (state.transferBusy);
        EXPECT_FALSE (state.transferToBanks);
        EXPECT_EQ (state.transferOp, -1);

        for (int slot : { 0, 127 })
        {
            if (c.kind == Kind::combos)
            {
                const auto& combo = synth.combos[(size_t) c.bank][(size_t) slot];
                EXPECT_TRUE (std::equal (combo.begin(), combo.end(), state.comboBanks[c.bank]->data.begin() + 80 * slot));
            }
            else if (c.kind == Kind::names)
            {
                const auto& name = synth.names[(size_t) c.bank][(size_t) slot];
                EXPECT_EQ (state.programBanks[c.bank]->getProgramName (slot),
                           juce::String (reinterpret_cast<const char*> (name.data()), name.size()));
            }
        }

        EXPECT_EQ (state.hostProgramStore->editBuffer, editBefore);
        EXPECT_EQ (state.currentBank, 1);
        EXPECT_EQ (state.currentProgram, 7);
    }
}

TEST_F (BankTransfers, AClosingWindowStopsATransferThatCannotEndByItself)
{
    // A receive goes on to its end; a transmit stops with its window, and so do request 0B, which
    // no reply ends, and an operation that asked nothing.
    struct Case { int op; bool goesOn; };
    for (const auto& c : { Case { 2, true }, Case { 8, true }, Case { 3, false }, Case { 10, false }, Case { 100, false },
                           Case { 4, false }, Case { 250, false } })
    {
        SCOPED_TRACE (c.op);
        {
            MainComp window { &state };
            window.buildInterface();
            window.startTransfer (c.op, 1);
            ASSERT_TRUE (state.transferBusy);
        }
        EXPECT_EQ (state.transferBusy, c.goesOn);
        state.stopTransfer();
    }
}

TEST_F (BankTransfers, WithTheOutputClosedNothingStartsAndTheMessageSaysSo)
{
    state.portControl->outputOpen = false;

    for (int op : { 0, 7, 100, 107, 1, 2, 3, 8, 9, 10, 4 })
    {
        SCOPED_TRACE (op);
        main.startTransfer (op, 0);
        EXPECT_EQ (overlay(), nullptr);
        EXPECT_FALSE (state.transferBusy);
        ASSERT_NE (main.messageBox, nullptr);
        EXPECT_EQ (main.messageBox->textLabel->getText(), TransferRunner::noOutputText);
    }
}

namespace
{
double wireMs (size_t bytes)
{
    return MidiCable::wireTimeMs ((int) bytes);
}

// The cable at 31,250 baud in both directions, with a synthesizer that starts its reply as soon as
// the request has arrived: replies come back exactly as fast as the cable carries them.
struct CableSpeedSynth
{
    FakePlatform& platform;
    const FakeSynth& synth;
    double now = 0.0, toSynthFree = 0.0, fromSynthFree = 0.0;
    size_t bytesCarried = 0;

    FakeSynth::Bytes reply (const FakeSynth::Bytes& r) const
    {
        if (r.size() != 8)
            return {};
        if (r[4] == 0x05)
            return FakeSynth::programDump (r[5], r[6], synth.programs[r[5]][r[6]]);
        if (r[4] == 0x10)
            return FakeSynth::nameMessage (r[5], r[6], synth.names[r[5]][r[6]]);
        return {};
    }

    // Carries requests and replies until no request is left; returns when the last reply arrived.
    double run()
    {
        for (;;)
        {
            const auto sent = platform.midi.output ("id1")->take();
            if (sent.empty())
                return now;

            for (const auto& s : sent)
            {
                const auto start = std::max ({ now, s.timeMs(), toSynthFree });
                toSynthFree = start + wireMs (s.bytes.size());
                bytesCarried += s.bytes.size();

                const auto answer = reply (s.bytes);
                if (answer.empty())
                    continue;
                fromSynthFree = std::max (toSynthFree, fromSynthFree) + wireMs (answer.size());
                bytesCarried += answer.size();
                now = fromSynthFree;
                platform.now = (juce::uint32) now;
                platform.midi.input ("id1")->deliver (juce::MidiMessage (answer.data(), (int) answer.size()));
            }
        }
    }
};
} // namespace

TEST_F (BankTransfers, ReceiveAndTransmitOfOneBankTakeTheCablesTimeAndNoMore)
{
    platform.now = 1000;
    CableSpeedSynth cable { platform, synth, 1000.0 };
    main.startTransfer (0, 1);
    const auto receiveMs = cable.run() - 1000.0;
    const auto receiveWireMs = wireMs (cable.bytesCarried);
    main.handleEventsNow();
    ASSERT_EQ (overlay(), nullptr);
    EXPECT_EQ (cable.bytesCarried, 128u * (8 + 228) + 128u * (8 + 24));
    EXPECT_LE (receiveMs, 1.05 * receiveWireMs);

    const auto start = platform.now.load();
    main.startTransfer (100, 1);
    size_t bytesSent = 0;
    double lastOut = 0.0;
    while (overlay() != nullptr && platform.now < start + 20000)
    {
        for (const auto& s : platform.midi.output ("id1")->take())
        {
            EXPECT_GE (s.timeMs() + 1e-6, lastOut);   // never starts before the last one is out
            lastOut = s.timeMs() + wireMs (s.bytes.size());
            bytesSent += s.bytes.size();
        }
        platform.now += 1;
        main.transfers->advanceTransmit();
        main.handleEventsNow();
    }
    const auto transmitMs = (double) (platform.now - start);
    const auto transmitWireMs = wireMs (bytesSent);
    EXPECT_EQ (bytesSent, 128u * 228);
    EXPECT_LE (transmitMs, 1.05 * transmitWireMs);

    std::cout << "receive one bank: " << receiveMs << " ms, cable " << receiveWireMs << " ms; "
              << "transmit one bank: " << transmitMs << " ms, cable " << transmitWireMs << " ms\n";
}

TEST_F (BankTransfers, TransmittingAllBanksSendsAToDInOrderAndEndsAfterTheLastDump)
{
    platform.now = 5000;
    main.startTransfer (107, 0);

    std::vector<FakeMidiBackend::Sent> sent;
    juce::String lastProgress;
    while (overlay() != nullptr && platform.now < 60000)
    {
        for (auto& s : platform.midi.output ("id1")->take())
            sent.push_back (s);
        lastProgress = overlay()->label->getText();
        platform.now += 1;
        main.transfers->advanceTransmit();
        main.handleEventsNow();
    }

    ASSERT_EQ (sent.size(), 512u);
    for (size_t i = 0; i < sent.size(); ++i)
    {
        ASSERT_EQ (sent[i].bytes.size(), 228u);
        ASSERT_EQ (Bytes (sent[i].bytes.begin() + 4, sent[i].bytes.begin() + 7),
                   (Bytes { 0x02, (juce::uint8) (i / 128), (juce::uint8) (i % 128) })) << i;
        ASSERT_NEAR (sent[i].timeMs(), 5000.0 + (double) i * dumpWireMs, 0.001) << i;
    }
    EXPECT_EQ (lastProgress, "D:127");
    EXPECT_FALSE (state.transferBusy);
    EXPECT_EQ (main.messageBox, nullptr);
}

TEST_F (BankTransfers, AnOutputClosingMidTransmitSaysHowManyProgramsWentOut)
{
    struct Case { int op; int outBeforeClose; int total; };
    const Case cases[] = { { 100, 18, 128 }, { 107, 200, 512 }, { 100, 0, 128 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.op);
        state.openMidiDevice (false, 0);
        platform.now = 5000;
        main.startTransfer (c.op, 0);

        // Until the overlay shows the last dump that went out in full.
        const auto last = c.outBeforeClose == 0 ? juce::String ("-")
                                                : juce::String::charToString ((juce::juce_wchar) ('A' + (c.outBeforeClose - 1) / 128))
                                                      + ":" + juce::String (c.outBeforeClose % 128);
        while (overlay() != nullptr && overlay()->label->getText() != last && platform.now < 60000)
        {
            platform.now += 1;
            main.transfers->advanceTransmit();
            main.handleEventsNow();
        }

        // Every dump the device has taken by now goes out whole: the one it is sending included.
        const auto sent = platform.midi.output ("id1")->take();
        const auto taken = std::count_if (sent.begin(), sent.end(), [this] (const auto& s) { return s.timeMs() <= (double) platform.now.load(); });
        ASSERT_GE (taken, c.outBeforeClose);

        state.portControl->closeOutput();
        main.transfers->advanceTransmit();
        main.handleEventsNow();

        EXPECT_EQ (overlay(), nullptr);
        EXPECT_FALSE (state.transferBusy);
        ASSERT_NE (main.messageBox, nullptr);
        EXPECT_EQ (main.messageBox->textLabel->getText(),
                   taken == 0 ? juce::String (TransferRunner::noOutputText)
                              : "Sent " + juce::String ((int) taken) + " of " + juce::String (c.total) + " programs: the MIDI output closed.");
    }
}

namespace
{
// A transmit through the system's timed sender on the fake clock, with a second port to change to:
// the times at which the first device takes each dump are logged as its sending thread hands them
// over, and outlive its output.
struct PacedTransmit : MainCompFixture
{
    void TestBody() override {}

    struct Log
    {
        std::mutex lock;
        std::vector<double> dumpsTakenMs;
    };

    PacedTransmit()
    {
        platform.midi.outputDevices.add ({ "Port 2", "id2" });
        platform.midi.timedSenders = true;
        platform.midi.senderClock = [this] { return platform.millisecondCounterHiRes(); };
        platform.midi.onTimedSend = [log = log, &now = platform.now] (const juce::String& device, const juce::MidiMessage& m)
        {
            if (device == "id1" && m.getRawDataSize() == BankTransmitter::dumpSize)
            {
                const std::lock_guard<std::mutex> g (log->lock);
                log->dumpsTakenMs.push_back ((double) now.load());
            }
        };
        ConnectionSetup::choosePort (state, false, { "Port 1", "id1" });
    }

    int dumpsTaken() const
    {
        const std::lock_guard<std::mutex> g (log->lock);
        return (int) log->dumpsTakenMs.size();
    }

    ProgBar* overlay() const { return main.transfers->progressBar.get(); }

    // Lets the first device's sending thread, while it is open, send what is due on the clock now.
    ::testing::AssertionResult settle()
    {
        auto* output = platform.midi.output ("id1");

        if (output == nullptr || output->settle())
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "the sending thread made no pass";
    }

    // One millisecond on: the sender sends what is due, the transmit moves on at its timer's
    // pace, and the window handles what it posted.
    ::testing::AssertionResult tick()
    {
        platform.now += 1;
        auto settled = settle();

        if (settled && platform.now % TransferRunner::timerIntervalMs == 0)
        {
            main.transfers->advanceTransmit();
            settled = settle();
        }

        main.handleEventsNow();
        return settled;
    }

    // Runs the transmit until the first device has taken `count` dumps, then `afterMs` on.
    ::testing::AssertionResult runUntilTaken (int count, int afterMs)
    {
        while (dumpsTaken() < count && platform.now < 60000)
            if (auto ticked = tick(); ! ticked)
                return ticked;

        for (int ms = 0; ms < afterMs; ++ms)
            if (auto ticked = tick(); ! ticked)
                return ticked;

        return ::testing::AssertionSuccess();
    }

    std::shared_ptr<Log> log = std::make_shared<Log>();
};
} // namespace

// The output changes or closes at moments across a dump's time on the cable: the message names every
// dump the old device took, each of which goes out whole, the one on the cable included.
TEST (PacedTransmitTest, ChangingThePortMidTransmitNamesEveryDumpTheOldDeviceTook)
{
    for (const auto toNone : { false, true })
        for (const auto taken : { 1, 17, 64 })
            for (const auto afterMs : { 0, 1, 40, 72 })
            {
                SCOPED_TRACE (juce::String (toNone ? "none" : "Port 2") + " after dump " + juce::String (taken) + " + "
                              + juce::String (afterMs) + " ms");
                PacedTransmit rig;
                rig.platform.now = 5000;
                rig.main.startTransfer (100, 0);
                ASSERT_TRUE (rig.runUntilTaken (taken, afterMs));

                ConnectionSetup::choosePort (rig.state, false, toNone ? juce::MidiDeviceInfo { ConnectionSetup::noPort, {} }
                                                                       : juce::MidiDeviceInfo { "Port 2", "id2" });

                for (int ms = 0; ms < TransferRunner::timerIntervalMs; ++ms)
                    ASSERT_TRUE (rig.tick());

                ASSERT_NE (rig.main.messageBox, nullptr);
                EXPECT_EQ (rig.main.messageBox->textLabel->getText(),
                           "Sent " + juce::String (rig.dumpsTaken()) + " of 128 programs: the MIDI output closed.");
            }
}

// The output changes or closes once the device has taken every dump, while the last is still on the
// cable: the transmit ends as one that finished, with no message.
TEST (PacedTransmitTest, AnOutputClosingAfterTheDeviceTookEveryDumpEndsTheTransmitAsFinished)
{
    for (const auto toNone : { false, true })
        for (const auto afterMs : { 0, 1, 40, 72 })
        {
            SCOPED_TRACE (juce::String (toNone ? "none" : "Port 2") + " after the last dump + " + juce::String (afterMs) + " ms");
            PacedTransmit rig;
            rig.platform.now = 5000;
            rig.main.startTransfer (100, 0);
            ASSERT_TRUE (rig.runUntilTaken (128, afterMs));
            ASSERT_NE (rig.overlay(), nullptr);

            ConnectionSetup::choosePort (rig.state, false, toNone ? juce::MidiDeviceInfo { ConnectionSetup::noPort, {} }
                                                                   : juce::MidiDeviceInfo { "Port 2", "id2" });

            for (int ms = 0; ms < TransferRunner::timerIntervalMs; ++ms)
                ASSERT_TRUE (rig.tick());

            EXPECT_EQ (rig.overlay(), nullptr);
            EXPECT_FALSE (rig.state.transferBusy);
            EXPECT_EQ (rig.main.messageBox.get(), nullptr) << rig.main.messageBox->textLabel->getText();
        }
}

// CANCEL at moments across a dump's time on the cable: nothing reaches the device afterwards, so
// the synthesizer gets no more than the dump on the cable beyond what was wholly out.
TEST (PacedTransmitTest, CancelSendsNothingAfterTheDumpOnTheCable)
{
    for (const auto taken : { 1, 17, 64 })
        for (const auto afterMs : { 0, 1, 40, 72 })
        {
            SCOPED_TRACE ("after dump " + juce::String (taken) + " + " + juce::String (afterMs) + " ms");
            PacedTransmit rig;
            rig.platform.now = 5000;
            rig.main.startTransfer (100, 0);
            ASSERT_TRUE (rig.runUntilTaken (taken, afterMs));

            const auto takenAtCancel = rig.dumpsTaken();
            rig.main.changeListenerCallback (rig.overlay()->cancelButton.get());
            EXPECT_EQ (rig.overlay(), nullptr);

            for (int ms = 0; ms < 500; ++ms)
                ASSERT_TRUE (rig.tick());

            EXPECT_EQ (rig.dumpsTaken(), takenAtCancel) << "a dump went out after CANCEL";
        }
}

namespace
{
// A receive from the synthesizer on Port 1, and a second synthesizer that hears Port 2 and answers
// into the input of answersInto, where a user switches to it on the MIDI page.
struct ReceiveBesideASecondSynth : MainCompFixture
{
    void TestBody() override {}

    explicit ReceiveBesideASecondSynth (const juce::String& answersInto) : second (platform.midi, "id2", answersInto)
    {
        platform.midi.inputDevices.add ({ "Port 2", "id2" });
        platform.midi.outputDevices.add ({ "Port 2", "id2" });
        state.portControl->updateDeviceList (true);
        state.openMidiDevice (true, 0);
        toSynth();   // the start-up's globals request is not part of the receive
    }

    // The port menu's choice of a device, as the page takes it.
    void choose (int menu, const juce::String& device)
    {
        auto& page = *main.midiPage;
        const auto& names = menu == MidiSetupCommand::inputPort ? page.inputNames : page.outputNames;
        page.applyPortChoice (menu, names.indexOf (device) + 1);
    }

    juce::Array<juce::Array<juce::uint8>> banks() const
    {
        juce::Array<juce::Array<juce::uint8>> all;
        for (auto* bank : state.programBanks)
            all.add (bank->data);
        return all;
    }

    // The banks as they were, with what the first synthesizer answered to each request stored.
    juce::Array<juce::Array<juce::uint8>> withAnswersOfTheFirst (juce::Array<juce::Array<juce::uint8>> all,
                                                                 const std::vector<Bytes>& requests) const
    {
        for (const auto& r : requests)
        {
            const auto bank = (size_t) r[5], slot = (size_t) r[6];
            const auto isName = r[4] == 0x10;
            const auto* bytes = isName ? first.names[bank][slot].data() : first.programs[bank][slot].data();
            const auto start = (int) slot * ProgramRecord::size + (isName ? ProgramRecord::nameOffset : 0);
            for (int i = 0; i < (isName ? 16 : ProgramRecord::dataSize); ++i)
                all.getReference ((int) bank).set (start + i, bytes[i]);
        }
        return all;
    }

    // How many slots differ between two sets of banks, and the first of them (bank letter and slot
    // number); empty when none does.
    static juce::String slotsApart (const juce::Array<juce::Array<juce::uint8>>& a, const juce::Array<juce::Array<juce::uint8>>& b)
    {
        juce::StringArray apart;
        for (int bank = 0; bank < a.size(); ++bank)
            for (int slot = 0; slot < ProgramRecord::slotsPerBank; ++slot)
                for (int i = slot * ProgramRecord::size; i < (slot + 1) * ProgramRecord::size; ++i)
                    if (a[bank][i] != b[bank][i])
                    {
                        apart.add (juce::String::charToString ((juce::juce_wchar) ('A' + bank)) + ":" + juce::String (slot + 1));
                        break;
                    }

        return apart.isEmpty() ? juce::String() : juce::String (apart.size()) + " slots, from " + apart[0];
    }

    // What the second synthesizer sends for a request of the first's.
    Bytes answerOfTheSecond (const Bytes& request) const
    {
        const int bank = request[5], slot = request[6];
        return request[4] == 0x10 ? FakeSynth::nameMessage (bank, slot, second.names[(size_t) bank][(size_t) slot])
                                  : FakeSynth::programDump (bank, slot, second.programs[(size_t) bank][(size_t) slot]);
    }

    FakeSynth first { platform.midi, "id1" };
    FakeSynth second;
};
} // namespace

// After some replies the output, the output and then the input, or the input alone is switched on
// the MIDI page to Port 2, where a second synthesizer answers, or to none. The receive ends there,
// as a transmit does: the slots that came stay, the message says how many, and nothing from the
// second synthesizer is stored, not even its answer to the last request.
TEST (ReceiveBesideASecondSynthTest, APortChangeEndsTheReceiveAndSaysHowManySlotsCame)
{
    enum class Change { output, outputThenInput, input, outputToNone, inputToNone };
    struct Case { int op; int replies; Change change; const char* message; };
    const Case cases[] {
        { 0, 3, Change::output, "Received 3 of 128 programs: the MIDI output closed." },
        { 0, 64, Change::output, "Received 64 of 128 programs: the MIDI output closed." },
        { 0, 3, Change::outputThenInput, "Received 3 of 128 programs: the MIDI output closed." },
        { 0, 64, Change::outputThenInput, "Received 64 of 128 programs: the MIDI output closed." },
        { 0, 3, Change::input, "Received 3 of 128 programs: the MIDI input closed." },
        { 0, 64, Change::input, "Received 64 of 128 programs: the MIDI input closed." },
        { 0, 3, Change::outputToNone, "Received 3 of 128 programs: the MIDI output closed." },
        { 0, 64, Change::inputToNone, "Received 64 of 128 programs: the MIDI input closed." },
        { 0, 130, Change::output, "Received 128 of 128 programs and 2 of 128 names: the MIDI output closed." },
        { 7, 300, Change::outputThenInput, "Received 172 of 512 programs and 128 of 512 names: the MIDI output closed." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        // Its answers reach the input in use while only the output changes.
        ReceiveBesideASecondSynth rig (c.change == Change::output ? "id1" : "id2");
        const auto banksBefore = rig.banks();
        const auto editBefore = rig.state.hostProgramStore->editBuffer;

        rig.main.startTransfer (c.op, 1);
        ASSERT_EQ (rig.first.pump (c.replies), c.replies);
        rig.main.handleEventsNow();
        const std::vector<FakeSynth::Bytes> answered (rig.first.requests.begin(), rig.first.requests.begin() + c.replies);
        const auto askedLast = rig.first.requests.back();   // its answer is on its way

        // The progress overlay lies over the bar's MIDI button: the page opens by its command.
        rig.main.handleCommand (CommandId::midiPage);
        ASSERT_NE (rig.main.midiPage, nullptr);

        const bool outputFirst = c.change != Change::input && c.change != Change::inputToNone;
        const bool toNone = c.change == Change::outputToNone || c.change == Change::inputToNone;
        rig.choose (outputFirst ? MidiSetupCommand::outputPort : MidiSetupCommand::inputPort,
                    toNone ? ConnectionSetup::noPort : juce::String ("Port 2"));
        rig.first.pump();   // the answer on its way, where the input still takes it
        if (c.change == Change::outputThenInput)
            rig.choose (MidiSetupCommand::inputPort, "Port 2");

        rig.second.pump();
        rig.second.deliver (rig.answerOfTheSecond (askedLast));
        rig.first.pump();

        EXPECT_TRUE (pumpUntil ([&] { return rig.main.messageBox != nullptr; }, "the message"));
        EXPECT_EQ (rig.main.messageBox != nullptr ? rig.main.messageBox->textLabel->getText() : juce::String ("none"), c.message);
        EXPECT_EQ (rig.main.transfers->progressBar, nullptr);
        EXPECT_FALSE (rig.state.transferBusy);

        EXPECT_EQ (ReceiveBesideASecondSynth::slotsApart (rig.banks(), rig.withAnswersOfTheFirst (banksBefore, answered)), "");
        EXPECT_EQ (rig.state.hostProgramStore->editBuffer, editBefore);
        EXPECT_EQ (rig.state.currentBank, 0);
        EXPECT_EQ (rig.state.currentProgram, 0);
        const FakeSynth::Bytes globalsRequest { 0xF0, 0x01, 0x20, 0x01, 0x0E, 0xF7 };
        EXPECT_EQ (std::count_if (rig.second.requests.begin(), rig.second.requests.end(),
                                  [&] (const auto& r) { return r != globalsRequest; }), 0)
            << "slot requests that reached the second synthesizer";
    }
}

TEST_F (BankTransfers, NothingElseWritesOrSavesTheBanksWhileATransferRuns)
{
    const auto programFile = platform.folder.getChildFile ("one.evp");
    const auto bankFile = platform.folder.getChildFile ("four.ebp");
    ASSERT_TRUE (main.writeSingleProgramFile (state.programBanks[3]->getProgram (5), programFile));
    ASSERT_TRUE (main.writeProgramBankFile (3, bankFile));
    main.copyProgram (state.programBanks[3]->getProgram (5));

    main.startTransfer (0, 0);
    pumpWithProgress (60);
    ASSERT_NE (overlay(), nullptr);

    const auto snapshot = [this]
    {
        juce::Array<juce::Array<juce::uint8>> all { state.hostProgramStore->editBuffer };
        for (auto* bank : state.programBanks)
            all.add (bank->data);
        return all;
    };
    const auto before = snapshot();
    const auto halfReceived = platform.folder.getChildFile ("half.ebp");

    struct Writer { const char* what; std::function<void()> write; };
    const Writer writers[] = {
        { "bank file", [&] { main.loadProgramBankFrom (0, bankFile); } },
        { "bank file saved", [&] { main.writeProgramBankFile (0, halfReceived); } },
        { "program file", [&] { main.loadSingleProgramFrom (programFile); } },
        { "program file into a slot", [&] { main.loadProgramIntoSlotFrom (0, 90, programFile); } },
        { "factory bank", [&] { main.bankMenus->applyPresetsChoice (103, 0); } },
        { "initialise", [&] { main.bankMenus->applyPresetsChoice (BankPageMenus::initializeBankItem, 0); } },
        { "paste into a slot", [&] { main.pasteProgram (true, 0, 90); } },
        { "write", [&]
          {
              main.handleCommand (CommandId::writeDialog);
              main.changeListenerCallback (main.writeDialog->writeButton.get());
          } },
    };

    for (const auto& w : writers)
    {
        SCOPED_TRACE (w.what);
        w.write();
        EXPECT_EQ (snapshot(), before);
        ASSERT_NE (main.messageBox, nullptr);
        EXPECT_EQ (main.messageBox->textLabel->getText(), TransferRunner::busyText);
        main.changeListenerCallback (main.messageBox->okButton.get());
    }
    EXPECT_FALSE (halfReceived.exists());

    // The transfer goes on to its end untouched, and then the banks take writes again.
    pumpWithProgress();
    EXPECT_EQ (overlay(), nullptr);
    for (int slot = 0; slot < 128; ++slot)
        ASSERT_TRUE (holdsSynthSlot (0, slot)) << slot;
    EXPECT_TRUE (main.loadProgramBankFrom (0, bankFile));
    EXPECT_EQ (state.programBanks[0]->data, state.programBanks[3]->data);
}

TEST_F (BankTransfers, WriteWithTheOutputClosedStoresAndSaysItWasNotSent)
{
    state.portControl->closeOutput();
    state.hostProgramStore->editBuffer.set (10, 77);
    main.handleCommand (CommandId::writeDialog);
    main.changeListenerCallback (main.writeDialog->writeButton.get());

    EXPECT_EQ (state.programBanks[0]->getProgram (0)[10], 77);
    ASSERT_NE (main.messageBox, nullptr);
    EXPECT_EQ (main.messageBox->textLabel->getText(), WriteSnd::notSentText);
}
