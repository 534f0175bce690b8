/*
 * Tests SettingsFile's text format, where each slot is written between "^|" and "|^" marks and the
 * first slot holds the version. write and read must round-trip, and read must always give exactly
 * 50 slots. A file with under three fields gives the defaults, a short one is padded with "0", and
 * a long one is cut to its first 50. slotValue reads a slot's leading integer, clamped to the int
 * range.
 */
#include "core/SettingsFile.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Inputs only: the default file's test spells its bytes out.
juce::String groups (const juce::StringArray& values)
{
    // Inputs are joined the same way writes join slots, so damaged files differ from real ones
    // only where a case changes them.
    return SettingsFile::joinSettingsText (values);
}

juce::StringArray read (const juce::MemoryBlock& bytes)
{
    return SettingsFile::read (bytes.getData(), bytes.getSize());
}

juce::MemoryBlock utf8 (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

juce::StringArray withZeros (juce::StringArray slots)
{
    // Pads with "0" up to 50, as read does for a short file.
    while (slots.size() < 50)
        slots.add ("0");
    return slots;
}
}

TEST (SettingsFile, WritesTheDefaultFileByteForByte)
{
    juce::String expected ("^|2.3.0|^^|-1|^^|-1|^^|-1|^^|100|^^|0|^^||^^||^^|1|^");
    // Nine default values, then "0" for slots 9 to 49, make 50 groups.
    for (int i = 9; i < 50; ++i)
        expected << "^|0|^";

    const auto bytes = SettingsFile::write (SettingsFile::defaultSlots());
    EXPECT_EQ (bytes.toString(), expected);
    EXPECT_EQ (bytes.getSize(), expected.getNumBytesAsUTF8());
    EXPECT_EQ (read (bytes), SettingsFile::defaultSlots());
}

TEST (SettingsFile, ReadsBackWhatItWrites)
{
    auto slots = SettingsFile::defaultSlots();
    slots.set (6, "1607");
    slots.set (7, "");
    slots.set (42, juce::String::fromUTF8 ("Kanal \xc3\xbc"));   // UTF-8 survives
    slots.set (11, "two\nlines");      // a line feed goes out as CR LF

    const auto bytes = SettingsFile::write (slots);
    EXPECT_TRUE (bytes.toString().contains ("^|two\r\nlines|^"));

    auto expected = slots;
    // Read returns the CR LF that write produced, not the original lone line feed.
    expected.set (11, "two\r\nlines");
    EXPECT_EQ (read (bytes), expected);

    // A running instance saves 82 slots; a load keeps the first 50.
    auto running = slots;
    for (int i = 0; i < 32; ++i)
        running.add ("9");
    // 82 slots written, 50 read back.
    EXPECT_EQ (read (SettingsFile::write (running)).size(), 50);
}

TEST (SettingsFile, DamagedFilesGiveFiftySlots)
{
    const auto defaults = SettingsFile::defaultSlots();

    juce::StringArray sixty;
    for (int i = 0; i < 60; ++i)
        sixty.add (juce::String (i));
    juce::StringArray firstFifty (sixty);
    firstFifty.removeRange (50, 10);

    juce::MemoryBlock utf16 ("\xFF\xFE", 2);   // little-endian byte-order mark
    // Each character of the three groups is appended after the mark as one 16-bit unit.
    for (auto c : groups ({ "2.3.0", "5", "7" }))
    {
        const juce::uint16 unit = (juce::uint16) c;
        utf16.append (&unit, 2);
    }

    struct Case { const char* what; juce::MemoryBlock bytes; juce::StringArray slots; };
    // The UTF-8 mark case appends all 15 bytes of three one-letter groups after the 3-byte mark. A
    // trailing group without its closing mark, or a half character at the end, is dropped.
    const Case cases[] {
        { "empty", {}, defaults },
        { "five characters", utf8 ("12345"), defaults },
        { "two fields", utf8 (groups ({ "a", "b" })), defaults },
        { "three fields", utf8 (groups ({ "2.3.0", "5", "7" })), withZeros ({ "2.3.0", "5", "7" }) },
        { "sixty fields", utf8 (groups (sixty)), firstFifty },
        { "no groups", utf8 ("just some garbage text"), defaults },
        { "last group cut short", utf8 ("^|a|^^|b|^^|c|^^|d"), withZeros ({ "a", "b", "c" }) },
        { "closing mark first", utf8 ("|^^|a|^^|b|^^|c|^"), defaults },
        { "empty values", utf8 ("^||^^||^^||^"), withZeros ({ "", "", "" }) },
        { "UTF-8 byte-order mark", [] { juce::MemoryBlock b ("\xef\xbb\xbf", 3); b.append (utf8 (groups ({ "x", "y", "z" })).getData(), 15); return b; }(),
          withZeros ({ "x", "y", "z" }) },
        { "UTF-16", utf16, withZeros ({ "2.3.0", "5", "7" }) },
        { "ends inside a character", [] { auto b = utf8 (groups ({ "a", "b", "c" })); b.append ("\xe2\x82", 2); return b; }(),
          withZeros ({ "a", "b", "c" }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto slots = read (c.bytes);
        EXPECT_EQ (slots, c.slots);
        EXPECT_EQ (slots.size(), 50);
    }
}

TEST (SettingsFile, ReadsSlotsAsNumbers)
{
    constexpr auto maxInt = std::numeric_limits<int>::max();
    constexpr auto minInt = std::numeric_limits<int>::min();

    // Leading spaces, tabs and a sign are accepted, and parsing stops at the first non-digit, so
    // "333.5" gives 333 and "- 3" gives 0. 2147483648, one past the largest int, clamps to the
    // maximum.
    const std::pair<const char*, int> cases[] {
        { "402", 402 }, { "  -7", -7 }, { "+5", 5 }, { "\t12abc", 12 }, { "abc", 0 }, { "", 0 },
        { "- 3", 0 }, { "333.5", 333 }, { "99999999999999999999", maxInt },
        { "-99999999999999999999", minInt }, { "2147483648", maxInt }, { "-2147483648", minInt },
    };

    for (const auto& [text, value] : cases)
        EXPECT_EQ (SettingsFile::slotValue (text), value) << text;
}
