#include "core/BankTransmitter.h"
#include "core/ProgramFiles.h"
#include "tests/support/FakeSynth.h"
#include "tests/support/PacedHost.h"
#include "tests/support/SynthBehindTheHost.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <numeric>
#include <string>

namespace
{
using Bytes = ProcessorFixture::Bytes;

bool isDump (const Bytes& bytes)
{
    return bytes.size() > 200 && bytes[0] == 0xF0;
}

// How much later than the host wanted its worst message starts on the cable; every message that
// is not a dump (nor one the window plays) is the host's, in the order played.
double worstHostLatenessMs (const std::vector<OnTheCable>& cable, const std::vector<double>& wantedMs,
                            const std::function<bool (const Bytes&)>& isWindows = {})
{
    size_t played = 0;
    double worstMs = 0.0;

    for (const auto& c : cable)
    {
        if (isDump (c.message.bytes) || (isWindows && isWindows (c.message.bytes)))
            continue;

        if (played >= wantedMs.size())
        {
            ADD_FAILURE() << "a message the host never played";
            break;
        }

        worstMs = juce::jmax (worstMs, c.startMs - wantedMs[played++]);
    }

    return worstMs;
}

std::vector<double> dumpEnds (const std::vector<OnTheCable>& cable)
{
    std::vector<double> ends;
    for (const auto& c : cable)
        if (isDump (c.message.bytes))
            ends.push_back (c.endMs);
    return ends;
}

// The progress never runs ahead of the dumps on the cable, and the end comes after the last.
void expectProgressFollowsTheCable (const std::vector<std::pair<double, int>>& progress, const std::vector<double>& ends,
                                    double finishedMs)
{
    for (const auto& [now, reported] : progress)
        ASSERT_LE (reported, std::count_if (ends.begin(), ends.end(), [now = now] (double end) { return end <= now; }))
            << "progress ahead of the cable at " << now;

    ASSERT_FALSE (ends.empty());
    EXPECT_LE (ends.back(), finishedMs) << "finished before the last dump was out";
}
} // namespace

// A bank transmit with the host playing: every note reaches the cable at its block's time plus the
// latency, held back at most by the one dump on the cable (and the few notes due with it); the
// dumps go one at a time, and the progress and the end follow them onto the cable.
TEST (TransfersBesideTheHost, TheHostsNotesKeepTheirTimeDuringABankTransmit)
{
    for (const auto latencyMs : { 0, 20, 1000 })
    {
        SCOPED_TRACE ("latency " + std::to_string (latencyMs) + " ms");
        PlayingHost host (latencyMs);
        BankTransmitter transmitter (host.state, 1, 1);
        std::vector<std::pair<double, int>> progress;   // (now, dumps reported)
        auto step = BankTransmitter::Step::running;

        while (step == BankTransmitter::Step::running && host.platform.now < 30000)
        {
            host.tick (HostPlays::notes);
            step = transmitter.advance();
            progress.push_back ({ (double) host.platform.now.load(), transmitter.dumpsReported() });
        }

        ASSERT_EQ (step, BankTransmitter::Step::finished);

        // Host notes beyond the end still due are not the transmit's concern.
        const auto cable = carry (host.sentSoFar());
        EXPECT_LE (worstHostLatenessMs (cable, host.wantedMs), MidiCable::wireTimeMs (BankTransmitter::dumpSize + 3 * 8))
            << "a note waited for more than the dump on the cable";

        // No dump leaves before the one before it is out.
        for (size_t i = 0; i < cable.size(); ++i)
            if (isDump (cable[i].message.bytes))
                for (size_t j = i + 1; j < cable.size(); ++j)
                    if (isDump (cable[j].message.bytes))
                    {
                        EXPECT_GE (cable[j].message.timeMs(), cable[i].endMs - 1e-6) << "two dumps queued at once";
                        break;
                    }

        ASSERT_EQ (dumpEnds (cable).size(), 128u);
        expectProgressFollowsTheCable (progress, dumpEnds (cable), (double) host.platform.now.load());
        EXPECT_GT (host.notesPlayed, 800);
    }
}

