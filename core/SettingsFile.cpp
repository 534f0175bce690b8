#include "core/SettingsFile.h"

#include <limits>

namespace SettingsFile
{
namespace
{
using Text = std::basic_string<juce::juce_wchar>;

constexpr int shortestUsableText = 6;   // five characters or fewer count as an empty file

// The text of a file's bytes. A zero-padded copy keeps the decoder from reading past the end of
// a file that ends inside a multi-byte character.
juce::String decodeText (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};

    juce::MemoryBlock padded (data, size);
    padded.setSize (size + 4, true);
    const auto length = (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max());
    return juce::String::createStringFromData (padded.getData(), length);
}

// Position of the first `a` `b` pair at or after `from`, or -1.
int find (const Text& text, size_t from, juce::juce_wchar a, juce::juce_wchar b)
{
    for (auto i = from; i + 1 < text.size(); ++i)
        if (text[i] == a && text[i + 1] == b)
            return (int) i;

    return -1;
}

// At most `maxFields` fields, split as the file has always been read: a field runs from after a
// "^|" to the first "|^" at or after the search position.
juce::StringArray splitFields (const Text& text, int maxFields)
{
    juce::StringArray fields;
    size_t position = 0;

    while (position < text.size() && fields.size() < maxFields)
    {
        const auto open = find (text, position, '^', '|');
        const auto close = find (text, position, '|', '^');

        if (open < 0 || close < 1)
            break;

        if (close > open + 2)
        {
            const auto field = text.substr ((size_t) open + 2, (size_t) (close - open - 2));
            fields.add (juce::String (juce::CharPointer_UTF32 (field.c_str())));
        }
        else
        {
            fields.add ({});
        }

        position = (size_t) close + 1;
    }

    return fields;
}
}

juce::StringArray defaultSlots()
{
    juce::StringArray slots { "2.3.0", "-1", "-1", "-1", "100", "0", "", "", "1" };

    while (slots.size() < numFileSlots)
        slots.add ("0");

    return slots;
}

juce::String joinSettingsText (const juce::StringArray& slots)
{
    juce::String text;

    for (const auto& slot : slots)
        text << "^|" << slot << "|^";

    return text;
}

juce::MemoryBlock write (const juce::StringArray& slots)
{
    const auto text = joinSettingsText (slots).replace ("\n", "\r\n");
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

juce::StringArray read (const void* data, size_t size)
{
    const auto text = decodeText (data, size);

    if (text.length() < shortestUsableText)
        return defaultSlots();

    const Text characters (text.toUTF32().getAddress());
    auto slots = splitFields (characters, numFileSlots);

    if (slots.size() <= 2)
        return defaultSlots();

    while (slots.size() < numFileSlots)
        slots.add ("0");

    return slots;
}

int slotValue (const juce::String& slot)
{
    auto p = slot.getCharPointer();

    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    const bool negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;
    juce::int64 magnitude = 0;

    for (; *p >= '0' && *p <= '9'; ++p)
        magnitude = juce::jmin (limit, magnitude * 10 + (*p - '0'));

    const auto value = negative ? -magnitude : magnitude;
    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(), value);
}
}
