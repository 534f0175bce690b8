/*
 * Checks the widget pictures compiled in as binary data. Each must decode through the JUCE image
 * cache to the width and height listed, with or without an alpha channel as listed. The film
 * strips must have distinct neighbouring frames. Frames in a strip sit side by side at a fixed
 * pitch, so frame f starts at f times the pitch.
 */
#include <juce_gui_basics/juce_gui_basics.h>

#include <VorlanBinaryData.h>

#include <gtest/gtest.h>

// Every compiled-in picture of the widgets decodes at its size, with alpha where it needs it.
TEST (Pictures, DecodeAtTheirSizes)
{
    using namespace VorlanBinaryData;
    // w and h are the decoded pixel size, and alpha says whether the decoded image must have an
    // alpha channel.
    struct Case { const char* data; int size; int w, h; bool alpha; };
    // A strip's width is its frame count times the pitch, minus the gap after the last frame: the
    // knob is 54 * 58 + 56 = 3188 pixels. Only vel_value_box is expected to be opaque.
    const Case cases[] = {
        { cont_knob_png, cont_knob_pngSize, 54 * 58 + 56, 56, true },   // 55 frames of 56 at a pitch of 58
        { cont_switch_png, cont_switch_pngSize, 74, 20, true },         // off at 0, on at 36, 37 wide
        { cont_box_png, cont_box_pngSize, 200, 18, true },
        { cont_box_end_png, cont_box_end_pngSize, 14, 18, true },
        { cont_box_overlay_png, cont_box_overlay_pngSize, 113, 17, true },
        { cont_wave_overlay_png, cont_wave_overlay_pngSize, 62, 26, true },
        { but_body_normal_png, but_body_normal_pngSize, 60, 18, true },
        { but_body_hover_png, but_body_hover_pngSize, 60, 18, true },
        { but_body_pressed_png, but_body_pressed_pngSize, 60, 18, true },
        { but_end_normal_png, but_end_normal_pngSize, 47, 18, true },
        { but_end_hover_png, but_end_hover_pngSize, 47, 18, true },
        { but_end_pressed_png, but_end_pressed_pngSize, 47, 18, true },
        { but_small_body_normal_png, but_small_body_normal_pngSize, 47, 14, true },
        { but_small_body_hover_png, but_small_body_hover_pngSize, 47, 14, true },
        { but_small_body_pressed_png, but_small_body_pressed_pngSize, 47, 14, true },
        { but_small_end_normal_png, but_small_end_normal_pngSize, 23, 14, true },
        { but_small_end_hover_png, but_small_end_hover_pngSize, 33, 14, true },
        { but_small_end_pressed_png, but_small_end_pressed_pngSize, 33, 14, true },
        { grid_background_png, grid_background_pngSize, 246, 360, true },
        { grid_thumb_png, grid_thumb_pngSize, 25, 43, true },
        { envel_background_png, envel_background_pngSize, 218, 73, true },
        { envel_overlay_png, envel_overlay_pngSize, 210, 66, true },
        { lcd_plate_png, lcd_plate_pngSize, 182, 45, true },
        { led_switch_png, led_switch_pngSize, 28, 9, true },                // two frames of 14, at 0 and 15
        { check_ticked_png, check_ticked_pngSize, 20, 11, true },
        { check_unticked_png, check_unticked_pngSize, 20, 11, true },
        { check_pressed_png, check_pressed_pngSize, 20, 11, true },
        { rate_normal_png, rate_normal_pngSize, 200, 18, true },
        { rate_pressed_png, rate_pressed_pngSize, 200, 18, true },
        { kb_wheel_housing_png, kb_wheel_housing_pngSize, 168, 291, true },
        { kb_handle_png, kb_handle_pngSize, 100, 20, true },
        { octave_strip_png, octave_strip_pngSize, 269, 18, true },
        { vel_value_box_png, vel_value_box_pngSize, 27, 13, false },
        { wheel_strip_png, wheel_strip_pngSize, 35 * 31 - 1, 112, true },   // the last frame's source runs one past
    };
    for (const auto& c : cases)
    {
        // getFromMemory decodes the bytes through the JUCE image cache, which the second test
        // reads from again for the same data.
        const auto image = juce::ImageCache::getFromMemory (c.data, c.size);
        EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, c.w, c.h)) << c.w << "x" << c.h;
        EXPECT_EQ (image.hasAlphaChannel(), c.alpha) << c.w << "x" << c.h;
    }
}

// Each knob frame shows a different value: no two neighbouring frames are the same picture.
TEST (Pictures, FilmStripFramesDiffer)
{
    using namespace VorlanBinaryData;
    // frames is how many frames are compared, pitch the step between frame starts, and width the
    // columns compared in each frame.
    struct Strip { const char* data; int size; int frames, pitch, width; };
    // The wheel strip counts 34 frames here, so the last read, 33 * 31 + 30 = 1053, stays inside
    // its 1084-pixel width. The switch's two frames each compare 36 columns.
    const Strip strips[] = {
        { cont_knob_png, cont_knob_pngSize, 55, 58, 56 },
        { wheel_strip_png, wheel_strip_pngSize, 34, 31, 31 },
        { cont_switch_png, cont_switch_pngSize, 2, 36, 36 },
    };
    for (const auto& s : strips)
    {
        const auto image = juce::ImageCache::getFromMemory (s.data, s.size);
        // Compares each frame with the one before it, from frame 1 on, and stops at the first
        // differing pixel.
        for (int f = 1; f < s.frames; ++f)
        {
            bool differs = false;
            for (int y = 0; y < image.getHeight() && ! differs; ++y)
                for (int x = 0; x < s.width && ! differs; ++x)
                    differs = image.getPixelAt ((f - 1) * s.pitch + x, y) != image.getPixelAt (f * s.pitch + x, y);
            // A frame identical to its neighbour fails here.
            EXPECT_TRUE (differs) << "frame " << f;
        }
    }
}
