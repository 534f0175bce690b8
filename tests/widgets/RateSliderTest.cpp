/*
 * Tests RateSlider, whose value runs from 0 to 1000. A press on the track between x 18 and 182
 * sets the value by dragging. A press left or right of the track steps the value by one on each
 * timer tick until released. Painting covers the track to the right of the value. Each case builds
 * its own slider.
 */
#include "widgets/RateSlider.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WidgetTesting.h"

#include <gtest/gtest.h>

using namespace widgettest;

TEST (RateSlider, DragSetsTheValueFromTheTrack)
{
    struct Case { int x; int value; };
    // The track maps x 18 to 182 onto 0 to 1000. So x 100 gives (100 - 18) / 164 * 1000 = 500, x
    // 19 gives 6.1, logged as 6, and positions beyond the track are held at the ends.
    const Case cases[] = { { 18, 0 }, { 10, 0 }, { 100, 500 }, { 19, 6 }, { 182, 1000 }, { 400, 1000 } };
    RateSlider slider;
    ChangeLog log (slider, [&] { return juce::String ((int) slider.value); });
    // A press on the track starts dragging but reports nothing until the first drag.
    down (slider, 18, 5);
    EXPECT_TRUE (slider.dragging);
    EXPECT_TRUE (log.take().isEmpty());
    for (const auto& c : cases)
    {
        drag (slider, c.x, 5);
        EXPECT_EQ (log.take(), juce::StringArray (juce::String (c.value))) << c.x;
    }
    drag (slider, 400, 5);   // unchanged, still reported
    EXPECT_EQ (log.take().size(), 1);
}

TEST (RateSlider, ArrowsStepEveryTickUntilReleased)
{
    struct Case { int x; bool left, right, track; };
    // x 17 and below press the left arrow, 183 and above the right one. No zone changes the value
    // on the press.
    const Case zones[] = { { 17, true, false, false }, { 18, false, false, true }, { 182, false, false, true }, { 183, false, true, false } };
    for (const auto& z : zones)
    {
        RateSlider slider;
        down (slider, z.x, 5);
        EXPECT_EQ (slider.leftPressed, z.left) << z.x;
        EXPECT_EQ (slider.rightPressed, z.right) << z.x;
        EXPECT_EQ (slider.dragging, z.track) << z.x;
        EXPECT_EQ (slider.value, 0.0f);
        up (slider, z.x, 5);
    }

    RateSlider slider;
    ChangeLog log (slider, [&] { return juce::String ((int) slider.value); });
    down (slider, 5, 5);
    // At 0 the left arrow can't go lower, yet each tick still reports; the log holds a single 0
    // for the two ticks.
    slider.timerCallback();
    slider.timerCallback();
    EXPECT_EQ (log.take(), juce::StringArray ("0"));   // at 0 the left arrow keeps reporting 0 (coalesced)
    // A press at 190 hits the right arrow, and ten ticks add 1 each.
    down (slider, 190, 5);
    for (int tick = 0; tick < 10; ++tick)
        slider.timerCallback();
    EXPECT_EQ (slider.value, 10.0f);
    slider.value = 1000.0f;
    // At 1000 the right arrow adds nothing more.
    slider.timerCallback();
    EXPECT_EQ (slider.value, 1000.0f);
    up (slider, 190, 5);
    EXPECT_FALSE (slider.isTimerRunning());
    EXPECT_FALSE (slider.rightPressed);
}

TEST (RateSlider, CoverHidesTheTrackRightOfTheValue)
{
    struct Case { float value; int firstCoveredX; };
    // The cover starts at the value's place on the track, 18 + value / 1000 * 164.
    const Case cases[] = { { 0.0f, 18 }, { 500.0f, 100 }, { 1000.0f, 182 } };
    for (const auto& c : cases)
    {
        RateSlider slider;
        slider.value = c.value;
        juce::Image image (juce::Image::ARGB, 200, 18, true);
        {
            juce::Graphics g (image);
            slider.paint (g);
        }
        // Row 1 keeps clear of the centred value text.
        if (c.firstCoveredX < 182)
        {
            // Covered pixels on row 1 are black, and the pixel just left of the cover isn't.
            EXPECT_EQ (image.getPixelAt (c.firstCoveredX, 1), juce::Colours::black) << c.value;
        }
        if (c.firstCoveredX > 18)
        {
            EXPECT_NE (image.getPixelAt (c.firstCoveredX - 1, 1), juce::Colours::black) << c.value;
        }
    }
}
