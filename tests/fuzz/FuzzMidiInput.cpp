// Whatever the synthesizer's port delivers, in whatever fragments and order, while bank transfers
// start and stop around it: the controller state's handlers never read or write out of bounds,
// the banks keep their shape, the selection stays a real slot, the assembly buffer stays bounded,
// and a transfer posts at most one done.
#include "core/MidiCntrState.h"
#include "model/ProgramRecord.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakePorts.h"
#include "tests/support/FakeSynth.h"
#include "tests/support/RecordingListener.h"

#include <cstdlib>

namespace
{
// The input, read a byte at a time; zeros once it is used up.
class Reader
{
public:
    Reader (const uint8_t* d, size_t n) : data (d), size (n) {}

    bool more() const   { return at < size; }
    int next()          { return at < size ? data[at++] : 0; }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

// The messages the synthesizer sends, by command and whole length: each is built with a valid
// header and frame and the rest taken from the input, so the fuzzer reaches the handlers.
struct Shape { juce::uint8 command; int length; };
constexpr Shape shapes[] { { 0x01, 9 },   { 0x08, 9 },   { 0x02, 228 }, { 0x02, 226 }, { 0x03, 228 },
                           { 0x03, 226 }, { 0x0A, 228 }, { 0x0A, 226 }, { 0x0F, 26 },  { 0x11, 24 },
                           { 0x22, 100 }, { 0x22, 98 },  { 0x37, 100 }, { 0x37, 98 } };

void require (bool condition)
{
    if (! condition)
        std::abort();
}

// No settings folder: nothing is read from or written to disk.
FakePlatform& withoutFolder (FakePlatform& platform)
{
    platform.folder = juce::File();
    return platform;
}

// The controller state with its first fake port open both ways, a synthesizer on it and the
// user interface's listener. Made once (it takes milliseconds); every input starts with no
// transfer, nothing queued and the first slot selected. What the banks hold stays: no handler
// decides by it.
struct Rig
{
    Rig() { openFakePorts (state, platform, true); }

    void reset()
    {
        stop();
        state.transferBook.clear();
        state.sysexBuffer.clearQuick();
        state.selectProgram (0, 0, false, false);
        events.take();
        state.hostQueue->take();
        {
            const StateLock::ScopedLockType sl (state.stateLock);
            state.hostMidiBuffer.clear();
        }
        platform.midi.takeSent ("id1");
        synth.forgetPending();
        donesSinceStart = 0;
    }

    void deliver (const juce::uint8* bytes, int size)
    {
        state.handleIncomingMidiMessage (nullptr, juce::MidiMessage (bytes, size));
    }

    // Start and cancel come from the message thread, which has taken the events posted before,
    // and a transfer starts only when none runs.
    void startReceive (Reader& in)
    {
        static constexpr int requests[] { 0x05, 0x10, 0x21 };
        const auto allBanks = (in.next() & 1) != 0;
        const auto request = requests[in.next() % 3];
        const auto bank = in.next() % 4, slot = in.next() % 128;
        takeEvents();

        if (state.transferBusy)
            return;

        state.transferBusy = true;
        state.transferOp = allBanks ? 7 : 0;
        state.transferToBanks = true;
        state.sendRequest (request, bank, slot);
        donesSinceStart = 0;
    }

    void cancel()
    {
        takeEvents();
        stop();
    }

    void stop() { state.stopTransfer(); }

    // A channel or system message as a driver hands it over: a status byte and 7-bit data.
    void shortMessage (Reader& in)
    {
        auto status = in.next() | 0x80;
        if (status == 0xF0 || status == 0xF7)
            status = 0xF8;

        juce::uint8 bytes[3] { (juce::uint8) status, 0, 0 };
        const auto length = juce::MidiMessage::getMessageLengthFromFirstByte ((juce::uint8) status);
        for (int i = 1; i < length; ++i)
            bytes[i] = (juce::uint8) (in.next() & 0x7F);
        deliver (bytes, length);
    }

    // Raw bytes in one packet, as a driver that delivers system-exclusive in pieces would.
    void fragment (Reader& in)
    {
        juce::uint8 bytes[64];
        const auto length = 1 + in.next() % 64;
        for (int i = 0; i < length; ++i)
            bytes[i] = (juce::uint8) in.next();
        deliver (bytes, length);
    }

    void shapedMessage (Reader& in)
    {
        const auto& shape = shapes[(size_t) in.next() % std::size (shapes)];
        std::vector<juce::uint8> body ((size_t) shape.length - 5);
        body[0] = shape.command;
        for (size_t i = 1; i < body.size(); ++i)
            body[i] = (juce::uint8) (in.next() & 0x7F);

        const auto message = SysexProtocol::frame (body.data(), body.size());
        deliver (message.getRawDataPointer(), message.size());
    }

    // What the user interface does with the events: a done ends the transfer.
    void takeEvents()
    {
        for (auto code : events.take())
            if (MidiCntrEvent::kindOf (code) == MidiCntrEvent::kindOf (MidiCntrEvent::transferDone))
            {
                require (++donesSinceStart == 1);
                stop();
            }
    }

    // After every step.
    void checkSelectionAndAssembly() const
    {
        require (juce::isPositiveAndBelow ((int) state.currentBank, 4));
        require (juce::isPositiveAndBelow ((int) state.currentProgram, 128));
        require (state.sysexBuffer.size() <= SysexProtocol::longestMessage);
    }

    // After the whole input.
    void checkBanks() const
    {
        require (state.hostProgramStore->editBuffer.size() == ProgramRecord::size);

        for (auto* bank : state.programBanks)
        {
            require (bank->data.size() == ProgramRecord::size * 128);

            for (int slot = 0; slot < 128; ++slot)
                require (bank->getProgramName (slot).length() <= 16);
        }
    }

    FakePlatform platform;
    MidiCntrState state { withoutFolder (platform) };
    RecordingStateListener events { state };
    FakeSynth synth { platform.midi, "id1" };
    int donesSinceStart = 0;
};

// Both live until the process ends: the framework's own statics go first at exit.
juce::ScopedJuceInitialiser_GUI* framework = nullptr;
Rig* rig = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    framework = new juce::ScopedJuceInitialiser_GUI();
    rig = new Rig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    Reader in (data, juce::jmin (size, (size_t) 1 << 16));
    rig->reset();

    while (in.more())
    {
        switch (in.next() % 8)
        {
            case 0:  rig->startReceive (in);    break;
            case 1:  rig->cancel();             break;
            case 2:  rig->shortMessage (in);    break;
            case 3:  rig->fragment (in);        break;
            case 4:  rig->state.handlePartialSysexMessage (nullptr, nullptr, 0, 0.0); break;
            case 5:  rig->shapedMessage (in);   break;
            case 6:  rig->synth.pump (4 * in.next()); break;
            default: rig->takeEvents();         break;
        }

        rig->checkSelectionAndAssembly();
    }

    rig->takeEvents();
    rig->checkBanks();
    return 0;
}
