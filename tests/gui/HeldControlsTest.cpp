// A control held by the mouse while something else happens: a key or a second button goes down
// before the release, the window changes size, the mouse wheel turns, the drag before ended where
// this one moves to. Driven through a real window;
// what counts is what the host hears and the value the control ends at.
#include "core/MidiCntrEvent.h"
#include "core/VorlanAudioProcessor.h"
#include "pages/SeqPanel.h"
#include "tests/support/EditorOnDesktop.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/PeerMouse.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/TestEnvironment.h"
#include "widgets/KeyBrd.h"
#include "window/CommandIds.h"
#include "window/VorlanAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
struct HeldControls : ::testing::Test
{
    HeldControls()
    {
        processor.controllerState.aboutShown = true;
        editor = showEditorOnDesktop (processor);
        mouse = std::make_unique<PeerMouse> (*editor);
        mouse->release ({ 1.0f, 1.0f });
    }

    ~HeldControls() override { juce::ModifierKeys::currentModifiers = {}; }

    MainComp& main() const { return *editor->getMainComp(); }
    StsCont& pageControl (int paramId) const { return *main().editorPanel->controlSet.paramControls[paramId]; }
    Envel& pageEnvelope (int graph) const { return *main().editorPanel->controlSet.envelopes[(size_t) graph]; }
    SeqPanel& sequencer() const { return *main().seqPanel; }
    KeyBrd& drawer() const { return *main().keyboardDrawer; }
    StsCont& overlayControl (int paramId) const { return *main().flashPanel->controlSet.paramControls[paramId]; }

    void showSequencerPage() const
    {
        main().handleCommand (PageId::sequencer);
        ASSERT_TRUE (pumpUntil ([this] { return sequencer().isShowing(); }, "the sequencer page to show"));
    }

    // A point of a control given at its unscaled size.
    juce::Point<float> on (StsCont& c, int x, int y) const
    {
        return mouse->over (c, { (int) ((float) x * c.scale), (int) ((float) y * c.scale) });
    }

    juce::Point<float> onStep (SeqClass& track, int step, float height) const
    {
        const int w = track.getColumnWidth();
        return mouse->over (track, { step * w + w / 2, (int) (height * (float) track.getHeight()) });
    }

    juce::Point<float> onAttack (Envel& graph) const
    {
        return mouse->over (graph, { (int) (graph.pointX[1] * graph.scale), (int) (graph.pointY[1] * graph.scale) });
    }

    // The middle of the sustain segment: the decay and sustain handle.
    juce::Point<float> onSustain (Envel& graph) const
    {
        return mouse->over (graph, { (int) ((graph.pointX[2] + graph.pointX[3]) / 2.0f * graph.scale),
                                     (int) (graph.pointY[2] * graph.scale) });
    }

    juce::Point<float> onWheel (WheelCnt& wheel) const
    {
        return mouse->over (wheel, { wheel.getWidth() / 2, wheel.getHeight() / 2 });
    }

    int editByte (int index) const { return processor.controllerState.hostProgramStore->editBuffer[index]; }

    // The values the host heard for a parameter, in the parameter's own steps.
    juce::Array<int> heardValues (int index) const
    {
        juce::Array<int> values;
        const auto prefix = "value " + juce::String (index) + " ";
        for (const auto& line : host.log)
            if (line.startsWith (prefix))
                values.add (juce::roundToInt (line.fromFirstOccurrenceOf (prefix, false, false).getFloatValue()
                                              * (float) processor.controllerState.rangeMax[index]));
        return values;
    }

    // Waits until the host has heard the end of every gesture it heard begin.
    ::testing::AssertionResult gesturesEnded() const
    {
        return pumpUntil ([this] { return ! host.log.isEmpty() && wholeGestures (host.log); },
                          "the host to hear the end of every gesture begun");
    }

    static void holdCtrl()
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withFlags (juce::ModifierKeys::ctrlModifier);
    }

    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    RecordingHost host { processor };
    std::unique_ptr<VorlanAudioProcessorEditor> editor;
    std::unique_ptr<PeerMouse> mouse;
};

using T = HeldControls;

// How the release comes: with Ctrl pressed during the drag, or with the right button joining it.
enum class Release { ctrlHeld, rightButtonJoined };

StsCont& tempo (T& t) { return *t.sequencer().tempoControl; }

std::function<void (T&)> wheelDownOn (std::function<juce::Point<float> (T&)> at)
{
    return [=] (T& t) { t.mouse->wheel (at (t), -1.0f); };
}
} // namespace

