// What a host sees of the built plug-ins, loaded from their VST3 and LV2 bundles.
#include "core/ParameterNames.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

namespace
{
struct Bundle
{
    const char* format;
    const char* path;
    const char* name;
};

const Bundle bundles[] {
    { "VST3", VORLAN_FULL_VST3, "Vorlan Viroduv" },
    { "VST3", VORLAN_CONTROL_VST3, "Vorlan Viroduv Control" },
    { "LV2", VORLAN_FULL_LV2, "Vorlan Viroduv" },
    { "LV2", VORLAN_CONTROL_LV2, "Vorlan Viroduv Control" },
};

constexpr int numOurParameters = 192;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

juce::AudioPluginFormatManager& formats()
{
    static juce::AudioPluginFormatManager manager;

    if (manager.getNumFormats() == 0)
        manager.addDefaultFormats();

    return manager;
}

juce::AudioPluginFormat* formatNamed (const juce::String& name)
{
    for (auto* format : formats().getFormats())
        if (format->getName() == name)
            return format;

    return nullptr;
}

std::unique_ptr<juce::AudioPluginInstance> load (const Bundle& bundle)
{
    auto* format = formatNamed (bundle.format);
    if (format == nullptr)
        return nullptr;

    juce::StringArray identifiers { bundle.path };
    if (juce::String (bundle.format) == "LV2")
        identifiers = format->searchPathsForPlugins (juce::FileSearchPath (bundle.path), true);

    juce::OwnedArray<juce::PluginDescription> found;
    for (const auto& identifier : identifiers)
        format->findAllTypesForFile (found, identifier);

    for (auto* description : found)
    {
        if (description->name == bundle.name)
        {
            juce::String error;
            auto instance = formats().createPluginInstance (*description, sampleRate, blockSize, error);
            EXPECT_TRUE (error.isEmpty()) << error;
            return instance;
        }
    }

    return nullptr;
}

void prepareStereo (juce::AudioPluginInstance& plugin)
{
    plugin.enableAllBuses();
    auto layout = plugin.getBusesLayout();
    for (auto& bus : layout.inputBuses)
        bus = juce::AudioChannelSet::stereo();
    for (auto& bus : layout.outputBuses)
        bus = juce::AudioChannelSet::stereo();
    plugin.setBusesLayout (layout);
    plugin.prepareToPlay (sampleRate, blockSize);
}

void processBlocks (juce::AudioPluginInstance& plugin, int count, juce::MidiBuffer* midiIn = nullptr)
{
    juce::AudioBuffer<float> audio (juce::jmax (2, plugin.getTotalNumOutputChannels()), blockSize);

    for (int i = 0; i < count; ++i)
    {
        audio.clear();
        juce::MidiBuffer midi;
        if (midiIn != nullptr)
            midi = *midiIn;
        plugin.processBlock (audio, midi);
    }
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (100) == name)
            return parameter;

    return nullptr;
}

class PluginInHost : public ::testing::TestWithParam<Bundle>
{
protected:
    void SetUp() override
    {
        plugin = load (GetParam());
        ASSERT_NE (plugin, nullptr) << "could not load " << GetParam().path;
        prepareStereo (*plugin);
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
        plugin.reset();
    }

    bool isLv2() const { return juce::String (GetParam().format) == "LV2"; }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

void PrintTo (const Bundle& bundle, std::ostream* out)
{
    *out << bundle.format << " " << bundle.name;
}

std::string bundleName (const ::testing::TestParamInfo<Bundle>& info)
{
    return (juce::String (info.param.format) + "_" + juce::String (info.param.name).removeCharacters (" "))
        .toStdString();
}
}

TEST_P (PluginInHost, ShowsOurParametersAndNoOthersOfOurs)
{
    juce::StringArray ourNames;
    for (int i = 0; i < numOurParameters; ++i)
        ourNames.add (ParameterNames::nameOf (i));

    // VST3 keeps our order; LV2 lists parameters in its own order, after its bypass.
    juce::StringArray shown, others;
    for (auto* parameter : plugin->getParameters())
    {
        const auto name = parameter->getName (100);
        if (ourNames.contains (name))
        {
            shown.add (name);
            EXPECT_TRUE (parameter->isAutomatable()) << name;
        }
        else
        {
            others.add (name);
            EXPECT_FALSE (name.startsWith ("MIDI CC") && parameter->isAutomatable()) << name;
        }
    }

    if (! isLv2())
    {
        EXPECT_EQ (shown, ourNames);
        return;
    }

    shown.sort (false);
    ourNames.sort (false);
    EXPECT_EQ (shown, ourNames);
    EXPECT_EQ (others, juce::StringArray ("Bypass"));
}

