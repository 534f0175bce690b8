/*
 * Lists programs as rows, each a bank-and-number label with a name, read from copies of
 * MidiCntrState's program banks. fillProgramList rebuilds the parallel arrays rowPrograms,
 * rowBanks and rowNames. paint draws the visible rows from firstRow onwards, with a scroll bar in
 * the right-hand scrollBarWidth pixels. A click selects a row and reports it through eventCode and
 * a change message. Drags and the wheel move firstRow through limitFirstRow, while scrollPos and
 * lastScrollTarget follow the scroll bar.
 */
#include "widgets/StsGrid.h"

#include "core/MidiCntrState.h"
#include "model/ProgramRecord.h"
#include "widgets/ArialFont.h"
#include "widgets/Picture.h"

#include <VorlanBinaryData.h>

namespace
{
// Each program takes 208 bytes of its bank's data. In mode 1, the byte at offset 117 of a record
// is compared with the argument.
constexpr int recordSize = 208;
constexpr int categoryByte = 117;
} // namespace

StsGrid::StsGrid (MidiCntrState& state) : owner (&state) {}

StsGrid::~StsGrid() = default;

void StsGrid::resized()
{
    // Cached for the hit tests and for paint.
    listWidth = getWidth();
    listHeight = getHeight();
}

void StsGrid::setColumnWidths (const juce::Array<int>& widths)
{
    selectedRow = -1;
    firstRow = 0;
    scrollPos = 0;
    columnWidths = widths;
}

void StsGrid::fillProgramList (int mode, int n)
{
    listMode = mode;
    listArg = n;
    selectedRow = -1;
    firstRow = 0;
    scrollPos = 0;
    lastScrollTarget = 0;
    rowPrograms.clearQuick();
    rowBanks.clearQuick();
    rowNames.clearQuick();

    // Mode 0 lists bank n; mode 1 looks through banks A to C.
    const int firstBank = mode == 0 ? n : 0, lastBank = mode == 0 ? n : mode == 1 ? 2 : -1;
    for (int b = firstBank; b <= lastBank; ++b)
    {
        copyBank (b);
        for (int p = 0; p < 128; ++p)
            if (mode == 0 || (int) ProgramRecord::readByte (bankCopy, categoryByte + recordSize * p) == n)
                addRow (b, p, ProgramRecord::readName (bankCopy, recordSize * p + ProgramRecord::nameOffset));
    }

    rowCount = rowPrograms.size();
    repaint();
}

void StsGrid::copyBank (int bank)
{
    // The storage is kept from fill to fill: under the lock a copy and, after the first fill, no allocation.
    bankCopy.clearQuick();
    // The lock is held only while the bytes are copied; names and bytes are then read from
    // bankCopy after it is released. A missing bank leaves the copy empty.
    const StateLock::ScopedLockType sl (owner->stateLock);
    if (const auto* source = owner->programBanks[bank])
        bankCopy.addArray (source->data);
}

void StsGrid::addRow (int bank, int program, const juce::String& name)
{
    rowPrograms.add (program);
    rowBanks.add (bank);
    rowNames.add (name);
}

void StsGrid::refill()
{
    // In mode 0 the rows are the bank's 128 programs in order, so a row index still names the same
    // program. In mode 1 the filtered rows can shift, so the selection is dropped.
    const int keptRow = firstRow, keptSelection = selectedRow;
    fillProgramList (listMode, listArg);
    if (listMode == 0)
        selectedRow = keptSelection;
    scrollToRow (keptRow);
}

void StsGrid::scrollToRow (int row)
{
    limitFirstRow (row, true);
    lastScrollTarget = scrollPos;
    repaint();
}

juce::String StsGrid::rowLabel (int row) const
{
    const int bank = rowBanks[row], program = rowPrograms[row];
    // For example, bank 1 and program 4 give "B:005".
    return juce::String::charToString ((juce::juce_wchar) ('A' + bank)) + ":"
         + juce::String (program + 1).paddedLeft ('0', 3);
}

