/*
 * Feeds MIDI bytes through the fake input port of a connected MidiCntrState and checks what the
 * sysex parser changes: banks, edit buffer, globals, selection, listener events, bytes sent back
 * and the host queue. Messages start with F0 01 20 01 and a command. Dumps carry data packed by
 * PackedData, and parameter and global values arrive as low then high nibbles. The snapshot shows
 * that refused messages change nothing, and later tests cover fragments joined into one message,
 * thru to the host and the framing of outgoing requests.
 */
#include "core/MidiCntrState.h"
#include "model/PackedData.h"
#include "model/ParameterRanges.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakePorts.h"
#include "tests/support/FakeSynth.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/SysexBytes.h"

#include <gtest/gtest.h>

namespace
{
using Bytes = std::vector<juce::uint8>;
using Codes = juce::Array<juce::uint32>;

struct ParserTest : ::testing::Test, ConnectedState
{
    ParserTest() : ConnectedState (true) {}

    void receive (const Bytes& bytes)
    {
        // Each call delivers one whole message through the fake port "id1".
        platform.midi.input ("id1")->deliver (juce::MidiMessage (bytes.data(), (int) bytes.size()));
    }

    void receive (std::initializer_list<juce::uint8> bytes) { receive (Bytes (bytes)); }

    // take() empties what the output port recorded, so each count covers only what was sent since
    // the last call.
    size_t sentCount() { return platform.midi.output ("id1")->take().size(); }

    // Everything the parser may change, to show that a message changed nothing.
    struct Snapshot
    {
        // Program banks first, then combo banks, copied whole so that any stray write shows.
        juce::Array<juce::Array<juce::uint8>> banks;
        juce::Array<juce::uint8> editBuffer, globals;
        int bank, program;
        bool operator== (const Snapshot& o) const
        {
            return banks == o.banks && editBuffer == o.editBuffer && globals == o.globals && bank == o.bank
                   && program == o.program;
        }
    };

    Snapshot snapshot()
    {
        Snapshot s;
        for (auto* bank : state.programBanks)
            s.banks.add (bank->data);
        for (auto* bank : state.comboBanks)
            s.banks.add (bank->data);
        s.editBuffer = state.hostProgramStore->editBuffer;
        s.globals = state.GlobalValues;
        s.bank = state.currentBank;
        s.program = state.currentProgram;
        return s;
    }

    // Header, command, optional slot bytes, the packed data, then F7.
    static Bytes dump (juce::uint8 command, std::initializer_list<juce::uint8> slot, const Bytes& data)
    {
        Bytes bytes { 0xF0, 0x01, 0x20, 0x01, command };
        bytes.insert (bytes.end(), slot.begin(), slot.end());
        const auto packed = PackedData::pack (data.data(), (int) data.size());
        bytes.insert (bytes.end(), packed.begin(), packed.end());
        bytes.push_back (0xF7);
        return bytes;
    }

    // 192 bytes stepping by 7 from seed and wrapping at 256, so values above 127, which packing
    // must carry, are included.
    static Bytes programData (juce::uint8 seed)
    {
        Bytes data (192);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = (juce::uint8) (seed + i * 7);
        return data;
    }
};

// Copies bytes with one byte replaced, to spoil an otherwise valid message.
Bytes withByte (Bytes bytes, size_t at, juce::uint8 value)
{
    bytes[at] = value;
    return bytes;
}
}

