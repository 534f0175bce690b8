#pragma once

#include <juce_core/juce_core.h>

class MidiBackend;
class SettingsFolderLock;

#include <memory>
#include <optional>

// The machine services the plug-in reads: display, host, clock and settings folder. The plug-in
// uses the system's; tests hand in their own.
class Platform
{
public:
    virtual ~Platform() = default;

    // Width of the primary display's user area, or nothing when there is no display.
    virtual std::optional<int> userAreaWidth() const = 0;

    virtual bool hostIsLogic() const = 0;

    // The framework's millisecond counter. Safe from any thread.
    virtual juce::uint32 millisecondCounter() const = 0;

    // The folder that holds the settings, port and bank files.
    virtual juce::File settingsFolder() const = 0;

    // Keeps every other instance, in this process or another, off the settings folder's files
    // while the lock lives; it waits a bounded time for one (see SettingsFolderLock).
    virtual std::unique_ptr<SettingsFolderLock> lockSettingsFolder() const;

    // The platform of the running system.
    static Platform& system();

    // The MIDI devices the port manager opens.
    virtual MidiBackend& midiBackend() = 0;

    // The millisecond counter with a fraction, for timed MIDI. Safe from any thread.
    virtual double millisecondCounterHiRes() const { return (double) millisecondCounter(); }
};
