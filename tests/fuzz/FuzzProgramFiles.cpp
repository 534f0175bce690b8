// Program and bank files, and dumps from the synthesizer, may hold anything: the decoders give
// whole records or nothing, and never read outside the bytes they are given.
#include "core/ProgramFiles.h"
#include "model/BankImage.h"
#include "model/PackedData.h"
#include "model/ProgramRecord.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto length = (int) juce::jmin (size, (size_t) ProgramFiles::maximumSize + 16);

    // The decoders get a copy of exactly the input's size, so that any read past it is caught.
    juce::HeapBlock<juce::uint8> bytes ((size_t) length);
    std::memcpy (bytes.get(), data, (size_t) length);

    const auto block = PackedData::unpackDataBlock (bytes.get(), length);
    if (! (block.isEmpty() || block.size() == 80 || block.size() == 192 || block.size() == 256))
        std::abort();

    // A single-program file is one dump, with or without its name, and is read exactly when no fault is found.
    const auto fault = ProgramFiles::checkSingleProgram (bytes.get(), length);
    const auto program = ProgramFiles::readSingleProgram (bytes.get(), length, "Fuzz.evp");
    if (program.has_value() != (fault == ProgramFiles::SingleProgramFault::none))
        std::abort();
    if (program && (program->size() != ProgramRecord::size || ! (length == 226 || length == 228 || length == 250 || length == 252)))
        std::abort();

    if (const auto bank = ProgramFiles::readProgramBank (bytes.get(), length))
    {
        if (bank->size() != ProgramRecord::bankDataSize)
            std::abort();

        // A bank read back from the file written of it is the same bank.
        const auto written = ProgramFiles::writeProgramBank (*bank, 0);
        const auto again = ProgramFiles::readProgramBank (static_cast<const juce::uint8*> (written.getData()),
                                                          (int) written.getSize());
        if (! again || *again != *bank)
            std::abort();
    }

    if (length >= BankImage::size)
        for (int b = 0; b < BankImage::numProgramBanks; ++b)
            if (BankImage::programBankRecords (bytes.get(), b).size() != ProgramRecord::bankDataSize)
                std::abort();

    return 0;
}
