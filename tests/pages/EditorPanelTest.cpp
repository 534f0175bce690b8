/*
 * Drives the editor page through a page fixture and checks each route from a control to the host
 * and to the synthesizer. A test edits a control by wheel, click, menu choice or envelope drag,
 * then reads what was queued for the host, what the host log shows after delivery, and the
 * messages the processor sent to the synthesizer as hex strings. allParameters ties each of the
 * 128 parameters to its panel, caption, range and style, and parameterChange builds the one
 * message expected for a value. Further tests cover envelope mirroring, clamping of outside
 * values, ignored context clicks and painting at several scales.
 */
#include "model/ParDes.h"
#include "pages/EditorPanel.h"
#include "tests/support/PageTesting.h"
#include "tests/support/WidgetTesting.h"

#include <gtest/gtest.h>

using namespace widgettest;

namespace
{
struct EditorPageTest : ::testing::Test, PageFixture
{
    EditorPageTest() { showEditBuffer (page.controlSet); }

    void setEditByte (int index, int value)
    {
        // Writes straight into the edit buffer under the state's lock, so a test can set the
        // stored byte without any control or host traffic.
        const StateLock::ScopedLockType sl (state.stateLock);
        state.hostProgramStore->editBuffer.set (index, (juce::uint8) value);
    }

    // Host values exactly as queued for the host, in order, without the gestures around them.
    juce::Array<HandlerComp::Entry> queuedValues()
    {
        // take empties the queue, so each call sees only what was queued since the last one;
        // removeIf then drops the begin and end entries and keeps the values.
        auto queued = state.hostQueue->take();
        queued.removeIf ([] (const HandlerComp::Entry& e) { return e.kind != HandlerComp::Entry::value; });
        return queued;
    }

