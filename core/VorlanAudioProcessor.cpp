#include "core/VorlanAudioProcessor.h"

#include "core/AudioThread.h"
#include "core/EditorSize.h"
#include "core/ParameterNames.h"
#include "core/ShutdownSignals.h"
#include "model/InitProgram.h"
#include "model/ParDes.h"
#include "model/ProgramRecord.h"
#include "window/VorlanAudioProcessorEditor.h"

#include <cmath>
#include <utility>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
constexpr int clockBufferBytes = 2048;
constexpr int loadedValuesPollMs = 20;

int sampleRateIndexFor (double wholeHertz)
{
    static constexpr std::pair<int, int> rates[] { { 48000, 1 }, { 88200, 2 }, { 96000, 3 },
                                                   { 176400, 4 }, { 192000, 5 } };
    for (auto [rate, index] : rates)
        if ((int) wholeHertz == rate)
            return index;

    return 0;
}

// The state lock for the calling thread. A host's audio thread only tries it, since other threads
// hold it for bank-sized work; any other thread (the message thread always, even where it has run
// blocks itself) waits for it, and each wait is counted. Taking it does first what the audio thread
// left waiting.
class StateLockForCaller
{
public:
    StateLockForCaller (const StateLock& lockToTake, std::atomic<int>& waits)
        : lock (lockToTake),
          held (AudioThread::isCurrent() ? lockToTake.tryEnter() : enterCounting (lockToTake, waits))
    {
    }

    ~StateLockForCaller()
    {
        if (held)
            lock.exit();
    }

    bool isLocked() const noexcept { return held; }

private:
    static bool enterCounting (const StateLock& lockToTake, std::atomic<int>& waits)
    {
        if (! lockToTake.tryEnter())
        {
            ++waits;
            lockToTake.enter();
        }

        return true;
    }

    const StateLock& lock;
    const bool held;

    JUCE_DECLARE_NON_COPYABLE (StateLockForCaller)
};

// A data byte with its top bit set is no MIDI: such a controller, note or program is none, and
// system messages are only forwarded.
bool isFollowedMessage (const juce::uint8* data, int size)
{
    return data[0] < 0xF0 && (size < 2 || data[1] <= 0x7F);
}

// A value between two steps of a parameter whose value is not known yet: no host value of a step
// equals it, so a host wrapper that skips a write equal to what it reads never drops one.
float betweenSteps (int value, float maximum)
{
    return ((float) juce::jmin (value, (int) maximum - 1) + 0.5f) / maximum;
}
}

VorlanAudioProcessor::VorlanAudioProcessor (Platform& platform)
    : juce::AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                             .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      controllerState (platform)
{
    controllerState.onHostProgramsChanged = [this] { programList.programListChanged(); };
    controllerState.stateLock.setWaitingWork ([this] { doWaitingWork(); });
    controllerState.hostQueue->addChangeListener (this);

    clockBuffer.ensureSize (clockBufferBytes);
    hostPosition.frameRate = juce::AudioPlayHead::fps24;

    const auto size = editorSizeForDisplayWidth (platform.userAreaWidth());
    editorWidth = size.x;
    editorHeight = size.y;

    setLatencySamples (0);

    {
        const StateLock::ScopedLockType sl (controllerState.stateLock);
        for (int index = 0; index < numHostParameters; ++index)
            readParameter (index);
    }

    startTimer (loadedValuesPollMs);
}

VorlanAudioProcessor::~VorlanAudioProcessor()
{
    // The processor, the controller state and its queues are callbacks' targets until they are gone.
    holdMessageThread();
    stopTimer();
    controllerState.stateLock.setWaitingWork (nullptr);
    controllerState.onHostProgramsChanged = nullptr;
    controllerState.hostQueue->removeChangeListener (this);

    // An editor closed in this same turn of the loop queued ends the host has not heard yet, and a
    // burst from the synthesizer may still be inside its quiet time.
    drainHostQueue();
    endOpenGestures();
}

