// What a host sees of the built plug-ins, loaded from their VST3 and LV2 bundles.
#include "core/ParameterNames.h"
#include "core/StateChunks.h"
#include "model/ParameterRanges.h"
#include "tests/support/FrameworkDisplay.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowPinger.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <map>
#include <mutex>
#include <thread>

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

// Our parameters' value texts in index order, as the host shows them.
std::vector<std::string> valueTexts (juce::AudioPluginInstance& plugin)
{
    std::vector<std::string> texts;
    for (int i = 0; i < numOurParameters; ++i)
        if (auto* parameter = parameterNamed (plugin, ParameterNames::nameOf (i)))
            texts.push_back ((ParameterNames::nameOf (i) + ": " + parameter->getCurrentValueAsText()).toStdString());
    return texts;
}

// The entries that differ, as "shown | expected", so that a failure names the parameters.
std::vector<std::string> differences (const std::vector<std::string>& shown, const std::vector<std::string>& expected)
{
    std::vector<std::string> result;
    for (size_t i = 0; i < juce::jmax (shown.size(), expected.size()); ++i)
    {
        const auto a = i < shown.size() ? shown[i] : "-";
        const auto b = i < expected.size() ? expected[i] : "-";
        if (a != b)
            result.push_back (a + " | " + b);
    }
    return result;
}

// Lets the host and the plug-in exchange what they queue: a few blocks and the message loop, then
// more of them until the condition holds (however slow the machine).
::testing::AssertionResult settle (juce::AudioPluginInstance& plugin, const std::function<bool()>& condition,
                                   const juce::String& awaited, int rounds = 3)
{
    for (int i = 0; i < rounds; ++i)
    {
        processBlocks (plugin, 1);
        pumpMessages (10);
    }
    return pumpUntil ([&]
                      {
                          processBlocks (plugin, 1);
                          return condition();
                      },
                      awaited);
}

// Our own chunk inside a host's saved state: VST3 hosts keep the component state as base64 in an
// XML element, LV2 hosts as a base64 string property of a Turtle document.
juce::Range<int> lv2ChunkText (const juce::String& state)
{
    const auto property = state.indexOf (":StateString>");
    const auto start = state.indexOfChar (property, '"') + 1;
    return { start, state.indexOfChar (start, '"') };
}

juce::MemoryBlock ourChunk (bool lv2, const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock chunk;

    if (lv2)
    {
        const auto state = hostState.toString();
        const auto text = lv2ChunkText (state);
        chunk.fromBase64Encoding (state.substring (text.getStart(), text.getEnd()));
    }
    else if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
    {
        if (auto* component = xml->getChildByName ("IComponent"))
            chunk.fromBase64Encoding (component->getAllSubText());
    }

    return chunk;
}

juce::MemoryBlock withOurChunk (bool lv2, const juce::MemoryBlock& hostState, const juce::MemoryBlock& chunk)
{
    juce::MemoryBlock result;

    if (lv2)
    {
        const auto state = hostState.toString();
        const auto text = lv2ChunkText (state);
        const auto rewritten = state.replaceSection (text.getStart(), text.getLength(), chunk.toBase64Encoding());
        result.append (rewritten.toRawUTF8(), rewritten.getNumBytesAsUTF8());
    }
    else if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
    {
        if (auto* component = xml->getChildByName ("IComponent"))
        {
            component->deleteAllTextElements();
            component->addTextElement (chunk.toBase64Encoding());
        }
        juce::AudioProcessor::copyXmlToBinary (*xml, result);
    }

    return result;
}

// The plug-in's own edit buffer, read from the edit section of the state it gives the host.
std::vector<int> editBufferValues (bool lv2, juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock saved;
    plugin.getStateInformation (saved);
    const auto chunk = ourChunk (lv2, saved);
    constexpr auto start = StateChunks::bankChunkSize + StateChunks::editSectionTagSize + 4 + 1;

    std::vector<int> values;
    for (int i = 0; i < numOurParameters && start + i < (int) chunk.getSize(); ++i)
        values.push_back ((juce::uint8) chunk[start + i]);
    return values;
}

