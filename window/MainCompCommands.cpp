/*
 * Carries out the command bar's commands and the edit, file and send menus, and copies and pastes
 * programs through a clipboard held as a Syn_Program. Each menu is built from a snapshot of the
 * edit buffer or host slot taken when it opens, and its choice is applied to that snapshot, so a
 * name shown in a menu matches what the choice acts on. Loading into the edit buffer and sending
 * it happen under one holding of the state lock in loadAndSendEditBuffer. editBuffer and bankSlot
 * return copies taken under the same lock, for use after it is released.
 */
#include "window/MainComp.h"

#include "model/PackedData.h"
#include "model/ProgramRecord.h"

namespace
{
// Reads only the name field at ProgramRecord::nameOffset of a raw program record.
juce::String programName (const juce::Array<juce::uint8>& record)
{
    return ProgramRecord::readName (record, ProgramRecord::nameOffset);
}
}

void MainComp::handleCommand (int command)
{
    switch (command)
    {
        case CommandId::receiveEditBuffer:
            // With no MIDI output open the request is skipped and the no-output notice is shown
            // instead.
            if (! saysNoOutputIsOpen())
                midiCntrState->requestEditBuffer();
            break;
        case CommandId::editMenu:
        {
            // The snapshot is captured by value into the callback, so Copy copies the program
            // whose name was listed.
            const auto shown = midiCntrState->snapshotEditBuffer();
            showMenu (buildEditMenu (shown), appBar->editButton.get(), [this, shown] (int r) { applyEditChoice (r, shown); });
            break;
        }
        case CommandId::fileMenu:
        {
            const auto shown = midiCntrState->snapshotEditBuffer();
            showMenu (buildFileMenu (shown), appBar->fileButton.get(), [this, shown] (int r) { applyFileChoice (r, shown); });
            break;
        }
        case CommandId::sendMenu: showSendMenu(); break;
        // Overlay commands pass the negation of the open flag, so the same command opens a closed
        // overlay and closes an open one; hostSlot only ever opens.
        case CommandId::midiPage: showOverlay (OverlayId::midiPage, ! midiPageOpen, 0); break;
        case CommandId::editorPage:
        case CommandId::sequencerPage:
            // The command value itself is stored as the current page, and the layout is redone for
            // it.
            currentPage = command;
            updateLayout();
            break;
        case CommandId::bankPage: showOverlay (OverlayId::bankPage, ! bankPageOpen, 0); break;
        case CommandId::hostSlot: showOverlay (OverlayId::hostSlot, true, 0); break;
        case CommandId::globalSetup: showOverlay (OverlayId::globalSetup, ! globalSetupOpen, 0); break;
        case CommandId::writeDialog: showOverlay (OverlayId::writeDialog, ! writeDialogOpen, 0); break;
        // Both send a single-byte sysex body via a span over one constant.
        case CommandId::sequencerStart: midiCntrState->sendSysexBody ({ &sequencerStartBody, 1 }); break;
        case CommandId::reset: midiCntrState->sendSysexBody ({ &resetBody, 1 }); break;
        default: break;
    }
}

//==================================================================================================
juce::PopupMenu MainComp::buildEditMenu (const EditBufferSnapshot& shown) const
{
    juce::PopupMenu menu;
    menu.addItem (1, "Copy Program: " + programName (shown.record));
    menu.addItem (2, pasteItemText());
    return menu;
}

void MainComp::applyEditChoice (int result, const EditBufferSnapshot& shown)
{
    // Results other than 1 and 2, including 0 for a dismissed menu, do nothing.
    if (result == 1)
        copyProgram (midiCntrState->programNow (shown));
    else if (result == 2)
        pasteProgram (false, 0, 0);
}

juce::PopupMenu MainComp::buildFileMenu (const EditBufferSnapshot& shown) const
{
    juce::PopupMenu menu;
    menu.addItem (1, "Load Single Program");
    // The save item's label uses the snapshot's name, matching the record saved by choice 2.
    menu.addItem (2, "Save " + programName (shown.record));
    menu.addSeparator();
    menu.addItem (3, "About");
    return menu;
}

void MainComp::applyFileChoice (int result, const EditBufferSnapshot& shown)
{
    switch (result)
    {
        case 1: loadSingleProgram(); break;
        case 2: saveSingleProgram (midiCntrState->programNow (shown)); break;
        case 3: showOverlay (OverlayId::about, ! aboutOpen, 0); break;
        default: break;
    }
}

