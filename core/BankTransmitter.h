#pragma once

#include "core/MidiCable.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

class MidiCntrState;

// Sends program banks to the synthesizer as program dumps (02, 228 bytes each) paced to the MIDI
// cable: the next dump goes to the output only once the one before it has been handed to the device,
// timed for when the cable is free of everything handed to it, so the output's sender holds one
// dump at a time, and sends it only onto a free cable with no host message due that it would make
// late by a millisecond or more: what the host sends waits for the dump on the cable and that
// millisecond at most. A selection made meanwhile may reach the synthesizer ahead of the dump of the
// slot it selects, so once that dump has reached the device the plug-in's edit buffer follows it
// (see MidiCntrState::sendEditBufferAfterSlotDump). Progress follows what has really gone out:
// slotReceived for each dump whose last byte is out, and transferDone after the last dump. The
// clock is the platform's. Message thread only.
class BankTransmitter
{
public:
    enum class Step { running, finished, outputClosed };

    // Banks firstBank to lastBank (0 to 3), in order, slots 0 to 127 each.
    BankTransmitter (MidiCntrState& state, int firstBank, int lastBank);

    // A transmit that ends (cancelled, finished or its window gone) sends nothing more: a dump
    // handed over that has not reached the device yet is withdrawn.
    ~BankTransmitter();

    // Hands the next dump over when its time has come and posts the progress of what has gone
    // out; call it often (every few ms). outputClosed when the output is not open, or is no longer
    // the one the transmit began on, before every dump reached the device: nothing more is sent.
    Step advance();

    static constexpr int dumpSize = 228;

    int dumpsReported() const { return reported; }   // the dumps whose last byte is out
    int dumpsInAll() const { return total; }

    // The dumps handed to the device, each of which goes out whole; once the output has closed,
    // all of them, as it told when it closed.
    int dumpsSent() const { return (int) outTimes.size(); }

private:
    void handOver (int index, double startMs);
    void noteDepartures (const MidiCable::Departures& departures);
    void followSelectionsOfSentSlots();
    void postProgress (double now);
    Step finish();

    MidiCntrState& state;
    const int firstBank;
    const int total;
    const int generation;                 // the output's when the transmit began
    // Its tracked messages handed to the device before this transmit's first, or to be: every one
    // queued before it that was not withdrawn.
    const std::uint64_t handedBefore;
    const double beganMs;                 // on the platform's millisecond counter
    std::vector<double> outTimes;         // when each dump handed to the device is out on the cable
    int handedOver = 0;
    int followed = 0;                     // the dumps handed to the device whose slot's selection was looked at
    int reported = 0;
    bool done = false;
};