// Our parameters in index order (two share a name), as the host lists them.
std::vector<juce::AudioProcessorParameter*> ourParameters (juce::AudioPluginInstance& plugin)
{
    juce::StringArray ourNames;
    for (int i = 0; i < numOurParameters; ++i)
        ourNames.add (ParameterNames::nameOf (i));

    std::vector<juce::AudioProcessorParameter*> ours;
    for (auto* parameter : plugin.getParameters())
        if (ourNames.contains (parameter->getName (100)))
            ours.push_back (parameter);
    return ours;
}

// Host parameters whose value the host reads otherwise than the plug-in holds it, as
// "name: host value | plug-in value".
std::vector<std::string> staleHostValues (bool lv2, juce::AudioPluginInstance& plugin)
{
    const auto held = editBufferValues (lv2, plugin);
    const auto parameters = ourParameters (plugin);
    std::vector<std::string> stale;

    for (int i = 0; i < numOurParameters; ++i)
    {
        auto* parameter = (size_t) i < parameters.size() ? parameters[(size_t) i] : nullptr;
        const auto maximum = ParameterRanges::maximumOf (i);
        const auto value = (size_t) i < held.size() ? held[(size_t) i] : -1;
        const auto read = parameter != nullptr ? (int) std::lround (parameter->getValue() * maximum) : -1;

        if (read != value)
            stale.push_back ((ParameterNames::nameOf (i) + ": " + juce::String (read) + " | " + juce::String (value)).toStdString());
    }

    return stale;
}

// Host MIDI that selects a slot of a bank on channel 1.
juce::MidiBuffer bankAndProgram (int bank, int program)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 32, bank), 0);
    midi.addEvent (juce::MidiMessage::programChange (1, program), 1);
    return midi;
}

// The host reads every value the plug-in holds.
bool hostReadsEveryValue (bool lv2, juce::AudioPluginInstance& plugin)
{
    return staleHostValues (lv2, plugin).empty();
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

    std::unique_ptr<juce::AudioPluginInstance> loadFresh()
    {
        auto instance = load (GetParam());
        if (instance != nullptr)
            prepareStereo (*instance);
        return instance;
    }

    // Edits three parameters, a program parameter of each kind and a sequencer step, and waits
    // until the plug-in holds them.
    void editSound()
    {
        const auto before = editBufferValues (isLv2(), *plugin);
        const auto indexOf = [] (const juce::String& name)
        {
            for (int i = 0; i < numOurParameters; ++i)
                if (ParameterNames::nameOf (i) == name)
                    return (size_t) i;
            return (size_t) numOurParameters;
        };
        const size_t edited[] { indexOf ("OCS1 Level"), indexOf ("Tempo"), 150 };

        parameterNamed (*plugin, "OCS1 Level")->setValue (0.25f);
        parameterNamed (*plugin, "Tempo")->setValue (30.0f / 250.0f);
        parameterNamed (*plugin, ParameterNames::nameOf (150))->setValue (1.0f);
        EXPECT_TRUE (settle (*plugin, [&]
                             {
                                 const auto now = editBufferValues (isLv2(), *plugin);
                                 return std::all_of (std::begin (edited), std::end (edited), [&] (size_t i)
                                                     { return i < now.size() && now[i] != before[i]; });
                             },
                             "the plug-in to hold the three edits"));
    }

    // The plug-in's editor on the desktop, in a window of the host's, and the plug-in's own window
    // inside it once the host's has taken its size; a failure leaves the window null.
    struct ShownEditor
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        void* window = nullptr;
    };

    ShownEditor showEditor()
    {
        ShownEditor shown { std::unique_ptr<juce::AudioProcessorEditor> (plugin->createEditor()) };
        auto& editor = shown.editor;
        if (editor == nullptr)
            return shown;
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        void* window = nullptr;
        if (pumpUntil ([&]
                       {
                           if (editor->isShowing())
                               window = WindowPinger::windowOfAnotherClientIn (editor->getPeer()->getNativeHandle());
                           if (window == nullptr || WindowPinger::fitsItsParent (window))
                               return window != nullptr;
                           // The host's framework fits its window to the plug-in's as it hears of it.
                           frameworkdisplay::handleEverythingSent();
                           return false;
                       },
                       "the plug-in's window inside the host's, which has taken its size"))
            shown.window = window;
        return shown;
    }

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

    // Our order in both: LV2 hosts order by identifier, and ours sort in index order.
    EXPECT_EQ (shown, ourNames);
    if (isLv2())
    {
        EXPECT_EQ (others, juce::StringArray ("Bypass"));
    }
}