TEST_F (ParserTest, MalformedAndForeignMessagesChangeNothing)
{
    // Valid messages that the cases spoil one byte at a time.
    const auto goodDump = dump (0x02, { 1, 5 }, programData (3));
    const auto goodName = synthMessage ({ 0x11, 0, 9 }, 16, 'A');
    const auto goodCombo = dump (0x22, { 1, 5 }, Bytes (80, 0x81));

    struct Case { const char* what; Bytes bytes; };
    // Each case breaks one rule: a header byte, the command, the length, a nibble above 15, an
    // index or value out of range, a bank past the last one, a stray 8-bit byte, or a command the
    // parser ignores.
    const Case cases[] = {
        { "too short", { 0xF0, 0x01, 0x20, 0xF7 } },
        { "other device byte", withByte (goodDump, 2, 0x21) },
        { "other manufacturer", withByte (goodDump, 1, 0x41) },
        { "other header byte 3", withByte (goodName, 3, 0x02) },
        { "identity reply", { 0xF0, 0x7E, 0x20, 0x06, 0x02, 0x01, 0xF7 } },
        { "unknown command", synthMessage ({ 0x30, 1, 2 }) },
        { "parameter one byte short", synthMessage ({ 0x01, 5, 1 }) },
        { "parameter above its maximum", synthMessage ({ 0x01, 0x7F, 0x0F, 0x0F }) },
        { "nibble above 15", synthMessage ({ 0x01, 0, 0x10, 0 }) },
        { "step 64", synthMessage ({ 0x08, 64, 1, 0 }) },
        { "dump for bank 4", dump (0x02, { 4, 0 }, programData (1)) },
        { "dump cut short", withByte (Bytes (goodDump.begin(), goodDump.begin() + 120), 119, 0xF7) },
        { "dump without its F7", withByte (goodDump, goodDump.size() - 1, 0x00) },
        { "dump with an 8-bit byte", withByte (goodDump, 40, 0x90) },
        { "0A of another length", dump (0x0A, { 0 }, programData (1)) },
        { "name one byte short", synthMessage ({ 0x11, 0, 9 }, 15, 'A') },
        { "name for bank 4", withByte (goodName, 5, 4) },
        { "globals one pair short", synthMessage ({ 0x0F }, 18, 1) },
        { "globals nibble above 15", synthMessage ({ 0x0F, 0x10 }, 19, 0) },
        { "combo for bank 3", withByte (goodCombo, 5, 3) },
        { "combo of another length", dump (0x22, { 1 }, Bytes (80, 1)) },
        { "global change echo", synthMessage ({ 0x09, 7, 1, 0 }) },
        { "2A", synthMessage ({ 0x2A, 7, 1, 0 }) },
    };

    // A non-zero selection, so a message that wrongly reset it would show up in the snapshot.
    state.currentBank = 2;
    state.currentProgram = 9;
    const auto before = snapshot();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        receive (c.bytes);
        // Drops any message still open, such as "dump without its F7", so the next case starts
        // from an empty buffer.
        state.handlePartialSysexMessage (nullptr, nullptr, 0, 0.0);
        EXPECT_TRUE (snapshot() == before);
        EXPECT_TRUE (events.take().isEmpty());
        EXPECT_EQ (sentCount(), 0u);
        EXPECT_TRUE (state.hostQueue->take().isEmpty());
    }
}

TEST_F (ParserTest, ParameterMessagesGoToTheHost)
{
    struct Case { Bytes bytes; int index; float hostValue; };
    // Values are low then high nibble: 04 04 is 68, the maximum of index 127, so the host value is
    // 1. Command 08 adds 128 to its index, so 3F means 191 with value 4 over 101. 08 07 is 120 at
    // index 0.
    const Case cases[] = {
        { synthMessage ({ 0x01, 0x7F, 0x04, 0x04 }), 127, 68.0f / 68.0f },
        { synthMessage ({ 0x08, 0x3F, 0x04, 0x00 }), 191, 4.0f / 101.0f },
        { synthMessage ({ 0x01, 0x00, 0x08, 0x07 }), 0, 120.0f / 120.0f },
    };

    for (const auto& c : cases)
    {
        receive (c.bytes);
        const auto queued = state.hostQueue->take();
        // Each value is queued as a begin entry followed by a value entry for the same index.
        ASSERT_EQ (queued.size(), 2);
        EXPECT_EQ (queued[0].kind, HandlerComp::Entry::begin);
        EXPECT_EQ (queued[0].index, c.index);
        EXPECT_EQ (queued[1].kind, HandlerComp::Entry::value);
        EXPECT_EQ (queued[1].index, c.index);
        EXPECT_FLOAT_EQ (queued[1].hostValue, c.hostValue);
    }

    // The edit buffer waits for the value to come back from the host.
    EXPECT_TRUE (events.take().isEmpty());
}

