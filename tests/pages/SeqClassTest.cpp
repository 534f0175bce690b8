/*
 * Tests SeqClass, one sequencer track of 16 steps, by driving it with synthetic mouse and wheel
 * events. Tracks are built by makeTrack at the four-track view's base bounds and scale. The tests
 * check the step events the track queues, which takeEvents hands out and clears. After a release,
 * the track's timer must run before the end events appear. Because of that, tests wait for the
 * timer with waitForRelease before reading. Other tests cover the pixel-to-column and
 * pixel-to-value mapping, clamping in setStep and setSteps, quarter-tone note names and painting.
 */
#include "pages/SeqClass.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/SeqTesting.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WidgetTesting.h"

#include <gtest/gtest.h>

#include <functional>

using namespace widgettest;

namespace
{
// A track of the four-track view at scale 1: columns 32 wide, y / vScale = y.
std::unique_ptr<SeqClass> makeTrack (int track, float scale = 1.0f)
{
    auto t = std::make_unique<SeqClass> (track);
    // applyScale derives the bounds from baseBounds. At scale 1 the bounds equal baseBounds, as
    // ColumnsAndHeightsFollowTheScale checks.
    t->baseBounds = { 123, 3, 522, 155 };
    t->applyScale (scale);
    return t;
}

juce::String describe (const juce::Array<SeqTrackEvent>& events)
{
    return describeTrackEvents (events).joinIntoString (" | ");
}

// One event per step, the pressed step first when there is one.
juce::String allSteps (const juce::String& what, int first = -1)
{
    juce::StringArray lines;
    // For example, allSteps ("begin", 2) gives begin 2, then begin 0, 1 and 3 up to 15, joined
    // with " | ".
    if (first >= 0)
        lines.add (what + " " + juce::String (first));
    for (int s = 0; s < 16; ++s)
        if (s != first)
            lines.add (what + " " + juce::String (s));
    return lines.joinIntoString (" | ");
}

void wheelAt (SeqClass& t, int x, float deltaY)
{
    // Only deltaY is set. The pointer sits at height 60, inside the track's value area.
    juce::MouseWheelDetails details {};
    details.deltaY = deltaY;
    t.mouseWheelMove (at (t, x, 60, {}), details);
}

// Lets the release timer run, however slow the machine.
void waitForRelease (SeqClass& t)
{
    // pumpUntil runs the message loop until the timer stops, and fails with the given description
    // if it never does.
    EXPECT_TRUE (pumpUntil ([&t] { return ! t.isTimerRunning(); }, "the track's late release"));
}

// Column centre of a step at scale 1.
constexpr int column (int step) { return step * 32 + 16; }

struct Move
{
    enum Kind { press, drag, release } kind;
    int x, y;
};

struct GestureCase
{
    const char* name;
    SeqDrawMode mode;
    bool quantize;
    std::vector<Move> moves;
    juce::String events;    // everything queued, the end events 30 ms after the release included
};
} // namespace

