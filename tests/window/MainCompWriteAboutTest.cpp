/*
 * Exercises the main component's write dialog and its about box through a shared fixture. The
 * fixture opens the dialog and drives it the way clicks would, by calling the change-listener
 * callbacks on the main component and on the dialog directly. The tests check layout, storing a
 * program under a new name, the sixteen-character rename limit, cancelling, and stacking over the
 * bank page. They also cover the about box's two timing modes: a two-second splash at the first
 * build, and a box opened from the file menu that stays until a click.
 */
#include "model/ProgramRecord.h"
#include "tests/support/MainCompFixture.h"
#include "tests/support/WidgetTesting.h"

namespace
{
struct WriteDialog : MainCompFixture
{
    // Draining what setup sent leaves later toSynth() calls seeing only the messages a test itself
    // causes.
    WriteDialog() { toSynth(); }

    WriteSnd& dialog() { return *main.writeDialog; }

    void open() { main.handleCommand (CommandId::writeDialog); }

    void clickDisplayName()
    {
        // The main component reads clickArea when the display notifies it, so it must be set
        // before the callback.
        dialog().display->clickArea = DisplayArea::name;
        main.changeListenerCallback (dialog().display.get());
    }

    void chooseRow (int bank, int program)
    {
        // The bank button is notified first, then the list's selection is written and the list is
        // notified, in the order a user would pick them.
        dialog().changeListenerCallback (dialog().bankButtons[(size_t) bank].get());
        dialog().programList->selectedBank = bank;
        dialog().programList->selectedProgram = program;
        dialog().changeListenerCallback (dialog().programList.get());
    }

    void rename (const juce::String& text)
    {
        // The rename box only exists after a click on the name area of the display.
        clickDisplayName();
        auto& editor = *dialog().renameBox->nameEditor;
        // Selecting all first makes the typed text replace the current name rather than extend it.
        editor.selectAll();
        editor.insertTextAtCaret (text);
        dialog().changeListenerCallback (dialog().renameBox->okButton.get());
    }
};
} // namespace

// The display shows the bank as a letter and the program one-based, so bank 1 with program 127
// reads "B:128", and bank 3 with program 5 reads "D:006" further down.
TEST_F (WriteDialog, OpensOnTheCurrentProgramAndLaysOutBelowTheBar)
{
    state.currentBank = 1;
    state.currentProgram = 127;
    open();
    ASSERT_TRUE (main.writeDialogOpen);
    EXPECT_EQ (dialog().display->programLine, "B:128");
    EXPECT_EQ (dialog().display->programName, state.hostProgramStore->getEditBufferName());
    EXPECT_EQ (dialog().getBounds(), juce::Rectangle<int> (0, 28, 1607, 658));
    // 546 / 21 gives rows 26 pixels high; with 21 visible rows the first row is 127 - 20 = 107, so
    // the selected row sits at the bottom of the list.
    EXPECT_EQ (dialog().programList->getBounds(), juce::Rectangle<int> (678, 87, 250, 546));   // 21 rows
    EXPECT_EQ (dialog().programList->firstRow, 107);
    EXPECT_EQ (dialog().programList->selectedRow, 127);
    EXPECT_EQ (dialog().cancelButton->getPosition(), juce::Point<int> (958, 579));
    EXPECT_EQ (dialog().writeButton->getPosition(), juce::Point<int> (958, 615));
}

TEST_F (WriteDialog, WriteStoresIntoTheChosenSlotUnderTheNewNameAndSendsItThere)
{
    // A copy is taken so the test can check that writing leaves the edit buffer as it was.
    const auto editBuffer = state.hostProgramStore->editBuffer;
    open();
    chooseRow (3, 5);
    EXPECT_EQ (dialog().display->programLine, "D:006");
    rename ("Abc");
    EXPECT_EQ (dialog().display->programName, "Abc");
    EXPECT_FALSE (dialog().renameOpen);

    // Writing closes and destroys the dialog, so dialog() must not be called after this line.
    main.changeListenerCallback (dialog().writeButton.get());
    EXPECT_FALSE (main.writeDialogOpen);
    EXPECT_EQ (main.writeDialog, nullptr);
    const auto stored = state.programBanks[3]->getProgram (5);
    // Only the first 192 bytes are compared, since the stored record also carries the new name.
    EXPECT_EQ (ProgramRecord::slice (stored, 0, 192), ProgramRecord::slice (editBuffer, 0, 192));
    // Stored names are padded with spaces to sixteen characters: "Abc" plus 13 spaces.
    EXPECT_EQ (state.programBanks[3]->getProgramName (5), "Abc             ");
    EXPECT_EQ (state.hostProgramStore->editBuffer, editBuffer);

    const auto sent = toSynth();
    ASSERT_EQ (sent.size(), 1u);
    ASSERT_EQ (sent[0].size(), 228u);
    // Only the fixed seven-byte header of the single 228-byte message is checked.
    EXPECT_EQ (Bytes (sent[0].begin(), sent[0].begin() + 7), (Bytes { 0xF0, 0x01, 0x20, 0x01, 0x02, 0x03, 0x05 }));
}

