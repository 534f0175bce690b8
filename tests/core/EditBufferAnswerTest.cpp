#include "core/ProgramFiles.h"
#include "core/VorlanAudioProcessor.h"
#include "model/ProgramRecord.h"
#include "tests/support/FakePorts.h"
#include "tests/support/FakeSynth.h"
#include "tests/support/HostAudioThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
using Bytes = FakeSynth::Bytes;
using Record = juce::Array<juce::uint8>;

// A plug-in in a host (a processor prepared at 48 kHz with the given latency) or with none (the
// controller state alone), its ports on a fake synthesizer. The window shows B:011, and the
// synthesizer holds that program edited: its edit buffer differs from every slot.
struct Rig
{
    Rig (bool withHost, int latencyMs)
        : processor (withHost ? std::make_unique<VorlanAudioProcessor> (platform) : nullptr),
          ownState (withHost ? nullptr : std::make_unique<MidiCntrState> (platform)),
          state (withHost ? processor->controllerState : *ownState)
    {
        openFakePorts (state, platform, true);
        state.latencyPreset = MidiCntrState::userPreset;
        state.userDelays[6] = latencyMs;

        if (processor != nullptr)
        {
            processor->setRateAndBufferSizeDetails (48000.0, 512);
            processor->prepareToPlay (48000.0, 512);
            run ({});
        }

        state.selectProgram (1, 10, true, true);
        synth.pump();
        synth.heard.clear();
    }

    // One block of host MIDI on the calling thread.
    void run (const std::vector<Bytes>& messages)
    {
        juce::AudioBuffer<float> audio (2, 512);
        audio.clear();
        juce::MidiBuffer midi;
        for (const auto& bytes : messages)
            midi.addEvent (bytes.data(), (int) bytes.size(), 0);
        processor->processBlock (audio, midi);
    }

    Record editBuffer() const
    {
        const StateLock::ScopedLockType sl (state.stateLock);
        return state.hostProgramStore->editBuffer;
    }

    // What the host reads of every program parameter, and what it would read with the record loaded.
    std::vector<float> hostValues() const
    {
        std::vector<float> values;
        for (int i = 0; i < 192; ++i)
            values.push_back (processor->getParameter (i));
        return values;
    }

    std::vector<float> hostValuesOf (const Record& record) const
    {
        std::vector<float> values;
        for (int i = 0; i < 192; ++i)
            values.push_back (state.rangeMax[i] > 0 ? (float) record[i] / (float) state.rangeMax[i] : 0.0f);
        return values;
    }

    Record slot (int bank, int program) const { return state.programBanks[bank]->getProgram (program); }

    // The bank and program the synthesizer ends on, hearing the cable in time order.
    std::pair<int, int> whereTheSynthesizerIs() const
    {
        auto cable = synth.heard;
        std::stable_sort (cable.begin(), cable.end(), [] (const auto& a, const auto& b) { return a.timeMs() < b.timeMs(); });
        std::pair<int, int> at { 1, 10 };
        for (const auto& sent : cable)
        {
            const auto& b = sent.bytes;
            if (b.size() == 3 && (b[0] & 0xF0) == 0xB0 && b[1] == 32)
                at.first = b[2];
            else if (b.size() == 2 && (b[0] & 0xF0) == 0xC0)
                at.second = b[1];
        }
        return at;
    }

    // True when the edit-buffer request went onto the cable before every selection.
    bool requestCameFirst() const
    {
        auto cable = synth.heard;
        std::stable_sort (cable.begin(), cable.end(), [] (const auto& a, const auto& b) { return a.timeMs() < b.timeMs(); });
        return ! cable.empty() && cable.front().bytes == Bytes { 0xF0, 0x01, 0x20, 0x01, 0x06, 0xF7 };
    }

    FakePlatform platform;
    std::unique_ptr<VorlanAudioProcessor> processor;
    std::unique_ptr<MidiCntrState> ownState;
    MidiCntrState& state;
    FakeSynth synth { platform.midi, "id1" };
};

