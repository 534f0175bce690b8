/*
 * Builds the bank page and connects it to MainComp, and turns change messages from the about box,
 * the transfer CANCEL button, the write dialog and the bank page into actions. buildBankPage
 * registers MainComp as listener on the bank page, its program list and its OK button. It gives
 * BankPageMenus callbacks into MainComp (menus, transfers, bank files, sending the edit buffer),
 * and gives TransferRunner a way to post messages. Each handler returns true only when it
 * recognises the sender, so the callers can stop at the first match. The write dialog and about
 * box are built anew each time they open and destroyed when they close.
 */
#include "window/MainComp.h"

#include "pages/SeqPanel.h"

void MainComp::buildBankPage()
{
    bankComp = std::make_unique<BankComp> (midiCntrState);
    addChildComponent (*bankComp);
    bankComp->addChangeListener (this);
    bankComp->programList->addChangeListener (this);
    // The OK button has its own listener registration because handleBankPageChange tells it apart
    // from the page and the list by pointer.
    bankComp->okButton->addChangeListener (this);

    // BankPageMenus only reaches MainComp through these lambdas, each capturing this, so MainComp
    // must outlive bankMenus.
    BankPageMenus::Actions actions;
    actions.showMenu = [this] (juce::PopupMenu menu, juce::Component* anchor, std::function<void (int)> apply)
    { showMenu (std::move (menu), anchor, std::move (apply)); };
    actions.startTransfer = [this] (int op, int bank) { startTransfer (op, bank); };
    actions.loadProgramBankFile = [this] (int bank) { loadProgramBankFile (bank); };
    actions.saveProgramBank = [this] (int bank) { saveProgramBank (bank); };
    actions.sendEditBuffer = [this] { sendEditBuffer(); };
    actions.refusesBankWrite = [this] { return transfers->refusesBankWrite(); };
    bankMenus = std::make_unique<BankPageMenus> (*midiCntrState, *bankComp, std::move (actions));

    transfers = std::make_unique<TransferRunner> (*midiCntrState, *this, *this,
                                                  [this] (const juce::String& text) { showMessage (text); });
}

void MainComp::startTransfer (int op, int bank)
{
    transfers->start (op, bank);
    // Each transfer start reorders the children, so its progress view comes forward in the same
    // step.
    orderFrontToBack();
}

void MainComp::showRunningTransfer()
{
    transfers->showRunning();
    orderFrontToBack();
}

void MainComp::handleBankCommand (int code)
{
    bankMenus->handleBankCommand (code);
}

//==================================================================================================
// Steps 8 and 12 to 16 of the change handling: about box, transfer CANCEL, write dialog, bank page.
bool MainComp::handleBankChange (juce::ChangeBroadcaster* source)
{
    // Tested only while the about box is open; a message from a panel that is closing but not yet
    // reset is ignored.
    if (aboutOpen && aboutPanel != nullptr && source == aboutPanel.get())
    {
        showOverlay (OverlayId::about, false, 0);
        return true;
    }

    // The CANCEL button only ends a transfer while one is marked busy; otherwise the sender falls
    // through to the dialog and bank page tests.
    if (midiCntrState->transferBusy && transfers->isCancelButton (source))
    {
        transfers->finish();
        return true;
    }

    // The write dialog is tested before the bank page, so when both are open a write dialog sender
    // never reaches the bank page handler.
    return handleWriteDialogChange (source) || handleBankPageChange (source);
}

bool MainComp::handleWriteDialogChange (juce::ChangeBroadcaster* source)
{
    if (! writeDialogOpen || writeDialog == nullptr)
        return false;

    if (source == writeDialog->display.get())
    {
        // Only a click on the name area opens the rename box; clicks elsewhere on the display are
        // taken without action.
        if (writeDialog->display->clickArea == DisplayArea::name)
            writeDialog->openRenameBox();
    }
    else if (source == writeDialog->cancelButton.get())
    {
        showOverlay (OverlayId::writeDialog, false, 0);
    }
    else if (source == writeDialog->writeButton.get())
    {
        // When the transfer runner refuses bank writes, nothing is written and no notice is shown;
        // the dialog still closes.
        const bool stored = ! transfers->refusesBankWrite();
        // writeProgram is only called when the store is allowed, so sent implies stored.
        const bool sent = stored && writeDialog->writeProgram();
        // The bank page list is refilled before the dialog closes, so it shows the newly written
        // name.
        if (bankPageOpen)
            bankComp->programList->refill();
        showOverlay (OverlayId::writeDialog, false, 0);
        // The notice comes after the dialog is closed: e.g. stored true, sent false shows
        // notSentText over the page.
        if (stored && ! sent)
            showMessage (WriteSnd::notSentText);
    }
    else
    {
        return false;
    }

    return true;
}

