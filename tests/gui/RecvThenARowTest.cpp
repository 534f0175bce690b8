#include "core/VorlanAudioProcessor.h"
#include "tests/support/EditorOnDesktop.h"
#include "tests/support/FakePorts.h"
#include "tests/support/FakeSynth.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/WindowClick.h"
#include "window/VorlanAudioProcessorEditor.h"

#include <gtest/gtest.h>

// The user clicks Recv, then a program row of the bank page before the synthesizer's answer is in.
// The answer is the edit buffer the synthesizer held before the click: the window, the plug-in and
// the synthesizer stay on the program of the row.
TEST (RecvThenARow, TheWindowStaysOnTheRowsProgram)
{
    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    auto& state = processor.controllerState;
    state.aboutShown = true;
    openFakePorts (state, platform, true);
    FakeSynth synth { platform.midi, "id1" };

    auto editor = showEditorOnDesktop (processor);
    ASSERT_NE (editor, nullptr);
    auto& main = *editor->getMainComp();
    synth.pump();   // the window's own request for the global values
    synth.heard.clear();

    auto& recv = *main.appBar->recvButton;
    ASSERT_TRUE (windowclick::isUnder (*editor, windowclick::centreOf (*editor, recv), &recv));
    windowclick::click (*editor, windowclick::centreOf (*editor, recv));

    main.handleCommand (CommandId::bankPage);
    auto& list = *main.bankComp->programList;
    ASSERT_TRUE (pumpUntil ([&] { return list.isShowing(); }, "the bank page's list to show"));
    const auto row = juce::Point<int> (list.getWidth() / 3, list.getHeight() / 2);
    ASSERT_TRUE (windowclick::isUnder (*editor, editor->getLocalPoint (&list, row), &list));
    windowclick::click (*editor, editor->getLocalPoint (&list, row));

    const int bank = state.currentBank, program = state.currentProgram;
    ASSERT_NE (program, 0) << "the click picked no program";
    ASSERT_EQ (synth.pump(), 1);
    ASSERT_GE (synth.heard.size(), 3u);
    EXPECT_EQ (synth.heard.front().bytes, (FakeSynth::Bytes { 0xF0, 0x01, 0x20, 0x01, 0x06, 0xF7 }));
    EXPECT_EQ (synth.heard.back().bytes, (FakeSynth::Bytes { 0xC0, (juce::uint8) program }));

    main.handleCommand (CommandId::bankPage);
    ASSERT_TRUE (pumpUntilDelivered());
    main.handleEventsNow();

    const auto record = state.programBanks[bank]->getProgram (program);
    EXPECT_EQ (state.hostProgramStore->editBuffer, record);
    EXPECT_EQ (main.editorPanel->programDisplay.programLine, LCD_Comp::programLineFor (bank, program));

    std::vector<int> shown, ofTheRow;
    for (auto* control : main.editorPanel->controlSet.paramControls)
    {
        shown.push_back (control->currentValue);
        ofTheRow.push_back (record[control->paramId]);
    }
    EXPECT_EQ (shown, ofTheRow);

    // What the closing window posted is delivered before the processor it reaches goes.
    editor.reset();
    ASSERT_TRUE (pumpUntilDelivered());
}
