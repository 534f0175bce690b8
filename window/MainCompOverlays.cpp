#include "window/MainComp.h"

// Each overlay opens and closes here only. The owner of an overlay adds its case to the switch:
// 100 write dialog (before the write-dialog rule; ignored while the global-settings dialog is
// open), 102 about box, 103 bank page, 104 MIDI page (ignored while the global-settings dialog is
// open), 110 global settings (ignored while the MIDI page is open).
void MainComp::showOverlay (int overlay, bool show, int argument)
{
    if (overlay == OverlayId::writeDialog)
        showWriteDialog (show);

    // Nothing but the write dialog opens or closes while it is open.
    if (writeDialogOpen)
    {
        orderFrontToBack();
        return;
    }

    switch (overlay)
    {
        case OverlayId::about:
            showAbout (show, argument);
            break;

        case OverlayId::bankPage:
            showBankPage (show);
            break;

        case OverlayId::midiPage:
            showMidiPage (show);
            break;

        case OverlayId::globalSetup:
            showGlobalSetup (show);
            break;

        case OverlayId::hostSlot:
            if (show)
                openHostSlotDialog();
            else
                midiCntrState->endHostProgramMode();
            break;

        default:
            break;
    }

    orderFrontToBack();
}

void MainComp::layoutOverlays()
{
    if (writeDialog != nullptr)
        writeDialog->layout (getWidth(), pageBottom() - AppBar::height);

    if (transfers->progressBar != nullptr)
        transfers->progressBar->setBounds (getLocalBounds());

    // The about box always covers the whole component, whatever its size.
    if (aboutPanel != nullptr)
        aboutPanel->setBounds (getLocalBounds());

    for (auto* box : { static_cast<VeiledBox*> (hostSlotDialog.get()), static_cast<VeiledBox*> (messageBox.get()) })
        if (box != nullptr)
            box->layout (getWidth(), getHeight());

    // The MIDI page covers everything at any size; its contents keep their places.
    if (midiPage != nullptr)
        midiPage->setBounds (getLocalBounds());

    if (globalSetup != nullptr)
        globalSetup->layout (getWidth(), getHeight(), pageBottom());
}

//==================================================================================================
void MainComp::openHostSlotDialog()
{
    // The dialog names the host program chosen once what the host left waiting is done: the one
    // OK overwrites.
    const auto slot = midiCntrState->beginHostProgramMode();

    // "Host" cannot be pressed while the modal dialog is shown; a second one would only stack up.
    if (hostSlotDialog != nullptr)
        return;

    hostSlotDialog = std::make_unique<UpdHostCont> (slot, midiCntrState->readProgramName (*midiCntrState->hostProgramStore, slot),
                                                    midiCntrState->platform);
    hostSlotDialog->layout (getWidth(), getHeight());
    addAndMakeVisible (*hostSlotDialog);
    hostSlotDialog->setAlwaysOnTop (true);
    hostSlotDialog->okButton->addChangeListener (this);
    hostSlotDialog->cancelButton->addChangeListener (this);
    hostSlotDialog->enterModalState (false, nullptr, false);
}

void MainComp::closeHostSlotDialog (bool store)
{
    // The slot the label named at the click, which OK takes only once the label has stood on screen:
    // a host change named after the click is not.
    if (store)
        midiCntrState->endHostProgramModeStoringIn (hostSlotDialog->slotToStore());
    else
        midiCntrState->endHostProgramMode();

    hostSlotDialog->exitModalState (0);
    hostSlotDialog.reset();
}

void MainComp::showHostSlot (int slot, const juce::String& slotName)
{
    if (hostSlotDialog != nullptr)
        hostSlotDialog->showSlot (slot, slotName);
}

//==================================================================================================
void MainComp::showMessage (const juce::String& text)
{
    openMessageBox (text, false, nullptr);
}

void MainComp::askQuestion (const juce::String& text, std::function<void()> onOk)
{
    openMessageBox (text, true, std::move (onOk));
}

void MainComp::openMessageBox (const juce::String& text, bool question, std::function<void()> onOk)
{
    // An unanswered question holds the user's work (a file about to be written): it stays.
    if (messageBox != nullptr && messageBox->isQuestion)
        return waitBehindQuestion ({ text, question, std::move (onOk) });

    // One box at a time: a newer one takes the place of an unread notice.
    if (messageBox != nullptr)
        closeMessageBox();

    messageBox = std::make_unique<MsgCont> (text, question);
    messageBoxOk = std::move (onOk);
    messageBox->layout (getWidth(), getHeight());
    addAndMakeVisible (*messageBox);
    messageBoxOpen = true;
    messageBox->setAlwaysOnTop (true);
    messageBox->okButton->addChangeListener (this);
    messageBox->cancelButton->addChangeListener (this);
    messageBox->enterModalState (false, nullptr, false);
    orderFrontToBack();
}

void MainComp::waitBehindQuestion (WaitingBox box)
{
    // As on screen, a newer notice takes the place of one not yet read.
    if (! box.question)
        waitingBoxes.erase (std::remove_if (waitingBoxes.begin(), waitingBoxes.end(),
                                            [] (const WaitingBox& w) { return ! w.question; }),
                            waitingBoxes.end());

    waitingBoxes.push_back (std::move (box));
}

void MainComp::showWaitingBox()
{
    if (waitingBoxes.empty())
        return;

    auto next = std::move (waitingBoxes.front());
    waitingBoxes.pop_front();
    openMessageBox (next.text, next.question, std::move (next.onOk));
}

void MainComp::closeMessageBox()
{
    messageBoxOpen = false;
    messageBoxOk = nullptr;

    if (messageBox->isModal)
        messageBox->exitModalState (0);

    messageBox.reset();
}