// A one-bank transmit beside a host that fills about half of the cable with notes and controllers:
// the sending thread puts each dump onto the cable only when it is free and no host message due
// would be late by the tolerated lateness when it starts, so no host message waits for more than
// the one dump on the cable, that lateness and the host message due with it, however dense the
// host is; the progress and the end still follow the dumps onto the cable.
TEST (TransfersBesideTheHost, ADenseHostWaitsForTheOneDumpOnTheCableAtMost)
{
    PacedHost host (20);
    BankTransmitter transmitter (host.state, 1, 1);
    std::vector<std::pair<double, int>> progress;
    auto step = BankTransmitter::Step::running;

    while (step == BankTransmitter::Step::running && host.platform.now < 60000)
    {
        host.tick (HostPlays::halfTheCable);
        ASSERT_TRUE (host.settle());
        step = transmitter.advance();
        ASSERT_TRUE (host.settle());
        progress.push_back ({ (double) host.platform.now.load(), transmitter.dumpsReported() });
    }

    ASSERT_EQ (step, BankTransmitter::Step::finished);
    const auto cable = carry (host.sentSoFar());
    ASSERT_EQ (dumpEnds (cable).size(), 128u);
    EXPECT_LE (worstHostLatenessMs (cable, host.wantedMs),
               MidiCable::wireTimeMs (BankTransmitter::dumpSize + 3) + TimedMidiSender::toleratedLatenessMs);
    expectProgressFollowsTheCable (progress, dumpEnds (cable), (double) host.platform.now.load());
}

// The window's SEND pressed once, twice at once and six times 50 ms apart, each an edit-buffer dump,
// beside a host playing a note every 10 ms: no note waits for more than one dump on the cable.
TEST (TransfersBesideTheHost, TheWindowsDumpsHoldTheHostBackByOneDumpAtMost)
{
    struct Row { int clicks; int apartMs; };
    const Row rows[] = { { 1, 0 }, { 2, 0 }, { 6, 50 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::to_string (row.clicks) + " clicks " + std::to_string (row.apartMs) + " ms apart");
        PacedHost host (20);
        const auto startMs = (int) host.platform.now.load() + 100;
        const auto endMs = startMs + row.clicks * row.apartMs + 1000;
        int clicked = 0;

        while ((int) host.platform.now.load() < endMs)
        {
            host.tick (HostPlays::notes);

            for (; clicked < row.clicks && (int) host.platform.now.load() >= startMs + clicked * row.apartMs; ++clicked)
            {
                const StateLock::ScopedLockType sl (host.state.stateLock);
                const auto dump = ProgramFiles::writeSingleProgram (host.state.hostProgramStore->editBuffer);
                ASSERT_TRUE (host.state.sendSysexBody ({ static_cast<const char*> (dump.getData()) + 4, dump.getSize() - 5 }));
            }

            ASSERT_TRUE (host.settle());
        }

        const auto cable = carry (host.sentSoFar());
        EXPECT_EQ (dumpEnds (cable).size(), (size_t) row.clicks);
        EXPECT_LE (worstHostLatenessMs (cable, host.wantedMs), MidiCable::wireTimeMs (226 + 3));
    }
}

namespace
{
// A transmit of one bank through the sending thread on the fake clock beside what the host plays,
// until `dumps` of its dumps are out: how long it took, and the host's worst lateness meanwhile.
std::pair<double, double> transmitThroughTheSender (int latencyMs, HostPlays plays, int dumps,
                                                    SenderWakes wakes = SenderWakes::onTime)
{
    PacedHost host (latencyMs, wakes);
    BankTransmitter transmitter (host.state, 1, 1);
    const auto startMs = (double) host.platform.now.load();

    while (transmitter.dumpsReported() < dumps && host.platform.now < startMs + 120000)
    {
        host.tick (plays);
        EXPECT_TRUE (host.settle());
        transmitter.advance();
        EXPECT_TRUE (host.settle());
    }

    const auto tookMs = (double) host.platform.now.load() - startMs;
    return { tookMs, worstHostLatenessMs (carry (host.sentSoFar()), host.wantedMs) };
}
} // namespace