//==================================================================================================
const juce::String VorlanAudioProcessor::getName() const    { return "Tessova"; }
double VorlanAudioProcessor::getTailLengthSeconds() const   { return 0.0; }
bool VorlanAudioProcessor::acceptsMidi() const              { return true; }
bool VorlanAudioProcessor::producesMidi() const             { return true; }
bool VorlanAudioProcessor::supportsMPE() const              { return false; }
bool VorlanAudioProcessor::isMidiEffect() const             { return false; }
bool VorlanAudioProcessor::hasEditor() const                { return true; }
bool VorlanAudioProcessor::silenceInProducesSilenceOut() const { return false; }

bool VorlanAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannels();
    const auto out = layouts.getMainOutputChannels();
    return in == out && (in == 1 || in == 2);
}

const juce::String VorlanAudioProcessor::getInputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

const juce::String VorlanAudioProcessor::getOutputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

bool VorlanAudioProcessor::isInputChannelStereoPair (int) const   { return true; }
bool VorlanAudioProcessor::isOutputChannelStereoPair (int) const  { return true; }

//==================================================================================================
void VorlanAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const auto wholeHertz = std::floor (sampleRate);
    controllerState.sampleRate = wholeHertz;
    controllerState.sampleRateIndex = sampleRateIndexFor (wholeHertz);
    controllerState.blockSize = samplesPerBlock;
    setLatencySamples (0);
    refreshClockAndHostBuffer();
}

void VorlanAudioProcessor::releaseResources()
{
    refreshClockAndHostBuffer();
}

void VorlanAudioProcessor::refreshClockAndHostBuffer()
{
    {
        const juce::ScopedLock sl (clockLock);
        clockState.clockEnabled = controllerState.clockSwitch;
    }

    // The host runs no block meanwhile: taking the lock does what the last blocks left waiting.
    const StateLock::ScopedLockType sl (controllerState.stateLock);
    controllerState.hostMidiBuffer.clear();
}

void VorlanAudioProcessor::processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    AudioThread::markCurrent();
    const auto numSamples = audio.getNumSamples();

    const auto wholeHertz = std::floor (getSampleRate());

    if (wholeHertz != controllerState.sampleRate)
    {
        controllerState.sampleRate = wholeHertz;
        controllerState.sampleRateIndex = sampleRateIndexFor (wholeHertz);
    }

    controllerState.blockSize = numSamples;

   #if VORLAN_MIDI_SYNC
    generateClock (numSamples);
   #endif

    {
        // Getting the lock does first what earlier calls left waiting.
        const StateLock::ScopedTryLockType sl (controllerState.stateLock);

        if (sl.isLocked())
            reapplyRestoredEditBuffer();

        processHostMidi (midi, numSamples, sl.isLocked());
    }

    // No sound of our own: outputs without a matching input are silent, the rest pass unchanged.
    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        audio.clear (channel, 0, numSamples);

    readHostPosition (numSamples);
}

void VorlanAudioProcessor::generateClock (int numSamples)
{
    auto& ports = *controllerState.portControl;
    const juce::ScopedLock sl (clockLock);

    if (! ports.outputOpen)
        return;

    const auto sr = controllerState.sampleRate;
    clockGenerator.generate (hostPosition, hostPositionSamples, numSamples, sr, clockBuffer);

    if (clockBuffer.isEmpty())
        return;

    clockState.clockEnabled = controllerState.clockSwitch;

    if (clockState.clockEnabled)
        ports.sendClockBlock (clockBuffer, hostTimeMs(), sr);

    clockBuffer.clear();
}