TEST_P (PluginInHost, OffersTheHostProgramStoreAsPrograms)
{
    ASSERT_EQ (plugin->getNumPrograms(), 128);
    EXPECT_TRUE (plugin->getProgramName (0).startsWith ("Untitled"));
    EXPECT_TRUE (plugin->getProgramName (127).startsWith ("Untitled"));
}

TEST_P (PluginInHost, AutomationReachesTheValueText)
{
    auto* tempo = parameterNamed (*plugin, "Tempo");
    ASSERT_NE (tempo, nullptr);
    tempo->setValue (30.0f / 250.0f);
    processBlocks (*plugin, 2);

    EXPECT_NEAR (tempo->getValue(), 30.0f / 250.0f, 1.0e-4f);

    // An LV2 host formats values itself; VST3 asks the plug-in.
    if (! isLv2())
    {
        EXPECT_EQ (tempo->getCurrentValueAsText(), "30 BPM");
    }
}

TEST_P (PluginInHost, ProjectStateSurvivesASaveAndReopen)
{
    parameterNamed (*plugin, "OCS1 Level")->setValue (0.25f);
    processBlocks (*plugin, 1);

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    ASSERT_GT (saved.getSize(), 0u);

    auto reopened = load (GetParam());
    ASSERT_NE (reopened, nullptr);
    prepareStereo (*reopened);
    reopened->setStateInformation (saved.getData(), (int) saved.getSize());

    juce::MemoryBlock again;
    reopened->getStateInformation (again);
    EXPECT_EQ (again, saved);
    EXPECT_EQ (reopened->getProgramName (5), plugin->getProgramName (5));
}

TEST_P (PluginInHost, PassesInputAudioThroughUnchanged)
{
    const auto channels = plugin->getTotalNumInputChannels();
    ASSERT_EQ (channels, 2);
    ASSERT_EQ (plugin->getTotalNumOutputChannels(), 2);

    juce::AudioBuffer<float> audio (2, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            audio.setSample (ch, i, std::sin ((float) i * 0.01f + (float) ch));

    const auto input = audio;
    juce::MidiBuffer midi;
    plugin->processBlock (audio, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_FLOAT_EQ (audio.getSample (ch, i), input.getSample (ch, i)) << ch << " " << i;
}

TEST_P (PluginInHost, SurvivesRandomMidiAndRandomState)
{
    juce::Random random (1234);

    for (int block = 0; block < 50; ++block)
    {
        juce::MidiBuffer midi;
        for (int n = random.nextInt (20); --n >= 0;)
        {
            juce::uint8 bytes[3] { (juce::uint8) (0x80 + random.nextInt (0x70)), (juce::uint8) random.nextInt (128),
                                   (juce::uint8) random.nextInt (128) };
            midi.addEvent (bytes, 3, random.nextInt (blockSize));
        }
        juce::uint8 sysex[64] { 0xf0 };
        for (int i = 1; i < 63; ++i)
            sysex[i] = (juce::uint8) random.nextInt (128);
        sysex[63] = 0xf7;
        midi.addEvent (sysex, 2 + random.nextInt (62), 0);
        processBlocks (*plugin, 1, &midi);
    }

    for (int run = 0; run < 30; ++run)
    {
        juce::MemoryBlock blob ((size_t) random.nextInt (30000));
        random.fillBitsRandomly (blob.getData(), blob.getSize());
        plugin->setStateInformation (blob.getData(), (int) blob.getSize());
    }

    processBlocks (*plugin, 2);
    EXPECT_EQ (plugin->getNumPrograms(), 128);
    EXPECT_GE (plugin->getParameters().size(), numOurParameters);
}

INSTANTIATE_TEST_SUITE_P (Bundles, PluginInHost, ::testing::ValuesIn (bundles), bundleName);
