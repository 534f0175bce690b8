/*
 * Holds one combo bank's bytes and fills them from single combos, a factory set or a bank image in
 * memory; loading replaces the data in place through ProgramRecord::assignInPlace.
 */
#include "model/Bank_Combo.h"

#include "model/BankImage.h"
#include "model/FactorySets.h"
#include "model/ProgramRecord.h"

Bank_Combo::Bank_Combo (const juce::String& bankName)
    : name (bankName)
{
}

void Bank_Combo::setCombo (int slot, const juce::Array<juce::uint8>& bytes)
{
    const auto start = comboSize * slot;

    for (int i = 0; i < bytes.size(); ++i)
        ProgramRecord::writeByte (data, start + i, bytes.getUnchecked (i));
}

void Bank_Combo::loadFactoryCombos (int comboBank)
{
    // Always factory set 1; the range check is left to loadFromImage.
    loadFromImage (comboBank, FactorySets::image (1));
}

void Bank_Combo::loadFromImage (int comboBank, const juce::uint8* image)
{
    if (image != nullptr && comboBank >= 0 && comboBank < BankImage::numComboBanks)
        ProgramRecord::assignInPlace (data, BankImage::comboBankData (image, comboBank));
}