    // Declared after the fixture bases, so the page is built over the fixture's state once that
    // state exists.
    EditorPanel page { &state };
};

// Short names for the control styles, so each row of the table below fits on one line.
constexpr int box = StsContType::valueBox, leftSwitch = StsContType::switchLeft, knob = StsContType::knob,
              face = StsContType::faceBox, smallFace = StsContType::faceBoxSmall,
              centredSwitch = StsContType::switchCentred, narrowBox = StsContType::valueBox2;

// param is the parameter index, min and max the control's range, and style one of the aliases
// above.
struct Row { int param; const char* panel; const char* label; int min, max, style; };

// Every program parameter: the panel whose control shows it, its caption, range and style.
const Row allParameters[] = {
        { 0, "Grp_Osc", "Frequency", 0, 120, knob },
        { 1, "Grp_Osc", "Fine Tune", 0, 100, knob },
        { 2, "Grp_Osc", "Shape/PW", 0, 102, knob },
        { 3, "Grp_Osc", "Level", 0, 100, knob },
        { 4, "Grp_Osc", "Frequency", 0, 120, knob },
        { 5, "Grp_Osc", "Fine Tune", 0, 100, knob },
        { 6, "Grp_Osc", "Shape/PW", 0, 102, knob },
        { 7, "Grp_Osc", "Level", 0, 100, knob },
        { 8, "Grp_Osc", "Frequency", 0, 120, knob },
        { 9, "Grp_Osc", "Fine Tune", 0, 100, knob },
        { 10, "Grp_Osc", "Shape/PW", 0, 127, face },
        { 11, "Grp_Osc", "Level", 0, 100, knob },
        { 12, "Grp_Osc", "Frequency", 0, 120, knob },
        { 13, "Grp_Osc", "Fine Tune", 0, 100, knob },
        { 14, "Grp_Osc", "Shape/PW", 0, 127, face },
        { 15, "Grp_Osc", "Level", 0, 100, knob },
        { 16, "Grp_LowPassFlt", "Frequency", 0, 164, knob },
        { 17, "Grp_LowPassFlt", "Env Amt", 0, 198, knob },
        { 18, "Grp_LowPassFlt", "Attack", 0, 110, knob },
        { 19, "Grp_LowPassFlt", "Decay", 0, 110, knob },
        { 20, "Grp_LowPassFlt", "Sustain", 0, 100, knob },
        { 21, "Grp_LowPassFlt", "Release", 0, 110, knob },
        { 22, "Grp_LowPassFlt", "Resonance", 0, 100, knob },
        { 23, "Grp_LowPassFlt", "Key Amt", 0, 100, knob },
        { 24, "Grp_Amp", "VCA Level", 0, 100, knob },
        { 25, "Grp_Amp", "Amount", 0, 100, knob },
        { 26, "Grp_Amp", "Attack", 0, 110, knob },
        { 27, "Grp_Amp", "Decay", 0, 110, knob },
        { 28, "Grp_Amp", "Sustain", 0, 100, knob },
        { 29, "Grp_Amp", "Release", 0, 110, knob },
        { 30, "Grp_Amp", "Outp Pan", 0, 6, knob },
        { 31, "Grp_Out", "Volume", 0, 100, knob },
        { 32, "Grp_Feedb", "Frequency", 0, 48, knob },
        { 33, "Grp_Feedb", "Level", 0, 100, knob },
        { 34, "Grp_Feedb", "Grunge", 0, 1, centredSwitch },
        { 35, "Grp_Delay", "1 Time", 0, 166, knob },
        { 36, "Grp_Delay", "1 Amount", 0, 100, knob },
        { 37, "Grp_Delay", "Feedback 1", 0, 100, knob },
        { 38, "Grp_Delay", "Feedback 2", 0, 100, knob },
        { 39, "Grp_Out_Hack", "Out Hack Amt", 0, 14, knob },
        { 40, "Grp_LFO", "Frequency", 0, 160, knob },
        { 41, "Grp_LFO", "Shape", 0, 4, box },
        { 42, "Grp_LFO", "Amount", 0, 200, knob },
        { 43, "Grp_LFO", "Destination", 0, 68, box },
        { 44, "Grp_LFO", "Frequency", 0, 160, knob },
        { 45, "Grp_LFO", "Shape", 0, 4, box },
        { 46, "Grp_LFO", "Amount", 0, 200, knob },
        { 47, "Grp_LFO", "Destination", 0, 68, box },
        { 48, "Grp_Env3", "Amount", 0, 198, knob },
        { 49, "Grp_Env3", "Destination", 0, 68, box },
        { 50, "Grp_Env3", "Attack", 0, 110, knob },
        { 51, "Grp_Env3", "Decay", 0, 110, knob },
        { 52, "Grp_Env3", "Sustain", 0, 100, knob },
        { 53, "Grp_Env3", "Release", 0, 110, knob },
        { 54, "Grp_Env3", "Trigger Sel", 0, 13, box },
        { 55, "Grp_KeyMode", "Key Off/Xpose", 0, 73, smallFace },
        { 56, "Grp_Seq", "Seq 1 Destination", 0, 75, box },
        { 57, "Grp_Seq", "Seq 2 Destination", 0, 75, box },
        { 58, "Grp_Seq", "Seq 3 Destination", 0, 75, box },
        { 59, "Grp_Seq", "Seq 4 Destination", 0, 75, box },
        { 60, "Grp_Noise", "Level", 0, 100, knob },
        { 61, "Grp_Ext_In", "Input Vol", 0, 193, knob },
        { 62, "Grp_Ext_In", "Input Mode", 0, 3, box },
        { 63, "Grp_Ext_In", "Amount", 0, 14, box },
        { 64, "Grp_Osc", "Glide", 0, 200, knob },
        { 65, "Grp_Osc", "Sync", 0, 1, leftSwitch },
        { 66, "Grp_Seq", "Tempo", 30, 250, knob },
        { 67, "Grp_Seq", "Clock Divide", 0, 12, box },
        { 68, "Grp_Osc", "Glide", 0, 200, knob },
        { 69, "Grp_Osc", "OSC Slop", 0, 5, narrowBox },
        { 70, "Grp_Contr", "Pitch Bend Range", 0, 12, knob },
        { 71, "Grp_KeyMode", "Key Mode", 0, 23, box },
        { 72, "Grp_Osc", "Glide", 0, 200, knob },
        { 73, "Grp_Osc3_4_Mods", "FM 4->3", 0, 100, knob },
        { 74, "Grp_Osc3_4_Mods", "Shape Seq", 0, 4, knob },
        { 75, "Grp_Osc3_4_Mods", "RM 4->3", 0, 100, knob },
        { 76, "Grp_Osc", "Glide", 0, 200, knob },
        { 77, "Grp_Osc3_4_Mods", "FM 3->4", 0, 100, knob },
        { 78, "Grp_Osc3_4_Mods", "Shape Seq", 0, 4, knob },
        { 79, "Grp_Osc3_4_Mods", "RM 3->4", 0, 100, knob },
        { 80, "Grp_LowPassFlt", "4 Pole", 0, 1, centredSwitch },
        { 81, "Grp_LowPassFlt", "Velocity", 0, 100, knob },
        { 82, "Grp_LowPassFlt", "Audio Mod", 0, 100, knob },
        { 83, "Grp_LowPassFlt", "L/R Split", 0, 100, knob },
        { 84, "Grp_HP_Flt", "Frequency", 0, 199, knob },
        { 85, "Grp_Mod", "Mod 1 Source", 0, 24, box },
        { 86, "Grp_Mod", "Amount", 0, 198, knob },
        { 87, "Grp_Mod", "Mod 1 Destination", 0, 68, box },
        { 88, "Grp_Amp", "Linear/Exp Env", 0, 1, leftSwitch },
        { 89, "Grp_Amp", "Velocity", 0, 100, knob },
        { 90, "Grp_Mod", "Mod 2 Source", 0, 24, box },
        { 91, "Grp_Mod", "Amount", 0, 198, knob },
        { 92, "Grp_Mod", "Mod 2 Destination", 0, 68, box },
        { 93, "Grp_Mod", "Mod 3 Source", 0, 24, box },
        { 94, "Grp_Mod", "Amount", 0, 198, knob },
        { 95, "Grp_Mod", "Mod 3 Destination", 0, 68, box },
        { 96, "Grp_Mod", "Mod 4 Source", 0, 24, box },
        { 97, "Grp_Mod", "Amount", 0, 198, knob },
        { 98, "Grp_Mod", "Mod 4 Destination", 0, 68, box },
        { 99, "Grp_Delay", "2 Time", 0, 166, knob },
        { 100, "Grp_Delay", "2 Amount", 0, 100, knob },
        { 101, "Grp_Delay", "3 Time", 0, 166, knob },
        { 102, "Grp_Delay", "3 Amount", 0, 100, knob },
        { 103, "Grp_Dist", "Distortion", 0, 199, knob },
        { 104, "Grp_LFO", "Frequency", 0, 160, knob },
        { 105, "Grp_LFO", "Shape", 0, 4, box },
        { 106, "Grp_LFO", "Amount", 0, 200, knob },
        { 107, "Grp_LFO", "Destination", 0, 68, box },
        { 108, "Grp_LFO", "Frequency", 0, 160, knob },
        { 109, "Grp_LFO", "Shape", 0, 4, box },
        { 110, "Grp_LFO", "Amount", 0, 200, knob },
        { 111, "Grp_LFO", "Destination", 0, 68, box },
        { 112, "Grp_Env3", "Delay", 0, 100, knob },
        { 113, "Grp_Env3", "Velocity", 0, 100, knob },
        { 114, "Grp_Ext_In", "Amount", 0, 198, knob },
        { 115, "Grp_Ext_In", "Peak Destination", 0, 68, box },
        { 116, "Grp_Ext_In", "Amount", 0, 198, knob },
        { 117, "Grp_Ext_In", "Env Follow Dst", 0, 68, box },
        { 118, "Grp_Contr", "Amount", 0, 198, knob },
        { 119, "Grp_Contr", "Velocity Dest", 0, 68, box },
        { 120, "Grp_Contr", "Amount", 0, 198, knob },
        { 121, "Grp_Contr", "Mod Wheel Dest", 0, 68, box },
        { 122, "Grp_Contr", "Amount", 0, 198, knob },
        { 123, "Grp_Contr", "Pressure Dest", 0, 68, box },
        { 124, "Grp_Contr", "Amount", 0, 198, knob },
        { 125, "Grp_Contr", "Breath Cnt Dest", 0, 68, box },
        { 126, "Grp_Contr", "Amount", 0, 198, knob },
        { 127, "Grp_Contr", "Foot Cnt Dest", 0, 68, box },
};

// The value goes as two bytes, low four bits first, then the rest: for parameter 16 at 101 the
// index byte is 10 and the value bytes are 05 and 06, since 101 is 6 times 16 plus 5. toHexString
// with its default grouping puts a space between bytes, and toUpperCase matches the spelling of
// the expected strings.
juce::String parameterChange (int index, int value)
{
    const juce::uint8 bytes[] { 0xF0, 0x01, 0x20, 0x01, 0x01, (juce::uint8) index,
                                (juce::uint8) (value % 16), (juce::uint8) (value / 16), 0xF7 };
    return juce::String::toHexString (bytes, (int) sizeof (bytes)).toUpperCase();
}
} // namespace