TEST_F (ParserTest, DumpsOutsideATransferLoadTheEditBuffer)
{
    const auto data = programData (11);
    const juce::Array<juce::uint8> expected (data.data(), 192);
    const auto nameBefore = state.programBanks[1]->getProgramName (5);

    // A dump with a slot stores the 192 data bytes into that record without touching its name,
    // selects that bank and program, and loads the edit buffer.
    receive (dump (0x02, { 1, 5 }, data));
    EXPECT_EQ (state.currentBank.load(), 1);
    EXPECT_EQ (state.currentProgram.load(), 5);
    EXPECT_EQ (state.programBanks[1]->getProgram (5).getFirst(), data[0]);
    EXPECT_EQ (state.programBanks[1]->getProgramName (5), nameBefore);
    EXPECT_EQ (state.hostProgramStore->editBuffer[100], data[100]);
    EXPECT_EQ (events.take(), (Codes { MidiCntrEvent::programStored, MidiCntrEvent::editBufferChanged }));

    // 0x0A with a slot reports a finished bank transfer and an edit-buffer dump.
    receive (dump (0x0A, { 3, 127 }, programData (50)));
    EXPECT_EQ (state.currentBank.load(), 3);
    EXPECT_EQ (state.programBanks[3]->getProgram (127)[7], programData (50)[7]);
    EXPECT_EQ (events.take(), (Codes { MidiCntrEvent::dumpBankDone, MidiCntrEvent::dumpEditBuffer }));

    // The edit-buffer form leaves the banks and the selection alone, during a transfer too.
    state.transferBusy = true;
    state.transferToBanks = true;
    const auto banksBefore = snapshot().banks;
    receive (dump (0x03, {}, data));
    receive (dump (0x0A, {}, programData (70)));
    EXPECT_EQ (snapshot().banks, banksBefore);
    EXPECT_EQ (state.currentBank.load(), 3);
    EXPECT_EQ (state.hostProgramStore->editBuffer[3], programData (70)[3]);
    EXPECT_EQ (events.take(), (Codes { MidiCntrEvent::editBufferChanged, MidiCntrEvent::dumpEditBuffer }));
}

TEST_F (ParserTest, TheLengthDecidesTheDumpsForm)
{
    struct Case { juce::uint8 command; bool slotForm; juce::uint32 slotEvent, bufferEvent; };
    // The command does not choose the form. For 0x02 and 0x03 alike, a dump with two slot bytes is
    // stored in a bank and one without loads only the edit buffer. 0x0A sends its own events in
    // both forms.
    const Case cases[] = {
        { 0x02, false, 0, MidiCntrEvent::editBufferChanged },
        { 0x03, true, MidiCntrEvent::programStored, MidiCntrEvent::editBufferChanged },
        { 0x0A, true, MidiCntrEvent::dumpBankDone, MidiCntrEvent::dumpEditBuffer },
        { 0x0A, false, 0, MidiCntrEvent::dumpEditBuffer },
    };

    juce::uint8 seed = 20;

    for (const auto& c : cases)
    {
        // Trace label: command times ten, plus one for the slot form.
        SCOPED_TRACE ((int) c.command * 10 + (c.slotForm ? 1 : 0));
        const auto data = programData (++seed);
        const auto banksBefore = snapshot().banks;
        receive (c.slotForm ? dump (c.command, { 2, 17 }, data) : dump (c.command, {}, data));

        EXPECT_EQ (state.hostProgramStore->editBuffer[50], data[50]);
        if (c.slotForm)
        {
            EXPECT_EQ (state.programBanks[2]->getProgram (17)[50], data[50]);
            EXPECT_EQ (events.take(), (Codes { c.slotEvent, c.bufferEvent }));
        }
        else
        {
            EXPECT_EQ (snapshot().banks, banksBefore);
            EXPECT_EQ (events.take(), Codes { c.bufferEvent });
        }
    }
}

