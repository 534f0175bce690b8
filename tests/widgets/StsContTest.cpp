/*
 * Unit tests for StsCont, the value control drawn as a value box, switch, knob or face box.
 * makeControl places a control and gives it a starting value. play then feeds it a scripted
 * gesture and, after every step, compares the change messages that arrived with the ones expected.
 * Each message is written as the change reason plus, for reasons that propose a value, that value.
 * Other tests cover clamping, knob frames, wheel steps, the wave thumbnail, the copied background
 * and painting within bounds at both scale limits.
 */
#include "widgets/StsCont.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WidgetTesting.h"

#include <VorlanBinaryData.h>

#include <gtest/gtest.h>

using namespace widgettest;

namespace
{
// Sets layoutBounds, the base size and the component bounds all to w by h, so the control works at
// scale 1. It then sets the starting value with its number as the text.
std::unique_ptr<StsCont> makeControl (int type, int min, int max, int value, int w = 51, int h = 58, int boxW = 77)
{
    auto c = std::make_unique<StsCont>();
    c->setup (20, "Cutoff", min, max, type, 66, boxW);
    c->layoutBounds = { 10.0f, 20.0f, (float) w, (float) h };
    c->baseWidth = w;
    c->baseHeight = h;
    c->setBounds (10, 20, w, h);
    c->setValue (value, juce::String (value));
    return c;
}

// The reason, and the proposed value for the reasons that propose one.
juce::String reasonAndValue (const StsCont& c)
{
    const bool proposes = c.changeReason == StsReason::valueDragged || c.changeReason == StsReason::toggleClicked
                       || c.changeReason == StsReason::wheelStep;
    return juce::String (c.changeReason) + (proposes ? " " + juce::String (c.newValue) : juce::String());
}

// One step of a gesture: what the user does and the messages that arrive right after it.
struct Step
{
    // wait lets queued messages arrive; every other kind sends one mouse or wheel event to the
    // control.
    enum Kind { press, ctrlPress, move, release, wheelUp, wheelDown, wait } kind;
    int x = 0, y = 0;
    juce::StringArray sent {};
};

void play (StsCont& c, const std::vector<Step>& steps)
{
    // Messages are read through reasonAndValue, and pending changes are dispatched before they are
    // collected, so each step's list holds what that step caused.
    ChangeLog log (c, [&c] { return reasonAndValue (c); }, [&c] { c.dispatchPendingChanges(); });
    int n = 0;
    for (const auto& s : steps)
    {
        switch (s.kind)
        {
            case Step::press:     down (c, s.x, s.y); break;
            case Step::ctrlPress: down (c, s.x, s.y, ctrl); break;
            case Step::move:      drag (c, s.x, s.y); break;
            case Step::release:   up (c, s.x, s.y); break;
            case Step::wheelUp:   wheel (c, 1.0f); break;
            case Step::wheelDown: wheel (c, -1.0f); break;
            case Step::wait:      log.waitForMessage(); break;
        }
        // Joined with " | " so that a failure shows the whole list for the step, tagged with its
        // index.
        EXPECT_EQ (log.take().joinIntoString (" | "), s.sent.joinIntoString (" | ")) << "step " << n;
        ++n;
    }
}
} // namespace

TEST (StsCont, SetValueClampsAndIgnoresTheValueShown)
{
    auto c = makeControl (StsContType::valueBox, 0, 127, 0);
    EXPECT_EQ (c->currentValue, 0);
    EXPECT_TRUE (c->valueText.isEmpty());   // 0 was already the value after setup
    c->setValue (200, "too high");
    EXPECT_EQ (c->currentValue, 127);
    EXPECT_EQ (c->valueText, "too high");
    // Setting the value the control already has changes nothing, not even the text shown.
    c->setValue (127, "same");
    EXPECT_EQ (c->valueText, "too high");
    // With currentValue forced outside the range, the same value counts as new and its text is
    // taken.
    c->currentValue = -1;
    c->setValue (127, "same");
    EXPECT_EQ (c->valueText, "same");

    // Without live repainting, a value change only marks a repaint as pending.
    c->liveRepaint = false;
    c->setValue (3, "3");
    EXPECT_TRUE (c->repaintPending);
}

