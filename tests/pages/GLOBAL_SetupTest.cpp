/*
 * Tests the global settings dialog over a connected controller state whose MIDI output id1 leads
 * to a fake synthesizer. receiveGlobals sends a request, lets the fake answer, and refreshes the
 * dialog from a copy of what the state then holds. edit and applyMenuChoice play a control's
 * gesture or a menu result, and sent takes the messages that reached the fake. The tests check the
 * text shown for reported, missing and out-of-range values, the one global change each edit sends,
 * that the host queue stays empty, and the dialog's layout.
 */
#include "pages/GLOBAL_Setup.h"
#include "model/ParDes.h"
#include "tests/support/FakePorts.h"
#include "tests/support/FakeSynth.h"
#include "tests/support/WidgetTesting.h"

#include <gtest/gtest.h>

namespace
{
using Bytes = std::vector<juce::uint8>;

// The dialog over a controller state whose ports lead to a fake synthesizer.
struct GlobalDialogTest : ::testing::Test
{
    GlobalDialogTest()
    {
        // The ten values the fake reports, by position: 100 master volume, 36 transpose, 120 tempo
        // and 4 clock divide, then program tempo, clock select, lock sequence and poly chain, as
        // the cases below read them.
        synth.globals = { 0, 0, 100, 36, 120, 4, 1, 2, 0, 1 };
        // Width, height and the lowest y the box may use, the figures of a 1607 by 860 window with
        // its drawer at 686.
        dialog.layout (1607, 860, 686);
    }

    void receiveGlobals()
    {
        connected.state.sendRequest (0x0E, 0, 0);
        synth.pump();
        dialog.refreshFromGlobals (GLOBAL_Setup::copyGlobals (connected.state));
    }

    StsCont& control (const juce::String& label)
    {
        // Looks a control up by caption; an unknown caption fails the test but returns the first
        // control so that the test can go on.
        for (auto& c : dialog.controls)
            if (c.name == label)
                return c;
        ADD_FAILURE() << label;
        return dialog.controls[0];
    }

    // A gesture of the control as it reports it: the reason and the value it proposes.
    void edit (const juce::String& label, int reason, int proposed)
    {
        auto& c = control (label);
        // handleControl reads the reason and the proposed value from the control, as when the
        // control reports a gesture itself.
        c.changeReason = reason;
        c.newValue = proposed;
        dialog.handleControl (c);
    }

    // Takes what went to id1 since the last call, so a bare sent() clears earlier traffic such as
    // the request.
    std::vector<Bytes> sent() { return connected.platform.midi.takeSent ("id1"); }

    // Order matters: the state and its fake platform come first, the synthesizer attaches to their
    // MIDI, and the dialog is built over the state.
    ConnectedState connected { true };
    FakeSynth synth { connected.platform.midi, "id1" };
    GLOBAL_Setup dialog { connected.state };
};

Bytes globalChange (int index, int low, int high)
{
    // As for parameters, the value goes as its low four bits, then the rest: tempo 120 is 7 times
    // 16 plus 8, hence bytes 08 07.
    return { 0xF0, 0x01, 0x20, 0x01, 0x09, (juce::uint8) index, (juce::uint8) low, (juce::uint8) high, 0xF7 };
}
} // namespace

TEST_F (GlobalDialogTest, ShowsTheSynthesizersValuesAndDashesForWhatItNeverReports)
{
    // Refreshing before any reply shows dashes on every control.
    dialog.refreshFromGlobals (GLOBAL_Setup::copyGlobals (connected.state));
    for (auto& c : dialog.controls)
        EXPECT_EQ (c.valueText, "--") << c.name;

    receiveGlobals();
    EXPECT_TRUE (connected.state.globalsReceived);

    struct Case { const char* label; juce::String text; int value; };
    const Case cases[] = {
        { "Transpose", "0", 36 },
        { "Master Volume", "100", 100 },
        { "Tempo", "120 BPM", 120 },
        { "Clock Divide", ParDes::getClockDivideText (4), 4 },
        { "Poly Chain", "All MIDI Echoed", 1 },
        { "Use Program Tempo", "ON", 1 },
        { "Lock Sequence", "OFF", 0 },
        { "MIDI Clock Select", "External", 2 },
        { "Fine Tune", "--", 0 },
        { "Input Gain", "--", 0 },
        { "MIDI Channel", "--", 0 },
    };
    // Fine Tune, Input Gain and MIDI Channel get nothing from this reply, so they keep their
    // dashes and a value of 0.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (control (c.label).valueText, c.text);
        EXPECT_EQ (control (c.label).currentValue, c.value);
    }
}

