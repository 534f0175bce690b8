#pragma once

#include "core/Platform.h"
#include "core/SettingsFolderLock.h"
#include "tests/support/FakeMidiBackend.h"

#include <atomic>
#include <functional>

// A platform whose display, host, clock and settings folder a test sets.
class FakePlatform final : public Platform
{
public:
    std::optional<int> displayWidth;        // no display unless a test gives one
    bool logic = false;
    std::atomic<juce::uint32> now { 1000 };
    // A settings folder of its own, removed with the platform: tests and benchmarks never see
    // each other's files or the user's.
    const juce::File ownFolder = juce::File::createTempFile ("-vorlan-prefs");
    juce::File folder = ownFolder;
    FakePlatform() { midi.clock = [this] { return (double) now.load(); }; }
    ~FakePlatform() override { ownFolder.deleteRecursively(); }

    std::optional<int> userAreaWidth() const override   { return displayWidth; }
    bool hostIsLogic() const override                   { return logic; }
    juce::uint32 millisecondCounter() const override
    {
        if (onClockRead)
            onClockRead();
        return now;
    }

    // Called on the reading thread whenever the clock is read: a test can hold a thread there.
    std::function<void()> onClockRead;
    juce::File settingsFolder() const override          { return folder; }

    // How long the settings folder's lock waits for another holder.
    int folderLockWaitMs = SettingsFolderLock::defaultWaitMs;
    std::unique_ptr<SettingsFolderLock> lockSettingsFolder() const override
    {
        return std::make_unique<SettingsFolderLock> (folder, folderLockWaitMs);
    }

    FakeMidiBackend midi;
    MidiBackend& midiBackend() override                 { return midi; }
};
