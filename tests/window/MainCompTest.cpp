/*
 * Tests the main window built by MainCompFixture, reading results through the fixture's state, its
 * toSynth() capture of outgoing messages and its post() of events. The tests cover the globals
 * request and off-line status sent at build time, and how setSize scales the pages and keyboard
 * drawer while the app bar keeps its pixels. They also cover how posted events move the wheels and
 * the status label, how a transferDone event resets the transfer fields, and how the program
 * display is filled from the current bank, program and edit buffer.
 */
#include "model/ProgramCategories.h"
#include "widgets/LCD_Comp.h"
#include "tests/support/MainCompFixture.h"

namespace
{
using Rect = juce::Rectangle<int>;

struct MainCompTest : MainCompFixture
{
    // Flattens a popup menu into its item texts, with "---" for each separator, so a whole menu
    // can be compared as one string array.
    juce::StringArray itemTexts (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (it.getItem().isSeparator ? juce::String ("---") : it.getItem().text);
        return texts;
    }
};
}

TEST_F (MainCompTest, BuildingAsksForTheGlobalsAndShowsOffLine)
{
    // The fixture's construction sent it; a connected synthesizer answers with its globals.
    EXPECT_EQ (toSynth(), (std::vector<Bytes> { { 0xF0, 0x01, 0x20, 0x01, 0x0E, 0xF7 } }));
    // No globals reply has been posted, so the status stays off-line.
    EXPECT_EQ (main.appBar->statusLabel->text, "OFF-LINE");
    EXPECT_EQ (main.appBar->channelLabel->text, "Chan: 1");
    EXPECT_EQ (main.currentPage, PageId::editor);
    EXPECT_TRUE (state.aboutShown);
}

TEST_F (MainCompTest, AWindowBuiltAgainWaitsForTheGlobalsAgain)
{
    // Drains the request of the fixture's own build, so the later check sees only the second
    // window's request.
    toSynth();
    // Marked as received, so the check below shows that building another window clears it and asks
    // again.
    state.globalsReceived = true;
    MainComp next { &state };
    next.buildInterface();
    EXPECT_FALSE (state.globalsReceived);
    EXPECT_EQ (toSynth(), (std::vector<Bytes> { { 0xF0, 0x01, 0x20, 0x01, 0x0E, 0xF7 } }));
}

