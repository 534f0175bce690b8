// Whatever the MIDI input delivers, in whatever fragments: assembly stays bounded and the reader
// takes only messages whose fields are all in range.
#include "core/SysexProtocol.h"
#include "model/PackedData.h"
#include "model/ParameterRanges.h"

#include <cstdlib>

namespace
{
// Aborts on a message whose fields fall outside what its form allows.
void check (const SysexProtocol::Message& m)
{
    using Form = SysexProtocol::Message::Form;

    switch (m.form)
    {
        case Form::parameter:
            if (m.index < 0 || m.index >= ParameterRanges::numHostParameters || m.value < 0
                || m.value > ParameterRanges::maximumOf (m.index))
                std::abort();
            break;

        case Form::programSlot:
        case Form::programEditBuffer:
            // Programs: 220 packed bytes unpacking to 192, banks 0 to 3.
            if (m.packedSize != 220 || m.bank < 0 || m.bank > 3 || m.slot < 0 || m.slot > 127
                || PackedData::unpack (m.packed, m.packedSize).size() != 192)
                std::abort();
            break;

        case Form::comboSlot:
        case Form::comboEditBuffer:
            // Combos: 92 packed bytes unpacking to 80, banks 0 to 2.
            if (m.packedSize != 92 || m.bank < 0 || m.bank > 2 || m.slot < 0 || m.slot > 127
                || PackedData::unpack (m.packed, m.packedSize).size() != 80)
                std::abort();
            break;

        case Form::name:
            if (m.bank < 0 || m.bank > 3 || SysexProtocol::nameText (m.bank, m.slot, m.nameBytes).length() > 16)
                std::abort();
            break;

        // Nothing in a globals message is checked here.
        case Form::globals:
            break;
    }
}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Input is cut at 65536 bytes.
    const auto length = (int) juce::jmin (size, (size_t) 1 << 16);

    if (const auto whole = SysexProtocol::parse (data, length))
        check (*whole);

    // The first byte chooses the fragment size; the rest arrives in fragments of that size.
    if (length < 2)
        return 0;

    // The size runs from 1 to 64: data[0] = 130 gives 1 + 130 % 64 = 3, so bytes 1 to 3, then 4 to
    // 6 arrive, the last possibly shorter.
    const int fragment = 1 + data[0] % 64;
    juce::Array<juce::uint8> buffer;

    for (int at = 1; at < length; at += fragment)
    {
        if (SysexProtocol::assemble (buffer, data + at, juce::jmin (fragment, length - at)))
        {
            // The buffer holds one completed message, which is checked and then emptied so the
            // next starts afresh.
            if (const auto message = SysexProtocol::parse (buffer.getRawDataPointer(), buffer.size()))
                check (*message);
            buffer.clearQuick();
        }

        // Checked after every fragment, complete or not, so a message that never ends cannot grow
        // the buffer without bound.
        if (buffer.size() > SysexProtocol::longestMessage)
            std::abort();
    }

    return 0;
}
