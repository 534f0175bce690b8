#include "core/VorlanAudioProcessor.h"
#include "model/InitProgram.h"
#include "model/ProgramRecord.h"
#include "tests/support/EditorOnDesktop.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakePorts.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowClick.h"
#include "window/CommandIds.h"
#include "window/VorlanAudioProcessorEditor.h"

#include <gtest/gtest.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
// Clicks where a user would click the component, after checking that nothing lies in front of it.
void clickOn (juce::Component& window, juce::Component& target, juce::Point<int> local)
{
    const auto point = window.getLocalPoint (&target, local);
    ASSERT_EQ (window.getComponentAt (point), &target);
    windowclick::click (window, point);
}
}

// A row click on the bank page, with Use Loaded Data and without, loads a program that differs in
// every value; the host then reads every value as the plug-in does, and no gesture was made.
TEST (BankPageHostValues, ARowClickTellsTheHostEveryValueItChanged)
{
    for (const bool useLoadedData : { false, true })
    {
        SCOPED_TRACE (useLoadedData ? "Use Loaded Data" : "select");
        FakePlatform platform;
        VorlanAudioProcessor processor { platform };
        auto& state = processor.controllerState;
        openFakePorts (state, platform, false);
        state.aboutShown = true;

        auto record = InitProgram::record();
        for (int i = 0; i < 192; ++i)
            record.set (i, (juce::uint8) ((record[i] + 1) % (state.rangeMax[i] + 1)));
        state.programBanks[0]->setProgram (3, record);

        auto editor = showEditorOnDesktop (processor);
        ASSERT_NE (editor, nullptr);

        auto& main = *editor->getMainComp();
        main.handleCommand (CommandId::bankPage);
        auto& page = *main.bankComp;
        ASSERT_TRUE (pumpUntil ([&] { return page.isShowing(); }, "the bank page to show"));
        if (useLoadedData)
            clickOn (*editor, *page.useLoadedDataLed, { 7, 7 });   // the lamp itself
        ASSERT_EQ (state.useLoadedData, useLoadedData);

        RecordingHost host (processor);
        auto& list = *page.programList;
        clickOn (*editor, list, { 40, (3 - list.firstRow) * list.rowHeight + list.rowHeight / 2 });

        ASSERT_EQ (ProgramRecord::slice (state.hostProgramStore->editBuffer, 0, 192), ProgramRecord::slice (record, 0, 192));
        juce::StringArray expected;
        for (int i = 0; i < 192; ++i)
            if (state.rangeMax[i] > 0)
                expected.add ("value " + juce::String (i) + " " + juce::String (processor.getParameter (i), 4));
        EXPECT_TRUE (pumpUntil ([&] { return host.log.size() >= expected.size(); }, "the host to hear the loaded values"));
        EXPECT_EQ (host.log, expected);

        editor.reset();
        pumpMessages (20);
    }
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