TEST_F (ParserTest, NamesGoToTheCurrentBankAndTheEditBuffer)
{
    struct Case { int bank, slot; Bytes name; juce::String text; };
    // The name lands in the current bank (2) whatever bank the message names, and in the edit
    // buffer padded to 16. The first two cases expect a default made from the message's bank
    // letter and slot plus one, so bank 1 slot 9 gives B-010. In the third, its zero byte leaves
    // no gap.
    const Case cases[] = {
        { 1, 9, { 127, 127, 127, 'x', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, "PROGRAM B-010" },
        { 0, 127, { 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127 }, "PROGRAM A-128" },
        { 3, 0, { 'B', 'r', 'a', 's', 's', 0, ' ', 'L', 'e', 'a', 'd', ' ', ' ', ' ', ' ', ' ' }, "Brass Lead     " },
    };

    state.currentBank = 2;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        Bytes bytes { 0xF0, 0x01, 0x20, 0x01, 0x11, (juce::uint8) c.bank, (juce::uint8) c.slot };
        bytes.insert (bytes.end(), c.name.begin(), c.name.end());
        bytes.push_back (0xF7);
        receive (bytes);

        EXPECT_EQ (state.programBanks[2]->getProgramName (c.slot).trimEnd(), c.text.trimEnd());
        EXPECT_EQ (state.hostProgramStore->getEditBufferName(), c.text.paddedRight (' ', 16));
        EXPECT_EQ (events.take(), (Codes { MidiCntrEvent::namesDone, MidiCntrEvent::editBufferNamed }));
    }
}

