#include "core/BankFile.h"

#include "model/ProgramRecord.h"

namespace BankFile
{
namespace
{
// Bytes [start, start + count) of the source, zeros where it ends earlier.
void appendRange (juce::MemoryOutputStream& out, const juce::Array<juce::uint8>& source, int start, int count)
{
    const auto available = juce::jlimit (0, count, source.size() - start);
    if (available > 0)
        out.write (source.begin() + start, (size_t) available);

    out.writeRepeatedByte (0, (size_t) (count - available));
}
}

juce::Array<juce::uint8> extractNameBlock (const juce::Array<juce::uint8>& programBankData)
{
    juce::MemoryOutputStream out (nameBlockSize);

    for (int p = 0; p < ProgramRecord::slotsPerBank; ++p)
        appendRange (out, programBankData, ProgramRecord::size * p + ProgramRecord::nameOffset, ProgramRecord::nameLength);

    return { static_cast<const juce::uint8*> (out.getData()), (int) out.getDataSize() };
}

juce::MemoryBlock buildImage (const std::array<const juce::Array<juce::uint8>*, 4>& programBanks,
                              const juce::Array<juce::uint8>& waveData,
                              const std::array<const juce::Array<juce::uint8>*, 3>& comboBanks)
{
    juce::MemoryOutputStream out ((size_t) imageSize);

    for (const auto* bank : programBanks)
        for (int p = 0; p < ProgramRecord::slotsPerBank; ++p)
            appendRange (out, *bank, ProgramRecord::size * p, ProgramRecord::dataSize);

    appendRange (out, waveData, firstUserWaveByte, userWaveSize);

    for (const auto* bank : programBanks)
    {
        const auto names = extractNameBlock (*bank);
        out.write (names.begin(), (size_t) names.size());
    }

    for (const auto* combos : comboBanks)
        appendRange (out, *combos, 0, comboBankSize);

    return out.getMemoryBlock();
}

Loaded load (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    juce::MemoryBlock bytes;

    if (file.getSize() == imageSize && file.loadFileAsData (bytes) && bytes.getSize() == (size_t) imageSize)
        return { std::move (bytes), true };

    const auto kept = file.getSiblingFile (file.getFileNameWithoutExtension() + "-rejected" + file.getFileExtension())
                          .getNonexistentSibling (true);
    return { std::nullopt, file.moveFileTo (kept) };
}
}
