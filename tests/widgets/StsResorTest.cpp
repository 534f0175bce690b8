/*
 * Unit tests for StsResor's pictures and group backgrounds. The MarkedTiles fixture replaces the
 * set-A tile with a plain one that has a red left edge, so painted output shows where each tile
 * column starts. Other tests check the sizes of the built-in pictures, the background strips cut
 * from the tiles, and that a scaled panel paints nothing outside itself.
 */
#include "widgets/StsResor.h"
#include "tests/support/WidgetTesting.h"

#include <gtest/gtest.h>

namespace
{
// A resource holder whose set-A tile is a plain colour, so tile positions can be read back.
struct MarkedTiles : ::testing::Test
{
    StsResor res;
    const juce::Colour tileColour { 0xff11aa22 };

    void SetUp() override
    {
        juce::Image tile (juce::Image::ARGB, 100, 100, true);
        tile.clear (tile.getBounds(), tileColour);
        // The two red columns make red exceed green exactly where a tile begins.
        tile.clear ({ 0, 0, 2, 100 }, juce::Colours::red);   // marks each tile's left edge
        res.groupTileA = tile;
    }

    juce::Image paint (int w, int h, float scale)
    {
        // Adds four pixels of margin beyond the truncated scaled size, and never goes below 1 by
        // 1, so a zero scale still makes an image.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, (int) ((float) w * scale) + 4), juce::jmax (1, (int) ((float) h * scale) + 4), true);
        juce::Graphics g (image);
        res.paintGroupBackgroundA (g, w, h, scale);
        return image;
    }
};
} // namespace

TEST_F (MarkedTiles, TileColumnsStepNinetyNineScaledPixels)
{
    // Each column starts with the marked edge, right after the last plain pixel of the one before.
    struct Case { float scale; int width; std::vector<int> columns; };
    const Case cases[] = {
        { 1.0f, 252, { 99, 198 } },          // the tile at 0 sits under the corner piece
        { 0.5f, 300, { 49, 98, 147 } },      // 99 x 0.5 truncated at every step, not 50
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        const auto image = paint (c.width, 200, c.scale);
        for (int x : c.columns)
        {
            // The column's first pixel is mostly red and the pixel before it is pure tile colour,
            // so columns neither overlap nor leave a gap.
            const auto edge = image.getPixelAt (x, 30);
            EXPECT_GT (edge.getRed(), edge.getGreen()) << x;
            EXPECT_EQ (image.getPixelAt (x - 1, 30), tileColour) << x;
        }
    }
}

TEST_F (MarkedTiles, ZeroSizeDrawsNoTilesButStillTheCorners)
{
    for (float scale : { 0.0f, 1.0f })
    {
        // Scale 0 with a normal width, and scale 1 with width 0, are both zero-sized panels.
        const int w = scale == 0.0f ? 120 : 0;
        juce::Image image (juce::Image::ARGB, 200, 200, true);
        {
            juce::Graphics g (image);
            // The origin moves inward so that pieces drawn at negative offsets still land in the
            // image.
            g.setOrigin (50, 50);
            res.paintGroupBackgroundA (g, w, 120, scale);
        }
        bool tile = false;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                tile = tile || image.getPixelAt (x, y) == tileColour;
        EXPECT_FALSE (tile) << scale;
    }
    juce::Image image (juce::Image::ARGB, 200, 200, true);
    {
        juce::Graphics g (image);
        g.setOrigin (50, 50);
        res.paintGroupBackgroundA (g, 0, 120, 1.0f);
    }
    // Corner pieces are still painted when the width is 0, and this point lies inside one of them.
    EXPECT_EQ (image.getPixelAt (50 - 19 + 5, 50 + 120 - 19 + 5).getAlpha(), 0xff);   // a corner square
}

TEST (StsResor, BackgroundStripsTileOnlyTheTopRow)
{
    StsResor res;
    struct Case { int width, height; int tiles; };
    // A strip takes one more tile for each 99 pixels it started beyond the first tile. A 120-wide
    // strip takes two tiles, so its last column, 119, matches tile column 20.
    const Case cases[] = { { 51, 58, 1 }, { 120, 58, 2 }, { 128, 130, 2 }, { 250, 32, 3 } };
    for (const auto& c : cases)
    {
        const auto strip = res.makeBackgroundImageA (c.width, c.height);
        EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (0, 0, c.width, c.height));
        EXPECT_EQ (strip.getPixelAt (c.width - 1, 0), res.groupTileA.getPixelAt ((c.width - 1) - 99 * (c.tiles - 1), 0));
        // Only one row of tiles is laid, so a strip taller than 100 is transparent from row 100
        // down.
        if (c.height > 100)
        {
            EXPECT_EQ (strip.getPixelAt (5, 100).getAlpha(), 0);
        }
    }
    // Set-B strips are cut from the set-B tile.
    EXPECT_EQ (res.makeBackgroundImageB (51, 58).getPixelAt (3, 3), res.groupTileB.getPixelAt (3, 3));
}

TEST (StsResor, PicturesHaveTheirSizes)
{
    StsResor res;
    struct Case { const juce::Image* image; int w, h; bool alpha; };
    const Case cases[] = {
        { &res.keyboardHeader, 1440, 78, true },
        { &res.groupBottomLeftA, 20, 20, true }, { &res.groupBottomRightA, 20, 20, true },
        { &res.groupTopLeftA, 20, 20, true }, { &res.groupTopRightA, 20, 20, true }, { &res.groupTileA, 100, 100, true },
        { &res.groupBottomLeftB, 20, 20, true }, { &res.groupBottomRightB, 20, 20, true },
        { &res.groupTopLeftB, 20, 20, true }, { &res.groupTopRightB, 20, 20, true }, { &res.groupTileB, 100, 100, true },
        // Keys are opaque components: no see-through pixel may show what was drawn there before.
        { &res.whiteKeyImage, 25, 152, false }, { &res.whiteKeyDownImage, 25, 152, false },
        { &res.blackKeyImage, 16, 100, false }, { &res.blackKeyDownImage, 16, 100, false },
    };
    for (const auto& c : cases)
    {
        // Each picture must have exactly its stated size, and must have an alpha channel exactly
        // when marked so.
        EXPECT_EQ (c.image->getBounds(), juce::Rectangle<int> (0, 0, c.w, c.h));
        EXPECT_EQ (c.image->hasAlphaChannel(), c.alpha);
    }
}

TEST (StsResor, GroupBackgroundStaysInsideThePanelAtEveryScale)
{
    StsResor res;
    for (float scale : { widgettest::smallestScale, 1.0f, widgettest::largestScale })
    {
        // The panel is 252 by 150 at scale 1 and is painted at an offset of 20. Every pixel
        // outside it, allowing one extra column and row, must stay transparent.
        const int w = (int) (252 * scale), h = (int) (150 * scale);
        juce::Image image (juce::Image::ARGB, w + 40, h + 40, true);
        {
            juce::Graphics g (image);
            g.setOrigin (20, 20);
            res.paintGroupBackgroundB (g, 252, 150, scale);
        }
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (x < 20 || y < 20 || x >= 20 + w + 1 || y >= 20 + h + 1)
                {
                    ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << scale << " " << x << "," << y;
                }
    }
}
