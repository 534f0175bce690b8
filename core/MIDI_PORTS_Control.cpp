#include "core/MIDI_PORTS_Control.h"

#include "core/AtomicMax.h"
#include "core/CableOrder.h"
#include "core/TimedMidiSender.h"

#include <thread>

namespace
{
// Any thread: a time no earlier than wantedMs or the end of what was claimed on the chain before,
// whose end then moves on to it plus spanMs. Retried only when another sender moved the end on.
double claimOn (std::atomic<double>& chainEnd, double wantedMs, double spanMs)
{
    auto last = chainEnd.load();

    for (;;)
    {
        const auto timeMs = juce::jmax (wantedMs, last);

        if (chainEnd.compare_exchange_weak (last, timeMs + spanMs))
            return timeMs;
    }
}
} // namespace

MIDI_PORTS_Control::MIDI_PORTS_Control (MidiBackend& backendToUse, const Platform& clockToUse)
    : backend (backendToUse), clock (clockToUse)
{
    // The longest message a MidiBuffer holds, with its time and size fields.
    scratch.ensureSize (TimedMidiSender::maxMessageSize + 8);
}

MIDI_PORTS_Control::~MIDI_PORTS_Control()
{
    closeInput();

    closeOutput();

    inputs.clear();
    outputs.clear();
}

void MIDI_PORTS_Control::timerCallback()
{
    stopTimer();
}

//==================================================================================================
void MIDI_PORTS_Control::updateDeviceList (bool isInput)
{
    const auto devices = backend.availableDevices (isInput);
    auto& entries = isInput ? inputs : outputs;

    const auto sameAsBefore = [&]
    {
        if (devices.size() != entries.size())
            return false;

        for (int i = 0; i < devices.size(); ++i)
            if (devices[i].name != entries[i]->name || devices[i].identifier != entries[i]->identifier)
                return false;

        return true;
    };

    if (sameAsBefore())
        return;

    juce::ReferenceCountedArray<MidiDeviceListEntry> fresh;

    for (const auto& device : devices)
    {
        MidiDeviceListEntry::Ptr found;

        for (auto* entry : entries)
        {
            if (entry->name == device.name && entry->identifier == device.identifier)
            {
                found = entry;
                break;
            }
        }

        fresh.add (found != nullptr ? found : MidiDeviceListEntry::Ptr (new MidiDeviceListEntry (device)));
    }

    // The selection follows its entry; a selected device that went away is closed here, before
    // its entry (and the device with it) is destroyed.
    auto& selected = isInput ? selectedInput : selectedOutput;

    if (selected >= 0)
    {
        const auto moved = fresh.indexOf (entries[selected]);

        if (moved < 0 && isInput)
            closeInput();
        else if (moved < 0)
            closeOutput();
        else
            selected = moved;
    }

    // An output still open in an entry that goes is closed here too, so that what it drops is told.
    for (auto* entry : entries)
        if (! isInput && ! fresh.contains (entry))
            closeEntryOutput (*entry);

    entries.swapWith (fresh);
}

void MIDI_PORTS_Control::closeInput()
{
    // Every entry, not only the selected one: no input may go on delivering unseen.
    for (auto* entry : inputs)
    {
        if (entry->openInput != nullptr)
        {
            entry->openInput->stop();
            entry->openInput.reset();
        }
    }

    inputOpen = false;
    selectedInput = -1;
}

void MIDI_PORTS_Control::closeOutput()
{
    const auto served = generation.load();

    // Senders lose the handle before the device goes.
    setSendingOutput (nullptr);

    if (auto* entry = outputs[selectedOutput].get())
        closeEntryOutput (*entry, served);

    selectedOutput = -1;
}

void MIDI_PORTS_Control::closeEntryOutput (MidiDeviceListEntry& entry, std::optional<int> generationItServed)
{
    // Closing ends the notes the synthesizer still holds through it; what it drops is told, but for
    // a transmit's dumps, whose transmit tells what it sent.
    if (entry.openOutput != nullptr)
    {
        entry.openOutput->withdrawTracked();
        droppedMessages += entry.openOutput->close();

        if (generationItServed.has_value())
            lastClosed = std::make_pair (*generationItServed, entry.openOutput->departures());
    }

    entry.openOutput.reset();
}

std::optional<MidiCable::Departures> MIDI_PORTS_Control::departuresAtClose (int outputGeneration) const
{
    if (lastClosed.has_value() && lastClosed->first == outputGeneration)
        return lastClosed->second;

    return std::nullopt;
}