void VorlanAudioProcessor::processHostMidi (juce::MidiBuffer& midi, int numSamples, bool stateLocked)
{
    auto& state = controllerState;

   #if VORLAN_MIDI_SYNC
    const auto thru = state.thruHostToOut && state.portControl->outputOpen;
   #else
    const auto thru = false;
   #endif

    // Every event gets the same delay, so its order on the cable is the host's. Each goes to the
    // sender alone: a host's SysEx of any length up to 64 KiB needs no buffer here.
    const auto startMs = hostTimeMs();
    const auto msPerSample = state.sampleRate > 0.0 ? 1000.0 / state.sampleRate : 0.0;

    for (const auto metadata : midi)
    {
        const auto* data = metadata.data;
        const auto size = metadata.numBytes;

        if (size <= 0)
            continue;

        const auto kind = data[0] & 0xF0;
        const auto forward = thru && ! (kind == 0xB0 && size > 1 && data[1] == 32) && kind != 0xC0;
        const auto timeMs = startMs + metadata.samplePosition * msPerSample;

        if (stateLocked)
            followHostEvent (data, size, forward, timeMs);
        else
            deferHostEvent (data, size, forward, timeMs);
    }

    midi.clear();

    // The MIDI bound for the host stays where it is until a block has the lock.
    if (stateLocked)
        mergeHostBoundMidi (midi, numSamples);
}

void VorlanAudioProcessor::followHostEvent (const juce::uint8* data, int size, bool forward, double timeMs)
{
    if (forward)
        forwardToSynthesizer (data, size, timeMs);

    if (isFollowedMessage (data, size))
        followHostMessage (data[0], size > 1 ? data[1] : 0, size > 2 ? data[2] : 0, timeMs);
}

void VorlanAudioProcessor::deferHostEvent (const juce::uint8* data, int size, bool forward, double timeMs)
{
    // What the synthesizer gets waits only behind what it would otherwise overtake.
    if (forward && ! deferredWork.cableWorkWaits())
    {
        forwardToSynthesizer (data, size, timeMs);
        forward = false;
    }

    if (! forward && ! isFollowedMessage (data, size))
        return;

    // A full room sends on at once rather than lose what the synthesizer plays.
    if (! deferredWork.addEvent (data, size, forward, timeMs) && forward)
        forwardToSynthesizer (data, size, timeMs);

    controllerState.stateLock.markWorkWaiting();
}

void VorlanAudioProcessor::forwardToSynthesizer (const juce::uint8* data, int size, double timeMs)
{
    controllerState.portControl->sendMessageAt (MidiOrigin::hostPlay, data, size, timeMs);
}

void VorlanAudioProcessor::followHostMessage (int status, int first, int second, double timeMs)
{
    auto& state = controllerState;
    const int kind = status & 0xF0;
    const auto channel = MidiCntrEvent::channelOfStatus (status);

    if (kind == 0xB0 && first == 32)
    {
        // A bank that does not exist selects nothing.
        if (second != state.currentBank && second < state.programBanks.size())
        {
            state.currentBank = second;
            state.selectProgramForHost (second, state.currentProgram, timeMs);
        }
    }
    else if (kind == 0xC0)
    {
        if (first != state.currentProgram)
        {
            state.currentProgram = first;
            state.selectProgramForHost (state.currentBank, first, timeMs);
        }
    }
    else if (kind == 0xB0)
    {
        if (first >= 1)
            state.postEvent (MidiCntrEvent::makeChannelEvent (MidiCntrEvent::controller, channel,
                                                              first * 128 + second));
    }
    else if (kind == 0x90 && second > 0)
    {
        state.postEvent (MidiCntrEvent::makeChannelEvent (MidiCntrEvent::noteOn, channel,
                                                          first * 128 + second));
    }
    else if (kind == 0x80 || kind == 0x90)
    {
        state.postNoteOffEvent (channel, first);
    }
    else if (kind == 0xE0)
    {
        state.postEvent (MidiCntrEvent::makeChannelEvent (MidiCntrEvent::pitchBend, channel,
                                                          second * 128 + first));
    }
}

