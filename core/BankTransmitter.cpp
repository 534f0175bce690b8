#include "core/BankTransmitter.h"

#include "core/MidiCntrState.h"
#include "model/ProgramRecord.h"

BankTransmitter::BankTransmitter (MidiCntrState& s, int first, int last)
    : state (s), firstBank (first), total (juce::jmax (0, last - first + 1) * ProgramRecord::slotsPerBank)
{
    startTimes.reserve ((size_t) total);
}

BankTransmitter::Step BankTransmitter::advance()
{
    if (done)
        return Step::finished;

    if (state.portControl == nullptr || ! state.portControl->outputOpen)
        return Step::outputClosed;

    const auto now = state.platform.millisecondCounterHiRes();
    const auto dumpTime = wireTimeMs (dumpSize);

    // A late call never bunches dumps: the next one starts no earlier than now.
    while (dumpsQueued() < total)
    {
        const auto next = startTimes.empty() ? now : juce::jmax (now, startTimes.back() + dumpTime);
        if (next > now + leadMs)
            break;
        queueDump (dumpsQueued(), next);
    }

    while (reported < dumpsQueued() && startTimes[(size_t) reported] + dumpTime <= now)
    {
        const int index = reported++;
        state.postTransferEvent (MidiCntrEvent::makeSlotReceived (firstBank + index / ProgramRecord::slotsPerBank,
                                                                  index % ProgramRecord::slotsPerBank));
    }

    if (reported < total)
        return Step::running;

    done = true;
    state.postTransferEvent (MidiCntrEvent::transferDone);
    return Step::finished;
}

void BankTransmitter::queueDump (int index, double startMs)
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
    juce::MidiBuffer buffer;
    buffer.addEvent (dump.getRawDataPointer(), dump.size(), 0);
    state.portControl->sendBlock (buffer, startMs, 1000.0);
    startTimes.push_back (startMs);
}
