#pragma once

#include "core/Platform.h"
#include "tests/support/FakeMidiBackend.h"

#include <atomic>

// A platform whose display, host, clock and settings folder a test sets.
class FakePlatform final : public Platform
{
public:
    std::optional<int> displayWidth;        // no display unless a test gives one
    bool logic = false;
    std::atomic<juce::uint32> now { 1000 };
    juce::File folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                            .getChildFile ("VorlanPrefs");

    std::optional<int> userAreaWidth() const override   { return displayWidth; }
    bool hostIsLogic() const override                   { return logic; }
    juce::uint32 millisecondCounter() const override    { return now; }
    juce::File settingsFolder() const override          { return folder; }

    FakeMidiBackend midi;
    MidiBackend& midiBackend() override                 { return midi; }
};