int StsGrid::visibleRows() const
{
    return rowHeight > 0 ? listHeight / rowHeight : 0;
}

void StsGrid::limitFirstRow (int target, bool setScrollPos)
{
    // For example, with 100 rows and 20 visible, a target of 95 becomes 80 and −3 becomes 0. With
    // only 10 rows the range is negative and the result is 0. When setScrollPos is false, the rows
    // move but the scroll bar does not.
    const int range = rowCount - visibleRows();
    const int limited = range < 0 ? 0 : juce::jlimit (0, range, target);
    if (setScrollPos)
        scrollPos = limited;
    // This keeps firstRow inside the list; an empty list gives 0.
    firstRow = juce::jmax (0, juce::jmin (limited, rowCount - 1));
}

void StsGrid::mouseDown (const juce::MouseEvent& e)
{
    rowDrag = scrollDrag = false;
    if (isShowing())   // the framework refuses focus to a list that is not on screen
        grabKeyboardFocus();

    // Only a press strictly between x 0 and the scroll bar selects a row. A press exactly on
    // either border starts neither kind of drag.
    if (0 < e.x && e.x < listWidth - scrollBarWidth)
    {
        rowDrag = true;
        if (rowHeight > 0)
        {
            // For example, with rowHeight 15, firstRow 10 and y 47, the row is 13. A press below
            // the last row picks the last row. An empty list gives −1, and nothing is sent.
            int row = juce::jmax (0, e.y / rowHeight + firstRow);
            if (row >= rowCount)
                row = rowCount - 1;
            selectedRow = row;
            if (selectedRow >= 0)
            {
                selectedProgram = rowPrograms[row];
                selectedBank = rowBanks[row];
                eventCode = rowClicked;
                sendChangeMessage();
                repaint();
            }
        }
        repaint();
        // The popup request comes after rowClicked, so selectedProgram and selectedBank already
        // name the pressed row.
        if (e.mods.isCtrlDown() || e.mods.isRightButtonDown())
        {
            eventCode = popupRequest;
            sendChangeMessage();
        }
    }
    else if (e.x > listWidth - scrollBarWidth)
    {
        scrollDrag = true;
    }
}

void StsGrid::mouseDrag (const juce::MouseEvent& e)
{
    if (scrollDrag)
    {
        const int visible = visibleRows();
        const int range = rowCount - visible;
        const int track = visible * rowHeight - thumbHeight;
        if (track <= 0)
            return;
        // For example, with 100 rows, 20 visible, rowHeight 15 and thumbHeight 30, the track is
        // 270 pixels and the ratio is 80 / 270 ≈ 0.296. A pointer at y 165 gives p 135 and t 40.
        scrollRatio = (float) range / (float) track;
        int p = juce::jmax (e.y - thumbHeight, 0);
        // Past the end, p becomes track + 1 so that t reaches the range or beyond; limitFirstRow
        // then pulls it back.
        if (p > track)
            p = track + 1;
        const int t = (int) ((float) p * scrollRatio);
        if (t != lastScrollTarget)
        {
            lastScrollTarget = t;
            limitFirstRow (t, true);
            repaint();
        }
    }
    else if (rowDrag)
    {
        // Dragging a row past the bottom or top edge scrolls one row per drag event and leaves
        // scrollPos as it was.
        if (e.y > listHeight)
            limitFirstRow (firstRow + 1, false);
        else if (e.y < 0 && firstRow > 0)
            limitFirstRow (firstRow - 1, false);
        else
            return;
        repaint();
    }
}

void StsGrid::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.y < 0 || wheel.deltaY == 0.0f)
        return;
    // A wheel turned down (negative deltaY) moves one row down, counted from scrollPos. The
    // lastScrollTarget check skips repeated steps against an edge.
    const int t = scrollPos + (wheel.deltaY < 0.0f ? 1 : -1);
    if (t == lastScrollTarget)
        return;
    lastScrollTarget = t;
    limitFirstRow (t, true);
    repaint();
}

