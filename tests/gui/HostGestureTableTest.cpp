// What a host records from every kind of control on the editor page, the group focus overlay and
// the sequencer page, driven by the mouse through a real window: whole gestures, in the order the
// user made them, with every value inside its gesture; also when the mouse is fast, when a press
// follows a release at once and when the window closes in the middle of a gesture.
#include "core/VorlanAudioProcessor.h"
#include "pages/SeqPanel.h"
#include "tests/support/EditorOnDesktop.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/PeerMouse.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/SysexBytes.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/TestEnvironment.h"
#include "window/CommandIds.h"
#include "window/VorlanAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Each test gets a fake platform, a processor built on it, a host that records what the processor
// tells it, and an editor on the desktop with a mouse that drives its window. The cases of one
// test share this window and processor, so what one case leaves open or pending is what settle()
// at the start of the next waits out.
struct HostGestureTable : ::testing::Test
{
    // aboutShown is set before the window opens, so the editor is built with it already true.
    HostGestureTable()
    {
        processor.controllerState.aboutShown = true;
        openWindow();
    }

    // The table's runner calls this again after a row has closed the window. The mouse is made
    // after the editor because it drives that editor's window, and keyboard focus is wanted so
    // menuChoice can give the editor the focus.
    void openWindow()
    {
        editor = showEditorOnDesktop (processor);
        editor->setWantsKeyboardFocus (true);
        mouse = std::make_unique<PeerMouse> (*editor);
        mouse->release ({ 1.0f, 1.0f });   // the button a closed window left held goes up at last
        // The 20 turns let the new window and the release be handled before anything is pressed.
        pumpMessages (20);
    }

    // The mouse goes before the editor it was built on. Afterwards editor is null, which settle()
    // and the runner test for.
    void closeWindow()
    {
        mouse.reset();
        editor.reset();
    }

    MainComp& main() const { return *editor->getMainComp(); }
    SeqPanel& sequencer() const { return *main().seqPanel; }
    StsCont& pageControl (int paramId) const { return *main().editorPanel->controlSet.paramControls[paramId]; }
    Envel& pageEnvelope (int graph) const { return *main().editorPanel->controlSet.envelopes[(size_t) graph]; }

    // Opens the group focus overlay on the panel that holds a component of the editor page.
    ControlSet& overlayOver (juce::Component& onPage)
    {
        // Each panel of the editor page that holds the component is handed to the main component's
        // change listener, which opens the overlay on it. If no panel holds it, no call is made
        // and the overlay's set is returned as it stands. The 50 turns let the overlay build
        // before its controls are used.
        for (auto& panel : main().editorPanel->controlSet.panels)
            if (panel->isParentOf (&onPage))
                main().changeListenerCallback (panel.get());
        pumpMessages (50);
        return main().flashPanel->controlSet;
    }

    void showSequencerPage()
    {
        main().changeListenerCallback (main().flashPanel.get());   // closes the overlay
        main().handleCommand (PageId::sequencer);
        // The 50 turns let the page switch take effect before its controls are looked up.
        pumpMessages (50);
    }

    // A point of a control given at its unscaled size.
    juce::Point<float> on (StsCont& c, int x, int y) const
    {
        // Coordinates are multiplied by the control's scale and truncated: (20, 20) at scale 1.5
        // is (30, 30) in the control.
        return mouse->over (c, { (int) ((float) x * c.scale), (int) ((float) y * c.scale) });
    }

    // The middle of a step's column, at a fraction of the track's height.
    juce::Point<float> onStep (SeqClass& track, int step, float height) const
    {
        // Example: with columns 20 px wide, step 5 is pressed at x = 5 * 20 + 10 = 110, and height
        // 0.8 on a 200 px track gives y = 160.
        const int w = track.getColumnWidth();
        return mouse->over (track, { step * w + w / 2, (int) (height * (float) track.getHeight()) });
    }

    // The turns of the loop between a gesture's events stand for a user's pace; what the gesture
    // set off is checked only after settle() has waited for it.
    void click (juce::Point<float> p)
    {
        // The 20 turns let the press and release be handled, but the control's late end may still
        // be pending afterwards.
        tap (p);
        pumpMessages (20);
    }

    // A click whose release is the last thing handled: its late end is surely still pending.
    void tap (juce::Point<float> p)
    {
        // The 20 turns between press and release let the press be handled on its own before the
        // button goes up.
        mouse->press (p);
        pumpMessages (20);
        mouse->release (p);
    }

    // Press, move and release, with 20 turns after the press and after the move but none after the
    // release. The control's late end is still pending when it returns.
    void dragBy (juce::Point<float> p, float dx, float dy)
    {
        mouse->press (p);
        pumpMessages (20);
        mouse->drag (p + juce::Point<float> (dx, dy));
        pumpMessages (20);
        mouse->release (p + juce::Point<float> (dx, dy));
    }

    // The modal component at index 0, or null when nothing is modal. chooseFromMenu polls it to
    // see the menu open and then close.
    static juce::Component* openMenu() { return juce::ModalComponentManager::getInstance()->getModalComponent (0); }

    // Picks the second entry of the value menu the last click opened, with the keys, and waits
    // until the menu has gone and told its control.
    void chooseFromMenu()
    {
        ASSERT_TRUE (pumpUntil ([] { return openMenu() != nullptr; }, "the value menu to open"));
        auto* menu = openMenu();
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (pumpUntil ([] { return openMenu() == nullptr; }, "the value menu to close"));
        ASSERT_TRUE (pumpUntilDelivered());   // the menu's callback
    }

