#include "core/StateChunks.h"
#include "model/ProgramRecord.h"
#include "tests/support/EditorOnDesktop.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FrameworkDisplay.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/WindowClick.h"
#include "tests/support/XTestInput.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
// The window on the desktop over host slots named H000 to H127, at host program 2 with the
// host-slot dialog opened by a click on "Host"; a state saved at host program 8 with parameter 24
// turned, and a program chunk named Chunked, for the host to give back.
struct HostSlotDialog
{
    HostSlotDialog()
    {
        state.aboutShown = true;
        for (int slot = 0; slot < ProgramRecord::slotsPerBank; ++slot)
            state.hostProgramStore->setProgramName (slot, "H" + juce::String (slot).paddedLeft ('0', 3));

        processor.setCurrentProgram (8);
        processor.setParameter (24, processor.getParameter (24) < 0.5f ? 1.0f : 0.0f);
        processor.getStateInformation (savedState);

        auto record = state.hostProgramStore->getProgram (40);
        ProgramRecord::writeName (record, ProgramRecord::nameOffset, "Chunked");
        programChunk = StateChunks::writeProgram (record);

        processor.setCurrentProgram (2);
        editor = showEditorOnDesktop (processor);
        click (*main().appBar->hostButton);
        EXPECT_EQ (label(), "2: H002");
    }

    ~HostSlotDialog() { editor->removeFromDesktop(); }

    MainComp& main() const { return *editor->getMainComp(); }

    void click (juce::Component& target) { windowclick::click (*editor, windowclick::centreOf (*editor, target)); }

    // The window has painted all it had waiting: what the dialog names is on screen.
    ::testing::AssertionResult onScreen() const { return frameworkdisplay::waitForPaintsDone (*editor->getPeer()); }

    juce::String label() const
    {
        auto* dialog = main().hostSlotDialog.get();
        return dialog != nullptr ? dialog->slotLabel->getText().trimEnd() : "no dialog";
    }

    bool okHeld() const
    {
        auto* dialog = main().hostSlotDialog.get();
        return dialog != nullptr && dialog->okButton->isHeld();
    }

    // The changed label is on screen and has stood there for the hold time on the test's clock:
    // OK takes clicks and Return again.
    ::testing::AssertionResult waitForOkToTakeInput()
    {
        if (auto painted = onScreen(); ! painted)
            return painted;
        platform.now += UpdHostCont::okHoldMs;
        const auto taken = pumpUntil ([this] { return ! okHeld(); }, "OK to take input again");
        if (taken && main().hostSlotDialog == nullptr)
            return ::testing::AssertionFailure() << "the dialog has closed";
        return taken;
    }

    // The host selects program 5 on a thread of its own; the window hears of it through its message loop.
    void hostSelects5()
    {
        std::thread host ([this] { processor.setCurrentProgram (5); });
        host.join();
    }

    // The host slots whose records differ from those in slotsBefore.
    std::vector<int> slotsChangedSince (const juce::Array<juce::uint8>& slotsBefore) const
    {
        std::vector<int> changed;
        for (int slot = 0; slot < ProgramRecord::slotsPerBank; ++slot)
            if (state.hostProgramStore->getProgram (slot) != ProgramRecord::slice (slotsBefore, slot * ProgramRecord::size, ProgramRecord::size))
                changed.push_back (slot);
        return changed;
    }

    // Nothing was stored: the dialog is still open, naming label with OK held, host slots as before.
    void expectNothingStored (const juce::String& expectedLabel, const juce::Array<juce::uint8>& slotsBefore)
    {
        EXPECT_EQ (slotsChangedSince (slotsBefore), std::vector<int>()) << "host slots written";
        EXPECT_EQ (label(), expectedLabel);
        EXPECT_TRUE (okHeld());
        EXPECT_TRUE (state.hostProgramMode);
    }

    // OK takes the edit buffer into `slot` and leaves every other host slot as it was.
    void expectOkStoredInto (int slot, const juce::Array<juce::uint8>& slotsBefore)
    {
        EXPECT_EQ (main().hostSlotDialog, nullptr);
        EXPECT_FALSE (state.hostProgramMode);

        const auto& store = *state.hostProgramStore;
        EXPECT_EQ (store.getProgram (slot), store.editBuffer) << "slot " << slot;

        for (auto changed : slotsChangedSince (slotsBefore))
            EXPECT_EQ (changed, slot) << "slot " << changed << " changed";
    }

    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    MidiCntrState& state = processor.controllerState;
    juce::MemoryBlock savedState, programChunk;
    std::unique_ptr<VorlanAudioProcessorEditor> editor;
};

