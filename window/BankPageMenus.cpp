/*
 * Carries out the bank page's commands against MidiCntrState and the page's list. Each menu is
 * built from fixed item ids, and its result is decoded by a matching apply function, which show or
 * showPresetsMenu hands to actions.showMenu as a callback. Bank numbers travel as offsets in the
 * ids, decoded by bankOf. Reads and writes of the current bank, program and bank data happen under
 * state.stateLock. Anything needing the window, files or MIDI goes through the Actions callbacks,
 * and a missing one makes its step do nothing.
 */
#include "window/BankPageMenus.h"

#include "core/MidiCntrState.h"
#include "model/FactorySets.h"
#include "window/BankComp.h"
#include "window/CommandIds.h"
#include "window/TransferRunner.h"

namespace
{
// Bank 0 gives "A", bank 3 gives "D".
juce::String letter (int bank)
{
    return juce::String::charToString ((juce::juce_wchar) ('A' + bank));
}

// "Bank A" to "Bank D" with the ids first to first + 3.
juce::PopupMenu bankItems (int first)
{
    juce::PopupMenu menu;
    for (int b = 0; b < 4; ++b)
        menu.addItem (first + b, "Bank " + letter (b));
    return menu;
}

// The bank of an id in first .. first + 3, or -1.
int bankOf (int id, int first)
{
    // bankOf (102, 100) is 2; bankOf (104, 100) and bankOf (99, 100) are -1.
    return juce::isPositiveAndBelow (id - first, 4) ? id - first : -1;
}
} // namespace

BankPageMenus::BankPageMenus (MidiCntrState& s, BankComp& p, Actions a)
    : state (s), page (p), actions (std::move (a))
{
}

void BankPageMenus::handleBankCommand (int code)
{
    switch (code)
    {
        case BankCommand::showBank:
            // Skipped when a category click switched the list to mode 1 before this command
            // arrived.
            if (page.programList->listMode == 0)
                showBank (page.programList->listArg);
            break;

        case BankCommand::presetsMenu:
            if (page.programList->listMode == 0)
                showPresetsMenu();
            break;

        case BankCommand::useLoadedData:
            // The switch holds the setting: clicks that arrive as one command still agree with it.
            state.useLoadedData = page.useLoadedDataLed->switchedOn;
            break;

        case BankCommand::fileMenu:
            // The member-function pointer is what the menu's result is later passed to.
            show (buildFileMenu(), *page.fileButton, &BankPageMenus::applyFileChoice);
            break;

        case BankCommand::transferMenu:
            show (buildTransferMenu(), *page.midiButton, &BankPageMenus::applyTransferChoice);
            break;

        default:
            break;
    }
}

void BankPageMenus::showBank (int bank)
{
    auto& list = *page.programList;
    // The first visible row is kept so the list does not jump when it is refilled.
    const int keptRow = list.firstRow;

    // The row marked is the program the selection took, whatever the host selects after it.
    const StateLock::ScopedLockType sl (state.stateLock);
    state.selectBank (bank, true, true);
    list.fillProgramList (0, bank);
    list.selectedRow = state.currentProgram;
    list.scrollToRow (keptRow);
}

void BankPageMenus::handleRowClick (int bank, int program)
{
    // Without the switch, a click selects the program through the state; with it, the stored slot
    // becomes the edit buffer instead.
    if (! state.useLoadedData)
    {
        state.selectProgram (bank, program, true, true);
        return;
    }

    // Only the bank is checked here; program goes to getProgram as it is.
    if (! juce::isPositiveAndBelow (bank, state.programBanks.size()))
        return;

    // The slot is read where the synthesizer's replies write it, under the lock, and is loaded and
    // sent in that holding: a host selection lands before the load or after the dump.
    const StateLock::ScopedLockType sl (state.stateLock);
    state.loadEditBuffer (state.programBanks[bank]->getProgram (program));
    // The event is posted inside the same holding as the load.
    state.postEvent (MidiCntrEvent::editBufferChanged);

    if (actions.sendEditBuffer)
        actions.sendEditBuffer();
}