    // Waits (however slow the machine) for the controls' late ends and for what they and the
    // events before sent to arrive: a control's change message, then the host queue's.
    void settle() const
    {
        // True once the window is gone or no control in it still runs a late end.
        const auto ended = [this] { return editor == nullptr || ! anyTimerRunning (*editor); };
        pumpMessages (50);
        // The late ends are checked before and after the chain is delivered. Checking again after
        // the delivery catches a late end started while the messages were being delivered, and
        // pumpUntil keeps trying until both checks hold in one pass. EXPECT rather than ASSERT
        // lets the test go on and report what the host heard.
        EXPECT_TRUE (pumpUntil ([&]
                                {
                                    return ended() && pumpUntilChainDelivered (2) && ended();
                                },
                                "every control's late end and what it sent"));
    }

    // Walks the component tree depth first. Only a StsCont, Envel or SeqClass counts, and for
    // these the Timer cast is used as it is, so each of them must be a juce::Timer. Any other
    // timer in the tree is ignored.
    static bool anyTimerRunning (juce::Component& c)
    {
        auto* timer = dynamic_cast<juce::Timer*> (&c);
        const bool gestureTimer = dynamic_cast<StsCont*> (&c) != nullptr || dynamic_cast<Envel*> (&c) != nullptr
                                  || dynamic_cast<SeqClass*> (&c) != nullptr;
        if (gestureTimer && timer->isTimerRunning())
            return true;
        for (auto* child : c.getChildren())
            if (anyTimerRunning (*child))
                return true;
        return false;
    }

    // Members are built in this order and destroyed in the reverse one. The mouse and editor go
    // first, then the host and the processor, and last the platform the processor was built on.
    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    RecordingHost host { processor };
    std::unique_ptr<VorlanAudioProcessorEditor> editor;
    std::unique_ptr<PeerMouse> mouse;
};

// What a row expects of the log after its moves: nothing at all; something, but not necessarily a
// value (a click without movement); or at least one value line.
enum class Heard { nothing, gestureOnly, values };

// One line of the table: its name for the failure trace, what the host should hear, and the moves
// it plays on the fixture.
struct Row
{
    const char* what;
    Heard heard;
    std::function<void (HostGestureTable&)> play;
};

using T = HostGestureTable;

// The same moves on a control of the editor page and on the overlay's copy of it.
std::function<void (T&)> knobDrag (int paramId, bool overlay)
{
    // With overlay set, the overlay is opened over the page knob and its copy of the parameter is
    // dragged instead. Either way the press is at (20, 20) unscaled and the drag goes 10 px up.
    return [=] (T& t)
    {
        auto& c = overlay ? *t.overlayOver (t.pageControl (paramId)).paramControls[paramId] : t.pageControl (paramId);
        t.dragBy (t.on (c, 20, 20), 0, -10);
    };
}

// The press and both 6 px moves reach the window before the loop turns. Only then do 20 turns
// pass, before the release at 12 px up.
std::function<void (T&)> fastFirstDrag (std::function<StsCont& (T&)> knob)
{
    return [=] (T& t)
    {
        auto& c = knob (t);
        const auto p = t.on (c, 20, 20);
        t.mouse->press (p);                       // no turn of the message loop in between
        t.mouse->drag (p.translated (0, -6));
        t.mouse->drag (p.translated (0, -12));
        pumpMessages (20);
        t.mouse->release (p.translated (0, -12));
    };
}

// A release, a press at once, and the drag only after the release's late end is due.
std::function<void (T&)> pressedAgain (std::function<StsCont& (T&)> knob)
{
    // tap() leaves the release's late end pending, and the new press comes straight after it. The
    // wait lets that end fall due while the button is down, so the 8 px drag down that follows
    // comes after the end, with the same button still held.
    return [=] (T& t)
    {
        auto& control = knob (t);
        const auto p = t.on (control, 20, 20);
        t.tap (p);
        t.mouse->press (p);
        EXPECT_TRUE (pumpUntil ([&] { return ! control.isTimerRunning(); }, "the release's late end to fall due"));
        t.mouse->drag (p.translated (0, 8));
        pumpMessages (20);
        t.mouse->release (p.translated (0, 8));
    };
}

// x is the unscaled point of the click, and 10 is used for the narrow box. The click at y = 5
// opens the value menu that chooseFromMenu then answers.
std::function<void (T&)> menuChoice (std::function<StsCont& (T&)> box, int x)
{
    return [=] (T& t)
    {
        t.editor->grabKeyboardFocus();   // a menu closes itself when nothing of the process has the focus
        t.click (t.on (box (t), x, 5));
        t.chooseFromMenu();
    };
}

// With release false, the window closes while the button is down after a 20 px drag up. With
// release true, it closes after the release, before the release's late end has run.
std::function<void (T&)> closedMidGesture (std::function<juce::Point<float> (T&)> start, bool release)
{
    return [=] (T& t)
    {
        const auto p = start (t);
        t.mouse->press (p);
        pumpMessages (20);
        t.mouse->drag (p.translated (0, -20));
        pumpMessages (20);
        if (release)
            t.mouse->release (p.translated (0, -20));
        t.closeWindow();
    };
}

// Point 1 of the graph's shape, scaled as in on(). It is the handle these tests press for the
// attack.
juce::Point<float> attackHandle (T& t, Envel& graph)
{
    return t.mouse->over (graph, { (int) (graph.pointX[1] * graph.scale), (int) (graph.pointY[1] * graph.scale) });
}

// 9 px to the right along the attack handle's axis, with dragBy's pauses.
void envelopeDrag (T& t, Envel& graph)
{
    t.dragBy (attackHandle (t, graph), 9, 0);
}

