/*
 * Loads the section panels' corner and tile pictures and the keyboard pictures once at
 * construction, then either paints a section panel's background or builds a control's background
 * strip from a set's tile. The A and B entry points only choose which five pictures go into a
 * GroupSet of references for the shared static painters, so that set lives only for the call.
 */
#include "widgets/StsResor.h"

#include "widgets/Picture.h"

#include <VorlanBinaryData.h>

namespace
{
// An invalid image draws nothing; a valid one is stretched whole into the target box.
void drawWhole (juce::Graphics& g, const juce::Image& image, int x, int y, int w, int h)
{
    if (image.isValid())
        g.drawImage (image, x, y, w, h, 0, 0, image.getWidth(), image.getHeight());
}
} // namespace

StsResor::StsResor()
{
    using namespace VorlanBinaryData;
    keyboardHeader = picture (res_keyboard_header_png, res_keyboard_header_pngSize);
    groupBottomLeftA = picture (res_group_bl_a_png, res_group_bl_a_pngSize);
    groupBottomRightA = picture (res_group_br_a_png, res_group_br_a_pngSize);
    groupTopLeftA = picture (res_group_tl_a_png, res_group_tl_a_pngSize);
    groupTopRightA = picture (res_group_tr_a_png, res_group_tr_a_pngSize);
    groupTileA = picture (res_group_tile_a_png, res_group_tile_a_pngSize);
    groupBottomLeftB = picture (res_group_bl_b_png, res_group_bl_b_pngSize);
    groupBottomRightB = picture (res_group_br_b_png, res_group_br_b_pngSize);
    groupTopLeftB = picture (res_group_tl_b_png, res_group_tl_b_pngSize);
    groupTopRightB = picture (res_group_tr_b_png, res_group_tr_b_pngSize);
    groupTileB = picture (res_group_tile_b_png, res_group_tile_b_pngSize);
    whiteKeyImage = picture (res_white_key_png, res_white_key_pngSize);
    whiteKeyDownImage = picture (res_white_key_down_png, res_white_key_down_pngSize);
    blackKeyImage = picture (res_black_key_png, res_black_key_pngSize);
    blackKeyDownImage = picture (res_black_key_down_png, res_black_key_down_pngSize);
}

StsResor::~StsResor() = default;

void StsResor::paintGroupBackgroundA (juce::Graphics& g, int width, int height, float scale) const
{
    // The braced list binds the set's references to this object's own images, used only while the
    // call runs.
    paintGroupBackground (g, { groupBottomLeftA, groupBottomRightA, groupTopLeftA, groupTopRightA, groupTileA },
                          width, height, scale);
}

void StsResor::paintGroupBackgroundB (juce::Graphics& g, int width, int height, float scale) const
{
    paintGroupBackground (g, { groupBottomLeftB, groupBottomRightB, groupTopLeftB, groupTopRightB, groupTileB },
                          width, height, scale);
}

juce::Image StsResor::makeBackgroundImageA (int width, int height) const
{
    return makeBackgroundImage (groupTileA, width, height);
}

juce::Image StsResor::makeBackgroundImageB (int width, int height) const
{
    return makeBackgroundImage (groupTileB, width, height);
}

void StsResor::paintGroupBackground (juce::Graphics& g, const GroupSet& set, int width, int height, float scale)
{
    // Width and height arrive in unscaled panel pixels; every position below is multiplied by s.
    const float w = (float) width, h = (float) height, s = scale;

    // The column step truncates to whole pixels; a step below one pixel would never advance.
    const auto step = [s] (int x) { return (int) ((float) x + 99.0f * s); };
    if (w * s > 0.0f && h * s > 0.0f && step (0) > 0)
    {
        // The last tiles overhang the panel; keep them off its neighbours.
        const juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (juce::Rectangle<float> (w * s, h * s).getSmallestIntegerContainer());
        g.setColour (juce::Colours::black);
        // Tiles are 100*s wide but placed about 99*s apart, so neighbours overlap; at s 1.5
        // columns start at 0, 148 and 296, each tile 150 wide.
        const int tileSize = (int) (100.0f * s);
        for (int x = 0; (float) x < w * s; x = step (x))
            for (int y = 0; (float) y < h * s; y = step (y))
                drawWhole (g, set.tile, x, y, tileSize, tileSize);
    }

    // Dark squares 19*s on a side go into each corner after the tiles, blanking the tile there
    // before the 20*s corner pictures are drawn over them.
    g.setColour (juce::Colour (0xff00002f));
    const float sq = 19.0f * s;
    g.fillRect (0.0f, 0.0f, sq, sq);
    g.fillRect ((w - 19.0f) * s, 0.0f, sq, sq);
    g.fillRect (0.0f, (h - 19.0f) * s, sq, sq);
    g.fillRect ((w - 19.0f) * s, (h - 19.0f) * s, sq, sq);

    // Corner pictures are 20*s square, placed 20 unscaled pixels in from the right and bottom
    // edges; positions truncate to whole pixels.
    const int m = (int) (20.0f * s);
    const int right = (int) ((w - 20.0f) * s), bottom = (int) ((h - 20.0f) * s);
    drawWhole (g, set.topLeft, 0, 0, m, m);
    drawWhole (g, set.topRight, right, 0, m, m);
    drawWhole (g, set.bottomLeft, 0, bottom, m, m);
    drawWhole (g, set.bottomRight, right, bottom, m, m);

    // The light outline goes last, over tiles and corners: inset 2, corner radius 10, thickness 2,
    // all scaled.
    g.setColour (juce::Colour (0xffe4e4e4));
    // A panel narrower than its 4-pixel margin gets an empty outline, not a negative one.
    g.drawRoundedRectangle (2.0f * s, 2.0f * s, juce::jmax (0.0f, (w - 4.0f) * s), juce::jmax (0.0f, (h - 4.0f) * s),
                            10.0f * s, 2.0f * s);
}

juce::Image StsResor::makeBackgroundImage (const juce::Image& tile, int width, int height)
{
    // A width or height of 0 or less still yields a 1 x 1 image, cleared to transparent; the tile
    // is drawn at its own size along y 0, so any height below it stays transparent.
    juce::Image strip (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    juce::Graphics g (strip);
    int x = 0;
    // The do-while draws at least one tile even for width 0; at width 250 tiles land at x 0, 99
    // and 198.
    do
    {
        g.drawImageAt (tile, x, 0);
        x += 99;
    } while (x < width);
    return strip;
}
