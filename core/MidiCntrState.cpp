#include "core/MidiCntrState.h"

#include "model/BankImage.h"
#include "model/FactorySets.h"
#include "model/PackedData.h"
#include "model/ParameterRanges.h"
#include "model/ProgramRecord.h"
#include "model/Syn_Program.h"

namespace
{
constexpr const char* programBankNames[] { "Program Bank A", "Program Bank B", "Program Bank C",
                                           "Program Bank D" };
}

MidiCntrState::MidiCntrState (Platform& platformToUse)
    : platform (platformToUse)
{
    initialise();
}

MidiCntrState::~MidiCntrState()
{
    // Nothing may arrive from the synthesizer while the rest is taken down.
    if (portControl != nullptr)
        portControl->closeInput();

    stopTimer();
    portControl.reset();
}

void MidiCntrState::initialise()
{
    buildParameterRanges();

    createBanks();
    fillBanksFromImage (FactorySets::image (1));

    hostProgramStore = std::make_unique<Bank_Program> ("Program Bank");
    hostProgramStore->initializeBank();

    valueQueue = std::make_unique<HandlerComp>();
    gestureEndQueue = std::make_unique<HandlerComp>();
    gestureBeginQueue = std::make_unique<HandlerComp>();

    gestureFlags.insertMultiple (0, 0, ParameterRanges::tableSize);

    // Room for what the host-bound paths append between two blocks, so appends rarely allocate.
    hostMidiBuffer.ensureSize (4096);
    portControl = std::make_unique<MIDI_PORTS_Control> (platform.midiBackend(), platform);
}

void MidiCntrState::buildParameterRanges()
{
    for (int i = 0; i < ParameterRanges::tableSize; ++i)
    {
        rangeMax.add (ParameterRanges::maximumOf (i));
        rangeTextType.add (ParameterRanges::textTypeOf (i));
    }
}

void MidiCntrState::createBanks()
{
    for (auto* bankName : programBankNames)
        programBanks.add (std::make_unique<Bank_Program> (bankName));

    for (auto* bankName : { "Combo Bank A", "Combo Bank B", "Combo Bank C" })
        comboBanks.add (std::make_unique<Bank_Combo> (bankName));

    programBankA = programBanks[0];
    programBankB = programBanks[1];
    programBankC = programBanks[2];
    programBankD = programBanks[3];
    comboBankA = comboBanks[0];
    comboBankB = comboBanks[1];
    comboBankC = comboBanks[2];
    waveBank = std::make_unique<WaveBank>();
}

void MidiCntrState::fillBanksFromImage (const juce::uint8* image)
{
    for (int b = 0; b < BankImage::numProgramBanks; ++b)
        programBanks[b]->loadFromImage (b, image);

    for (int c = 0; c < BankImage::numComboBanks; ++c)
        comboBanks[c]->loadFromImage (c, image);

    loadFactoryWaveshapes (*waveBank);
    waveBank->data.addArray (image + BankImage::userWaveshapesStart, BankImage::userWaveshapesSize);
}

//==================================================================================================
void MidiCntrState::setHostParameter (int index, int parameterValue)
{
    if (index < 0 || index >= ParameterRanges::tableSize)
        return;

    valueQueue->queueValue (index, (float) parameterValue / (float) rangeMax[index]);
}

void MidiCntrState::beginHostGesture (int index)
{
    {
        const juce::ScopedLock sl (gestureLock);

        if (index < 0 || index >= gestureFlags.size())
            return;

        if (gestureFlags[index] == 0)
        {
            gestureBeginQueue->queueGestureBegin (index);
            gestureFlags.set (index, 1);
            pendingGestures.add (index);
        }
    }

    startTimer (hostGestureTimeoutMs);
}

void MidiCntrState::timerCallback()
{
    juce::Array<int> ending;

    {
        const juce::ScopedLock sl (gestureLock);
        ending.swapWith (pendingGestures);
        stopTimer();

        for (auto index : ending)
            gestureFlags.set (index, 0);
    }

    for (auto index : ending)
        gestureEndQueue->queueGestureEnd (index);
}

//==================================================================================================
void MidiCntrState::postEvent (juce::uint32 code)
{
    const juce::ScopedLock sl (stateLock);

    // With no editor open nobody would ever take the codes; it refreshes fully when it opens.
    if (listeners.isEmpty())
        return;

    eventQueue.add (code);

    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->midiCntrStateChanged (this);
}