// The track's draw mode is set for this drag alone. The press is at step 5, then the pointer moves
// through steps 5, 6 and 7 at 0.5, 0.4 and 0.3 of the track's height, with 10 turns before each
// move. Once the 50 turns after the release have passed, the mode goes back to sliders, so later
// rows find the track as before.
std::function<void (T&)> stepDrag (int track, SeqDrawMode mode)
{
    return [=] (T& t)
    {
        auto& tr = t.sequencer().getTrack (track);
        tr.drawMode = mode;
        t.mouse->press (t.onStep (tr, 5, 0.8f));
        for (const auto& [step, height] : { std::pair { 5, 0.5f }, { 6, 0.4f }, { 7, 0.3f } })
        {
            pumpMessages (10);
            t.mouse->drag (t.onStep (tr, step, height));
        }
        pumpMessages (10);
        t.mouse->release (t.onStep (tr, 7, 0.3f));
        pumpMessages (50);
        tr.drawMode = SeqDrawMode::sliders;
    };
}

// The sequencer panel's Tempo control, as a free function so it can stand wherever a knob accessor
// is asked for.
StsCont& tempo (T& t) { return *t.sequencer().tempoControl; }
} // namespace

TEST_F (HostGestureTable, EveryControlGivesTheHostWholeGesturesInOrder)
{
    using H = Heard;
    // Rows for the editor page, played in order on one window. The two closing rows leave the
    // window closed, and the runner reopens it for the row after.
    const Row editorPage[] = {
        { "knob drag", H::values, knobDrag (24, false) },
        { "knob pressed and dragged in one turn of the loop", H::values, fastFirstDrag ([] (T& t) -> StsCont& { return t.pageControl (24); }) },
        { "knob pressed again within the end delay", H::values, pressedAgain ([] (T& t) -> StsCont& { return t.pageControl (24); }) },
        { "knob click without movement", H::gestureOnly, [] (T& t) { t.click (t.on (t.pageControl (24), 20, 20)); } },
        { "knob wheel", H::values, [] (T& t) { t.mouse->wheel (t.on (t.pageControl (24), 20, 20), 1.0f); } },
        { "two-state switch in its zone", H::values, [] (T& t) { t.click (t.on (t.pageControl (88), 5, 5)); } },
        { "two-state switch clicked twice at once", H::values, [] (T& t)
          { auto p = t.on (t.pageControl (88), 5, 5); t.click (p); t.click (p); } },
        { "two-state switch beside its zone", H::nothing, [] (T& t)
          { auto& s = t.pageControl (88); t.click (t.mouse->over (s, { s.getWidth() - 3, 5 })); } },
        { "centred switch in its zone, then beside it", H::values, [] (T& t)
          { auto& s = t.pageControl (80); t.click (t.on (s, s.baseWidth / 2, 5)); t.click (t.on (s, 2, 5)); } },
        { "value box menu", H::values, menuChoice ([] (T& t) -> StsCont& { return t.pageControl (43); }, 20) },
        { "narrow value box menu", H::values, menuChoice ([] (T& t) -> StsCont& { return t.pageControl (69); }, 10) },
        { "wave face drag", H::values, [] (T& t) { t.dragBy (t.on (t.pageControl (10), 20, 5), 10, 0); } },
        { "small face drag", H::values, [] (T& t) { t.dragBy (t.on (t.pageControl (55), 20, 5), 10, 0); } },
        { "wheel on a switch, a value box and a face", H::values, [] (T& t)
          { for (int p : { 88, 80, 43, 69, 10, 55 }) t.mouse->wheel (t.on (t.pageControl (p), 5, 5), 1.0f); } },
        { "envelope handle drag", H::values, [] (T& t) { envelopeDrag (t, t.pageEnvelope (1)); } },
        { "envelope handle pressed and dragged in one turn of the loop", H::values, [] (T& t)
          { const auto p = attackHandle (t, t.pageEnvelope (0));
            // The press and a 7 px move right reach the window before the loop turns, as in
            // fastFirstDrag but on the envelope's attack handle.
            t.mouse->press (p); t.mouse->drag (p.translated (7, 0)); pumpMessages (20); t.mouse->release (p.translated (7, 0)); } },
        { "envelope handle click without movement", H::gestureOnly, [] (T& t) { t.click (attackHandle (t, t.pageEnvelope (1))); } },
        { "envelope click beside the handles", H::nothing, [] (T& t)
          { auto& g = t.pageEnvelope (2); t.click (t.mouse->over (g, { g.getWidth() - 3, 3 })); } },
        { "window closed while a knob is held", H::values, closedMidGesture ([] (T& t) { return t.on (t.pageControl (24), 20, 20); }, false) },
        { "window closed before the knob's late end", H::values, closedMidGesture ([] (T& t) { return t.on (t.pageControl (24), 20, 20); }, true) },
    };

    // Each overlay row opens the overlay itself through overlayOver, on the panel that holds the
    // page's control.
    const Row overlay[] = {
        { "overlay knob drag", H::values, knobDrag (24, true) },
        { "overlay knob pressed and dragged in one turn of the loop", H::values, fastFirstDrag ([] (T& t) -> StsCont& {
              return *t.overlayOver (t.pageControl (24)).paramControls[24]; }) },
        { "overlay switch", H::values, [] (T& t)
          { t.click (t.on (*t.overlayOver (t.pageControl (88)).paramControls[88], 5, 5)); } },
        { "overlay value box menu", H::values, menuChoice ([] (T& t) -> StsCont& {
              return *t.overlayOver (t.pageControl (43)).paramControls[43]; }, 20) },
        { "overlay face drag and wheel", H::values, [] (T& t)
          { auto& f = *t.overlayOver (t.pageControl (10)).paramControls[10];
            // A 10 px drag right, then after 20 turns a wheel step down on the same face, each to
            // be heard as a whole gesture.
            t.dragBy (t.on (f, 20, 5), 10, 0); pumpMessages (20); t.mouse->wheel (t.on (f, 20, 5), -1.0f); } },
        { "overlay envelope handle drag", H::values, [] (T& t)
          { envelopeDrag (t, *t.overlayOver (t.pageEnvelope (1)).envelopes[1]); } },
        { "window closed while an overlay knob is held", H::values, closedMidGesture ([] (T& t) {
              return t.on (*t.overlayOver (t.pageControl (24)).paramControls[24], 20, 20); }, false) },
    };

    // Each sequencer row is played after showSequencerPage(), which also closes any overlay the
    // rows before left open.
    const Row sequencerPage[] = {
        { "Tempo knob drag", H::values, [] (T& t) { t.dragBy (t.on (tempo (t), 20, 20), 0, -10); } },
        { "Tempo knob pressed and dragged in one turn of the loop", H::values, fastFirstDrag (tempo) },
        { "Tempo knob pressed again within the end delay", H::values, pressedAgain (tempo) },
        { "Tempo wheel", H::values, [] (T& t) { t.mouse->wheel (t.on (tempo (t), 20, 20), 1.0f); } },
        { "Clock Divide menu", H::values, menuChoice ([] (T& t) -> StsCont& { return *t.sequencer().clockDivideControl; }, 20) },
        { "destination menu", H::values, menuChoice ([] (T& t) -> StsCont& { return *t.sequencer().destinationControls[1]; }, 20) },
        { "destination wheel", H::values, [] (T& t) { t.mouse->wheel (t.on (*t.sequencer().destinationControls[2], 20, 5), 1.0f); } },
        { "step click", H::gestureOnly, [] (T& t) { t.click (t.onStep (t.sequencer().getTrack (2), 5, 0.6f)); } },
        { "step drag (Sliders)", H::values, stepDrag (2, SeqDrawMode::sliders) },
        { "step drag (Pen)", H::values, stepDrag (1, SeqDrawMode::pen) },
        { "step pressed again within the release delay", H::values, [] (T& t)
          { auto& tr = t.sequencer().getTrack (0); t.tap (t.onStep (tr, 3, 0.6f));
            // The tap leaves the step's late release pending, and dragBy's press comes straight
            // after it at the same point, followed by a 20 px drag up.
            t.dragBy (t.onStep (tr, 3, 0.6f), 0, -20); } },
        { "RST/OFF strip", H::values, [] (T& t) { t.click (t.onStep (t.sequencer().getTrack (0), 6, 0.02f)); } },
        { "step wheel", H::values, [] (T& t) { t.mouse->wheel (t.onStep (t.sequencer().getTrack (3), 0, 0.5f), 1.0f); } },
        { "step wheel on another step while a drag goes on", H::values, [] (T& t)
          { auto& tr = t.sequencer().getTrack (1);
            // Track 1 is held at step 5 and dragged, a wheel step comes over step 8 while the
            // button is still down, and then the drag moves on to step 8 and is released there.
            t.mouse->press (t.onStep (tr, 5, 0.8f)); pumpMessages (20);
            t.mouse->drag (t.onStep (tr, 5, 0.5f)); pumpMessages (20);
            t.mouse->wheel (t.onStep (tr, 8, 0.5f), 1.0f); pumpMessages (20);
            t.mouse->drag (t.onStep (tr, 8, 0.3f)); pumpMessages (20);
            t.mouse->release (t.onStep (tr, 8, 0.3f)); } },
        { "window closed while a step is dragged", H::values, closedMidGesture ([] (T& t) {
              // Steps 9 and 10 on track 2, so the two closing rows press different steps.
              return t.onStep (t.sequencer().getTrack (2), 9, 0.8f); }, false) },
        { "window closed within the step's release delay", H::values, closedMidGesture ([] (T& t) {
              return t.onStep (t.sequencer().getTrack (2), 10, 0.8f); }, true) },
    };

    // Runs a row. It reopens the window if an earlier row closed it, shows the page, and lets what
    // earlier rows left pending arrive before clearing the log. It then plays the row and settles,
    // so every late end has been heard before the checks.
    const auto run = [this] (const Row& row, const std::function<void()>& showPage)
    {
        SCOPED_TRACE (row.what);
        if (editor == nullptr)
            openWindow();
        showPage();
        settle();
        host.log.clear();

        row.play (*this);
        settle();

        EXPECT_TRUE (wholeGestures (host.log)) << host.log.joinIntoString (", ");
        // wholeGestures is checked for every row; Heard only says how much must be in the log.
        switch (row.heard)
        {
            case Heard::nothing:     EXPECT_TRUE (host.log.isEmpty()) << host.log.joinIntoString (", "); break;
            case Heard::gestureOnly: EXPECT_FALSE (host.log.isEmpty()); break;
            case Heard::values:      EXPECT_GT (host.count ("value"), 0) << host.log.joinIntoString (", "); break;
        }
    };

    // The editor page and overlay rows need no page change. Each sequencer row shows its page
    // again before it plays.
    const auto stay = [] {};
    for (const auto& row : editorPage)
        run (row, stay);
    for (const auto& row : overlay)
        run (row, stay);
    for (const auto& row : sequencerPage)
        run (row, [this] { showSequencerPage(); });
}

