/*
 * Tests the main component's bank page: opening and closing it through handleCommand, its layout,
 * its StsGrid program list, its bank and category buttons, the Use Loaded Data lamp, and the
 * preset, file and transfer menus from BankPageMenus. The fixture drives controls by calling
 * changeListenerCallback on the page or the main component and then dispatching pending messages,
 * so each command has reached the main component before anything is checked. Outgoing MIDI is read
 * through toSynth, which the constructor calls once so that setup traffic is not counted. Program
 * data is edited directly in state.programBanks, where each program record is 208 bytes long.
 */
#include "model/FactorySets.h"
#include "model/BankImage.h"
#include "tests/support/MainCompFixture.h"
#include "tests/support/WidgetTesting.h"

namespace
{
struct BankPage : MainCompFixture
{
    // Drains what was sent while the fixture was built, so each test sees only its own traffic.
    BankPage() { toSynth(); }

    BankComp& page() { return *main.bankComp; }
    StsGrid& list() { return *page().programList; }
    BankPageMenus& menus() { return *main.bankMenus; }

    // The same command toggles the page: a second call closes it, as the layout test shows.
    void open() { main.handleCommand (CommandId::bankPage); }

    void clickRow (int bank, int program)
    {
        // Sets the grid's selection and event code by hand, then notifies the main component the
        // way a real row click would; the main component reads these fields to decide what to do.
        list().selectedBank = bank;
        list().selectedProgram = program;
        list().eventCode = StsGrid::rowClicked;
        main.changeListenerCallback (&list());
    }

    // A click on one of the page's controls; the command it sends reaches the main component.
    void press (juce::ChangeBroadcaster& control)
    {
        // The page turns the control's change into a posted command, so the page's messages must
        // be dispatched before the main component sees it.
        page().changeListenerCallback (&control);
        page().dispatchPendingMessages();
    }

    // Clicks on the "Use Loaded Data" lamp, then their change messages as the loop delivers them.
    void clickUseLoadedData (int clicks)
    {
        // All clicks go in before any message is dispatched, so several clicks can merge into one
        // change. The lamp's messages are dispatched first, then the page's.
        auto& led = *page().useLoadedDataLed;
        for (int i = 0; i < clicks; ++i)
            widgettest::down (led, 5, 5);
        led.dispatchPendingMessages();
        page().dispatchPendingMessages();
    }

    static juce::StringArray itemTexts (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            // Separators become "--" and other items "ID text". Submenu headers keep their own ID,
            // which is 0 in these menus, and the submenu's items follow them in one flat list.
            texts.add (item.isSeparator ? juce::String ("--") : juce::String (item.itemID) + " " + item.text);
            if (item.subMenu != nullptr)
                texts.addArray (itemTexts (*item.subMenu));
        }
        return texts;
    }

    void setCategory (int bank, int program, int category)
    {
        // Byte 117 of a 208-byte program record holds the category: for program 70 that is 117 +
        // 208*70 = 14677.
        state.programBanks[bank]->data.set (117 + 208 * program, (juce::uint8) category);
    }
};
} // namespace

TEST_F (BankPage, LaysOutForTheDrawerAndOpensOnTheCurrentProgram)
{
    state.currentBank = 1;
    state.currentProgram = 120;
    open();
    ASSERT_TRUE (main.bankPageOpen);
    EXPECT_TRUE (page().isVisible());
    // The page starts at y 28 and spans the full 1607-pixel width.
    EXPECT_EQ (page().getBounds(), juce::Rectangle<int> (0, 28, 1607, 657));
    EXPECT_EQ (list().getBounds(), juce::Rectangle<int> (400, 44, 250, 572));   // 22 rows
    EXPECT_EQ (page().okButton->getPosition(), juce::Point<int> (680, 598));
    EXPECT_EQ (page().categoryButtons[27]->getBounds(), juce::Rectangle<int> (914, 260, 70, 18));
    EXPECT_EQ (list().listArg, 1);
    EXPECT_EQ (list().selectedRow, 120);
    // With 22 rows visible and 128 programs, program 120 cannot be the top row, so the list
    // scrolls as far as it can: 128 - 22 = 106.
    EXPECT_EQ (list().firstRow, 106);   // row 127 is the last row shown

    // While the bank page is open, the editor panel is moved far outside the window.
    EXPECT_EQ (main.editorPanel->getBounds(), juce::Rectangle<int> (0, -5000, 1607, 164));   // out of sight

    // A second bankPage command closes the page and puts the editor panel back in the page area.
    main.handleCommand (CommandId::bankPage);
    EXPECT_FALSE (page().isVisible());
    EXPECT_EQ (main.editorPanel->getBounds(), main.pageArea());
    state.currentProgram = 30;
    open();
    // Program 30 fits with rows to spare below it, so it becomes the top row.
    EXPECT_EQ (list().firstRow, 30);
    widgettest::wheel (list(), -1.0f);   // the thumb is where the rows are: the wheel moves on from row 30
    EXPECT_EQ (list().firstRow, 31);
}

