#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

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

// Writes a screenshot as a PNG file into the folder (made when missing) for a person to look at.
void saveScreenshot (const juce::Image& shot, const juce::File& folder, const juce::String& fileName);
