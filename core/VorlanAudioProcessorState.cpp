// The processor's project state: the bank chunk with the edit section, the program chunk, and
// what a restore tells the host and the editor.
#include "core/VorlanAudioProcessor.h"

#include "model/ProgramRecord.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

void VorlanAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const StateLock::ScopedLockType sl (controllerState.stateLock);
    const auto bank = StateChunks::writeBank (controllerState.hostProgramStore->data);
    const auto edit = StateChunks::writeEditSection ({ controllerState.currentHostProgram,
                                                       controllerState.hostProgramStore->editBuffer });
    destData.append (bank.getData(), bank.getSize());
    destData.append (edit.getData(), edit.getSize());
}

void VorlanAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto records = StateChunks::readBank (data, sizeInBytes);

    if (! records)
        return;

    {
        const StateLock::ScopedLockType sl (controllerState.stateLock);
        controllerState.hostProgramStore->setProgram (0, *records);
    }

    if (const auto editState = StateChunks::readEditSection (data, sizeInBytes))
        restoreEditState (*editState);

    {
        // An open host-slot dialog names the restored host program, and its restored name.
        const StateLock::ScopedLockType sl (controllerState.stateLock);
        nameHostProgramInDialog();
    }

    programList.programListChanged();
}

void VorlanAudioProcessor::restoreEditState (const StateChunks::EditState& editState)
{
    Record before;

    {
        // One holding: nothing the host left waiting lands between the load and the host program.
        const StateLock::ScopedLockType sl (controllerState.stateLock);
        before = loadEditBuffer (editState.editBuffer.getRawDataPointer());
        controllerState.currentHostProgram = editState.hostProgram;

        // A restore that changes nothing (a host re-creating the instance) leaves later edits be.
        std::copy_n (editState.editBuffer.begin(), ProgramRecord::size, restoredEditBuffer.begin());
        restorePending = before != restoredEditBuffer;
    }

    announceChangedValues (before);
    controllerState.postEvent (MidiCntrEvent::editBufferChanged);
}

void VorlanAudioProcessor::reapplyRestoredEditBuffer()
{
    if (! restorePending.exchange (false))
        return;

    const auto before = loadEditBuffer (restoredEditBuffer.data());

    if (before != restoredEditBuffer)
    {
        sendRestoredValues (before);
        announceChangedValues (before);
        controllerState.postEvent (MidiCntrEvent::editBufferChanged);
    }
}

// What was sent to the synthesizer between the restore and this block is put back to the restored
// values there too, so the synthesizer ends on what the plug-in and the host show.
void VorlanAudioProcessor::sendRestoredValues (const Record& before)
{
    const auto timeMs = hostTimeMs();

    for (int i = 0; i < numHostParameters; ++i)
        if (before[(size_t) i] != restoredEditBuffer[(size_t) i])
            controllerState.sendParameter (i, restoredEditBuffer[(size_t) i], timeMs);
}

VorlanAudioProcessor::Record VorlanAudioProcessor::loadEditBuffer (const juce::uint8* record)
{
    Record before;
    const StateLock::ScopedLockType sl (controllerState.stateLock);
    auto& editBuffer = controllerState.hostProgramStore->editBuffer;

    for (int i = 0; i < ProgramRecord::size; ++i)
    {
        before[(size_t) i] = ProgramRecord::readByte (editBuffer, i);
        editBuffer.set (i, record[i]);
    }

    ++controllerState.editBufferLoads;
    return before;
}

void VorlanAudioProcessor::announceChangedValues (const Record& before)
{
    // The MIDI input thread writes the edit buffer too: read it under the lock, tell the host outside.
    Record now {};

    {
        const StateLock::ScopedLockType sl (controllerState.stateLock);
        for (int i = 0; i < numHostParameters; ++i)
            now[(size_t) i] = ProgramRecord::readByte (controllerState.hostProgramStore->editBuffer, i);
    }

    // Only what changed: an LV2 host hears each value as a message in a buffer of limited size.
    for (int i = 0; i < numHostParameters; ++i)
        if (before[(size_t) i] != now[(size_t) i])
            sendParamChangeMessageToListeners (i, getParameter (i));
}

void VorlanAudioProcessor::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    const StateLock::ScopedLockType sl (controllerState.stateLock);
    const auto stored = controllerState.hostProgramStore->storeEditBuffer (controllerState.currentHostProgram);
    const auto chunk = StateChunks::writeProgram ({ static_cast<const juce::uint8*> (stored.getData()),
                                                    (int) stored.getSize() });
    destData.append (chunk.getData(), chunk.getSize());
}

void VorlanAudioProcessor::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    const auto record = StateChunks::readProgram (data, sizeInBytes);

    if (! record)
        return;

    const StateLock::ScopedLockType sl (controllerState.stateLock);
    controllerState.hostProgramStore->setProgram (controllerState.currentHostProgram, *record);
    controllerState.reloadEditBuffer();
    nameHostProgramInDialog();
}

void VorlanAudioProcessor::setIComponentHandler (Steinberg::FUnknown* handler)
{
    programList.setComponentHandler (handler);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