// What the host does to the current host program while the dialog is open.
struct HostChange
{
    const char* name;
    std::function<void (HostSlotDialog&)> change;
    const char* label;   // what the dialog names once the window has heard of the change
    int slot;            // the slot that label names
};

const HostChange hostChanges[] = {
    { "the host selects program 8", [] (HostSlotDialog& t) { t.processor.setCurrentProgram (8); }, "8: H008", 8 },
    { "the host restores the state saved at program 8",
      [] (HostSlotDialog& t) { t.processor.setStateInformation (t.savedState.getData(), (int) t.savedState.getSize()); },
      "8: H008", 8 },
    { "the host loads a program chunk",
      [] (HostSlotDialog& t)
      { t.processor.setCurrentProgramStateInformation (t.programChunk.getData(), (int) t.programChunk.getSize()); },
      "2: Chunked", 2 },
};

// Runs a host change on a thread of the host's the moment OK's button has taken the click, before
// the window acts on it, and keeps the host slots as the change left them.
class HostChangeAtTheClick : public juce::MouseListener
{
public:
    HostChangeAtTheClick (HostSlotDialog& t, const HostChange& c, juce::Component& button)
        : test (t), hostChange (c), target (&button)
    {
        button.addMouseListener (this, true);
    }

    ~HostChangeAtTheClick() override
    {
        if (target != nullptr)
            target->removeMouseListener (this);
    }

    void mouseUp (const juce::MouseEvent&) override
    {
        std::thread host ([this] { hostChange.change (test); });
        host.join();
        slotsAfterChange = test.state.hostProgramStore->data;
    }

    juce::Array<juce::uint8> slotsAfterChange;

private:
    HostSlotDialog& test;
    const HostChange& hostChange;
    juce::Component::SafePointer<juce::Component> target;
};

// The user's clicks and Return on OK as the X server delivers them, and a look at when the window
// has taken each: a click once its release has reached a component, Return once it has reached OK.
class UserAtOk : private juce::MouseListener,
                 private juce::KeyListener
{
public:
    explicit UserAtOk (HostSlotDialog& t) : test (t)
    {
        juce::Desktop::getInstance().addGlobalMouseListener (this);
    }

    ~UserAtOk() override
    {
        juce::Desktop::getInstance().removeGlobalMouseListener (this);
        if (focused != nullptr)
            focused->removeKeyListener (this);
    }

    bool isReady() const { return x.isReady(); }

    // OK's button has the keyboard focus, in the window that has the server's.
    ::testing::AssertionResult focusOk()
    {
        auto& button = *test.main().hostSlotDialog->okButton->textButton;
        x.focus (test.editor->getPeer()->getNativeHandle());
        button.grabKeyboardFocus();
        if (focused != &button)
            button.addKeyListener (this);
        focused = &button;
        return pumpUntil ([&] { return button.hasKeyboardFocus (false) && test.editor->getPeer()->isFocused(); },
                          "OK to have the keyboard focus");
    }

    // Sends Return (byKey) or a click at OK's centre; returns at once, before the window has taken it.
    void give (bool byKey)
    {
        if (byKey)
            x.pressReturn();
        else
            x.click (test.main().hostSlotDialog->okButton->getScreenBounds().getCentre());
    }

    // The window has taken the input sent since the last look, and what it posted has been delivered.
    ::testing::AssertionResult taken()
    {
        const auto done = pumpUntil ([this] { return releases > releasesLooked || returns > returnsLooked; },
                                     "the window to take the input");
        releasesLooked = releases;
        returnsLooked = returns;
        return done ? pumpUntilChainDelivered (3) : done;
    }

    // Runs once, posted as the window takes the next Return, before OK's button acts on the key.
    std::function<void()> afterNextReturn;

private:
    void mouseUp (const juce::MouseEvent&) override { ++releases; }

    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        if (key.isKeyCode (juce::KeyPress::returnKey))
        {
            ++returns;
            if (auto then = std::exchange (afterNextReturn, nullptr))
                juce::MessageManager::callAsync (std::move (then));
        }
        return false;
    }

    HostSlotDialog& test;
    XTestInput x;
    juce::Component::SafePointer<juce::Component> focused;
    int releases = 0, returns = 0, releasesLooked = 0, returnsLooked = 0;
};
} // namespace

