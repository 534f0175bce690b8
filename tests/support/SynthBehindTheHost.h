#pragma once

#include "tests/support/ModelSynth.h"
#include "tests/support/PacedHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

// A paced host whose sending thread hands each message to a model synthesizer at the far end of the
// cable, so that a test follows what the synthesizer ends with. The synthesizer starts with the
// plug-in's banks, edit buffer and selection.
struct SynthBehindTheHost
{
    explicit SynthBehindTheHost (int latencyMs) : host (latencyMs), synth (host.state) {}

    // Moves the clock on by ms milliseconds, the host playing; each millisecond the sending thread
    // sends what is due, then `eachMs` runs (a transmit's turn), then the synthesizer hears what left.
    void playOn (HostPlays plays, int ms, const std::function<void()>& eachMs = {})
    {
        for (int i = 0; i < ms && ! ::testing::Test::HasFatalFailure(); ++i)
        {
            host.tick (plays);
            ASSERT_TRUE (host.settle());

            if (eachMs)
            {
                eachMs();
                ASSERT_TRUE (host.settle());
            }

            hear();
        }
    }

    // Once something is handed over between two milliseconds: the sending thread sends what is due
    // on the clock as it is, and the synthesizer hears it.
    void settle()
    {
        ASSERT_TRUE (host.settle());
        hear();
    }

    // The synthesizer hears what the sending thread has handed over since it last heard.
    void hear()
    {
        const auto& sent = host.sentSoFar();
        synth.hear ({ sent.begin() + (long) heardSoFar, sent.end() });
        heardSoFar = sent.size();
    }

    // The plug-in's edit buffer, as the synthesizer holds one.
    ModelSynth::Data pluginsEditBuffer()
    {
        const StateLock::ScopedLockType sl (host.state.stateLock);
        ModelSynth::Data data {};
        std::copy_n (host.state.hostProgramStore->editBuffer.begin(), data.size(), data.begin());
        return data;
    }

    PacedHost host;
    ModelSynth synth;
    size_t heardSoFar = 0;
};