Record dataOf (const std::array<juce::uint8, 192>& data)
{
    return { data.data(), (int) data.size() };
}

// A whole edit buffer the window sends, as a row picked with "Use Loaded Data" or a loaded file does.
void sendEditBufferFromTheWindow (Rig& rig, const Record& record)
{
    const StateLock::ScopedLockType sl (rig.state.stateLock);
    rig.state.loadEditBuffer (record);
    const auto dump = ProgramFiles::writeSingleProgram (record);
    rig.state.sendSysexBody ({ static_cast<const char*> (dump.getData()) + 4, dump.getSize() - 5 });
}

enum class Selection { hostProgramChange, hostProgramChangeLeftWaiting, hostBankSelect, bankPageRow, rowWithLoadedData };

const char* nameOf (Selection s)
{
    switch (s)
    {
        case Selection::hostProgramChange:            return "the host's program change 7";
        case Selection::hostProgramChangeLeftWaiting: return "the host's program change 7, left waiting by a block without the lock";
        case Selection::hostBankSelect:               return "the host's bank select 2";
        case Selection::bankPageRow:                  return "a bank-page row";
        case Selection::rowWithLoadedData:            return "a bank-page row with Use Loaded Data";
    }
    return "";
}

// A selection made with or without a host at a latency.
struct SelectionRow
{
    bool withHost;
    int latencyMs;
    Selection selection;

    std::string name() const
    {
        return std::string (nameOf (selection)) + (withHost ? ", latency " + std::to_string (latencyMs) + " ms" : ", no host");
    }
};
} // namespace

// Recv, then within a dump's wire time a selection from the host or the window, then the
// synthesizer's answer, which is its edit buffer from before the selection, and a copy of it (a
// doubling cable): neither is loaded. The plug-in, the host's parameters and the synthesizer all
// end on the selected program.
TEST (EditBufferAnswer, AnAnswerASelectionOvertookIsNotLoaded)
{
    const SelectionRow rows[] = {
        { true, 0, Selection::hostProgramChange },
        { true, 20, Selection::hostProgramChange },
        { true, 20, Selection::hostProgramChangeLeftWaiting },
        { true, 0, Selection::hostBankSelect },
        { true, 0, Selection::bankPageRow },
        { true, 20, Selection::bankPageRow },
        { false, 0, Selection::bankPageRow },
        { false, 0, Selection::rowWithLoadedData },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name());
        Rig rig (row.withHost, row.latencyMs);
        auto& state = rig.state;
        HostAudioThread audio;

        if (row.selection == Selection::hostProgramChangeLeftWaiting)
        {
            ASSERT_TRUE (audio.run ([&] { rig.run ({}); }));
        }

        state.requestEditBuffer();
        rig.platform.now += 5;

        const auto selected = row.selection == Selection::hostBankSelect ? std::make_pair (2, 10) : std::make_pair (1, 7);
        const auto expected = rig.slot (selected.first, selected.second);

        switch (row.selection)
        {
            case Selection::hostProgramChange:  rig.run ({ { 0xC0, 7 } }); break;
            case Selection::hostBankSelect:     rig.run ({ { 0xB0, 32, 2 } }); break;
            case Selection::bankPageRow:        state.selectProgram (1, 7, true, true); break;
            case Selection::rowWithLoadedData:  sendEditBufferFromTheWindow (rig, expected); break;
            case Selection::hostProgramChangeLeftWaiting:
            {
                // The thread that lets the lock go does the selection the block left waiting.
                const StateLock::ScopedLockType heldByAnotherThread (state.stateLock);
                ASSERT_TRUE (audio.run ([&] { rig.run ({ { 0xC0, 7 } }); })) << "the audio thread waited for the lock";
                break;
            }
        }

        rig.platform.now += 30;
        ASSERT_EQ (rig.synth.pump(), 1);
        ASSERT_TRUE (rig.requestCameFirst());

        for (const auto* arrival : { "the answer", "its copy" })
        {
            SCOPED_TRACE (arrival);
            if (std::string (arrival) == "its copy")
                rig.synth.deliver (FakeSynth::editBufferDump (rig.synth.editBuffer));

            EXPECT_EQ (rig.editBuffer(), expected);

            if (row.selection != Selection::rowWithLoadedData)
            {
                EXPECT_EQ (std::make_pair (state.currentBank.load(), state.currentProgram.load()), selected);
                EXPECT_EQ (rig.whereTheSynthesizerIs(), selected);
            }

            if (rig.processor != nullptr)
            {
                EXPECT_EQ (rig.hostValues(), rig.hostValuesOf (expected));
            }
        }
    }
}

