#include "core/ProgramFiles.h"
#include "core/VorlanAudioProcessor.h"
#include "model/InitProgram.h"
#include "model/PackedData.h"
#include "model/ProgramRecord.h"
#include "tests/support/EditorOnDesktop.h"
#include "tests/support/EventsTaken.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakePorts.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowClick.h"
#include "tests/support/XTestInput.h"
#include "window/MainComp.h"
#include "window/VorlanAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
// The editor on the desktop with the fake synthesizer's ports open; menus are opened by clicks
// sent through the window and chosen from with the keys, as a user would.
struct ChoicesOnScreen : ::testing::Test
{
    using Bytes = std::vector<juce::uint8>;

    ChoicesOnScreen()
    {
        openFakePorts (state, platform, true);
        state.aboutShown = true;
        editor = showEditorOnDesktop (processor);
        editor->setWantsKeyboardFocus (true);
    }

    ~ChoicesOnScreen() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (50);
    }

    // A press and release on target (or what it holds) at a point of it, through the window.
    void click (juce::Component& target, juce::Point<int> at, juce::ModifierKeys button)
    {
        // A menu closes itself when no component of the process has the focus (no window manager here).
        editor->grabKeyboardFocus();
        const auto point = editor->getLocalPoint (&target, at);
        ASSERT_TRUE (windowclick::isUnder (*editor, point, &target));
        windowclick::click (*editor, point, button);
    }

    MainComp& main() const { return *editor->getMainComp(); }

    juce::Component* openMenu() const { return juce::ModalComponentManager::getInstance()->getModalComponent (0); }

    // The items of the open menu as a screen reader reads them out, without the names' padding.
    juce::StringArray openMenuItems() const
    {
        juce::StringArray items;
        std::function<void (juce::Component&)> read = [&] (juce::Component& c)
        {
            if (auto* handler = c.getAccessibilityHandler(); handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
                items.add (handler->getTitle().trimEnd());
            for (auto* child : c.getChildren())
                read (*child);
        };
        if (auto* menu = openMenu())
            read (*menu);
        return items;
    }

    // Keys on the open menu, then Return.
    void choose (int keyCode, int times)
    {
        ASSERT_TRUE (pumpUntil ([this] { return openMenu() != nullptr; }, "the menu to open"));
        auto* menu = openMenu();
        for (int i = 0; i < times; ++i)
            menu->keyPressed (juce::KeyPress (keyCode));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (pumpUntil ([this] { return openMenu() == nullptr; }, "the menu to close"));
        ASSERT_TRUE (pumpUntilDelivered());   // the menu's callback
    }

    // The synthesizer selects bank b on its own, and the window has heard of it.
    void synthSelectsBank (int b)
    {
        platform.midi.input ("id1")->deliver (juce::MidiMessage::controllerEvent (1, 32, b));
        EXPECT_TRUE (pumpUntilEventsTaken (state, main()));
    }

    // The host slots, each with a sound of its own, named H000 to H127 or all by one name (as
    // "Untitled" in a new project), and the host selects slot.
    void hostSelectsNamedSlot (int slot, const juce::String& everySlotsName = {})
    {
        for (int s = 0; s < ProgramRecord::slotsPerBank; ++s)
        {
            auto record = state.hostProgramStore->getProgram (s);
            record.set (10, (juce::uint8) s);   // a parameter that runs to 127
            state.hostProgramStore->setProgram (s, record);
            state.hostProgramStore->setProgramName (s, everySlotsName.isNotEmpty() ? everySlotsName
                                                                                   : "H" + juce::String (s).paddedLeft ('0', 3));
        }
        processor.setCurrentProgram (slot);
        EXPECT_TRUE (pumpUntilEventsTaken (state, main()));
    }

    // The host moves parameter 24 to the other end of its range.
    void hostAutomates24()
    {
        processor.setParameter (24, processor.getParameter (24) < 0.5f ? 1.0f : 0.0f);
        EXPECT_TRUE (pumpUntilEventsTaken (state, main()));
    }

    // A press and release at the centre of target through the X server, as the user's mouse makes them.
    void clickThroughTheServer (juce::Component& target)
    {
        ASSERT_TRUE (userInput.isReady()) << "the X server has no XTEST";
        userInput.click (target.getScreenBounds().getCentre());
    }

    // The open menu's item of that text, clicked through the X server once the menu takes clicks.
    void clickMenuItem (const juce::String& text)
    {
        ASSERT_TRUE (pumpUntil ([this] { return openMenu() != nullptr; }, "the menu to open"));
        // The framework takes no release in a menu's first 250 ms, as a press that opened it ends there.
        const auto openAt = juce::Time::getMillisecondCounter();
        ASSERT_TRUE (pumpUntil ([openAt] { return juce::Time::getMillisecondCounter() > openAt + 250; },
                                "the menu to take clicks"));

        juce::Component::SafePointer<juce::Component> menu (openMenu());
        auto* item = findMenuItem (*menu, text);
        ASSERT_NE (item, nullptr) << "no item " << text;
        clickThroughTheServer (*item);
        ASSERT_TRUE (pumpUntil ([&menu] { return menu == nullptr || ! menu->isShowing(); }, "the menu to close"));
        ASSERT_TRUE (pumpUntilDelivered());   // the menu's callback
    }

    static juce::Component* findMenuItem (juce::Component& c, const juce::String& text)
    {
        if (auto* handler = c.getAccessibilityHandler();
            handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem && handler->getTitle().trimEnd() == text)
            return &c;
        for (auto* child : c.getChildren())
            if (auto* found = findMenuItem (*child, text))
                return found;
        return nullptr;
    }

    // The synthesizer's edit-buffer dump of record.
    static Bytes editBufferDump (const juce::Array<juce::uint8>& record)
    {
        Bytes dump { 0xF0, 0x01, 0x20, 0x01, 0x03 };
        for (auto b : PackedData::pack (record.getRawDataPointer(), ProgramRecord::dataSize))
            dump.push_back (b);
        dump.push_back (0xF7);
        return dump;
    }

    // What was sent to the synthesizer, once something has been.
    std::vector<Bytes> sentOnceSent()
    {
        std::vector<Bytes> sent;
        EXPECT_TRUE (pumpUntil ([&]
                                {
                                    for (auto& message : platform.midi.takeSent ("id1"))
                                        sent.push_back (std::move (message));
                                    return ! sent.empty();
                                },
                                "something to be sent"));
        return sent;
    }

    // The button of a dialog with that text.
    static juce::Button* findButton (juce::Component& dialog, const juce::String& text)
    {
        for (auto* child : dialog.getChildren())
        {
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
                return button;
            if (auto* found = findButton (*child, text))
                return found;
        }
        return nullptr;
    }

    void showBankPage()
    {
        main().handleCommand (CommandId::bankPage);
        ASSERT_TRUE (pumpUntil ([this] { return main().bankComp->isShowing(); }, "the bank page to show"));
    }

    const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
    const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };

    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    MidiCntrState& state = processor.controllerState;
    std::unique_ptr<VorlanAudioProcessorEditor> editor;
    XTestInput userInput;
};
} // namespace

