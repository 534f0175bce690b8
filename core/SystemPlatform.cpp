/*
 * Answers the Platform interface from the running machine: the display, the host, the JUCE clocks,
 * the settings folder and the MIDI backend. Platform::system holds the one shared instance, and
 * whether that instance is a build step follows from the host executable's name.
 */
#include "core/SystemPlatform.h"

#include "core/SettingsFolderLock.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

SystemPlatform::SystemPlatform (bool inBuildStep)
    : buildStep (inBuildStep)
{
}

bool SystemPlatform::isBuildStep (const juce::File& hostExecutable)
{
    return hostExecutable.getFileNameWithoutExtension() == "juce_lv2_helper";
}

std::optional<int> SystemPlatform::userAreaWidth() const
{
    // A build step or a test may construct the processor on a machine with no display at all.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return std::nullopt;

    // The primary display can be null, which also gives no width.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea.getWidth();

    return std::nullopt;
}

bool SystemPlatform::hostIsLogic() const
{
    return juce::PluginHostType().isLogic();
}

juce::uint32 SystemPlatform::millisecondCounter() const
{
    return juce::Time::getMillisecondCounter();
}

juce::File SystemPlatform::settingsFolder() const
{
    // An empty File means there is no settings folder, and StateFiles then reads and writes
    // nothing.
    if (buildStep)
        return {};

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
               .getChildFile ("VorlanPrefs");
}

MidiBackend& SystemPlatform::midiBackend()
{
    return midi;
}

double SystemPlatform::millisecondCounterHiRes() const
{
    return juce::Time::getMillisecondCounterHiRes();
}

Platform& Platform::system()
{
    // A function-local static, so it is built once, on the first call, and its initialisation is
    // thread-safe.
    static SystemPlatform platform { SystemPlatform::isBuildStep (
        juce::File::getSpecialLocation (juce::File::hostApplicationPath)) };
    return platform;
}

std::unique_ptr<SettingsFolderLock> Platform::lockSettingsFolder() const
{
    // Each call makes a new lock object for the folder as it is now, which is the empty File in a
    // build step.
    return std::make_unique<SettingsFolderLock> (settingsFolder());
}
