#pragma once

#include "core/Platform.h"
#include "tests/support/FakeMidiBackend.h"
#include "tests/support/TestEnvironment.h"

#include <atomic>

// A platform whose display, host, clock and settings folder a test sets.
class FakePlatform final : public Platform
{
public:
    std::optional<int> displayWidth;        // no display unless a test gives one
    bool logic = false;
    std::atomic<juce::uint32> now { 1000 };
    // A settings folder of its own in the test's HOME: tests never see each other's files.
    juce::File folder = TestEnvironment::home().getChildFile ("prefs-" + juce::String (++instances));
    static inline std::atomic<int> instances { 0 };

    std::optional<int> userAreaWidth() const override   { return displayWidth; }
    bool hostIsLogic() const override                   { return logic; }
    juce::uint32 millisecondCounter() const override    { return now; }
    juce::File settingsFolder() const override          { return folder; }

    FakeMidiBackend midi;
    MidiBackend& midiBackend() override                 { return midi; }
};
