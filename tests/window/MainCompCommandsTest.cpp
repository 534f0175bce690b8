/*
 * Tests commands the main component handles outside the bank page: toolbar commands, the channel,
 * program, edit, list and send menus, and the report of MIDI that could not be sent. Each menu is
 * tested in two halves: a build call whose item texts are checked, and an apply call given the
 * chosen ID, so no popup is ever shown. Outgoing MIDI is collected through toSynth, which the
 * fixture's constructor drains once, and editBufferDump rebuilds the expected program dump from
 * the edit buffer. Closing the output through portControl checks that commands then send nothing
 * or show the no-output message.
 */
#include "model/PackedData.h"
#include "model/ProgramRecord.h"
#include "tests/support/MainCompFixture.h"
#include "tests/support/WindowClick.h"

namespace
{
struct MainCompCommandsTest : MainCompFixture
{
    MainCompCommandsTest() { toSynth(); }

    static juce::StringArray itemTexts (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (it.getItem().isSeparator ? juce::String ("---") : it.getItem().text);
        return texts;
    }

    juce::Array<juce::uint8> editBuffer() const { return state.hostProgramStore->editBuffer; }

    void setEditBufferName (const juce::String& name)
    {
        // The name is written into a copy of the record and stored back through setEditBuffer, not
        // edited in place.
        auto record = editBuffer();
        ProgramRecord::writeName (record, ProgramRecord::nameOffset, name);
        state.hostProgramStore->setEditBuffer (record);
    }

    // F0 01 20 01 03, the edit buffer's 192 data bytes packed into 220, F7.
    Bytes editBufferDump() const
    {
        // Five header bytes, 220 packed bytes and F7 make 226 bytes, the size checked in the copy
        // and paste test.
        const auto packed = PackedData::pack (editBuffer().getRawDataPointer(), ProgramRecord::dataSize);
        Bytes dump { 0xF0, 0x01, 0x20, 0x01, 0x03 };
        for (auto b : packed)
            dump.push_back (b);
        dump.push_back (0xF7);
        return dump;
    }
};
}

TEST_F (MainCompCommandsTest, ButtonCommandsSendTheirMessages)
{
    struct Case { int command; std::vector<Bytes> sent; };
    // Commands 0 and 1000 and the two menu commands send nothing, and no case may change the page
    // or open the host slot dialog.
    const Case cases[] = {
        { CommandId::receiveEditBuffer, { { 0xF0, 0x01, 0x20, 0x01, 0x06, 0xF7 } } },
        { CommandId::sequencerStart, { { 0xF0, 0x01, 0x20, 0x01, 0x12, 0xF7 } } },
        { CommandId::reset, { { 0xF0, 0x01, 0x20, 0x01, 0x04, 0xF7 } } },
        { CommandId::displayMenu, {} },   // the size menu is not offered
        { CommandId::dialogButton, {} },
        { 0, {} },
        { 1000, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.command);
        main.handleCommand (c.command);
        EXPECT_EQ (toSynth(), c.sent);
        EXPECT_EQ (main.currentPage, PageId::editor);
        EXPECT_EQ (main.hostSlotDialog, nullptr);
    }

    // With the output closed, none of the three sending commands sends anything.
    state.portControl->outputOpen = false;
    for (auto command : { CommandId::receiveEditBuffer, CommandId::sequencerStart, CommandId::reset })
        main.handleCommand (command);
    EXPECT_TRUE (toSynth().empty());
}

TEST_F (MainCompCommandsTest, BarButtonsDispatchTheirCommand)
{
    // The reset button's change reaches the same handling as the reset command and sends its
    // message.
    main.changeListenerCallback (main.appBar->rstButton.get());
    EXPECT_EQ (toSynth(), (std::vector<Bytes> { { 0xF0, 0x01, 0x20, 0x01, 0x04, 0xF7 } }));

    main.handleCommand (CommandId::sequencerPage);
    EXPECT_EQ (main.currentPage, PageId::sequencer);
    main.handleCommand (CommandId::editorPage);
    EXPECT_EQ (main.currentPage, PageId::editor);
}

TEST_F (MainCompCommandsTest, ChannelMenuSetsTheDeviceChannel)
{
    // Sixteen items, one for each MIDI channel, with the last reading "Channel 16".
    EXPECT_EQ (main.buildChannelMenu().getNumItems(), 16);
    EXPECT_EQ (itemTexts (main.buildChannelMenu())[15], "Channel 16");

    // Choice 16 sets channel 16, stores it as setting 42 and updates the bar label.
    main.applyChannelChoice (16);
    EXPECT_EQ (state.deviceChannel, 16);
    EXPECT_EQ (state.getSetting (42), "16");
    EXPECT_EQ (main.appBar->channelLabel->text, "Chan: 16");

    // 17 is out of range: the channel stays 16 and nothing is sent.
    main.applyChannelChoice (17);
    EXPECT_EQ (state.deviceChannel, 16);
    EXPECT_TRUE (toSynth().empty());
}