// A transmit beside a host that streams a message every 1 ms: each dump goes at the first moment
// the cable is free and no host message due would be late by the tolerated lateness when it
// starts, so the transmit gets the share of the cable the host leaves free, and the host waits for
// the one dump on the cable and that lateness at most. So it is too with a sending thread that
// wakes late each time, as on a loaded machine, where it hands over each of the host's messages
// late and finds the cable free only after the next is due.
TEST (TransfersBesideTheHost, AStreamingHostLeavesATransmitItsShareOfTheCable)
{
    struct Row { HostPlays plays; const char* name; int dumps; };
    const Row rows[] = { { HostPlays::pressureStream, "channel pressure", 16 },
                         { HostPlays::bendStream, "pitch bend", 3 },
                         { HostPlays::controllerStream, "a controller", 3 } };

    for (const auto& row : rows)
    {
        const auto idleMs = transmitThroughTheSender (20, HostPlays::nothing, row.dumps).first;

        for (const auto wakes : { SenderWakes::onTime, SenderWakes::late })
            for (const auto latencyMs : { 0, 20 })
            {
                SCOPED_TRACE (std::string (row.name) + " every 1 ms at latency " + std::to_string (latencyMs) + " ms, "
                              + (wakes == SenderWakes::late ? "the sending thread waking late" : "on time"));
                const auto [tookMs, worstLateMs] = transmitThroughTheSender (latencyMs, row.plays, row.dumps, wakes);
                EXPECT_LE (tookMs, 1.1 * idleMs / freeShare (row.plays));
                EXPECT_LE (worstLateMs, MidiCable::wireTimeMs (BankTransmitter::dumpSize) + TimedMidiSender::toleratedLatenessMs);
            }
    }
}

// SEND beside channel pressure every 1 ms at latency 0: the dump goes onto the cable the moment the
// pressure before it is out, ahead of the next one.
TEST (TransfersBesideTheHost, ASendsDumpLeavesAtTheFirstFreeMoment)
{
    PacedHost host (0);

    for (int i = 0; i < 10; ++i)
    {
        host.tick (HostPlays::pressureStream);
        ASSERT_TRUE (host.settle());
    }

    host.tick (HostPlays::pressureStream);
    const auto sendMs = (double) host.platform.now.load();
    {
        const StateLock::ScopedLockType sl (host.state.stateLock);
        const auto dump = ProgramFiles::writeSingleProgram (host.state.hostProgramStore->editBuffer);
        ASSERT_TRUE (host.state.sendSysexBody ({ static_cast<const char*> (dump.getData()) + 4, dump.getSize() - 5 }));
    }
    ASSERT_TRUE (host.settle());

    const auto cable = carry (host.sentSoFar());
    const auto dump = std::find_if (cable.begin(), cable.end(), [] (const OnTheCable& c) { return isDump (c.message.bytes); });
    ASSERT_NE (dump, cable.end());
    EXPECT_DOUBLE_EQ (dump->message.timeMs(), sendMs);
    EXPECT_DOUBLE_EQ (dump->startMs, sendMs + MidiCable::wireTimeMs (2));
}

