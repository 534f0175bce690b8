#include "core/BankTransmitter.h"
#include "tests/support/FakeSynth.h"
#include "tests/support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace
{
using Bytes = ProcessorFixture::Bytes;

constexpr int blockEveryMs = 10;   // the host plays a note-on or a note-off every block

// A host playing notes beside whatever the window does, on the fake clock: one block every
// blockEveryMs, each with one note message, whose times the synthesizer should hear them at.
struct PlayingHost : ProcessorFixture
{
    void TestBody() override {}

    explicit PlayingHost (int latencyMs)
    {
        state.thruHostToOut = true;
        state.latencyPreset = MidiCntrState::userPreset;
        state.userDelays[6] = latencyMs;
        latency = latencyMs;
    }

    // Moves the clock on by 1 ms, playing a block where one is due.
    void tick (bool playing)
    {
        platform.now += 1;

        if (! playing || platform.now % blockEveryMs != 0)
            return;

        const auto on = (notesPlayed % 2) == 0;
        const auto note = (juce::uint8) (40 + (notesPlayed / 2) % 40);
        run ({ { 0, { (juce::uint8) (on ? 0x90 : 0x80), note, (juce::uint8) (on ? 100 : 0) } } });
        wantedNoteMs.push_back ((double) platform.now.load() + latency);
        ++notesPlayed;
    }

    // Everything sent so far, kept in the order given.
    const std::vector<FakeMidiBackend::Sent>& sentSoFar()
    {
        for (auto& s : toSynth())
            sent.push_back (std::move (s));
        return sent;
    }

    int latency = 0;
    int notesPlayed = 0;
    std::vector<double> wantedNoteMs;
    std::vector<FakeMidiBackend::Sent> sent;
};

bool isNote (const Bytes& bytes)
{
    return bytes.size() == 3 && ((bytes[0] & 0xF0) == 0x80 || (bytes[0] & 0xF0) == 0x90);
}

bool isDump (const Bytes& bytes)
{
    return bytes.size() == (size_t) BankTransmitter::dumpSize;
}

// When each message starts and ends on a 31,250-baud cable, carried in the order the sender sends
// them: by time, equal times as given.
struct OnTheCable
{
    FakeMidiBackend::Sent message;
    double startMs, endMs;
};

std::vector<OnTheCable> carry (const std::vector<FakeMidiBackend::Sent>& sent)
{
    std::vector<OnTheCable> cable;
    MidiCable line;

    for (const auto& s : ProcessorFixture::inCableOrder (sent))
    {
        const auto startMs = juce::jmax (s.timeMs(), line.freeAtMs());
        cable.push_back ({ s, startMs, line.carry ((int) s.bytes.size(), s.timeMs()) });
    }

    return cable;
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
            host.tick (true);
            step = transmitter.advance();
            progress.push_back ({ (double) host.platform.now.load(), transmitter.dumpsReported() });
        }

        ASSERT_EQ (step, BankTransmitter::Step::finished);
        const auto finishedMs = (double) host.platform.now.load();

        // Host notes beyond the end still due are not the transmit's concern.
        const auto cable = carry (host.sentSoFar());
        std::vector<double> dumpEnds;
        size_t note = 0;
        double worstLateMs = 0.0;

        for (const auto& c : cable)
        {
            if (isDump (c.message.bytes))
            {
                dumpEnds.push_back (c.endMs);
                continue;
            }

            ASSERT_TRUE (isNote (c.message.bytes));
            ASSERT_LT (note, host.wantedNoteMs.size());
            worstLateMs = juce::jmax (worstLateMs, c.startMs - host.wantedNoteMs[note++]);
        }

        ASSERT_EQ (dumpEnds.size(), 128u);
        EXPECT_LE (worstLateMs, MidiCable::wireTimeMs (BankTransmitter::dumpSize + 3 * 8))
            << "a note waited for more than the dump on the cable";

        // No dump leaves before the one before it is out, none is reported before it is out, and
        // all are out before the end.
        for (size_t i = 0; i < cable.size(); ++i)
            if (isDump (cable[i].message.bytes))
                for (size_t j = i + 1; j < cable.size(); ++j)
                    if (isDump (cable[j].message.bytes))
                    {
                        EXPECT_GE (cable[j].message.timeMs(), cable[i].endMs - 1e-6) << "two dumps queued at once";
                        break;
                    }

        for (const auto& [now, reported] : progress)
            ASSERT_LE (reported, std::count_if (dumpEnds.begin(), dumpEnds.end(), [now = now] (double end) { return end <= now; }))
                << "progress ahead of the cable at " << now;

        EXPECT_LE (dumpEnds.back(), finishedMs) << "finished before the last dump was out";
        EXPECT_GT (host.notesPlayed, 800);
    }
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

// How long a receive of one bank takes on the fake clock, the host playing notes or idle.
double receiveOneBankMs (int latencyMs, bool playing)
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
        host.tick (playing);
        synth.answerWhatHasLeft();
    }

    EXPECT_FALSE (host.state.transferBusy);
    return (double) host.platform.now.load() - start;
}
} // namespace

// A receive asks for each slot as the one before it comes in: none of its 256 requests waits
// behind the host's notes, whatever their latency.
TEST (TransfersBesideTheHost, AReceiveNeverWaitsBehindTheHostsNotes)
{
    const auto idleMs = receiveOneBankMs (20, false);

    for (const auto latencyMs : { 20, 138 })
    {
        SCOPED_TRACE ("latency " + std::to_string (latencyMs) + " ms");
        EXPECT_LE (receiveOneBankMs (latencyMs, true), 1.05 * idleMs);
    }
}