TEST_F (HeldControls, AReleaseEndsTheDragWhateverKeyOrButtonIsDown)
{
    // drag: the pointer's way while held, in two halves; wheel: a step on the held one's parameter
    // afterwards, back towards where it was.
    struct Kind
    {
        const char* what;
        bool sequencerPage;
        std::function<juce::Point<float> (T&)> press;
        juce::Point<float> drag;
        std::function<void (T&)> wheel;
        int wheelIndex;
    };
    const auto knob = [] (T& t) { return t.on (t.pageControl (24), 20, 20); };
    const auto box = [] (T& t) { return t.on (t.pageControl (55), 20, 5); };
    const auto face = [] (T& t) { return t.on (t.pageControl (10), 20, 5); };
    const auto tempoKnob = [] (T& t) { return t.on (tempo (t), 20, 20); };
    const Kind kinds[] = {
        { "knob", false, knob, { 0, -10 }, wheelDownOn (knob), 24 },
        { "value box", false, box, { 10, 0 }, wheelDownOn (box), 55 },
        { "waveshape box", false, face, { 10, 0 }, wheelDownOn (face), 10 },
        { "switch", false, [] (T& t) { return t.on (t.pageControl (88), 5, 5); }, { 2, 0 }, [] (T& t)
          { t.mouse->wheel (t.on (t.pageControl (88), 5, 5), t.pageControl (88).currentValue > 0 ? -1.0f : 1.0f); }, 88 },
        { "envelope handle", false, [] (T& t) { return t.onAttack (t.pageEnvelope (1)); }, { 10, 0 },
          wheelDownOn ([] (T& t) { return t.on (t.pageControl (18), 20, 20); }), 18 },
        { "Tempo", true, tempoKnob, { 0, -10 }, wheelDownOn (tempoKnob), 66 },
        { "step", true, [] (T& t) { return t.onStep (t.sequencer().getTrack (1), 5, 0.8f); }, { 0, -20 },
          wheelDownOn ([] (T& t) { return t.onStep (t.sequencer().getTrack (1), 5, 0.5f); }), 128 + 16 + 5 },
    };

    for (const auto release : { Release::ctrlHeld, Release::rightButtonJoined })
        for (const auto& kind : kinds)
        {
            SCOPED_TRACE (juce::String (kind.what) + (release == Release::ctrlHeld ? ", Ctrl held" : ", right button joined"));
            if (kind.sequencerPage)
                showSequencerPage();
            EXPECT_TRUE (pumpUntil ([this] { return wholeGestures (host.log); }, "the gestures left open before to end"));
            host.log.clear();

            const auto p = kind.press (*this);
            const auto half = p + kind.drag / 2.0f, end = p + kind.drag;
            mouse->press (p);
            mouse->drag (half);
            if (release == Release::ctrlHeld)
                holdCtrl();
            else
                mouse->press (half, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::rightButtonModifier);
            mouse->drag (end);
            mouse->release (end);
            juce::ModifierKeys::currentModifiers = {};

            EXPECT_TRUE (gesturesEnded()) << host.log.joinIntoString (", ");
            EXPECT_GT (host.count ("value"), 0) << host.log.joinIntoString (", ");

            // Nothing is left open for the next edit of the parameter: a wheel step is a gesture of its own.
            host.log.clear();
            kind.wheel (*this);
            EXPECT_TRUE (gesturesEnded()) << host.log.joinIntoString (", ");
            EXPECT_EQ (host.log.size(), 3) << host.log.joinIntoString (", ");
            EXPECT_EQ (host.log[0], "begin " + juce::String (kind.wheelIndex)) << host.log.joinIntoString (", ");
        }
}