juce::Array<juce::uint32> MidiCntrState::takeEvents()
{
    juce::Array<juce::uint32> taken;
    const juce::ScopedLock sl (stateLock);
    taken.swapWith (eventQueue);
    return taken;
}

void MidiCntrState::addListener (MidiCntrStateListener* listener)
{
    const juce::ScopedLock sl (stateLock);
    listeners.addIfNotAlreadyThere (listener);
}

void MidiCntrState::removeListener (MidiCntrStateListener* listener)
{
    const juce::ScopedLock sl (stateLock);
    listeners.removeAllInstancesOf (listener);
}

void MidiCntrState::reloadEditBuffer()
{
    {
        const juce::ScopedLock sl (stateLock);
        hostProgramStore->setEditBuffer (hostProgramStore->getProgram (currentHostProgram));
    }

    postEvent (MidiCntrEvent::editBufferChanged);
}

//==================================================================================================
// MIDI link

namespace
{
constexpr int numSlots = 128;
constexpr int allBanksOp = 7;

// A channel message's status for a channel: the first for 0 or less, the last for 16 and more.
int statusFor (int kind, int channel)
{
    return kind + juce::jlimit (0, 15, channel - 1);
}

constexpr int latencyTable[3][6] { { 66, 62, 34, 32, 22, 20 },     // SMALL
                                   { 67, 64, 34, 31, 23, 20 },     // MEDIUM
                                   { 138, 128, 70, 64, 45, 40 } }; // LARGE
}

void MidiCntrState::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    const auto* raw = message.getRawData();
    const auto size = message.getRawDataSize();

    if (raw == nullptr || size <= 0)
        return;

    const int status = raw[0];
    const int kind = status & 0xF0;
    const int controller = size > 1 ? raw[1] : 0;

   #if VORLAN_MIDI_SYNC
    if (thruInToHost)
    {
        const auto kept = (kind == 0xB0 && (controller == 0 || controller == 32)) || kind == 0xC0
                          || status == 0xF0;

        if (! kept)
        {
            appendForHost (message);
            return;
        }
    }
   #endif

    if (kind == 0x80 || kind == 0x90 || kind == 0xE0)
        return;

    if (kind == 0xB0)
    {
        // A bank that does not exist selects nothing.
        if (controller == 32 && size > 2 && raw[2] < programBanks.size())
        {
            currentBank = raw[2];
            selectProgram (raw[2], currentProgram, false, true);
        }
        return;
    }

    if (kind == 0xC0)
    {
        if (size > 1)
        {
            currentProgram = raw[1];
            selectProgram (currentBank, raw[1], false, true);
        }
        return;
    }

    if (SysexProtocol::assemble (sysexBuffer, raw, size))
    {
        parseSysex (sysexBuffer.getRawDataPointer(), sysexBuffer.size());
        sysexBuffer.clearQuick();
    }
}

void MidiCntrState::handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int, double)
{
    if (sysexBuffer.isEmpty())
        return;

    parseSysex (sysexBuffer.getRawDataPointer(), sysexBuffer.size());
    sysexBuffer.clearQuick();
}

//==================================================================================================
void MidiCntrState::parseSysex (const juce::uint8* message, int length)
{
    const auto parsed = SysexProtocol::parse (message, length);

    if (! parsed)
        return;

    using Form = SysexProtocol::Message::Form;

    switch (parsed->form)
    {
        case Form::parameter:
            // The value comes back from the host through setParameter, which stores and posts it.
            beginHostGesture (parsed->index);
            setHostParameter (parsed->index, parsed->value);
            break;

        case Form::programSlot:
        case Form::programEditBuffer:
            handleProgramDump (*parsed);
            break;

        case Form::globals:     handleGlobals (*parsed);    break;
        case Form::name:        handleName (*parsed);       break;

        case Form::comboSlot:
        case Form::comboEditBuffer:
            handleComboDump (*parsed);
            break;
    }
}

