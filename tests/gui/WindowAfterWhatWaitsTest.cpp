#include "model/PackedData.h"
#include "model/ProgramRecord.h"
#include "tests/support/EditorOnDesktop.h"
#include "tests/support/EventsTaken.h"
#include "tests/support/FrameworkDisplay.h"
#include "tests/support/HeldAsFree.h"
#include "tests/support/HostAudioThread.h"
#include "tests/support/ProcessorFixture.h"
#include "tests/support/WindowClick.h"
#include "window/MainComp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <tuple>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
using Bytes = ProcessorFixture::Bytes;

// The editor on the desktop over a processor at B:011 with host program 2, whose host slots hold
// bank D's programs (each named apart), a first block run on the host's audio thread.
struct Rig : ProcessorFixture
{
    void TestBody() override {}

    Rig()
    {
        for (int slot = 0; slot < ProgramRecord::slotsPerBank; ++slot)
            state.hostProgramStore->setProgram (slot, state.programBanks[3]->getProgram (slot));

        processor.setCurrentProgram (2);
        state.selectProgram (1, 10, true, false);
        state.aboutShown = true;
        editor = showEditorOnDesktop (processor);
        editor->setWantsKeyboardFocus (true);
        EXPECT_TRUE (audio.run ([this] { run ({}); }));
    }

    MainComp& main() const { return *editor->getMainComp(); }

    // A press and release at the centre of target (or at a point of it), through the window.
    void click (juce::Component& target, std::optional<juce::Point<int>> at = {})
    {
        // A menu closes itself when no component of the process has the focus (no window manager here).
        editor->grabKeyboardFocus();
        const auto point = editor->getLocalPoint (&target, at.value_or (target.getLocalBounds().getCentre()));
        ASSERT_TRUE (windowclick::isUnder (*editor, point, &target));
        windowclick::click (*editor, point);
    }

    // Down presses on the open menu, then Return.
    void choose (int downs)
    {
        const auto openMenu = [] { return juce::ModalComponentManager::getInstance()->getModalComponent (0); };
        ASSERT_TRUE (pumpUntil ([&] { return openMenu() != nullptr; }, "the menu to open"));
        auto* menu = openMenu();
        for (int i = 0; i < downs; ++i)
            menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (pumpUntil ([&] { return openMenu() == nullptr; }, "the menu to close"));
        ASSERT_TRUE (pumpUntilDelivered());   // the menu's callback
    }

    // The window has heard of everything the state and the processor told it.
    void settle()
    {
        EXPECT_TRUE (pumpUntil ([this] { return state.editorByteQueue.isEmpty(); }, "the editor to take the program notices"));
        EXPECT_TRUE (pumpUntilEventsTaken (state, main()));
    }

    HostAudioThread audio;
    std::unique_ptr<VorlanAudioProcessorEditor> editor;
};

// Another thread that holds the state lock from construction. Once the window's action has
// started, it lets the host call again (where a row has such a call) and lets go 40 ms later.
class Holder
{
public:
    Holder (Rig& rig, std::function<void()> whileHeld)
        : thread ([this, &rig, whileHeld = std::move (whileHeld)]
          {
              const StateLock::ScopedLockType held (rig.state.stateLock);
              locked = true;

              while (! started)
                  std::this_thread::yield();

              std::this_thread::sleep_for (std::chrono::milliseconds (40));

              if (whileHeld != nullptr)
                  whileHeld();

              std::this_thread::sleep_for (std::chrono::milliseconds (40));
          })
    {
        while (! locked)
            std::this_thread::yield();
    }

    ~Holder()
    {
        actionStarts();
        thread.join();
    }

    void actionStarts() { started = true; }

private:
    std::atomic<bool> locked { false }, started { false };
    std::thread thread;
};

struct HostCalls
{
    const char* name;
    std::function<void (Rig&)> before;       // on the audio thread, before the window's action
    std::function<void (Rig&)> meanwhile;    // on the audio thread once the action has started
};

