#pragma once

#include "core/MidiCntrEvent.h"
#include "core/MidiCntrState.h"
#include "tests/support/PumpUntil.h"
#include "widgets/KeyBrd.h"
#include "window/MainComp.h"

// Runs the message loop until the main component's timer has taken every event the state queued
// so far: a mod wheel controller posted after them (it moves only the wheel's picture) shows.
inline ::testing::AssertionResult pumpUntilEventsTaken (MidiCntrState& state, MainComp& main)
{
    auto& wheel = *main.keyboardDrawer->modWheel;
    const int marker = juce::roundToInt (wheel.value) == 1 ? 2 : 1;
    state.postEvent (MidiCntrEvent::controller | (1u << 7) | (juce::uint32) marker);
    return pumpUntil ([&wheel, marker] { return juce::roundToInt (wheel.value) == marker; },
                      "the main component to take the queued events");
}