// Edit-buffer dumps that no selection made stale are loaded: an answer with nothing between, a dump
// the synthesizer sends on its own, an answer after the synthesizer's own program change, the
// answers of a request made again after the selection, and dumps that come after the answer or
// after the wait for it.
TEST (EditBufferAnswer, ADumpNoSelectionOvertookIsLoaded)
{
    std::array<juce::uint8, 192> frontPanel {};
    for (size_t i = 0; i < frontPanel.size(); ++i)
        frontPanel[i] = (juce::uint8) (i * 7);

    const auto waitedOut = [] (Rig& rig)
    {
        rig.platform.now += EditBufferAnswers::answerWaitMs + (juce::uint32) rig.state.latencyDelay();
    };

    struct Row
    {
        const char* name;
        std::function<void (Rig&)> script;
        bool endsOnFrontPanelDump;
    };

    const Row rows[] = {
        { "an answer with nothing between",
          [] (Rig& rig) { rig.state.requestEditBuffer(); rig.synth.pump(); }, false },
        { "a dump with no request outstanding, just after a selection",
          [&] (Rig& rig) { rig.state.selectProgram (1, 7, true, true); rig.synth.deliver (FakeSynth::editBufferDump (frontPanel)); }, true },
        { "an answer after the synthesizer's own program change",
          [] (Rig& rig)
          {
              rig.state.requestEditBuffer();
              rig.synth.deliver ({ 0xC0, 7 });
              rig.synth.pump();
          }, false },
        { "the answers of a request made again after the selection",
          [] (Rig& rig)
          {
              rig.state.requestEditBuffer();
              rig.state.selectProgram (1, 7, true, true);
              rig.state.requestEditBuffer();
              rig.synth.pump();
          }, false },
        { "a front-panel dump after the answer and a selection",
          [&] (Rig& rig)
          {
              rig.state.requestEditBuffer();
              rig.synth.pump();
              rig.state.selectProgram (1, 7, true, true);
              rig.synth.deliver (FakeSynth::editBufferDump (frontPanel));
          }, true },
        { "a front-panel dump after a request that never got its answer",
          [&] (Rig& rig)
          {
              rig.synth.dropReplies = { 1 };
              rig.state.requestEditBuffer();
              rig.synth.pump();
              waitedOut (rig);
              rig.state.selectProgram (1, 7, true, true);
              rig.synth.deliver (FakeSynth::editBufferDump (frontPanel));
          }, true },
        { "a front-panel dump after the wait for a stale answer",
          [&] (Rig& rig)
          {
              rig.state.requestEditBuffer();
              rig.state.selectProgram (1, 7, true, true);
              rig.synth.pump();
              waitedOut (rig);
              rig.synth.deliver (FakeSynth::editBufferDump (frontPanel));
          }, true },
    };

    for (const auto withHost : { true, false })
    {
        for (const auto& row : rows)
        {
            SCOPED_TRACE (std::string (row.name) + (withHost ? ", latency 20 ms" : ", no host"));
            Rig rig (withHost, 20);
            row.script (rig);

            const auto expected = dataOf (row.endsOnFrontPanelDump ? frontPanel : rig.synth.editBuffer);
            EXPECT_EQ (ProgramRecord::slice (rig.editBuffer(), 0, 192), expected);
        }
    }
}