void BankPageMenus::show (juce::PopupMenu menu, juce::Component& anchor, void (BankPageMenus::*apply) (int))
{
    // Without showMenu nothing opens. The lambda captures this and calls the chosen member with
    // the result.
    if (actions.showMenu)
        actions.showMenu (std::move (menu), &anchor, [this, apply] (int result) { (this->*apply) (result); });
}

//==================================================================================================
void BankPageMenus::showPresetsMenu()
{
    int bank = 0;

    {
        // The bank after what the host left waiting; the choice goes to the bank the menu names,
        // whatever is selected meanwhile.
        const StateLock::ScopedLockType sl (state.stateLock);
        // The bank is copied out under the lock and captured by value in the callback.
        bank = state.currentBank;
    }

    if (actions.showMenu)
        actions.showMenu (buildPresetsMenu (bank), page.presetsButton.get(),
                          [this, bank] (int result) { applyPresetsChoice (result, bank); });
}

juce::PopupMenu BankPageMenus::buildPresetsMenu (int bank) const
{
    juce::PopupMenu menu;
    // Each factory set is a submenu with ids 100 * set + bank, so set 2, "Bank C" is 202.
    for (int set = 1; set <= FactorySets::numSets; ++set)
        menu.addSubMenu (FactorySets::menuText (set), bankItems (100 * set));
    menu.addSeparator();
    menu.addItem (initializeBankItem, "Initialize Program Bank " + letter (bank));
    return menu;
}

void BankPageMenus::applyPresetsChoice (int result, int bank)
{
    // Result 202 gives set 2 and source 2. Result 99 gives set 0 and source -1, which passes only
    // as initializeBankItem. A dismissed 0 fails both checks and returns.
    const int set = result / 100, source = bankOf (result, 100 * set);

    // refusesBankWrite is asked last, so its message shows only for a choice that would write.
    if (! juce::isPositiveAndBelow (bank, state.programBanks.size())
        || (result != initializeBankItem && (set < 1 || set > FactorySets::numSets || source < 0))
        || (actions.refusesBankWrite && actions.refusesBankWrite()))
        return;

    {
        const StateLock::ScopedLockType sl (state.stateLock);
        if (result == initializeBankItem)
            state.programBanks[bank]->initializeBank();
        else
            state.programBanks[bank]->loadFactoryBank (set, source);
    }

    // The list is refilled after the lock is released.
    page.programList->refill();
}

juce::PopupMenu BankPageMenus::buildFileMenu() const
{
    juce::PopupMenu menu;
    // Ids 100 to 103 load into banks A to D; ids 200 to 203 save them.
    for (int b = 0; b < 4; ++b)
        menu.addItem (100 + b, "Load Program Bank To Bank " + letter (b));
    menu.addSeparator();
    for (int b = 0; b < 4; ++b)
        menu.addItem (200 + b, "Save Program Bank " + letter (b));
    return menu;
}

void BankPageMenus::applyFileChoice (int result)
{
    // A result in neither range, such as 0, does nothing.
    if (const int b = bankOf (result, 100); b >= 0 && actions.loadProgramBankFile)
        actions.loadProgramBankFile (b);
    else if (const int s = bankOf (result, 200); s >= 0 && actions.saveProgramBank)
        actions.saveProgramBank (s);
}

juce::PopupMenu BankPageMenus::buildTransferMenu() const
{
    juce::PopupMenu menu;
    // Receive uses ids 1 to 4 and 200; transmit uses 100 to 103 and 300; no two ranges overlap.
    menu.addSubMenu ("Receive Program Bank ", bankItems (1));
    menu.addItem (200, "Receive All Banks");
    menu.addSeparator();
    menu.addSubMenu ("Transmit Program Bank ", bankItems (100));
    menu.addItem (300, "Transmit All Banks");
    return menu;
}

void BankPageMenus::applyTransferChoice (int result)
{
    if (! actions.startTransfer)
        return;

    if (const int b = bankOf (result, 1); b >= 0)
        actions.startTransfer (TransferOp::receiveBank, b);
    else if (result == 200)
        actions.startTransfer (TransferOp::receiveAllBanks, 0);
    else if (const int t = bankOf (result, 100); t >= 0)
        actions.startTransfer (TransferOp::transmitBank, t);
    else if (result == 300)
        actions.startTransfer (TransferOp::transmitAllBanks, 0);
}