TEST (SeqClass, MouseGesturesQueueBalancedStepEvents)
{
    using M = Move;
    const auto sliders = SeqDrawMode::sliders, pen = SeqDrawMode::pen;
    // Heights map as valueAt in the next test shows: y 23 gives 100 and y 148 gives 0. That is
    // 1.25 pixels per unit, truncated, so y 73 gives 60, y 101 gives 37 (36 when quantized) and y
    // 120 gives 22. A press alone proposes no value, and a repeated drag to the same point
    // proposes nothing new. In pen mode the drag to x 128 falls on a column border, so it sets
    // nothing. Presses on a border or outside the columns queue no events.
    const GestureCase cases[] = {
        { "click without movement", sliders, false,
          { { M::press, column (5), 73 }, { M::release, column (5), 73 } },
          "begin 5 | end 5" },
        { "drag stays on the pressed step", sliders, false,
          { { M::press, column (5), 120 }, { M::drag, column (7), 73 }, { M::drag, column (9), 101 },
            { M::drag, column (9), 101 }, { M::release, column (9), 101 } },
          "begin 5 | value 5=60 | value 5=37 | end 5" },
        { "drag far above and below holds 100 and 0", sliders, false,
          { { M::press, column (2), 90 }, { M::drag, column (2), -40 }, { M::drag, column (2), 400 },
            { M::release, column (2), 400 } },
          "begin 2 | value 2=100 | value 2=0 | end 2" },
        { "pen sets each step it crosses", pen, false,
          { { M::press, column (2), 120 }, { M::drag, column (2), 73 }, { M::drag, column (3), 101 },
            { M::drag, 128, 101 }, { M::drag, column (4), 101 }, { M::release, column (4), 101 } },
          allSteps ("begin", 2) + " | value 2=60 | value 3=37 | value 4=37 | " + allSteps ("end") },
        { "quantize keeps even values", sliders, true,
          { { M::press, column (1), 120 }, { M::drag, column (1), 101 }, { M::release, column (1), 101 } },
          "begin 1 | value 1=36 | end 1" },
        { "on a column border", sliders, false,
          { { M::press, 32, 73 }, { M::drag, 40, 50 }, { M::release, 40, 50 } }, "" },
        { "left of the first and right of the last column", pen, false,
          { { M::press, 0, 73 }, { M::release, 0, 73 }, { M::press, 512, 73 }, { M::drag, 300, 50 },
            { M::release, 300, 50 } },
          "" },
        { "pen leaving the columns sets nothing there", pen, false,
          { { M::press, column (15), 120 }, { M::drag, 530, 73 }, { M::release, 530, 73 } },
          allSteps ("begin", 15) + " | " + allSteps ("end") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto track = makeTrack (1);
        track->drawMode = c.mode;
        track->quantize = c.quantize;

        for (const auto& m : c.moves)
        {
            switch (m.kind)
            {
                case Move::press:   down (*track, m.x, m.y); break;
                case Move::drag:    drag (*track, m.x, m.y); break;
                case Move::release: up (*track, m.x, m.y); break;
            }
        }

        // Each script ends with a release, so the timer holding back the end events must be
        // running at this point.
        EXPECT_TRUE (track->isTimerRunning() || c.moves.back().kind != Move::release);
        waitForRelease (*track);
        EXPECT_FALSE (track->isTimerRunning());
        EXPECT_EQ (describe (track->takeEvents()), c.events);
    }
}

TEST (SeqClass, ColumnsAndHeightsFollowTheScale)
{
    auto track = makeTrack (0);
    EXPECT_EQ (track->getBounds(), juce::Rectangle<int> (123, 3, 522, 155));
    EXPECT_EQ (track->getColumnWidth(), 32);
    // Columns are 32 wide with their shared borders excluded. So 32 and 512 select nothing, 33 is
    // already column 1, and 511 is the last pixel of column 15.
    EXPECT_EQ (track->columnAt (32), -1);
    EXPECT_EQ (track->columnAt (33), 1);
    EXPECT_EQ (track->columnAt (511), 15);
    EXPECT_EQ (track->columnAt (512), -1);
    EXPECT_EQ (track->valueAt (23), 100);
    EXPECT_EQ (track->valueAt (148), 0);
    EXPECT_EQ (track->valueAt (73), 60);

    // The enlarged track of the single-track view at the smallest window.
    track->baseBounds = { 88, 100, 976, 522 };
    track->applyScale (smallestScale);
    // The single-track view's larger base bounds shrink by the smallest scale, and the columns and
    // the value range shrink with them.
    EXPECT_EQ (track->getBounds(), juce::Rectangle<int> (39, 45, 443, 237));
    EXPECT_EQ (track->getColumnWidth(), 27);
    EXPECT_EQ (track->valueAt (35), 100);
    EXPECT_EQ (track->valueAt (227), 0);

    // A track never placed selects nothing and reads every height as 0.
    SeqClass unplaced (2);
    EXPECT_EQ (unplaced.columnAt (10), -1);
    EXPECT_EQ (unplaced.valueAt (10), 0);
}

TEST (SeqClass, TopStripCyclesTheResetAndOffCodes)
{
    struct Case { int track; bool quantize; std::vector<int> proposed; };
    // The strip above the value area, here at y 10, cycles the step through codes above 100. On
    // track 0 it goes 101, 102, then back to the step's 40. On track 2 it only toggles between 101
    // and 40. With quantize, track 0 proposes 100.
    const Case cases[] = {
        { 0, false, { 101, 102, 40 } },
        { 2, false, { 101, 40, 101 } },
        { 0, true, { 100 } },          // quantize evens the reset code too
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.track);
        auto track = makeTrack (c.track);
        track->quantize = c.quantize;
        track->setStep (6, 40);

        for (auto expected : c.proposed)
        {
            down (*track, column (6), 10);
            drag (*track, column (6), 90);       // a press on the strip arms no drag
            up (*track, column (6), 10);
            waitForRelease (*track);
            EXPECT_EQ (describe (track->takeEvents()),
                       "begin 6 | value 6=" + juce::String (expected) + " | end 6");
            track->setStep (6, expected);        // the value comes back through the edit buffer
        }
    }
}

