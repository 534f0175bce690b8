/*
 * Builds the fake synthesizer's replies and plays out its request and reply traffic. The
 * constructor fills every program, name, combo, edit-buffer and global slot with patterned values.
 * answer turns one recognised request into the matching framed reply. pump drains the port's
 * output, queues those replies in pending and delivers them one at a time into the answer port's
 * input, numbering each so the fault sets can drop, hold, cut short or re-head it. releaseHeld and
 * forgetPending act on the queues pump fills.
 */
#include "tests/support/FakeSynth.h"

#include "model/PackedData.h"

namespace
{
// Frames a message as F0, the four header bytes shown, the head, the tail and F7: head {0x03} with
// a 10-byte tail gives 4 + 1 + 10 + 1 = 16 bytes, all reserved up front.
FakeSynth::Bytes framed (std::initializer_list<juce::uint8> head, const juce::Array<juce::uint8>& tail)
{
    FakeSynth::Bytes bytes { 0xF0, 0x01, 0x20, 0x01 };
    bytes.reserve (bytes.size() + head.size() + (size_t) tail.size() + 1);
    for (auto byte : head)
        bytes.push_back (byte);
    for (auto byte : tail)
        bytes.push_back (byte);
    bytes.push_back (0xF7);
    return bytes;
}
}

FakeSynth::FakeSynth (FakeMidiBackend& b, juce::String portIdentifier, juce::String answerInto)
    : backend (b), port (std::move (portIdentifier)), answerPort (answerInto.isEmpty() ? port : answerInto)
{
    // Distinct data in every slot, top bits included, so that packing mistakes show.
    for (int bank = 0; bank < 4; ++bank)
        for (int slot = 0; slot < 128; ++slot)
        {
            // The cast keeps the low eight bits: bank 3, slot 127, byte 191 gives 111 + 1397 + 573
            // = 2081, stored as 33.
            for (int i = 0; i < 192; ++i)
                programs[(size_t) bank][(size_t) slot][(size_t) i] = (juce::uint8) (bank * 37 + slot * 11 + i * 3);

            // Bank is one digit and slot three, so "Bank0 Slot000" is 13 characters and the three
            // trailing spaces make exactly the 16 read below.
            const auto text = juce::String::formatted ("Bank%d Slot%03d   ", bank, slot);
            for (int i = 0; i < 16; ++i)
                names[(size_t) bank][(size_t) slot][(size_t) i] = (juce::uint8) text[i];
        }

    for (int bank = 0; bank < 3; ++bank)
        for (int slot = 0; slot < 128; ++slot)
            for (int i = 0; i < 80; ++i)
                combos[(size_t) bank][(size_t) slot][(size_t) i] = (juce::uint8) (bank * 53 + slot * 7 + i * 5);

    // Runs down from 255 to 64, so no edit-buffer byte equals its index.
    for (int i = 0; i < 192; ++i)
        editBuffer[(size_t) i] = (juce::uint8) (255 - i);

    // Values 0, 25, … 225, each below 256, so both nibbles sent for it stay below 16.
    for (int i = 0; i < 10; ++i)
        globals[(size_t) i] = i * 25;
}

FakeSynth::Bytes FakeSynth::programDump (int bank, int slot, const std::array<juce::uint8, 192>& data)
{
    // Bank and slot go as raw bytes after the command; only the 192 data bytes are packed.
    return framed ({ 0x02, (juce::uint8) bank, (juce::uint8) slot }, PackedData::pack (data.data(), 192));
}

FakeSynth::Bytes FakeSynth::nameMessage (int bank, int slot, const std::array<juce::uint8, 16>& name)
{
    // Names are sent unpacked, 16 raw bytes.
    return framed ({ 0x11, (juce::uint8) bank, (juce::uint8) slot }, { name.data(), 16 });
}

FakeSynth::Bytes FakeSynth::comboDump (int bank, int slot, const std::array<juce::uint8, 80>& data)
{
    return framed ({ 0x22, (juce::uint8) bank, (juce::uint8) slot }, PackedData::pack (data.data(), 80));
}