TEST_F (BankPage, ItsPicturesAreDecodedOnlyOnceItIsShown)
{
    // Before the page is shown, its emblem and list background are invalid images; painting the
    // whole window after opening the page decodes them.
    EXPECT_FALSE (page().emblemImage.isValid());
    EXPECT_FALSE (list().backgroundImage.isValid());
    open();
    juce::Image shot (juce::Image::ARGB, main.getWidth(), main.getHeight(), true);
    juce::Graphics g (shot);
    main.paintEntireComponent (g, true);
    EXPECT_TRUE (page().emblemImage.isValid());
    EXPECT_TRUE (list().backgroundImage.isValid());
}

TEST_F (BankPage, RowClicksSelectOrOnlyLoadWithUseLoadedData)
{
    open();
    clickRow (2, 4);
    // A plain click changes the current bank and sends a MIDI bank select (controller 0x20) and a
    // program change, ending in bank 2 and program 4.
    EXPECT_EQ (state.currentBank, 2);
    EXPECT_EQ (toSynth(), (std::vector<Bytes> { { 0xB0, 0x20, 0x02 }, { 0xC0, 0x04 } }));

    // With Use Loaded Data on, a click copies program 9 of bank 0 into the host's edit buffer and
    // leaves the current bank at 2.
    clickUseLoadedData (1);
    EXPECT_TRUE (state.useLoadedData);
    clickRow (0, 9);
    EXPECT_EQ (state.currentBank, 2);
    EXPECT_EQ (state.hostProgramStore->editBuffer, state.programBanks[0]->getProgram (9));
    const auto sent = toSynth();   // the synthesizer plays what the screen shows
    ASSERT_EQ (sent.size(), 1u);
    // One 226-byte dump whose fifth byte, 0x03, matches the edit-buffer dump header built in
    // MainCompCommandsTest.
    EXPECT_EQ (sent[0].size(), 226u);
    EXPECT_EQ (sent[0][4], 0x03);
}

TEST_F (BankPage, BankButtonsSelectThereAndCategoriesListBanksAToC)
{
    state.currentProgram = 17;
    open();
    // Program 17 is sent as 0x11 in the program change; only the bank changes, to B.
    press (*page().bankButtons[1]);
    EXPECT_EQ (state.currentBank, 1);
    EXPECT_EQ (list().listArg, 1);
    EXPECT_EQ (toSynth(), (std::vector<Bytes> { { 0xB0, 0x20, 0x01 }, { 0xC0, 0x11 } }));

    // All categories are cleared first, so only the four set below can match.
    for (int b = 0; b < 4; ++b)
        for (int p = 0; p < 128; ++p)
            setCategory (b, p, 0);
    setCategory (2, 5, 4);
    setCategory (0, 70, 4);
    setCategory (3, 1, 4);   // bank D is not searched
    setCategory (1, 3, 27);
    // Category 4 lists its matches bank by bank, labelled with the bank letter and the one-based
    // program number in three digits: bank 0 program 70 is A:071 and bank 2 program 5 is C:006.
    // The match in bank D is left out.
    press (*page().categoryButtons[4]);
    EXPECT_EQ (list().rowCount, 2);
    EXPECT_EQ (list().rowLabel (0), "A:071");
    EXPECT_EQ (list().rowLabel (1), "C:006");
    EXPECT_EQ (page().categoryButtons[4]->caption, "Soft Lead");
    // Button 0 reads "-----" and button 27 has an empty caption, yet button 27 still searches, as
    // the next press shows.
    EXPECT_EQ (page().categoryButtons[0]->caption, "-----");
    EXPECT_EQ (page().categoryButtons[27]->caption, "");
    press (*page().categoryButtons[27]);
    EXPECT_EQ (list().rowLabel (0), "B:004");
}