TEST_F (ChoicesOnScreen, PresetsInitialisesTheBankItNamedWhenASelectionCameMeanwhile)
{
    showBankPage();
    const auto bankB = state.programBanks[1]->data;

    auto& presets = *main().bankComp->presetsButton;
    click (presets, presets.getLocalBounds().getCentre(), left);
    synthSelectsBank (1);
    ASSERT_EQ (state.currentBank, 1);
    choose (juce::KeyPress::upKey, 1);   // the last item: "Initialize Program Bank A"

    EXPECT_EQ (state.programBanks[1]->data, bankB);
    EXPECT_EQ (state.programBanks[0]->getProgram (5), InitProgram::record());
}

TEST_F (ChoicesOnScreen, TheProgramMenuSelectsInTheBankItListed)
{
    state.selectProgram (0, 10, false, false);
    ASSERT_TRUE (pumpUntilEventsTaken (state, main()));

    auto& display = main().editorPanel->programDisplay;
    click (display, { 10, 10 }, left);
    synthSelectsBank (2);
    choose (juce::KeyPress::downKey, 6);   // four banks, then slots 0 and 1

    EXPECT_EQ (state.currentBank, 0);
    EXPECT_EQ (state.currentProgram, 1);
}

TEST_F (ChoicesOnScreen, TheListMenuPastesIntoTheRowItWasOpenedOn)
{
    showBankPage();
    auto& list = *main().bankComp->programList;
    const auto copied = state.programBanks[0]->getProgram (list.firstRow);
    const auto bankB = state.programBanks[1]->data;

    click (list, { 40, list.rowHeight / 2 }, right);
    choose (juce::KeyPress::downKey, 1);   // "Copy Program: ..."

    click (list, { 40, list.rowHeight * 3 / 2 }, right);
    synthSelectsBank (1);
    choose (juce::KeyPress::downKey, 2);   // "Paste ..."

    EXPECT_EQ (state.programBanks[0]->getProgram (list.firstRow + 1), copied);
    EXPECT_EQ (state.programBanks[1]->data, bankB);
}