void VorlanAudioProcessor::doWaitingWork()
{
    // What waited goes to the synthesizer no earlier than now, in the host's order.
    const auto nowMs = hostTimeMs();
    const auto upTo = deferredWork.take (
        [this, nowMs] (int index, int value, double timeMs) { applyParameter (index, value, juce::jmax (nowMs, timeMs)); },
        [this, nowMs] (const juce::uint8* data, int size, bool forward, double timeMs)
        { followHostEvent (data, size, forward, juce::jmax (nowMs, timeMs)); },
        [this] (int index) { selectHostProgram (index); },
        [this, nowMs] (bool isBank, int value)
        {
            auto& state = controllerState;
            state.selectProgramForHost (isBank ? value : state.currentBank.load(),
                                        isBank ? state.currentProgram.load() : value, nowMs);
        });

    const auto& editBuffer = controllerState.hostProgramStore->editBuffer;
    controllerState.parameterEcho.settle (upTo, [&editBuffer] (int index) { return (int) editBuffer[index]; });
}

double VorlanAudioProcessor::hostTimeMs() const
{
   #if VORLAN_MIDI_SYNC
    const auto delay = controllerState.latencyDelay();
   #else
    const auto delay = 0;
   #endif

    return controllerState.platform.millisecondCounterHiRes() + delay;
}

void VorlanAudioProcessor::mergeHostBoundMidi (juce::MidiBuffer& midi, int numSamples)
{
    auto& pending = controllerState.hostMidiBuffer;

    if (pending.isEmpty() || numSamples <= 0)
        return;

    const auto first = pending.getFirstEventTime();
    const auto scale = (double) numSamples / ((double) pending.getLastEventTime() - first + 1.0);

    // Spread over the block in proportion to the millisecond stamps, in order.
    for (const auto metadata : pending)
    {
        const auto offset = (int) std::nearbyint (((double) metadata.samplePosition - first) * scale);   // halves to even
        midi.addEvent (metadata.data, metadata.numBytes, juce::jlimit (0, numSamples - 1, offset));
    }

    pending.clear();
}

void VorlanAudioProcessor::readHostPosition (int numSamples)
{
    hostPosition = {};
    hostPosition.frameRate = juce::AudioPlayHead::fps24;
    hostPositionSamples = numSamples;

    auto* head = getPlayHead();

    if (head == nullptr)
        return;

    const auto position = head->getPosition();

    if (! position)
        return;

    if (const auto bpm = position->getBpm())                           hostPosition.bpm = *bpm;
    if (const auto signature = position->getTimeSignature())
    {
        hostPosition.timeSigNumerator = signature->numerator;
        hostPosition.timeSigDenominator = signature->denominator;
    }
    if (const auto samples = position->getTimeInSamples())             hostPosition.timeInSamples = *samples;
    if (const auto seconds = position->getTimeInSeconds())             hostPosition.timeInSeconds = *seconds;
    if (const auto origin = position->getEditOriginTime())             hostPosition.editOriginTime = *origin;
    if (const auto ppq = position->getPpqPosition())                   hostPosition.ppqPosition = *ppq;
    if (const auto barStart = position->getPpqPositionOfLastBarStart()) hostPosition.ppqPositionOfLastBarStart = *barStart;
    if (const auto frameRate = position->getFrameRate())               hostPosition.frameRate = *frameRate;
    if (const auto loop = position->getLoopPoints())
    {
        hostPosition.ppqLoopStart = loop->ppqStart;
        hostPosition.ppqLoopEnd = loop->ppqEnd;
    }

    hostPosition.isPlaying = position->getIsPlaying();
    hostPosition.isRecording = position->getIsRecording();
    hostPosition.isLooping = position->getIsLooping();
}

//==================================================================================================
juce::AudioProcessorEditor* VorlanAudioProcessor::createEditor()
{
    return new VorlanAudioProcessorEditor (*this);
}

//==================================================================================================
int VorlanAudioProcessor::getNumPrograms()     { return numHostPrograms; }

