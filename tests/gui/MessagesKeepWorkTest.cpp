#include "core/ProgramFiles.h"
#include "core/TimedMidiSender.h"
#include "tests/support/FullFrameWindowFixture.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowClick.h"

#include <gtest/gtest.h>

namespace
{
const juce::String question = "Bass.evp exists already: replace it?";
} // namespace

// The window at the full frame and what a user meets there: typing, a message box's buttons, the
// notices the window shows by itself.
class MessagesKeepWork : public FullFrameWindowFixture
{
protected:
    void SetUp() override
    {
        FullFrameWindowFixture::SetUp();
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (blocker.replaceWithText ("a file where a folder should be"));
    }

    MainComp& main() { return *editor->getMainComp(); }

    void type (const juce::String& text)
    {
        for (auto c : text)
            editor->getPeer()->handleKeyPress (juce::KeyPress ((int) c, juce::ModifierKeys(), c));
    }

    // Clicks the button where a user sees it; false when something else lies over its centre.
    bool clickOn (juce::Component& button)
    {
        const auto centre = windowclick::centreOf (*editor, button);
        if (! windowclick::isUnder (*editor, centre, &button))
            return false;
        windowclick::click (*editor, centre);
        return true;
    }

    juce::String shownText() { return main().messageBox != nullptr ? main().messageBox->textLabel->getText() : juce::String(); }

    // The notices that come without the user asking, each as the window meets it.
    void failAWrite() { main().writeSingleProgramFile (state.hostProgramStore->editBuffer, blocker.getChildFile ("p.evp")); }

    void dropAMessage()
    {
        std::vector<juce::uint8> tooLong ((size_t) TimedMidiSender::maxMessageSize + 1, 0x11);
        tooLong.front() = 0xF0;
        tooLong.back() = 0xF7;
        state.portControl->sendBytes (MidiOrigin::window, tooLong.data(), (int) tooLong.size());
        state.postEvent (MidiCntrEvent::programStored);
    }

    // A transmit whose dumps have begun to go out, its overlay in front.
    void startATransmit()
    {
        main().startTransfer (100, 0);
        platform.now += 2000;
        ASSERT_TRUE (pumpUntil ([this] { return main().transfers->progressBar->label->getText().startsWith ("A:"); }, "the transmit to start"))
            << "no dump went out";
    }

    void closeTheOutputUnderATransmit()
    {
        state.portControl->closeOutput();
        ASSERT_TRUE (pumpUntil ([this] { return main().transfers->progressBar == nullptr; }, "the transmit to end")) << "the transmit went on";
        state.openMidiDevice (false, 0);
    }

    struct Source
    {
        const char* name;
        std::function<void()> before, arrive;
        juce::String notice;
    };

    const juce::File folder = TestEnvironment::home().getChildFile ("saved");
    const juce::File blocker = folder.getChildFile ("not a folder");
};

// A message coming and going while a name is typed in the write dialog's rename box: the focus
// comes back to the name with its caret where the typing left it, so the next keys go on the name.
TEST_F (MessagesKeepWork, ANameBeingTypedGoesOnAfterAMessageComesAndGoes)
{
    const Source sources[] = {
        { "a file error", [] {}, [this] { failAWrite(); }, "Could not write p.evp" },
        { "a dropped-MIDI report", [] {}, [this] { dropAMessage(); },
          "1 MIDI message could not be sent to the synthesizer." },
    };

    for (const auto& source : sources)
        for (const bool caretBack : { false, true })
        {
            SCOPED_TRACE (juce::String (source.name) + (caretBack ? ", caret one back" : ", caret at the end"));
            main().handleCommand (CommandId::writeDialog);
            ASSERT_TRUE (main().writeDialogOpen);
            auto& dialog = *main().writeDialog;
            const int bank = dialog.display->bank, slot = dialog.display->program;

            windowclick::click (*editor, editor->getLocalPoint (dialog.display.get(), juce::Point<int> (90, 35)));
            ASSERT_TRUE (dialog.renameOpen);
            auto& name = *dialog.renameBox->nameEditor;
            ASSERT_TRUE (pumpUntil ([&name] { return name.hasKeyboardFocus (false); }, "the focus back in the name"));
            type ("Abc");
            if (caretBack)
                editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::leftKey));
            ASSERT_EQ (name.getText(), "Abc");

            source.arrive();
            ASSERT_TRUE (pumpUntil ([&] { return shownText() == source.notice; }, "the notice")) << shownText();
            ASSERT_TRUE (clickOn (*main().messageBox->okButton));
            ASSERT_EQ (main().messageBox, nullptr);

            ASSERT_TRUE (pumpUntil ([&name] { return name.hasKeyboardFocus (false); }, "the focus back in the name")) << "the focus stayed away";
            type ("d");
            editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
            ASSERT_TRUE (pumpUntil ([this] { return ! main().writeDialogOpen; }, "the write dialog to close"));
            EXPECT_EQ (state.programBanks[bank]->getProgramName (slot), caretBack ? "Abdc            " : "Abcd            ");
        }
}

