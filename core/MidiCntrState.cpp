#include "core/MidiCntrState.h"

#include "core/ProgramFiles.h"
#include "core/SettingsFile.h"
#include "model/BankImage.h"
#include "model/FactorySets.h"
#include "model/PackedData.h"
#include "model/ParameterRanges.h"
#include "model/ProgramRecord.h"
#include "model/Syn_Combo.h"
#include "model/Syn_Program.h"

namespace
{
constexpr const char* programBankNames[] { "Program Bank A", "Program Bank B", "Program Bank C",
                                           "Program Bank D" };

constexpr int numSpareSettingsSlots = 32;
constexpr int latencyMarkerSlot = 10;
constexpr int latencyMarker = 333;
constexpr int latencyPresetSlot = 17;
constexpr int clockSlot = 44;
constexpr int deviceChannelSlot = 42;
constexpr int thruInToHostSlot = 46;
constexpr int userDelaySlots[] { 11, 12, 13, 14, 15, 16, 18 };   // by sample-rate index, then USER
constexpr int maxUserDelayMs = 1000;                               // the delay slider's range
}

MidiCntrState::MidiCntrState (Platform& platformToUse)
    : platform (platformToUse), files (platformToUse)
{
    initialise();
}

MidiCntrState::~MidiCntrState()
{
    // Nothing may arrive from the synthesizer while the rest is taken down.
    if (portControl != nullptr)
        portControl->closeInput();

    loadOrSaveSettings (1);
    writeBankFile();

    stopTimer();
    portControl.reset();
}

void MidiCntrState::initialise()
{
    files.removeLeftoverTemporaries();
    loadOrSaveSettings (0);

    for (int i = 0; i < numSpareSettingsSlots; ++i)
        settings.add ("0");

    if (const auto channel = getSettingValue (deviceChannelSlot); channel >= 1 && channel <= 16)
    {
        deviceChannel = channel;
    }
    else
    {
        deviceChannel = 1;
        setSetting (deviceChannelSlot, "1");
    }

    buildParameterRanges();

    createBanks();
    readBankFile();

    hostProgramStore = std::make_unique<Bank_Program> ("Program Bank");
    hostProgramStore->initializeBank();

    hostQueue = std::make_unique<HandlerComp>();

    portControl = std::make_unique<MIDI_PORTS_Control> (platform.midiBackend(), platform);
    loadOrSavePorts (0);
    reopenSavedPort (false);

    clockSwitch = getSettingValue (clockSlot) == 1;
    thruInToHost = getSettingValue (thruInToHostSlot) == 1;
    thruHostToOut = true;
    hostIsLogic = platform.hostIsLogic() ? 1 : 0;
    resetLatencySlotsUnlessMarked();

    latencyPreset = hostIsLogic == 1 ? getSettingValue (latencyPresetSlot) : 0;

    for (size_t i = 0; i < userDelays.size(); ++i)
        userDelays[i] = juce::jlimit (0, maxUserDelayMs, getSettingValue (userDelaySlots[i]));

    gestureFlags.insertMultiple (0, 0, ParameterRanges::tableSize);
    pendingGestures.ensureStorageAllocated (ParameterRanges::tableSize);

    // Room for what the host-bound paths append between two blocks, so appends rarely allocate.
    hostMidiBuffer.ensureSize (4096);

    // Last: its callback may run at once and touches everything above.
    reopenSavedPort (true);
}

void MidiCntrState::reopenSavedPort (bool isInput)
{
    const auto saved = portNames[isInput ? 0 : 1];

    if (isInput)
        portControl->closeInput();

    // Names this short are never looked for.
    if (saved.length() < 3)
        return;

    const auto devices = portControl->backend.availableDevices (isInput);

    for (int position = 0; position < devices.size(); ++position)
    {
        if (devices[position].name == saved)
        {
            portControl->updateDeviceList (isInput);
            openMidiDevice (isInput, position);
            return;
        }
    }
}