TEST (SeqClass, WheelStepsThroughTheCodesAndStopsAtTheEnds)
{
    struct Case { int track; bool quantize; int from; float delta; std::vector<int> shown; };
    // Each wheel notch moves the value one step, or two with quantize, and it stops at the track's
    // ends. Track 0 tops out at 102, track 3 at 101, and 0 is the floor. A zero delta leaves 7
    // unchanged.
    const Case cases[] = {
        { 0, false, 100, 1.0f, { 101, 102, 102 } },
        { 3, false, 100, 1.0f, { 101, 101 } },
        { 1, true, 40, 1.0f, { 42, 44 } },
        { 1, false, 1, -1.0f, { 0, 0 } },
        { 1, false, 7, 0.0f, { 7 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.track) + " from " + juce::String (c.from));
        auto track = makeTrack (c.track);
        track->quantize = c.quantize;
        track->setStep (9, c.from);
        int previous = c.from;

        for (auto expected : c.shown)
        {
            wheelAt (*track, column (9), c.delta);
            EXPECT_EQ (track->shownValue (9), expected);
            // Every wheel move queues begin and end, but a value event comes only when the shown
            // value changed.
            const auto value = expected != previous ? "value 9=" + juce::String (expected) + " | " : juce::String();
            EXPECT_EQ (describe (track->takeEvents()), "begin 9 | " + value + "end 9");
            previous = expected;
        }
    }

    auto track = makeTrack (1);
    // x 32 is a column border, so the wheel there queues nothing.
    wheelAt (*track, 32, 1.0f);
    EXPECT_TRUE (track->takeEvents().isEmpty());
}

TEST (SeqClass, ADragSetsTheHeightUnderThePointerWhateverChangedTheStepSince)
{
    juce::Array<juce::uint8> track80;
    track80.insertMultiple (0, 80, 16);
    struct Case { const char* name; std::function<void (SeqClass&)> change; };
    const Case cases[] = {
        { "a wheel step", [] (SeqClass& t) { wheelAt (t, column (9), 1.0f); } },
        { "a value from the host or the synthesizer", [] (SeqClass& t) { t.setStep (9, 80); } },
        { "a whole track", [&] (SeqClass& t) { t.setSteps (track80); } },
    };

    const auto dragTo60 = [] (SeqClass& t)
    {
        down (t, column (9), 120);
        drag (t, column (9), 73);
        up (t, column (9), 73);
        waitForRelease (t);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto track = makeTrack (1);
        dragTo60 (*track);
        // The first drag's 60 is fed back as the shown value, then each case changes step 9 to
        // something other than 60.
        track->setStep (9, 60);   // the value coming back
        c.change (*track);
        // The queued events from the first drag and the change are discarded.
        track->takeEvents();

        dragTo60 (*track);
        // The second drag must propose 60 again. So the check for an unchanged height has to
        // compare against what the step shows now, not against the value the first drag sent.
        EXPECT_EQ (describe (track->takeEvents()), "begin 9 | value 9=60 | end 9");
    }
}

TEST (SeqClass, ThumbnailReportsOnlyTheClick)
{
    auto track = makeTrack (2);
    // The first gesture runs in the editing view in pen mode. The second, with the same moves,
    // runs in thumbnail mode and must queue only the click.
    track->drawMode = SeqDrawMode::pen;
    down (*track, column (3), 90);
    drag (*track, column (4), 40);
    up (*track, column (4), 40);
    track->viewMode = SeqViewMode::thumbnail;
    down (*track, column (3), 90);
    drag (*track, column (4), 40);
    up (*track, column (4), 40);
    waitForRelease (*track);

    // The earlier press's gesture ends when the next press comes, before its own timer.
    EXPECT_EQ (describe (track->takeEvents()),
               allSteps ("begin", 3) + " | value 4=86 | " + allSteps ("end") + " | track clicked");
}

