#pragma once

#include "tests/support/ModelSynth.h"

#include <juce_core/juce_core.h>

#include <array>
#include <deque>
#include <optional>
#include <set>
#include <utility>

// What the plug-in and the synthesizer should hold after what a test did, kept by the test itself
// from its own actions, told in the order the plug-in takes them (the host's calls and MIDI in the
// host's order, each where the state's lock lets it land). The synthesizer should end with what the
// plug-in shows wherever the plug-in sent it so; where the plug-in loaded something and did not send
// it (a host program, a project restore), the synthesizer keeps what it held, with the edits sent
// since on top.
//
// A selection loads the slot the synthesizer holds when the selection reaches it, and a slot dump
// may reach it before a selection sent earlier (a transfer waits for no selection, a WRITE for none
// of the host's): the test tells the account when each slot dump arrives.
class CrossingAccount
{
public:
    using Data = ModelSynth::Data;
    using Record = std::array<juce::uint8, 208>;
    using Records = std::array<Record, 128>;

    struct Plugin
    {
        std::array<Records, 4> banks {};
        Records hostSlots {};
        Record editBuffer {};
        int bank = 0, program = 0, hostProgram = 0;
        bool hostProgramMode = false;
    };

    struct Synthesizer
    {
        ModelSynth::Banks slots {};
        Data editBuffer {};
        int bank = 0, program = 0;
    };

    CrossingAccount (const Plugin& startingPlugin, const ModelSynth::Banks& synthesizerBanks);

    const Plugin& plugin() const { return inPlugin; }
    const Synthesizer& synthesizer() const { return inSynthesizer; }

    //==============================================================================================
    // The host

    // A parameter's new value: stored, and sent where it changes the plug-in's.
    void parameter (int index, int value);

    // A bank select or a program change: selected, loaded and sent where it changes the selection;
    // true where it does.
    bool bankSelect (int bank);
    bool programChange (int program);

    // The host program: named in host-program mode, loaded otherwise, never sent.
    void hostProgram (int slot);

    // A project restore: the host slots, the edit buffer and the host program, not sent. The next
    // block with the lock loads that edit buffer again, sending what an edit changed meanwhile:
    // true where it sent something.
    void restore (const Records& hostSlots, const Record& editBuffer, int hostProgram);
    bool blockWithTheLock();
    bool restoreWaitsForABlock() const { return restoredEditBuffer.has_value(); }

    // A program chunk into the current host slot, which is loaded, not sent.
    void programChunk (const Record& record);

    //==============================================================================================
    // The window

    // A bank-page row: selected, loaded and sent, even where it is the selection already.
    void row (int bank, int program);

    // SEND: the edit buffer to the synthesizer's.
    void send();

    // Recv: the synthesizer answers with its edit buffer; the answer loads with the edits sent
    // since on top, unless something that replaces the synthesizer's edit buffer went after it.
    void requestEditBuffer();
    void editBufferAnswered();

    // WRITE: the edit buffer into a slot of the plug-in and of the synthesizer.
    void write (int bank, int slot);

    // The host-slot dialog: opened, and OK into the slot it showed.
    void openHostSlotDialog();
    void storeIntoHostSlot (int slot);
    void closeHostSlotDialog();

    //==============================================================================================
    // Transfers

    // A slot dump reached the synthesizer, after selectionsArrived of the selections sent: a
    // WRITE's with what it stored, or a transmit's, which stores the plug-in's program there.
    void writeArrived (int bank, int slot, const Data& stored, int selectionsArrived);
    void transmitted (int bank, int slot, int selectionsArrived);

    // A receive's answer of a slot is in: the plug-in holds the synthesizer's program there.
    void received (int bank, int slot);

private:
    void select (int bank, int program);
    void replaceSynthesizersEditBuffer();
    void sent (int index, int value);
    void slotArrived (int bank, int slot, const Data& stored, bool loadsIt);

    // The selection that loaded the synthesizer's edit buffer last, with the edits sent since.
    struct Selection
    {
        int bank, program;
        std::set<int> editedSince;
    };

    Plugin inPlugin;
    Synthesizer inSynthesizer;

    std::optional<Selection> selection;
    int selectionsSent = 0;

    std::optional<Record> restoredEditBuffer;   // until a block with the lock loads it again
    std::deque<bool> answersStale;              // per edit-buffer request awaited, oldest first
};
