// One plug-in instance in a process of its own over a settings folder it shares with another
// one, for the tests of instances that shut down at the same moment. It changes one program
// name, one settings slot and one port, says it is ready, and on the word shuts down as an
// instance going away does. Once the word has come every access to the folder is slowed down,
// so that two of them shutting down together overlap in each read, merge and write.
//
//   vorlan_shared_folder_writer <settings folder> <signal folder> <instance 0 or 1> <round>
//
// Ready: the file "ready-<instance>" in the signal folder. The word: the file "go" there.
// Exit code 0 when it shut down, 1 on bad arguments, 2 when the word never came.
#include "core/MidiCntrState.h"
#include "model/Bank_Program.h"
#include "tests/support/FakeMidiBackend.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace
{
constexpr int slowdownMs = 15;
constexpr int longestWaitMs = 120000;

class SlowFolderPlatform final : public Platform
{
public:
    explicit SlowFolderPlatform (const juce::File& f) : folder (f) {}

    std::optional<int> userAreaWidth() const override   { return std::nullopt; }
    bool hostIsLogic() const override                   { return false; }
    juce::uint32 millisecondCounter() const override    { return juce::Time::getMillisecondCounter(); }
    MidiBackend& midiBackend() override                 { return midi; }

    juce::File settingsFolder() const override
    {
        if (slow)
            juce::Thread::sleep (slowdownMs);

        return folder;
    }

    std::atomic<bool> slow { false };

private:
    const juce::File folder;
    FakeMidiBackend midi;
};

bool waitForFile (const juce::File& file)
{
    const auto start = juce::Time::getMillisecondCounter();

    while (! file.exists())
    {
        if ((int) (juce::Time::getMillisecondCounter() - start) > longestWaitMs)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}
}

int main (int argc, char** argv)
{
    if (argc != 5)
        return 1;

    const juce::File settingsFolder { juce::String::fromUTF8 (argv[1]) };
    const juce::File signalFolder { juce::String::fromUTF8 (argv[2]) };
    const auto instance = juce::String (argv[3]).getIntValue();
    const auto round = juce::String (argv[4]).getIntValue();

    if (instance < 0 || instance > 1)
        return 1;

    juce::ScopedJuceInitialiser_GUI framework;
    SlowFolderPlatform platform (settingsFolder);
    auto state = std::make_unique<MidiCntrState> (platform);

    state->programBanks[1]->setProgramName (instance, "Round " + juce::String (round) + " by " + juce::String (instance));
    state->setSetting (instance == 0 ? 44 : 46, round % 2 == 0 ? "1" : "0");
    state->portNames.set (instance, "Port " + juce::String (round));

    if (! signalFolder.getChildFile ("ready-" + juce::String (instance)).create().wasOk())
        return 1;

    if (! waitForFile (signalFolder.getChildFile ("go")))
        return 2;

    platform.slow = true;
    state->loadOrSavePorts (1);
    state.reset();
    return 0;
}