void MainComp::showSendMenu()
{
    int hostSlot = 0;
    EditBufferSnapshot shown;
    juce::PopupMenu menu;

    {
        // The host program after what the host left waiting, its name and the edit buffer, in one holding.
        const StateLock::ScopedLockType sl (midiCntrState->stateLock);
        hostSlot = midiCntrState->currentHostProgram;
        shown = midiCntrState->snapshotEditBuffer();
        menu = buildSendMenu (hostSlot, shown);
    }

    showMenu (std::move (menu), appBar->sendButton.get(),
              [this, hostSlot, shown] (int r) { applySendChoice (r, hostSlot, shown); });
}

juce::PopupMenu MainComp::buildSendMenu (int hostSlot, const EditBufferSnapshot& shown) const
{
    juce::PopupMenu menu;
    menu.addItem (1, "Current Preset: " + programName (shown.record));
    menu.addItem (2, "FX Bank Preset: " + midiCntrState->readProgramName (*midiCntrState->hostProgramStore, hostSlot));
    return menu;
}

void MainComp::applySendChoice (int result, int hostSlot, const EditBufferSnapshot& shown)
{
    if (result == 1)
        loadAndSendEditBuffer ([this, &shown] { selectEditBuffer (midiCntrState->programNow (shown)); });
    else if (result == 2)
        loadAndSendEditBuffer ([this, hostSlot] { midiCntrState->loadHostSlot (hostSlot); });
    else
        return;

    // The send is attempted either way; this only shows the no-output notice afterwards when the
    // output is closed.
    saysNoOutputIsOpen();
}

//==================================================================================================
juce::String MainComp::pasteItemText() const
{
    // The paste label names the clipboard program once something was copied, otherwise it reads
    // just "Paste ".
    return clipboardFull ? "Paste " + clipboard->takeNameFromData() : juce::String ("Paste ");
}

void MainComp::copyProgram (const juce::Array<juce::uint8>& record)
{
    // Each copy builds a new program, replacing any earlier clipboard content.
    auto program = std::make_unique<Syn_Program>();
    program->setData (record);
    clipboard = std::move (program);
    clipboardFull = true;
}

void MainComp::pasteProgram (bool toBank, int bank, int slot)
{
    // An empty clipboard makes paste a no-op; a bank paste is also dropped while bank writes are
    // refused, while an edit-buffer paste is still allowed.
    if (! clipboardFull || (toBank && transfers->refusesBankWrite()))
        return;

    const auto paste = [this, toBank, bank, slot]
    {
        midiCntrState->storeProgramData (toBank, bank, slot, clipboard->data.getRawDataPointer(), clipboard->data.size());
    };

    // A bank paste is only stored; an edit-buffer paste is stored and sent to the synthesizer
    // under one lock.
    if (toBank)
        paste();
    else
        loadAndSendEditBuffer (paste);
}

void MainComp::selectEditBuffer (const juce::Array<juce::uint8>& record)
{
    midiCntrState->storeProgramData (false, 0, 0, record.getRawDataPointer(), record.size());
}

void MainComp::sendEditBuffer()
{
    midiCntrState->sendEditBuffer();
}

void MainComp::loadAndSendEditBuffer (const std::function<void()>& load)
{
    // The lock spans both steps, so no other thread changes the edit buffer between the load and
    // the send.
    const StateLock::ScopedLockType sl (midiCntrState->stateLock);
    load();
    sendEditBuffer();
}

bool MainComp::saysNoOutputIsOpen()
{
    if (midiCntrState->portControl->outputOpen)
        return false;

    showMessage (TransferRunner::noOutputText);
    return true;
}

juce::Array<juce::uint8> MainComp::editBuffer() const
{
    const StateLock::ScopedLockType sl (midiCntrState->stateLock);
    return midiCntrState->hostProgramStore->editBuffer;
}

juce::Array<juce::uint8> MainComp::bankSlot (int bank, int slot) const
{
    const StateLock::ScopedLockType sl (midiCntrState->stateLock);
    // The bank index is not range-checked here; the caller in applyListChoice checks it first.
    return midiCntrState->programBanks[bank]->getProgram (slot);
}