int VorlanAudioProcessor::getCurrentProgram()
{
    const auto waiting = deferredWork.waitingHostProgram();
    return waiting >= 0 ? waiting : controllerState.currentHostProgram.load();
}

void VorlanAudioProcessor::setCurrentProgram (int index)
{
    if (! juce::isPositiveAndBelow (index, numHostPrograms))
        return;

    // Whether the host program loads or only names the host-slot dialog's slot is decided under
    // the lock, where it takes its place behind what waits, in the mode of that moment.
    const StateLockForCaller sl (controllerState.stateLock, stateLockWaitCount);

    if (sl.isLocked())
    {
        selectHostProgram (index);
        return;
    }

    deferredWork.addHostProgram (index);
    controllerState.stateLock.markWorkWaiting();
}

void VorlanAudioProcessor::selectHostProgram (int index)
{
    controllerState.currentHostProgram = index;

    if (! controllerState.hostProgramMode)
        controllerState.reloadEditBuffer();

    nameHostProgramInDialog();
}

void VorlanAudioProcessor::nameHostProgramInDialog()
{
    if (! controllerState.hostProgramMode)
        return;

    {
        const juce::ScopedLock sl (getCallbackLock());
        controllerState.editorByteQueue.add (MidiCntrState::hostProgramChangedByte);
    }

    sendChangeMessage();
}

const juce::String VorlanAudioProcessor::getProgramName (int index)
{
    return controllerState.readProgramName (*controllerState.hostProgramStore, index);
}

void VorlanAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    if (! juce::isPositiveAndBelow (index, numHostPrograms))
        return;

    {
        const StateLock::ScopedLockType sl (controllerState.stateLock);

        if (controllerState.hostProgramMode)
            return;

        controllerState.hostProgramStore->setProgramName (index, newName);
        controllerState.currentHostProgram = index;
        controllerState.reloadEditBuffer();
    }

    programList.programListChanged();
}

//==================================================================================================
int VorlanAudioProcessor::getNumParameters()
{
    return numHostParameters;
}

const juce::String VorlanAudioProcessor::getParameterName (int index)
{
    return ParameterNames::nameOf (index);
}

juce::String VorlanAudioProcessor::getParameterID (int index)
{
    // LV2 makes URIs of the identifiers, and a URI name may not start with a digit; zero-padded
    // so that hosts which sort by identifier keep the index order.
    if (wrapperType == wrapperType_LV2)
        return "p" + juce::String (index).paddedLeft ('0', 3);

    return juce::String (index);
}

float VorlanAudioProcessor::getParameter (int index)
{
    if (! juce::isPositiveAndBelow (index, numHostParameters))
        return 0.0f;

    const auto maximum = (float) controllerState.rangeMax[index];

    if (maximum <= 0.0f)
        return 0.0f;

    const StateLockForCaller sl (controllerState.stateLock, stateLockWaitCount);

    if (sl.isLocked())
        return (float) readParameter (index) / maximum;

    return echoedValue (index, maximum);
}

float VorlanAudioProcessor::echoedValue (int index, float maximum)
{
    // The value the parameter will hold once what waits is done: the host's own write where it
    // comes after any waiting selection; while a selection waits, none the host can write.
    const auto& echo = controllerState.parameterEcho;
    const auto waiting = echo.waiting (index);

    if (waiting.value >= 0 && waiting.order > deferredWork.lastSelectionPlace())
        return (float) waiting.value / maximum;

    if (deferredWork.selectionWaits())
    {
        // A host may keep this answer (LV2 writes it back after the block): it hears the real
        // value once the message thread reads it, which it does only after what waits is done.
        controllerState.pendingHostValues.mark (index);
        return betweenSteps (echo.last (index), maximum);
    }

    return (float) echo.last (index) / maximum;
}

int VorlanAudioProcessor::readParameter (int index)
{
    const int value = controllerState.hostProgramStore->editBuffer[index];
    controllerState.parameterEcho.remember (index, value);
    return value;
}