void MidiCntrState::resetLatencySlotsUnlessMarked()
{
    if (getSettingValue (latencyMarkerSlot) == latencyMarker)
        return;

    setSetting (latencyMarkerSlot, juce::String (latencyMarker));

    for (auto slot : userDelaySlots)
        setSetting (slot, "0");

    setSetting (latencyPresetSlot, juce::String (mediumPreset));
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

    hostQueue->queueValue (index, (float) parameterValue / (float) rangeMax[index]);
}

void MidiCntrState::beginHostGesture (int index)
{
    {
        const juce::ScopedLock sl (gestureLock);

        if (index < 0 || index >= gestureFlags.size())
            return;

        if (gestureFlags[index] == 0)
        {
            hostQueue->queueGestureBegin (index);
            gestureFlags.set (index, 1);
            pendingGestures.add (index);
        }
    }

    startTimer (hostGestureTimeoutMs);
}

void MidiCntrState::timerCallback()
{
    // Each parameter is pending at most once: with this room the MIDI input thread never allocates.
    juce::Array<int> ending;
    ending.ensureStorageAllocated (ParameterRanges::tableSize);

    {
        const juce::ScopedLock sl (gestureLock);
        ending.swapWith (pendingGestures);
        stopTimer();

        for (auto index : ending)
            gestureFlags.set (index, 0);
    }

    for (auto index : ending)
        hostQueue->queueGestureEnd (index);
}

//==================================================================================================
void MidiCntrState::postEvent (juce::uint32 code)
{
    const StateLock::ScopedLockType sl (stateLock);

    // With no editor open nobody would ever take the codes; it refreshes fully when it opens.
    if (listeners.isEmpty())
        return;

    if (eventFifo.getFreeSpace() > 0)
        eventFifo.write (1).forEach ([this, code] (int index) { eventQueue[(size_t) index] = code; });
    else
        keepLostEvent (code);

    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->midiCntrStateChanged (this);
}

void MidiCntrState::keepLostEvent (juce::uint32 code)
{
    // What the window shows of a kind is its latest code, so a stalled message thread misses nothing.
    const auto kind = MidiCntrEvent::kindOf (code);

    if (kind == MidiCntrEvent::kindOf (MidiCntrEvent::parameterValue))
        keepLostEvent (MidiCntrEvent::editBufferChanged);
    else if (kind == MidiCntrEvent::kindOf (MidiCntrEvent::controller))
        lostEvents[lostKinds + ((code >> 7) & 0x7f)] = code;
    else
        lostEvents[(size_t) kind % lostKinds] = code;
}

juce::Array<juce::uint32> MidiCntrState::takeEvents()
{
    juce::Array<juce::uint32> taken;
    eventFifo.read (eventFifo.getNumReady()).forEach ([this, &taken] (int index)
                                                      { taken.add (eventQueue[(size_t) index]); });

    for (auto& lost : lostEvents)
        if (lost.load() != 0)
            taken.add (lost.exchange (0));

    return taken;
}

void MidiCntrState::addListener (MidiCntrStateListener* listener)
{
    const StateLock::ScopedLockType sl (stateLock);
    listeners.addIfNotAlreadyThere (listener);
}

void MidiCntrState::removeListener (MidiCntrStateListener* listener)
{
    const StateLock::ScopedLockType sl (stateLock);
    listeners.removeAllInstancesOf (listener);

    // A closed window's unread codes (a transfer's done among them) must not reach the next one.
    if (! listeners.isEmpty())
        return;

    eventFifo.reset();   // the writers hold the lock held here

    for (auto& lost : lostEvents)
        lost = 0;
}

void MidiCntrState::reloadEditBuffer()
{
    // The slot is read under the lock, after what the host left waiting chose it.
    const StateLock::ScopedLockType sl (stateLock);
    loadHostSlot (currentHostProgram);
}

void MidiCntrState::loadHostSlot (int slot)
{
    const StateLock::ScopedLockType sl (stateLock);
    loadEditBuffer (hostProgramStore->data, ProgramRecord::size * slot);
    postEvent (MidiCntrEvent::editBufferChanged);
}

