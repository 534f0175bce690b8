/*
 * Checks the main component's overlays and how they stack: the host slot dialog, the one-button
 * message box, the write dialog and the keyboard drawer. The host slot dialog stores the edit
 * buffer into a host program slot. Host program mode is expected on while that dialog is open, and
 * off after OK, after Cancel and after the window is destroyed. Stacking is checked by child order
 * and by which component a window point hits. Layout is checked by bounds after a resize. Text
 * wrapping is checked by painting the message box into an image and finding its bright pixels.
 */
#include "model/ProgramRecord.h"
#include "tests/support/MainCompFixture.h"
#include "tests/support/WindowClick.h"

namespace
{
using Rect = juce::Rectangle<int>;

struct MainCompOverlaysTest : MainCompFixture
{
    // Sets the host's current program, then delivers the host button's change message as a click
    // would, so the dialog opens on that slot.
    void openHostSlot (int slot)
    {
        state.currentHostProgram = slot;
        main.changeListenerCallback (main.appBar->hostButton.get());
    }
};
}

TEST_F (MainCompOverlaysTest, HostSlotDialogStoresTheEditBufferIntoTheChosenSlot)
{
    openHostSlot (5);
    ASSERT_NE (main.hostSlotDialog, nullptr);
    EXPECT_TRUE (state.hostProgramMode);
    EXPECT_TRUE (main.hostSlotDialog->isAlwaysOnTop());
    // The label reads the slot number followed by that slot's program name.
    EXPECT_EQ (main.hostSlotDialog->slotLabel->getText(), "5: " + state.hostProgramStore->getProgramName (5));

    // The host picks another program while the dialog is open; the editor names it there.
    state.currentHostProgram = 9;
    main.showHostSlot (9, state.hostProgramStore->getProgramName (9));
    EXPECT_EQ (main.hostSlotDialog->slot, 9);

    // "Host" again neither closes the mode nor stacks a second dialog.
    auto* dialog = main.hostSlotDialog.get();
    main.handleCommand (CommandId::hostSlot);
    EXPECT_EQ (main.hostSlotDialog.get(), dialog);

    state.hostProgramStore->editBuffer.set (0, 42);
    // OK stores into slot 9, the slot shown last, not slot 5 where the dialog opened, so slot 5
    // keeps a first byte other than 42.
    main.changeListenerCallback (main.hostSlotDialog->okButton.get());
    EXPECT_EQ (main.hostSlotDialog, nullptr);
    EXPECT_FALSE (state.hostProgramMode);
    EXPECT_EQ (state.hostProgramStore->getProgram (9), state.hostProgramStore->editBuffer);
    EXPECT_NE (state.hostProgramStore->getProgram (5)[0], 42);
}

TEST_F (MainCompOverlaysTest, HostSlotCancelStoresNothing)
{
    // The edit buffer is changed before the dialog opens, so any store on Cancel would show up in
    // the saved data.
    const auto before = state.hostProgramStore->data;
    state.hostProgramStore->editBuffer.set (0, 42);
    openHostSlot (5);
    main.changeListenerCallback (main.hostSlotDialog->cancelButton.get());
    EXPECT_EQ (main.hostSlotDialog, nullptr);
    EXPECT_FALSE (state.hostProgramMode);
    EXPECT_EQ (state.hostProgramStore->data, before);
}

TEST_F (MainCompOverlaysTest, DialogsStayInsideAResizedWindow)
{
    openHostSlot (5);
    main.showMessage ("Hello");

    struct Case { int w, h; };
    for (const auto& c : { Case { 1607, 860 }, Case { 730, 377 } })
    {
        main.setSize (c.w, c.h);
        const auto& host = *main.hostSlotDialog;
        const auto& box = *main.messageBox;
        EXPECT_EQ (host.getBounds(), Rect (0, 0, c.w, c.h));
        // Each box is centred in its full-window overlay with OK at a fixed offset: at 730 x 377
        // the host OK is at ((730 - 500) / 2 + 368, (377 - 200) / 2 + 164) = (483, 252), and the
        // message OK is at (503, 202).
        EXPECT_EQ (host.okButton->getBounds(), Rect ((c.w - 500) / 2 + 368, (c.h - 200) / 2 + 164, 60, 24));
        EXPECT_EQ (box.getBounds(), Rect (0, 0, c.w, c.h));
        EXPECT_EQ (box.okButton->getBounds(), Rect ((c.w - 460) / 2 + 368, (c.h - 100) / 2 + 64, 60, 24));
        EXPECT_TRUE (main.getLocalBounds().contains (host.okButton->getBounds()));
        // A higher child index is painted and hit in front, so both overlays lie over the keyboard
        // drawer.
        EXPECT_GT (main.getIndexOfChildComponent (&host), main.getIndexOfChildComponent (main.keyboardDrawer.get()));
        EXPECT_GT (main.getIndexOfChildComponent (&box), main.getIndexOfChildComponent (main.keyboardDrawer.get()));
    }
}

