#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class MidiCntrState;

// Sends program banks to the synthesizer as program dumps (02, 228 bytes each) paced to the MIDI
// cable: each dump is timed to start when the one before it has gone out at 31,250 baud, and only
// the dumps due within a short lead are queued, so the output's sender never holds more than a
// few. Progress follows what has gone out: slotReceived for each dump whose last byte is out, and
// transferDone after the last dump. The clock is the platform's. Message thread only.
class BankTransmitter
{
public:
    enum class Step { running, finished, outputClosed };

    // Banks firstBank to lastBank (0 to 3), in order, slots 0 to 127 each.
    BankTransmitter (MidiCntrState& state, int firstBank, int lastBank);

    // Queues what is due, posts the progress of what has gone out; call it often (every few ms).
    // outputClosed when the output is not open: nothing more is sent.
    Step advance();

    // Milliseconds the cable takes for so many bytes (10 bits a byte at 31,250 baud).
    static constexpr double wireTimeMs (int bytes) { return bytes * 10.0 * 1000.0 / 31250.0; }

    static constexpr int dumpSize = 228;
    static constexpr double leadMs = 300.0;

    int dumpsQueued() const { return (int) startTimes.size(); }
    int dumpsReported() const { return reported; }   // the dumps whose last byte is out
    int dumpsInAll() const { return total; }

private:
    void queueDump (int index, double startMs);

    MidiCntrState& state;
    const int firstBank;
    const int total;
    std::vector<double> startTimes;   // when each queued dump starts on the cable
    int reported = 0;
    bool done = false;
};