void MidiCntrState::loadEditBuffer (const juce::Array<juce::uint8>& source, int start)
{
    const StateLock::ScopedLockType sl (stateLock);
    const auto& editBuffer = hostProgramStore->editBuffer;
    std::array<juce::uint8, PendingHostValues::numIndexes> before;

    for (int i = 0; i < PendingHostValues::numIndexes; ++i)
        before[(size_t) i] = ProgramRecord::readByte (editBuffer, i);

    hostProgramStore->setEditBufferFrom (source, start);
    ++editBufferLoads;

    for (int i = 0; i < PendingHostValues::numIndexes; ++i)
    {
        const auto value = ProgramRecord::readByte (editBuffer, i);

        if (value != before[(size_t) i])
        {
            pendingHostValues.mark (i);
            parameterEcho.remember (i, value);
        }
    }
}

MidiCntrState::EditBufferSnapshot MidiCntrState::snapshotEditBuffer() const
{
    const StateLock::ScopedLockType sl (stateLock);
    return { hostProgramStore->editBuffer, editBufferLoads };
}

juce::Array<juce::uint8> MidiCntrState::programNow (const EditBufferSnapshot& shown) const
{
    const StateLock::ScopedLockType sl (stateLock);
    return shown.program == editBufferLoads ? hostProgramStore->editBuffer : shown.record;
}

int MidiCntrState::beginHostProgramMode()
{
    const StateLock::ScopedLockType sl (stateLock);
    hostProgramMode = true;
    return currentHostProgram;
}

void MidiCntrState::endHostProgramMode()
{
    const StateLock::ScopedLockType sl (stateLock);
    hostProgramMode = false;
}

void MidiCntrState::endHostProgramModeStoringIn (int slot)
{
    {
        const StateLock::ScopedLockType sl (stateLock);
        hostProgramMode = false;

        if (! juce::isPositiveAndBelow (slot, ProgramRecord::slotsPerBank))
            return;

        hostProgramStore->storeEditBuffer (slot);
    }

    // Outside the lock: the host may ask for the names at once.
    if (onHostProgramsChanged)
        onHostProgramsChanged();
}

//==================================================================================================
juce::File MidiCntrState::getSettingsFile() const
{
    return files.settingsFile();
}

juce::File MidiCntrState::getPortFile() const
{
    return files.portFile();
}

juce::File MidiCntrState::getBankFile() const
{
    return files.bankFile();
}

void MidiCntrState::setDefaultSettings()
{
    settings = SettingsFile::defaultSlots();
}

juce::String MidiCntrState::getSetting (int slot) const
{
    return settings[slot];
}

void MidiCntrState::setSetting (int slot, const juce::String& value)
{
    if (slot < 0)
        return;

    if (slot < settings.size())
        settings.set (slot, value);
    else
        settings.add (value);
}

int MidiCntrState::getSettingValue (int slot) const
{
    return SettingsFile::slotValue (getSetting (slot));
}

void MidiCntrState::loadOrSaveSettings (int mode)
{
    // A save writes what is in memory even when the file has gone, so no setting is lost.
    if (mode == 1)
        files.saveSettings (settings);
    else if (mode == 0)
        settings = files.loadSettings();
}

void MidiCntrState::loadOrSavePorts (int mode)
{
    while (portNames.size() < 3)
        portNames.add ("NONE");

    if (mode == 1)
        writePortFile();
    else if (mode == 0)
        if (const auto names = files.loadPortNames (portNames))
        {
            portNames.set (0, names->first);
            portNames.set (1, names->second);
        }
}

bool MidiCntrState::writePortFile()
{
    return files.savePortNames (portNames);
}

void MidiCntrState::readBankFile()
{
    const auto image = files.loadBankImage ({ FactorySets::image (1), (size_t) BankImage::size });
    fillBanksFromImage (static_cast<const juce::uint8*> (image.getData()));
}

