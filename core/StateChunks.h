#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The two blocks the host keeps in its project: the bank chunk (all 128 host programs) and the
// program chunk (the current host program). Raw bytes: a header text, a version text, records.
// The project state is the bank chunk followed by the edit section: the sound being edited and the
// current host program, behind the bank chunk's fixed size where a bank reader never looks.
namespace StateChunks
{
    constexpr int bankHeaderSize = 27;      // "ViroduvPluginBank" "Version100"
    constexpr int programHeaderSize = 31;   // "ViroduvPluginSettings" "Version100"
    constexpr int bankChunkSize = 26651;
    constexpr int programChunkSize = 239;

    // Edit section: the tag "VorlanEditState", a 4-byte little-endian count of the bytes that
    // follow, the current host program (one byte), the edit buffer's 208 bytes.
    constexpr int editSectionTagSize = 15;
    constexpr int editSectionPayloadSize = 1 + 208;
    constexpr int editSectionSize = editSectionTagSize + 4 + editSectionPayloadSize;

    struct EditState
    {
        int hostProgram = 0;
        juce::Array<juce::uint8> editBuffer;    // one record
    };

    // The bank chunk of 128 records taken from bankData (0 where it is short).
    juce::MemoryBlock writeBank (const juce::Array<juce::uint8>& bankData);

    juce::MemoryBlock writeProgram (const juce::Array<juce::uint8>& record);

    // The whole records a bank chunk holds (all 128, or fewer when it is cut short), or nothing
    // when the leading text does not match. Any version text is accepted.
    std::optional<juce::Array<juce::uint8>> readBank (const void* data, int size);

    // The one record of a program chunk, or nothing when the text does not match or the record
    // is incomplete.
    std::optional<juce::Array<juce::uint8>> readProgram (const void* data, int size);

    // The edit section for a record (0 where it is short) and a host program 0 to 127.
    juce::MemoryBlock writeEditSection (const EditState& state);

    // The edit section behind a whole bank chunk, or nothing when the state has none, it is cut
    // short, its count is smaller than its contents or its host program is not 0 to 127. Bytes
    // larger than their parameter's maximum are held to it; a longer count is allowed (later
    // additions) and the rest is skipped.
    std::optional<EditState> readEditSection (const void* data, int size);
}