void StsGrid::paint (juce::Graphics& g)
{
    // The pictures are decoded when the list is first shown: the bank page's list waits hidden.
    if (! backgroundImage.isValid())
    {
        using namespace VorlanBinaryData;
        backgroundImage = picture (grid_background_png, grid_background_pngSize);
        thumbImage = picture (grid_thumb_png, grid_thumb_pngSize);
    }

    const int W = listWidth, H = listHeight, R = rowHeight;
    const int c0 = columnWidths[0], c1 = columnWidths[1], c2 = columnWidths[2];
    const int rowWidth = c0 + 4 + c1 + c2;
    const auto backgroundArea = juce::Rectangle<int> (0, 0, W - scrollBarWidth - 15, H);

    auto drawTexture = [&]
    {
        g.setColour (juce::Colour (0x40000000));
        if (backgroundImage.isValid() && ! backgroundArea.isEmpty())
            g.drawImage (backgroundImage, backgroundArea.toFloat());
    };
    // The texture is drawn before the rows and again after them, each time at the opacity of the
    // colour set just before, so the second pass lies over the rows too.
    drawTexture();
    if (R <= 0)
        return;

    const auto plain = ArialFont::get ((float) fontHeight);
    const auto bold = ArialFont::get ((float) fontHeight, juce::Font::bold);
    // Only whole rows that fit are drawn, and never more rows than the list has.
    const int shown = juce::jmin (H / R, rowCount);
    for (int i = 0; i < shown; ++i)
    {
        const int row = firstRow + i, y = R * i, baseline = fontHeight + y + 4;
        g.setColour (juce::Colour (0xff555555));
        g.drawHorizontalLine (y, 0.0f, (float) rowWidth);
        const bool selected = row == selectedRow;
        // A colour of all-zero ARGB means that kind of row gets no fill.
        if (selected && selectedFillColour.getARGB() != 0)
        {
            g.setColour (selectedFillColour);
            g.fillRect (0, y, rowWidth + 23, R + 3);
        }
        else if (! selected && rowFillColour.getARGB() != 0)
        {
            g.setColour (rowFillColour);
            g.fillRect (0, y, rowWidth, R - 1);
        }
        g.setFont (selected ? bold : plain);
        g.setColour (selected ? selectedLabelColour : labelColour);
        g.drawSingleLineText (rowLabel (row), 7, baseline);
        g.setColour (selected ? selectedNameColour : nameColour);
        g.drawSingleLineText (rowNames[row], c0 + 6, baseline);
    }

    // The track covers only whole rows; for example, height 310 with rowHeight 15 gives 300.
    const int x0 = W - scrollBarWidth + 2, trackHeight = (H / R) * R;
    const int range = rowCount - H / R;
    // The ratio is in rows per pixel, and the thumb is drawn at scrollPos / scrollRatio. For
    // example, 80 / (310 − 30) ≈ 0.286, so scrollPos 40 puts the thumb at y 140.
    scrollRatio = H - thumbHeight != 0 ? (float) range / (float) (H - thumbHeight) : 0.0f;
    g.setColour (rowFillColour);
    g.fillRect (x0, 0, scrollBarWidth - 2, trackHeight);
    if (R * rowCount > trackHeight)
    {
        const auto track = juce::Rectangle<float> ((float) x0, 0.0f, (float) (scrollBarWidth - 2), (float) trackHeight);
        g.setColour (juce::Colour (0xff1f2224));
        g.fillRoundedRectangle (track, 2.0f);
        g.setColour (juce::Colour (0x55808040));
        g.drawRoundedRectangle (track, 2.0f, 1.0f);
        // The thumb appears only when the list is longer than the track and the ratio is positive.
        if (scrollRatio > 0.0f && thumbImage.isValid())
        {
            g.setColour (juce::Colour (0xe6000000));
            g.drawImage (thumbImage, juce::Rectangle<float> ((float) (x0 + scrollBarWidth / 9),
                                                             (float) (int) ((float) scrollPos / scrollRatio),
                                                             (float) (scrollBarWidth - 2), (float) (thumbHeight + 2)));
        }
    }
    drawTexture();
}