bool MidiCntrState::writeBankFile()
{
    juce::MemoryBlock image;

    {
        const StateLock::ScopedLockType sl (stateLock);
        image = BankImage::compose ({ &programBankA->data, &programBankB->data, &programBankC->data, &programBankD->data },
                                    ProgramRecord::slice (waveBank->data, WaveBank::userShapesStart, BankImage::userWaveshapesSize),
                                    { &comboBankA->data, &comboBankB->data, &comboBankC->data });
    }

    return files.saveBankImage (image);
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
            selectBank (raw[2], false, true);
        return;
    }

    if (kind == 0xC0)
    {
        // A program number above 127 (a malformed message) selects nothing either.
        if (size > 1 && raw[1] < numSlots)
            selectProgramOfBank (raw[1], false, true);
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
    auto data = secondForm ? Syn_Program::decodeSysexData (message.packed, message.packedSize)
                           : PackedData::unpack (message.packed, message.packedSize);
    const auto b = message.bank, p = message.slot;

    if (message.form == SysexProtocol::Message::Form::programSlot)
    {
        const auto [fate, transfer] = judgeReply (TransferBook::Reply::programDump, b, p);

        if (fate == ReplyFate::setAside)
            return;

        if (fate == ReplyFate::partOfTransfer)
        {
            const auto stored = whileTransferRuns (transfer, [&]
            {
                programBanks[b]->setProgram (p, data);
                countReceived (TransferBook::Reply::programDump);
            });

            if (! stored || ! transferBusy || askNextSlot (transfer, 0x05, b, p))
                return;

            if (! secondForm)
                sendTransferRequest (transfer, 0x10, b, 0);   // the names of the same bank follow
            else if (! askNextBank (transfer, 0x05, b, 1))
                endTransfer (transfer, { MidiCntrEvent::dumpBankDone, MidiCntrEvent::transferDone });

            return;
        }

        // Stored, selected and loaded in one holding, so nothing the host left waiting lands between.
        const StateLock::ScopedLockType sl (stateLock);
        programBanks[b]->setProgram (p, data);
        currentBank = b;
        currentProgram = p;
        postEvent (secondForm ? MidiCntrEvent::dumpBankDone : MidiCntrEvent::programStored);
        loadEditBuffer (data);
        postEvent (secondForm ? MidiCntrEvent::dumpEditBuffer : MidiCntrEvent::editBufferChanged);
        return;
    }

    // Judged and loaded in one holding: a selection lands before the judgement or after the load.
    const StateLock::ScopedLockType sl (stateLock);

    if (! editBufferAnswers.takeDump (data))
        return;

    loadEditBuffer (data);
    postEvent (secondForm ? MidiCntrEvent::dumpEditBuffer : MidiCntrEvent::editBufferChanged);
}

MidiCntrState::Judgement MidiCntrState::judgeReply (TransferBook::Reply reply, int bank, int slot)
{
    // A stop sets the answer aside, then clears the flags: looks at the two that straddle a stop
    // are made again, so that the reply is judged as before the stop or as after it, never half.
    for (;;)
    {
        const auto sequence = transferSequence.load();
        const auto fate = (sequence & 1) != 0 ? judgeAsAfterTheStop (reply, bank, slot)
                                              : judgeWithNoStopUnderWay (reply, bank, slot);

        if (transferSequence.load() != sequence)
            continue;

        // Once, for the judgement that holds: what the reply answers is no longer on its way.
        transferBook.replyCame (reply, bank, slot);

        if (afterJudgingReply)
            afterJudgingReply();

        return { fate, sequence };
    }
}

MidiCntrState::ReplyFate MidiCntrState::judgeWithNoStopUnderWay (TransferBook::Reply reply, int bank, int slot)
{
    if (whileJudgingReply)
        whileJudgingReply();

    // The running transfer's answer first: one a stopped transfer had asked for too comes back
    // twice, and the copy is dropped as late; but where the slot was sent while the stopped
    // transfer's answer was still on its way, that answer comes first, holding what the slot held
    // before, and is dropped.
    if (transferToBanks && transferBusy && transferBook.answers (reply, bank, slot))
        return transferBook.isFromBeforeTheSlotWasSent (reply, bank, slot) ? ReplyFate::setAside
                                                                           : ReplyFate::partOfTransfer;

    if (transferBook.isLateAnswer (reply, bank, slot))
        return ReplyFate::setAside;

    if (! transferToBanks)
        return ReplyFate::synthesizersOwn;

    // While a transfer runs, only the reply to its last request moves it on.
    return ! transferBusy ? ReplyFate::partOfTransfer : ReplyFate::setAside;
}