TEST_P (PluginInHost, OffersTheHostProgramStoreAsPrograms)
{
    ASSERT_EQ (plugin->getNumPrograms(), 128);
    EXPECT_TRUE (plugin->getProgramName (0).startsWith ("Untitled"));
    EXPECT_TRUE (plugin->getProgramName (127).startsWith ("Untitled"));
}

TEST_P (PluginInHost, AFreshInstanceHoldsItsDeclaredDefaults)
{
    const auto atDefault = [this] (int i)
    {
        auto* parameter = parameterNamed (*plugin, ParameterNames::nameOf (i));
        return parameter != nullptr && std::abs (parameter->getDefaultValue() - parameter->getValue()) <= 1.0e-4f;
    };
    EXPECT_TRUE (settle (*plugin, [&]
                         {
                             for (int i = 0; i < numOurParameters; ++i)
                                 if (! atDefault (i))
                                     return false;
                             return true;
                         },
                         "every value at its default"));
    int nonZero = 0;

    for (int i = 0; i < numOurParameters; ++i)
    {
        auto* parameter = parameterNamed (*plugin, ParameterNames::nameOf (i));
        ASSERT_NE (parameter, nullptr) << i;
        EXPECT_NEAR (parameter->getDefaultValue(), parameter->getValue(), 1.0e-4f) << parameter->getName (100);
        nonZero += parameter->getDefaultValue() > 0.0f ? 1 : 0;
    }

    EXPECT_GT (nonZero, 40);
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

TEST_P (PluginInHost, EditsSurviveASaveAndReopenInAFreshInstance)
{
    const auto initial = valueTexts (*plugin);
    editSound();
    const auto edited = valueTexts (*plugin);
    ASSERT_EQ (edited.size(), (size_t) numOurParameters);
    ASSERT_NE (edited, initial);

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);

    auto reopened = loadFresh();
    ASSERT_NE (reopened, nullptr);
    EXPECT_EQ (differences (valueTexts (*reopened), initial), std::vector<std::string>());

    reopened->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_TRUE (settle (*reopened, [&] { return valueTexts (*reopened) == edited; }, "the restored values"));
    EXPECT_EQ (differences (valueTexts (*reopened), edited), std::vector<std::string>());
}

TEST_P (PluginInHost, EditsSurviveWhenTheHostWritesItsValuesBeforeTheRestore)
{
    editSound();
    const auto edited = valueTexts (*plugin);
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);

    auto reopened = loadFresh();
    ASSERT_NE (reopened, nullptr);

    // What a host may hold for our parameters before it hands the plug-in its state: the defaults
    // and a value of its own.
    for (auto* parameter : reopened->getParameters())
        parameter->setValue (parameter->getDefaultValue());
    parameterNamed (*reopened, "OCS1 Level")->setValue (0.9f);

    reopened->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_TRUE (settle (*reopened, [&] { return valueTexts (*reopened) == edited; }, "the restored values"));
    EXPECT_EQ (differences (valueTexts (*reopened), edited), std::vector<std::string>());
}

