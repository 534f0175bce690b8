#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

// The synthesizer's system-exclusive messages as bytes: framing of what is sent, assembly of what
// arrives in fragments, and the checked reading of every received message. Pure functions over bytes.
namespace SysexProtocol
{
    constexpr juce::uint8 header[] { 0xF0, 0x01, 0x20, 0x01 };
    constexpr int headerSize = 4;

    // The longest message the synthesizer sends (a program dump into a bank slot).
    constexpr int longestMessage = 228;

    // The request message (05, 06, 0E, 10 or 21 with its data bytes, 0B with the second only);
    // empty for any other command.
    juce::Array<juce::uint8> request (int command, int first, int second);

    // Header, the body's bytes as they are, F7.
    juce::Array<juce::uint8> frame (const void* body, size_t size);

    // The body of a program dump into bank slot (02, bank, slot, the 220 packed bytes of the
    // record's first 192 bytes, 0 where it is short): framed, the 228 bytes the synthesizer stores.
    juce::MemoryBlock programDumpBody (int bank, int slot, const juce::Array<juce::uint8>& record);

    // One host parameter's new value for the synthesizer, as it reports its own: 01 for a program
    // parameter (0 to 127), 08 for a sequencer step (128 to 191, sent as step 0 to 63), then the
    // value's low and high nibble. Nothing for any other index or a value beyond one byte.
    // Any thread; allocates nothing.
    std::optional<std::array<juce::uint8, 9>> parameterChange (int index, int value);

    // Joins a received message into the assembly buffer: F0 starts a new message, other bytes are
    // appended while one is open, and are ignored otherwise. An open message that grows beyond the
    // longest one the synthesizer sends can never be taken, so it is dropped. True when the buffer
    // now holds a complete message (F0 … F7).
    bool assemble (juce::Array<juce::uint8>& buffer, const juce::uint8* data, int size);

    struct Message
    {
        enum class Form
        {
            parameter,          // 01, 08: index is the host-parameter index
            programSlot,        // 02, 03, 0A of 228 bytes
            programEditBuffer,  // 02, 03, 0A of 226 bytes
            globals,            // 0F
            name,               // 11
            comboSlot,          // 22, 37 of 100 bytes
            comboEditBuffer     // 22, 37 of 98 bytes
        };

        Form form = Form::parameter;
        juce::uint8 command = 0;
        int bank = 0, slot = 0;
        int index = 0, value = 0;
        const juce::uint8* packed = nullptr;   // into the parsed bytes: 220 or 92 packed bytes
        int packedSize = 0;
        std::array<juce::uint8, 10> globals {};
        std::array<juce::uint8, 16> nameBytes {};
    };

    // A received message with the full header, the exact length of its command, F7 at its end,
    // 7-bit data and every field in range; nothing otherwise (commands without effect included).
    std::optional<Message> parse (const juce::uint8* message, int length);

    // The text of a received name: "PROGRAM A-001" style when the synthesizer marks the slot
    // unnamed (first three bytes 127), else the characters of the bytes, a 0 byte adding none.
    juce::String nameText (int bank, int slot, const std::array<juce::uint8, 16>& nameBytes);
}
