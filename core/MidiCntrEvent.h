#pragma once

#include <juce_core/juce_core.h>

// The 32-bit codes the controller state posts to its listeners: the kind in the top byte, its
// fields in the lower bytes.
namespace MidiCntrEvent
{
    constexpr juce::uint32 noteOff           = 0x08000000;
    constexpr juce::uint32 noteOn            = 0x09000000;
    constexpr juce::uint32 controller        = 0x0B000000;
    constexpr juce::uint32 pitchBend         = 0x0E000000;
    constexpr juce::uint32 parameterValue    = 0x10000000;
    constexpr juce::uint32 editBufferChanged = 0x11000000;
    constexpr juce::uint32 globalsReceived   = 0x12000000;
    constexpr juce::uint32 offline           = 0x13000000;
    constexpr juce::uint32 transferDone      = 0x16000000;
    constexpr juce::uint32 slotReceived      = 0x17000000;
    constexpr juce::uint32 programStored     = 0x19000000;
    constexpr juce::uint32 comboBankDone     = 0x1B000000;
    constexpr juce::uint32 namesDone         = 0x1C000000;
    constexpr juce::uint32 dumpBankDone      = 0x1D000000;
    constexpr juce::uint32 editBufferNamed   = 0x1E000000;
    constexpr juce::uint32 comboEditBuffer   = 0x1F000000;
    constexpr juce::uint32 dumpEditBuffer    = 0x20000000;

    constexpr int kindOf (juce::uint32 code)  { return (int) (code >> 24); }

    constexpr juce::uint32 makeParameterValue (int index, int value)
    {
        return parameterValue + (juce::uint32) (index & 0xff) * 256u + (juce::uint32) (value & 0xff);
    }

    constexpr juce::uint32 makeSlotReceived (int bank, int slot)
    {
        return slotReceived + (juce::uint32) (bank & 0xff) * 256u + (juce::uint32) (slot & 0xff);
    }

    // The codes a bank transfer posts carry its number, modulo 256, in bits 16 to 23 (a slot
    // received keeps its bank and slot below), so that an ended transfer's are told from the next one's.
    constexpr juce::uint32 ofTransfer (juce::uint32 code, std::uint32_t transfer)
    {
        return (code & 0xff00ffffu) + (juce::uint32) (transfer & 0xffu) * 0x10000u;
    }

    // A kind taken from a MIDI message: its channel (1 to 15, 0 for channel 16 and for messages
    // without one) in bits 20 to 23, so the channel never alters the kind.
    constexpr juce::uint32 makeChannelEvent (juce::uint32 kind, int channel, int fields)
    {
        return kind + (juce::uint32) (channel & 0x0f) * 0x100000u + (juce::uint32) (fields & 0xfffff);
    }

    // The channel of a status byte: 1 to 16 for channel messages, 0 from F0 up.
    constexpr int channelOfStatus (int status)
    {
        return status >= 0xF0 ? 0 : (status & 0x0f) + 1;
    }
}