TEST_P (PluginInHost, ARenamedProgramShowsItsNameAfterARestore)
{
    // LV2 hosts take program names from the bundle's preset files, which never change.
    if (isLv2())
        GTEST_SKIP();

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    auto chunk = ourChunk (isLv2(), saved);
    ASSERT_GT (chunk.getSize(), 27u + 208u * 6u);
    chunk.copyFrom ("Renamed ", 27 + 208 * 5 + 192, 8);

    const auto renamed = withOurChunk (isLv2(), saved, chunk);
    plugin->setStateInformation (renamed.getData(), (int) renamed.getSize());
    EXPECT_TRUE (settle (*plugin, [this] { return plugin->getProgramName (5).startsWith ("Renamed"); }, "the restored name"));
    EXPECT_EQ (plugin->getProgramName (5), "Renamed         ");
    EXPECT_EQ (plugin->getProgramName (4), "Untitled        ");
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

    // Random, cut and corrupted chunks of ours, wrapped the way this format's host wraps real
    // state, so that they reach our own reader.
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    const auto real = ourChunk (isLv2(), saved);
    ASSERT_GT (real.getSize(), 26651u);

    for (int run = 0; run < 40; ++run)
    {
        juce::MemoryBlock chunk;
        if (run % 3 == 0)
        {
            chunk.setSize ((size_t) random.nextInt (30000));
            random.fillBitsRandomly (chunk.getData(), chunk.getSize());
        }
        else
        {
            chunk = real;
            if (run % 3 == 1)
                chunk.setSize ((size_t) random.nextInt ((int) real.getSize()));
            for (int n = random.nextInt (50); --n >= 0 && chunk.getSize() > 0;)
                chunk[random.nextInt ((int) chunk.getSize())] = (char) random.nextInt (256);
        }

        const auto wrapped = withOurChunk (isLv2(), saved, chunk);
        plugin->setStateInformation (wrapped.getData(), (int) wrapped.getSize());
        processBlocks (*plugin, 1);
    }

    pumpMessages (10);   // nothing is to come of the messages: every value stays in range
    for (auto* parameter : plugin->getParameters())
        EXPECT_LE (parameter->getValue(), 1.0f) << parameter->getName (100);

    processBlocks (*plugin, 2);
    EXPECT_EQ (plugin->getNumPrograms(), 128);
    EXPECT_GE (plugin->getParameters().size(), numOurParameters);
}

TEST_P (PluginInHost, AfterAHostProgramChangeTheHostReadsEveryValueThePluginHolds)
{
    const auto held = [this] { return editBufferValues (isLv2(), *plugin); };
    const auto loaded = [&] (const std::vector<int>& before)
    {
        return held() != before && hostReadsEveryValue (isLv2(), *plugin);
    };

    // Program 77 of bank C, and an edit buffer that differs from it in every value.
    const auto initial = held();
    auto midi = bankAndProgram (2, 77);
    processBlocks (*plugin, 1, &midi);
    ASSERT_TRUE (settle (*plugin, [&] { return loaded (initial); }, "program C:77 loaded and told to the host", 10));
    const auto program = held();
    ASSERT_EQ (program.size(), (size_t) numOurParameters);

    midi = bankAndProgram (2, 76);
    processBlocks (*plugin, 1, &midi);
    ASSERT_TRUE (settle (*plugin, [&] { return loaded (program); }, "program C:76 loaded and told to the host", 10));
    const auto parameters = ourParameters (*plugin);
    ASSERT_EQ (parameters.size(), (size_t) numOurParameters);
    for (int i = 0; i < numOurParameters; ++i)
    {
        parameters[(size_t) i]->setValue (program[(size_t) i] > 0 ? 0.0f : 1.0f);
        if (i % 32 == 31)
            processBlocks (*plugin, 1);
    }
    const auto differsEverywhere = [&]
    {
        const auto now = held();
        for (int i = 0; i < numOurParameters; ++i)
            if (ParameterRanges::maximumOf (i) > 0 && now[(size_t) i] == program[(size_t) i])
                return false;
        return true;
    };
    EXPECT_TRUE (settle (*plugin, differsEverywhere, "the host's values to reach the edit buffer", 10));

    const auto before = held();
    for (int i = 0; i < numOurParameters; ++i)
    {
        if (ParameterRanges::maximumOf (i) > 0)
        {
            ASSERT_NE (before[(size_t) i], program[(size_t) i]) << i;
        }
    }

    midi = bankAndProgram (2, 77);
    processBlocks (*plugin, 1, &midi);
    EXPECT_TRUE (settle (*plugin, [&] { return loaded (before); }, "program C:77 loaded again and told to the host", 10));

    EXPECT_EQ (editBufferValues (isLv2(), *plugin), program);
    EXPECT_EQ (staleHostValues (isLv2(), *plugin), std::vector<std::string>());
}