TEST_F (HeldControls, AResizeWhileAControlIsHeldMovesNoValue)
{
    // drag: the pointer's way before the resize, and again after it; rise: the steps the second
    // way adds to each value (0: some, how many depends on the track's new height); heard: the
    // parameters the host hears the values of.
    struct Held
    {
        const char* what;
        bool sequencerPage;
        std::function<juce::Point<float> (T&)> press;
        juce::Point<float> drag;
        std::function<std::vector<int> (T&)> values;
        int rise;
        std::vector<int> heard;
    };
    constexpr int stepIndex = 128 + 16 + 5;
    const Held cases[] = {
        { "knob", false, [] (T& t) { return t.on (t.pageControl (24), 20, 20); }, { 0, -6 },
          [] (T& t) { return std::vector<int> { t.pageControl (24).currentValue }; }, 6, { 24 } },
        { "envelope's decay and sustain handle", false, [] (T& t) { return t.onSustain (t.pageEnvelope (0)); }, { 6, -6 },
          [] (T& t) { auto& g = t.pageEnvelope (0); return std::vector<int> { (int) g.decay, (int) g.sustain }; }, 4, { 27, 28 } },
        { "Tempo", true, [] (T& t) { return t.on (tempo (t), 20, 20); }, { 0, -6 },
          [] (T& t) { return std::vector<int> { tempo (t).currentValue }; }, 6, { 66 } },
        { "step", true, [] (T& t) { return t.onStep (t.sequencer().getTrack (1), 5, 0.8f); }, { 0, -8 },
          [] (T& t) { return std::vector<int> { t.sequencer().getTrack (1).shownValue (5) }; }, 0, { stepIndex } },
        { "modulation wheel", false, [] (T& t) { return t.onWheel (*t.drawer().modWheel); }, { 0, -6 },
          [] (T& t) { return std::vector<int> { (int) t.drawer().modWheel->value }; }, 6, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        editor->setSize (1607, 860);
        if (c.sequencerPage)
            showSequencerPage();
        ASSERT_TRUE (pumpUntil ([this] { return wholeGestures (host.log); }, "the gestures left open before to end"));
        host.log.clear();
        const auto start = c.values (*this);

        // Waits until the control shows what ok asks for and the host has heard it.
        const auto shows = [&] (std::function<bool (int before, int now)> ok, const std::vector<int>& before)
        {
            return pumpUntil ([&]
            {
                const auto now = c.values (*this);
                for (size_t i = 0; i < now.size(); ++i)
                    if (! ok (before[i], now[i]) || (i < c.heard.size() && editByte (c.heard[i]) != now[i]))
                        return false;
                return true;
            }, "the control to show the value the pointer asks for, and the host to hear it");
        };
        const auto rose = [&c] (int before, int now) { return c.rise > 0 ? now == before + c.rise : now > before; };
        const auto same = [] (int before, int now) { return now == before; };

        const auto p = c.press (*this);
        mouse->press (p);
        mouse->drag (p + c.drag);
        ASSERT_TRUE (shows (rose, start)) << "before the resize";
        const auto held = c.values (*this);
        auto* control = editor->getComponentAt (p.toInt());
        const auto placed = control->getScreenBounds();

        editor->setSize (1200, 642);   // as a host resizes its editor
        ASSERT_TRUE (pumpUntil ([&] { return control->getScreenBounds() != placed; }, "the control to move with the new size"));

        // On from the point the resize found the pointer at, and back to it.
        mouse->drag (p + c.drag * 2.0f);
        EXPECT_TRUE (shows (rose, held)) << "from " << held[0] << " to " << c.values (*this)[0];
        const auto furthest = c.values (*this);
        mouse->drag (p + c.drag);
        EXPECT_TRUE (shows (same, held)) << "back at " << c.values (*this)[0] << " for " << held[0];
        mouse->release (p + c.drag);
        EXPECT_TRUE (c.heard.empty() || gesturesEnded()) << host.log.joinIntoString (", ");

        // The host heard nothing beyond where the pointer took the control.
        for (size_t i = 0; i < c.heard.size(); ++i)
            for (const int v : heardValues (c.heard[i]))
                EXPECT_TRUE (start[i] <= v && v <= furthest[i]) << "heard " << v << " for " << c.heard[i];
    }
}

TEST_F (HeldControls, AWheelStepOnAHeldWheelStandsAndTheDragGoesOnFromIt)
{
    struct Case { const char* what; std::function<WheelCnt& (T&)> wheel; float delta; int start; };
    const Case cases[] = {
        { "modulation wheel", [] (T& t) -> WheelCnt& { return *t.drawer().modWheel; }, 1.0f, 0 },
        { "pitch wheel", [] (T& t) -> WheelCnt& { return *t.drawer().pitchWheel; }, -1.0f, 64 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& wheel = c.wheel (*this);
        const auto p = onWheel (wheel);
        const int step = c.delta > 0.0f ? 1 : -1;

        mouse->press (p);
        mouse->drag (p.translated (0, -10));
        EXPECT_EQ ((int) wheel.value, c.start + 10);
        // The framework follows the wheel with a drag to the same point, now or a little later;
        // either way the next move starts from the step.
        mouse->wheel (p.translated (0, -10), c.delta);
        EXPECT_EQ ((int) wheel.value, c.start + 10 + step);
        mouse->drag (p.translated (0, -14));
        EXPECT_EQ ((int) wheel.value, c.start + 14 + step);
        mouse->release (p.translated (0, -14));
    }
}

TEST_F (HeldControls, AnEnvelopeHandleKeepsItsLastStepWhenTheHostsWordOfTheStepBeforeComesFirst)
{
    constexpr int attackIndex = 26;
    editor->setSize (1607, 860);
    auto& graph = pageEnvelope (0);
    auto& knob = pageControl (attackIndex);
    const int start = (int) graph.attack;
    // The page's attack, its copy in the group focus overlay, the graph and the host all at value.
    const auto everywhere = [&] (int value)
    {
        return pumpUntil ([&]
        {
            return (int) graph.attack == value && knob.currentValue == value && editByte (attackIndex) == value
                && overlayControl (attackIndex).currentValue == value;
        }, "the attack to stand at " + juce::String (value) + " on the page, in the overlay and for the host");
    };

    const auto p = onAttack (graph);
    mouse->press (p);
    mouse->drag (p.translated (6.0f, 0.0f));
    ASSERT_TRUE (everywhere (start + 4));

    // The next step waits for its delivery while the window's poll first takes the host's word of
    // the step before (as it comes when the poll runs first) and shows it.
    mouse->drag (p.translated (12.0f, 0.0f));
    processor.controllerState.postEvent (MidiCntrEvent::makeParameterValue (attackIndex, start + 4));
    main().handleEventsNow();

    EXPECT_TRUE (everywhere (start + 8));
    mouse->release (p.translated (12.0f, 0.0f));
    EXPECT_TRUE (gesturesEnded()) << host.log.joinIntoString (", ");
    EXPECT_EQ (heardValues (attackIndex).getLast(), start + 8) << host.log.joinIntoString (", ");
}

TEST_F (HeldControls, ANewEnvelopeDragTakesItsFirstMoveWhereTheDragBeforeEnded)
{
    // A first drag, then a press on another handle (or on the same one lower) and one move along
    // that handle's axis to where the first drag ended. The init program's amplifier envelope is
    // 0, 40, 40, 20: the attack drag leaves the release's way left long enough to reach 0, and the
    // sustain goes 40 + 6 for 9 px up, then + 2 for the 3 px back up.
    struct Shape
    {
        const char* what;
        std::function<juce::Point<float> (T&)> firstPress;
        juce::Point<float> firstMove;
        std::function<juce::Point<float> (T&, juce::Point<float> firstEnd)> secondPress;
        bool alongX;
        int index;
        int expected;
    };
    const Shape shapes[] = {
        { "release handle moved to the x the attack drag ended at", [] (T& t) { return t.onAttack (t.pageEnvelope (0)); },
          { 9, 0 }, [] (T& t, juce::Point<float>)
          { auto& g = t.pageEnvelope (0); return t.mouse->over (g, { (int) g.pointX[4], (int) g.pointY[4] }); },
          true, 29, 0 },
        { "sustain handle pressed 3 px lower and moved back up", [] (T& t) { return t.onSustain (t.pageEnvelope (0)); },
          { 0, -9 }, [] (T& t, juce::Point<float> firstEnd)
          { auto& g = t.pageEnvelope (0);
            return t.mouse->over (g, g.getLocalPoint (t.editor.get(), firstEnd.toInt()).translated (0, 3)); },
          false, 28, 48 },
    };
    editor->setSize (1607, 860);   // scale 1: the press 3 px below the sustain drag's end is on the handle

    for (const auto& s : shapes)
    {
        SCOPED_TRACE (s.what);
        host.log.clear();
        const auto p = s.firstPress (*this);
        const auto firstEnd = p + s.firstMove;
        mouse->press (p);
        mouse->drag (firstEnd);
        mouse->release (firstEnd);
        ASSERT_TRUE (gesturesEnded()) << host.log.joinIntoString (", ");
        host.log.clear();

        const auto q = s.secondPress (*this, firstEnd);
        const auto end = s.alongX ? juce::Point<float> (firstEnd.x, q.y) : juce::Point<float> (q.x, firstEnd.y);
        mouse->press (q);
        mouse->drag (end);
        mouse->release (end);
        // Whole gestures, and the value heard inside one.
        EXPECT_TRUE (gesturesEnded()) << host.log.joinIntoString (", ");
        EXPECT_EQ (heardValues (s.index), juce::Array<int> { s.expected }) << host.log.joinIntoString (", ");
        EXPECT_EQ (editByte (s.index), s.expected);
    }
}