TEST_F (EditorPageTest, EveryParameterHasOneControlThatAWheelStepSendsToHostAndSynth)
{
    // Each parameter index from 0 to 127 must have exactly one row.
    ASSERT_EQ (std::size (allParameters), 128u);
    juce::String frequencyStep;
    for (const auto& row : allParameters)
    {
        SCOPED_TRACE (row.param);
        auto* control = page.paramControls[row.param];
        ASSERT_NE (control, nullptr);
        const auto* panel = dynamic_cast<SectionPanel*> (control->getParentComponent());
        ASSERT_NE (panel, nullptr);
        EXPECT_STREQ (panel->table.className, row.panel);
        EXPECT_EQ (control->paramId, row.param);
        EXPECT_EQ (control->name, row.label);
        EXPECT_EQ (control->minValue, row.min);
        EXPECT_EQ (control->maxValue, row.max);
        EXPECT_EQ (control->controlType, row.style);
        // Parameter 63 is the only control hidden on the page.
        EXPECT_EQ (control->isVisible(), row.param != 63);

        // Each parameter starts at its minimum except 16, which starts at 100 so that its step
        // gives the 101 checked byte for byte after the loop.
        const int start = row.param == 16 ? 100 : row.min;
        setEditByte (row.param, start);
        // currentValue is set to -1, below every range, before setParamValue puts start into the
        // control.
        control->currentValue = -1;
        page.setParamValue (control, start);
        // One wheel notch up, then dispatchPendingChanges pushes the change out at once, so
        // exactly one value is queued.
        wheel (*control, 1.0f);
        control->dispatchPendingChanges();

        const auto values = queuedValues();
        ASSERT_EQ (values.size(), 1);
        EXPECT_EQ (values[0].index, row.param);
        // The host value is the new value over the state's range maximum: for 16, 101 / 164 =
        // 0.6158537, the figure also checked in the next test.
        EXPECT_EQ (values[0].hostValue, (float) (start + 1) / (float) state.rangeMax[row.param]);
        // Feeding that host value back into the processor must reach the synthesizer as one
        // parameter message and store start + 1 in the edit buffer.
        processor.setParameter (row.param, values[0].hostValue);
        const auto sent = sentToSynth();
        EXPECT_EQ (sent, juce::StringArray (parameterChange (row.param, start + 1)));
        EXPECT_EQ (state.hostProgramStore->editBuffer[row.param], start + 1);
        if (row.param == 16)
            frequencyStep = sent.joinIntoString (" | ");
    }

    // One message as the synthesizer's protocol writes it, byte for byte.
    EXPECT_EQ (frequencyStep, "F0 01 20 01 01 10 05 06 F7");
}

