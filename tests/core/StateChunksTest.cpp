#include "core/StateChunks.h"

#include <gtest/gtest.h>

namespace
{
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
    ASSERT_EQ (bankChunk.getSize(), 26651u);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (bankChunk.getData()), 27),
               "ViroduvPluginBankVersion100");
    EXPECT_EQ ((juce::uint8) bankChunk[26650], 7);

    const auto shortBank = StateChunks::writeBank ({});
    EXPECT_EQ (shortBank.getSize(), 26651u);
    EXPECT_EQ ((juce::uint8) shortBank[100], 0);

    juce::Array<juce::uint8> record;
    record.insertMultiple (0, 3, 208);
    const auto programChunk = StateChunks::writeProgram (record);
    ASSERT_EQ (programChunk.getSize(), 239u);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (programChunk.getData()), 31),
               "ViroduvPluginSettingsVersion100");
}

TEST (StateChunks, ReadsWholeRecordsOrNothing)
{
    struct Case { juce::MemoryBlock bytes; bool bank; std::optional<int> records; };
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
