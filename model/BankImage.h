#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The fixed layout of the factory sets and the bank file: program data of banks A to D, the user
// waveshapes 97 to 128, the program names of banks A to D and combo banks A to C. No header.
namespace BankImage
{
    constexpr int size = 0x23800;                  // 145,408 bytes
    constexpr int numProgramBanks = 4;
    constexpr int numComboBanks = 3;
    constexpr int programBankStride = 0x6000;      // 128 programs of 192 bytes
    constexpr int userWaveshapesStart = 0x18000;
    constexpr int userWaveshapesSize = 0x2000;     // 32 shapes of 256 bytes
    constexpr int namesStart = 0x1A000;
    constexpr int nameBankStride = 0x800;          // 128 names of 16 bytes
    constexpr int combosStart = 0x1C000;
    constexpr int comboSize = 80;
    constexpr int comboBankSize = 128 * comboSize; // 10,240 bytes

    constexpr int programDataOffset (int bank, int program) { return programBankStride * bank + 192 * program; }
    constexpr int programNameOffset (int bank, int program) { return namesStart + nameBankStride * bank + 16 * program; }
    constexpr int comboOffset (int comboBank, int combo)    { return combosStart + comboBankSize * comboBank + comboSize * combo; }

    // The 128 records (26,624 bytes) of program bank 0 to 3: each program's data, then its name
    // bytes unchanged. The image must hold `size` bytes.
    juce::Array<juce::uint8> programBankRecords (const juce::uint8* image, int bank);

    // The 10,240 bytes of combo bank 0 to 2. The image must hold `size` bytes.
    juce::Array<juce::uint8> comboBankData (const juce::uint8* image, int comboBank);

    // An image of `size` bytes from four banks of 208-byte records, the 8,192 bytes of user
    // waveshapes and three combo banks; whatever an input lacks is written as 0.
    juce::MemoryBlock compose (const std::array<const juce::Array<juce::uint8>*, numProgramBanks>& programBanks,
                               const juce::Array<juce::uint8>& userWaveshapes,
                               const std::array<const juce::Array<juce::uint8>*, numComboBanks>& comboBanks);
}
