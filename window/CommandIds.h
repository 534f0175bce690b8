#pragma once

// Every number the main component dispatches on. Dispatch goes by the sender first and only then
// by these numbers, so tables that share a value (200, 203, 206) never meet.

// The command of a button; MainComp::handleCommand runs it.
namespace CommandId
{
enum : int
{
    receiveEditBuffer = 71,   // "Recv"
    editMenu = 73,            // "EDIT"
    fileMenu = 75,            // "FILE"
    displayMenu = 76,         // "Display" (the button is never shown)
    midiPage = 77,            // "MIDI"
    editorPage = 97,          // "PROGRAM" of the sequencer page
    sequencerPage = 98,       // "SEQUENCER" of the sequencer-routing panel
    bankPage = 99,            // "BANK"; also the bank page's "OK"
    sendMenu = 701,           // "Send"
    hostSlot = 729,           // "Host"
    globalSetup = 771,        // "GLOBAL"
    sequencerStart = 808,     // "SEQ"
    reset = 809,              // "RST"
    writeDialog = 969,        // "WRITE"
    dialogButton = 999        // dialog buttons, told apart by identity; nobody reads it
};
}

// MainComp::currentPage: the page in front.
namespace PageId
{
enum : int
{
    editor = 97,
    sequencer = 98
};
}

// The first argument of MainComp::showOverlay; 101, 105, 106, 108 and 109 do nothing.
namespace OverlayId
{
enum : int
{
    writeDialog = 100,
    about = 102,
    bankPage = 103,
    midiPage = 104,
    hostSlot = 107,
    globalSetup = 110
};
}

// BankComp::command: the bank page's own codes, for MainComp::handleBankCommand.
namespace BankCommand
{
enum : int
{
    showBank = 200,        // "BANK A" to "BANK D"
    presetsMenu = 201,     // "PRESETS"
    useLoadedData = 206,   // "Use Loaded Data" switch toggled
    fileMenu = 890,        // "FILE" of the bank page
    transferMenu = 891     // "MIDI" of the bank page
};
}

// MIDI_Setup::command, read while the MIDI page is shown.
namespace MidiSetupCommand
{
enum : int
{
    thruHostToOut = 202,
    close = 203,
    clock = 206,
    thruInToHost = 210,
    inputPort = 300,
    outputPort = 302
};
}

// LCD_Comp::clickArea after a click on a program display.
namespace DisplayArea
{
enum : int
{
    programNumber = 1,   // the bank letter and program number: program menu
    name = 2             // the name line: rename (write dialog)
};
}
