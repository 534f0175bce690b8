/*
 * Tests the binary state layouts. A bank chunk is a 17-byte title, a 10-byte version and 26624
 * record bytes (128 records of 208). A program chunk is a 21-byte title, the version and one
 * 208-byte record. An edit section can be appended after the bank chunk. Readers must refuse data
 * without the right title and keep only whole records, and the edit section is read only when it
 * is complete.
 */
#include "core/StateChunks.h"

#include <gtest/gtest.h>

namespace
{
// Title, version, then recordBytes copies of fill, with no padding, so sizes come out exact.
juce::MemoryBlock chunk (const char* title, const char* version, int recordBytes, juce::uint8 fill)
{
    juce::MemoryBlock block;
    block.append (title, strlen (title));
    block.append (version, strlen (version));
    for (int i = 0; i < recordBytes; ++i)
        block.append (&fill, 1);
    return block;
}
}

TEST (StateChunks, WritesTheExactLayouts)
{
    juce::Array<juce::uint8> bank;
    bank.insertMultiple (0, 7, 26624);

    const auto bankChunk = StateChunks::writeBank (bank);
    // 27 header bytes plus 26624 record bytes gives 26651.
    ASSERT_EQ (bankChunk.getSize(), 26651u);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (bankChunk.getData()), 27),
               "ViroduvPluginBankVersion100");
    EXPECT_EQ ((juce::uint8) bankChunk[26650], 7);

    // An empty bank is zero-filled to the full size rather than shortened.
    const auto shortBank = StateChunks::writeBank ({});
    EXPECT_EQ (shortBank.getSize(), 26651u);
    EXPECT_EQ ((juce::uint8) shortBank[100], 0);

    juce::Array<juce::uint8> record;
    record.insertMultiple (0, 3, 208);
    const auto programChunk = StateChunks::writeProgram (record);
    // 31 header bytes plus one 208-byte record gives 239.
    ASSERT_EQ (programChunk.getSize(), 239u);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (programChunk.getData()), 31),
               "ViroduvPluginSettingsVersion100");
}

TEST (StateChunks, ReadsWholeRecordsOrNothing)
{
    struct Case { juce::MemoryBlock bytes; bool bank; std::optional<int> records; };
    // Bytes past 26624 are ignored, and a cut-short body keeps whole records only: 208 * 3 + 100
    // gives 624 bytes. A bare title with a short version is accepted with no records, while a cut
    // title, the other title or an empty block is refused.
    const Case cases[] {
        { chunk ("ViroduvPluginBank", "Version100", 26624, 1), true, 26624 },
        { chunk ("ViroduvPluginBank", "Version200", 26624, 1), true, 26624 },     // any version
        { chunk ("ViroduvPluginBank", "Version100", 26624 + 50, 1), true, 26624 },
        { chunk ("ViroduvPluginBank", "Version100", 208 * 3 + 100, 1), true, 208 * 3 },   // cut short
        { chunk ("ViroduvPluginBank", "Ver", 0, 1), true, 0 },
        { chunk ("ViroduvPluginBan", "", 0, 1), true, std::nullopt },
        { chunk ("ViroduvPluginSettings", "Version100", 208, 1), true, std::nullopt },
        { chunk ("ViroduvPluginSettings", "Version100", 208, 1), false, 208 },
        { chunk ("ViroduvPluginSettings", "Version100", 207, 1), false, std::nullopt },
        { chunk ("ViroduvPluginBank", "Version100", 26624, 1), false, std::nullopt },
        { {}, false, std::nullopt },
        { {}, true, std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bytes.getSize());
        const auto read = c.bank ? StateChunks::readBank (c.bytes.getData(), (int) c.bytes.getSize())
                                 : StateChunks::readProgram (c.bytes.getData(), (int) c.bytes.getSize());
        ASSERT_EQ (read.has_value(), c.records.has_value());
        if (read)
        {
            EXPECT_EQ (read->size(), *c.records);
        }
    }
}

