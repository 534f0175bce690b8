/*
 * Unit tests for StsGrid, the program list of a bank page, running over a MidiCntrState with a
 * fake platform. The fixture styles the grid like a bank page and gives it 13 visible rows.
 * setCategory writes a program's category byte into a bank's data. fillProgramList then lists
 * either a whole bank or every program of one category. The change log reads each message as the
 * event code, the selected row and that row's label.
 */
#include "widgets/StsGrid.h"
#include "core/MidiCntrState.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/WidgetTesting.h"

#include <gtest/gtest.h>

using namespace widgettest;

namespace
{
struct StsGridTest : ::testing::Test
{
    FakePlatform platform;
    MidiCntrState state { platform };
    StsGrid grid { state };
    ChangeLog log { grid, [this] {
        return juce::String (grid.eventCode) + " row " + juce::String (grid.selectedRow) + " "
             + grid.rowLabel (grid.selectedRow);
    } };

    void SetUp() override
    {
        widgettest::styleLikeBankPage (grid);
        grid.setBounds (0, 0, 246, 338);   // 13 rows
    }

    // Writes the byte at 117 + 208 * program, so for program 5 of a bank the byte is at 1157.
    void setCategory (int bank, int program, juce::uint8 category)
    {
        state.programBanks[bank]->data.set (117 + 208 * program, category);
    }
};
} // namespace

TEST_F (StsGridTest, CategoryModeListsBanksAToCInOrder)
{
    // In category mode, rows come bank by bank and then program by program. Each is labelled with
    // the bank letter and a three-digit program number counted from 1, so program 5 of bank C
    // shows as C:006.
    setCategory (2, 5, 249);
    setCategory (0, 100, 249);
    setCategory (1, 0, 249);
    setCategory (3, 7, 249);   // bank D is never searched
    grid.fillProgramList (1, 249);
    EXPECT_EQ (grid.rowCount, 3);
    EXPECT_EQ (grid.rowLabel (0), "A:101");
    EXPECT_EQ (grid.rowLabel (1), "B:001");
    EXPECT_EQ (grid.rowLabel (2), "C:006");
    EXPECT_EQ (grid.rowLabel (7), "A:001");   // outside the rows

    // Bank mode lists all 128 programs of the chosen bank.
    grid.fillProgramList (0, 0);
    EXPECT_EQ (grid.rowCount, 128);
    EXPECT_EQ (grid.rowLabel (98), "A:099");
    EXPECT_EQ (grid.rowLabel (99), "A:100");
    // A bank number of 5 lists nothing.
    grid.fillProgramList (5, 0);
    EXPECT_EQ (grid.rowCount, 0);
}

TEST_F (StsGridTest, ClicksSelectRowsAndAskForTheMenu)
{
    grid.fillProgramList (0, 1);
    struct Case { int x, y; juce::ModifierKeys mods; juce::StringArray sent; };
    // y 30 falls in row 1; a left click sends 91 and a right click sends 90. A press at x 0, or
    // anywhere from x 214 where the 32-pixel scroll bar begins, selects nothing.
    const Case cases[] = {
        { 10, 30, left, { "91 row 1 B:002" } },
        { 10, 30, right, { "90 row 1 B:002" } },   // both messages coalesce into the last
        { 0, 30, left, {} },
        { 214, 30, left, {} },                      // exactly at the scroll bar's edge
        { 220, 30, left, {} },                      // in the scroll bar
    };
    for (const auto& c : cases)
    {
        down (grid, c.x, c.y, c.mods);
        EXPECT_EQ (log.take(), c.sent) << c.x << "," << c.y;
    }
    // The presses in the scroll bar started a thumb drag.
    EXPECT_TRUE (grid.scrollDrag);

    grid.fillProgramList (1, 252);   // empty list
    down (grid, 10, 30);
    EXPECT_TRUE (log.take().isEmpty());
    // On an empty list a right click still asks for the menu, with row -1 and the fallback label.
    down (grid, 10, 30, right);
    EXPECT_EQ (log.take(), juce::StringArray ("90 row -1 A:001"));
}