TEST_F (EditorPageTest, WheelOnFrequencyQueuesBeginValueEndAndStopsAtTheTop)
{
    auto& frequency = *page.paramControls[16];
    setEditByte (16, 100);
    page.setParamValue (&frequency, 100);
    // A wheel step followed by delivery gives the host a whole gesture of begin, value and end;
    // the log prints the value to four places, so 0.6158537 shows as 0.6159.
    wheel (frequency, 1.0f);
    deliver();

    EXPECT_EQ (host.log, juce::StringArray ({ "begin 16", "value 16 0.6159", "end 16" }));
    EXPECT_FLOAT_EQ (processor.getParameter (16), 0.6158537f);
    EXPECT_EQ (sentToSynth(), juce::StringArray ("F0 01 20 01 01 10 05 06 F7"));
    EXPECT_EQ (frequency.valueText, ParDes::getParameterText (16, 101));
    EXPECT_TRUE (events.take().contains (0x10001065u));

    host.log.clear();
    // At 164, the top of the range, a further step up changes nothing, so neither the host nor the
    // synthesizer hears anything.
    page.setParamValue (&frequency, 164);
    wheel (frequency, 1.0f);
    deliver();
    EXPECT_TRUE (host.log.isEmpty());
    EXPECT_TRUE (sentToSynth().isEmpty());
}