struct WindowAction
{
    const char* name;
    std::function<void (Rig&)> prepare;      // message thread, before the host's calls
    std::function<juce::String (Rig&)> act;  // message thread; returns what the window named
};

struct End
{
    int bank, program, hostProgram, answeredProgram;
    juce::String named;
    juce::Array<juce::uint8> editBuffer, hostSlots;
    std::vector<juce::Array<juce::uint8>> banks;
    std::vector<Bytes> cable;

    bool operator== (const End& o) const
    {
        return std::tie (bank, program, hostProgram, answeredProgram, named, editBuffer, hostSlots, banks, cable)
               == std::tie (o.bank, o.program, o.hostProgram, o.answeredProgram, o.named, o.editBuffer, o.hostSlots,
                            o.banks, o.cable);
    }
};

void PrintTo (const End& e, std::ostream* os)
{
    *os << "current " << e.bank << ":" << e.program << ", host program " << e.hostProgram << " (answered "
        << e.answeredProgram << "), named \"" << e.named << "\", " << e.cable.size() << " messages to the synthesizer";

    if (! e.cable.empty())
        *os << ", the last " << ::testing::PrintToString (e.cable.back());
}

End endOf (Rig& rig, const juce::String& named, std::vector<FakeMidiBackend::Sent> sent)
{
    rig.settle();
    const auto more = rig.toSynth();
    sent.insert (sent.end(), more.begin(), more.end());

    const StateLock::ScopedLockType sl (rig.state.stateLock);
    End end { rig.state.currentBank, rig.state.currentProgram, rig.state.currentHostProgram,
              rig.processor.getCurrentProgram(), named, rig.state.hostProgramStore->editBuffer,
              rig.state.hostProgramStore->data, {}, ProcessorFixture::bytesOf (ProcessorFixture::inCableOrder (sent)) };

    for (auto* bank : rig.state.programBanks)
        end.banks.push_back (bank->data);

    return end;
}

End play (const HostCalls& host, const WindowAction& action, bool lockHeld)
{
    Rig rig;
    juce::String named;

    if (action.prepare != nullptr)
        action.prepare (rig);

    if (lockHeld)
    {
        const auto meanwhile = host.meanwhile == nullptr ? std::function<void()>()
                                                         : [&] { EXPECT_TRUE (rig.audio.run ([&] { host.meanwhile (rig); })); };
        Holder holder (rig, meanwhile);
        EXPECT_TRUE (rig.audio.run ([&] { host.before (rig); })) << "the audio thread waited";
        holder.actionStarts();
        named = action.act (rig);
    }
    else
    {
        EXPECT_TRUE (rig.audio.run ([&] { host.before (rig); }));
        if (host.meanwhile != nullptr)
        {
            EXPECT_TRUE (rig.audio.run ([&] { host.meanwhile (rig); }));
        }

        named = action.act (rig);
    }

    return endOf (rig, named, rig.toSynth());
}

juce::String listed (const StsGrid& list)
{
    return "list of bank " + juce::String (list.listArg) + ", row " + juce::String (list.selectedRow);
}

const HostCalls hostCalls[] = {
    { "program change 7", [] (Rig& r) { r.run ({ { 0, { 0xC0, 7 } } }); }, nullptr },
    { "bank select 2 and program change 7", [] (Rig& r) { r.run ({ { 0, { 0xB0, 32, 2 } }, { 1, { 0xC0, 7 } } }); }, nullptr },
    { "host program 5", [] (Rig& r) { r.processor.setCurrentProgram (5); }, nullptr },
    { "host program 3, then 5 as the action starts", [] (Rig& r) { r.processor.setCurrentProgram (3); },
      [] (Rig& r) { r.processor.setCurrentProgram (5); } },
};
} // namespace

