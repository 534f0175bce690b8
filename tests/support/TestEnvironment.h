#pragma once

#include <juce_events/juce_events.h>

// Points HOME at a fresh temporary folder (removed at the end) and starts the framework.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    static juce::File home();

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

// Runs the message loop for a while, so that change messages, async updates and timers arrive.
void pumpMessages (int milliseconds = 20);