TEST_F (EditorPageTest, ValueMenuChoiceIsOneGestureAndADismissalNothing)
{
    std::function<void (int)> pending;
    // The menu is never opened: its callback is kept so that the test can choose for it.
    page.controlSet.openValueMenu = [&pending] (StsCont&, std::function<void (int)> onChosen) { pending = std::move (onChosen); };
    auto& destination = *page.paramControls[43];

    down (destination, 20, 5);
    up (destination, 20, 5);
    deliver();
    ASSERT_NE (pending, nullptr);
    // A menu result of 0 is a dismissal and must leave host and synthesizer untouched.
    pending (ParDes::valueOfMenuResult (0));
    deliver();
    EXPECT_TRUE (host.log.isEmpty());
    EXPECT_TRUE (sentToSynth().isEmpty());

    pending = nullptr;
    down (destination, 20, 5);
    up (destination, 20, 5);
    deliver();
    ASSERT_NE (pending, nullptr);
    // Result 69 chooses the top value 68; 68 / 68 gives host value 1.0, and 68 is 4 times 16 plus
    // 4, hence value bytes 04 04 after index byte 2B for 43.
    pending (ParDes::valueOfMenuResult (69));
    deliver();
    EXPECT_EQ (host.log, juce::StringArray ({ "begin 43", "value 43 1.0000", "end 43" }));
    EXPECT_EQ (sentToSynth(), juce::StringArray ("F0 01 20 01 01 2B 04 04 F7"));
    EXPECT_EQ (destination.currentValue, 68);
    EXPECT_TRUE (events.take().contains (0x10002B44u));
}

TEST_F (EditorPageTest, AmpEnvelopeDragMovesItsKnobsHostAndSynth)
{
    // envelopes[0] is the amp envelope graph, whose four points follow parameters 26 to 29, each
    // set to 30 here.
    auto& graph = *page.controlSet.envelopes[0];
    for (int p : { 26, 27, 28, 29 })
    {
        setEditByte (p, 30);
        page.setParamValue (page.paramControls[p], 30);
    }
    const int x = (int) graph.pointX[1], y = (int) graph.pointY[1];
    // Pressing on point 1 opens a gesture on all four parameters at once, not only on the one that
    // the point moves.
    down (graph, x, y);
    deliver();
    EXPECT_EQ (host.log, juce::StringArray ({ "begin 26", "begin 27", "begin 28", "begin 29" }));

    host.log.clear();
    // Dragging 15 pixels right takes attack from 30 to 40; 40 / 110 gives host value 0.3636, and
    // 40 is 2 times 16 plus 8, hence bytes 08 02 after index byte 1A for 26.
    drag (graph, x + 15, y);
    deliver();
    EXPECT_EQ (host.log, juce::StringArray ("value 26 0.3636"));
    EXPECT_FLOAT_EQ (processor.getParameter (26), 0.36363637f);
    EXPECT_EQ (sentToSynth(), juce::StringArray ("F0 01 20 01 01 1A 08 02 F7"));
    EXPECT_EQ (page.paramControls[26]->currentValue, 40);

    host.log.clear();
    // Releasing ends all four gestures in the order in which they began.
    up (graph, x + 15, y);
    settle (page.controlSet);
    EXPECT_EQ (host.log, juce::StringArray ({ "end 26", "end 27", "end 28", "end 29" }));

    const auto decayCorner = graph.pointX[2];
    // The other direction works too: a knob change to decay 60 pushes the decay corner right and
    // is stored as the graph's decay.
    page.setParamValue (page.paramControls[27], 60);
    EXPECT_GT (graph.pointX[2], decayCorner);
    EXPECT_EQ (graph.decay, 60.0f);
}

TEST_F (EditorPageTest, OnlyTheTwelveEnvelopeParametersMirrorIntoTheGraphs)
{
    std::vector<float> before;
    // Reads attack, decay, sustain and release of every graph into one vector, four values per
    // graph, so that any change shows as a difference.
    auto snapshot = [this]
    {
        std::vector<float> v;
        for (auto* g : page.controlSet.envelopes)
            v.insert (v.end(), { g->attack, g->decay, g->sustain, g->release });
        return v;
    };
    before = snapshot();
    for (int p = 0; p < 128; ++p)
    {
        // The three runs of four are the Attack, Decay, Sustain and Release rows of the low pass
        // filter, amp and Env3 panels in the table.
        const bool mirrored = (p >= 18 && p <= 21) || (p >= 26 && p <= 29) || (p >= 50 && p <= 53);
        auto* c = page.paramControls[p];
        // Alternates between the minimum and minimum + 1 so that each call changes the value.
        page.setParamValue (c, c->currentValue == c->minValue ? c->minValue + 1 : c->minValue);
        EXPECT_EQ (snapshot() != before, mirrored) << p;
        before = snapshot();
    }
}

