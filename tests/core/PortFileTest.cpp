/*
 * Checks that PortFile writes three names, each followed by its own marker byte (0x0F, 0x10, 0x11
 * in order). It also checks that reading yields the first two names only from well-formed bytes.
 * Reading returns std::nullopt whenever the input name is empty or a marker is missing or out of
 * order. Bytes that do not form valid UTF-8, including overlong forms, are taken as 8-bit
 * character codes.
 */
#include "core/PortFile.h"

#include <gtest/gtest.h>

namespace
{
using Names = std::optional<std::pair<juce::String, juce::String>>;

// Wraps PortFile::read so that the cases can be written as std::string, which may hold zero bytes
// when built with an explicit length.
Names read (const std::string& bytes)
{
    return PortFile::read (bytes.data(), bytes.size());
}
}

TEST (PortFile, WritesThreeNamesEachWithItsMarker)
{
    const auto none = PortFile::write ({ "NONE", "NONE", "NONE" });
    const juce::uint8 expected[] { 0x4E, 0x4F, 0x4E, 0x45, 0x0F, 0x4E, 0x4F, 0x4E, 0x45, 0x10,
                                   0x4E, 0x4F, 0x4E, 0x45, 0x11 };
    EXPECT_EQ (none, juce::MemoryBlock (expected, sizeof (expected)));

    // Only one name is given, so the other two are written as empty names and their markers follow
    // one another directly.
    EXPECT_EQ (PortFile::write ({ "In" }).toString(), juce::String ("In\x0f\x10\x11"));   // missing names are empty

    // Names outside ASCII come back as they went out.
    const juce::String gerät (juce::CharPointer_UTF8 ("Ger\xc3\xa4t 1"));
    // The third name is written but never read back: read returns only the first two.
    const auto bytes = PortFile::write ({ gerät, "Out", "NONE" });
    EXPECT_EQ (PortFile::read (bytes.getData(), bytes.getSize()), Names (std::pair { gerät, juce::String ("Out") }));
}

TEST (PortFile, ReadsNamesOnlyFromWellFormedFiles)
{
    struct Case { const char* what; std::string bytes; Names names; };
    const Case cases[] {
        { "both names", "ABC\x0f" "DEF\x10X\x11", std::pair { juce::String ("ABC"), juce::String ("DEF") } },
        { "empty output name", "ABC\x0f\x10\x11", std::pair { juce::String ("ABC"), juce::String() } },
        { "empty input name", "\x0f" "DEF\x10\x11", std::nullopt },
        { "two input markers: the last counts", "A\x0f" "B\x0f" "C\x10", std::pair { juce::String ("A\x0f" "B"), juce::String ("C") } },
        { "zero byte ends a name", std::string ("AB\0C\x0f" "DE\0F\x10", 10), std::pair { juce::String ("AB"), juce::String ("DE") } },
        { "markers out of order", "ABC\x10" "DEF\x0f", std::nullopt },
        { "no output marker", "ABC\x0f" "DEF\x11", std::nullopt },
        { "no markers", "garbage", std::nullopt },
        { "two bytes", "A\x0f", std::nullopt },
        { "empty", "", std::nullopt },
        { "overlong UTF-8 reads as 8-bit codes", "A\xf0\x82\x82\x82" "B\x0f" "C\x10",
          std::pair { juce::String::fromUTF8 ("A\xc3\xb0\xc2\x82\xc2\x82\xc2\x82" "B"), juce::String ("C") } },
        { "8-bit codes of an older writer", "Ger\xe4t\x0f" "\xfe\xff" "C\x10",
          std::pair { juce::String::fromUTF8 ("Ger\xc3\xa4t"), juce::String::fromUTF8 ("\xc3\xbe\xc3\xbf" "C") } },
    };

    // SCOPED_TRACE labels every failure with the case's description.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (read (c.bytes), c.names);
    }
}
