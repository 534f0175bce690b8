#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A combo bank: 128 combos of 80 bytes (64 bytes of combo data, then a 16-character name),
// stored as received. A plain holder that is never shown.
class Bank_Combo : public juce::Component
{
public:
    explicit Bank_Combo (const juce::String& bankName);
    ~Bank_Combo() override = default;

    static constexpr int comboSize = 80;

    // Byte i of bytes goes to 80 * slot + i (set-or-append). Any thread; writes stay in place in a
    // full bank.
    void setCombo (int slot, const juce::Array<juce::uint8>& bytes);

    // The data becomes combo bank 0 to 2 of factory set 1; other numbers change nothing. Callers
    // hold stateLock when other threads may write the bank.
    void loadFactoryCombos (int comboBank);

    // The same from a BankImage in memory of at least BankImage::size bytes.
    void loadFromImage (int comboBank, const juce::uint8* image);

    juce::String name;
    juce::Array<juce::uint8> data;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Bank_Combo)
};