TEST (SeqClass, SetStepsClampsAndCountsMissingBytesAsZero)
{
    auto track = makeTrack (1);
    track->setSteps ({ 200, 101, 100, 5 });
    // Track 1 clamps 200 to 101. Steps beyond the four bytes given read as 0.
    EXPECT_EQ (track->shownValue (0), 101);
    EXPECT_EQ (track->shownValue (1), 101);
    EXPECT_EQ (track->shownValue (2), 100);
    EXPECT_EQ (track->shownValue (3), 5);
    EXPECT_EQ (track->shownValue (15), 0);

    // A drag to the height a step already shows proposes nothing.
    down (*track, column (3), 120);
    // (148 - 141) / 1.25 = 5.6 truncates to 5, the value the step already shows. One pixel higher,
    // y 140 gives 6.4, so 6 is proposed.
    EXPECT_EQ (track->valueAt (141), 5);
    drag (*track, column (3), 141);
    drag (*track, column (3), 140);
    // No release has happened, so no end event is queued yet.
    EXPECT_EQ (describe (track->takeEvents()), "begin 3 | value 3=6");

    auto first = makeTrack (0);
    // Track 0 clamps 300 to its top code 102. The calls with step -1 and step 16 must leave step 4
    // as it is.
    first->setStep (4, 300);
    first->setStep (-1, 3);
    first->setStep (16, 3);
    EXPECT_EQ (first->shownValue (4), 102);
}

TEST (SeqClass, NoteNamesInQuarterTones)
{
    // There are 24 values per octave and each odd value is a quarter tone up. So 25 is C+1, 48 is
    // C2, 100 = 96 + 4 is D4, and 7 is D#+0.
    const std::pair<int, const char*> cases[] { { 0, "C0" }, { 25, "C+1" }, { 47, "B+1" }, { 48, "C2" },
                                                { 100, "D4" }, { 7, "D#+0" } };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (SeqClass::noteName (value), text) << value;
}

TEST (SeqClass, PaintsLabelsOverBarsAndBlocksWhenTiny)
{
    const auto render = [] (SeqClass& t)
    {
        // A software RGB image, so that individual pixels can be read back after paint.
        juce::Image image (juce::Image::RGB, t.getWidth(), t.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        t.paint (g);
        return image;
    };

    auto track = makeTrack (1);
    track->setSteps ({ 100, 0, 101, 3 });
    const auto image = render (*track);
    const juce::Colour labelFill (0xff133254);
    EXPECT_EQ (image.getPixelAt (4, 20), labelFill);           // 100: label at the top
    EXPECT_EQ (image.getPixelAt (1, 100), juce::Colour (0xff000000)); // its bar's outline
    EXPECT_EQ (image.getPixelAt (36, 145), labelFill);         // 0: label at the bottom, no bar
    EXPECT_NE (image.getPixelAt (68, 145), labelFill);         // RST: no label
    EXPECT_EQ (image.getPixelAt (100, 141), labelFill);        // 3: label only, its bar has no room
    EXPECT_NE (image.getPixelAt (100, 152), juce::Colour (0xff000000));

    // A thumbnail narrower than 104 pixels shows its values as plain blocks.
    auto thumbnail = std::make_unique<SeqClass> (2);
    thumbnail->viewMode = SeqViewMode::thumbnail;
    // At scale 0.6 the width of 136 becomes 81, below the 104 pixels at which full labels stop.
    thumbnail->baseBounds = { 220, 20, 136, 60 };
    thumbnail->applyScale (0.6f);
    thumbnail->setSteps ({ 100 });
    ASSERT_EQ (thumbnail->getWidth(), 81);
    const auto small = render (*thumbnail);
    for (int y = 3; y < 6; ++y)       // the label of 100: 4 x 3 pixels at the top of step 1
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ (small.getPixelAt (x, y), juce::Colour (0xff4797ee)) << x << ", " << y;
}
