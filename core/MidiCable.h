#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// The MIDI cable at 31,250 baud as the sending side sees it: a byte takes 10 bits' time, and a
// message handed to the device goes out once the bytes handed before it are out.
class MidiCable
{
public:
    static constexpr double wireTimeMs (int bytes) { return bytes * 10.0 * 1000.0 / 31250.0; }

    // A message of that many bytes handed to the device at nowMs: when its last byte is out.
    double carry (int bytes, double nowMs) noexcept
    {
        freeMs = juce::jmax (freeMs, nowMs) + wireTimeMs (bytes);
        return freeMs;
    }

    // When everything handed so far is out.
    double freeAtMs() const noexcept { return freeMs; }

    // What an output tells of the messages whose leaving it tracks (a bank transmit's dumps).
    struct Departures
    {
        std::uint64_t queued = 0;    // tracked messages the output took so far
        std::uint64_t count = 0;     // tracked messages handed to the device so far
        std::uint64_t withdrawn = 0; // tracked messages withdrawn before they reached the device
        double lastOutMs = 0.0;      // when the last of them is out on the cable
        double cableFreeMs = 0.0;    // when everything handed to the device so far is out
    };

private:
    double freeMs = 0.0;
};
