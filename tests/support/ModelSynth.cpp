/*
 * Follows a synthesizer from what it hears. Each message taken from the port is timed through a
 * cable model, then applied to an edit buffer, banks of slots, the selected bank and program,
 * sounding notes and controller values. Dumps and parameter messages change that model; requests
 * it can answer become replies timed through a return cable and queued, which repliesDueBy hands
 * out. It starts from given banks or from a controller state's programs read under its lock.
 */
#include "tests/support/ModelSynth.h"

#include "core/MidiCntrState.h"
#include "model/PackedData.h"
#include "tests/support/FakeSynth.h"

#include <algorithm>

namespace
{
using Data = ModelSynth::Data;

bool hasHeader (const ModelSynth::Bytes& b)
{
    return b.size() >= 6 && b[0] == 0xF0 && b[1] == 0x01 && b[2] == 0x20 && b[3] == 0x01 && b.back() == 0xF7;
}

Data dataOf (const juce::Array<juce::uint8>& record)
{
    // juce::Array's [] gives 0 past the end, so a short record fills the rest with zeros.
    Data data {};
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = record[(int) i];
    return data;
}

Data unpacked (const ModelSynth::Bytes& b, size_t from)
{
    // The packed payload runs from `from` up to, but not including, the closing F7.
    return dataOf (PackedData::unpack (b.data() + from, (int) (b.size() - from - 1)));
}
// Its slots' names are blank: what the tests follow is the sound.
constexpr std::array<juce::uint8, 16> blankName { ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ' };
} // namespace

// The edit buffer starts as bank 0, slot 0.
ModelSynth::ModelSynth (const Banks& banks) : editBuffer (banks[0][0]), slots (banks)
{
}

ModelSynth::ModelSynth (MidiCntrState& state)
{
    // Held so the programs, edit buffer and selection are read as one picture.
    const StateLock::ScopedLockType sl (state.stateLock);

    for (size_t b = 0; b < slots.size(); ++b)
        for (size_t s = 0; s < 128; ++s)
            slots[b][s] = dataOf (state.programBanks[(int) b]->getProgram ((int) s));

    editBuffer = dataOf (state.hostProgramStore->editBuffer);
    bank = selectedBank = state.currentBank;
    program = state.currentProgram;
}

void ModelSynth::hear (const std::vector<FakeMidiBackend::Sent>& taken)
{
    for (const auto& t : taken)
    {
        const auto takenMs = t.timeMs();
        // A message starts once it is taken and the cable is free; the model applies it only when
        // its last byte has arrived.
        const auto startMs = juce::jmax (takenMs, cable.freeAtMs());
        const auto endMs = cable.carry ((int) t.bytes.size(), takenMs);
        heard.push_back ({ t.bytes, takenMs, startMs, endMs });
        take (t.bytes, endMs);
    }
}

std::vector<ModelSynth::Bytes> ModelSynth::repliesDueBy (double nowMs)
{
    std::vector<Bytes> due;

    // Hands out from the front while due, stopping at the first reply not yet due.
    while (! replies.empty() && replies.front().first <= nowMs)
    {
        due.push_back (std::move (replies.front().second));
        replies.pop_front();
    }

    return due;
}

int ModelSynth::soundingVoices() const
{
    int count = 0;
    for (const auto& [key, on] : sounding)
        count += on ? 1 : 0;
    return count;
}

void ModelSynth::take (const Bytes& bytes, double endMs)
{
    if (bytes.empty())
        return;

    if (bytes[0] == 0xF0)
        takeSysex (bytes, endMs);
    else
        takeChannelMessage (bytes);
}

void ModelSynth::takeSysex (const Bytes& b, double endMs)
{
    if (! hasHeader (b))
        return;

    const auto command = b[4];

    // Commands 01 and 08 set one byte in the first or second 128 bytes, the value sent low nibble
    // first: 5 and 3 give 5 + 48 = 53. A 226-byte edit-buffer dump is 5 header bytes, 220 packed
    // bytes and F7.
    if ((command == 0x01 || command == 0x08) && b.size() == 9)
        editBuffer[(size_t) (b[5] + (command == 0x08 ? 128 : 0))] = (juce::uint8) (b[6] + 16 * b[7]);
    else if (command == 0x03 && b.size() == 226)
        editBuffer = unpacked (b, 5);
    else if (command == 0x02 && b.size() == 228 && b[5] < 4 && b[6] < 128)
        slots[b[5]][b[6]] = unpacked (b, 7);
    else if (auto reply = answer (b); ! reply.empty())
    {
        // A reply leaves only once the request's last byte has arrived.
        const auto arrivesMs = cableBack.carry ((int) reply.size(), endMs);
        replies.push_back ({ arrivesMs, std::move (reply) });
    }
}

ModelSynth::Bytes ModelSynth::answer (const Bytes& r) const
{
    const auto slotRequest = r.size() == 8 && r[5] < 4 && r[6] < 128;

    switch (r[4])
    {
        case 0x05: if (slotRequest) return FakeSynth::programDump (r[5], r[6], slots[r[5]][r[6]]); break;
        // Names are always answered blank.
        case 0x10: if (slotRequest) return FakeSynth::nameMessage (r[5], r[6], blankName); break;
        case 0x06: if (r.size() == 6) return FakeSynth::editBufferDump (editBuffer); break;
        default: break;
    }

    return {};
}

void ModelSynth::takeChannelMessage (const Bytes& b)
{
    const auto kind = b[0] & 0xF0;
    const auto channel = b[0] & 0x0F;

    if ((kind == 0x80 || kind == 0x90) && b.size() == 3)
    {
        // A note-on with velocity 0 counts as a note-off.
        sounding[{ channel, b[1] }] = kind == 0x90 && b[2] > 0;
    }
    else if (kind == 0xB0 && b.size() == 3 && b[1] == 32 && channel == 0)
    {
        // Bank select on channel 0 only records the bank; the next program change applies it.
        selectedBank = b[2];
    }
    else if (kind == 0xB0 && b.size() == 3)
    {
        controllers[{ channel, b[1] }] = b[2];
    }
    else if (kind == 0xC0 && b.size() == 2 && channel == 0 && selectedBank < 4)
    {
        // Taken only with a bank below 4; the chosen slot is copied into the edit buffer.
        bank = selectedBank;
        program = b[1];
        editBuffer = slots[(size_t) bank][b[1]];
    }
    else if (kind == 0xD0 && b.size() == 2)
    {
        // Pressure and bend are kept under pseudo controller numbers, beside the real controllers.
        controllers[{ channel, pressureNumber }] = b[1];
    }
    else if (kind == 0xE0 && b.size() == 3)
    {
        // Fourteen bits, low byte first: 0x00 0x40 gives 8192.
        controllers[{ channel, bendNumber }] = b[1] + 128 * b[2];
    }
}
