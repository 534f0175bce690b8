#include "core/BankTransmitter.h"
#include "core/CableOrder.h"
#include "core/ProgramFiles.h"
#include "core/StateChunks.h"
#include "model/ProgramRecord.h"
#include "tests/support/CrossingAccount.h"
#include "tests/support/FrameworkDisplay.h"
#include "tests/support/HostAudioThread.h"
#include "tests/support/ListeningHost.h"
#include "tests/support/ModelSynth.h"
#include "tests/support/PacedHost.h"
#include "tests/support/PeerMouse.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/StateLockHolder.h"
#include "tests/support/WindowClick.h"
#include "window/VorlanAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

// Every path a message to the synthesizer comes by, crossed at random: the host's playing,
// automation, selections, programs, restores and chunks on its audio thread, the window's knobs,
// keys, wheels, rows, SEND, Recv, WRITE, host-slot dialog and transfers on the message thread,
// another thread holding the state's lock across any of them, all through the real sending thread
// on the test's clock into a model synthesizer behind a 31,250-baud cable, whose banks are unlike
// the plug-in's and whose answers come back at the cable's speed.
//
// The test keeps its own account of what the plug-in and the synthesizer should hold after what it
// did. Once everything has settled, the synthesizer, the plug-in and the host (what it wrote, was
// told and read on its own thread) each hold what that account says, every parameter of every
// seed; each SEND, WRITE and transmitted slot reached the synthesizer once, in order; every note
// sounded as long as it was held; and no message waited longer than the cable's order lets it.
//
// Seeds 1 to 2000 run in sixteen shards of 125, each a test of its own, so that they share the
// cores and each ends well inside a test's time on a loaded machine. A failing seed names itself.
// VORLAN_CROSSING_SEED=n runs seed n alone, in the first shard (the others skip);
// VORLAN_CROSSING_SOAK=n runs n seeds, each shard its share from one the clock picks;
// VORLAN_CROSSING_PATHS, a comma list of path names, crosses only those, to narrow a failure down.
namespace
{
using Bytes = ProcessorFixture::Bytes;
using Record = CrossingAccount::Record;
using Records = CrossingAccount::Records;

enum Path
{
    hostPlay, hostAutomation, hostSelection, hostProgram, hostRestore, hostChunk,
    windowKnob, windowKeys, windowWheels, windowRow, windowSend, windowRecv, windowWrite, hostSlotDialog,
    receiveCancel, transmitCancel, lockHeld, editRightAfterRestore, numPaths
};

const char* const pathNames[numPaths] = {
    "hostPlay", "hostAutomation", "hostSelection", "hostProgram", "hostRestore", "hostChunk",
    "windowKnob", "windowKeys", "windowWheels", "windowRow", "windowSend", "windowRecv", "windowWrite", "hostSlotDialog",
    "receiveCancel", "transmitCancel", "lockHeld", "editRightAfterRestore"
};

std::set<Path> pathsOn()
{
    std::set<Path> on;
    const auto* chosen = std::getenv ("VORLAN_CROSSING_PATHS");
    const auto list = juce::StringArray::fromTokens (chosen != nullptr ? chosen : "all", ",", "");

    for (int p = 0; p < numPaths; ++p)
        if (list.contains ("all") || list.contains (pathNames[p]))
            on.insert ((Path) p);

    return on;
}

constexpr int actionMs = 150;
constexpr int latencies[] = { 0, 20, 138, 1000 };
constexpr int longestTransferMs = 400;   // a transfer is cancelled at most this long after it began
constexpr double longestWindowMessageMs = MidiCable::wireTimeMs (BankTransmitter::dumpSize);

bool isLong (const Bytes& b) { return (int) b.size() > CableOrder::longMessageBytes; }
bool isSlotDump (const Bytes& b) { return b.size() == 228 && b[4] == 0x02; }
bool isEditBufferDump (const Bytes& b) { return b.size() == 226 && b[4] == 0x03; }
bool isNote (const Bytes& b) { return (b[0] & 0xF0) == 0x80 || (b[0] & 0xF0) == 0x90; }
bool isNoteOff (const Bytes& b) { return isNote (b) && ((b[0] & 0xF0) == 0x80 || b[2] == 0); }

Bytes bytesOf (const juce::Array<juce::uint8>& a) { return { a.begin(), a.end() }; }

Record recordOf (const juce::Array<juce::uint8>& a)
{
    Record record {};
    std::copy_n (a.begin(), juce::jmin ((int) record.size(), a.size()), record.begin());
    return record;
}

juce::Array<juce::uint8> arrayOf (const Record& record) { return { record.data(), (int) record.size() }; }

juce::Array<juce::uint8> flatten (const Records& records)
{
    juce::Array<juce::uint8> all;
    for (const auto& record : records)
        all.addArray (record.data(), (int) record.size());
    return all;
}

// A project state of these host slots, edit buffer and host program, as a host keeps it.
juce::MemoryBlock projectState (const Records& hostSlots, const Record& editBuffer, int hostProgram)
{
    auto state = StateChunks::writeBank (flatten (hostSlots));
    const auto edit = StateChunks::writeEditSection ({ hostProgram, arrayOf (editBuffer) });
    state.append (edit.getData(), edit.getSize());
    return state;
}

// A message the host played, told apart from the window's by its values: host note-ons have a
// velocity below 100 and end with a note-on of velocity 0, its wheel values are odd.
struct HostMessage
{
    Bytes bytes;
    double handedMs, wantedMs;
    size_t followsWindowDumps;   // how many of the window's dumps it follows, through an edit of the host's
    std::uint64_t order;         // its place among the notes and controllers handed
    std::optional<size_t> followsWindow;   // the wheel's message of the window it follows
};

// A window key or wheel message, with the host message it must follow where there is one, the
// window's selection handed before it, and for a note-off, its note-on.
struct WindowMessage
{
    Bytes bytes;
    double handedMs;
    std::optional<size_t> follows;   // into the host's messages
    std::uint64_t order;
    std::optional<size_t> afterRow;  // into the selections, as the synthesizer hears them
    std::optional<size_t> noteOn;    // into the window's messages
};

// A dump of the window's on its way to the synthesizer: a SEND, or a WRITE of the program stored.
struct WrittenSlot
{
    int bank, slot;
    CrossingAccount::Data data;
};

struct WindowDump
{
    Bytes bytes;
    std::optional<WrittenSlot> written;
};

// The host-slot dialog as the user meets it: the slot its label names, as the window heard of it.
struct HostSlotDialogSeen
{
    bool open = false;
    std::pair<int, juce::String> label;   // the slot and its name
    bool held = false;                    // OK takes no click: the label changed since the dialog opened
    std::optional<int> clickedOn;         // the slot named when OK took the click, until the window acts on it
    bool toldOfAChange = false;           // the window has a change of the host's program to hear of
};

class Crossing
{
public:
    Crossing (unsigned seed, const std::set<Path>& paths)
        : rng (seed), on (paths), latency (latencies[pick (0, 3)]), rig (latency)
    {
        auto& state = rig.state;
        state.aboutShown = true;
        state.portControl->updateDeviceList (true);
        state.openMidiDevice (true, 0);
        density = pick (0, 85) / 100.0;

        startTheProject();

        // The host's audio thread has run a block before it automates, so it only tries the lock;
        // it knows every value it starts with.
        EXPECT_TRUE (audio.run ([this]
        {
            rig.run ({}, 48);
            for (int i = 0; i < VorlanAudioProcessor::numHostParameters; ++i)
                host.read (i);
            host.readProgram();
        }));
        settle();
        rig.toSynth();

        synth = std::make_unique<ModelSynth> (synthesizerBanks());
        account = std::make_unique<CrossingAccount> (pluginAtStart(), synth->slots);
    }

