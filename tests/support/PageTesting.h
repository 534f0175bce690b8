#pragma once

#include "core/VorlanAudioProcessor.h"
#include "pages/ControlSet.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakePorts.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/TestEnvironment.h"

// A processor on a fake platform with its first fake output open: what a page's edits become is
// heard as the host hears it (RecordingHost) and as the synthesizer receives it (sentToSynth).
struct PageFixture
{
    PageFixture() { openFakePorts (state, platform, false); }

    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    MidiCntrState& state = processor.controllerState;
    RecordingHost host { processor };
    RecordingStateListener events { state };

    // Every message sent to the synthesizer since the last call, as "F0 01 ..." lines.
    juce::StringArray sentToSynth()
    {
        juce::StringArray lines;
        for (const auto& sent : platform.midi.output ("id1")->take())
            lines.add (juce::String::toHexString (sent.bytes.data(), (int) sent.bytes.size()).toUpperCase());
        return lines;
    }

    // Shows the edit buffer on every control of a set, as the main component's refresh does.
    void showEditBuffer (ControlSet& set)
    {
        for (auto* c : set.paramControls)
        {
            c->currentValue = -1;
            set.setParamValue (c, state.hostProgramStore->editBuffer[c->paramId]);
        }
    }

    // Lets queued change messages, the processor's drains and the controls' timers run, then waits
    // (however slow the machine) until the change messages sent so far have been delivered and the
    // ones their handlers sent: a control's change, then the host queue's.
    static void deliver (int milliseconds = 60)
    {
        pumpMessages (milliseconds);
        EXPECT_TRUE (pumpUntilChainDelivered (2));
    }

    // Delivers until every control and graph of the set has sent its late gesture end (however
    // slow the machine), and what that end set off has been delivered too.
    static void settle (const ControlSet& set)
    {
        auto ended = [&set]
        {
            for (auto* c : set.paramControls)
                if (c->isTimerRunning())
                    return false;
            for (auto* e : set.envelopes)
                if (e->isTimerRunning())
                    return false;
            return true;
        };
        EXPECT_TRUE (pumpUntil (ended, "every control's late gesture end"));
        deliver (30);
    }
};