// Whatever changes the current host program names the new slot in the open dialog, and OK, once
// that is on screen, stores the edit buffer into the slot named there and nowhere else.
TEST (HostSlotDialogTest, OkStoresIntoTheSlotTheHostChangeNames)
{
    for (const auto& c : hostChanges)
    {
        SCOPED_TRACE (c.name);
        HostSlotDialog t;
        c.change (t);
        EXPECT_TRUE (pumpUntil ([&] { return t.label() == c.label; }, juce::String ("the dialog to name ") + c.label))
            << "it names " << t.label();
        ASSERT_TRUE (t.onScreen());

        ASSERT_TRUE (t.waitForOkToTakeInput());

        const auto slotsBefore = t.state.hostProgramStore->data;
        t.click (*t.main().hostSlotDialog->okButton);
        t.expectOkStoredInto (c.slot, slotsBefore);
    }
}

// A click on OK that comes before the changed label has stood on screen for the time to read it,
// be it before its paint or just after: OK is held (greyed) and stores nothing; once the label
// has stood, OK stores into the slot it names.
TEST (HostSlotDialogTest, OkTakesNoClickUntilTheChangedLabelHasStood)
{
    const HostChange notYetPainted[] = {
        { "the host selects program 5", [] (HostSlotDialog& t) { t.processor.setCurrentProgram (5); }, "5: H005", 5 },
        hostChanges[1],
        { "the host selects program 5 and loads a program chunk into it",
          [] (HostSlotDialog& t)
          {
              t.processor.setCurrentProgram (5);
              t.processor.setCurrentProgramStateInformation (t.programChunk.getData(), (int) t.programChunk.getSize());
          },
          "5: Chunked", 5 },
    };

    struct When
    {
        const char* name;
        std::function<::testing::AssertionResult (HostSlotDialog&)> before;   // after the window heard of the change
    };
    const When whens[] = {
        { "in the turn the window hears of the change, before its paint",
          [] (HostSlotDialog&) { return ::testing::AssertionSuccess(); } },
        { "right after its paint", [] (HostSlotDialog& t) { return t.onScreen(); } },
        { "right after its paint, which came the hold time after the window heard of the change",
          [] (HostSlotDialog& t)
          {
              t.platform.now += UpdHostCont::okHoldMs;
              return t.onScreen();
          } },
        { "a millisecond before the label has stood",
          [] (HostSlotDialog& t)
          {
              auto painted = t.onScreen();
              t.platform.now += UpdHostCont::okHoldMs - 1;
              pumpMessages (3 * 20);   // the hold's look at the clock has had its turns: nothing is to change
              return painted;
          } },
    };

    // Each moment with the host's selection; the other changes with the click before the paint.
    struct Row
    {
        const HostChange& change;
        const When& when;
    };
    const Row rows[] = { { notYetPainted[0], whens[0] }, { notYetPainted[0], whens[1] }, { notYetPainted[0], whens[2] },
                         { notYetPainted[0], whens[3] }, { notYetPainted[1], whens[0] }, { notYetPainted[2], whens[0] } };

    for (const auto& row : rows)
    {
        const auto& c = row.change;
        SCOPED_TRACE (juce::String (c.name) + ", the click " + row.when.name);
        HostSlotDialog t;
        ASSERT_TRUE (t.onScreen());   // "2: H002"
        EXPECT_FALSE (t.okHeld());

        std::thread host ([&] { c.change (t); });
        host.join();
        t.processor.dispatchPendingMessages();   // the window hears of it now, in this turn
        EXPECT_EQ (t.label(), c.label);
        ASSERT_TRUE (row.when.before (t));

        auto& ok = *t.main().hostSlotDialog->okButton;
        const auto slotsBefore = t.state.hostProgramStore->data;
        ASSERT_TRUE (windowclick::isUnder (*t.editor, windowclick::centreOf (*t.editor, ok), &ok));
        t.click (ok);
        t.expectNothingStored (c.label, slotsBefore);

        ASSERT_TRUE (t.waitForOkToTakeInput());
        t.click (*t.main().hostSlotDialog->okButton);
        t.expectOkStoredInto (c.slot, slotsBefore);
    }
}