// The host selects while another thread holds the state lock, and a window action starts before
// the holder lets go: each ends as with the lock free, in what the window names and stores, the
// selection, the host program and what the synthesizer gets.
TEST (WindowAfterWhatWaits, EveryWindowActionEndsAsWithTheLockFree)
{
    const WindowAction actions[] = {
        { "the Host button, then OK", nullptr, [] (Rig& r)
          {
              r.click (*r.main().appBar->hostButton);
              r.settle();
              EXPECT_TRUE (frameworkdisplay::waitForPaintsDone (*r.editor->getPeer()));   // the user reads the label
              auto* dialog = r.main().hostSlotDialog.get();
              if (dialog == nullptr)
                  return juce::String ("no dialog");

              const auto named = dialog->slotLabel->getText();
              r.click (*dialog->okButton);
              return named;
          } },
        { "the program menu's 31st slot", nullptr, [] (Rig& r)
          {
              r.click (r.main().editorPanel->programDisplay, juce::Point<int> (10, 10));
              r.choose (4 + 31);
              return juce::String();
          } },
        { "the program menu's bank D", nullptr, [] (Rig& r)
          {
              r.click (r.main().editorPanel->programDisplay, juce::Point<int> (10, 10));
              r.choose (4);
              return juce::String();
          } },
        { "the write dialog, then WRITE", nullptr, [] (Rig& r)
          {
              r.click (*r.main().appBar->writeButton);
              auto* dialog = r.main().writeDialog.get();
              if (dialog == nullptr)
                  return juce::String ("no dialog");

              const auto named = listed (*dialog->programList) + ", target " + dialog->display->programLine;
              r.click (*dialog->writeButton);
              return named;
          } },
        { "the bank page", nullptr, [] (Rig& r)
          {
              r.click (*r.main().appBar->bankButton);
              r.settle();
              return listed (*r.main().bankComp->programList) + ", shows " + r.main().bankComp->display->programLine;
          } },
        { "the SEND menu's host slot", nullptr, [] (Rig& r)
          {
              r.click (*r.main().appBar->sendButton);
              r.choose (2);
              return juce::String();
          } },
        { "the bank page's PRESETS, Initialize Program Bank", [] (Rig& r) { r.click (*r.main().appBar->bankButton); },
          [] (Rig& r)
          {
              r.click (*r.main().bankComp->presetsButton);
              r.choose (3 + 1);   // the three factory sets, then the last item
              return juce::String();
          } },
    };

    expectEveryPairEndsAsWithTheLockFree (hostCalls, actions, ", then ", play);
}

// The WRITE dialog opens on B:011 with the host's parameter 24 automated. While it is open the
// host selects another program, by host program or by bank select and program change, or
// automates parameter 24 again. WRITE stores into B:011, under the name the dialog shows, and
// sends there, the program the dialog opened on: the sound shown at the opening once another
// program is selected, never the newly selected one; the edit too while it is still that program.
TEST (WindowAfterWhatWaits, WriteStoresTheProgramItsDialogOpenedOn)
{
    const auto automate24 = [] (Rig& r) { r.processor.setParameter (24, r.processor.getParameter (24) < 0.5f ? 1.0f : 0.0f); };

    struct Meanwhile
    {
        const char* name;
        std::function<void (Rig&)> call;   // on the audio thread
        bool sameProgram;
    };
    const Meanwhile meanwhiles[] = {
        { hostCalls[2].name, hostCalls[2].before, false },
        { hostCalls[1].name, hostCalls[1].before, false },
        { "parameter 24 automated again", automate24, true },
    };

    for (const auto& meanwhile : meanwhiles)
    {
        SCOPED_TRACE (meanwhile.name);
        Rig rig;
        EXPECT_TRUE (rig.audio.run ([&] { automate24 (rig); }));
        rig.settle();
        const auto shown = rig.state.hostProgramStore->editBuffer;
        ASSERT_NE (shown, rig.state.programBanks[1]->getProgram (10));

        rig.click (*rig.main().appBar->writeButton);
        auto* dialog = rig.main().writeDialog.get();
        ASSERT_NE (dialog, nullptr);
        ASSERT_EQ (dialog->display->programLine, "B:011");
        const auto shownName = dialog->display->programName;

        EXPECT_TRUE (rig.audio.run ([&] { meanwhile.call (rig); }));
        rig.settle();
        const auto now = rig.state.hostProgramStore->editBuffer;
        ASSERT_NE (now, shown);
        rig.toSynth();

        rig.click (*dialog->writeButton);
        ASSERT_EQ (rig.main().writeDialog, nullptr);

        const auto written = meanwhile.sameProgram ? now : shown;
        EXPECT_EQ (rig.state.programBanks[1]->getProgram (10), written);
        EXPECT_EQ (rig.state.programBanks[1]->getProgramName (10), shownName);

        Bytes dump { 0xF0, 0x01, 0x20, 0x01, 0x02, 1, 10 };
        for (auto b : PackedData::pack (written.getRawDataPointer(), ProgramRecord::dataSize))
            dump.push_back (b);
        dump.push_back (0xF7);
        const auto sent = ProcessorFixture::bytesOf (rig.toSynth());
        EXPECT_EQ (std::count (sent.begin(), sent.end(), dump), 1) << "B:011's dump of the program written";
    }
}