TEST (StsCont, KnobFramesSpanTheStrip)
{
    // Knob frames run from 0 at min to 54 at max. For example, 50 in 0..100 and 3 in 0..6 both
    // give frame 27, and 200 in 0..127 clamps to 54.
    struct Case { int min, max, value; int frame; };
    const Case cases[] = {
        { 0, 127, 0, 0 }, { 0, 127, 127, 54 }, { 0, 100, 50, 27 }, { 0, 127, 200, 54 },
        { 0, 6, 3, 27 }, { 12, 24, 12, 0 }, { 12, 24, 24, 54 },
    };
    for (const auto& c : cases)
    {
        // Starting at min + 1 makes sure the setValue below is a change and is not ignored as a
        // repeat.
        auto knob = makeControl (StsContType::knob, c.min, c.max, c.min + 1);
        knob->setValue (c.value, "v");
        EXPECT_EQ (knob->knobFrame, c.frame) << c.min << ".." << c.max << " " << c.value;
    }
}

TEST (StsCont, DragTypesReportBeginValuesAndALateEnd)
{
    struct Case { const char* what; int type, max, value; std::vector<Step> steps; };
    // A knob adds the movement to the right and subtracts the movement down. From 5, moving 3
    // right gives 8, then 3 down returns to 5; (14,14) sends nothing since it is still 5, and
    // (0,20) clamps to 0. Reason 67 arrives on the press, and 66 only after a wait. With range
    // 0..6 a step takes 15 pixels: 14 right sends nothing, 15 right gives 3, and 15 right plus 30
    // up gives 5. Face boxes move at half that rate: 3 right gives 1, and 4 right plus 4 up gives
    // 4.
    const Case cases[] = {
        { "knob", StsContType::knob, 127, 5,
          { { Step::press, 10, 10, { "67" } }, { Step::move, 13, 10, { "1 8" } }, { Step::move, 13, 13, { "1 5" } },
            { Step::move, 14, 14, {} }, { Step::move, 0, 20, { "1 0" } }, { Step::release, 0, 20, {} },
            { Step::wait, 0, 0, { "66" } } } },
        { "knob with the wheel while held", StsContType::knob, 127, 5,   // the drag goes on from the step
          { { Step::press, 10, 10, { "67" } }, { Step::move, 13, 10, { "1 8" } }, { Step::wheelUp, 0, 0, { "65 9" } },
            { Step::move, 13, 10, {} }, { Step::move, 14, 10, { "1 10" } }, { Step::wheelDown, 0, 0, { "65 9" } } } },
        { "knob with a small range", StsContType::knob, 6, 2,
          { { Step::press, 10, 10, { "67" } }, { Step::move, 24, 10, {} }, { Step::move, 25, 10, { "1 3" } },
            { Step::move, 25, -20, { "1 5" } }, { Step::move, 25, -100, { "1 6" } } } },
        { "face box", StsContType::faceBox, 127, 0,
          { { Step::press, 10, 10, { "67" } }, { Step::move, 13, 10, { "1 1" } }, { Step::move, 14, 6, { "1 4" } },
            { Step::move, 0, 10, { "1 0" } }, { Step::move, -10, 10, {} } } },
        { "small face box", StsContType::faceBoxSmall, 73, 73,
          { { Step::press, 10, 10, { "67" } }, { Step::move, 20, 10, {} }, { Step::move, 6, 10, { "1 71" } } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every drag case uses a 62 by 62 control. A move that would propose the value already
        // proposed sends nothing, as in the face box's last move to -10.
        auto control = makeControl (c.type, 0, c.max, c.value, 62, 62);
        play (*control, c.steps);
    }
}

TEST (StsCont, SwitchesToggleInTheirZone)
{
    struct Case { const char* what; int type, width, value; std::vector<Step> steps; };
    const Case cases[] = {
        { "left", StsContType::switchLeft, 128, 0,
          { { Step::press, 24, 5, { "64 1" } }, { Step::press, 25, 5, {} }, { Step::release, 25, 5, {} },
            { Step::wait, 0, 0, { "66" } } } },
        { "left, on", StsContType::switchLeft, 128, 1, { { Step::press, 0, 5, { "64 0" } } } },
        // The second click goes on from the first, which no owner has shown.
        { "centred", StsContType::switchCentred, 62, 0,
          { { Step::press, 21, 5, {} }, { Step::press, 22, 5, { "64 1" } }, { Step::press, 40, 5, { "64 0" } },
            { Step::press, 41, 5, {} } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto control = makeControl (c.type, 0, 1, c.value, c.width, 32);
        play (*control, c.steps);
    }

    auto odd = makeControl (StsContType::switchLeft, 0, 5, 5, 128, 32);   // neither 0 nor 1
    // A value that is neither 0 nor 1 toggles to 0.
    play (*odd, { { Step::press, 5, 5, { "64 0" } } });
}

TEST (StsCont, ValueBoxesAskForTheMenuOnAClickInTheirTopZone)
{
    struct Case { const char* what; int type; std::vector<Step> steps; };
    const Case cases[] = {
        { "box", StsContType::valueBox,
          { { Step::press, 5, 5, {} }, { Step::release, 5, 17, { "99" } }, { Step::wait, 0, 0, {} } } },
        { "box released below", StsContType::valueBox,
          { { Step::press, 5, 5, {} }, { Step::release, 5, 18, {} }, { Step::wait, 0, 0, {} } } },
        { "box pressed below", StsContType::valueBox,
          { { Step::press, 5, 20, {} }, { Step::release, 5, 5, {} } } },
        { "box 2", StsContType::valueBox2,
          { { Step::press, 5, 5, {} }, { Step::release, 5, 5, { "99" } }, { Step::wait, 0, 0, { "66" } } } },
        { "ctrl click", StsContType::knob,
          { { Step::ctrlPress, 5, 5, { "100" } }, { Step::wait, 0, 0, {} } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto control = makeControl (c.type, 0, 127, 0, 128, 32, 24);
        play (*control, c.steps);
        if (c.type == StsContType::knob)
        {
            EXPECT_FALSE (control->isTimerRunning());
        }
    }
}

TEST (StsCont, WheelStepsWithinTheRange)
{
    struct Case { int value; bool up; juce::StringArray sent; };
    // The wheel proposes one step up or down and sends nothing at either end of the range.
    const Case cases[] = {
        { 10, true, { "65 11" } }, { 10, false, { "65 9" } }, { 127, true, {} }, { 0, false, {} },
    };
    for (const auto& c : cases)
    {
        auto control = makeControl (StsContType::knob, 0, 127, c.value);
        control->setValue (c.value, "v");
        play (*control, { { c.up ? Step::wheelUp : Step::wheelDown, 0, 0, c.sent } });
        EXPECT_EQ (control->currentValue, c.value);   // the owner decides
    }
}

TEST (StsCont, WaveThumbnailDrawsTheChosenShape)
{
    juce::Array<juce::uint8> data;
    for (int i = 0; i < 256; ++i)
        data.add (i % 2 == 0 ? 0xff : 0x7f);   // shape 1: every sample at the top (0x7fff)
    // Collects the rows among the first 26 where column 30 has green above 0x60, which is taken as
    // where the curve is drawn.
    auto curveRows = [] (const juce::Image& thumb)
    {
        juce::Array<int> rows;
        for (int y = 0; y < 26; ++y)
            if (thumb.getPixelAt (30, y).getGreen() > 0x60)
                rows.add (y);
        return rows;
    };
    // The first shape's curve starts within the top five rows.
    const auto top = curveRows (StsCont::makeWaveThumbnail (data, {}, 0));
    ASSERT_FALSE (top.isEmpty());
    EXPECT_LE (top.getFirst(), 4);
    const auto middle = curveRows (StsCont::makeWaveThumbnail (data, {}, 127));   // beyond the data: samples 0
    ASSERT_FALSE (middle.isEmpty());
    // Zero samples draw a flat line in rows 12 to 14.
    EXPECT_GE (middle.getFirst(), 12);
    EXPECT_LE (middle.getLast(), 14);
}

TEST (StsCont, BackgroundCopyTakesTheTopLeftOfTheStrip)
{
    juce::Image strip (juce::Image::ARGB, 120, 58, true);
    strip.clear ({ 0, 0, 120, 58 }, juce::Colours::darkblue);
    // A red pixel at the last column and row that the 51 by 58 control covers, to show the copy is
    // taken from the strip's top left.
    strip.setPixelAt (50, 57, juce::Colours::red);
    auto c = makeControl (StsContType::knob, 0, 127, 0);
    c->setBackground (strip);
    EXPECT_TRUE (c->hasBackground);
    // With a background, the control declares itself opaque.
    EXPECT_TRUE (c->isOpaque());
    EXPECT_EQ (c->backgroundImage.getBounds(), juce::Rectangle<int> (0, 0, 51, 58));
    EXPECT_EQ (c->backgroundImage.getPixelAt (50, 57), juce::Colours::red);

    // A control that was never given bounds takes no background.
    StsCont unplaced;
    unplaced.setBackground (strip);
    EXPECT_FALSE (unplaced.hasBackground);
}

TEST (StsCont, EveryTypePaintsInsideItsBoundsAtTheSmallestAndLargestScale)
{
    struct Case { int type, w, h, boxW; };
    const Case cases[] = {
        { StsContType::valueBox, 128, 32, 77 }, { StsContType::valueBox2, 128, 32, 24 },
        { StsContType::switchLeft, 128, 32, 77 }, { StsContType::switchCentred, 62, 32, 77 },
        { StsContType::knob, 51, 58, 77 }, { StsContType::faceBox, 62, 62, 77 }, { StsContType::faceBoxSmall, 80, 32, 77 },
    };
    for (const auto& c : cases)
        for (float s : { smallestScale, largestScale })
        {
            // Each control is made at its base size and then scaled, with its bounds set to the
            // truncated scaled size.
            auto control = makeControl (c.type, 0, 127, 1, c.w, c.h, c.boxW);
            control->scale = s;
            control->setBounds (0, 0, (int) ((float) c.w * s), (int) ((float) c.h * s));
            // A knob's caption sits on its bottom edge (its baseline at 57.9 of 58 rows).
            const int slack = c.type == StsContType::knob ? 2 : 0;
            EXPECT_TRUE (paintsOnlyInside (*control, slack)) << c.type << " @" << s;
        }
}

TEST (StsCont, SwitchShowsTheOffOrOnFrameAndNothingForOtherValues)
{
    // Paints a 0..5 left switch holding the given value into a new transparent image and returns
    // one pixel.
    auto pixelAt = [] (int value, int x, int y)
    {
        auto control = makeControl (StsContType::switchLeft, 0, 5, 0, 128, 32);
        control->setValue (value, "");
        juce::Image image (juce::Image::ARGB, 128, 32, true);
        {
            juce::Graphics g (image);
            control->paint (g);
        }
        return image.getPixelAt (x, y);
    };
    const auto switchPicture = juce::ImageCache::getFromMemory (VorlanBinaryData::cont_switch_png,
                                                               VorlanBinaryData::cont_switch_pngSize);
    // Value 0 shows the switch picture's own pixel, 1 shows something different, and 5 leaves the
    // pixel transparent.
    EXPECT_EQ (pixelAt (0, 10, 10), switchPicture.getPixelAt (10, 10));
    EXPECT_NE (pixelAt (1, 10, 10), pixelAt (0, 10, 10));
    EXPECT_EQ (pixelAt (5, 10, 10).getAlpha(), 0);
}