TEST_F (MainCompCommandsTest, ProgramMenuSelectsBankOrSlot)
{
    // The menu lists the four bank names, a separator and then 128 program names, so program 16 is
    // item 5 + 16 = 21.
    const auto texts = itemTexts (main.buildProgramMenu (0));
    ASSERT_EQ (texts.size(), 4 + 1 + 128);
    EXPECT_EQ (texts[0], state.programBanks[0]->name);
    EXPECT_EQ (texts[4], "---");
    EXPECT_EQ (texts[5 + 16], state.programBanks[0]->getProgramName (16));

    // ID 100002 picks bank 2 together with the program passed last, 16. The edit buffer is loaded
    // from that slot, and the first message sent is the bank select for bank 2.
    main.applyProgramChoice (100002, 0, 16);
    EXPECT_EQ (state.currentBank, 2);
    EXPECT_EQ (state.currentProgram, 16);
    EXPECT_EQ (editBuffer(), state.programBanks[2]->getProgram (16));
    const auto sent = toSynth();
    ASSERT_FALSE (sent.empty());
    EXPECT_EQ (sent.front(), (Bytes { 0xB0, 32, 2 }));

    // 1000 + 127 picks program 127 in the bank passed second, 2.
    main.applyProgramChoice (1000 + 127, 2, 16);
    EXPECT_EQ (state.currentProgram, 127);
    EXPECT_EQ (editBuffer(), state.programBanks[2]->getProgram (127));
}

TEST_F (MainCompCommandsTest, CopyAndPasteBringTheProgramBackAndSendIt)
{
    setEditBufferName ("Fat Bass");
    // The copy item names the current program; the paste item has no name until something has been
    // copied.
    EXPECT_EQ (itemTexts (main.buildEditMenu (state.snapshotEditBuffer())), juce::StringArray ({ "Copy Program: Fat Bass        ", "Paste " }));

    // Paste with nothing copied changes nothing and sends nothing.
    const auto before = editBuffer();
    // Choice 2 pastes. The empty snapshot passed here is not what a paste uses; it uses the copied
    // program, as the later pastes show.
    main.applyEditChoice (2, {});
    EXPECT_EQ (editBuffer(), before);
    EXPECT_TRUE (toSynth().empty());

    // Choice 1 copies the snapshot passed in, and the paste item then shows its name.
    main.applyEditChoice (1, state.snapshotEditBuffer());
    EXPECT_EQ (itemTexts (main.buildEditMenu (state.snapshotEditBuffer()))[1], "Paste Fat Bass        ");

    // Both the name and byte 3 change, so the paste must restore the whole record.
    setEditBufferName ("Thin Lead");
    state.hostProgramStore->editBuffer.set (3, 77);
    EXPECT_NE (editBuffer(), before);

    // Pasting twice gives the same result and one dump each time, so a paste does not use up the
    // copy.
    for (int time = 0; time < 2; ++time)
    {
        main.applyEditChoice (2, {});
        EXPECT_EQ (editBuffer(), before);
        EXPECT_EQ (toSynth(), (std::vector<Bytes> { editBufferDump() }));
    }
    const auto dump = editBufferDump();
    ASSERT_EQ (dump.size(), 226u);
    EXPECT_EQ (Bytes (dump.begin(), dump.begin() + 5), (Bytes { 0xF0, 0x01, 0x20, 0x01, 0x03 }));
    EXPECT_EQ (dump.back(), 0xF7);
}

TEST_F (MainCompCommandsTest, ListMenuCopiesAndPastesBankSlots)
{
    const auto name = state.programBanks[1]->getProgramName (5);
    EXPECT_EQ (itemTexts (main.buildListMenu (1, 5)),
               juce::StringArray (std::initializer_list<juce::String> { "Copy Program: " + name, "Paste ", "---", "Save " + name, "Load Program " }));

    // Choice 1 on bank 1 slot 5 copies that slot, and choice 2 on bank 3 slot 9 pastes it there.
    main.applyListChoice (1, 5, 1);
    main.applyListChoice (3, 9, 2);
    EXPECT_EQ (state.programBanks[3]->getProgram (9), state.programBanks[1]->getProgram (5));
    EXPECT_TRUE (toSynth().empty());   // a bank slot is not the synthesizer's edit buffer

    // Bank 7 gets an empty menu, and applying a choice to it only has to complete without failing.
    EXPECT_EQ (main.buildListMenu (7, 0).getNumItems(), 0);
    main.applyListChoice (7, 0, 1);
}

