#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

// The bank file "dataevl.evl": program banks A to D, the user waveshapes, the program names and
// combo banks A to C in the bank image layout, with no header. Pure functions over bytes.
namespace BankFile
{
    constexpr int imageSize = 145408;
    constexpr int firstUserWaveByte = 24576;    // waveshape 97 in the wave bank
    constexpr int userWaveSize = 8192;
    constexpr int comboBankSize = 10240;
    constexpr int nameBlockSize = 2048;

    // Bytes 192 to 207 of each of the 128 records of a program bank's data, in record order:
    // 2,048 bytes, 0 beyond the end of the data.
    juce::Array<juce::uint8> extractNameBlock (const juce::Array<juce::uint8>& programBankData);

    // The whole image, always exactly one bank image long: a source shorter than its region is
    // completed with zeros, a longer one is cut to it.
    juce::MemoryBlock buildImage (const std::array<const juce::Array<juce::uint8>*, 4>& programBanks,
                                  const juce::Array<juce::uint8>& waveData,
                                  const std::array<const juce::Array<juce::uint8>*, 3>& comboBanks);

    struct Loaded
    {
        std::optional<juce::MemoryBlock> image;     // only a file of exactly one image
        bool mayBeReplaced = true;                  // false: a rejected file could not be kept
    };

    // Reads the bank file whole. A file of any other size, or one that cannot be read, is never
    // used and never lost: it is moved aside to "<name>-rejected<ext>" (numbered when that exists).
    Loaded load (const juce::File& file);
}