    ~Crossing()
    {
        holder.letGo();

        if (editor != nullptr)
            editor->removeFromDesktop();
    }

    void run()
    {
        const auto endMs = now() + actionMs;

        while (now() < endMs && ! ::testing::Test::HasFatalFailure())
            step (true);

        finishActions();
        settleEverything();
        closeTheDialog();
        tellTheHost();
        check();
    }

private:
    int pick (int low, int high) { return std::uniform_int_distribution<int> (low, high) (rng); }
    bool chance (double p) { return std::uniform_real_distribution<double> (0.0, 1.0) (rng) < p; }
    bool isOn (Path p) const { return on.count (p) != 0; }
    double now() const { return (double) rig.platform.now.load(); }

    void settle()
    {
        ASSERT_TRUE (rig.settle());
    }

    //==============================================================================================
    // The start: host slots and banks that differ from one another

    // Host slots of the plug-in's programs, a project saved on other ones with edits of its own, a
    // program chunk of yet another, and the first project loaded.
    void startTheProject()
    {
        std::array<Records, 4> banks;
        {
            const StateLock::ScopedLockType sl (rig.state.stateLock);
            for (size_t b = 0; b < 4; ++b)
                for (size_t s = 0; s < 128; ++s)
                    banks[b][s] = recordOf (rig.state.programBanks[(int) b]->getProgram ((int) s));
        }

        for (size_t h = 0; h < 128; ++h)
        {
            startingHostSlots[h] = banks[2 + h % 2][(h * 5 + 3) % 128];
            savedHostSlots[h] = banks[h % 4][(h * 11 + 7) % 128];
        }

        savedHostProgram = pick (1, 127);
        savedEditBuffer = savedHostSlots[(size_t) savedHostProgram];

        for (int n = 0; n < 3; ++n)
        {
            const auto [index, value] = someParameterValue();
            savedEditBuffer[(size_t) index] = (juce::uint8) value;
        }

        savedState = projectState (savedHostSlots, savedEditBuffer, savedHostProgram);
        chunkRecord = banks[(size_t) pick (0, 3)][(size_t) pick (0, 127)];
        savedChunk = StateChunks::writeProgram (arrayOf (chunkRecord));

        const auto first = projectState (startingHostSlots, startingHostSlots[0], 0);
        rig.processor.setStateInformation (first.getData(), (int) first.getSize());
        startingBanks = banks;
    }

    CrossingAccount::Plugin pluginAtStart() const
    {
        CrossingAccount::Plugin plugin;
        plugin.banks = startingBanks;
        plugin.hostSlots = startingHostSlots;
        plugin.editBuffer = startingHostSlots[0];
        plugin.bank = rig.state.currentBank;
        plugin.program = rig.state.currentProgram;
        return plugin;
    }

    // The synthesizer holds other programs in each slot than the plug-in does.
    ModelSynth::Banks synthesizerBanks()
    {
        ModelSynth::Banks banks;

        for (auto& bank : banks)
            for (auto& slot : bank)
            {
                const auto& record = startingBanks[(size_t) pick (0, 3)][(size_t) pick (0, 127)];
                std::copy_n (record.begin(), slot.size(), slot.begin());
            }

        return banks;
    }

    //==============================================================================================
    // One millisecond: the synthesizer's answers that have arrived, the host's block, the window's
    // doing, the transfers' turn, then the sending thread sends what is due and the synthesizer
    // hears it. A running transmit takes its turn once what is due has gone, so that it sees the
    // same dumps gone as the test does, whenever the sending thread wakes.
    void step (bool acting)
    {
        rig.platform.now += 1;
        takeReplies();

        if (acting)
        {
            moveTheLock();
            playHostBlock();
            actInTheWindow();
        }
        else
        {
            runQuietBlock();
        }

        if (transmitter != nullptr)
            sendWhatIsDue();

        advanceTransfers();
        sendWhatIsDue();
    }

    void sendWhatIsDue()
    {
        settle();
        hear (rig.toSynth());
    }

    void takeReplies()
    {
        for (const auto& reply : synth->repliesDueBy (now()))
        {
            asTheWindow ([&] { rig.platform.midi.input ("id1")->deliver (juce::MidiMessage (reply.data(), (int) reply.size())); });

            if (isEditBufferDump (reply))
                account->editBufferAnswered();
            else if (isSlotDump (reply))
                receivedSlot (reply[5], reply[6]);
        }
    }

    // What the window and the host hand the synthesizer reaches it: each SEND and WRITE once, in
    // the window's order, and a transmit's slots once each, in slot order.
    void hear (const std::vector<FakeMidiBackend::Sent>& taken)
    {
        const auto from = synth->heard.size();
        synth->hear (taken);

        for (auto i = from; i < synth->heard.size(); ++i)
        {
            const auto& heard = synth->heard[i];

            if (hostHeardAt.size() < hostSent.size() && heard.bytes == hostSent[hostHeardAt.size()].bytes)
                hostHeardAt.push_back (i);
            else if (windowHeardAt.size() < windowSent.size() && heard.bytes == windowSent[windowHeardAt.size()].bytes && ! isHostsOwn (heard.bytes))
                windowHeardAt.push_back (i);

            if (heard.bytes[0] == 0xC0)
                selectionsTakenMs.push_back (heard.takenMs);
            else if (isEditBufferDump (heard.bytes) || isSlotDump (heard.bytes))
                dumpHeard (heard);
        }
    }

    void dumpHeard (const ModelSynth::Heard& heard)
    {
        if (! windowDumpsOnTheirWay.empty() && heard.bytes == windowDumpsOnTheirWay.front().bytes)
        {
            if (const auto& written = windowDumpsOnTheirWay.front().written)
                account->writeArrived (written->bank, written->slot, written->data, (int) selectionsTakenMs.size());

            windowDumpsOnTheirWay.pop_front();
            windowDumpEndsMs.push_back (heard.endMs);
            return;
        }

        if (transmitted && heard.bytes == transmitDump (transmitted->first, transmitted->second))
        {
            account->transmitted (transmitted->first, transmitted->second, (int) selectionsTakenMs.size());
            transmitted->second++;
            return;
        }

        ADD_FAILURE() << "a dump nobody sent, or out of its order, reached the synthesizer at " << heard.startMs
                      << " ms: " << juce::String::toHexString (heard.bytes.data(), 8);
    }

    Bytes transmitDump (int bank, int slot) const
    {
        const auto body = SysexProtocol::programDumpBody (bank, slot, arrayOf (account->plugin().banks[(size_t) bank][(size_t) slot]));
        return bytesOf (SysexProtocol::frame (body.getData(), body.getSize()));
    }

    //==============================================================================================
    // The host

