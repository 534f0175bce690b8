#include "model/Syn_Combo.h"

#include "model/PackedData.h"

void Syn_Combo::unpackSysexData (const juce::Array<juce::uint8>& packed)
{
    if (packed.size() == 92)
        data.addArray (PackedData::unpack (packed.getRawDataPointer(), packed.size()));
}
