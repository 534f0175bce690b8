/*
 * Keeps a model of what the plug-in and the synthesizer should each hold, driven only by the
 * test's own calls in the order the plug-in takes them. Choosing a slot loads both edit buffers
 * and counts a selection sent. Each edit sent to the synthesizer is also noted against that
 * selection. When a slot dump arrives before its selection, slotArrived rebuilds the synthesizer's
 * edit buffer from the dump with those noted edits on top. The answersStale queue lets an
 * edit-buffer answer load only if nothing replaced the synthesizer's edit buffer after it was
 * requested.
 */
#include "tests/support/CrossingAccount.h"

#include <algorithm>

namespace
{
// Takes the first data.size() bytes of the 208-byte record, so Data must be no larger than a
// Record.
CrossingAccount::Data dataOf (const CrossingAccount::Record& record)
{
    CrossingAccount::Data data {};
    std::copy_n (record.begin(), data.size(), data.begin());
    return data;
}
} // namespace

CrossingAccount::CrossingAccount (const Plugin& startingPlugin, const ModelSynth::Banks& synthesizerBanks)
    : inPlugin (startingPlugin)
{
    inSynthesizer.slots = synthesizerBanks;
    // The synthesizer starts on bank 0, slot 0 as its edit buffer.
    inSynthesizer.editBuffer = synthesizerBanks[0][0];
}

void CrossingAccount::sent (int index, int value)
{
    inSynthesizer.editBuffer[(size_t) index] = (juce::uint8) value;

    // Noting the index lets a slot dump that the selection loads later keep this edit.
    if (selection)
        selection->editedSince.insert (index);
}

void CrossingAccount::replaceSynthesizersEditBuffer()
{
    // An answer on its way is of the edit buffer before: it is not loaded.
    std::fill (answersStale.begin(), answersStale.end(), true);
    // With no selection, a slot dump arriving later leaves the synthesizer's edit buffer alone.
    selection.reset();
}

//==================================================================================================
void CrossingAccount::parameter (int index, int value)
{
    auto& held = inPlugin.editBuffer[(size_t) index];

    // An unchanged value is neither stored again nor sent.
    if (held == value)
        return;

    held = (juce::uint8) value;
    sent (index, value);
}

bool CrossingAccount::bankSelect (int bank)
{
    // Only banks 0 to 3 are accepted, and the current bank counts as no change.
    if (bank == inPlugin.bank || ! juce::isPositiveAndBelow (bank, 4))
        return false;

    select (bank, inPlugin.program);
    return true;
}

bool CrossingAccount::programChange (int program)
{
    if (program == inPlugin.program)
        return false;

    select (inPlugin.bank, program);
    return true;
}

void CrossingAccount::row (int bank, int program)
{
    select (bank, program);
}

void CrossingAccount::select (int bank, int program)
{
    inPlugin.bank = inSynthesizer.bank = bank;
    inPlugin.program = inSynthesizer.program = program;
    inPlugin.editBuffer = inPlugin.banks[(size_t) bank][(size_t) program];
    inSynthesizer.editBuffer = inSynthesizer.slots[(size_t) bank][(size_t) program];
    replaceSynthesizersEditBuffer();
    selection = Selection { bank, program, {} };
    // writeArrived and transmitted compare against this count: with 3 sent and 2 arrived, the last
    // selection is still on its way.
    ++selectionsSent;
}

void CrossingAccount::hostProgram (int slot)
{
    inPlugin.hostProgram = slot;

    // In host-program mode only the number changes and the edit buffer stays.
    if (! inPlugin.hostProgramMode)
        inPlugin.editBuffer = inPlugin.hostSlots[(size_t) slot];
}

void CrossingAccount::restore (const Records& hostSlots, const Record& editBuffer, int hostProgram)
{
    inPlugin.hostSlots = hostSlots;
    inPlugin.hostProgram = hostProgram;

    // A restore that changes nothing leaves the edits after it be.
    if (inPlugin.editBuffer != editBuffer)
        restoredEditBuffer = editBuffer;

    inPlugin.editBuffer = editBuffer;
}