TEST (StateChunks, NullDataIsRejected)
{
    EXPECT_FALSE (StateChunks::readBank (nullptr, 100).has_value());
    EXPECT_FALSE (StateChunks::readProgram (nullptr, 300).has_value());
}

namespace
{
juce::MemoryBlock projectState (const StateChunks::EditState& edit)
{
    auto state = StateChunks::writeBank ({});
    const auto section = StateChunks::writeEditSection (edit);
    state.append (section.getData(), section.getSize());
    return state;
}

StateChunks::EditState sampleEdit()
{
    StateChunks::EditState edit { 77, {} };
    for (int i = 0; i < 208; ++i)
        edit.editBuffer.add ((juce::uint8) (i < 192 ? i % 2 : 65 + i % 26));   // within every range
    return edit;
}
}

TEST (StateChunks, EditSectionFollowsTheBankChunkUnseenByTheBankReader)
{
    const auto state = projectState (sampleEdit());
    // The bank chunk's 26651 bytes, then the 15-byte tag, a 4-byte count, and 209 bytes holding
    // the host program at tag offset 19 followed by the 208-byte edit buffer.
    ASSERT_EQ (state.getSize(), (size_t) (26651 + 15 + 4 + 209));
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (state.getData()) + 26651, 15), "VorlanEditState");

    // readBank stops at 26624 bytes, so the section appended after it leaves the bank unchanged.
    const auto bank = StateChunks::readBank (state.getData(), (int) state.getSize());
    ASSERT_TRUE (bank.has_value());
    EXPECT_EQ (bank->size(), 26624);

    const auto edit = StateChunks::readEditSection (state.getData(), (int) state.getSize());
    ASSERT_TRUE (edit.has_value());
    EXPECT_EQ (edit->hostProgram, 77);
    EXPECT_EQ (edit->editBuffer, sampleEdit().editBuffer);
}

TEST (StateChunks, EditSectionIsTakenOnlyWhole)
{
    const auto whole = projectState (sampleEdit());
    // block is taken by value, so each case spoils its own copy of whole.
    const auto at = [] (juce::MemoryBlock block, int offset, juce::uint8 value)
    {
        block[offset] = (char) value;
        return block;
    };
    auto cut = whole;
    cut.setSize (whole.getSize() - 1);
    // A count above the written one is accepted when that many bytes follow; setSize pads the
    // extra bytes with zeros.
    auto longer = at (whole, 26651 + 15, 250);   // a count beyond what we write: later additions
    longer.setSize (26651 + 15 + 4 + 250, true);
    auto partOnly = StateChunks::writeBank ({});

    struct Case { const char* what; juce::MemoryBlock bytes; bool taken; };
    // A count of 208 is less than the section needs, and 128 is past the last host program, so
    // both are refused. A damaged bank title refuses the section too.
    const Case cases[] {
        { "bank chunk only", partOnly, false },
        { "cut short", cut, false },
        { "other tag", at (whole, 26651, 'X'), false },
        { "count too small", at (whole, 26651 + 15, 208), false },
        { "host program 128", at (whole, 26651 + 19, 128), false },
        { "bank title damaged", at (whole, 0, 'X'), false },
        { "longer count", longer, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (StateChunks::readEditSection (c.bytes.getData(), (int) c.bytes.getSize()).has_value(), c.taken);
    }

    EXPECT_FALSE (StateChunks::readEditSection (nullptr, 30000).has_value());
}

TEST (StateChunks, EditSectionHoldsValuesToTheirMaximum)
{
    auto edit = sampleEdit();
    edit.editBuffer.set (0, 200);      // maximum 120
    edit.editBuffer.set (122, 141);    // maximum above 127: kept
    edit.editBuffer.set (200, 250);    // a name byte: not a parameter
    const auto state = projectState (edit);

    // Values are clamped to each parameter's maximum only in the first 192 bytes; name bytes pass
    // through unchanged.
    const auto read = StateChunks::readEditSection (state.getData(), (int) state.getSize());
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (read->editBuffer[0], 120);
    EXPECT_EQ (read->editBuffer[122], 141);
    EXPECT_EQ (read->editBuffer[200], 250);
}