TEST_F (EditorPageTest, ValuesFromElsewhereAreClampedAndShowTheirOwnText)
{
    auto& distortion = *page.paramControls[103];
    // 250 is above distortion's top of 199: the control clamps to 199 but shows the text for the
    // raw 250.
    page.setParamValue (&distortion, 250);
    EXPECT_EQ (distortion.currentValue, 199);
    EXPECT_EQ (distortion.valueText, ParDes::getParameterText (103, 250));
    page.setParamValue (&distortion, 260);
    EXPECT_EQ (distortion.valueText, ParDes::getParameterText (103, 250));

    // Clamping works at both ends: tempo at 20 rises to its minimum of 30, and a sequencer
    // destination at 76 falls to its maximum of 75.
    page.setParamValue (page.paramControls[66], 20);
    EXPECT_EQ (page.paramControls[66]->currentValue, 30);
    page.setParamValue (page.paramControls[56], 76);
    EXPECT_EQ (page.paramControls[56]->currentValue, 75);

    // A control of another set of the same panels sets that control and the page's own.
    ControlSet other (state, page);
    page.setParamValue (other.paramControls[40], 77);
    EXPECT_EQ (other.paramControls[40]->currentValue, 77);
    EXPECT_EQ (page.paramControls[40]->currentValue, 77);
}

TEST_F (EditorPageTest, ContextClicksChangeNothing)
{
    auto& knobControl = *page.paramControls[24];
    // A right click on a knob and a ctrl click on envelope graph 1 are context clicks; after
    // settle, neither may reach the host or the synthesizer.
    down (knobControl, 20, 20, right);
    up (knobControl, 20, 20, right);
    down (*page.controlSet.envelopes[1], 30, 30, ctrl);
    settle (page.controlSet);
    EXPECT_TRUE (host.log.isEmpty());
    EXPECT_TRUE (sentToSynth().isEmpty());
}

TEST_F (EditorPageTest, PaintsAtEveryScaleWithTheWiringOverThePanels)
{
    for (float s : { smallestScale, 1.0f, largestScale })
    {
        SCOPED_TRACE (s);
        // Each layout figure is the scale-1 figure times s, truncated to an int, so the same
        // checks hold for the smallest, normal and largest scale.
        page.setScale (s);
        page.setBounds (0, 0, (int) (1607.0f * s), (int) (630.0f * s));
        EXPECT_EQ (page.controlSet.panel (PanelTables::lfo).getBounds(),
                   juce::Rectangle<int> ((int) (579.0f * s), 0, (int) (568.0f * s), (int) (154.0f * s)));
        EXPECT_EQ (page.programDisplay.getBounds(),
                   juce::Rectangle<int> ((int) (438.0f * s), (int) (192.0f * s), (int) (182.0f * s), (int) (45.0f * s)));
        const auto shot = page.createComponentSnapshot (page.getLocalBounds());
        // A background pixel near the left edge must have exactly this colour.
        EXPECT_EQ (shot.getPixelAt ((int) (2.0f * s), (int) (300.0f * s)), juce::Colour (0xff00002f));
        // Resampled pictures and bars at odd scales blend their edges a little.
        auto isWire = [] (juce::Colour c)
        { return std::abs (c.getRed() - 0xe4) + std::abs (c.getGreen() - 0xac) + std::abs (c.getBlue() - 0x59) < 60; };
        // isWire accepts a colour whose red, green and blue differ from the wire colour by less
        // than 60 in total; both points must show wiring drawn over the panels.
        EXPECT_TRUE (isWire (shot.getPixelAt ((int) (293.0f * s), (int) (438.0f * s))));
        EXPECT_TRUE (isWire (shot.getPixelAt ((int) (800.0f * s), (int) (623.0f * s))));
    }
}
