#include "core/StateChunks.h"
#include "model/ProgramRecord.h"
#include "tests/support/EditorOnDesktop.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FrameworkDisplay.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/WindowClick.h"

#include <gtest/gtest.h>

#include <thread>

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

    // OK takes the edit buffer into `slot` and leaves every other host slot as it was.
    void expectOkStoredInto (int slot, const juce::Array<juce::uint8>& slotsBefore)
    {
        EXPECT_EQ (main().hostSlotDialog, nullptr);
        EXPECT_FALSE (state.hostProgramMode);

        const auto& store = *state.hostProgramStore;
        EXPECT_EQ (store.getProgram (slot), store.editBuffer) << "slot " << slot;

        for (int other = 0; other < ProgramRecord::slotsPerBank; ++other)
        {
            const auto start = other * ProgramRecord::size;
            if (other != slot)
            {
                EXPECT_TRUE (std::equal (slotsBefore.begin() + start, slotsBefore.begin() + start + ProgramRecord::size,
                                         store.data.begin() + start))
                    << "slot " << other << " changed";
            }
        }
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

        const auto slotsBefore = t.state.hostProgramStore->data;
        t.click (*t.main().hostSlotDialog->okButton);
        t.expectOkStoredInto (c.slot, slotsBefore);
    }
}

// A change the window hears of in the same turn of the message loop as the click on OK, before
// the label has been painted again: OK stores into the slot on screen, never the one only named.
TEST (HostSlotDialogTest, AHostChangeNotYetPaintedLeavesOkOnTheSlotShown)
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

    for (const auto& c : notYetPainted)
    {
        SCOPED_TRACE (c.name);
        HostSlotDialog t;
        ASSERT_TRUE (t.onScreen());   // "2: H002"

        std::thread host ([&] { c.change (t); });
        host.join();
        t.processor.dispatchPendingMessages();   // the window hears of it now, in this turn
        EXPECT_EQ (t.label(), c.label);

        auto& ok = *t.main().hostSlotDialog->okButton;
        const auto slotsBefore = t.state.hostProgramStore->data;
        ASSERT_TRUE (windowclick::isUnder (*t.editor, windowclick::centreOf (*t.editor, ok), &ok));
        t.click (ok);
        t.expectOkStoredInto (2, slotsBefore);
    }
}

// A change that lands on another thread after the user has clicked OK but before the window acts
// on the click: OK stores into the slot the dialog named when the user clicked, never another.
TEST (HostSlotDialogTest, AHostChangeDuringTheClickLeavesOkOnTheSlotClicked)
{
    for (const auto& c : hostChanges)
    {
        SCOPED_TRACE (c.name);
        HostSlotDialog t;
        auto& ok = *t.main().hostSlotDialog->okButton;
        HostChangeAtTheClick atTheClick (t, c, ok);

        t.click (ok);
        ASSERT_FALSE (atTheClick.slotsAfterChange.isEmpty()) << "the click never reached OK";
        t.expectOkStoredInto (2, atTheClick.slotsAfterChange);
        EXPECT_TRUE (pumpUntilDelivered());   // the late news of the change finds no dialog
    }
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