void MIDI_PORTS_Control::openInput (int index, juce::MidiInputCallback& callback)
{
    // One input at a time, and the old device goes first: a system may not open a device twice.
    closeInput();

    if (! juce::isPositiveAndBelow (index, inputs.size()))
        return;

    auto* entry = inputs[index].get();
    entry->openInput = backend.openInput (entry->identifier, callback);

    if (entry->openInput != nullptr)
    {
        inputOpen = true;
        entry->openInput->start();
        selectedInput = index;
    }
}

void MIDI_PORTS_Control::openOutput (int index)
{
    selectedOutput = -1;
    setSendingOutput (nullptr);

    if (! juce::isPositiveAndBelow (index, outputs.size()))
        return;

    auto* entry = outputs[index].get();
    closeEntryOutput (*entry);
    entry->openOutput = backend.openOutput (entry->identifier);

    if (entry->openOutput != nullptr)
    {
        setSendingOutput (entry->openOutput.get());
        selectedOutput = index;
    }
}

void MIDI_PORTS_Control::setSendingOutput (MidiBackend::Output* output)
{
    sendingOutput = output;
    outputOpen = output != nullptr;
    ++generation;

    // A sender holds the handle for one copy into the output's queue.
    while (sendersInside > 0)
        std::this_thread::yield();
}

template <typename Send>
void MIDI_PORTS_Control::sendThroughOutput (Send&& send)
{
    // Counted in before the handle is read, so a change made meanwhile waits for this sender.
    ++sendersInside;

    if (auto* output = sendingOutput.load())
        send (*output);

    --sendersInside;
}

//==================================================================================================
void MIDI_PORTS_Control::sendController (MidiOrigin origin, int channel, int controller, int value)
{
    sendControllerAt (origin, channel, controller, value, clock.millisecondCounter());
}

void MIDI_PORTS_Control::sendControllerAt (MidiOrigin origin, int channel, int controller, int value, double timeMs)
{
    if ((unsigned int) channel > 16 || ! outputOpen)
        return;

    const juce::uint8 message[] { (juce::uint8) (0xB0 + (channel > 0 ? channel - 1 : 0)),
                                  (juce::uint8) (controller & 0x7F), (juce::uint8) (value & 0x7F) };
    sendMessageAt (origin, message, 3, timeMs);
}

void MIDI_PORTS_Control::sendBytes (MidiOrigin origin, const void* data, int size)
{
    if (! outputOpen || data == nullptr || size <= 0)
        return;

    // Longer bytes would overflow the buffer's 16-bit entry size.
    if (size > TimedMidiSender::maxMessageSize)
    {
        ++droppedMessages;
        return;
    }

    const juce::ScopedLock sl (scratchLock);

    // The buffer keeps the first whole message of the bytes, as it would for any sender.
    scratch.clear();
    scratch.addEvent (data, size, 0);

    if (! scratch.isEmpty())
        sendBlock (origin, scratch, clock.millisecondCounter(), 1000.0);
}

void MIDI_PORTS_Control::sendBlock (MidiOrigin origin, const juce::MidiBuffer& buffer, double startMs, double samplesPerSecond)
{
    if (buffer.isEmpty() || samplesPerSecond <= 0.0)
        return;

    sendThroughOutput ([&] (MidiBackend::Output& output)
    {
        const auto msPerSample = 1000.0 / samplesPerSecond;
        const auto firstMs = startMs + msPerSample * buffer.getFirstEventTime();
        const auto spanMs = msPerSample * (buffer.getLastEventTime() - buffer.getFirstEventTime());
        const auto orderedFirstMs = claimSendTime (origin, afterWhatItPlaysBehind (origin, buffer, firstMs, msPerSample), spanMs);
        const auto delayMs = orderedFirstMs - firstMs;
        droppedMessages += output.sendBlockOfMessages (buffer, startMs + delayMs, samplesPerSecond, origin, delayMs);
        noteHostMessages (origin, buffer, orderedFirstMs, msPerSample);

        for (const auto metadata : buffer)
        {
            noteWindowKind (origin, metadata.data, metadata.numBytes, orderedFirstMs + spanMs);
            noteOnScreen (origin, metadata.data, metadata.numBytes,
                          orderedFirstMs + msPerSample * (metadata.samplePosition - buffer.getFirstEventTime()));
        }
    });
}

void MIDI_PORTS_Control::sendClockBlock (const juce::MidiBuffer& buffer, double startMs, double samplesPerSecond)
{
    if (buffer.isEmpty() || samplesPerSecond <= 0.0)
        return;

    sendThroughOutput ([&] (MidiBackend::Output& output)
                       { droppedMessages += output.sendBlockOfMessages (buffer, startMs, samplesPerSecond, MidiOrigin::clock, 0.0); });
}