MidiCntrState::ReplyFate MidiCntrState::judgeAsAfterTheStop (TransferBook::Reply reply, int bank, int slot)
{
    // The stop under way sets the last request's answer aside, wherever it stands yet; with its
    // flags cleared, anything else is the synthesizer's own.
    return transferBook.answers (reply, bank, slot) || transferBook.isLateAnswer (reply, bank, slot)
               ? ReplyFate::setAside
               : ReplyFate::synthesizersOwn;
}

template <typename Work>
bool MidiCntrState::whileTransferRuns (std::uint32_t transfer, Work&& work)
{
    const StateLock::ScopedLockType sl (stateLock);

    if (transferSequence.load() != transfer)
        return false;

    work();
    return true;
}

void MidiCntrState::endTransfer (std::uint32_t transfer, std::initializer_list<juce::uint32> codes)
{
    // Cleared here too, so that a receive whose window has closed ends all the same; after the
    // codes, so that whoever sees the flags clear finds them queued.
    whileTransferRuns (transfer, [&]
    {
        transferBook.clear();

        for (auto code : codes)
            postTransferEvent (code);

        clearTransferFlags();
    });
}

void MidiCntrState::beginTransfer (int op, bool toBanks)
{
    const StateLock::ScopedLockType sl (stateLock);
    transferSequence += 2;
    transferPosition = 0;
    receiveStoppedBy = TransferPort::none;

    for (auto& count : received)
        count = 0;

    transferBusy = true;
    transferOp = op;
    transferToBanks = toBanks;
}

void MidiCntrState::stopTransfer()
{
    {
        // Under the lock a reply's work takes, so that a reply of this transfer either acts before
        // the stop or not at all: it can never act on the transfer started next.
        const StateLock::ScopedLockType sl (stateLock);
        ++transferSequence;
    }

    // Dropped first, so that no reply arriving meanwhile is taken as the synthesizer's own.
    transferBook.stop ((std::uint32_t) juce::jmax (0, latencyDelay()));
    clearTransferFlags();

    ++transferSequence;
}

void MidiCntrState::stopReceiveForPortChange (bool isInput)
{
    const auto receiving = [this] { return transferBusy && transferToBanks; };

    // With no receive the port changes without waiting for the lock, whoever holds it.
    if (! receiving())
        return;

    // Under the lock a receive's own end takes, so that one that has just ended is left as it ended.
    const StateLock::ScopedLockType sl (stateLock);

    if (! receiving())
        return;

    receiveStoppedBy = isInput ? TransferPort::input : TransferPort::output;
    stopTransfer();
}

int MidiCntrState::slotsReceived (TransferBook::Reply kind) const
{
    return received[(size_t) kind].load();
}

void MidiCntrState::countReceived (TransferBook::Reply kind)
{
    ++received[(size_t) kind];
}

void MidiCntrState::postTransferEvent (juce::uint32 code)
{
    // Under the lock a stop and a start take, so that the number is the one of the transfer posting.
    const StateLock::ScopedLockType sl (stateLock);
    postEvent (ofCurrentTransfer (code));
}

juce::uint32 MidiCntrState::ofCurrentTransfer (juce::uint32 code) const
{
    return MidiCntrEvent::ofTransfer (code, transferSequence.load() / 2);
}

bool MidiCntrState::isOfCurrentTransfer (juce::uint32 code) const
{
    return code == ofCurrentTransfer (code);
}

void MidiCntrState::clearTransferFlags()
{
    transferBusy = false;
    transferToBanks = false;
    transferOp = -1;
}