namespace
{
// What the host would be told now, as the processor's timer tells it: each value that loads
// changed, as the host then reads it.
std::vector<std::pair<int, float>> toldToTheHost (Rig& rig)
{
    std::vector<std::pair<int, float>> told;
    rig.state.pendingHostValues.take ([&] (int index) { told.emplace_back (index, rig.processor->getParameter (index)); });
    return told;
}

// The edit buffer the synthesizer ends with: the answer, with the parameter messages that reached
// it after the request on top.
Record whatTheSynthesizerEndsWith (const Rig& rig)
{
    auto cable = rig.synth.heard;
    std::stable_sort (cable.begin(), cable.end(), [] (const auto& a, const auto& b) { return a.timeMs() < b.timeMs(); });
    auto editBuffer = dataOf (rig.synth.editBuffer);
    bool requested = false;

    for (const auto& sent : cable)
    {
        const auto& b = sent.bytes;
        requested = requested || b == Bytes { 0xF0, 0x01, 0x20, 0x01, 0x06, 0xF7 };

        if (requested && b.size() == 9 && b[0] == 0xF0 && b[4] == 0x01)
            editBuffer.set (b[5], (juce::uint8) (b[6] + 16 * b[7]));
    }

    return editBuffer;
}

enum class Edit { hostAutomation, hostAutomationLeftWaiting, windowKnob };

const char* nameOf (Edit e)
{
    switch (e)
    {
        case Edit::hostAutomation:            return "the host's automation";
        case Edit::hostAutomationLeftWaiting: return "the host's automation, left waiting by a block without the lock";
        case Edit::windowKnob:                return "a knob of the window";
    }
    return "";
}
} // namespace

// Recv, then 5 to 30 ms later parameter 24 changes and goes to the synthesizer; then the answer,
// which holds the value from before, and a copy of it. The plug-in, the host and the synthesizer
// end on the new value, and the host is never told the answer's.
TEST (EditBufferAnswer, AnEditSentAfterTheRequestStaysOverItsAnswer)
{
    struct Row { int latencyMs; int afterMs; Edit edit; };
    const Row rows[] = {
        { 0, 5, Edit::hostAutomation },
        { 0, 30, Edit::windowKnob },
        { 20, 5, Edit::hostAutomation },
        { 20, 30, Edit::hostAutomationLeftWaiting },
        { 20, 10, Edit::windowKnob },
    };
    constexpr int index = 24;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string (nameOf (row.edit)) + " " + std::to_string (row.afterMs) + " ms after Recv, latency "
                      + std::to_string (row.latencyMs) + " ms");
        Rig rig (true, row.latencyMs);
        auto& state = rig.state;
        auto& processor = *rig.processor;
        HostAudioThread audio;
        const int maximum = state.rangeMax[index];
        const auto answered = (int) rig.synth.editBuffer[index];
        const auto edited = juce::jmin (maximum, answered) / 2;
        ASSERT_NE (edited, (int) rig.editBuffer()[index]);
        toldToTheHost (rig);

        if (row.edit == Edit::hostAutomationLeftWaiting)
        {
            ASSERT_TRUE (audio.run ([&] { rig.run ({}); }));
        }

        state.requestEditBuffer();
        rig.platform.now += (juce::uint32) row.afterMs;

        switch (row.edit)
        {
            case Edit::hostAutomation:
                processor.setParameter (index, (float) edited / (float) maximum);
                break;
            case Edit::windowKnob:
                processor.setParameterNotifyingHost (index, (float) edited / (float) maximum);
                break;
            case Edit::hostAutomationLeftWaiting:
            {
                // The thread that lets the lock go sends the value the host's block left waiting.
                const StateLock::ScopedLockType heldByAnotherThread (state.stateLock);
                ASSERT_TRUE (audio.run ([&] { processor.setParameter (index, (float) edited / (float) maximum); }))
                    << "the audio thread waited for the lock";
                break;
            }
        }

        ASSERT_EQ ((int) rig.editBuffer()[index], edited);
        toldToTheHost (rig);
        rig.platform.now += 30;
        ASSERT_EQ (rig.synth.pump(), 1);
        ASSERT_TRUE (rig.requestCameFirst());
        const auto expected = whatTheSynthesizerEndsWith (rig);
        ASSERT_EQ ((int) expected[index], edited) << "the parameter message went before the request";

        for (const auto* arrival : { "the answer", "its copy" })
        {
            SCOPED_TRACE (arrival);
            if (std::string (arrival) == "its copy")
                rig.synth.deliver (FakeSynth::editBufferDump (rig.synth.editBuffer));

            EXPECT_EQ (ProgramRecord::slice (rig.editBuffer(), 0, 192), expected);
            EXPECT_EQ (rig.hostValues(), rig.hostValuesOf (expected));

            for (const auto& [told, value] : toldToTheHost (rig))
                EXPECT_EQ (value, rig.hostValuesOf (expected)[(size_t) told]) << "the host was told parameter " << told;
        }
    }
}