TEST_F (StsGridTest, ShortListsSelectTheLastRowAndDoNotScroll)
{
    for (int p : { 3, 4, 5, 6, 7 })
        setCategory (0, p, 250);
    grid.fillProgramList (1, 250);
    // A click below the last of 5 rows selects that last row.
    down (grid, 10, 300);
    EXPECT_EQ (grid.selectedRow, 4);
    wheel (grid, -1.0f);
    wheel (grid, -1.0f);
    // Neither the wheel nor the thumb moves a list that fits.
    EXPECT_EQ (grid.firstRow, 0);
    down (grid, 230, 10);
    drag (grid, 230, 300);
    EXPECT_EQ (grid.firstRow, 0);
}

TEST_F (StsGridTest, WheelThumbAndRowDragScrollTheList)
{
    grid.fillProgramList (0, 0);
    // Each wheel notch down moves the first row down by one, and each notch up moves it back by
    // one.
    wheel (grid, -1.0f);
    wheel (grid, -1.0f);
    EXPECT_EQ (grid.firstRow, 2);
    wheel (grid, 1.0f);
    EXPECT_EQ (grid.firstRow, 1);

    down (grid, 10, 10);
    // While a row drag stays below the list, each move scrolls one row; a move above the list
    // scrolls one row back.
    drag (grid, 10, 400);
    drag (grid, 10, 401);
    EXPECT_EQ (grid.firstRow, 3);
    drag (grid, 10, -1);
    EXPECT_EQ (grid.firstRow, 2);

    down (grid, 230, 10);
    drag (grid, 230, 1000);
    EXPECT_EQ (grid.firstRow, 115);   // 128 rows, 13 visible

    grid.fillProgramList (0, 0);
    // Refilling returns the list to the top.
    EXPECT_EQ (grid.firstRow, 0);
    wheel (grid, -1.0f);
    grid.fillProgramList (0, 0);
    wheel (grid, -1.0f);   // a refill forgets the old target, so the same step moves again
    EXPECT_EQ (grid.firstRow, 1);
}

TEST_F (StsGridTest, ZeroRowHeightNeitherDividesNorSelects)
{
    grid.fillProgramList (0, 0);
    // With a row height of 0, a click, a thumb drag and the wheel send nothing, and paint returns
    // without dividing by it.
    grid.rowHeight = 0;
    down (grid, 10, 30);
    drag (grid, 230, 100);
    wheel (grid, -1.0f);
    EXPECT_TRUE (log.take().isEmpty());
    juce::Image image (juce::Image::ARGB, 246, 338, true);
    juce::Graphics g (image);
    grid.paint (g);
}

TEST_F (StsGridTest, ScrollBarTrackOnlyWhenRowsDoNotFit)
{
    auto trackDrawn = [this]
    {
        juce::Image image (juce::Image::ARGB, 246, 338, true);
        {
            juce::Graphics g (image);
            grid.paint (g);
        }
        // Reads a pixel 10 pixels into the scroll bar column near the top; it is transparent when
        // no track is drawn.
        return image.getPixelAt (246 - 32 + 10, 5).getAlpha() != 0;
    };
    grid.fillProgramList (0, 0);
    EXPECT_TRUE (trackDrawn());
    setCategory (1, 1, 251);
    grid.fillProgramList (1, 251);
    EXPECT_FALSE (trackDrawn());
    EXPECT_TRUE (paintsOnlyInside (grid));
}

TEST_F (StsGridTest, ScrollingToARowAndRefillingKeepTheThumbWithTheRows)
{
    grid.fillProgramList (0, 1);
    // scrollToRow clamps so that the last row stays at the bottom.
    grid.scrollToRow (120);
    EXPECT_EQ (grid.firstRow, 115);   // as far down as 13 visible rows allow
    wheel (grid, 1.0f);
    EXPECT_EQ (grid.firstRow, 114);   // the wheel steps on from there, not from the top

    grid.selectedRow = 117;
    // In bank mode a refill keeps both the scroll position and the selection.
    grid.refill();
    EXPECT_EQ (grid.firstRow, 114);
    EXPECT_EQ (grid.selectedRow, 117);
    wheel (grid, -1.0f);
    EXPECT_EQ (grid.firstRow, 115);

    setCategory (0, 3, 4);
    grid.fillProgramList (1, 4);
    grid.selectedRow = 0;
    grid.refill();
    EXPECT_EQ (grid.selectedRow, -1);   // a category list may have changed under the selection
}