    void playHostBlock()
    {
        ProcessorFixture::TimedMidi block;
        std::vector<std::function<void()>> calls;

        if (isOn (hostPlay))
            for (int n = 0; n < 2; ++n)
                if (chance (density / 2.0))
                    block.push_back ({ 0, hostPlayMessage() });

        if (isOn (hostSelection) && chance (0.01))
        {
            const auto [bank, program] = someSlotToSelect();

            if (bank)
                block.push_back ({ 0, { 0xB0, 32, (juce::uint8) *bank } });
            block.push_back ({ 0, { 0xC0, (juce::uint8) program } });
        }

        if (isOn (hostAutomation) && mayEdit() && chance (0.03))
        {
            const auto [index, value] = someParameterValue();
            calls.push_back ([this, index = index, value = value] { host.write (index, (float) value / (float) rig.state.rangeMax[index]); });
            account->parameter (index, value);
            hostEditedTheEditBuffer();
        }

        // While the host-slot dialog is open, the host changes programs more often, so that they cross it.
        if (isOn (hostProgram) && chance (dialog.open ? 0.05 : 0.005))
        {
            const auto program = pick (0, 127);
            calls.push_back ([this, program] { host.selectProgram (program); });
            hostProgramChanged();
            account->hostProgram (program);
        }

        runHostBlock (block, calls);
    }

    // Between the actions the host's transport runs on with nothing to play.
    void runQuietBlock() { runHostBlock ({}, {}); }

    // The calls come before the block, and after the block the host reads a few values on its
    // thread, as it shows them.
    void runHostBlock (const ProcessorFixture::TimedMidi& block, const std::vector<std::function<void()>>& calls)
    {
        const auto handedMs = now();
        const auto lockFree = ! holder.holding();

        // A block with the lock first loads a restored edit buffer again, and what it sends goes as
        // the host's edits, before the block's own messages.
        const auto loadedAgain = lockFree && account->blockWithTheLock();

        if (loadedAgain)
            hostEditedTheEditBuffer();

        if (loadedAgain || ! block.empty() || ! calls.empty())
            blocksDueMs.push_back (handedMs + latency);

        for (const auto& [offset, bytes] : block)
            if (isHostPlay (bytes))
                hostHanded (bytes, handedMs);

        for (const auto& [offset, bytes] : block)
            followHostSelection (bytes, lockFree);

        const auto reads = std::array<int, 2> { pick (0, 191), pick (0, 191) };

        ASSERT_TRUE (audio.run ([&]
        {
            for (auto& call : calls)
                call();
            rig.run (block, 48);
            for (const auto index : reads)
                host.read (index);
        })) << "the audio thread waited";
    }

    // A host selection goes at the block's time, or once the holder lets go of the lock, and after
    // the window's dumps handed before it.
    void followHostSelection (const Bytes& bytes, bool lockFree)
    {
        const auto isBankSelect = bytes[0] == 0xB0 && bytes[1] == 32;

        if (! isBankSelect && bytes[0] != 0xC0)
            return;

        hostEditedTheEditBuffer();

        if (! (isBankSelect ? account->bankSelect (bytes[2]) : account->programChange (bytes[1])))
            return;

        selectionDueMs = now() + latency;
        selectionWaitsForTheLock = ! lockFree;
        hostFollowsWindowDumps = windowDumps.size();
        ++selectionsHanded;
    }

    // Often the slot the window wrote last, or one a running transmit is about to send, so that
    // the selection crosses the dump of its slot; otherwise any, of the current bank or another.
    std::pair<std::optional<int>, int> someSlotToSelect()
    {
        if (lastWritten && chance (0.4))
            return { lastWritten->first, lastWritten->second };

        if (transmitter != nullptr && chance (0.4))
            return { transmitted->first, juce::jmin (127, transmitted->second + pick (0, 2)) };

        return { chance (0.5) ? std::optional<int> (pick (0, 3)) : std::nullopt, pick (0, 127) };
    }

    static bool isHostPlay (const Bytes& b)
    {
        const auto kind = b[0] & 0xF0;
        return kind != 0xC0 && ! (kind == 0xB0 && b[1] == 32);
    }

    Bytes hostPlayMessage()
    {
        const auto channel = (juce::uint8) pick (0, 1);

        switch (pick (0, 5))
        {
            case 0: case 1:
            {
                const auto key = pick (55, 66);
                auto& held = hostHeld[{ channel, key }];
                held = ! held;
                return { (juce::uint8) (0x90 | channel), (juce::uint8) key, (juce::uint8) (held ? pick (1, 99) : 0) };
            }
            case 2:
            {
                const int numbers[] = { 1, 7, 64, 74 };
                const auto number = numbers[pick (0, 3)];
                const auto value = number == 1 ? 2 * pick (0, 63) + 1 : pick (0, 127);
                return { (juce::uint8) (0xB0 | channel), (juce::uint8) number, (juce::uint8) value };
            }
            case 3:
                return { (juce::uint8) (0xE0 | channel), 1, (juce::uint8) pick (0, 127) };
            case 4:
                return { (juce::uint8) (0xD0 | channel), (juce::uint8) pick (0, 127) };
            default:
                return { (juce::uint8) (0xB0 | channel), 1, (juce::uint8) (2 * pick (0, 63) + 1) };
        }
    }

    // A host message or a window key or wheel message handed over now; a window note-off ends the
    // note of its key's latest note-on.
    void hostHanded (const Bytes& bytes, double handedMs)
    {
        hostSent.push_back ({ bytes, handedMs, handedMs + latency, hostFollowsWindowDumps, handed++, lastWindowWheel (bytes) });
    }

    void windowHanded (const Bytes& bytes, std::optional<size_t> follows)
    {
        std::optional<size_t> noteOn;

        if (isNoteOff (bytes))
            noteOn = pressedKeys[bytes[1]];
        else if (isNote (bytes))
            pressedKeys[bytes[1]] = windowSent.size();

        windowSent.push_back ({ bytes, now(), follows, handed++, lastRow, noteOn });
    }

    std::pair<int, int> someParameterValue()
    {
        for (;;)
        {
            const auto index = pick (0, VorlanAudioProcessor::numHostParameters - 1);
            const auto maximum = (int) rig.state.rangeMax[index];

            if (maximum > 0)
                return { index, pick (0, maximum) };
        }
    }

    // Edits right after a restore, before a block has put its edit buffer back, are a path of their own.
    bool mayEdit() const { return isOn (editRightAfterRestore) || ! account->restoreWaitsForABlock(); }

    //==============================================================================================
    // The other thread on the lock

    void moveTheLock()
    {
        if (! isOn (lockHeld))
            return;

        if (holder.holding() && now() >= letGoAtMs)
            freeTheLock();
        else if (! holder.holding() && chance (0.02))
        {
            holder.hold();
            heldFrom = hostSent.size();
            blocksHeldFrom = blocksDueMs.size();
            letGoAtMs = now() + pick (1, 30);
        }
    }

    void freeTheLock()
    {
        if (! holder.holding())
            return;

        holder.letGo();
        heldUntilNow();
    }

    // The message thread and the MIDI input wait for the lock as they take it: while the other
    // thread holds it, the holder lets go meanwhile, doing what waits, and the action comes after.
    template <typename Action>
    void asTheWindow (Action&& action)
    {
        if (! holder.holding())
            return action();

        holder.letGoDuring (action);
        heldUntilNow();
    }

