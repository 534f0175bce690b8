#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One program in transit: the clipboard, or the decoder of a received program dump.
class Syn_Program : public juce::Component
{
public:
    Syn_Program();
    ~Syn_Program() override = default;

    // Keeps the first 208 bytes at most.
    void setData (const juce::Array<juce::uint8>& bytes);

    // The name member becomes the name read from data bytes 192 to 207, and is returned.
    juce::String takeNameFromData();

    // For 220 packed bytes: data becomes the 192 decoded bytes (no name). Other lengths change nothing.
    void unpackSysexData (const juce::Array<juce::uint8>& packed);

    // The same decoding with no Component made, for threads other than the message thread: the 192
    // data bytes of 220 packed bytes, empty for any other length.
    static juce::Array<juce::uint8> decodeSysexData (const juce::uint8* packed, int size);

    juce::String name { "Untitled        " };
    juce::Array<juce::uint8> data;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Syn_Program)
};