// A change that lands on another thread after the user has clicked OK but before the window acts
// on the click: OK stores into the slot the dialog named when the user clicked, never another;
// also when the processor's news for the window was already on its way, so that the window hears
// of the change before OK's own message arrives.
TEST (HostSlotDialogTest, AHostChangeDuringTheClickLeavesOkOnTheSlotClicked)
{
    for (const auto& c : hostChanges)
        for (const bool newsOnItsWay : { false, true })
        {
            SCOPED_TRACE (juce::String (c.name) + (newsOnItsWay ? ", the processor's news on its way" : ""));
            HostSlotDialog t;
            auto& ok = *t.main().hostSlotDialog->okButton;
            HostChangeAtTheClick atTheClick (t, c, ok);

            if (newsOnItsWay)
                t.processor.sendChangeMessage();

            t.click (ok);
            ASSERT_FALSE (atTheClick.slotsAfterChange.isEmpty()) << "the click never reached OK";
            t.expectOkStoredInto (2, atTheClick.slotsAfterChange);
            EXPECT_TRUE (pumpUntilDelivered());   // the late news of the change finds no dialog
        }
}

// "2: H002" is on screen; the host selects 5, the window paints "5: H005", and a real click or
// Return reaches OK before the user could have read it; or Return is taken on "2: H002" and the
// click it posts arrives once "5: H005" is painted. OK writes no slot then, and once the new label
// has stood for the time to read it, the same input stores into slot 5.
TEST (HostSlotDialogTest, RealInputAtAHostChangeWritesNoSlotUnread)
{
    struct Row
    {
        const char* name;
        bool byKey;
        bool changeAsTheKeyIsTaken;
    };
    const Row rows[] = {
        { "an X click once the change is painted", false, false },
        { "Return once the change is painted", true, false },
        { "Return taken on 2: H002, its click arriving once the change is painted", true, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        HostSlotDialog t;
        UserAtOk user (t);
        ASSERT_TRUE (user.isReady()) << "the X server has no XTEST";
        if (row.byKey)
        {
            ASSERT_TRUE (user.focusOk());
        }
        ASSERT_TRUE (t.onScreen());   // "2: H002"
        const auto slotsBefore = t.state.hostProgramStore->data;

        if (row.changeAsTheKeyIsTaken)
        {
            user.afterNextReturn = [&t]
            {
                t.hostSelects5();
                t.processor.dispatchPendingMessages();
                t.editor->getPeer()->performAnyPendingRepaintsNow();
            };
        }
        else
        {
            t.hostSelects5();
            ASSERT_TRUE (pumpUntil ([&] { return t.label() == "5: H005"; }, "the dialog to name 5"));
            ASSERT_TRUE (t.onScreen());
        }

        user.give (row.byKey);
        ASSERT_TRUE (user.taken());
        t.expectNothingStored ("5: H005", slotsBefore);

        ASSERT_TRUE (t.waitForOkToTakeInput());
        user.give (row.byKey);
        ASSERT_TRUE (user.taken());
        t.expectOkStoredInto (5, slotsBefore);
    }
}

// What the user sees while OK is held: the new label, and OK greyed beside CANCEL.
TEST (HostSlotDialogTest, HeldOkLooksGreyed)
{
    HostSlotDialog t;
    ASSERT_TRUE (frameworkdisplay::movePointerOff (*t.editor->getPeer()));   // no button lit up under it
    ASSERT_TRUE (t.onScreen());
    auto& dialog = *t.main().hostSlotDialog;
    const auto look = [&] (StsBut& button)
    {
        const auto shot = t.editor->createComponentSnapshot (t.editor->getLocalArea (&button, button.getLocalBounds()));
        return shot.getPixelAt (4, shot.getHeight() / 2);
    };
    const auto okBefore = look (*dialog.okButton);
    EXPECT_EQ (okBefore, look (*dialog.cancelButton));

    t.hostSelects5();
    ASSERT_TRUE (pumpUntil ([&] { return t.label() == "5: H005"; }, "the dialog to name 5"));
    ASSERT_TRUE (t.onScreen());
    const auto held = look (*dialog.okButton);
    EXPECT_LT (held.getSaturation(), okBefore.getSaturation() / 2) << "OK is not greyed";
    EXPECT_EQ (look (*dialog.cancelButton), okBefore);
    saveScreenshot (t.editor->createComponentSnapshot (t.editor->getLocalBounds()), juce::File (VORLAN_ARTIFACT_DIR),
                    "host-slot-dialog-ok-held.png");

    ASSERT_TRUE (t.waitForOkToTakeInput());
    ASSERT_TRUE (t.onScreen());
    EXPECT_EQ (look (*dialog.okButton), okBefore);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
