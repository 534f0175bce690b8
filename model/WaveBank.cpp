/*
 * Builds the bank's preview backdrop from embedded PNG data, and replaces the bank's data with a
 * copy of the factory waveshape bytes.
 */
#include "model/WaveBank.h"

#include "model/FactorySets.h"

#include <VorlanBinaryData.h>

WaveBank::WaveBank()
    : image (juce::ImageCache::getFromMemory (VorlanBinaryData::WaveBackdrop_png,
                                              VorlanBinaryData::WaveBackdrop_pngSize))
{
}

void loadFactoryWaveshapes (WaveBank& waves)
{
    waves.data = juce::Array<juce::uint8> (FactorySets::waveshapes(), FactorySets::waveshapesSize);
}
