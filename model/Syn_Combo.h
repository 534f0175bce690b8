#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One combo being received: the parser makes one per combo dump and decodes the dump into it.
class Syn_Combo : public juce::Component
{
public:
    Syn_Combo() = default;
    ~Syn_Combo() override = default;

    // For 92 packed bytes: the 80 decoded bytes are appended to data. Other lengths change nothing.
    void unpackSysexData (const juce::Array<juce::uint8>& packed);

    // The same decoding with no Component made, for threads other than the message thread: the 80
    // combo bytes of 92 packed bytes, empty for any other length.
    static juce::Array<juce::uint8> decodeSysexData (const juce::uint8* packed, int size);

    juce::String name { "Untitled        " };
    juce::Array<juce::uint8> data;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Syn_Combo)
};
