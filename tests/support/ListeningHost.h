#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <mutex>
#include <utility>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

// A host's own idea of a processor's parameters and current program, as a host gets it: the
// values it writes, the values it is told of (on whichever thread the processor tells it), and
// what it reads itself on its audio thread; each parameter holds whichever came last. Told of a
// program change, it reads the current program, as hosts do. Told values wait to be read again
// after the next block on the audio thread, as an LV2 host reads them.
class ListeningHost final : public juce::AudioProcessorListener
{
public:
    static constexpr int numParameters = 192;

    explicit ListeningHost (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~ListeningHost() override { processor.removeListener (this); }

    // The host writes a value, and calls the processor with it on the calling thread.
    void write (int index, float value)
    {
        keep (index, value);
        processor.setParameter (index, value);
    }

    // The host selects a program.
    void selectProgram (int index)
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            program = index;
        }
        processor.setCurrentProgram (index);
    }

    // Audio thread: the host reads a parameter, or every parameter it was told of since the last
    // read, or the current program.
    void read (int index) { keep (index, processor.getParameter (index)); }

    void readToldValues()
    {
        for (int index = 0; index < numParameters; ++index)
            if (takeTold (index))
                read (index);
    }

    void readProgram()
    {
        const auto current = processor.getCurrentProgram();
        const std::lock_guard<std::mutex> guard (mutex);
        program = current;
    }

    float value (int index) const { const std::lock_guard<std::mutex> guard (mutex); return values[(size_t) index]; }
    int currentProgram() const { const std::lock_guard<std::mutex> guard (mutex); return program; }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override
    {
        if (! juce::isPositiveAndBelow (index, numParameters))
            return;

        const std::lock_guard<std::mutex> guard (mutex);
        values[(size_t) index] = newValue;
        told[(size_t) index] = true;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.programChanged)
            readProgram();
    }

private:
    void keep (int index, float newValue)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        values[(size_t) index] = newValue;
    }

    bool takeTold (int index)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return std::exchange (told[(size_t) index], false);
    }

    juce::AudioProcessor& processor;
    mutable std::mutex mutex;
    std::array<float, numParameters> values {};
    std::array<bool, numParameters> told {};
    int program = 0;
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