bool MidiCntrState::askNextSlot (std::uint32_t transfer, int command, int bank, int slot)
{
    const auto posted = whileTransferRuns (transfer, [&]
    {
        const auto code = ofCurrentTransfer (MidiCntrEvent::makeSlotReceived (bank, slot));
        transferPosition = code;
        postEvent (code);
    });

    if (! posted)
        return true;

    if (slot >= numSlots - 1)
        return false;

    sendTransferRequest (transfer, command, bank, slot + 1);
    return true;
}

void MidiCntrState::sendTransferRequest (std::uint32_t transfer, int command, int bank, int slot)
{
    const auto bytes = requestToSend (command, bank, slot);

    // Noted while the transfer runs, so that a stop coming later sets its answer aside.
    if (! bytes.isEmpty() && whileTransferRuns (transfer, [&] { transferBook.noteRequest (command, bank, slot); }))
        portControl->sendBytes (MidiOrigin::transfer, bytes.getRawDataPointer(), bytes.size());
}

bool MidiCntrState::askNextBank (std::uint32_t transfer, int command, int bank, int lastBank)
{
    if (transferOp != allBanksOp || bank == lastBank)
        return false;

    sendTransferRequest (transfer, command, bank + 1, 0);
    return true;
}

void MidiCntrState::handleName (const SysexProtocol::Message& message)
{
    const auto b = message.bank, p = message.slot;
    const auto text = SysexProtocol::nameText (b, p, message.nameBytes);

    const auto [fate, transfer] = judgeReply (TransferBook::Reply::name, b, p);

    if (fate == ReplyFate::setAside)
        return;

    if (fate == ReplyFate::partOfTransfer)
    {
        const auto stored = whileTransferRuns (transfer, [&]
        {
            programBanks[b]->setProgramName (p, text);
            countReceived (TransferBook::Reply::name);
        });

        if (! stored || ! transferBusy || askNextSlot (transfer, 0x10, b, p))
            return;

        whileTransferRuns (transfer, [this] { postTransferEvent (MidiCntrEvent::namesDone); });

        if (! askNextBank (transfer, 0x05, b, 3))
            endTransfer (transfer, { MidiCntrEvent::transferDone });

        return;
    }

    {
        const StateLock::ScopedLockType sl (stateLock);
        programBanks[currentBank]->setProgramName (p, text);
    }

    postEvent (MidiCntrEvent::namesDone);

    {
        const StateLock::ScopedLockType sl (stateLock);
        ProgramRecord::writeName (hostProgramStore->editBuffer, ProgramRecord::nameOffset, text);
    }

    postEvent (MidiCntrEvent::editBufferNamed);
}

void MidiCntrState::handleComboDump (const SysexProtocol::Message& message)
{
    if (message.form == SysexProtocol::Message::Form::comboSlot)
    {
        const auto b = message.bank, p = message.slot;

        const auto [fate, transfer] = judgeReply (TransferBook::Reply::comboDump, b, p);

        if (fate == ReplyFate::setAside)
            return;

        const auto data = Syn_Combo::decodeSysexData (message.packed, message.packedSize);
        const auto store = [&] { comboBanks[b]->setCombo (p, data); };

        if (fate == ReplyFate::partOfTransfer)
        {
            // Combo bank C is the last.
            const auto stored = whileTransferRuns (transfer, [&]
            {
                store();
                countReceived (TransferBook::Reply::comboDump);
            });

            if (stored && transferBusy && ! askNextSlot (transfer, 0x21, b, p)
                && ! askNextBank (transfer, 0x21, b, 2))
                endTransfer (transfer, { MidiCntrEvent::comboBankDone, MidiCntrEvent::transferDone });

            return;
        }

        {
            const StateLock::ScopedLockType sl (stateLock);
            store();
        }

        postEvent (MidiCntrEvent::comboBankDone);
    }

    postEvent (MidiCntrEvent::comboEditBuffer);
}

