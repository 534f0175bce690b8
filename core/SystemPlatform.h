#pragma once

#include "core/JuceMidiBackend.h"
#include "core/Platform.h"

class SystemPlatform final : public Platform
{
public:
    // In a build step the plug-in has no settings folder: building never reads or writes the
    // files of whoever builds it.
    explicit SystemPlatform (bool inBuildStep = false);

    // True for the LV2 build step, which runs the plug-in inside the framework's manifest helper.
    static bool isBuildStep (const juce::File& hostExecutable);

    std::optional<int> userAreaWidth() const override;
    bool hostIsLogic() const override;
    juce::uint32 millisecondCounter() const override;
    juce::File settingsFolder() const override;

    MidiBackend& midiBackend() override;
    double millisecondCounterHiRes() const override;

private:
    const bool buildStep;
    JuceMidiBackend midi;
};