bool CrossingAccount::blockWithTheLock()
{
    if (! restoredEditBuffer)
        return false;

    auto anySent = false;

    for (int i = 0; i < (int) Data().size(); ++i)
        if (inPlugin.editBuffer[(size_t) i] != (*restoredEditBuffer)[(size_t) i])
        {
            sent (i, (*restoredEditBuffer)[(size_t) i]);
            anySent = true;
        }

    inPlugin.editBuffer = *restoredEditBuffer;
    restoredEditBuffer.reset();
    return anySent;
}

void CrossingAccount::programChunk (const Record& record)
{
    inPlugin.hostSlots[(size_t) inPlugin.hostProgram] = record;
    inPlugin.editBuffer = record;
}

//==================================================================================================
void CrossingAccount::send()
{
    inSynthesizer.editBuffer = dataOf (inPlugin.editBuffer);
    replaceSynthesizersEditBuffer();
}

void CrossingAccount::requestEditBuffer()
{
    answersStale.push_back (false);
}

void CrossingAccount::editBufferAnswered()
{
    // An answer with no request outstanding is ignored.
    if (answersStale.empty())
        return;

    // Answers come back in request order, so the oldest request's flag applies.
    const auto stale = answersStale.front();
    answersStale.pop_front();

    // The edit buffer the request found, with what was sent since on top: the synthesizer's now.
    if (! stale)
        std::copy (inSynthesizer.editBuffer.begin(), inSynthesizer.editBuffer.end(), inPlugin.editBuffer.begin());
}

void CrossingAccount::write (int bank, int slot)
{
    inPlugin.banks[(size_t) bank][(size_t) slot] = inPlugin.editBuffer;
    // The synthesizer's slot gets only the Data-sized prefix of the record.
    inSynthesizer.slots[(size_t) bank][(size_t) slot] = dataOf (inPlugin.editBuffer);
}

void CrossingAccount::openHostSlotDialog()
{
    inPlugin.hostProgramMode = true;
}

void CrossingAccount::storeIntoHostSlot (int slot)
{
    inPlugin.hostSlots[(size_t) slot] = inPlugin.editBuffer;
    closeHostSlotDialog();
}

void CrossingAccount::closeHostSlotDialog()
{
    inPlugin.hostProgramMode = false;
}

//==================================================================================================
void CrossingAccount::writeArrived (int bank, int slot, const Data& stored, int selectionsArrived)
{
    // True while a selection sent is still on its way, so it may load this slot.
    slotArrived (bank, slot, stored, selectionsArrived < selectionsSent);
}

void CrossingAccount::transmitted (int bank, int slot, int selectionsArrived)
{
    // A transmit stores the plug-in's own program for that slot in the synthesizer.
    const auto program = dataOf (inPlugin.banks[(size_t) bank][(size_t) slot]);
    inSynthesizer.slots[(size_t) bank][(size_t) slot] = program;
    slotArrived (bank, slot, program, selectionsArrived < selectionsSent);
}

// Where the selection still on its way is of this slot, the synthesizer ends on what the dump
// stored, with the edits sent after the selection.
void CrossingAccount::slotArrived (int bank, int slot, const Data& stored, bool loadsIt)
{
    if (! loadsIt || ! selection || selection->bank != bank || selection->program != slot)
        return;

    auto loaded = stored;

    // Indices edited since the selection keep the synthesizer's current values over the dump.
    for (const auto index : selection->editedSince)
        loaded[(size_t) index] = inSynthesizer.editBuffer[(size_t) index];

    inSynthesizer.editBuffer = loaded;
}

void CrossingAccount::received (int bank, int slot)
{
    const auto& data = inSynthesizer.slots[(size_t) bank][(size_t) slot];
    // Only the Data-sized prefix is overwritten; the rest of the plug-in's record stays.
    std::copy (data.begin(), data.end(), inPlugin.banks[(size_t) bank][(size_t) slot].begin());
}