    // What the host handed while the holder held the lock may have waited for it, and is due no
    // earlier than now; a host program it chose meanwhile is named in the dialog now.
    void heldUntilNow()
    {
        if (std::exchange (selectionWaitsForTheLock, false))
            selectionDueMs = now() + latency;

        if (std::exchange (hostProgramWaits, false))
            dialog.toldOfAChange = dialog.open;

        for (auto i = heldFrom; i < hostSent.size(); ++i)
            hostSent[i].wantedMs = juce::jmax (hostSent[i].wantedMs, now() + latency);

        for (auto i = blocksHeldFrom; i < blocksDueMs.size(); ++i)
            blocksDueMs[i] = juce::jmax (blocksDueMs[i], now() + latency);
    }

    //==============================================================================================
    // The window

    void actInTheWindow()
    {
        if (dialog.open)
            carryOnWithTheDialog();

        // Keys and wheels come more often while the other thread holds the lock, so that they meet
        // the host's messages waiting in the room.
        const auto playing = holder.holding() ? 0.1 : 0.02;

        if (isOn (windowKeys) && chance (playing))
            pressOrReleaseAKey();

        if (isOn (windowWheels) && chance (playing))
            moveAWheel();

        if (! chance (0.04))
            return;

        switch (pick (0, 8))
        {
            case 0: if (isOn (windowKnob) && mayEdit()) turnAKnob(); break;
            case 1: if (isOn (windowRow)) clickARow(); break;
            case 2: if (isOn (windowSend)) pressSend(); break;
            case 3: if (isOn (windowRecv)) pressRecv(); break;
            case 4: if (isOn (windowWrite)) pressWrite(); break;
            case 5: if (isOn (hostSlotDialog) && ! dialog.open) openTheDialog(); break;
            case 6: if (isOn (hostRestore) || isOn (hostChunk)) restoreAProject(); break;
            case 7: if (isOn (receiveCancel)) startAReceive(); break;
            case 8: if (isOn (transmitCancel)) startATransmit(); break;
            default: break;
        }
    }

    // As PianoKey sends: a note-on of the keyboard's velocity on the device channel, and a
    // note-off of velocity 0.
    void pressOrReleaseAKey()
    {
        const auto key = pick (55, 66);
        const auto press = windowHeld.count (key) == 0;
        const Bytes bytes { (juce::uint8) (press ? 0x90 : 0x80), (juce::uint8) key, (juce::uint8) (press ? rig.state.keyboardVelocity : 0) };

        if (press)
            windowHeld.insert (key);
        else
            windowHeld.erase (key);

        asTheWindow ([&] { rig.state.sendOnScreenPlay (bytes.data(), 3); });

        // A note-on follows the host's note-off of its key; a note-off follows nothing.
        const auto follows = press ? lastHostMatching ([key] (const Bytes& b) { return isNoteOff (b) && (b[0] & 0x0F) == 0 && b[1] == key; })
                                   : std::nullopt;
        windowHanded (bytes, follows);
    }

    // As the mod wheel sends: to the host, then the controller to the synthesizer; its values
    // are even.
    void moveAWheel()
    {
        const auto value = 2 * pick (0, 63);
        const Bytes bytes { 0xB0, 1, (juce::uint8) value };

        asTheWindow ([&]
        {
            rig.state.queueControllerForHost (rig.state.hostChannel, 1, value);
            rig.state.sendOnScreenPlay (bytes.data(), 3);
        });

        windowHanded (bytes, lastHostMatching ([] (const Bytes& b) { return b[0] == 0xB0 && b[1] == 1; }));
    }

    // A host controller of the wheel's channel and number follows the wheel's message handed before it.
    std::optional<size_t> lastWindowWheel (const Bytes& bytes) const
    {
        for (auto i = windowSent.size(); i-- > 0 && bytes[0] == 0xB0 && bytes[1] == 1;)
            if (windowSent[i].bytes[0] == 0xB0)
                return i;
        return std::nullopt;
    }

    template <typename Matches>
    std::optional<size_t> lastHostMatching (Matches&& matches) const
    {
        for (auto i = hostSent.size(); i-- > 0;)
            if (matches (hostSent[i].bytes))
                return i;
        return std::nullopt;
    }

    // As a knob's drag: the value goes to the host, which sets it.
    void turnAKnob()
    {
        const auto [index, value] = someParameterValue();

        asTheWindow ([&, index = index, value = value]
        {
            rig.state.setHostParameter (index, value);
            rig.processor.changeListenerCallback (rig.state.hostQueue.get());
        });

        account->parameter (index, value);
        hostEditedTheEditBuffer();
        blocksDueMs.push_back (now() + latency);
    }

    void clickARow()
    {
        const auto bank = pick (0, 3), program = pick (0, 127);
        asTheWindow ([&] { rig.state.selectProgram (bank, program, true, true); });
        account->row (bank, program);
        windowTouchedTheEditBuffer();
        selectionDueMs = now();
        selectionWaitsForTheLock = false;
        lastRow = selectionsHanded++;
    }

    void pressSend()
    {
        asTheWindow ([&] { rig.state.sendEditBuffer(); });
        expectWindowDump (editBufferDump (account->plugin().editBuffer));
        account->send();
        windowTouchedTheEditBuffer();
    }

    static Bytes editBufferDump (const Record& record)
    {
        const auto dump = ProgramFiles::writeSingleProgram (arrayOf (record));
        const auto* bytes = static_cast<const juce::uint8*> (dump.getData());
        return { bytes, bytes + dump.getSize() };
    }

    void pressRecv()
    {
        asTheWindow ([&] { rig.state.requestEditBuffer(); });
        account->requestEditBuffer();
        windowTouchedTheEditBuffer();
    }

    // As WriteSnd::writeProgram, refused while a transfer runs.
    void pressWrite()
    {
        if (transferRuns())
            return;

        const auto bank = pick (0, 3), slot = pick (0, 127);

        asTheWindow ([&]
        {
            const StateLock::ScopedLockType sl (rig.state.stateLock);
            const auto record = rig.state.hostProgramStore->editBuffer;
            rig.state.storeProgramData (true, bank, slot, record.getRawDataPointer(), record.size());
            EXPECT_TRUE (rig.state.sendSysexBody (SysexProtocol::programDumpBody (bank, slot, record)));
        });

        const auto& stored = account->plugin().editBuffer;
        const auto body = SysexProtocol::programDumpBody (bank, slot, arrayOf (stored));
        expectWindowDump (bytesOf (SysexProtocol::frame (body.getData(), body.getSize())));

        CrossingAccount::Data data {};
        std::copy_n (stored.begin(), data.size(), data.begin());
        windowDumpsOnTheirWay.back().written = WrittenSlot { bank, slot, data };

        account->write (bank, slot);
        lastWritten = std::make_pair (bank, slot);
    }

    // A dump of the window's that the synthesizer is to hear, as the test's account has it.
    void expectWindowDump (const Bytes& bytes)
    {
        windowDumps.push_back (bytes);
        windowDumpsOnTheirWay.push_back ({ bytes, std::nullopt });
    }