TEST_F (ParserTest, GlobalValuesAndCombosOutsideATransfer)
{
    // Twenty nibbles, low first, make ten values: 15 15 is 255, 0 0 is 0 and 4 1 is 20.
    Bytes globals { 0xF0, 0x01, 0x20, 0x01, 0x0F, 15, 15, 0, 0, 4, 1 };
    globals.insert (globals.end(), 14, 0);
    globals.push_back (0xF7);
    receive (globals);
    EXPECT_EQ (state.GlobalValues, (juce::Array<juce::uint8> { 255, 0, 20, 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ (events.take(), Codes { MidiCntrEvent::globalsReceived });

    const auto before = snapshot();
    // 0x37 without a slot is a combo edit buffer: it sends an event but changes no bank.
    receive (dump (0x37, {}, Bytes (80, 0x81)));
    EXPECT_TRUE (snapshot() == before);
    EXPECT_EQ (events.take(), Codes { MidiCntrEvent::comboEditBuffer });

    Bytes combo (80);
    for (size_t i = 0; i < combo.size(); ++i)
        combo[i] = (juce::uint8) (i * 13);
    // Combo records are 80 bytes, so slot 5 of bank 2 starts at byte 400 of its data.
    receive (dump (0x22, { 2, 5 }, combo));
    EXPECT_EQ (events.take(), (Codes { MidiCntrEvent::comboBankDone, MidiCntrEvent::comboEditBuffer }));
    const auto& stored = state.comboBanks[2]->data;
    EXPECT_TRUE (std::equal (combo.begin(), combo.end(), stored.begin() + 5 * 80));
}

TEST_F (ParserTest, RequestsAndBodiesAreFramed)
{
    struct Case { int command, first, second; Bytes sent; };
    // The bytes after the command depend on the command: 05, 10 and 21 send both, 0E and 06 send
    // none, 0B sends only the second, and 07 sends no message at all.
    const Case cases[] = {
        { 0x05, 2, 17, { 0xF0, 0x01, 0x20, 0x01, 0x05, 0x02, 0x11, 0xF7 } },
        { 0x0E, 9, 9, { 0xF0, 0x01, 0x20, 0x01, 0x0E, 0xF7 } },
        { 0x06, 0, 0, { 0xF0, 0x01, 0x20, 0x01, 0x06, 0xF7 } },
        { 0x10, 3, 127, { 0xF0, 0x01, 0x20, 0x01, 0x10, 0x03, 0x7F, 0xF7 } },
        { 0x21, 1, 0, { 0xF0, 0x01, 0x20, 0x01, 0x21, 0x01, 0x00, 0xF7 } },
        { 0x0B, 2, 0, { 0xF0, 0x01, 0x20, 0x01, 0x0B, 0x00, 0xF7 } },
        { 0x0B, 0, 5, { 0xF0, 0x01, 0x20, 0x01, 0x0B, 0x05, 0xF7 } },
        { 0x07, 1, 0, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.command);
        state.sendRequest (c.command, c.first, c.second);
        const auto sent = platform.midi.output ("id1")->take();
        EXPECT_EQ (sent.empty() ? Bytes {} : sent.front().bytes, c.sent);
    }

    const juce::uint8 body[] { 0x09, 7, 1, 0 };
    // A body gets the header in front of it and F7 after it.
    state.sendSysexBody (juce::MemoryBlock (body, sizeof (body)));
    EXPECT_EQ (platform.midi.output ("id1")->take().front().bytes,
               (Bytes { 0xF0, 0x01, 0x20, 0x01, 0x09, 7, 1, 0, 0xF7 }));
}

TEST (SysexProtocol, ParameterChangesTakeTheFormTheSynthReports)
{
    using Bytes = std::vector<juce::uint8>;
    struct Case { int index, value; Bytes bytes; };
    // Indexes 0 to 127 go out as command 01 with the index, and 128 to 191 as 08 with the index
    // minus 128, so 165 becomes 37. Values go as low then high nibble, so 60 becomes 12, 3. An
    // index outside 0 to 191 or a value outside 0 to 255 gives no message.
    const Case cases[] = {
        { 0, 0, { 0xF0, 0x01, 0x20, 0x01, 0x01, 0, 0, 0, 0xF7 } },
        { 127, 255, { 0xF0, 0x01, 0x20, 0x01, 0x01, 127, 15, 15, 0xF7 } },
        { 128, 102, { 0xF0, 0x01, 0x20, 0x01, 0x08, 0, 6, 6, 0xF7 } },
        { 165, 60, { 0xF0, 0x01, 0x20, 0x01, 0x08, 37, 12, 3, 0xF7 } },
        { 191, 4, { 0xF0, 0x01, 0x20, 0x01, 0x08, 63, 4, 0, 0xF7 } },
        { 192, 1, {} },
        { -1, 1, {} },
        { 5, 256, {} },
        { 5, -1, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        const auto message = SysexProtocol::parameterChange (c.index, c.value);
        EXPECT_EQ (message ? Bytes (message->begin(), message->end()) : Bytes {}, c.bytes);

        // What is sent reads back as the same index and value wherever the value is in range.
        if (message && c.value <= ParameterRanges::maximumOf (c.index))
        {
            const auto parsed = SysexProtocol::parse (message->data(), (int) message->size());
            ASSERT_TRUE (parsed.has_value());
            EXPECT_EQ (parsed->index, c.index);
            EXPECT_EQ (parsed->value, c.value);
        }
    }
}

//==================================================================================================
TEST_F (ParserTest, SysexInFragmentsIsJoined)
{
    // 26 bytes: header, command 0F, twenty nibbles and F7.
    Bytes globals (26, 0);
    std::copy (std::begin (SysexProtocol::header), std::end (SysexProtocol::header), globals.begin());
    globals[4] = 0x0F;
    globals[5] = 3;
    globals[25] = 0xF7;

    // First fragment, then notes, controllers and program changes, which never join it, then the rest.
    receive (Bytes (globals.begin(), globals.begin() + 4));
    receive ({ 0x90, 60, 100 });
    receive ({ 0xB0, 7, 100 });
    receive (Bytes (globals.begin() + 4, globals.end()));
    EXPECT_EQ (state.GlobalValues[0], 3);
    EXPECT_EQ (events.take(), Codes { MidiCntrEvent::globalsReceived });

    // A new F0 drops an open message; a lone F7 with none open is ignored.
    receive (Bytes (globals.begin(), globals.begin() + 10));
    // The 10-byte opening is dropped when the next F0 arrives, so only the value 5 lands.
    receive (withByte (globals, 5, 5));
    EXPECT_EQ (state.GlobalValues[0], 5);
    receive ({ 0xF7 });
    EXPECT_EQ (events.take(), Codes { MidiCntrEvent::globalsReceived });

    // A partial-message callback hands the open bytes over as they are and empties the buffer.
    receive (Bytes (globals.begin(), globals.end() - 1));
    // The partial callback empties the buffer, so the F7 that follows closes nothing and no
    // globals are taken.
    platform.midi.input ("id1")->deliverPartial();
    receive ({ 0xF7 });
    EXPECT_TRUE (events.take().isEmpty());
    EXPECT_TRUE (state.sysexBuffer.isEmpty());
}

TEST_F (ParserTest, BytesAppendedToAnOpenMessageSpoilIt)
{
    Bytes globals (26, 0);
    std::copy (std::begin (SysexProtocol::header), std::end (SysexProtocol::header), globals.begin());
    globals[4] = 0x0F;
    globals[25] = 0xF7;

    // 24 bytes leave the message open, without its last nibble.
    receive (Bytes (globals.begin(), globals.begin() + 24));
    receive ({ 0xD0, 0x05 });   // channel pressure joins the open message
    // 24 bytes plus the two of channel pressure make 26, so the F7 completes a 27-byte message,
    // too long for globals, and it is refused.
    EXPECT_EQ (state.sysexBuffer.size(), 26);
    receive ({ 0xF7 });
    EXPECT_TRUE (events.take().isEmpty());
    EXPECT_TRUE (state.sysexBuffer.isEmpty());

    // An endless message is dropped once it outgrows every message the synthesizer sends.
    receive ({ 0xF0, 0x01 });
    for (int i = 0; i < 1000; ++i)
        receive ({ 0xFE });
    // The buffer is dropped once it outgrows longestMessage, so 1000 active-sensing bytes never
    // pile up.
    EXPECT_LE (state.sysexBuffer.size(), SysexProtocol::longestMessage);
}

TEST_F (ParserTest, ThruToTheHostPassesPlayingData)
{
    // Collects and clears what the parser passed to the host, taken under stateLock.
    const auto hostBytes = [this]
    {
        std::vector<Bytes> entries;
        const StateLock::ScopedLockType sl (state.stateLock);
        for (const auto metadata : state.hostMidiBuffer)
            entries.push_back ({ metadata.data, metadata.data + metadata.numBytes });
        state.hostMidiBuffer.clear();
        return entries;
    };

    struct Case { Bytes in; bool passed; };
    // Notes, controllers, pitch bend, channel pressure and clock pass when thru is on; controller
    // 0 does not.
    const Case cases[] = {
        { { 0x90, 60, 100 }, true },
        { { 0x80, 60, 0 }, true },
        { { 0xB0, 7, 100 }, true },
        { { 0xB0, 0, 1 }, false },
        { { 0xE0, 0, 64 }, true },
        { { 0xD0, 5 }, true },
        { { 0xF8 }, true },
    };

    for (auto thru : { true, false })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (::testing::PrintToString (c.in) + (thru ? " thru" : ""));
            state.thruInToHost = thru;
            const auto before = snapshot();
            receive (c.in);
            // With thru off nothing passes, and no message changes the state or sends events.
            EXPECT_EQ (hostBytes(), thru && c.passed ? std::vector<Bytes> { c.in } : std::vector<Bytes> {});
            EXPECT_TRUE (snapshot() == before);
            EXPECT_TRUE (events.take().isEmpty());
        }
}

TEST_F (ParserTest, TheSynthsSelectionLoadsTheSlotAndGoesToTheHost)
{
    const auto data = programData (90);
    state.programBanks[2]->setProgram (5, juce::Array<juce::uint8> (data.data(), 192));

    for (auto thru : { true, false })
    {
        state.thruInToHost = thru;
        state.currentBank = 2;
        state.currentProgram = 0;
        // A program change on the fourth channel loads slot 5 of the current bank into the edit
        // buffer.
        receive ({ 0xC3, 5 });

        EXPECT_EQ (state.currentProgram.load(), 5);
        EXPECT_EQ (state.hostProgramStore->editBuffer[50], data[50]);
        EXPECT_EQ (events.take(), Codes { MidiCntrEvent::editBufferChanged });
        {
            const StateLock::ScopedLockType sl (state.stateLock);
            ASSERT_EQ (state.hostMidiBuffer.getNumEvents(), 1);
            const auto only = *state.hostMidiBuffer.begin();
            // It reaches the host as 0xCF 5 even with thru off, and nothing is sent back to the
            // synth.
            EXPECT_EQ (Bytes (only.data, only.data + only.numBytes), (Bytes { 0xCF, 5 }));
            state.hostMidiBuffer.clear();
        }
        EXPECT_EQ (sentCount(), 0u);
    }

    // Controller 32 picks the bank: 1 selects bank 1, while 4 is past the last bank and is
    // ignored.
    receive ({ 0xB0, 32, 1 });
    EXPECT_EQ (state.currentBank.load(), 1);
    receive ({ 0xB0, 32, 4 });   // no bank E
    EXPECT_EQ (state.currentBank.load(), 1);
    EXPECT_EQ (events.take(), Codes { MidiCntrEvent::editBufferChanged });
}
