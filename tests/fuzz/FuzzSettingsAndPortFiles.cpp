// Settings and port files may hold anything: the readers always give whole results.
#include "core/PortFile.h"
#include "core/SettingsFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto slots = SettingsFile::read (data, size);

    if (slots.size() != SettingsFile::numFileSlots)
        std::abort();

    for (const auto& slot : slots)
        SettingsFile::slotValue (slot);

    // What was read writes back and reads the same, unless a value holds a line feed (written
    // as CR LF) or a character of the group marks.
    const auto rewritten = SettingsFile::write (slots);
    if (! slots.joinIntoString ({}).containsAnyOf ("^|\n")
        && SettingsFile::read (rewritten.getData(), rewritten.getSize()) != slots)
        std::abort();

    if (const auto names = PortFile::read (data, size))
    {
        const auto marked = [] (const juce::String& name) { return name.containsAnyOf ("\x0f\x10\x11"); };

        if (names->first.isNotEmpty() && ! marked (names->first) && ! marked (names->second))
        {
            const auto bytes = PortFile::write ({ names->first, names->second, "NONE" });
            if (PortFile::read (bytes.getData(), bytes.getSize()) != names)
                std::abort();
        }
    }

    return 0;
}