bool MainComp::handleBankPageChange (juce::ChangeBroadcaster* source)
{
    if (! bankPageOpen)
        return false;

    auto& list = *bankComp->programList;

    if (source == &list)
    {
        // Bank and program are copied into the menu callback, so the choice applies to the row the
        // menu opened on even if the list selection changes before it is picked.
        const int bank = list.selectedBank, program = list.selectedProgram;
        // Other event codes from the list are still reported as handled but do nothing.
        if (list.eventCode == StsGrid::popupRequest)
            showMenu (buildListMenu (bank, program), nullptr,
                      [this, bank, program] (int result) { applyListChoice (bank, program, result); });
        else if (list.eventCode == StsGrid::rowClicked)
            bankMenus->handleRowClick (bank, program);
    }
    else if (source == bankComp->okButton.get())
    {
        // OK goes through the bank page command, which toggles the page shut because it is open
        // here.
        handleCommand (CommandId::bankPage);
    }
    else if (source == bankComp.get())
    {
        handleBankCommand (bankComp->command);
    }
    else
    {
        return false;
    }

    return true;
}

//==================================================================================================
void MainComp::showBankPage (bool show)
{
    // The scale is set before any layout, so the drawer matches the current UI scale.
    keyboardDrawer->setScale (midiCntrState->uiScale);

    // The bank page opens over the editor page; a sequencer page left in its single-track view
    // comes back with four tracks.
    if (currentPage != PageId::editor)
    {
        if (seqPanel->singleTrackView)
            seqPanel->showAllTracks();

        // Switching to the editor page is laid out once here and again below with the bank page
        // visible.
        currentPage = PageId::editor;
        updateLayout();
    }

    bankPageOpen = show;
    // Hiding parks the bank page before it becomes invisible; showing first closes any group focus
    // overlay so it does not sit over the bank page.
    if (show)
        closeGroupFocus();
    else
        bankComp->park();

    bankComp->setVisible (bankPageOpen);
    updateLayout();

    // Scrolled after the layout, so that even the first opening fills the list to its last row.
    if (show)
    {
        bankComp->showCurrentBank();
        showCurrentProgram (*bankComp->display);
    }
}

void MainComp::showWriteDialog (bool show)
{
    // The global dialog leaves the bar clickable; under it the write dialog would block its OK.
    if (show && globalSetupOpen)
        return;

    keyboardDrawer->setScale (midiCntrState->uiScale);
    writeDialogOpen = show;

    if (! show)
    {
        // Resetting the dialog also drops its buttons and display, so no stale sender remains to
        // be matched in handleWriteDialogChange.
        writeDialog.reset();
        return;
    }

    // A fresh dialog per opening means its selection starts from the current program each time.
    writeDialog = std::make_unique<WriteSnd> (midiCntrState);
    addChildComponent (*writeDialog);
    // It stays in front of every page, the bank page included.
    writeDialog->setAlwaysOnTop (true);
    writeDialog->toFront (false);
    writeDialog->addChangeListener (this);
    writeDialog->writeButton->addChangeListener (this);
    writeDialog->cancelButton->addChangeListener (this);
    writeDialog->display->addChangeListener (this);
    // Height is the page area minus the button bar height, so the dialog fills the page below the
    // bar.
    writeDialog->layout (getWidth(), pageBottom() - AppBar::height);
    writeDialog->selectCurrentProgram();
    writeDialog->setVisible (true);
}

void MainComp::showAbout (bool show, int durationMs)
{
    aboutOpen = show;

    if (! show)
    {
        if (aboutPanel != nullptr)
        {
            aboutPanel->setVisible (false);
            // Modal state is left before the panel is destroyed, since showing entered it.
            aboutPanel->exitModalState (0);
        }
        aboutPanel.reset();
        return;
    }

    aboutPanel = std::make_unique<AboutPanel>();
    // The panel is given a timer of durationMs to close itself; its change message then reaches
    // handleBankChange.
    aboutPanel->startClosingTimer (durationMs);
    addChildComponent (*aboutPanel);
    aboutPanel->setBounds (getLocalBounds());
    aboutPanel->setAlwaysOnTop (true);
    aboutPanel->addChangeListener (this);
    aboutPanel->enterModalState (true, nullptr, false);
}