FakeSynth::Bytes FakeSynth::editBufferDump (const std::array<juce::uint8, 192>& data)
{
    return framed ({ 0x03 }, PackedData::pack (data.data(), 192));
}

// Anything shorter than 6 bytes or with another header gets no reply. Only an 8-byte request
// carries a bank and slot; any other length reads as bank 0, slot 0, which only the edit-buffer
// and global requests go on to use.
FakeSynth::Bytes FakeSynth::answer (const Bytes& r) const
{
    if (r.size() < 6 || r[0] != 0xF0 || r[1] != 0x01 || r[2] != 0x20 || r[3] != 0x01)
        return {};

    const auto slotRequest = r.size() == 8;
    const int bank = slotRequest ? r[5] : 0;
    const int slot = slotRequest ? r[6] : 0;

    switch (r[4])
    {
        case 0x05: if (slotRequest && bank < 4 && slot < 128) return programDump (bank, slot, programs[(size_t) bank][(size_t) slot]); break;
        case 0x10: if (slotRequest && bank < 4 && slot < 128) return nameMessage (bank, slot, names[(size_t) bank][(size_t) slot]); break;
        // Combos have three banks, so bank 3 is refused here though programs accept it.
        case 0x21: if (slotRequest && bank < 3 && slot < 128) return comboDump (bank, slot, combos[(size_t) bank][(size_t) slot]); break;
        case 0x06: return editBufferDump (editBuffer);
        // Each global goes as two bytes, low nibble first: 225 becomes 1 then 14.
        case 0x0E:
        {
            juce::Array<juce::uint8> pairs;
            for (auto value : globals)
                pairs.add ((juce::uint8) (value % 16), (juce::uint8) (value / 16));
            return framed ({ 0x0F }, pairs);
        }
        default: break;
    }

    return {};
}

int FakeSynth::pump (int maxReplies)
{
    int delivered = 0;

    // Each pass first takes all the port's output, so requests sent in reaction to a delivered
    // reply are answered within the same pump; then at most one pending reply is delivered.
    for (;;)
    {
        if (auto* out = backend.output (port))
            for (auto& sent : out->take())
            {
                // Only system-exclusive messages count as requests; channel messages go to heard
                // alone.
                if (! sent.bytes.empty() && sent.bytes[0] == 0xF0)
                {
                    requests.push_back (sent.bytes);
                    if (auto reply = answer (sent.bytes); ! reply.empty())
                        pending.push_back (std::move (reply));
                }

                heard.push_back (std::move (sent));
            }

        // Replies still pending when the limit is reached stay queued for the next pump.
        if (pending.empty() || delivered >= maxReplies)
            return delivered;

        auto reply = std::move (pending.front());
        pending.pop_front();
        // Dropped and held replies are numbered too but never count as delivered, so fault numbers
        // follow the order replies are made.
        const auto number = ++repliesMade;

        if (dropReplies.count (number) != 0)
            continue;

        if (holdReplies.count (number) != 0)
        {
            held.push_back (std::move (reply));
            continue;
        }

        if (truncateReplies.count (number) != 0)
        {
            // A 16-byte reply keeps its first 8 bytes and gains a closing F7, 9 bytes in all.
            reply.resize (reply.size() / 2);
            reply.push_back (0xF7);
        }

        if (foreignReplies.count (number) != 0)
            reply[1] = 0x41;

        deliver (reply);
        ++delivered;
    }
}

void FakeSynth::releaseHeld()
{
    // Takes the list and leaves held empty, so each held reply is delivered once.
    for (auto& reply : std::exchange (held, {}))
        deliver (reply);
}

void FakeSynth::forgetPending()
{
    requests.clear();
    heard.clear();
    pending.clear();
    held.clear();
    // Fault numbers count from 1 again after this.
    repliesMade = 0;
}

void FakeSynth::deliver (const Bytes& reply)
{
    // Where the answer port has no open input, the reply goes nowhere.
    if (auto* in = backend.input (answerPort))
        in->deliver (juce::MidiMessage (reply.data(), (int) reply.size()));
}