    // The window's messages keep their order, and what touches the edit buffer keeps its order with
    // the host's edits and selections: those the host hands afterwards follow the window's dumps
    // so far, and so does all the host plays after them. The host's selections follow its WRITEs
    // as well.
    void windowTouchedTheEditBuffer() { windowDumpsBeforeTouch = windowDumps.size(); }
    void hostEditedTheEditBuffer() { hostFollowsWindowDumps = juce::jmax (hostFollowsWindowDumps, windowDumpsBeforeTouch); }

    void restoreAProject()
    {
        const auto chunk = isOn (hostChunk) && (! isOn (hostRestore) || chance (0.5));

        asTheWindow ([&]
        {
            if (chunk)
                rig.processor.setCurrentProgramStateInformation (savedChunk.getData(), (int) savedChunk.getSize());
            else
                rig.processor.setStateInformation (savedState.getData(), (int) savedState.getSize());
        });

        if (chunk)
            account->programChunk (chunkRecord);
        else
            account->restore (savedHostSlots, savedEditBuffer, savedHostProgram);

        dialog.toldOfAChange = dialog.open;
    }

    //==============================================================================================
    // The host-slot dialog, in a window on the desktop that opens for it: opened by a click on
    // "Host", it hears of the host's changes, paints, and takes a click on OK, each at a moment of
    // its own. Once its label has changed, OK takes no click until the new label has stood on
    // screen a while, longer than the actions last: the user then waits for it at the end. It is
    // modal: no transfer starts while it is open, and it cannot be reached while one runs.

    void openTheDialog()
    {
        if (transferRuns())
            return;

        showTheWindow();
        auto& button = *editor->getMainComp()->appBar->hostButton;
        asTheWindow ([&]
        {
            click (button);
            button.dispatchPendingMessages();
        });
        ASSERT_NE (editor->getMainComp()->hostSlotDialog, nullptr) << "the host-slot dialog did not open";

        account->openHostSlotDialog();
        dialog = { true, labelOf (account->plugin().hostProgram), false, std::nullopt, false };
    }

    void carryOnWithTheDialog()
    {
        if (chance (0.3))
            hearTheHost();

        if (chance (0.3))
            paint();

        if (! dialog.clickedOn && chance (0.1))
            clickOk();
        else if (dialog.clickedOn && chance (0.5))
            actOnOk();
    }

    // A host program the host chose: the window is told once the plug-in has taken it, at once
    // where the lock is free, otherwise when the holder lets go.
    void hostProgramChanged()
    {
        if (holder.holding())
            hostProgramWaits = true;
        else
            dialog.toldOfAChange = dialog.open;
    }

    // The window hears what it was told of the host's programs: the dialog then names the host's
    // program as the plug-in holds it once what waits is done. Told of nothing, it names what it did.
    // It reads what it was told under the lock, as the window does, so it hears a host program the
    // holder takes in as it lets go.
    void hearTheHost()
    {
        asTheWindow ([&]
        {
            { const StateLock::ScopedLockType sl (rig.state.stateLock); }
            rig.processor.dispatchPendingMessages();
        });

        const auto told = std::exchange (dialog.toldOfAChange, false);

        if (! told)
            return;

        const auto label = labelOf (account->plugin().hostProgram);
        dialog.held = dialog.held || label != dialog.label;
        dialog.label = label;
    }

    std::pair<int, juce::String> labelOf (int hostSlot) const
    {
        return { hostSlot, ProgramRecord::readName (arrayOf (account->plugin().hostSlots[(size_t) hostSlot]), ProgramRecord::nameOffset) };
    }

    void paint()
    {
        asTheWindow ([&] { EXPECT_TRUE (frameworkdisplay::paintNow (*editor->getPeer())); });
    }

    // A click on a held OK does nothing.
    void clickOk()
    {
        asTheWindow ([&] { click (okButton()); });

        if (! dialog.held)
            dialog.clickedOn = dialog.label.first;
    }

    StsBut& okButton() const { return *editor->getMainComp()->hostSlotDialog->okButton; }

    void actOnOk()
    {
        asTheWindow ([&] { okButton().dispatchPendingMessages(); });
        account->storeIntoHostSlot (*dialog.clickedOn);
        dialog = {};
        closeTheWindow();
    }

    // Once everything has settled, the user reads the label, waits for a held OK to be let go on
    // the clock, and clicks it.
    void closeTheDialog()
    {
        if (! dialog.open)
            return;

        if (! dialog.clickedOn)
        {
            hearTheHost();

            if (dialog.held)
                waitForOk();

            clickOk();
            ASSERT_TRUE (dialog.clickedOn) << "OK took no click once let go";
        }

        actOnOk();
    }

    void waitForOk()
    {
        paint();
        rig.platform.now += UpdHostCont::okHoldMs;
        EXPECT_TRUE (pumpUntil ([this] { return ! okButton().isHeld(); }, "OK to be let go"));
        dialog.held = false;
    }

    void showTheWindow()
    {
        asTheWindow ([&]
        {
            editor.reset (dynamic_cast<VorlanAudioProcessorEditor*> (rig.processor.createEditor()));
            editor->setSize (VorlanAudioProcessorEditor::minWidth, VorlanAudioProcessorEditor::minHeight);
            editor->addToDesktop (0);
            editor->setVisible (true);
        });
    }

    void closeTheWindow()
    {
        asTheWindow ([&]
        {
            editor->removeFromDesktop();
            editor.reset();
        });
    }

    // A press and release where a user aims at the target, through the window's peer.
    void click (juce::Component& target)
    {
        PeerMouse mouse (*editor);
        const auto point = windowclick::centreOf (*editor, target).toFloat();
        ASSERT_TRUE (windowclick::isUnder (*editor, point.toInt(), &target));
        mouse.press (point);
        mouse.release (point);
    }

    //==============================================================================================
    // Transfers, cancelled part-way

    bool transferRuns() const { return receiving || transmitter != nullptr; }

    void startAReceive()
    {
        if (transferRuns() || dialog.open)
            return;

        const auto bank = pick (0, 3);
        receiving = true;
        awaited = { bank, 0 };
        asTheWindow ([&]
        {
            rig.state.beginTransfer (TransferOp::receiveBank, true);
            rig.state.sendRequest (0x05, bank, 0);
        });
        cancelAtMs = now() + pick (5, longestTransferMs);
    }

    // The answer a running receive awaits is stored, and the next slot asked for.
    void receivedSlot (int bank, int slot)
    {
        if (! receiving || std::make_pair (bank, slot) != awaited)
            return;

        account->received (bank, slot);
        awaited.second++;
    }

    void startATransmit()
    {
        if (transferRuns() || dialog.open)
            return;

        const auto bank = pick (0, 3);
        asTheWindow ([&]
        {
            rig.state.beginTransfer (TransferOp::transmitBank, false);
            transmitter = std::make_unique<BankTransmitter> (rig.state, bank, bank);
        });
        transmitted = std::make_pair (bank, 0);
        transmitFollowed = 0;
        transmitBeganMs = now();
        cancelAtMs = now() + pick (5, longestTransferMs);
    }

    // A transmit, looking at the dumps that reached the synthesizer since it last looked, sends the
    // edit buffer after the dump of the slot selected, where the selection reached the synthesizer
    // once the transmit had begun, and may have loaded the slot's old program.
    void followTheTransmittedSlots()
    {
        for (; transmitFollowed < transmitted->second; ++transmitFollowed)
        {
            const auto& plugin = account->plugin();

            if (std::make_pair (plugin.bank, plugin.program) == std::make_pair (transmitted->first, transmitFollowed)
                && selectionDueMs >= transmitBeganMs)
            {
                expectWindowDump (editBufferDump (plugin.editBuffer));
                account->send();
                windowTouchedTheEditBuffer();
            }
        }
    }