// Recv, a selection, then Recv again: the first answer holds the edit buffer from before the
// selection and is dropped, with nothing loaded or told to the host; the second is loaded.
TEST (EditBufferAnswer, ASecondRequestDoesNotReviveAnAnswerASelectionOvertook)
{
    const SelectionRow rows[] = {
        { true, 0, Selection::hostProgramChange },
        { true, 20, Selection::hostProgramChange },
        { true, 0, Selection::hostBankSelect },
        { true, 20, Selection::hostBankSelect },
        { true, 20, Selection::bankPageRow },
        { false, 0, Selection::bankPageRow },
        { false, 0, Selection::rowWithLoadedData },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name());
        Rig rig (row.withHost, row.latencyMs);
        auto& state = rig.state;

        state.requestEditBuffer();
        rig.platform.now += 5;
        ASSERT_EQ (rig.synth.pump (0), 0);   // the first request reaches the synthesizer

        const auto selected = row.selection == Selection::hostBankSelect ? std::make_pair (2, 10) : std::make_pair (1, 7);
        const auto expected = rig.slot (selected.first, selected.second);

        switch (row.selection)
        {
            case Selection::hostProgramChange:  rig.run ({ { 0xC0, 7 } }); break;
            case Selection::hostBankSelect:     rig.run ({ { 0xB0, 32, 2 } }); break;
            case Selection::bankPageRow:        state.selectProgram (1, 7, true, true); break;
            case Selection::rowWithLoadedData:  sendEditBufferFromTheWindow (rig, expected); break;
            case Selection::hostProgramChangeLeftWaiting: FAIL() << "no row of this test"; break;
        }

        // The synthesizer now holds the selected program, and the second request finds it.
        std::copy_n (expected.begin(), 192, rig.synth.editBuffer.begin());
        rig.platform.now += 5;
        state.requestEditBuffer();

        if (rig.processor != nullptr)
            toldToTheHost (rig);

        rig.platform.now += 30;
        ASSERT_EQ (rig.synth.pump (1), 1);

        EXPECT_EQ (rig.editBuffer(), expected) << "the first answer was loaded";

        if (rig.processor != nullptr)
        {
            EXPECT_EQ (rig.hostValues(), rig.hostValuesOf (expected));
            EXPECT_TRUE (toldToTheHost (rig).empty()) << "the host was told the first answer's values";
        }

        ASSERT_EQ (rig.synth.pump(), 1);
        EXPECT_EQ (rig.editBuffer(), expected);

        if (row.selection != Selection::rowWithLoadedData)
        {
            EXPECT_EQ (std::make_pair (state.currentBank.load(), state.currentProgram.load()), selected);
        }
    }
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