TEST_F (WriteDialog, RenameTakesSixteenCharactersAndCancelChangesNothing)
{
    const auto bankD = state.programBanks[3]->data;
    const auto editBuffer = state.hostProgramStore->editBuffer;
    open();
    clickDisplayName();
    ASSERT_TRUE (dialog().renameOpen);
    // The rename box opens at the display's top-left corner, 180 by 43 pixels.
    EXPECT_EQ (dialog().renameBox->getBounds(), dialog().display->getBounds().withSize (180, 43));
    auto& editor = *dialog().renameBox->nameEditor;
    EXPECT_EQ (editor.getText(), dialog().pendingName);
    editor.selectAll();
    // Seventeen characters are typed and the editor keeps the first sixteen.
    editor.insertTextAtCaret ("ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ (editor.getText(), "ABCDEFGHIJKLMNOP");
    dialog().changeListenerCallback (dialog().renameBox->cancelButton.get());
    EXPECT_FALSE (dialog().renameOpen);
    // A cancelled rename leaves the shown name at the edit buffer's name.
    EXPECT_EQ (dialog().display->programName, state.hostProgramStore->getEditBufferName());

    chooseRow (3, 9);
    rename ("Gone");
    main.changeListenerCallback (dialog().cancelButton.get());
    EXPECT_FALSE (main.writeDialogOpen);
    EXPECT_EQ (state.programBanks[3]->data, bankD);
    EXPECT_EQ (state.hostProgramStore->editBuffer, editBuffer);
    // Cancelling the whole dialog after a row choice and a rename writes nothing into bank 3,
    // leaves the edit buffer alone and sends nothing.
    EXPECT_TRUE (toSynth().empty());
}

TEST_F (WriteDialog, StaysInFrontOfTheBankPageAndBlocksOtherOverlays)
{
    main.handleCommand (CommandId::bankPage);
    open();
    // A higher child index draws in front, so the dialog covers the bank page that was opened
    // first.
    EXPECT_GT (main.getIndexOfChildComponent (main.writeDialog.get()), main.getIndexOfChildComponent (main.bankComp.get()));
    EXPECT_TRUE (main.writeDialog->isAlwaysOnTop());

    // With the write dialog open, neither the bank page toggle nor the about overlay takes effect.
    main.handleCommand (CommandId::bankPage);
    main.showOverlay (OverlayId::about, true, 0);
    EXPECT_TRUE (main.bankPageOpen);
    EXPECT_FALSE (main.aboutOpen);
}

//==================================================================================================
TEST (AboutBox, ShowsForTwoSecondsAtTheFirstOpeningOnly)
{
    FakePlatform platform;
    MidiCntrState state { platform };
    auto first = std::make_unique<MainComp> (&state);
    first->buildInterface();
    ASSERT_TRUE (first->aboutOpen);
    auto& box = *first->aboutPanel;
    EXPECT_TRUE (box.timerRunning);
    EXPECT_EQ (box.getTimerInterval(), 2000);
    EXPECT_EQ (box.getBounds(), first->getLocalBounds());
    EXPECT_TRUE (box.isCurrentlyModal());

    // Calling the timer callback directly stands in for the two seconds passing; the close is only
    // seen after pending messages are dispatched.
    box.timerCallback();
    box.dispatchPendingMessages();
    EXPECT_FALSE (first->aboutOpen);
    EXPECT_EQ (first->aboutPanel, nullptr);

    first.reset();
    // A second main component on the same state shows no splash, so the state remembers that the
    // first opening has happened.
    MainComp second (&state);
    second.buildInterface();
    EXPECT_FALSE (second.aboutOpen);
}

TEST_F (WriteDialog, AboutFromTheFileMenuStaysUntilAClick)
{
    main.applyFileChoice (3, {});
    ASSERT_TRUE (main.aboutOpen);
    // Opened from the file menu, the box runs no timer, and pumping messages leaves it open.
    EXPECT_FALSE (main.aboutPanel->timerRunning);
    EXPECT_FALSE (main.aboutPanel->isTimerRunning());
    pumpMessages (50);
    ASSERT_TRUE (main.aboutOpen);

    // A click anywhere in the window lands on the box, which closes.
    main.setVisible (true);
    // The box fills the window, so the hit test at the centre lands on it, and a mouse down there
    // closes it once its messages are dispatched.
    auto* hit = main.getComponentAt (main.getLocalBounds().getCentre());
    ASSERT_EQ (hit, main.aboutPanel.get());
    widgettest::down (*hit, hit->getWidth() / 2, hit->getHeight() / 2);
    main.aboutPanel->dispatchPendingMessages();
    EXPECT_FALSE (main.aboutOpen);
}