void MidiCntrState::handleGlobals (const SysexProtocol::Message& message)
{
    {
        const StateLock::ScopedLockType sl (stateLock);

        while (GlobalValues.size() < (int) message.globals.size())
            GlobalValues.add (0);

        for (size_t i = 0; i < message.globals.size(); ++i)
            GlobalValues.set ((int) i, message.globals[i]);
    }

    globalsReceived = true;
    postEvent (MidiCntrEvent::globalsReceived);
}

//==================================================================================================
void MidiCntrState::sendRequest (int command, int first, int second)
{
    const auto bytes = requestToSend (command, first, second);

    if (bytes.isEmpty())
        return;

    transferBook.noteRequest (command, first, second);
    portControl->sendBytes (originOf (command), bytes.getRawDataPointer(), bytes.size());
}

void MidiCntrState::sendEditBuffer()
{
    // Copied and handed to the sender in one holding: a host selection made after the copy
    // reaches the synthesizer after the dump, so both end on the same program.
    const StateLock::ScopedLockType sl (stateLock);
    const auto dump = ProgramFiles::writeSingleProgram (hostProgramStore->editBuffer);
    const auto headerSize = (size_t) SysexProtocol::headerSize;
    sendSysexBody ({ static_cast<const char*> (dump.getData()) + headerSize, dump.getSize() - headerSize - 1 });
}

void MidiCntrState::sendEditBufferAfterSlotDump (int bank, int slot, double sinceMs)
{
    const StateLock::ScopedLockType sl (stateLock);

    if (currentBank == bank && currentProgram == slot && lastSelectionMs >= sinceMs)
        sendEditBuffer();
}

void MidiCntrState::requestEditBuffer()
{
    // Noted and sent in one holding: a selection reaches the synthesizer wholly before it or after it.
    const StateLock::ScopedLockType sl (stateLock);
    const auto bytes = requestToSend (editBufferRequest, 0, 0);

    if (bytes.isEmpty())
        return;

    // It may wait behind a host selection timed up to the latency delay ahead.
    editBufferAnswers.noteRequest ((std::uint32_t) latencyDelay());
    portControl->sendBytes (originOf (editBufferRequest), bytes.getRawDataPointer(), bytes.size());
}

void MidiCntrState::sendParameter (int index, int value, double timeMs)
{
    const auto message = SysexProtocol::parameterChange (index, value);

    if (! message.has_value() || portControl == nullptr || ! portControl->outputOpen)
        return;

    editBufferAnswers.noteParameterSent (index, value);
    portControl->sendMessageAt (MidiOrigin::hostParameter, message->data(), (int) message->size(), timeMs);
}

MidiOrigin MidiCntrState::originOf (int command)
{
    switch (command)
    {
        // The edit buffer's dump and its request: the host's parameter messages sent before them
        // land first.
        case editBufferDump: case editBufferRequest:
            return MidiOrigin::windowEditBuffer;

        // Only a bank transfer asks for slots.
        case slotRequest: case nameRequest: case comboRequest: case bankRequest:
            return MidiOrigin::transfer;

        default:
            return MidiOrigin::window;
    }
}

juce::Array<juce::uint8> MidiCntrState::requestToSend (int command, int first, int second) const
{
    if (portControl == nullptr || ! portControl->outputOpen)
        return {};

    return SysexProtocol::request (command, first, second);
}

bool MidiCntrState::sendSysexBody (const juce::MemoryBlock& body)
{
    if (portControl == nullptr || ! portControl->outputOpen)
        return false;

    const auto command = body.isEmpty() ? 0 : (int) static_cast<const juce::uint8*> (body.getData())[0];

    // A whole edit buffer replaces the synthesizer's, as a selection does.
    if (command == editBufferDump)
    {
        const StateLock::ScopedLockType sl (stateLock);
        editBufferAnswers.overtake();
    }

    // A WRITE: what a stopped receive asked of the slot before it comes back as it was.
    if (const auto* data = static_cast<const juce::uint8*> (body.getData()); command == programDump && body.getSize() >= 3)
        transferBook.slotDumpSent (data[1], data[2]);

    const auto bytes = SysexProtocol::frame (body.getData(), body.getSize());
    portControl->sendBytes (originOf (command), bytes.getRawDataPointer(), bytes.size());
    return true;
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
    const StateLock::ScopedLockType sl (stateLock);
    // Kept positive, so that pruning works after the counter passes 2^31 (about 25 days up).
    const auto now = (int) (platform.millisecondCounter() & 0x7FFFFFFFu);
    hostMidiBuffer.addEvent (message, now);

    if (now - 500 > 0)
        hostMidiBuffer.clear (0, now - 500);
}