void MIDI_PORTS_Control::sendMessageAt (MidiOrigin origin, const juce::uint8* data, int size, double timeMs)
{
    if (data == nullptr || size <= 0)
        return;

    sendThroughOutput ([&] (MidiBackend::Output& output)
                       {
                           const auto wantedMs = onScreenPlayTimes.earliest (origin, data, size, timeMs);
                           const auto orderedMs = claimSendTime (origin, wantedMs, 0.0);

                           noteWindowKind (origin, data, size, orderedMs);
                           noteOnScreen (origin, data, size, orderedMs);

                           if (! output.sendMessageAt (data, size, orderedMs, origin, orderedMs - timeMs))
                               ++droppedMessages;
                           else if (CableOrder::isHost (origin))
                               onScreenPlayTimes.noteHosts (data, size, orderedMs);
                       });
}

bool MIDI_PORTS_Control::sendTrackedAt (MidiOrigin origin, const juce::uint8* data, int size, double timeMs)
{
    bool queued = false;

    if (data != nullptr && size > 0)
        sendThroughOutput ([&] (MidiBackend::Output& output)
                           { queued = output.sendTrackedAt (data, size, claimSendTime (origin, timeMs, 0.0)); });

    return queued;
}

MidiCable::Departures MIDI_PORTS_Control::departures()
{
    MidiCable::Departures found;
    sendThroughOutput ([&] (MidiBackend::Output& output) { found = output.departures(); });
    return found;
}

void MIDI_PORTS_Control::withdrawTracked()
{
    sendThroughOutput ([] (MidiBackend::Output& output) { output.withdrawTracked(); });
}

double MIDI_PORTS_Control::afterWhatItPlaysBehind (MidiOrigin origin, const juce::MidiBuffer& buffer, double firstMs,
                                                   double msPerSample) const
{
    auto earliestMs = firstMs;

    for (const auto metadata : buffer)
    {
        const auto offsetMs = msPerSample * (metadata.samplePosition - buffer.getFirstEventTime());
        earliestMs = juce::jmax (earliestMs, onScreenPlayTimes.earliest (origin, metadata.data, metadata.numBytes, firstMs + offsetMs)
                                                 - offsetMs);
    }

    return earliestMs;
}

void MIDI_PORTS_Control::noteOnScreen (MidiOrigin origin, const juce::uint8* data, int size, double timeMs)
{
    if (origin == MidiOrigin::windowPlay)
        onScreenPlayTimes.noteOnScreen (data, size, timeMs);
}

void MIDI_PORTS_Control::noteWindowKind (MidiOrigin origin, const juce::uint8* data, int size, double timeMs)
{
    if (const auto kind = CableOrder::windowKindOf (origin, data, size); kind >= 0)
        raiseTo (windowKindEnds[(size_t) kind], timeMs);
}

void MIDI_PORTS_Control::noteHostMessages (MidiOrigin origin, const juce::MidiBuffer& buffer, double firstMs,
                                           double msPerSample)
{
    if (CableOrder::isHost (origin))
        for (const auto metadata : buffer)
            onScreenPlayTimes.noteHosts (metadata.data, metadata.numBytes,
                                         firstMs + msPerSample * (metadata.samplePosition - buffer.getFirstEventTime()));
}

double MIDI_PORTS_Control::claimSendTime (MidiOrigin origin, double wantedMs, double spanMs)
{
    // Timed no earlier than the end of what it follows, so that where the host's latency delay puts
    // that ahead, it waits on the clock too; the sending thread holds it for what leaves late. A
    // selection or parameter message is claimed where the plug-in acts on it, under the state's
    // lock, so whatever the window sends after reading the selection sees its end.
    auto earliestMs = wantedMs;

    for (size_t i = 0; i < chainEnds.size(); ++i)
        if (i != (size_t) origin && CableOrder::followsAll (origin, (MidiOrigin) i))
            earliestMs = juce::jmax (earliestMs, chainEnds[i].load());

    // A transfer and the host's selections follow the window's slot dumps (WRITE), however late those
    // wait to go, and the on-screen keys and wheels the window's selections.
    for (int kind = 0; kind < CableOrder::numWindowKinds; ++kind)
        if (CableOrder::followsWindowKind (origin, (CableOrder::WindowKind) kind))
            earliestMs = juce::jmax (earliestMs, windowKindEnds[(size_t) kind].load());

    return claimOn (chainEnds[(size_t) origin], earliestMs, spanMs);
}