TEST_F (ChoicesOnScreen, SavingAsksBeforeReplacingTheFileItWillReallyWrite)
{
    const auto folder = TestEnvironment::home().getChildFile ("saved");
    ASSERT_TRUE (folder.createDirectory());
    const auto existing = folder.getChildFile ("Bass.evp");
    ASSERT_TRUE (existing.replaceWithText ("kept"));
    juce::Array<juce::File> written;
    const auto write = [&written] (const juce::File& file) { written.add (file); };

    // "Bass" typed over "Bass.evp": the dialog saw no such file, the question comes here.
    for (const bool replace : { false, true })
    {
        main().saveChosenFile (folder.getChildFile ("Bass"), ".evp", write);
        ASSERT_NE (main().messageBox, nullptr);
        EXPECT_EQ (main().messageBox->textLabel->getText(), "Bass.evp exists already: replace it?");
        EXPECT_TRUE (written.isEmpty());

        auto& button = replace ? *main().messageBox->okButton : *main().messageBox->cancelButton;
        click (button, button.getLocalBounds().getCentre(), left);
        EXPECT_EQ (main().messageBox, nullptr);
    }
    EXPECT_EQ (written, juce::Array<juce::File> { existing });

    // A name given in full was asked about by the dialog; a new file has nothing to replace.
    main().saveChosenFile (existing, ".evp", write);
    main().saveChosenFile (folder.getChildFile ("Lead"), ".evp", write);
    EXPECT_EQ (written, (juce::Array<juce::File> { existing, existing, folder.getChildFile ("Lead.evp") }));
    EXPECT_EQ (main().messageBox, nullptr);
}

// The host selects another program while the SEND menu is open: its "FX Bank Preset" item still
// loads and sends the host program it names.
TEST_F (ChoicesOnScreen, SendLoadsAndSendsTheHostProgramItsMenuNamed)
{
    hostSelectsNamedSlot (2);

    auto& send = *main().appBar->sendButton;
    click (send, send.getLocalBounds().getCentre(), left);
    ASSERT_TRUE (pumpUntil ([this] { return openMenu() != nullptr; }, "the menu to open"));
    EXPECT_EQ (openMenuItems(), juce::StringArray ("Current Preset: H002", "FX Bank Preset: H002"));

    processor.setCurrentProgram (5);
    platform.midi.takeSent ("id1");
    choose (juce::KeyPress::downKey, 2);

    const auto h002 = state.hostProgramStore->getProgram (2);
    EXPECT_EQ (state.hostProgramStore->getEditBufferName().trimEnd(), "H002");
    EXPECT_EQ (state.hostProgramStore->editBuffer, h002);
    EXPECT_EQ (sentOnceSent(), std::vector<Bytes> { editBufferDump (h002) });
}