TEST_F (GlobalDialogTest, EachEditSendsTheGlobalChangeAndNothingToTheHost)
{
    receiveGlobals();
    sent();

    struct Case { const char* label; int reason, value; Bytes bytes; const char* text; };
    const Case cases[] = {
        { "Tempo", StsReason::valueDragged, 120, globalChange (4, 0x08, 0x07), "120 BPM" },
        { "Tempo", StsReason::valueDragged, 250, globalChange (4, 0x0A, 0x0F), "250 BPM" },
        { "Transpose", StsReason::wheelStep, 37, globalChange (3, 0x05, 0x02), "1" },
        { "Master Volume", StsReason::valueDragged, 0, globalChange (2, 0x00, 0x00), "0" },
        { "Use Program Tempo", StsReason::toggleClicked, 0, globalChange (6, 0x00, 0x00), "OFF" },
        { "Lock Sequence", StsReason::toggleClicked, 1, globalChange (8, 0x01, 0x00), "ON" },
        { "Poly Chain", StsReason::wheelStep, 2, globalChange (9, 0x02, 0x00), "MIDI Note Echoed" },
    };
    // Each edit sends exactly one change: 250 is 15 times 16 plus 10, hence 0A 0F, and transpose
    // 37 shows as 1 because 36 shows as 0.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.label) + " " + juce::String (c.value));
        edit (c.label, c.reason, c.value);
        EXPECT_EQ (sent(), std::vector<Bytes> { c.bytes });
        EXPECT_EQ (control (c.label).valueText, c.text);
    }

    // Gesture ends, starts and context clicks change nothing.
    for (int reason : { StsReason::gestureEnd, StsReason::gestureBegin, StsReason::popupRequest })
        edit ("Tempo", reason, 30);
    EXPECT_TRUE (sent().empty());
    EXPECT_EQ (control ("Tempo").valueText, "250 BPM");

    EXPECT_TRUE (connected.state.hostQueue->take().isEmpty());

    // The state keeps what the synthesizer said until it says otherwise.
    GLOBAL_Setup reopened { connected.state };
    // A new dialog shows the state's 120, not the 250 just sent: edits change the dialog, not the
    // copy of what the synthesizer reported.
    reopened.refreshFromGlobals (GLOBAL_Setup::copyGlobals (connected.state));
    EXPECT_EQ (reopened.controls[3].valueText, "120 BPM");
}

TEST_F (GlobalDialogTest, ValueMenusListEveryValueAndAChoiceIsSent)
{
    receiveGlobals();
    sent();

    const auto clockMenu = widgettest::menuItems (GLOBAL_Setup::buildValueMenu (control ("MIDI Clock Select")));
    // Menu items are numbered from 1, one per value: 7 clock choices and 17 channel choices.
    ASSERT_EQ (clockMenu.size(), 7);
    EXPECT_EQ (clockMenu[0], "1 Internal");
    EXPECT_EQ (clockMenu[6], "7 MIDI Clk In - No Start/Stop");
    const auto channelMenu = widgettest::menuItems (GLOBAL_Setup::buildValueMenu (control ("MIDI Channel")));
    ASSERT_EQ (channelMenu.size(), 17);
    EXPECT_EQ (channelMenu[0], "1 All Channels");
    EXPECT_EQ (channelMenu[16], "17 Channel 16");

    dialog.applyMenuChoice (control ("MIDI Clock Select"), 0);   // dismissed
    EXPECT_TRUE (sent().empty());

    struct Case { const char* label; int result; Bytes bytes; juce::String text; };
    const Case cases[] = {
        { "MIDI Clock Select", 3, globalChange (7, 0x02, 0x00), "External" },
        { "MIDI Channel", 1, globalChange (14, 0x00, 0x00), "All Channels" },
        { "MIDI Channel", 17, globalChange (14, 0x00, 0x01), "Channel 16" },
        { "Clock Divide", 13, globalChange (5, 0x0C, 0x00), ParDes::getClockDivideText (12) },
    };
    // A menu result r chooses value r − 1: clock result 3 is value 2, External, and channel result
    // 17 is value 16, sent as 00 01.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        dialog.applyMenuChoice (control (c.label), c.result);
        EXPECT_EQ (sent(), std::vector<Bytes> { c.bytes });
        EXPECT_EQ (control (c.label).valueText, c.text);
    }
}