TEST_P (PluginInHost, AfterAHostProgramChoiceTheHostReadsEveryValueThePluginHolds)
{
    // LV2 hosts take programs from the bundle's preset files.
    if (isLv2())
        GTEST_SKIP();

    // Host program 5 differs from the edit buffer in every value.
    ASSERT_TRUE (settle (*plugin, [this] { return hostReadsEveryValue (isLv2(), *plugin); }, "the host to read every value"));
    const auto held = editBufferValues (isLv2(), *plugin);
    ASSERT_EQ (held.size(), (size_t) numOurParameters);
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    auto chunk = ourChunk (isLv2(), saved);
    for (int i = 0; i < numOurParameters; ++i)
        chunk[StateChunks::bankHeaderSize + 208 * 5 + i] = (char) ((held[(size_t) i] + 1) % (ParameterRanges::maximumOf (i) + 1));
    const auto changed = withOurChunk (isLv2(), saved, chunk);
    plugin->setStateInformation (changed.getData(), (int) changed.getSize());
    ASSERT_TRUE (settle (*plugin, [this] { return hostReadsEveryValue (isLv2(), *plugin); }, "the host to read every restored value", 10));

    plugin->setCurrentProgram (5);
    EXPECT_TRUE (settle (*plugin, [&] { return editBufferValues (isLv2(), *plugin) != held && hostReadsEveryValue (isLv2(), *plugin); },
                         "host program 5 loaded and told to the host", 10));

    EXPECT_NE (editBufferValues (isLv2(), *plugin), held);
    EXPECT_EQ (staleHostValues (isLv2(), *plugin), std::vector<std::string>());
}

// A window manager's ping that the plug-in's own tooltip and global-mouse timers take in is answered
// at once in the host: while another client holds the server, their round trips wait, and take the
// ping in with their answers when it lets go.
TEST_P (PluginInHost, ItsWindowAnswersAPingItsOwnTimersTakeIn)
{
    auto [editor, window] = showEditor();
    ASSERT_NE (window, nullptr) << "the plug-in's window never came inside the host's";
    ASSERT_TRUE (frameworkdisplay::movePointerOff (*editor->getPeer()));
    WindowPinger pinger (window);
    ASSERT_TRUE (pinger.isReady()) << "the X server does not record";

    for (unsigned long stamp = 1; stamp <= 5; ++stamp)
    {
        SCOPED_TRACE ("ping " + std::to_string (stamp));
        // Held longer than either timer's period, so that one of them reads meanwhile.
        auto held = std::async (std::launch::async, [&pinger, stamp] { pinger.pingWhileHoldingTheServer (stamp, 300); });
        const auto released = [&held] { return held.wait_for (std::chrono::seconds (0)) == std::future_status::ready; };
        EXPECT_TRUE (pumpUntil ([&] { return released() && pinger.answered (stamp); }, "the ping's answer"));
        held.wait();
    }
}