TEST_F (MainCompOverlaysTest, MessageBoxShowsOneOkAndClosesOnIt)
{
    main.showMessage ("Could not write x.evp");
    ASSERT_NE (main.messageBox, nullptr);
    EXPECT_TRUE (main.messageBoxOpen);
    EXPECT_TRUE (main.messageBox->isAlwaysOnTop());
    // The box is modal, so the app bar stays blocked until OK closes it.
    EXPECT_TRUE (main.messageBox->isCurrentlyModal());
    EXPECT_TRUE (main.messageBox->okButton->isVisible());
    EXPECT_FALSE (main.messageBox->cancelButton->isVisible());
    EXPECT_EQ (main.messageBox->textLabel->getText(), "Could not write x.evp");
    EXPECT_TRUE (main.appBar->isCurrentlyBlockedByAnotherModalComponent());

    main.changeListenerCallback (main.messageBox->okButton.get());
    EXPECT_EQ (main.messageBox, nullptr);
    EXPECT_FALSE (main.messageBoxOpen);
    EXPECT_FALSE (main.appBar->isCurrentlyBlockedByAnotherModalComponent());
}

TEST_F (MainCompOverlaysTest, LongMessagesWrapInsideTheBoxAboveItsOk)
{
    // One message is ordinary words; the other holds a 238-character name with no space to break
    // at.
    const juce::String texts[] = {
        "Not loaded: a bank file holds 128 programs, each followed by its name.",
        "Could not write " + juce::String::repeatedString ("AVeryLongFileName", 14) + ".syx",
    };

    for (const auto& text : texts)
    {
        SCOPED_TRACE (text);
        main.showMessage (text);
        auto& box = *main.messageBox;
        // The box alone is painted into a transparent image of the window's size, so only its own
        // pixels count.
        juce::Image shot (juce::Image::ARGB, main.getWidth(), main.getHeight(), true);
        {
            juce::Graphics g (shot);
            box.paintEntireComponent (g, true);
        }

        // The text is what is bright inside the box above "OK" (its frame is grey).
        const Rect frame (box.boxX, box.boxY, box.boxWidth, box.boxHeight);
        Rect written;
        // Every pixel brighter than 0.8 between the frame's top and the top of OK grows the union,
        // which starts empty.
        for (int y = frame.getY(); y < box.okButton->getY(); ++y)
            for (int x = frame.getX(); x < frame.getRight(); ++x)
                if (shot.getPixelAt (x, y).getBrightness() > 0.8f)
                    written = written.isEmpty() ? Rect (x, y, 1, 1) : written.getUnion (Rect (x, y, 1, 1));

        // The text must stay 8 pixels inside each side of the frame and begin below its top.
        EXPECT_GE (written.getX(), frame.getX() + 8);
        EXPECT_LE (written.getRight(), frame.getRight() - 8);
        EXPECT_GT (written.getY(), frame.getY());
        EXPECT_GT (written.getHeight(), 30);   // more than one line of the 18-pixel font
        EXPECT_TRUE (main.getLocalBounds().contains (box.okButton->getBounds()));
        EXPECT_TRUE (frame.contains (box.okButton->getBounds()));
        main.changeListenerCallback (box.okButton.get());
    }
}

TEST_F (MainCompOverlaysTest, OverlaysThatDoNothingOrAreBlocked)
{
    // None of these ids turns host program mode on.
    for (int id : { 101, 105, 106, 108, 109, 0, 999 })
        main.showOverlay (id, true, 3);
    EXPECT_FALSE (state.hostProgramMode);

    // While the write dialog is open nothing else opens.
    main.writeDialogOpen = true;
    main.handleCommand (CommandId::hostSlot);
    EXPECT_EQ (main.hostSlotDialog, nullptr);
    EXPECT_FALSE (state.hostProgramMode);

    // Clearing the flag lets the same command open the dialog.
    main.writeDialogOpen = false;
    main.handleCommand (CommandId::hostSlot);
    EXPECT_NE (main.hostSlotDialog, nullptr);
}

TEST_F (MainCompOverlaysTest, ClosingTheEditorEndsHostProgramMode)
{
    // A second state and window are made here, so that destroying the window at the end of the
    // inner block can be observed.
    MidiCntrState other { platform };
    {
        MainComp window { &other };
        window.buildInterface();
        other.interfaceReady = true;
        window.setSize (964, 516);
        window.showOverlay (OverlayId::hostSlot, true, 4);
        EXPECT_TRUE (other.hostProgramMode);
    }
    EXPECT_FALSE (other.hostProgramMode);
}

TEST_F (MainCompOverlaysTest, ADraggedDrawerComesInFrontOfThePageAndStaysBehindTheWriteDialog)
{
    // The drawer raised by its handle lies over the lower part of the page.
    auto& drawer = *main.keyboardDrawer;
    // Drags the drawer's handle 200 pixels up, then returns a point 40 pixels below the drawer's
    // new top at x 800.
    const auto raise = [&]
    {
        const juce::Point<int> handle (drawer.getX() + 60, drawer.getY() + 3);
        windowclick::drag (main, handle, handle.translated (0, -200));
        return juce::Point<int> (800, drawer.getY() + 40);
    };
    EXPECT_TRUE (windowclick::isUnder (main, raise(), &drawer));

    main.handleCommand (CommandId::writeDialog);
    ASSERT_NE (main.writeDialog, nullptr);
    // The drawer is raised again with the write dialog open, and where the two overlap the dialog
    // must still be in front.
    const auto overlap = raise();
    ASSERT_TRUE (main.writeDialog->getBounds().contains (overlap));
    EXPECT_TRUE (windowclick::isUnder (main, overlap, main.writeDialog.get()));
}