TEST_F (GlobalDialogTest, AnUnknownGlobalSendsNothingOnAStepUntilAValueIsChosen)
{
    receiveGlobals();
    sent();

    // A drag or a step on a global the synthesizer never reported neither sends anything nor
    // changes its dashes.
    edit ("Fine Tune", StsReason::valueDragged, 51);
    edit ("Input Gain", StsReason::wheelStep, 1);
    edit ("MIDI Channel", StsReason::wheelStep, 1);
    EXPECT_TRUE (sent().empty());
    EXPECT_EQ (control ("Fine Tune").valueText, "--");
    EXPECT_EQ (control ("MIDI Channel").valueText, "--");

    // A menu choice sets it all the same: result 6 is value 5, shown as Channel 5.
    dialog.applyMenuChoice (control ("MIDI Channel"), 6);
    EXPECT_EQ (sent(), std::vector<Bytes> { globalChange (14, 5, 0) });
    EXPECT_EQ (control ("MIDI Channel").valueText, "Channel 5");

    // Known from then on: a step sends, and a new reply that lacks it does not take it back.
    edit ("MIDI Channel", StsReason::wheelStep, 6);
    EXPECT_EQ (sent(), std::vector<Bytes> { globalChange (14, 6, 0) });
    // This reply again lacks channel and fine tune, yet channel keeps Channel 6 and fine tune
    // keeps its dashes.
    receiveGlobals();
    EXPECT_EQ (control ("MIDI Channel").valueText, "Channel 6");
    EXPECT_EQ (control ("Fine Tune").valueText, "--");
}

TEST_F (GlobalDialogTest, WithTheOutputClosedEditsOnlyChangeTheDialog)
{
    receiveGlobals();
    const auto synthsValues = GLOBAL_Setup::copyGlobals (connected.state);
    // With the output closed, the dialog still takes both edits and shows them.
    connected.state.portControl->closeOutput();
    edit ("Tempo", StsReason::valueDragged, 90);
    dialog.applyMenuChoice (control ("MIDI Channel"), 3);
    EXPECT_EQ (control ("Tempo").valueText, "90 BPM");
    EXPECT_EQ (control ("MIDI Channel").valueText, "Channel 2");

    // What the synthesizer said stays, and nothing waits to go out once the output is open again.
    EXPECT_EQ (GLOBAL_Setup::copyGlobals (connected.state), synthsValues);
    connected.state.openMidiDevice (false, 0);
    ASSERT_TRUE (connected.state.portControl->outputOpen);
    pumpMessages (20);   // nothing comes
    EXPECT_TRUE (sent().empty());
}

TEST_F (GlobalDialogTest, AValueAboveItsRangeCountsAsNotReported)
{
    synth.globals = { 0, 0, 101, 73, 251, 13, 2, 7, 2, 3 };   // each one above its range
    receiveGlobals();
    // Values above their range are treated as unreported, so every control shows dashes.
    for (auto& c : dialog.controls)
        EXPECT_EQ (c.valueText, "--") << c.name;

    // A step from there sends nothing, as for a value never reported.
    sent();
    edit ("Tempo", StsReason::wheelStep, 100);
    EXPECT_TRUE (sent().empty());

    // A value shown stays when a later reply is out of range.
    synth.globals = { 0, 0, 100, 36, 120, 4, 1, 2, 0, 1 };
    receiveGlobals();
    // Position 4 is tempo, and 255 is above its top of 250, so this reply is ignored for tempo and
    // 120 BPM stays.
    synth.globals[4] = 255;
    receiveGlobals();
    EXPECT_EQ (control ("Tempo").valueText, "120 BPM");
}

TEST_F (GlobalDialogTest, OkAsksToCloseAndTheBoxStaysCentredBelowTheBar)
{
    widgettest::ChangeLog log (dialog, [&] { return juce::String (dialog.commandCode); });
    // Calling the listener with the OK button broadcasts a change whose commandCode is 203.
    dialog.changeListenerCallback (&dialog.okButton);
    EXPECT_EQ (log.take(), juce::StringArray ("203"));

    // The box rises only as far as it must to end 8 pixels above the drawer or the window's bottom.
    struct Case { int width, height, roomBottom; juce::Rectangle<int> box; };
    // The box is 375 by 244, centred across with truncation, so (964 − 375) / 2 = 294. Its top is
    // at most 150 and at least 0; between those it is roomBottom − 28 − 8 − 244, with 28 being the
    // dialog's own top. So 411 gives 131, 311 gives 31, and 242 would give −38, held at 0.
    const Case cases[] = {
        { 1607, 860, 686, { 616, 150, 375, 244 } },
        { 1928, 1032, 823, { 776, 150, 375, 244 } },
        { 964, 516, 411, { 294, 131, 375, 244 } },
        { 730, 390, 311, { 177, 31, 375, 244 } },
        { 1928, 377, 377, { 776, 97, 375, 244 } },
        { 730, 377, 242, { 177, 0, 375, 244 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        dialog.layout (c.width, c.height, c.roomBottom);
        EXPECT_EQ (dialog.boxBounds, c.box);
        EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (0, 28, c.width, c.height));
        // The button and the controls keep fixed offsets from the box's corner at every size.
        EXPECT_EQ (dialog.okButton.getBounds(), juce::Rectangle<int> (311, 214, 50, 18) + c.box.getPosition());
        EXPECT_EQ (control ("Transpose").getBounds(), juce::Rectangle<int> (78, 72, 100, 66) + c.box.getPosition());
    }
}
