#include "window/MainComp.h"

#include "model/ProgramRecord.h"
#include "widgets/StyledMenu.h"

// The sender decides, tested in a fixed order, first match wins; a dialog that is not shown is not
// tested. Each page's owner adds its step at its place in this order:
//   1-2 button bar, 3-7 sequencer page and editor page buttons and display, group focus overlay's
//   SEQUENCER, sequencer page; 8 about box; 9-10 MIDI page; 11 global settings; 12 transfer CANCEL;
//   13 write dialog; 14-16 bank page; 17 message box; 18 host-slot dialog; 19 keyboard drawer;
//   20 section panels; 21 group focus overlay.
void MainComp::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (handleBarChange (source) || handleEditorPageChange (source) || handleSequencerChange (source)
        || handleMidiPageChange (source) || handleGlobalSetupChange (source) || handleBankChange (source)
        || handleDialogChange (source))
        return;

    // A drawer dragged and released goes back behind whatever takes the user's clicks.
    if (source == keyboardDrawer.get())
        return orderFrontToBack();

    handleGroupFocusChange (source);
}

bool MainComp::handleBarChange (juce::ChangeBroadcaster* source)
{
    if (auto* button = appBar->commandButtonFor (source))
    {
        handleCommand (button->commandId);
        return true;
    }

    if (source == appBar->channelLabel.get())
    {
        showMenu (buildChannelMenu(), appBar->channelLabel.get(), [this] (int r) { applyChannelChoice (r); });
        return true;
    }

    return false;
}

bool MainComp::handleDialogChange (juce::ChangeBroadcaster* source)
{
    if (messageBoxOpen && messageBox != nullptr && messageBox->isButton (source))
    {
        auto onOk = source == messageBox->okButton.get() ? std::move (messageBoxOk) : nullptr;
        closeMessageBox();
        // What waited is shown first, so a notice the answer brings (a failed write) is the newest.
        showWaitingBox();
        if (onOk != nullptr)
            onOk();
        return true;
    }

    if (hostSlotDialog != nullptr && hostSlotDialog->isButton (source))
    {
        closeHostSlotDialog (source == hostSlotDialog->okButton.get());
        return true;
    }

    return false;
}

//==================================================================================================
void MainComp::showMenu (juce::PopupMenu menu, juce::Component* target, std::function<void (int)> apply)
{
    auto options = target != nullptr ? juce::PopupMenu::Options().withTargetComponent (target)
                                     : juce::PopupMenu::Options().withMousePosition();
    juce::Component::SafePointer<MainComp> safeThis (this);

    showStyledMenu (std::move (menu), options, [safeThis, apply = std::move (apply)] (int result)
                    {
                        if (safeThis != nullptr && result != 0)
                            apply (result);
                    });
}

juce::PopupMenu MainComp::buildChannelMenu() const
{
    juce::PopupMenu menu;
    for (int channel = 1; channel <= 16; ++channel)
        menu.addItem (channel, "Channel " + juce::String (channel));
    return menu;
}

void MainComp::applyChannelChoice (int result)
{
    if (result < 1 || result > 16)
        return;

    midiCntrState->deviceChannel = result;
    midiCntrState->setSetting (42, juce::String (result));
    appBar->showChannel (result);
}

void MainComp::showProgramMenu()
{
    int bank = 0, program = 0;
    juce::PopupMenu menu;

    {
        // The selection after what the host left waiting, and the names of its bank, in one
        // holding; the choice applies to the bank and slot listed, whatever is selected meanwhile.
        const StateLock::ScopedLockType sl (midiCntrState->stateLock);
        bank = midiCntrState->currentBank;
        program = midiCntrState->currentProgram;
        menu = buildProgramMenu (bank);
    }

    showMenu (std::move (menu), nullptr, [this, bank, program] (int result) { applyProgramChoice (result, bank, program); });
}

juce::PopupMenu MainComp::buildProgramMenu (int bank) const
{
    juce::PopupMenu menu;
    if (! juce::isPositiveAndBelow (bank, midiCntrState->programBanks.size()))
        return menu;

    for (int b = 0; b < midiCntrState->programBanks.size(); ++b)
        menu.addItem (programMenuBankBase + b, midiCntrState->programBanks[b]->name, true, b == bank);

    menu.addSeparator();

    const auto& slots = *midiCntrState->programBanks[bank];
    for (int slot = 0; slot < ProgramRecord::slotsPerBank; ++slot)
        menu.addItem (programMenuSlotBase + slot, midiCntrState->readProgramName (slots, slot));
    return menu;
}

void MainComp::applyProgramChoice (int result, int bank, int program)
{
    if (result >= programMenuBankBase)
    {
        const int chosen = result - programMenuBankBase;
        if (juce::isPositiveAndBelow (chosen, midiCntrState->programBanks.size()))
            midiCntrState->selectProgram (chosen, program, true, true);
    }
    else if (juce::isPositiveAndBelow (result - programMenuSlotBase, ProgramRecord::slotsPerBank))
    {
        midiCntrState->selectProgram (bank, result - programMenuSlotBase, true, true);
    }
}

juce::PopupMenu MainComp::buildListMenu (int bank, int program) const
{
    if (! juce::isPositiveAndBelow (bank, midiCntrState->programBanks.size()))
        return {};

    const auto name = midiCntrState->readProgramName (*midiCntrState->programBanks[bank], program);
    juce::PopupMenu menu;
    menu.addItem (1, "Copy Program: " + name);
    menu.addItem (2, pasteItemText());
    menu.addSeparator();
    menu.addItem (3, "Save " + name);
    menu.addItem (4, "Load Program ");
    return menu;
}

void MainComp::applyListChoice (int bank, int program, int result)
{
    if (! juce::isPositiveAndBelow (bank, midiCntrState->programBanks.size()))
        return;

    switch (result)
    {
        case 1: copyProgram (bankSlot (bank, program)); break;
        case 2: pasteProgram (true, bank, program); break;
        case 3: saveSingleProgram (bankSlot (bank, program)); break;
        case 4: loadProgramIntoSlot (bank, program); break;
        default: break;
    }
}
