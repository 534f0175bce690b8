// Project chunks from a host may be anything: the readers take whole records or nothing.
#include "core/StateChunks.h"
#include "model/ProgramRecord.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Input is cut at 1 << 20 bytes (1 MiB) so every run stays bounded.
    const auto length = (int) juce::jmin (size, (size_t) 1 << 20);

    // A bank may hold fewer programs than a full bank, but only whole records: three records'
    // worth of bytes pass, one byte more aborts.
    if (const auto bank = StateChunks::readBank (data, length))
        if (bank->size() % ProgramRecord::size != 0 || bank->size() > ProgramRecord::bankDataSize)
            std::abort();

    if (const auto program = StateChunks::readProgram (data, length))
        if (program->size() != ProgramRecord::size)
            std::abort();

    if (const auto edit = StateChunks::readEditSection (data, length))
        if (edit->editBuffer.size() != ProgramRecord::size || ! juce::isPositiveAndBelow (edit->hostProgram, 128))
            std::abort();

    return 0;
}
