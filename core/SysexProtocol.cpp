/*
 * Turns outgoing requests, parameter changes and program records into complete messages by putting
 * the shared header in front and F7 after, and turns what arrives back into checked Message
 * values. Fragments go through assemble into a caller-owned buffer, and a complete buffer goes to
 * parse, which rejects anything whose length, 7-bit data or fields do not fit its command. A
 * parsed Message's packed pointer points into the bytes given to parse, so those bytes must
 * outlive the Message.
 */
#include "core/SysexProtocol.h"

#include "model/PackedData.h"
#include "model/ParameterRanges.h"
#include "model/ProgramRecord.h"

namespace SysexProtocol
{
namespace
{
constexpr int numProgramBanks = 4;
constexpr int numComboBanks = 3;
constexpr int numSteps = 64;

// True when every byte in [from, to) has its top bit clear; parse runs it over everything between
// F0 and F7, so a status byte inside a message rejects it.
bool sevenBitBetween (const juce::uint8* bytes, int from, int to)
{
    for (int i = from; i < to; ++i)
        if (bytes[i] >= 0x80)
            return false;

    return true;
}

// Low nibble first: 0x0A, 0x03 gives 10 + 16 * 3 = 58. A byte above 0x0F gives -1, which every
// caller treats as invalid.
int nibblePair (const juce::uint8* pair)
{
    return pair[0] <= 0x0F && pair[1] <= 0x0F ? pair[0] + 16 * pair[1] : -1;
}
}

juce::Array<juce::uint8> request (int command, int first, int second)
{
    // Starts from the four header bytes, so request (0x05, 1, 2) yields header, 05, 01, 02, F7:
    // eight bytes.
    juce::Array<juce::uint8> bytes (header, headerSize);

    switch (command)
    {
        case 0x05: case 0x10: case 0x21:
            bytes.add ((juce::uint8) command, (juce::uint8) first, (juce::uint8) second);
            break;
        case 0x06: case 0x0E:
            bytes.add ((juce::uint8) command);
            break;
        case 0x0B:
            bytes.add ((juce::uint8) command, (juce::uint8) second);
            break;
        default:
            // Returns without the closing F7, so an unknown command yields a wholly empty array
            // that callers can test with isEmpty.
            return {};
    }

    bytes.add (0xF7);
    return bytes;
}

juce::Array<juce::uint8> frame (const void* body, size_t size)
{
    juce::Array<juce::uint8> bytes (header, headerSize);
    bytes.addArray (static_cast<const juce::uint8*> (body), (int) size);
    bytes.add (0xF7);
    return bytes;
}

juce::MemoryBlock programDumpBody (int bank, int slot, const juce::Array<juce::uint8>& record)
{
    // The record is copied byte by byte into a contiguous buffer so that PackedData::pack gets one
    // run of dataSize bytes.
    juce::uint8 data[ProgramRecord::dataSize];
    for (int i = 0; i < ProgramRecord::dataSize; ++i)
        data[i] = ProgramRecord::readByte (record, i);

    juce::MemoryOutputStream body;
    // Only the body: frame adds the header and F7.
    body.writeByte (0x02);
    body.writeByte ((char) bank);
    body.writeByte ((char) slot);
    const auto packed = PackedData::pack (data, ProgramRecord::dataSize);
    body.write (packed.getRawDataPointer(), (size_t) packed.size());
    return body.getMemoryBlock();
}

std::optional<std::array<juce::uint8, 9>> parameterChange (int index, int value)
{
    constexpr int numProgramParameters = 128;

    if (! juce::isPositiveAndBelow (index, numProgramParameters + numSteps)
        || ! juce::isPositiveAndBelow (value, 256))
        return std::nullopt;

    // Index 130 with value 200 gives command 08, step 2, then 200 % 16 = 8 and 200 / 16 = 12.
    const auto step = index >= numProgramParameters;
    return std::array<juce::uint8, 9> { header[0], header[1], header[2], header[3],
                                        (juce::uint8) (step ? 0x08 : 0x01),
                                        (juce::uint8) (step ? index - numProgramParameters : index),
                                        (juce::uint8) (value % 16), (juce::uint8) (value / 16), 0xF7 };
}

bool assemble (juce::Array<juce::uint8>& buffer, const juce::uint8* data, int size)
{
    if (data == nullptr || size <= 0)
        return false;

    // A fragment starting with F0 throws away any unfinished message; a fragment without it is
    // kept only while a message is open.
    if (data[0] == 0xF0)
        buffer.clearQuick();
    else if (buffer.isEmpty())
        return false;

    // Checked before appending, so the buffer never grows past longestMessage.
    if (buffer.size() + size > longestMessage)
    {
        buffer.clearQuick();
        return false;
    }

    buffer.addArray (data, size);
    // The complete message stays in the buffer; the next F0 clears it.
    return buffer.getFirst() == 0xF0 && buffer.getLast() == 0xF7;
}

std::optional<Message> parse (const juce::uint8* m, int length)
{
    // At least header, command and F7 (six bytes); the 7-bit check skips the leading F0 and the
    // trailing F7.
    if (m == nullptr || length < headerSize + 2 || std::memcmp (m, header, headerSize) != 0
        || m[length - 1] != 0xF7 || ! sevenBitBetween (m, 1, length - 1))
        return std::nullopt;

    Message msg;
    msg.command = m[4];

    // The slot form reads bank and slot at bytes 5 and 6, with the packed data from byte 7; the
    // edit-buffer form packs from byte 5. So 4 + 1 + 2 + 220 + 1 = 228 bytes and 4 + 1 + 220 + 1 =
    // 226 bytes.
    const auto programDump = [&] (bool slotForm, int packedFrom) -> std::optional<Message>
    {
        if (slotForm)
        {
            msg.bank = m[5];
            msg.slot = m[6];
            if (msg.bank >= numProgramBanks)
                return std::nullopt;
        }

        msg.form = slotForm ? Message::Form::programSlot : Message::Form::programEditBuffer;
        msg.packed = m + packedFrom;
        msg.packedSize = 220;
        return msg;
    };

    switch (msg.command)
    {
        case 0x01:
        case 0x08:
        {
            if (length != 9)
                return std::nullopt;

            const auto step = msg.command == 0x08;
            // Steps map onto the last numSteps host parameters, so step 0 becomes
            // numHostParameters - 64.
            msg.index = step ? ParameterRanges::numHostParameters - numSteps + m[5] : m[5];
            msg.value = nibblePair (m + 6);

            if ((step && m[5] >= numSteps) || msg.value < 0
                || msg.value > ParameterRanges::maximumOf (msg.index))
                return std::nullopt;

            msg.form = Message::Form::parameter;
            return msg;
        }

        // The length, not the command, tells a slot dump from an edit-buffer dump.
        case 0x02:
        case 0x03:
        case 0x0A:
            if (length == 228) return programDump (true, 7);
            if (length == 226) return programDump (false, 5);
            return std::nullopt;

        case 0x0F:
        {
            if (length != 26)
                return std::nullopt;

            // Ten nibble pairs from byte 5 end at byte 24, with F7 at byte 25: 26 bytes in all.
            for (size_t i = 0; i < msg.globals.size(); ++i)
            {
                const auto value = nibblePair (m + 5 + 2 * i);
                if (value < 0)
                    return std::nullopt;
                msg.globals[i] = (juce::uint8) value;
            }

            msg.form = Message::Form::globals;
            return msg;
        }

        case 0x11:
        {
            // Header, command, bank, slot, 16 name bytes (7 to 22) and F7 make 24 bytes.
            if (length != 24 || m[5] >= numProgramBanks)
                return std::nullopt;

            msg.form = Message::Form::name;
            msg.bank = m[5];
            msg.slot = m[6];
            std::copy (m + 7, m + 23, msg.nameBytes.begin());
            return msg;
        }

        case 0x22:
        case 0x37:
            // 4 + 1 + 2 + 92 + 1 = 100 bytes with bank and slot; 4 + 1 + 92 + 1 = 98 without. The
            // bank is range-checked only in the slot form.
            if (length == 100 && m[5] < numComboBanks)
            {
                msg.form = Message::Form::comboSlot;
                msg.bank = m[5];
                msg.slot = m[6];
                msg.packed = m + 7;
                msg.packedSize = 92;
                return msg;
            }

            if (length == 98)
            {
                msg.form = Message::Form::comboEditBuffer;
                msg.packed = m + 5;
                msg.packedSize = 92;
                return msg;
            }

            return std::nullopt;

        default:
            return std::nullopt;
    }
}

juce::String nameText (int bank, int slot, const std::array<juce::uint8, 16>& nameBytes)
{
    // Bank 1, slot 4 gives "PROGRAM B-005".
    if (nameBytes[0] == 127 && nameBytes[1] == 127 && nameBytes[2] == 127)
        return "PROGRAM " + juce::String::charToString ((juce::juce_wchar) ('A' + bank)) + "-"
               + juce::String (slot + 1).paddedLeft ('0', 3);

    juce::String text;

    // A zero byte is skipped wherever it stands rather than ending the text.
    for (auto byte : nameBytes)
        if (byte != 0)
            text << juce::String::charToString ((juce::juce_wchar) byte);

    return text;
}
}