namespace
{
struct Sending
{
    const char* name;
    std::function<void (Rig&)> prepare;   // message thread, before anything is timed
    std::function<void (Rig&)> act;       // message thread: the action that sends the edit buffer
};

// With a latency of 20 ms, the host's calls come on the audio thread either just as the window's
// action hands its message to the sender (the sender reads the clock then), or after the action.
End playAroundASend (const HostCalls& host, const Sending& sending, bool asItSends)
{
    Rig rig;
    rig.state.latencyPreset = MidiCntrState::userPreset;
    rig.state.userDelays[6] = 20;

    if (sending.prepare != nullptr)
        sending.prepare (rig);

    auto armed = std::make_shared<std::atomic<bool>> (asItSends);
    rig.platform.onClockRead = [armed, &rig, call = host.before]
    {
        if (*armed && juce::MessageManager::existsAndIsCurrentThread() && armed->exchange (false))
        {
            EXPECT_TRUE (rig.audio.run ([&] { call (rig); }));
        }
    };

    sending.act (rig);
    EXPECT_FALSE (*armed) << "the action sent nothing";
    armed->store (false);

    if (! asItSends)
    {
        EXPECT_TRUE (rig.audio.run ([&] { host.before (rig); }));
    }

    return endOf (rig, {}, rig.toSynth());
}
} // namespace

// A host selection that comes as a window action sends the edit buffer reaches the synthesizer
// after the dump, as one that comes after the action: the synthesizer ends on the program the
// window and the plug-in hold, not on the dump of the program before.
TEST (WindowAfterWhatWaits, AHostSelectionAsTheWindowSendsTheEditBufferEndsAsAfterIt)
{
    const auto file = TestEnvironment::home().getChildFile ("A006.evp");
    const Sending sendings[] = {
        { "SEND's current preset", nullptr, [] (Rig& r) { r.main().applySendChoice (1, 2, r.state.snapshotEditBuffer()); } },
        { "EDIT Paste of A:006", [] (Rig& r) { r.main().copyProgram (r.state.programBanks[0]->getProgram (5)); },
          [] (Rig& r) { r.main().applyEditChoice (2, {}); } },
        { "a program file of A:006 loaded",
          [&file] (Rig& r) { ASSERT_TRUE (r.main().writeSingleProgramFile (r.state.programBanks[0]->getProgram (5), file)); },
          [&file] (Rig& r) { EXPECT_TRUE (r.main().loadSingleProgramFrom (file)); } },
        { "a bank-page row clicked with Use Loaded Data on",
          [] (Rig& r)
          {
              r.click (*r.main().appBar->bankButton);
              r.click (*r.main().bankComp->useLoadedDataLed, juce::Point<int> (7, 7));   // the lamp itself
              ASSERT_TRUE (r.state.useLoadedData);
          },
          [] (Rig& r)
          {
              auto& list = *r.main().bankComp->programList;
              r.click (list, juce::Point<int> (40, list.rowHeight * 5 / 2));
          } },
    };

    const HostCalls selections[] = { hostCalls[0], hostCalls[1] };
    expectEveryPairEndsAsWithTheLockFree (selections, sendings, " as the window sends: ", playAroundASend);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