// The pages and the drawer scale by the tighter side; the bar spans the width at its own pixels.
TEST_F (MainCompTest, LayoutFollowsTheTighterSide)
{
    struct Case { int width, height; float scale; Rect drawer, pages, status; };
    // The base size is 1607 by 860; for 730 by 377, 377/860 ≈ 0.438 is under 730/1607 ≈ 0.454, so
    // the height sets the scale and the drawer is scaled to 704 pixels, narrower than the window.
    // An empty status rectangle marks a width too narrow for the status at its usual place.
    const Case cases[] = {
        { 1607, 860, 1.0f, { 0, 686, 1607, 172 }, { 0, 28, 1607, 658 }, { 754, 2, 300, 15 } },
        { 964, 516, 964.0f / 1607.0f, { 0, 411, 964, 103 }, { 0, 28, 964, 383 }, { 754, 2, 206, 15 } },
        { 730, 996, 730.0f / 1607.0f, { 0, 311, 730, 78 }, { 0, 28, 730, 283 }, {} },
        { 730, 377, 377.0f / 860.0f, { 0, 300, 704, 75 }, { 0, 28, 730, 272 }, {} },
        { 1928, 377, 377.0f / 860.0f, { 0, 300, 704, 75 }, { 0, 28, 1928, 272 }, { 754, 2, 300, 15 } },
        { 1607, 600, 600.0f / 860.0f, { 0, 478, 1121, 119 }, { 0, 28, 1607, 450 }, { 754, 2, 300, 15 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        main.setSize (c.width, c.height);
        EXPECT_FLOAT_EQ (state.uiScale, c.scale);
        EXPECT_EQ (main.keyboardDrawer->getBounds(), c.drawer);
        EXPECT_EQ (main.pageArea(), c.pages);
        EXPECT_EQ (main.appBar->getBounds(), Rect (0, 0, c.width, 28));
        // Settings 6 and 7 hold the window's width and height as text, rewritten on each resize.
        EXPECT_EQ (state.getSetting (6), juce::String (c.width));
        EXPECT_EQ (state.getSetting (7), juce::String (c.height));

        // The command buttons keep their pixels at every width.
        auto& bar = *main.appBar;
        EXPECT_EQ (bar.bankButton->getBounds(), Rect (18, 2, 52, 18));
        EXPECT_EQ (bar.writeButton->getBounds(), Rect (462, 2, 52, 18));
        // A non-empty expected rectangle means the status fits, so the fixed positions are checked
        // and the narrow-bar checks are skipped.
        if (! c.status.isEmpty())
        {
            EXPECT_EQ (bar.seqButton->getBounds(), Rect (555, 4, 38, 16));
            EXPECT_EQ (bar.rstButton->getBounds(), Rect (597, 4, 38, 16));
            EXPECT_EQ (bar.channelLabel->getBounds(), Rect (674, 3, 57, 15));
            EXPECT_EQ (bar.statusLabel->getBounds(), c.status);
            continue;
        }

        // Too narrow for the status at its place: it ends 4 pixels inside the window, and SEQ, RST and
        // the channel close up towards WRITE, 4 pixels apart, to make room for its text.
        EXPECT_EQ (bar.statusLabel->getRight(), c.width - 4);
        EXPECT_GE (bar.statusLabel->getWidth(), 40);
        EXPECT_EQ (bar.channelLabel->getRight() + 4, bar.statusLabel->getX());
        EXPECT_EQ (bar.rstButton->getRight() + 4, bar.channelLabel->getX());
        EXPECT_EQ (bar.seqButton->getRight() + 4, bar.rstButton->getX());
        EXPECT_GT (bar.seqButton->getX(), bar.writeButton->getRight());
    }
}

TEST_F (MainCompTest, NoLayoutBeforeTheEditorIsOpen)
{
    // This state never opened the editor; setting 6 is preset to "x" so any saved width would
    // show.
    MidiCntrState closed { platform };
    MainComp other { &closed };
    other.buildInterface();
    closed.setSetting (6, "x");
    other.setSize (964, 516);
    EXPECT_EQ (closed.getSetting (6), "x");
    EXPECT_FLOAT_EQ (closed.uiScale, 1.0f);
}

TEST_F (MainCompTest, KeyboardDrawerIsAssembledInFront)
{
    auto& drawer = *main.keyboardDrawer;
    EXPECT_TRUE (drawer.isVisible());
    EXPECT_TRUE (drawer.isAlwaysOnTop());
    // The key pad, the octave strip's note 36, the centred pitch wheel at 64 and the mod wheel at
    // 0 are its built defaults.
    EXPECT_EQ (drawer.keyPad->keys.size(), 94);
    EXPECT_EQ (drawer.octaveStrip->selectedNote, 36);
    EXPECT_EQ (drawer.octaveStrip->getBounds(), Rect (35, 28, 188, 11));
    EXPECT_EQ (drawer.pitchWheel->value, 64.0f);
    EXPECT_EQ (drawer.modWheel->value, 0.0f);
}

TEST_F (MainCompTest, EventsMoveTheWheelsAndTheStatus)
{
    struct Case { juce::uint32 code; float mod, pitch; int modFrame; };
    // The top byte gives the kind (0x0B controller, 0x0E pitch, 0x09 note), bits 7 up hold the
    // controller number or pitch high bits, and the low 7 bits the value. Only controller 1 moves
    // the mod wheel, and pitch shows the high 7 bits, so 0x40 with low bits 5 gives 64. The frames
    // fit value × 34 / 127 rounded down: 100 gives 26.
    const Case cases[] = {
        { 0x0B000000 | (1 << 7) | 100, 100.0f, 64.0f, 26 },
        { 0x0B000000 | (1 << 7) | 127, 127.0f, 64.0f, 34 },   // single precision, as the wheel draws it
        { 0x0B000000 | (7 << 7) | 5, 127.0f, 64.0f, 34 },     // another controller
        { 0x0B300000 | (1 << 7) | 3, 3.0f, 64.0f, 0 },        // channel bits do not alter the kind
        { 0x0E000000 | (0x40 << 7) | 0x05, 3.0f, 64.0f, 0 },
        { 0x0E000000 | (0x7F << 7), 3.0f, 127.0f, 0 },
        { 0x09000000 | 60, 3.0f, 127.0f, 0 },                 // notes are not shown
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString ((int) c.code));
        post ({ c.code });
        EXPECT_EQ (main.keyboardDrawer->modWheel->value, c.mod);
        EXPECT_EQ (main.keyboardDrawer->modWheel->frameIndex, c.modFrame);
        EXPECT_EQ (main.keyboardDrawer->pitchWheel->value, c.pitch);
    }
    // None of these events sends anything to the synthesizer.
    EXPECT_TRUE (toSynth().size() == 1);   // only the globals request of the build

    // With two events in one post, the later one decides the status text.
    post ({ MidiCntrEvent::globalsReceived, MidiCntrEvent::offline });
    EXPECT_EQ (main.appBar->statusLabel->text, "OFF-LINE");
    post ({ MidiCntrEvent::offline, MidiCntrEvent::globalsReceived });
    EXPECT_EQ (main.appBar->statusLabel->text, "SYN:  VIRODUV DSK ON-LINE");
}

TEST_F (MainCompTest, TransferDoneClearsTheTransferState)
{
    // Set to non-default values so each reset is visible; -1 is the value for no operation.
    state.transferBusy = true;
    state.transferToBanks = true;
    state.transferOp = 7;
    post ({ MidiCntrEvent::transferDone });
    EXPECT_FALSE (state.transferBusy);
    EXPECT_FALSE (state.transferToBanks);
    EXPECT_EQ (state.transferOp, -1);
}

TEST_F (MainCompTest, ProgramDisplayNamesTheCategory)
{
    LCD_Comp display;
    state.currentBank = 2;
    // Bank 2, program 16 shows as "C:017": the bank as a letter from A, the program counted from 1
    // in three digits.
    state.currentProgram = 16;

    // The category comes from the edit buffer's record byte; 0 reads as not assigned, and 30 gives
    // an empty name.
    for (const auto& [category, name] : { std::pair<int, juce::String> { 0, "- Not Assigned -" },
                                          { 25, "Arpeggiator" }, { 30, "" } })
    {
        state.hostProgramStore->editBuffer.set (ProgramCategories::recordByte, (juce::uint8) category);
        main.showCurrentProgram (display);
        EXPECT_EQ (display.categoryName, name);
        EXPECT_EQ (display.programLine, "C:017");
        EXPECT_EQ (display.programName, state.hostProgramStore->getEditBufferName());
    }
}
