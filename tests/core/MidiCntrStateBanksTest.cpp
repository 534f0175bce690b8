/*
 * Checks that a newly built controller state holds four program banks and three combo banks, each
 * named by its letter. Each bank is reachable both through its lettered pointer and through its
 * list entry, and its data matches factory set one's image. The wave bank joins the factory
 * waveshapes with that image's user waveshapes.
 */
#include "core/MidiCntrState.h"
#include "model/BankImage.h"
#include "model/FactorySets.h"
#include "tests/support/FakePlatform.h"

#include <gtest/gtest.h>

TEST (MidiCntrStateBanks, StartUpFillsEveryBankFromFactorySetOne)
{
    FakePlatform platform;
    MidiCntrState state (platform);
    const auto* image = FactorySets::image (1);

    ASSERT_EQ (state.programBanks.size(), 4);
    const Bank_Program* byLetter[] { state.programBankA, state.programBankB, state.programBankC, state.programBankD };

    for (int b = 0; b < 4; ++b)
    {
        EXPECT_EQ (byLetter[b], state.programBanks[b]);
        EXPECT_EQ (byLetter[b]->name, juce::String ("Program Bank ") + (char) ('A' + b));
        EXPECT_EQ (byLetter[b]->data, BankImage::programBankRecords (image, b));
    }

    ASSERT_EQ (state.comboBanks.size(), 3);
    const Bank_Combo* combosByLetter[] { state.comboBankA, state.comboBankB, state.comboBankC };

    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ (combosByLetter[c], state.comboBanks[c]);
        EXPECT_EQ (combosByLetter[c]->name, juce::String ("Combo Bank ") + (char) ('A' + c));
        EXPECT_EQ (combosByLetter[c]->data, BankImage::comboBankData (image, c));
    }

    ASSERT_NE (state.waveBank, nullptr);
    ASSERT_EQ (state.waveBank->data.size(), WaveBank::fullSize);
    // The first 24576 bytes must equal the factory waveshapes and the 8192 after them the set's
    // user waveshapes; checking the halves apart shows which source went wrong.
    EXPECT_EQ (juce::Array<juce::uint8> (state.waveBank->data.getRawDataPointer(), 24576),
               juce::Array<juce::uint8> (FactorySets::waveshapes(), 24576));
    EXPECT_EQ (juce::Array<juce::uint8> (state.waveBank->data.getRawDataPointer() + 24576, 8192),
               juce::Array<juce::uint8> (image + BankImage::userWaveshapesStart, 8192));

    // The host store's first program name is padded with spaces to 16 characters.
    EXPECT_EQ (state.hostProgramStore->getProgramName (0), "Untitled        ");
}
