/*
 * Maps factory-set numbers 1 to 3 to the images built into the binary, and gives each set's menu
 * text and the factory waveshape data; any other set number yields a null image and an empty text.
 */
#include "model/FactorySets.h"

#include "model/BankImage.h"

#include <VorlanBinaryData.h>

namespace FactorySets
{
const juce::uint8* image (int set)
{
    // The build stops if any embedded set differs from BankImage::size bytes, so offsets the
    // layout functions compute stay inside each image.
    static_assert (VorlanBinaryData::FactorySet1_binSize == BankImage::size
                   && VorlanBinaryData::FactorySet2_binSize == BankImage::size
                   && VorlanBinaryData::FactorySet3_binSize == BankImage::size);

    switch (set)
    {
        case 1:  return reinterpret_cast<const juce::uint8*> (VorlanBinaryData::FactorySet1_bin);
        case 2:  return reinterpret_cast<const juce::uint8*> (VorlanBinaryData::FactorySet2_bin);
        case 3:  return reinterpret_cast<const juce::uint8*> (VorlanBinaryData::FactorySet3_bin);
        default: return nullptr;
    }
}

juce::String menuText (int set)
{
    switch (set)
    {
        case 1:  return "Viroduv Factory Presets ";
        case 2:  return "PolyViroduv Rack Factory Presets ";
        case 3:  return "PolyViroduv Keyboards Factory Presets ";
        default: return {};
    }
}

const juce::uint8* waveshapes()
{
    static_assert (VorlanBinaryData::FactoryWaveshapes_binSize == waveshapesSize);
    return reinterpret_cast<const juce::uint8*> (VorlanBinaryData::FactoryWaveshapes_bin);
}
}