    // CANCEL ends either, as TransferRunner::finish does; a transmit runs on the window's timer.
    void advanceTransfers()
    {
        const auto cancelNow = now() >= cancelAtMs;

        if (transmitter != nullptr)
        {
            if (! cancelNow)
                followTheTransmittedSlots();

            asTheWindow ([&]
            {
                if (cancelNow || transmitter->advance() != BankTransmitter::Step::running)
                {
                    transmitter.reset();
                    rig.state.stopTransfer();
                }
            });
        }
        else if (receiving && cancelNow)
        {
            asTheWindow ([&] { rig.state.stopTransfer(); });
            receiving = false;
        }
    }

    //==============================================================================================
    // The end

    // The host lets go of its notes and the window of its keys, and the lock is free.
    void finishActions()
    {
        freeTheLock();
        ProcessorFixture::TimedMidi block;

        for (auto& [key, held] : hostHeld)
            if (held)
            {
                block.push_back ({ 0, { (juce::uint8) (0x90 | key.first), (juce::uint8) key.second, 0 } });
                held = false;
            }

        runHostBlock (block, {});

        for (const auto key : std::set<int> (windowHeld))
        {
            const Bytes bytes { 0x80, (juce::uint8) key, 0 };
            windowHanded (bytes, std::nullopt);
            rig.state.portControl->sendBytes (MidiOrigin::windowPlay, bytes.data(), 3);
        }

        windowHeld.clear();
    }

    // Steps on until everything handed over is due and out, the synthesizer has heard every host
    // message, key, wheel and dump of the window's, the transfers have ended, the synthesizer has
    // answered and the plug-in has taken its answers.
    void settleEverything()
    {
        const auto lastDueMs = now() + latency;

        for (int guard = 0; guard < 5000 && ! ::testing::Test::HasFatalFailure(); ++guard)
        {
            step (false);
            const auto cableFree = synth->heard.empty() || synth->heard.back().endMs <= now();

            if (now() > lastDueMs && cableFree && allHeard() && ! synth->answersPending() && ! transferRuns())
                return;

            skipToNextDue();
        }

        ADD_FAILURE() << "never settled";
    }

    bool allHeard() const
    {
        return hostHeardAt.size() == hostSent.size() && windowHeardAt.size() == windowSent.size() && windowDumpsOnTheirWay.empty();
    }

    // Nothing new is handed over now, so the clock may jump to just before the next host block,
    // knob's parameter message or message due, answer or cancel, or the moment the cable is free:
    // what else falls due meanwhile would have waited for the cable all the same.
    void skipToNextDue()
    {
        auto nextMs = now() + latency + 1.0;

        if (! synth->heard.empty() && synth->heard.back().endMs > now())
            nextMs = juce::jmin (nextMs, std::ceil (synth->heard.back().endMs));

        for (const auto& h : hostSent)
            if (h.wantedMs > now())
                nextMs = juce::jmin (nextMs, h.wantedMs);

        for (const auto dueMs : blocksDueMs)
            if (dueMs > now())
                nextMs = juce::jmin (nextMs, dueMs);

        if (const auto replyMs = synth->nextReplyMs())
            nextMs = juce::jmin (nextMs, std::ceil (*replyMs));

        if (transferRuns())
            nextMs = juce::jmin (nextMs, juce::jmax (now() + 1.0, cancelAtMs));

        if (windowHeardAt.size() < windowSent.size())
            nextMs = juce::jmin (nextMs, juce::jmax (now() + 1.0, earliestMs (windowSent[windowHeardAt.size()])));

        if (nextMs - 1.0 > now())
            rig.platform.now = (juce::uint32) (nextMs - 1.0);
    }

    // The processor tells the host on the message thread what loads changed; the host reads
    // again, after a block on its thread, what it was told.
    void tellTheHost()
    {
        const auto hostUpToDate = [this]
        {
            EXPECT_TRUE (audio.run ([this]
            {
                rig.run ({}, 48);
                host.readToldValues();
                host.readProgram();
            }));
            return parametersTheHostGotWrong().empty() && host.currentProgram() == account->plugin().hostProgram;
        };

        pumpUntil (hostUpToDate, "the host to be told every value");
    }

    //==============================================================================================
    // The checks: the synthesizer, the plug-in and the host against the test's account

    void check()
    {
        checkTheSynthesizer();
        checkThePlugin();
        checkTheHost();
        checkDumps();
        checkPlaying();
        checkNothingLost();
        checkHostLateness();
        checkWindowWaits();
        checkNoteLengths();
    }

    template <typename Item>
    static std::string listOf (const std::vector<Item>& items)
    {
        std::ostringstream out;
        for (size_t i = 0; i < items.size() && i < 12; ++i)
            out << (i > 0 ? ", " : "") << items[i];
        if (items.size() > 12)
            out << " and " << items.size() - 12 << " more";
        return out.str();
    }

    template <typename Held, typename Expected>
    static std::vector<int> differences (const Held& held, const Expected& expected, size_t count)
    {
        std::vector<int> differing;
        for (size_t i = 0; i < count; ++i)
            if ((int) held[i] != (int) expected[i])
                differing.push_back ((int) i);
        return differing;
    }

    void checkTheSynthesizer()
    {
        const auto& expected = account->synthesizer();
        EXPECT_EQ (std::make_pair (synth->bank, synth->program), std::make_pair (expected.bank, expected.program))
            << "the synthesizer's program";

        const auto parameters = differences (synth->editBuffer, expected.editBuffer, expected.editBuffer.size());
        EXPECT_TRUE (parameters.empty()) << "the synthesizer's edit buffer is not what the plug-in sent it, parameters " << listOf (parameters);

        std::vector<std::string> slots;
        for (size_t b = 0; b < 4; ++b)
            for (size_t s = 0; s < 128; ++s)
                if (synth->slots[b][s] != expected.slots[b][s])
                    slots.push_back (std::to_string (b) + ":" + std::to_string (s));

        EXPECT_TRUE (slots.empty()) << "the synthesizer's slots are not what the plug-in sent it: " << listOf (slots);
    }

    void checkThePlugin()
    {
        auto& state = rig.state;
        const auto& expected = account->plugin();
        const StateLock::ScopedLockType sl (state.stateLock);

        EXPECT_EQ (std::make_pair (state.currentBank.load(), state.currentProgram.load()), std::make_pair (expected.bank, expected.program))
            << "the plug-in's program";

        const auto parameters = differences (state.hostProgramStore->editBuffer, expected.editBuffer, expected.editBuffer.size());
        EXPECT_TRUE (parameters.empty()) << "the plug-in's edit buffer, bytes " << listOf (parameters);

        std::vector<std::string> slots;
        for (int b = 0; b < 4; ++b)
            for (int s = 0; s < 128; ++s)
                if (recordOf (state.programBanks[b]->getProgram (s)) != expected.banks[(size_t) b][(size_t) s])
                    slots.push_back (std::to_string (b) + ":" + std::to_string (s));

        EXPECT_TRUE (slots.empty()) << "the plug-in's slots " << listOf (slots);

        std::vector<int> hostSlots;
        for (int h = 0; h < 128; ++h)
            if (recordOf (state.hostProgramStore->getProgram (h)) != expected.hostSlots[(size_t) h])
                hostSlots.push_back (h);

        EXPECT_TRUE (hostSlots.empty()) << "the plug-in's host slots " << listOf (hostSlots);
        EXPECT_EQ (state.currentHostProgram.load(), expected.hostProgram) << "the plug-in's host program";
    }