void MidiCntrState::handleProgramDump (const SysexProtocol::Message& message)
{
    const auto secondForm = message.command == 0x0A;
    juce::Array<juce::uint8> data;

    if (secondForm)
    {
        Syn_Program program;
        program.unpackSysexData ({ message.packed, message.packedSize });
        data = program.data;
    }
    else
    {
        data = PackedData::unpack (message.packed, message.packedSize);
    }

    const auto b = message.bank, p = message.slot;

    if (message.form == SysexProtocol::Message::Form::programSlot)
    {
        if (transferToBanks)
        {
            {
                const juce::ScopedLock sl (stateLock);
                programBanks[b]->setProgram (p, data);
            }

            if (! transferBusy)
                return;

            postEvent (MidiCntrEvent::makeSlotReceived (b, p));

            if (p < numSlots - 1)
                sendRequest (0x05, b, p + 1);
            else if (! secondForm)
                sendRequest (0x10, b, 0);
            else if (transferOp == allBanksOp && b != 1)
                sendRequest (0x05, b + 1, 0);
            else
            {
                postEvent (MidiCntrEvent::dumpBankDone);
                postEvent (MidiCntrEvent::transferDone);
            }

            return;
        }

        currentBank = b;
        currentProgram = p;

        {
            const juce::ScopedLock sl (stateLock);
            programBanks[b]->setProgram (p, data);
        }

        postEvent (secondForm ? MidiCntrEvent::dumpBankDone : MidiCntrEvent::programStored);
    }

    {
        const juce::ScopedLock sl (stateLock);
        hostProgramStore->setEditBuffer (data);
    }

    postEvent (secondForm ? MidiCntrEvent::dumpEditBuffer : MidiCntrEvent::editBufferChanged);
}

void MidiCntrState::handleName (const SysexProtocol::Message& message)
{
    const auto b = message.bank, p = message.slot;
    const auto text = SysexProtocol::nameText (b, p, message.nameBytes);

    if (transferToBanks)
    {
        {
            const juce::ScopedLock sl (stateLock);
            programBanks[b]->setProgramName (p, text);
        }

        if (! transferBusy)
            return;

        postEvent (MidiCntrEvent::makeSlotReceived (b, p));

        if (p < numSlots - 1)
        {
            sendRequest (0x10, b, p + 1);
            return;
        }

        postEvent (MidiCntrEvent::namesDone);

        if (transferOp == allBanksOp && b != 3)
            sendRequest (0x05, b + 1, 0);
        else
            postEvent (MidiCntrEvent::transferDone);

        return;
    }

    {
        const juce::ScopedLock sl (stateLock);
        programBanks[currentBank]->setProgramName (p, text);
    }

    postEvent (MidiCntrEvent::namesDone);

    {
        const juce::ScopedLock sl (stateLock);
        const auto padded = text.substring (0, ProgramRecord::nameLength).paddedRight (' ', ProgramRecord::nameLength);
        auto& editBuffer = hostProgramStore->editBuffer;

        for (int j = 0; j < ProgramRecord::nameLength; ++j)
        {
            const auto code = (juce::uint8) Bank_Program::nameCharCode (padded.substring (j, j + 1));
            const auto at = ProgramRecord::nameOffset + j;

            if (at < editBuffer.size())
                editBuffer.set (at, code);
            else
                editBuffer.add (code);
        }
    }

    postEvent (MidiCntrEvent::editBufferNamed);
}

void MidiCntrState::handleComboDump (const SysexProtocol::Message& message)
{
    if (message.form == SysexProtocol::Message::Form::comboSlot)
    {
        const auto b = message.bank, p = message.slot;

        if (transferToBanks)
        {
            if (! transferBusy)
                return;

            postEvent (MidiCntrEvent::makeSlotReceived (b, p));

            if (p < numSlots - 1)
                sendRequest (0x21, b, p + 1);
            else if (transferOp == allBanksOp && b != 2)     // combo bank C is the last
                sendRequest (0x21, b + 1, 0);
            else
            {
                postEvent (MidiCntrEvent::comboBankDone);
                postEvent (MidiCntrEvent::transferDone);
            }

            return;
        }

        postEvent (MidiCntrEvent::comboBankDone);
    }

    postEvent (MidiCntrEvent::comboEditBuffer);
}

void MidiCntrState::handleGlobals (const SysexProtocol::Message& message)
{
    {
        const juce::ScopedLock sl (stateLock);

        while (GlobalValues.size() < (int) message.globals.size())
            GlobalValues.add (0);

        for (size_t i = 0; i < message.globals.size(); ++i)
            GlobalValues.set ((int) i, message.globals[i]);
    }

    postEvent (MidiCntrEvent::globalsReceived);
}

