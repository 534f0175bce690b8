#include "core/VorlanAudioProcessor.h"
#include "model/ProgramRecord.h"
#include "tests/support/EditorOnDesktop.h"
#include "tests/support/FakePorts.h"
#include "tests/support/FakeSynth.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/WindowClick.h"
#include "window/VorlanAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using Record = juce::Array<juce::uint8>;

// The plug-in's window on the desktop, its ports on a fake synthesizer, the host listening.
struct RecvWindow
{
    RecvWindow()
    {
        state.aboutShown = true;
        openFakePorts (state, platform, true);
        editor = showEditorOnDesktop (processor);
        synth.pump();   // the window's own request for the global values
        synth.heard.clear();
    }

    ~RecvWindow()
    {
        // What the closing window posted is delivered before the processor it reaches goes.
        editor.reset();
        EXPECT_TRUE (pumpUntilDelivered());
    }

    MainComp& main() const { return *editor->getMainComp(); }

    // A user's click on Recv; the request is on the cable, its answer on the way.
    void clickRecv()
    {
        auto& recv = *main().appBar->recvButton;
        const auto centre = windowclick::centreOf (*editor, recv);
        ASSERT_TRUE (windowclick::isUnder (*editor, centre, &recv));
        const auto requests = synth.requests.size();
        windowclick::click (*editor, centre);
        ASSERT_EQ (synth.pump (0), 0);
        ASSERT_EQ (synth.requests.size(), requests + 1) << "Recv sent no request";
    }

    // Every value the host was told since the log had `from` entries, but those of the probe.
    juce::StringArray toldSince (int from) const
    {
        juce::StringArray told;
        for (int i = from; i < host.log.size(); ++i)
            if (host.log[i].startsWith ("value ") && ! host.log[i].startsWith ("value " + juce::String (probe) + " "))
                told.add (host.log[i]);
        return told;
    }

    // The processor's timer has told the host whatever loads left waiting for it.
    ::testing::AssertionResult hostToldWhatWaits()
    {
        const auto heard = host.count ("value " + juce::String (probe) + " ");
        state.pendingHostValues.mark (probe);
        return pumpUntil ([&] { return host.count ("value " + juce::String (probe) + " ") > heard; },
                          "the host to be told the values that wait");
    }

    // The values the window's controls show, and those of a record.
    std::vector<int> shown() const
    {
        main().handleEventsNow();
        std::vector<int> values;
        for (auto* control : main().editorPanel->controlSet.paramControls)
            values.push_back (control->currentValue);
        return values;
    }

    std::vector<int> shownOf (const Record& record) const
    {
        std::vector<int> values;
        for (auto* control : main().editorPanel->controlSet.paramControls)
            values.push_back (record[control->paramId]);
        return values;
    }

    Record editBuffer() const
    {
        const StateLock::ScopedLockType sl (state.stateLock);
        return state.hostProgramStore->editBuffer;
    }

    static constexpr int probe = 0;

    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    MidiCntrState& state = processor.controllerState;
    FakeSynth synth { platform.midi, "id1" };
    RecordingHost host { processor };
    std::unique_ptr<VorlanAudioProcessorEditor> editor;
};
} // namespace

// The user clicks Recv, then drags knob 24 before the answer is in. The answer holds the value from
// before the drag: the window, the plug-in and the host stay on the dragged value, which the
// synthesizer holds, and the host is never told the answer's.
TEST (RecvAnswer, AKnobDraggedBeforeTheAnswerKeepsItsValue)
{
    RecvWindow w;
    ASSERT_NE (w.editor, nullptr);
    constexpr int index = 24;
    auto& knob = *w.main().editorPanel->controlSet.paramControls[index];
    const auto before = (int) w.editBuffer()[index];

    // The synthesizer holds another program, within the ranges the window shows.
    const auto another = w.state.programBanks[2]->getProgram (3);
    std::copy_n (another.begin(), 192, w.synth.editBuffer.begin());

    w.clickRecv();
    const auto grip = w.editor->getLocalPoint (&knob, juce::Point<int> ((int) (20.0f * knob.scale), (int) (20.0f * knob.scale)));
    ASSERT_TRUE (windowclick::isUnder (*w.editor, grip, &knob));
    windowclick::drag (*w.editor, grip, grip.translated (0, -10));
    ASSERT_TRUE (pumpUntil ([&] { return (int) w.editBuffer()[index] != before; }, "the dragged value to reach the plug-in"));
    const auto dragged = (int) w.editBuffer()[index];
    ASSERT_NE (dragged, (int) w.synth.editBuffer[index]);
    ASSERT_TRUE (w.hostToldWhatWaits());
    const auto heard = w.host.log.size();

    ASSERT_EQ (w.synth.pump(), 1);

    Record expected (w.synth.editBuffer.data(), 192);
    expected.set (index, (juce::uint8) dragged);
    EXPECT_EQ (ProgramRecord::slice (w.editBuffer(), 0, 192), expected);
    EXPECT_EQ (w.shown(), w.shownOf (expected));
    ASSERT_TRUE (w.hostToldWhatWaits());
    EXPECT_FALSE (w.toldSince (heard).joinIntoString (", ").contains ("value 24 "))
        << w.toldSince (heard).joinIntoString (", ");
    EXPECT_EQ (w.processor.getParameter (index), (float) dragged / (float) w.state.rangeMax[index]);
}

// The user clicks Recv, the host changes its program, and the user clicks Recv again. The first
// answer holds the edit buffer from before the program change: nothing of it is loaded, shown or
// told to the host; the second answer is.
TEST (RecvAnswer, ASecondRecvDoesNotReviveTheAnswerAProgramChangeOvertook)
{
    RecvWindow w;
    ASSERT_NE (w.editor, nullptr);
    w.processor.setRateAndBufferSizeDetails (48000.0, 512);
    w.processor.prepareToPlay (48000.0, 512);

    w.clickRecv();

    juce::AudioBuffer<float> audio (2, 512);
    audio.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::programChange (1, 7), 0);
    w.processor.processBlock (audio, midi);
    ASSERT_EQ (w.state.currentProgram.load(), 7);
    const auto selected = w.state.programBanks[w.state.currentBank]->getProgram (7);
    const auto programLine = LCD_Comp::programLineFor (w.state.currentBank, 7);

    // The synthesizer holds the program now, and the second request finds it.
    std::copy_n (selected.begin(), 192, w.synth.editBuffer.begin());
    w.clickRecv();
    ASSERT_TRUE (w.hostToldWhatWaits());
    const auto heard = w.host.log.size();

    ASSERT_EQ (w.synth.pump (1), 1);
    ASSERT_TRUE (w.hostToldWhatWaits());
    EXPECT_EQ (w.editBuffer(), selected) << "the first answer was loaded";
    EXPECT_EQ (w.shown(), w.shownOf (selected));
    EXPECT_EQ (w.main().editorPanel->programDisplay.programLine, programLine);
    EXPECT_TRUE (w.toldSince (heard).isEmpty()) << w.toldSince (heard).joinIntoString (", ");

    ASSERT_EQ (w.synth.pump(), 1);
    EXPECT_EQ (w.editBuffer(), selected);
    EXPECT_EQ (w.shown(), w.shownOf (selected));
}