// With host program 2 and parameter 24 automated, the user opens EDIT, FILE or SEND and chooses
// the item naming the edit buffer's program, with real clicks. Meanwhile the host selects program
// 5, which may share the name (in a new project every host program is "Untitled"): the item acts
// on the sound the menu opened on. Or the host automates parameter 24 again: it is still that
// program, and the item acts on it with the edit.
TEST_F (ChoicesOnScreen, EditBufferItemsActOnTheProgramTheirMenuOpenedOn)
{
    using Record = juce::Array<juce::uint8>;
    const auto savedFiles = [this] { return platform.settingsFolder().findChildFiles (juce::File::findFiles, false, "*.evp"); };

    struct Item
    {
        const char* text;
        std::unique_ptr<StsBut> AppBar::*button;
        std::function<void (const Record&)> expectActedOn;
    };
    const Item items[] = {
        { "Current Preset: ", &AppBar::sendButton,
          [this] (const Record& actedOn)
          {
              EXPECT_EQ (state.hostProgramStore->editBuffer, actedOn);
              EXPECT_EQ (sentOnceSent(), std::vector<Bytes> { editBufferDump (actedOn) });
          } },
        { "Copy Program: ", &AppBar::editButton,
          [this] (const Record& actedOn)
          {
              ASSERT_NE (main().clipboard, nullptr);
              EXPECT_EQ (main().clipboard->data, actedOn);
          } },
        { "Save ", &AppBar::fileButton,
          [&] (const Record& actedOn)
          {
              // JUCE's own save dialog, proposing the program's name; its Save is clicked as it comes.
              if (juce::FileChooser::isPlatformDialogAvailable())
                  GTEST_SKIP() << "a desktop file dialog would open, which the test cannot answer";
              ASSERT_TRUE (pumpUntil ([this] { return dynamic_cast<juce::FileChooserDialogBox*> (openMenu()) != nullptr; },
                                      "the save dialog to open"));
              auto& dialog = *openMenu();
              auto* save = findButton (dialog, "Save");
              ASSERT_NE (save, nullptr);
              windowclick::click (dialog, windowclick::centreOf (dialog, *save));

              ASSERT_TRUE (pumpUntil ([&] { return ! savedFiles().isEmpty(); }, "a program file to be saved"));
              const auto files = savedFiles();
              ASSERT_EQ (files.size(), 1);
              juce::MemoryBlock saved;
              ASSERT_TRUE (files[0].loadFileAsData (saved));
              EXPECT_EQ (saved, ProgramFiles::writeSingleProgram (actedOn));
          } },
    };

    struct Meanwhile
    {
        const char* name;
        bool sameProgram;
        std::function<void()> change;
    };
    const Meanwhile meanwhiles[] = {
        { "the host selects program 5", false, [this] { processor.setCurrentProgram (5); } },
        { "the host automates parameter 24 again", true, [this] { hostAutomates24(); } },
    };

    for (const juce::String everySlotsName : { "", "Untitled" })
        for (const auto& meanwhile : meanwhiles)
            for (const auto& item : items)
            {
                const auto name = everySlotsName.isNotEmpty() ? everySlotsName : juce::String ("H002");
                SCOPED_TRACE (item.text + name + ", " + meanwhile.name);
                for (const auto& file : savedFiles())
                    file.deleteFile();

                hostSelectsNamedSlot (2, everySlotsName);
                hostAutomates24();
                const auto shown = state.hostProgramStore->editBuffer;
                ASSERT_NE (shown, state.hostProgramStore->getProgram (2));

                editor->grabKeyboardFocus();   // a menu closes itself when no component of the process has the focus
                clickThroughTheServer (*(main().appBar.get()->*item.button));
                ASSERT_TRUE (pumpUntil ([this] { return openMenu() != nullptr; }, "the menu to open"));
                EXPECT_TRUE (openMenuItems().contains (item.text + name));

                meanwhile.change();
                ASSERT_TRUE (pumpUntilEventsTaken (state, main()));
                const auto now = state.hostProgramStore->editBuffer;
                ASSERT_NE (now, shown);
                platform.midi.takeSent ("id1");
                clickMenuItem (item.text + name);

                item.expectActedOn (meanwhile.sameProgram ? now : shown);
            }
}