//==================================================================================================
void MidiCntrState::sendRequest (int command, int first, int second)
{
    if (portControl == nullptr || ! portControl->outputOpen)
        return;

    const auto bytes = SysexProtocol::request (command, first, second);

    if (! bytes.isEmpty())
        portControl->sendBytes (bytes.getRawDataPointer(), bytes.size());
}

void MidiCntrState::sendSysexBody (const juce::MemoryBlock& body)
{
    if (portControl == nullptr || ! portControl->outputOpen)
        return;

    const auto bytes = SysexProtocol::frame (body.getData(), body.getSize());
    portControl->sendBytes (bytes.getRawDataPointer(), bytes.size());
}

//==================================================================================================
void MidiCntrState::postNoteOffEvent (int channel, int note)
{
    if (juce::isPositiveAndBelow (note, 128))
        postEvent (MidiCntrEvent::makeChannelEvent (MidiCntrEvent::noteOff, channel, note));
}

void MidiCntrState::queueControllerForHost (int channel, int controller, int value)
{
    if (! juce::isPositiveAndNotGreaterThan (channel, 16))
        return;

    appendForHost (juce::MidiMessage (statusFor (0xB0, channel), controller & 0x7F, value & 0x7F));
}

void MidiCntrState::appendForHost (const juce::MidiMessage& message)
{
    const juce::ScopedLock sl (stateLock);
    const auto now = (int) platform.millisecondCounter();
    hostMidiBuffer.addEvent (message, now);

    if (now - 500 > 0)
        hostMidiBuffer.clear (0, now - 500);
}

void MidiCntrState::selectProgram (int bank, int program, bool toDevice, bool toHost)
{
    if (! juce::isPositiveAndBelow (bank, programBanks.size()))
        return;

    currentBank = bank;
    currentProgram = program;

    if (program >= 0)
    {
        const juce::ScopedLock sl (stateLock);
        hostProgramStore->setEditBuffer (programBanks[bank]->getProgram (program));
    }

    postEvent (MidiCntrEvent::editBufferChanged);

    const auto validProgram = juce::isPositiveAndBelow (program, numSlots);

    if (toHost)
    {
        queueControllerForHost (hostChannel, 32, bank);

        if (validProgram)
            appendForHost (juce::MidiMessage (statusFor (0xC0, hostChannel), program));
    }

    if (toDevice && portControl != nullptr)
    {
        portControl->sendController (deviceChannel, 32, bank);

        if (validProgram && portControl->outputOpen)
        {
            juce::MidiBuffer buffer;
            buffer.addEvent (juce::MidiMessage (statusFor (0xC0, deviceChannel), program & 0x7F), 0);
            portControl->sendBlock (buffer, platform.millisecondCounter(), 1000.0);
        }
    }
}

void MidiCntrState::storeProgramData (bool toBank, int bank, int slot, const juce::uint8* bytes, int length)
{
    const juce::Array<juce::uint8> data (bytes, bytes != nullptr ? juce::jmax (0, length) : 0);

    if (toBank)
    {
        if (juce::isPositiveAndBelow (bank, programBanks.size()) && juce::isPositiveAndBelow (slot, numSlots))
        {
            {
                const juce::ScopedLock sl (stateLock);
                programBanks[bank]->setProgram (slot, data);
            }

            postEvent (MidiCntrEvent::programStored);
        }
    }
    else
    {
        const juce::ScopedLock sl (stateLock);
        hostProgramStore->setEditBuffer (data);
    }

    postEvent (MidiCntrEvent::editBufferChanged);
}

//==================================================================================================
void MidiCntrState::openMidiDevice (bool isInput, int index)
{
    auto& names = isInput ? portControl->inputNames : portControl->outputNames;
    names.clear();

    for (const auto& device : portControl->backend.availableDevices (isInput))
        names.add (device.name);

    if (isInput)
        portControl->openInput (index, *this);
    else
        portControl->openOutput (index);
}

int MidiCntrState::latencyDelay() const
{
    const int preset = latencyPreset;
    const int rateIndex = sampleRateIndex;
    const auto rateKnown = juce::isPositiveAndBelow (rateIndex, 6);

    if (preset == userPreset)
        return userDelays[6];

    if (preset >= smallPreset && preset <= largePreset)
        return rateKnown ? latencyTable[preset - smallPreset][rateIndex] : 0;

    if (preset > 99)
        return 0;

    return rateKnown ? userDelays[(size_t) rateIndex].load() : 0;
}