namespace
{
// The line the host records for a value: the value divided by the parameter's range maximum, with
// four decimals. For example, 64 with a maximum of 127 gives "value 24 0.5039" for parameter 24.
juce::String heardValue (const VorlanAudioProcessor& p, int index, int value)
{
    return "value " + juce::String (index) + " " + juce::String ((float) value / (float) p.controllerState.rangeMax[index], 4);
}

// The parameter's byte in the host program store's edit buffer. It is compared against what the
// controls show and what the host heard.
int editByte (const VorlanAudioProcessor& p, int index)
{
    return p.controllerState.hostProgramStore->editBuffer[index];
}

// Runs a control's late end once it falls due, and no message with it, so that the next event is
// handled in the same turn of the loop as the end, before any change message is delivered.
void runTheDueEndNow (juce::Timer& control)
{
    // Up to 2000 rounds of 5 ms (about ten seconds of sleeping) call due timers directly, without
    // turning the message loop. If the end is still pending after that, the assertion records a
    // fatal failure and returns from here.
    for (int i = 0; i < 2000 && control.isTimerRunning(); ++i)
    {
        juce::Thread::sleep (5);
        juce::Timer::callPendingTimersSynchronously();
    }
    ASSERT_FALSE (control.isTimerRunning());
}
} // namespace