// SEND pressed six times 50 ms apart beside a host filling 80% of the cable, with an on-screen key
// tapped for 50 ms every 100 ms: no host message waits for more than the dump on the cable and what
// was due with it; the keys' note-ons go at their time, waiting for none of the window's dumps, and
// each note sounds for as long as it was tapped, however long its note-on waited on the cable.
TEST (TransfersBesideTheHost, KeysAndTheHostPassTheWindowsHeldDumps)
{
    PacedHost host (20);
    const auto startMs = (int) host.platform.now.load() + 100;
    const auto endMs = startMs + 3000;
    const auto isKey = [] (const Bytes& b) { return b.size() == 3 && (b[0] & 0xE0) == 0x80 && b[1] == 100; };
    std::vector<double> tappedMs;
    int clicked = 0;

    while ((int) host.platform.now.load() < endMs)
    {
        host.tick (HostPlays::mostOfTheCable);
        const auto now = (int) host.platform.now.load();

        if (clicked < 6 && now == startMs + clicked * 50)
        {
            ++clicked;
            const StateLock::ScopedLockType sl (host.state.stateLock);
            const auto dump = ProgramFiles::writeSingleProgram (host.state.hostProgramStore->editBuffer);
            ASSERT_TRUE (host.state.sendSysexBody ({ static_cast<const char*> (dump.getData()) + 4, dump.getSize() - 5 }));
        }

        if (now >= startMs && (now - startMs) % 50 == 25)
        {
            const auto noteOn = (now - startMs) % 100 == 25;
            const juce::uint8 key[] { (juce::uint8) (noteOn ? 0x90 : 0x80), 100, 100 };
            host.state.sendOnScreenPlay (key, 3);

            if (noteOn)
                tappedMs.push_back ((double) now);
        }

        ASSERT_TRUE (host.settle());
    }

    const auto& sent = host.sentSoFar();
    std::vector<double> noteOnsHandedMs;
    for (const auto& s : sent)
        if (isKey (s.bytes) && s.bytes[0] == 0x90)
            noteOnsHandedMs.push_back (s.timeMs());

    EXPECT_EQ (noteOnsHandedMs, tappedMs);
    const auto cable = carry (sent);
    auto noteOnStartMs = 0.0;
    auto notesEnded = 0;

    for (const auto& c : cable)
    {
        if (isKey (c.message.bytes) && c.message.bytes[0] == 0x90)
            noteOnStartMs = c.startMs;

        // The note-off starts as much later as its note-on did, to the clock's millisecond and the
        // host's messages handed just before it.
        if (isKey (c.message.bytes) && c.message.bytes[0] == 0x80)
        {
            ++notesEnded;
            EXPECT_GE (c.startMs - noteOnStartMs, 50.0 - 1.0e-6);
            EXPECT_LE (c.startMs - noteOnStartMs, 51.0 + MidiCable::wireTimeMs (5));
        }
    }

    EXPECT_EQ (notesEnded, (int) tappedMs.size());
    EXPECT_EQ (dumpEnds (cable).size(), 6u);
    EXPECT_LE (worstHostLatenessMs (cable, host.wantedMs, isKey), 85.0);
}

