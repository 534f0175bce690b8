#include "core/BankTransmitter.h"

#include "core/MidiCntrState.h"
#include "model/ProgramRecord.h"

#include <limits>

namespace
{
std::uint64_t handedSoFar (const MidiCable::Departures& departures)
{
    return departures.queued - juce::jmin (departures.queued, departures.withdrawn);
}
} // namespace

BankTransmitter::BankTransmitter (MidiCntrState& s, int first, int last)
    : state (s), firstBank (first), total (juce::jmax (0, last - first + 1) * ProgramRecord::slotsPerBank),
      generation (s.portControl->outputGeneration()), handedBefore (handedSoFar (s.portControl->departures())),
      beganMs ((double) s.platform.millisecondCounter())
{
    outTimes.reserve ((size_t) total);
}

BankTransmitter::~BankTransmitter()
{
    if (auto& ports = *state.portControl; ports.outputGeneration() == generation)
        ports.withdrawTracked();
}

BankTransmitter::Step BankTransmitter::advance()
{
    if (done)
        return Step::finished;

    auto& ports = *state.portControl;

    if (! ports.outputOpen || ports.outputGeneration() != generation)
    {
        if (const auto atClose = ports.departuresAtClose (generation))
            noteDepartures (*atClose);

        if (dumpsSent() < total)
            return Step::outputClosed;

        // Every dump reached the device, which sends each whole: the transmit has finished.
        postProgress (std::numeric_limits<double>::infinity());
        return finish();
    }

    const auto departures = ports.departures();
    noteDepartures (departures);
    followSelectionsOfSentSlots();

    const auto now = state.platform.millisecondCounterHiRes();

    // One dump at a time: the next only once the one before it has left, for when it is out; the
    // sending thread then puts it onto the cable at the first gap the host leaves.
    if (handedOver == (int) outTimes.size() && handedOver < total)
        handOver (handedOver, juce::jmax (now, departures.lastOutMs));

    postProgress (now);

    if (reported < total)
        return Step::running;

    return finish();
}

BankTransmitter::Step BankTransmitter::finish()
{
    done = true;
    state.postTransferEvent (MidiCntrEvent::transferDone);
    return Step::finished;
}

void BankTransmitter::noteDepartures (const MidiCable::Departures& departures)
{
    // What was queued before the first dump and not withdrawn leaves first.
    const auto left = departures.count > handedBefore ? (int) juce::jmin<std::uint64_t> (departures.count - handedBefore,
                                                                                         (std::uint64_t) handedOver)
                                                      : 0;

    while ((int) outTimes.size() < left)
        outTimes.push_back (departures.lastOutMs);
}

void BankTransmitter::followSelectionsOfSentSlots()
{
    for (; followed < dumpsSent(); ++followed)
        state.sendEditBufferAfterSlotDump (firstBank + followed / ProgramRecord::slotsPerBank,
                                           followed % ProgramRecord::slotsPerBank, beganMs);
}

void BankTransmitter::postProgress (double now)
{
    while (reported < (int) outTimes.size() && outTimes[(size_t) reported] <= now)
    {
        const int index = reported++;
        state.postTransferEvent (MidiCntrEvent::makeSlotReceived (firstBank + index / ProgramRecord::slotsPerBank,
                                                                  index % ProgramRecord::slotsPerBank));
    }
}

void BankTransmitter::handOver (int index, double startMs)
{
    const int bank = firstBank + index / ProgramRecord::slotsPerBank;
    const int slot = index % ProgramRecord::slotsPerBank;
    juce::Array<juce::uint8> record;

    {
        const StateLock::ScopedLockType sl (state.stateLock);
        record = state.programBanks[bank]->getProgram (slot);
    }

    const auto body = SysexProtocol::programDumpBody (bank, slot, record);
    const auto dump = SysexProtocol::frame (body.getData(), body.getSize());

    // A dump the output could not take is handed over again on the next call.
    if (state.portControl->sendTrackedAt (MidiOrigin::transfer, dump.getRawDataPointer(), dump.size(), startMs))
    {
        state.transferBook.slotDumpSent (bank, slot);
        ++handedOver;
    }
}