TEST_F (HostGestureTable, AWheelWhileAKnobIsHeldStaysInsideItsGestureAndKeepsItsStep)
{
    // Each case names the knob's parameter, how to reach the knob and how to show its page. The
    // sequencer case comes last, because the page stays switched after it.
    struct Case { const char* what; int paramId; std::function<StsCont& (T&)> knob; std::function<void (T&)> showPage; };
    const Case cases[] = {
        { "editor page", 24, [] (T& t) -> StsCont& { return t.pageControl (24); }, [] (T&) {} },
        { "group focus overlay", 24, [] (T& t) -> StsCont& { return *t.overlayOver (t.pageControl (24)).paramControls[24]; },
          [] (T&) {} },
        { "sequencer Tempo", 66, tempo, [] (T& t) { t.showSequencerPage(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.showPage (*this);
        auto& knob = c.knob (*this);
        settle();
        host.log.clear();
        // The edit buffer's value before the press. The expected log counts from it: one step for
        // each pixel of drag.
        const int start = editByte (processor, c.paramId);

        const auto p = on (knob, 20, 20);
        mouse->press (p);
        pumpMessages (20);
        mouse->drag (p.translated (0, -5));
        pumpMessages (20);
        mouse->wheel (p.translated (0, -5), 1.0f);   // the framework follows it with a drag to the same point
        EXPECT_TRUE (pumpUntil ([&] { return editByte (processor, c.paramId) == start + 6; }, "the wheel's step in the edit buffer"));
        // The check is repeated after the wait so a failure shows the value that stood.
        EXPECT_EQ (editByte (processor, c.paramId), start + 6);
        // Worked example with start 40: 5 px up is heard as 45 and the wheel step as 46. The drag
        // to 10 px up is then heard as 51, not 50, because the drag goes on from the wheel's step.
        mouse->drag (p.translated (0, -10));
        pumpMessages (20);
        mouse->release (p.translated (0, -10));
        settle();

        // Exactly five lines: the wheel opens no gesture of its own, and its step sits between the
        // drag's values.
        const juce::String expected[] { "begin " + juce::String (c.paramId),
                                        heardValue (processor, c.paramId, start + 5),
                                        heardValue (processor, c.paramId, start + 6),
                                        heardValue (processor, c.paramId, start + 11),
                                        "end " + juce::String (c.paramId) };
        EXPECT_EQ (host.log, juce::StringArray (expected, 5));
        EXPECT_EQ (editByte (processor, c.paramId), start + 11);
    }
}

TEST_F (HostGestureTable, AWheelOverAnotherKnobGoesToTheHeldOneInsideItsGesture)
{
    // Knob 24 is held and dragged 5 px up, then the wheel turns over knob 25 and the button is
    // released there.
    auto& held = pageControl (24);
    auto& other = pageControl (25);
    settle();
    host.log.clear();

    const auto p = on (held, 20, 20);
    mouse->press (p);
    pumpMessages (20);
    mouse->drag (p.translated (0, -5));
    pumpMessages (20);
    const auto elsewhere = on (other, 20, 20);
    mouse->wheel (elsewhere, -1.0f);
    pumpMessages (20);   // no end comes while the knob is held
    EXPECT_EQ (host.count ("end"), 0) << host.log.joinIntoString (", ");
    mouse->release (elsewhere);
    settle();

    // No line of the log names parameter 25, so the other knob was sent neither a value nor a
    // gesture.
    EXPECT_EQ (host.log.joinIntoString (", ").indexOf (" 25"), -1) << host.log.joinIntoString (", ");
    // The pointer's move to the other knob drags the held one first; the wheel's step follows it.
    const int last = editByte (processor, 24);
    // Worked example: if the move to the other knob took 24 to 31, the wheel's step down leaves
    // 30. The last value heard is then 30, and 31 is somewhere before it.
    EXPECT_EQ (host.log[host.log.size() - 2], heardValue (processor, 24, last)) << host.log.joinIntoString (", ");
    EXPECT_TRUE (host.log.contains (heardValue (processor, 24, last + 1))) << host.log.joinIntoString (", ");
    // One begin: the wheel's step joined the held knob's gesture, which the single end 24 closes
    // at the very end of the log.
    EXPECT_EQ (host.count ("begin"), 1);
    EXPECT_EQ (host.log[host.log.size() - 1], "end 24");
    EXPECT_TRUE (wholeGestures (host.log)) << host.log.joinIntoString (", ");
}

TEST_F (HostGestureTable, EventsHandledInOneTurnOfTheLoopAreAllHeard)
{
    // The right button alone, and the left button with Ctrl, for the presses that follow a due
    // end.
    constexpr int right = juce::ModifierKeys::rightButtonModifier;
    constexpr int ctrlLeft = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier;
    // A tap leaves the control's late end pending, and runTheDueEndNow runs it. The press with the
    // given buttons then comes in the same turn of the loop, before any message the end sent is
    // delivered. The component under the point is used as a juce::Timer, so each point given here
    // must fall on one.
    const auto popupAfterEnd = [] (std::function<juce::Point<float> (T&)> at, int buttons)
    {
        return [=] (T& t)
        {
            const auto p = at (t);
            t.tap (p);
            auto& control = *dynamic_cast<juce::Timer*> (t.editor->getComponentAt (p.toInt()));
            EXPECT_TRUE (control.isTimerRunning());   // the click's late end is pending
            runTheDueEndNow (control);
            t.mouse->press (p, buttons);
            pumpMessages (20);
            t.mouse->release (p);
            juce::ModifierKeys::currentModifiers = {};   // and the key goes up
        };
    };
    const auto knob = [] (T& t) { return t.on (t.pageControl (24), 20, 20); };
    const auto handle = [] (T& t) { return attackHandle (t, t.pageEnvelope (1)); };

    // gestures: how many begins the host hears (the envelope drives four parameters); the end that
    // fell due closes the first.
    struct Case { const char* what; int values; int gestures; std::function<void (T&)> play; };
    // The switch is toggled by both of its clicks, so it gives two values and two begins. In the
    // other rows the tap moves nothing, and the right or Ctrl press that follows adds no value and
    // no begin.
    const Case cases[] = {
        { "switch end, then a press again", 2, 2, [] (T& t)
          { const auto p = t.on (t.pageControl (88), 5, 5);
            t.tap (p);
            EXPECT_TRUE (t.pageControl (88).isTimerRunning());   // the click's late end is pending
            runTheDueEndNow (t.pageControl (88));
            t.mouse->press (p);
            pumpMessages (20);
            t.mouse->release (p); } },
        { "knob end, then a right press", 0, 1, popupAfterEnd (knob, right) },
        { "knob end, then a ctrl press", 0, 1, popupAfterEnd (knob, ctrlLeft) },
        { "envelope end, then a right press", 0, 4, popupAfterEnd (handle, right) },
        { "overlay knob end, then a right press", 0, 1, popupAfterEnd ([] (T& t)
              { return t.on (*t.overlayOver (t.pageControl (24)).paramControls[24], 20, 20); }, right) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        settle();
        host.log.clear();
        const int switchBefore = editByte (processor, 88);

        c.play (*this);
        settle();

        EXPECT_TRUE (wholeGestures (host.log)) << host.log.joinIntoString (", ");
        EXPECT_EQ (host.count ("value"), c.values) << host.log.joinIntoString (", ");
        EXPECT_EQ (host.count ("begin"), c.gestures) << host.log.joinIntoString (", ");
        EXPECT_EQ (editByte (processor, 88), switchBefore);   // toggled twice, or never
    }
}

TEST_F (HostGestureTable, APressBeforeTheLateEndHoldsTheGestureOpenUntilTheLastRelease)
{
    struct Case { const char* what; std::function<juce::Point<float> (T&)> at; std::function<void (T&)> showPage; };
    const Case cases[] = {
        { "knob", [] (T& t) { return t.on (t.pageControl (24), 20, 20); }, [] (T&) {} },
        { "switch", [] (T& t) { return t.on (t.pageControl (88), 5, 5); }, [] (T&) {} },
        { "envelope handle", [] (T& t) { return attackHandle (t, t.pageEnvelope (1)); }, [] (T&) {} },
        { "sequencer Tempo", [] (T& t) { return t.on (tempo (t), 20, 20); }, [] (T& t) { t.showSequencerPage(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.showPage (*this);
        settle();
        host.log.clear();

        const auto p = c.at (*this);
        // Found before the tap, so the same control's timer can be run while the second press is
        // held.
        auto& control = *dynamic_cast<juce::Timer*> (editor->getComponentAt (p.toInt()));
        tap (p);
        mouse->press (p);
        runTheDueEndNow (control);   // the first release's end falls due while the button is down
        pumpMessages (20);
        ASSERT_TRUE (pumpUntilChainDelivered (2));   // what the due end sent has arrived: no end in it
        EXPECT_EQ (host.count ("end"), 0) << host.log.joinIntoString (", ");
        mouse->drag (p.translated (6, -6));
        pumpMessages (20);
        mouse->release (p.translated (6, -6));
        settle();

        // One gesture for each parameter: no begin after the first end.
        const auto firstEnd = std::find_if (host.log.begin(), host.log.end(), [] (const auto& l) { return l.startsWith ("end"); });
        EXPECT_TRUE (std::none_of (firstEnd, host.log.end(), [] (const auto& l) { return l.startsWith ("begin"); }))
            << host.log.joinIntoString (", ");
        EXPECT_TRUE (wholeGestures (host.log)) << host.log.joinIntoString (", ");
        EXPECT_GT (host.count ("value"), 0) << host.log.joinIntoString (", ");
    }
}

TEST_F (HostGestureTable, TwoClicksOrWheelStepsInOneTurnOfTheLoopAreBothApplied)
{
    struct Case { const char* what; int paramId; int change; std::function<void (T&)> play; std::function<void (T&)> showPage; };
    // Two wheel steps up at the same point, with no turn of the loop between them.
    const auto twoWheels = [] (std::function<StsCont& (T&)> knob)
    {
        return [=] (T& t) { const auto p = t.on (knob (t), 20, 20); t.mouse->wheel (p, 1.0f); t.mouse->wheel (p, 1.0f); };
    };
    const auto noPage = [] (T&) {};
    // A switch clicked twice comes back to where it was, and so does the RST strip; two wheel
    // steps add 2. The last case shows no page of its own and relies on the sequencer page that
    // the Tempo case showed.
    const Case cases[] = {
        { "switch clicked twice", 88, 0, [] (T& t)
          { const auto p = t.on (t.pageControl (88), 5, 5);
            t.mouse->press (p); t.mouse->release (p); t.mouse->press (p); t.mouse->release (p); }, noPage },
        { "knob wheel", 24, 2, twoWheels ([] (T& t) -> StsCont& { return t.pageControl (24); }), noPage },
        { "overlay knob wheel", 24, 2, twoWheels ([] (T& t) -> StsCont& {
              return *t.overlayOver (t.pageControl (24)).paramControls[24]; }), noPage },
        { "sequencer Tempo wheel", 66, 2, twoWheels (tempo), [] (T& t) { t.showSequencerPage(); } },
        { "step's RST strip clicked twice", 128 + 16 + 6, 0, [] (T& t)
          { const auto p = t.onStep (t.sequencer().getTrack (1), 6, 0.02f);
            // Track 1, step 6, at 2 % of the track's height, on parameter 128 + 16 + 6 = 150.
            t.mouse->press (p); t.mouse->release (p); t.mouse->press (p); t.mouse->release (p); }, noPage },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.showPage (*this);
        settle();
        host.log.clear();
        const int before = editByte (processor, c.paramId);

        c.play (*this);
        settle();

        EXPECT_EQ (editByte (processor, c.paramId), before + c.change);
        // Two values in every case: both clicks or both steps reached the host.
        EXPECT_EQ (host.count ("value"), 2) << host.log.joinIntoString (", ");
        EXPECT_TRUE (wholeGestures (host.log)) << host.log.joinIntoString (", ");
    }
}

TEST_F (HostGestureTable, ChoosingTheValueAMenuHoldsTellsTheHostNothing)
{
    // The overlay's box is the editor page's parameter: the entry holds already when it opens.
    struct Case { const char* what; std::function<StsCont& (T&)> box; std::function<void (T&)> showPage; int firstValues; };
    // firstValues is how many values the first choice sends. The overlay case follows the editor
    // page case on the same parameter 43, so its first choice already holds and sends none.
    const Case cases[] = {
        { "editor page", [] (T& t) -> StsCont& { return t.pageControl (43); }, [] (T&) {}, 1 },
        { "group focus overlay", [] (T& t) -> StsCont& { return *t.overlayOver (t.pageControl (43)).paramControls[43]; },
          [] (T&) {}, 0 },
        { "sequencer Clock Divide", [] (T& t) -> StsCont& { return *t.sequencer().clockDivideControl; },
          [] (T& t) { t.showSequencerPage(); }, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.showPage (*this);
        settle();
        host.log.clear();
        menuChoice (c.box, 20) (*this);   // the same entry twice: the second time it holds already
        settle();
        EXPECT_EQ (host.count ("value"), c.firstValues) << host.log.joinIntoString (", ");
        // The id is read from the box rather than given, so the sequencer's Clock Divide needs no
        // number here.
        const int paramId = c.box (*this).paramId;
        const int chosen = editByte (processor, paramId);
        host.log.clear();

        menuChoice (c.box, 20) (*this);
        settle();
        EXPECT_EQ (c.box (*this).currentValue, chosen);
        EXPECT_TRUE (host.log.isEmpty()) << host.log.joinIntoString (", ");
    }
}

namespace
{
// The height in a track's pixels whose value is v.
int heightOf (const SeqClass& track, int v)
{
    // Scans from the top row down and returns the first y whose value is v. When no row gives v,
    // the failure is recorded and 0 is returned, so the test goes on with the top row.
    for (int y = 0; y < track.getHeight(); ++y)
        if (track.valueAt (y) == v)
            return y;
    ADD_FAILURE() << "no height gives " << v;
    return 0;
}

void dragStepTo (T& t, SeqClass& track, int step, int v)
{
    const int w = track.getColumnWidth();
    // Pressed at 0.9 of the height in the step's column, dragged straight to the first row that
    // shows v and released there. The settle then lets the host hear all of it.
    t.mouse->press (t.onStep (track, step, 0.9f));
    pumpMessages (20);
    t.mouse->drag (t.mouse->over (track, { step * w + w / 2, heightOf (track, v) }));
    pumpMessages (20);
    t.mouse->release (t.mouse->over (track, { step * w + w / 2, heightOf (track, v) }));
    t.settle();
}

// The track shows the step's value: the main component has taken the events that set it.
::testing::AssertionResult shows (const SeqClass& track, int step, int v)
{
    return pumpUntil ([&] { return track.shownValue (step) == v; }, "the track to show " + juce::String (v));
}

void setStepFromSynth (T& t, SeqClass& track, int stepIndex, int v)
{
    // The value goes in two bytes of four bits each: v = 70 gives 70 % 16 = 6 and 70 / 16 = 4. The
    // step index counts steps across tracks, so index 20 is step 20 % 16 = 4 of the track.
    const auto bytes = synthMessage ({ 0x08, (juce::uint8) stepIndex, (juce::uint8) (v % 16), (juce::uint8) (v / 16) });
    t.processor.controllerState.handleIncomingMidiMessage (nullptr, juce::MidiMessage (bytes.data(), (int) bytes.size()));
    EXPECT_TRUE (shows (track, stepIndex % 16, v));
}
} // namespace

TEST_F (HostGestureTable, AStepDragSetsTheHeightUnderThePointerWhateverChangedTheStepSince)
{
    // index = 128 + 16 * 1 + 4 = 148.
    constexpr int track = 1, step = 4, index = 128 + 16 * track + step;
    struct Case { const char* what; int target; std::function<void (T&, SeqClass&)> change; };
    // Each change takes the step away from 60 and back. target is a value the step stood at in
    // between (61 for the wheel, 70 for the others), so the second drag asks for a height whose
    // value the control has already met.
    const Case cases[] = {
        { "wheel up, wheel down", 61, [] (T& t, SeqClass& tr)
          { t.mouse->wheel (t.onStep (tr, step, 0.5f), 1.0f); t.settle(); t.mouse->wheel (t.onStep (tr, step, 0.5f), -1.0f); } },
        { "the host sets 70, then 60", 70, [] (T& t, SeqClass& tr)
          { const float m = (float) t.processor.controllerState.rangeMax[index];
            // Values go to setParameter as fractions of the range maximum. Waiting for 70 to show
            // makes 70 reach the track before 60 is set.
            t.processor.setParameter (index, 70.0f / m); EXPECT_TRUE (shows (tr, step, 70)); t.processor.setParameter (index, 60.0f / m); } },
        { "the synthesizer sets 70, then 60", 70, [] (T& t, SeqClass& tr)
          { setStepFromSynth (t, tr, index - 128, 70); setStepFromSynth (t, tr, index - 128, 60); } },
    };

    showSequencerPage();
    auto& tr = sequencer().getTrack (track);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts with a drag to 60. The change must leave 60 both in the edit buffer and
        // on the track before the log is cleared.
        dragStepTo (*this, tr, step, 60);
        c.change (*this, tr);
        settle();
        ASSERT_EQ (editByte (processor, index), 60);
        ASSERT_TRUE (shows (tr, step, 60));
        host.log.clear();

        dragStepTo (*this, tr, step, c.target);
        // The synthesizer's gesture may still hold the step: the host hears its begin and end later.
        EXPECT_EQ (host.count ("value"), 1) << host.log.joinIntoString (", ");
        EXPECT_TRUE (host.log.contains (heardValue (processor, index, c.target))) << host.log.joinIntoString (", ");
        EXPECT_EQ (editByte (processor, index), c.target);
    }
}

TEST_F (HostGestureTable, AWheelWhileAStepIsHeldStaysInsideItsGestureAndKeepsItsStep)
{
    constexpr int track = 1, step = 4, index = 128 + 16 * track + step;
    showSequencerPage();
    auto& tr = sequencer().getTrack (track);
    // The middle of the step's column, at the first row that shows v.
    const auto at = [&] (int v) { return mouse->over (tr, { step * tr.getColumnWidth() + tr.getColumnWidth() / 2, heightOf (tr, v) }); };
    settle();
    host.log.clear();

    mouse->press (onStep (tr, step, 0.9f));
    pumpMessages (20);
    mouse->drag (at (60));
    pumpMessages (20);
    mouse->wheel (at (60), 1.0f);   // the framework follows it with a drag to the same point
    EXPECT_TRUE (pumpUntil ([&] { return editByte (processor, index) == 61; }, "the wheel's step in the edit buffer"));
    EXPECT_EQ (editByte (processor, index), 61);
    // The drag set 60 and the wheel 61; the drag then moves on to the row that shows 70, and all
    // three values fall inside one begin and end.
    mouse->drag (at (70));
    pumpMessages (20);
    mouse->release (at (70));
    settle();

    const juce::String expected[] { "begin " + juce::String (index), heardValue (processor, index, 60),
                                    heardValue (processor, index, 61), heardValue (processor, index, 70),
                                    "end " + juce::String (index) };
    EXPECT_EQ (host.log, juce::StringArray (expected, 5));
}

// The host closes the editor and destroys the processor before the message loop turns again.
TEST (HostGestureEnds, TheProcessorGoingInTheSameTurnAsItsEditorEndsEveryGestureStillOpen)
{
    // Built by hand rather than as a fixture, so the processor can be destroyed while the host
    // lives on.
    FakePlatform platform;
    auto processor = std::make_unique<VorlanAudioProcessor> (platform);
    processor->controllerState.aboutShown = true;
    RecordingHost host (*processor);
    auto editor = showEditorOnDesktop (*processor);
    ASSERT_NE (editor, nullptr);
    PeerMouse mouse (*editor);
    // The button a window left held goes up first, as in openWindow.
    mouse.release ({ 1.0f, 1.0f });
    pumpMessages (20);

    // A burst from the synthesizer, still inside its quiet time.
    const auto burst = synthMessage ({ 0x01, 3, 5, 2 });
    processor->controllerState.handleIncomingMidiMessage (nullptr, juce::MidiMessage (burst.data(), (int) burst.size()));
    // Only the burst's begin is waited for, so its gesture is still open when the window goes.
    ASSERT_TRUE (pumpUntil ([&] { return host.count ("begin") == 1; }, "the host to hear the burst's begin"));

    // A knob held, with a value the host has not heard yet.
    auto& knob = *editor->getMainComp()->editorPanel->controlSet.paramControls[24];
    const auto p = mouse.over (knob, { (int) (20.0f * knob.scale), (int) (20.0f * knob.scale) });
    mouse.press (p);
    pumpMessages (20);
    mouse.drag (p.translated (0, -5));
    knob.dispatchPendingChanges();

    // The editor and the processor go with no turn of the loop between them. The host is then told
    // its processor is gone, and the modifiers the press left down are cleared.
    editor.reset();
    processor.reset();
    host.forgetProcessor();
    juce::ModifierKeys::currentModifiers = {};

    // Two begins, the burst's and the knob's, each with its end, and the knob's value heard
    // exactly once.
    EXPECT_TRUE (wholeGestures (host.log)) << host.log.joinIntoString (", ");
    EXPECT_EQ (host.count ("begin"), 2) << host.log.joinIntoString (", ");
    EXPECT_EQ (host.count ("value 24"), 1) << host.log.joinIntoString (", ");
}