// During a transmit beside a host filling half of the cable, SEND is pressed while the transmit's
// next dump waits for the cable, and the host changes parameter 5 in the same millisecond, ten
// times: SEND's dump, which the parameter message waits for, goes before the transmit's, so beyond
// the host's own messages before it the parameter message waits for that dump alone.
TEST (TransfersBesideTheHost, AHostMessageBehindSendWaitsForNoDumpOfATransmit)
{
    PacedHost host (0);
    auto& state = host.state;
    BankTransmitter transmitter (state, 1, 1);
    std::vector<double> changedMs;
    auto sendAfter = 2;   // dumps handed to the device

    while (changedMs.size() < 10 && transmitter.dumpsReported() < 128)
    {
        host.tick (HostPlays::halfTheCable);
        ASSERT_TRUE (host.settle());
        transmitter.advance();
        ASSERT_TRUE (host.settle());

        // The transmit's next dump is due and still waits for the cable.
        const auto departures = state.portControl->departures();
        const auto transmitsWaits = departures.queued > departures.count && host.platform.now >= departures.lastOutMs;

        if (transmitter.dumpsSent() < sendAfter || ! transmitsWaits)
            continue;

        state.sendEditBuffer();
        const auto value = (state.hostProgramStore->editBuffer[5] + 1) % (state.rangeMax[5] + 1);
        host.processor.setParameter (5, (float) value / (float) state.rangeMax[5]);
        host.run ({});
        changedMs.push_back ((double) host.platform.now.load());
        ASSERT_TRUE (host.settle());
        sendAfter = transmitter.dumpsSent() + 10;
    }

    for (int ms = 0; ms < 200; ++ms)
    {
        host.tick (HostPlays::nothing);
        ASSERT_TRUE (host.settle());
    }

    // How long each parameter message waited beyond its time and the host's messages before it.
    std::vector<double> lateMs;
    auto hostsOutMs = 0.0;

    for (const auto& c : carry (host.sentSoFar()))
    {
        if (isDump (c.message.bytes))
            continue;

        if (c.message.bytes.size() == 9 && c.message.bytes[5] == 5 && lateMs.size() < changedMs.size())
            lateMs.push_back (c.startMs - juce::jmax (changedMs[lateMs.size()], hostsOutMs));

        hostsOutMs = c.endMs;
    }

    ASSERT_EQ (lateMs.size(), 10u);

    for (const auto late : lateMs)
        EXPECT_LE (late, MidiCable::wireTimeMs (226 + 3)) << "the host's message waited for a dump of the transmit's";
}

namespace
{
// A synthesizer at the other end that answers each request 2 ms after it has left, on the fake
// clock, as FakeSynth would.
struct PromptSynth
{
    PlayingHost& host;
    std::deque<std::pair<double, Bytes>> replies;
    size_t seen = 0;

    void answerWhatHasLeft()
    {
        const auto& sent = host.sentSoFar();

        for (; seen < sent.size(); ++seen)
        {
            const auto& r = sent[seen].bytes;

            if (r.size() != 8 || r[0] != 0xF0)
                continue;

            const auto reply = r[4] == 0x05 ? FakeSynth::programDump (r[5], r[6], {})
                                            : FakeSynth::nameMessage (r[5], r[6], {});
            replies.push_back ({ sent[seen].timeMs() + 2.0, reply });
        }

        while (! replies.empty() && replies.front().first <= (double) host.platform.now.load())
        {
            const auto reply = replies.front().second;
            replies.pop_front();
            host.platform.midi.input ("id1")->deliver (juce::MidiMessage (reply.data(), (int) reply.size()));
        }
    }
};

// How long a receive of one bank takes on the fake clock beside what the host plays.
double receiveOneBankMs (int latencyMs, HostPlays plays)
{
    PlayingHost host (latencyMs);
    host.state.portControl->updateDeviceList (true);
    host.state.openMidiDevice (true, 0);
    PromptSynth synth { host, {}, 0 };

    const auto start = (double) host.platform.now.load();
    host.state.beginTransfer (0, true);
    host.state.sendRequest (0x05, 1, 0);

    while (host.state.transferBusy && host.platform.now < start + 60000)
    {
        host.tick (plays);
        synth.answerWhatHasLeft();
    }

    EXPECT_FALSE (host.state.transferBusy);
    return (double) host.platform.now.load() - start;
}

// How long a transmit of one bank takes on the fake clock beside what the host plays.
double transmitOneBankMs (int latencyMs, HostPlays plays)
{
    PlayingHost host (latencyMs);
    BankTransmitter transmitter (host.state, 1, 1);
    const auto start = (double) host.platform.now.load();

    while (transmitter.advance() == BankTransmitter::Step::running && host.platform.now < start + 60000)
        host.tick (plays);

    EXPECT_EQ (transmitter.dumpsReported(), 128);
    return (double) host.platform.now.load() - start;
}
} // namespace

