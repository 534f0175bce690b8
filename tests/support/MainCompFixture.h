#pragma once

#include "tests/support/FakePorts.h"
#include "window/MainComp.h"

#include <gtest/gtest.h>

// A main component built over a controller state with its fake output open, registered and sized
// as the editor window does it, without a window.
struct MainCompFixture : ::testing::Test
{
    using Bytes = std::vector<juce::uint8>;

    MainCompFixture()
    {
        openFakePorts (state, platform, false);
        state.aboutShown = true;   // the first opening's about box has tests of its own
        main.buildInterface();
        state.addListener (&main);
        state.interfaceReady = true;
        main.setSize (1607, 860);
        main.setVisible (true);   // as in the window, so that what lies under a point can be found
    }

    // The messages sent to the synthesizer since the last call.
    std::vector<Bytes> toSynth()
    {
        std::vector<Bytes> messages;
        for (auto& sent : platform.midi.output ("id1")->take())
            messages.push_back (sent.bytes);
        return messages;
    }

    // Posts the codes and handles them as the message loop would.
    void post (std::initializer_list<juce::uint32> codes)
    {
        for (auto code : codes)
            state.postEvent (code);
        main.handleEventsNow();
    }

    FakePlatform platform;
    MidiCntrState state { platform };
    MainComp main { &state };
};