// A notice that arrives while the overwrite question is open waits behind it: the question's
// answer is carried out (OK writes the file once, CANCEL leaves it), and then the notice shows.
TEST_F (MessagesKeepWork, ANoticeWaitsBehindTheOverwriteQuestionUntilItIsAnswered)
{
    const Source sources[] = {
        { "a transfer's end", [this] { startATransmit(); }, [this] { closeTheOutputUnderATransmit(); },
          "programs: the MIDI output closed." },
        { "a file error", [] {}, [this] { failAWrite(); }, "Could not write p.evp" },
        { "a dropped-MIDI report", [] {}, [this] { dropAMessage(); },
          "1 MIDI message could not be sent to the synthesizer." },
    };
    const auto record = state.hostProgramStore->editBuffer;
    const auto target = folder.getChildFile ("Bass.evp");

    for (const auto& source : sources)
        for (const bool replace : { true, false })
        {
            SCOPED_TRACE (juce::String (source.name) + (replace ? ", OK" : ", CANCEL"));
            ASSERT_TRUE (target.replaceWithText ("kept"));
            source.before();
            int writes = 0;
            main().saveChosenFile (folder.getChildFile ("Bass"), ".evp", [&] (const juce::File& file)
            {
                ++writes;
                main().writeSingleProgramFile (record, file);
            });
            ASSERT_EQ (shownText(), question);

            source.arrive();
            ASSERT_TRUE (pumpUntil ([&] { return ! main().waitingBoxes.empty() || shownText() != question; }, "the box to arrive"));
            EXPECT_EQ (shownText(), question);
            EXPECT_EQ (writes, 0);

            auto& answer = replace ? *main().messageBox->okButton : *main().messageBox->cancelButton;
            ASSERT_TRUE (clickOn (answer));
            EXPECT_EQ (writes, replace ? 1 : 0);
            juce::MemoryBlock written;
            ASSERT_TRUE (target.loadFileAsData (written));
            EXPECT_EQ (written, replace ? ProgramFiles::writeSingleProgram (record) : juce::MemoryBlock ("kept", 4));

            EXPECT_TRUE (shownText().endsWith (source.notice)) << shownText();
            ASSERT_NE (main().messageBox, nullptr);
            EXPECT_FALSE (main().messageBox->isQuestion);
            ASSERT_TRUE (clickOn (*main().messageBox->okButton));
            EXPECT_EQ (main().messageBox, nullptr);
        }
}

// Whatever arrives while a question is open waits in its order, the newer of two notices taking
// the place of the older; a question is never replaced, and each OK does its own question's work.
TEST_F (MessagesKeepWork, WhatArrivesWhileAQuestionIsOpenWaitsItsTurn)
{
    juce::StringArray agreed;
    const auto ask = [&] (const juce::String& text) { main().askQuestion (text, [&agreed, text] { agreed.add (text); }); };

    ask ("Replace a.syx?");
    main().showMessage ("first notice");
    main().showMessage ("second notice");
    ask ("Replace b.syx?");
    main().showMessage ("third notice");

    // Answered in turn: each click shows the next box in front, whatever lies below.
    const juce::StringArray shown { "Replace a.syx?", "Replace b.syx?", "third notice" };
    for (const auto& text : shown)
    {
        ASSERT_EQ (shownText(), text);
        ASSERT_TRUE (clickOn (*main().messageBox->okButton));
    }
    EXPECT_EQ (main().messageBox, nullptr);
    EXPECT_EQ (agreed, (juce::StringArray { "Replace a.syx?", "Replace b.syx?" }));
}