    // The values the host holds, each on a step of its parameter, are the plug-in's.
    std::vector<int> parametersTheHostGotWrong() const
    {
        std::vector<int> wrong;
        const auto& expected = account->plugin().editBuffer;

        for (int i = 0; i < VorlanAudioProcessor::numHostParameters; ++i)
            if (const auto maximum = (float) rig.state.rangeMax[i]; maximum > 0.0f)
                if (std::abs (host.value (i) * maximum - (float) expected[(size_t) i]) > 0.01f)
                    wrong.push_back (i);

        return wrong;
    }

    void checkTheHost()
    {
        const auto wrong = parametersTheHostGotWrong();
        EXPECT_TRUE (wrong.empty()) << "the host holds other values than the plug-in, parameters " << listOf (wrong);
        EXPECT_EQ (host.currentProgram(), account->plugin().hostProgram) << "the host's current program";
    }

    // Each SEND and WRITE reached the synthesizer, once.
    void checkDumps()
    {
        EXPECT_TRUE (windowDumpsOnTheirWay.empty()) << windowDumpsOnTheirWay.size() << " of the window's dumps never reached the synthesizer";
    }

    // The controllers end on the value handed last, and every note has ended.
    void checkPlaying()
    {
        std::map<std::pair<int, int>, int> expected;
        std::vector<std::pair<std::uint64_t, Bytes>> handedInOrder;

        for (const auto& h : hostSent)
            handedInOrder.push_back ({ h.order, h.bytes });
        for (const auto& w : windowSent)
            handedInOrder.push_back ({ w.order, w.bytes });

        std::sort (handedInOrder.begin(), handedInOrder.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

        for (const auto& [order, b] : handedInOrder)
        {
            const auto kind = b[0] & 0xF0, channel = b[0] & 0x0F;

            if (kind == 0xB0)
                expected[{ channel, b[1] }] = b[2];
            else if (kind == 0xE0)
                expected[{ channel, ModelSynth::bendNumber }] = b[1] + 128 * b[2];
            else if (kind == 0xD0)
                expected[{ channel, ModelSynth::pressureNumber }] = b[1];
        }

        for (const auto& [key, value] : expected)
            EXPECT_EQ (synth->controllers[key], value) << "controller " << key.second << " of channel " << key.first;

        EXPECT_EQ (synth->soundingVoices(), 0) << "a note still sounds";
    }

    // An on-screen note sounds from its note-on to its note-off, at least as long as the key was
    // held from the moment the note could start. (Whether it ends another player's note of its key
    // early is a matter of the order the synthesizer heard them in, which the order checks judge.)
    void checkNoteLengths()
    {
        for (size_t off = 0; off < windowHeardAt.size(); ++off)
        {
            const auto& released = windowSent[off];

            if (! released.noteOn || *released.noteOn >= windowHeardAt.size())
                continue;

            const auto& pressed = windowSent[*released.noteOn];
            const auto& began = heardOf (windowHeardAt, *released.noteOn);
            const auto& ended = heardOf (windowHeardAt, off);
            const auto heldMs = released.handedMs - pressed.handedMs;
            const auto what = "the window note of key " + std::to_string (pressed.bytes[1]) + " held " + std::to_string (heldMs)
                              + " ms from " + std::to_string (pressed.handedMs) + " ms";

            EXPECT_LT (began.startMs, ended.startMs) << what << " ended before it began";
            EXPECT_GE (ended.startMs + 1.0, earliestMs (pressed) + heldMs) << what << " sounded " << ended.startMs - began.startMs << " ms";
        }
    }

    // Every host message and every key or wheel reached the synthesizer, each in the order handed.
    void checkNothingLost()
    {
        EXPECT_EQ (hostHeardAt.size(), hostSent.size()) << "host messages lost or out of the host's order";
        EXPECT_EQ (windowHeardAt.size(), windowSent.size()) << "window keys or wheels lost or out of their order";
    }

    const ModelSynth::Heard& heardOf (const std::vector<size_t>& heardAt, size_t i) const { return synth->heard[heardAt[i]]; }

    // No host message starts later beyond its time than the messages on the cable before it, of
    // which at most one is long; a host controller goes after the wheel's handed before it, and
    // what the host hands after it after it.
    void checkHostLateness()
    {
        for (size_t i = 0; i < hostHeardAt.size(); ++i)
        {
            const auto& sent = hostSent[i];
            auto dueMs = juce::jmax (sent.wantedMs, i > 0 ? heardOf (hostHeardAt, i - 1).takenMs : 0.0);

            if (sent.followsWindowDumps > 0 && sent.followsWindowDumps <= windowDumpEndsMs.size())
                dueMs = juce::jmax (dueMs, windowDumpEndsMs[sent.followsWindowDumps - 1]);

            if (sent.followsWindow && *sent.followsWindow < windowHeardAt.size())
            {
                EXPECT_GT (hostHeardAt[i], windowHeardAt[*sent.followsWindow])
                    << "host message " << i << " (" << juce::String::toHexString (sent.bytes.data(), 3) << ") handed at "
                    << sent.handedMs << " ms overtook the wheel's message it follows";
                dueMs = juce::jmax (dueMs, heardOf (windowHeardAt, *sent.followsWindow).takenMs);
            }

            expectNoNeedlessWait (heardOf (hostHeardAt, i), dueMs, "host message " + std::to_string (i));
        }
    }

    // Keys and wheels go after the host message they follow, and wait only for it, the window's
    // selection and the key or wheel before them, and then only for the cable.
    void checkWindowWaits()
    {
        auto previousTakenMs = 0.0;

        for (size_t i = 0; i < windowHeardAt.size(); ++i)
        {
            const auto& w = windowSent[i];

            if (w.follows && *w.follows < hostHeardAt.size())
            {
                EXPECT_GT (windowHeardAt[i], hostHeardAt[*w.follows])
                    << "window message " << i << " (" << juce::String::toHexString (w.bytes.data(), 3) << ") handed at "
                    << w.handedMs << " ms overtook the host's message it follows";
            }

            const auto& heard = heardOf (windowHeardAt, i);
            expectNoNeedlessWait (heard, juce::jmax (previousTakenMs, mayGoMs (w)), "window message " + std::to_string (i));
            previousTakenMs = heard.takenMs;
        }
    }

    // When a key or wheel may go at the earliest: once played, once the host's message it follows
    // is due, and a note-off as much later as its note-on could have been.
    double earliestMs (const WindowMessage& w) const
    {
        auto ms = w.handedMs;

        if (w.follows)
            ms = juce::jmax (ms, hostSent[*w.follows].handedMs + latency);

        if (w.noteOn)
            ms = juce::jmax (ms, w.handedMs + earliestMs (windowSent[*w.noteOn]) - windowSent[*w.noteOn].handedMs);

        return ms;
    }

    // When a key or wheel may go at the latest: once played, once the host's message it follows
    // and the window's selection before it went, and a note-off as much later as its note-on
    // started on the cable.
    double mayGoMs (const WindowMessage& w) const
    {
        auto ms = w.handedMs;

        if (w.follows && *w.follows < hostHeardAt.size())
            ms = juce::jmax (ms, heardOf (hostHeardAt, *w.follows).takenMs);

        if (w.afterRow && *w.afterRow < selectionsTakenMs.size())
            ms = juce::jmax (ms, selectionsTakenMs[*w.afterRow]);

        if (w.noteOn && *w.noteOn < windowHeardAt.size())
            ms = juce::jmax (ms, w.handedMs + heardOf (windowHeardAt, *w.noteOn).startMs - windowSent[*w.noteOn].handedMs);

        return ms;
    }

    bool isHostsOwn (const Bytes& b) const
    {
        return ((b[0] & 0xF0) == 0x90 && b[2] != rig.state.keyboardVelocity) || ((b[0] & 0xF0) == 0xB0 && b[2] % 2 == 1);
    }

    void expectNoNeedlessWait (const ModelSynth::Heard& message, double dueMs, const std::string& what)
    {
        // The wait is justified by what the cable carried from one long message's time before it.
        const auto fromMs = dueMs - longestWindowMessageMs;
        auto busyMs = 0.0;
        auto longOnes = 0;

        for (const auto& other : synth->heard)
        {
            if (&other == &message || other.startMs < fromMs || other.startMs >= message.startMs)
                continue;

            busyMs += MidiCable::wireTimeMs ((int) other.bytes.size());
            longOnes += isLong (other.bytes) && other.startMs >= dueMs ? 1 : 0;
        }

        EXPECT_LE (message.startMs - dueMs, busyMs + 1.0)
            << what << " (" << juce::String::toHexString (message.bytes.data(), juce::jmin (3, (int) message.bytes.size()))
            << ") waited on a free cable";
        EXPECT_LE (longOnes, 1) << what << " was overtaken by " << longOnes << " long messages";
    }

    std::mt19937 rng;
    const std::set<Path> on;
    const int latency;
    PacedHost rig;
    HostAudioThread audio;
    ListeningHost host { rig.processor };
    StateLockHolder holder { rig.state.stateLock };
    std::unique_ptr<ModelSynth> synth;
    std::unique_ptr<CrossingAccount> account;
    std::unique_ptr<VorlanAudioProcessorEditor> editor;
    HostSlotDialogSeen dialog;
    double density = 0.0;

    std::array<Records, 4> startingBanks {};
    Records startingHostSlots {}, savedHostSlots {};
    Record savedEditBuffer {}, chunkRecord {};
    juce::MemoryBlock savedState, savedChunk;
    int savedHostProgram = 0;

    double letGoAtMs = 0.0, cancelAtMs = 0.0;
    size_t heldFrom = 0, blocksHeldFrom = 0;   // the first host message and block handed while the holder holds the lock
    // When each host block is due, for what it hands besides its playing, and each knob's parameter
    // message, which goes out as the host's.
    std::vector<double> blocksDueMs;

    std::map<std::pair<int, int>, bool> hostHeld;
    std::set<int> windowHeld;
    std::vector<HostMessage> hostSent;
    std::vector<WindowMessage> windowSent;
    std::uint64_t handed = 0;
    std::map<int, size_t> pressedKeys;              // the window's latest note-on of each key
    std::vector<Bytes> windowDumps;                 // SEND's and WRITE's, as framed
    std::deque<WindowDump> windowDumpsOnTheirWay;   // not heard yet
    std::vector<double> windowDumpEndsMs;           // when each was out
    size_t windowDumpsBeforeTouch = 0, hostFollowsWindowDumps = 0;
    std::vector<size_t> hostHeardAt, windowHeardAt; // where the synthesizer heard each so far

    bool hostProgramWaits = false;                  // the host chose a program while the holder held the lock
    std::vector<double> selectionsTakenMs;          // when the sender took each program change
    size_t selectionsHanded = 0;                    // selections that sent a program change
    std::optional<size_t> lastRow;                  // the window's latest of them
    double selectionDueMs = 0.0;                    // when the latest of them is due
    bool selectionWaitsForTheLock = false;          // and that it is the host's, waiting for the holder
    int transmitFollowed = 0;                       // the transmit's dumps it has looked at since they went
    double transmitBeganMs = 0.0;
    bool receiving = false;
    std::pair<int, int> awaited;                    // the slot the running receive asked for last
    std::unique_ptr<BankTransmitter> transmitter;
    std::optional<std::pair<int, int>> transmitted; // the transmit's bank and its next slot
    std::optional<std::pair<int, int>> lastWritten; // the bank and slot of the window's latest WRITE
};

constexpr int shards = 16, seedsPerShard = 125;

// One of the shards, which CTest names by what it prints (Seeds1To125).
struct Shard
{
    int index;
};

void PrintTo (const Shard& shard, std::ostream* out)
{
    const auto first = 1 + shard.index * seedsPerShard;
    *out << "Seeds" << first << "To" << first + seedsPerShard - 1;
}

std::vector<Shard> allShards()
{
    std::vector<Shard> all;
    for (int index = 0; index < shards; ++index)
        all.push_back ({ index });
    return all;
}

// The first seed of a shard and how many it runs: its run of seeds 1 to 2000, or its share of a
// soak's, from a seed the clock picks.
std::pair<unsigned, int> seedsOf (Shard shard)
{
    const auto* soak = std::getenv ("VORLAN_CROSSING_SOAK");
    if (soak == nullptr)
        return { 1u + (unsigned) (shard.index * seedsPerShard), seedsPerShard };

    const auto total = juce::jmax (1, std::atoi (soak));
    return { (unsigned) std::chrono::steady_clock::now().time_since_epoch().count(),
             total / shards + (shard.index < total % shards ? 1 : 0) };
}

void runSeed (unsigned seed, const std::set<Path>& paths)
{
    SCOPED_TRACE ("seed " + std::to_string (seed) + " (rerun alone with VORLAN_CROSSING_SEED=" + std::to_string (seed) + ")");
    Crossing crossing (seed, paths);
    crossing.run();
}
} // namespace

struct CrossingPaths : ::testing::TestWithParam<Shard>
{
};

TEST_P (CrossingPaths, TheSynthesizerEndsWithWhatEveryoneShows)
{
    const auto paths = pathsOn();
    const auto shard = GetParam();

    if (const auto* one = std::getenv ("VORLAN_CROSSING_SEED"))
    {
        if (shard.index != 0)
            GTEST_SKIP() << "VORLAN_CROSSING_SEED runs in the first shard";

        runSeed ((unsigned) std::strtoul (one, nullptr, 10), paths);
        return;
    }

    const auto [first, count] = seedsOf (shard);
    int failed = 0;

    for (int i = 0; i < count && failed < 5; ++i)
    {
        const auto seed = first + (unsigned) i;
        const auto* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
        const auto failuresBefore = result->total_part_count();
        runSeed (seed, paths);

        if (result->total_part_count() != failuresBefore)
            ++failed;
    }
}

INSTANTIATE_TEST_SUITE_P (Shards, CrossingPaths, ::testing::ValuesIn (allShards()));

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