namespace
{
// Every X error that the process's connections but one meet, by kind and request: the framework's
// own handlers, the host's and the plug-in's, pass them over in silence, where a host of another
// toolkit may end the process. A server with no window manager lacks some atoms the framework reads
// windows' state by; its reads of those (a property named None) are left out.
class XErrorsSeen
{
public:
    explicit XErrorsSeen (::Display* exempted)
    {
        exempt = exempted;
        const std::lock_guard<std::mutex> lock (mutex);
        errors.clear();
    }
    ~XErrorsSeen()
    {
        if (listening)
            XSetErrorHandler (previous);
    }

    // Takes the process's errors (again): the plug-in's framework sets its own handler as it makes
    // its display, and puts back the one it found as it lets the display go.
    void listen()
    {
        if (const auto found = XSetErrorHandler (count); ! listening)
            previous = found;
        listening = true;
    }

    static std::string list()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        std::string text;
        for (const auto& [what, times] : errors)
            text += what + ": " + std::to_string (times) + " times\n";
        return text;
    }

private:
    static int count (::Display* display, XErrorEvent* error)
    {
        const auto atomThatIsNot = error->error_code == BadAtom && error->request_code == X_GetProperty
                                && error->resourceid == None;
        if (display != exempt && ! atomThatIsNot)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            ++errors["error " + std::to_string (error->error_code) + " of request " + std::to_string (error->request_code)];
        }
        return 0;
    }

    static inline ::Display* exempt = nullptr;
    static inline std::mutex mutex;
    static inline std::map<std::string, int> errors;
    XErrorHandler previous = nullptr;
    bool listening = false;
};

// A user's pointer sweeping over a part of the screen, from a connection of its own, until told.
class PointerSweep
{
public:
    explicit PointerSweep (juce::Rectangle<int> area) : display (XOpenDisplay (nullptr))
    {
        if (display != nullptr)
            thread = std::thread ([this, area] { sweep (area); });
    }

    ~PointerSweep()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
        if (display != nullptr)
            XCloseDisplay (display);
    }

    ::Display* connection() const { return display; }
    int moves() const { return moved; }

private:
    void sweep (juce::Rectangle<int> area)
    {
        for (int step = 0; ! stop; ++step)
        {
            const auto x = area.getX() + (step * 37) % juce::jmax (1, area.getWidth());
            const auto y = area.getY() + (step * 23) % juce::jmax (1, area.getHeight());
            XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
            XSync (display, False);
            ++moved;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    ::Display* display;
    std::atomic<bool> stop { false };
    std::atomic<int> moved { 0 };
    std::thread thread;
};
} // namespace

// A host opens and closes the plug-in's window again and again while the pointer moves over it, so
// that X events wait to be handled as the window goes: nothing of the plug-in's runs on what its
// window left behind, and nothing it asks the X server meets an error, in the plug-in or the host.
TEST_P (PluginInHost, ClosingItsWindowWhileXEventsArriveLeavesTheHostNoXError)
{
    PointerSweep pointer ({ 0, 0, 1000, 700 });
    ASSERT_NE (pointer.connection(), nullptr) << "no X server";
    XErrorsSeen seen (pointer.connection());

    for (int round = 0; round < 40; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        auto [editor, window] = showEditor();
        ASSERT_NE (window, nullptr) << "the plug-in's window never came inside the host's";
        // The framework's own hosting resizes around the plug-in's window by a message that must
        // not outlive the window it resizes: it is let through before the host closes.
        ASSERT_TRUE (frameworkdisplay::takeEverythingSent());
        seen.listen();
        const auto movesBefore = pointer.moves();
        ASSERT_TRUE (pumpUntil ([&] { return pointer.moves() > movesBefore + 10; }, "the pointer to move over the window"));
        editor.reset();
        ASSERT_TRUE (pumpUntilDelivered());
    }

    EXPECT_EQ (XErrorsSeen::list(), "");
}

INSTANTIATE_TEST_SUITE_P (Bundles, PluginInHost, ::testing::ValuesIn (bundles), bundleName);
