#pragma once

#include "core/JuceMidiBackend.h"
#include "core/Platform.h"

class SystemPlatform final : public Platform
{
public:
    std::optional<int> userAreaWidth() const override;
    bool hostIsLogic() const override;
    juce::uint32 millisecondCounter() const override;
    juce::File settingsFolder() const override;

    MidiBackend& midiBackend() override;
    double millisecondCounterHiRes() const override;

private:
    JuceMidiBackend midi;
};