// A receive asks for each slot as the one before it comes in, and a transmit hands over each dump
// as the one before it leaves: a receive never waits behind the host's notes, whatever their
// latency, and neither waits behind the host's program changes, which change nothing a transfer
// sends or stores. (A transmit shares the cable with the notes, so it takes their time there.)
TEST (TransfersBesideTheHost, ATransferNeverWaitsBehindTheHost)
{
    const auto receiveIdleMs = receiveOneBankMs (20, HostPlays::nothing);
    const auto transmitIdleMs = transmitOneBankMs (20, HostPlays::nothing);

    for (const auto latencyMs : { 20, 138 })
    {
        SCOPED_TRACE ("notes at latency " + std::to_string (latencyMs) + " ms");
        EXPECT_LE (receiveOneBankMs (latencyMs, HostPlays::notes), 1.05 * receiveIdleMs);
    }

    SCOPED_TRACE ("a program change every 100 ms at latency 138 ms");
    EXPECT_LE (receiveOneBankMs (138, HostPlays::programChanges), 1.1 * receiveIdleMs);
    EXPECT_LE (transmitOneBankMs (138, HostPlays::programChanges), 1.1 * transmitIdleMs);
}

// 100 ms into a transmit of bank 0, the host selects slot 3 or 40, which the transmit has not sent
// yet, and 20 ms later a knob turns parameter 5, at latency 0 and 20. The synthesizer loads the
// slot's old program, but once the slot's dump is out it gets the plug-in's edit buffer: it ends on
// the program the plug-in shows, the knob's value included, with every slot sent once.
TEST (TransfersBesideTheHost, AHostSelectionOfASlotNotSentYetEndsOnWhatThePluginShows)
{
    for (const auto latencyMs : { 0, 20 })
        for (const auto slot : { 3, 40 })
        {
            SCOPED_TRACE ("slot " + std::to_string (slot) + " selected at latency " + std::to_string (latencyMs) + " ms");
            SynthBehindTheHost rig (latencyMs);
            auto& state = rig.host.state;

            // The synthesizer's bank 0 holds other programs than the plug-in's, as before a transmit.
            for (auto& program : rig.synth.slots[0])
                program = rig.synth.slots[2][0];

            auto transmitter = std::make_unique<BankTransmitter> (state, 0, 0);
            const auto advance = [&transmitter] { transmitter->advance(); };
            rig.playOn (HostPlays::notes, 100, advance);

            rig.host.tick (HostPlays::nothing);
            rig.host.run ({ { 0, { 0xC0, (juce::uint8) slot } } });
            rig.settle();
            rig.playOn (HostPlays::notes, 20, advance);

            const auto knobValue = (rig.pluginsEditBuffer()[5] + 1) % (state.rangeMax[5] + 1);
            state.setHostParameter (5, knobValue);
            rig.host.processor.changeListenerCallback (state.hostQueue.get());
            rig.settle();

            for (int ms = 0; transmitter->dumpsReported() < 128 && ms < 20000; ++ms)
                rig.playOn (HostPlays::notes, 1, advance);

            ASSERT_EQ (transmitter->dumpsReported(), 128);
            rig.playOn (HostPlays::nothing, latencyMs + 500, advance);

            EXPECT_EQ (rig.synth.program, slot);
            EXPECT_EQ ((int) rig.synth.editBuffer[5], knobValue);
            EXPECT_EQ (rig.synth.editBuffer, rig.pluginsEditBuffer()) << "the synthesizer plays the slot's old program";

            std::vector<int> slotsStored;
            for (const auto& h : rig.synth.heard)
                if (h.bytes.size() == 228 && h.bytes[4] == 0x02)
                    slotsStored.push_back (h.bytes[6]);

            std::vector<int> eachOnce (128);
            std::iota (eachOnce.begin(), eachOnce.end(), 0);
            EXPECT_EQ (slotsStored, eachOnce);
        }
}