float VorlanAudioProcessor::getParameterDefaultValue (int index)
{
    if (! juce::isPositiveAndBelow (index, numHostParameters) || controllerState.rangeMax[index] <= 0)
        return 0.0f;

    return (float) ProgramRecord::readByte (InitProgram::data(), index) / (float) controllerState.rangeMax[index];
}

const juce::String VorlanAudioProcessor::getParameterText (int index)
{
    if (! juce::isPositiveAndBelow (index, numHostParameters))
        return {};

    const StateLockForCaller sl (controllerState.stateLock, stateLockWaitCount);
    const auto value = sl.isLocked() ? (int) controllerState.hostProgramStore->editBuffer[index]
                                     : controllerState.parameterEcho.last (index);
    return ParDes::getParameterText ((juce::uint16) controllerState.rangeTextType[index], value);
}

void VorlanAudioProcessor::setParameter (int index, float hostValue)
{
    if (! juce::isPositiveAndBelow (index, numHostParameters))
        return;

    // Hosts keep values within 0 to 1; anything else (NaN included) is held to that range.
    const auto x = hostValue > 0.0f ? juce::jmin (hostValue, 1.0f) : 0.0f;
    const auto maximum = (float) controllerState.rangeMax[index];
    const auto value = (int) std::nearbyint (maximum * x);   // ties go to the even value

    const StateLockForCaller sl (controllerState.stateLock, stateLockWaitCount);

    // Behind what already waits, so the host's order holds.
    if (! sl.isLocked())
    {
        const auto place = deferredWork.addParameter (index, value, hostTimeMs());
        controllerState.parameterEcho.keepWaiting (index, value, place);
        controllerState.stateLock.markWorkWaiting();
        return;
    }

    applyParameter (index, value, hostTimeMs());
}

void VorlanAudioProcessor::applyParameter (int index, int value, double timeMs)
{
    auto& editBuffer = controllerState.hostProgramStore->editBuffer;
    controllerState.parameterEcho.remember (index, value);

    if (value == editBuffer[index])
        return;

    editBuffer.set (index, (juce::uint8) value);
    controllerState.sendParameter (index, value, timeMs);
    controllerState.postEvent (MidiCntrEvent::makeParameterValue (index, value));
}

//==================================================================================================
void VorlanAudioProcessor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == controllerState.hostQueue.get())
        drainHostQueue();
}

void VorlanAudioProcessor::timerCallback()
{
    drainHostQueue();
    controllerState.pendingHostValues.take ([this] (int index)
                                            { sendParamChangeMessageToListeners (index, getParameter (index)); });
}

void VorlanAudioProcessor::drainHostQueue()
{
    for (const auto& entry : controllerState.hostQueue->take())
    {
        if (! juce::isPositiveAndBelow (entry.index, numHostParameters))
            continue;

        // Several openers (the synthesizer's burst, a page) may hold one parameter's gesture: the
        // host hears the first begin and the last end.
        auto& openers = gestureOpeners[(size_t) entry.index];

        switch (entry.kind)
        {
            case HandlerComp::Entry::begin:
                if (openers++ == 0)
                    beginParameterChangeGesture (entry.index);
                break;
            case HandlerComp::Entry::value:
                setParameterNotifyingHost (entry.index, entry.hostValue);
                break;
            case HandlerComp::Entry::end:
                if (openers > 0 && --openers == 0)
                    endParameterChangeGesture (entry.index);
                break;
        }
    }
}

void VorlanAudioProcessor::endOpenGestures()
{
    for (int index = 0; index < numHostParameters; ++index)
        if (std::exchange (gestureOpeners[(size_t) index], 0) > 0)
            endParameterChangeGesture (index);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

//==================================================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    if (juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_Standalone)
        ShutdownSignals::quitStandaloneAppOnSignals();

    return new VorlanAudioProcessor();
}