void MidiCntrState::sendOnScreenPlay (const juce::uint8* data, int size)
{
    if (portControl == nullptr)
        return;

    // Taken first: the host's messages left waiting go to the output before this one.
    const StateLock::ScopedLockType sl (stateLock);
    portControl->sendBytes (MidiOrigin::windowPlay, data, size);
}

void MidiCntrState::selectProgram (int bank, int program, bool toDevice, bool toHost)
{
    select (bank, program, toDevice, toHost, MidiOrigin::windowEditBuffer, platform.millisecondCounter());
}

void MidiCntrState::selectProgramForHost (int bank, int program, double deviceTimeMs)
{
    select (bank, program, true, false, MidiOrigin::hostSelection, deviceTimeMs);
}

void MidiCntrState::select (int bank, int program, bool toDevice, bool toHost, MidiOrigin origin, double deviceTimeMs)
{
    if (! juce::isPositiveAndBelow (bank, programBanks.size()))
        return;

    // Taken first: what the host left waiting is done before this selection, never after it.
    const StateLock::ScopedLockType sl (stateLock);
    currentBank = bank;
    currentProgram = program;
    lastSelectionMs = deviceTimeMs;

    if (program >= 0)
        loadEditBuffer (programBanks[bank]->data, ProgramRecord::size * program);

    postEvent (MidiCntrEvent::editBufferChanged);

    const auto validProgram = juce::isPositiveAndBelow (program, numSlots);

    if (toHost)
    {
        queueControllerForHost (hostChannel, 32, bank);

        if (validProgram)
            appendForHost (juce::MidiMessage (statusFor (0xC0, hostChannel), program));
    }

    // Sent while the lock is held, so whatever reads the selection next is sent after it.
    if (toDevice && portControl != nullptr)
    {
        editBufferAnswers.overtake();
        portControl->sendControllerAt (origin, deviceChannel, 32, bank, deviceTimeMs);

        if (validProgram)
        {
            const juce::uint8 change[] { (juce::uint8) statusFor (0xC0, deviceChannel), (juce::uint8) (program & 0x7F) };
            portControl->sendMessageAt (origin, change, 2, deviceTimeMs);
        }
    }
}

void MidiCntrState::selectBank (int bank, bool toDevice, bool toHost)
{
    const StateLock::ScopedLockType sl (stateLock);
    selectProgram (bank, currentProgram, toDevice, toHost);
}

void MidiCntrState::selectProgramOfBank (int program, bool toDevice, bool toHost)
{
    const StateLock::ScopedLockType sl (stateLock);
    selectProgram (currentBank, program, toDevice, toHost);
}

juce::String MidiCntrState::readProgramName (const Bank_Program& bank, int slot) const
{
    const StateLock::ScopedLockType sl (stateLock);
    return bank.getProgramName (slot);
}

void MidiCntrState::storeProgramData (bool toBank, int bank, int slot, const juce::uint8* bytes, int length)
{
    const juce::Array<juce::uint8> data (bytes, bytes != nullptr ? juce::jmax (0, length) : 0);

    if (toBank)
    {
        if (juce::isPositiveAndBelow (bank, programBanks.size()) && juce::isPositiveAndBelow (slot, numSlots))
        {
            {
                const StateLock::ScopedLockType sl (stateLock);
                programBanks[bank]->setProgram (slot, data);
            }

            postEvent (MidiCntrEvent::programStored);
        }
    }
    else
    {
        loadEditBuffer (data);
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