TEST_F (BankPage, MenusOfferTheirItemsAndActOnTheirChoice)
{
    state.currentBank = 1;
    open();
    // The list shows bank 0 while bank 1 stays current; the Initialize item names bank B, so the
    // presets menu follows the current bank.
    page().programList->fillProgramList (0, 3);   // the listed bank is not the current one
    EXPECT_EQ (itemTexts (menus().buildPresetsMenu (state.currentBank)),
               juce::StringArray ({ "0 Viroduv Factory Presets ", "100 Bank A", "101 Bank B", "102 Bank C", "103 Bank D",
                                    "0 PolyViroduv Rack Factory Presets ", "200 Bank A", "201 Bank B", "202 Bank C", "203 Bank D",
                                    "0 PolyViroduv Keyboards Factory Presets ", "300 Bank A", "301 Bank B", "302 Bank C", "303 Bank D",
                                    "--", "99 Initialize Program Bank B" }));
    EXPECT_EQ (itemTexts (menus().buildFileMenu()),
               juce::StringArray ({ "100 Load Program Bank To Bank A", "101 Load Program Bank To Bank B",
                                    "102 Load Program Bank To Bank C", "103 Load Program Bank To Bank D", "--",
                                    "200 Save Program Bank A", "201 Save Program Bank B", "202 Save Program Bank C",
                                    "203 Save Program Bank D" }));
    EXPECT_EQ (itemTexts (menus().buildTransferMenu()),
               juce::StringArray ({ "0 Receive Program Bank ", "1 Bank A", "2 Bank B", "3 Bank C", "4 Bank D",
                                    "200 Receive All Banks", "--", "0 Transmit Program Bank ", "100 Bank A",
                                    "101 Bank B", "102 Bank C", "103 Bank D", "300 Transmit All Banks" }));

    const auto editBuffer = state.hostProgramStore->editBuffer;
    // Choice 302 loads bank record 2 of factory image 3 into the bank given as the second
    // argument.
    menus().applyPresetsChoice (302, 1);
    EXPECT_EQ (state.programBanks[1]->data, BankImage::programBankRecords (FactorySets::image (3), 2));
    // Choice 99 initializes that bank: program 0 gets the padded name Untitled, the edit buffer is
    // not changed and nothing is sent.
    menus().applyPresetsChoice (99, 1);
    EXPECT_EQ (state.programBanks[1]->getProgramName (0), "Untitled        ");
    EXPECT_EQ (state.hostProgramStore->editBuffer, editBuffer);
    EXPECT_TRUE (toSynth().empty());

    struct Case { int choice; Bytes firstMessage; };
    const Case cases[] = {
        { 3, { 0xF0, 0x01, 0x20, 0x01, 0x05, 0x02, 0x00, 0xF7 } },   // receive bank C
        { 200, { 0xF0, 0x01, 0x20, 0x01, 0x05, 0x00, 0x00, 0xF7 } }, // receive all banks
    };
    for (const auto& c : cases)
    {
        // Each receive starts a transfer with a progress bar and sends its request at once; finish
        // ends it before the next case starts another.
        menus().applyTransferChoice (c.choice);
        ASSERT_NE (main.transfers->progressBar, nullptr);
        EXPECT_EQ (toSynth().front(), c.firstMessage);
        main.transfers->finish();
    }
    menus().applyTransferChoice (101);   // transmit bank B: its first dump goes at once
    const auto dumps = toSynth();
    ASSERT_FALSE (dumps.empty());
    // Only the first seven bytes of the first dump are compared.
    EXPECT_EQ (Bytes (dumps[0].begin(), dumps[0].begin() + 7), (Bytes { 0xF0, 0x01, 0x20, 0x01, 0x02, 0x01, 0x00 }));
    main.transfers->finish();
}

TEST_F (BankPage, AStoredProgramRefillsTheListWithoutLosingItsPlace)
{
    state.currentProgram = 60;
    open();
    // A programStored event rebuilds the row names but keeps the scroll position and the
    // selection; names appear padded to 16 characters.
    const int first = list().firstRow;
    state.programBanks[0]->setProgramName (61, "Fresh Pad");
    post ({ MidiCntrEvent::programStored });
    EXPECT_EQ (list().firstRow, first);
    EXPECT_EQ (list().selectedRow, 60);
    EXPECT_EQ (list().rowNames[61], "Fresh Pad       ");

    // Names a receive brings in show slot by slot.
    state.programBanks[0]->setProgramName (62, "Warm Strings");
    // makeSlotReceived(0, 62) refreshes row 62 of bank 0 on its own.
    post ({ MidiCntrEvent::makeSlotReceived (0, 62) });
    EXPECT_EQ (list().rowNames[62], "Warm Strings    ");
}

TEST_F (BankPage, QuickClicksOnUseLoadedDataLeaveTheLampAndTheSettingAgreeing)
{
    open();

    // Two clicks before the first is handled arrive as one command.
    for (int clicks : { 2, 1 })
    {
        // After each batch the lamp and the setting must agree; after three clicks in all, the
        // setting ends on.
        clickUseLoadedData (clicks);
        EXPECT_EQ (state.useLoadedData, page().useLoadedDataLed->switchedOn) << clicks;
    }
    EXPECT_TRUE (state.useLoadedData);
}