TEST_F (MainCompCommandsTest, SendMenuSendsTheEditBuffer)
{
    state.currentHostProgram = 3;
    EXPECT_EQ (itemTexts (main.buildSendMenu (3, state.snapshotEditBuffer())),
               juce::StringArray (std::initializer_list<juce::String> { "Current Preset: " + state.hostProgramStore->getEditBufferName(),
                                    "FX Bank Preset: " + state.hostProgramStore->getProgramName (3) }));

    // Takes every index queued for the host, in order, emptying the queue.
    const auto pendingHostValues = [this]
    {
        juce::Array<int> indexes;
        state.pendingHostValues.take ([&] (int index) { indexes.add (index); });
        return indexes;
    };

    main.applySendChoice (1, 3, state.snapshotEditBuffer());
    EXPECT_EQ (toSynth(), (std::vector<Bytes> { editBufferDump() }));
    EXPECT_TRUE (pendingHostValues().isEmpty());   // the host already shows this program

    // The host learns the values of the program it now plays, those that changed.
    state.hostProgramStore->data.set (3 * 208 + 10, (juce::uint8) (editBuffer()[10] + 1));
    state.hostProgramStore->data.set (3 * 208 + 191, (juce::uint8) (editBuffer()[191] ^ 1));
    // Bytes 10 and 191 of host program 3, at offset 3 * 208, were made to differ from the edit
    // buffer. Choice 2 loads that program and queues exactly those two indexes; 191 is the last of
    // the 192 data bytes.
    main.applySendChoice (2, 3, state.snapshotEditBuffer());
    EXPECT_EQ (editBuffer(), state.hostProgramStore->getProgram (3));
    EXPECT_EQ (pendingHostValues(), juce::Array<int> ({ 10, 191 }));
    EXPECT_EQ (toSynth(), (std::vector<Bytes> { editBufferDump() }));
    EXPECT_EQ (main.messageBox, nullptr);

    // With the output closed, a send shows a message box instead of sending.
    state.portControl->outputOpen = false;
    main.applySendChoice (1, 3, state.snapshotEditBuffer());
    ASSERT_NE (main.messageBox, nullptr);
    EXPECT_TRUE (main.messageBox->textLabel->getText().contains ("No MIDI output"));
}

// With no output open a click on Recv asks nothing and says so, in the words SEND uses.
TEST_F (MainCompCommandsTest, RecvWithNoOutputOpenSaysSoAsSendDoes)
{
    state.portControl->closeOutput();
    windowclick::click (main, windowclick::centreOf (main, *main.appBar->recvButton));
    ASSERT_NE (main.messageBox, nullptr);
    EXPECT_EQ (main.messageBox->textLabel->getText(), TransferRunner::noOutputText);

    // The OK button closes the box, so the next check sees a box that the send opened itself.
    main.changeListenerCallback (main.messageBox->okButton.get());
    ASSERT_EQ (main.messageBox, nullptr);
    main.applySendChoice (1, 0, state.snapshotEditBuffer());
    ASSERT_NE (main.messageBox, nullptr);
    EXPECT_EQ (main.messageBox->textLabel->getText(), TransferRunner::noOutputText);
}

TEST_F (MainCompFixture, MessagesTheSendersDroppedAreReported)
{
    // An offline event with nothing dropped shows no message.
    post ({ MidiCntrEvent::offline });
    EXPECT_EQ (main.messageBox, nullptr);

    // Longer than any MIDI buffer entry can hold: the port manager refuses and counts it.
    std::vector<juce::uint8> tooLong (70000, 0x10);
    // The bytes are framed as a complete system exclusive message, so only the length sets this
    // one apart.
    tooLong.front() = 0xf0;
    tooLong.back() = 0xf7;
    state.portControl->sendBytes (MidiOrigin::window, tooLong.data(), (int) tooLong.size());

    // The next offline event reports the count in a message box, in the singular for one message.
    post ({ MidiCntrEvent::offline });
    ASSERT_NE (main.messageBox, nullptr);
    EXPECT_EQ (main.messageBox->textLabel->getText(), "1 MIDI message could not be sent to the synthesizer.");
}
