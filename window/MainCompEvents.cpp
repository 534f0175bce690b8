#include "window/MainComp.h"

#include "model/ProgramCategories.h"
#include "model/ProgramRecord.h"
#include "widgets/LCD_Comp.h"

void MainComp::midiCntrStateChanged (MidiCntrState*)
{
    eventsWaiting = true;
}

void MainComp::timerCallback()
{
    if (eventsWaiting.exchange (false))
        handleEvents();
}

void MainComp::handleEvents()
{
    // A burst of events (a dump stream, a host restoring its project) shows the edit buffer and
    // the program list once each, after the other events, as they are now.
    bool refreshEditBuffer = false, refillPrograms = false;

    for (auto code : midiCntrState->takeEvents())
    {
        switch (MidiCntrEvent::kindOf (code))
        {
            case MidiCntrEvent::kindOf (MidiCntrEvent::editBufferChanged):
                refreshEditBuffer = true;
                break;

            case MidiCntrEvent::kindOf (MidiCntrEvent::programStored):
            case MidiCntrEvent::kindOf (MidiCntrEvent::namesDone):
            case MidiCntrEvent::kindOf (MidiCntrEvent::dumpBankDone):
                refillPrograms = true;
                break;

            case MidiCntrEvent::kindOf (MidiCntrEvent::slotReceived):
                // The lists show copies of the names: each slot a transfer brings in is shown.
                handleStateEvent (code);
                refillPrograms = true;
                break;

            default:
                handleStateEvent (code);
                break;
        }
    }

    if (refillPrograms)
        handleStateEvent (MidiCntrEvent::programStored);

    if (refreshEditBuffer)
        handleStateEvent (MidiCntrEvent::editBufferChanged);

    reportDroppedMessages();
}

void MainComp::reportDroppedMessages()
{
    // Whatever the senders could not queue for the synthesizer is said, never lost unseen.
    if (const int dropped = midiCntrState->portControl->takeDroppedCount(); dropped > 0)
        showMessage (juce::String (dropped) + (dropped == 1 ? " MIDI message" : " MIDI messages")
                     + " could not be sent to the synthesizer.");
}

void MainComp::handleStateEvent (juce::uint32 code)
{
    switch (MidiCntrEvent::kindOf (code))
    {
        case MidiCntrEvent::kindOf (MidiCntrEvent::controller):
            if (((code >> 7) & 0x7f) == 1)
                keyboardDrawer->modWheel->setWheelValue ((int) (code & 0x7f), false);
            break;

        case MidiCntrEvent::kindOf (MidiCntrEvent::pitchBend):
            keyboardDrawer->pitchWheel->setWheelValue ((int) ((code >> 7) & 0x7f), false);
            break;

        case MidiCntrEvent::kindOf (MidiCntrEvent::parameterValue):
            showParameterValue ((int) ((code >> 8) & 0xff), (int) (code & 0xff));
            showSequencerValue ((int) ((code >> 8) & 0xff), (int) (code & 0xff));
            break;

        case MidiCntrEvent::kindOf (MidiCntrEvent::editBufferChanged):
            refreshFromEditBuffer();
            break;

        case MidiCntrEvent::kindOf (MidiCntrEvent::globalsReceived):
            showOnline (true);
            if (globalSetup != nullptr)
                globalSetup->refreshFromGlobals (GLOBAL_Setup::copyGlobals (*midiCntrState));
            break;

        case MidiCntrEvent::kindOf (MidiCntrEvent::offline):
            showOnline (false);
            break;

        // Only the current transfer's: one that ended as CANCEL was taken must not end or show on
        // the transfer started after it.
        case MidiCntrEvent::kindOf (MidiCntrEvent::transferDone):
            if (midiCntrState->isOfCurrentTransfer (code))
                endTransfer();
            break;

        case MidiCntrEvent::kindOf (MidiCntrEvent::slotReceived):
            if (midiCntrState->isOfCurrentTransfer (code))
                transfers->showProgress (code);
            break;

        case MidiCntrEvent::kindOf (MidiCntrEvent::programStored):
        case MidiCntrEvent::kindOf (MidiCntrEvent::namesDone):
            bankComp->programList->refill();
            if (writeDialog != nullptr)
                writeDialog->programList->refill();
            break;

        default:
            break;
    }
}

void MainComp::showOnline (bool online)
{
    appBar->showStatus (online ? onlineText : offlineText);

    if (midiPage != nullptr)
        midiPage->showStatus (online ? onlineText : offlineText);
}

void MainComp::endTransfer()
{
    transfers->finish();
}

void MainComp::refreshFromEditBuffer()
{
    // Each page shows the edit buffer here: its program display through showCurrentProgram, its
    // controls, the sequencer tracks.
    refreshEditorPages();
    showCurrentProgram (*bankComp->display);
    refreshSequencerPage();
}

void MainComp::showCurrentProgram (LCD_Comp& display) const
{
    // The selection and the edit buffer's name of one holding of the lock: other threads write both.
    const StateLock::ScopedLockType sl (midiCntrState->stateLock);
    const auto& record = midiCntrState->hostProgramStore->editBuffer;
    const int category = ProgramRecord::readByte (record, ProgramCategories::recordByte);
    display.setProgram (midiCntrState->currentBank, midiCntrState->currentProgram, category,
                        ProgramRecord::readName (record, ProgramRecord::nameOffset),
                        ProgramCategories::nameOf (category));
}
