#pragma once

#include "core/DeferredHostWork.h"
#include "core/MessageThreadHold.h"
#include "core/MidiClockGenerator.h"
#include "core/MidiClockState.h"
#include "core/MidiCntrState.h"
#include "core/ProgramListNotifier.h"
#include "core/StateChunks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// The object the host talks to: an instrument that makes no sound of its own, exposes the program
// being edited as 192 parameters and the host program store as 128 programs, and keeps that store
// in the host's project.
class VorlanAudioProcessor : private MessageThreadHold,
                             public juce::AudioProcessor,
                             public juce::ChangeBroadcaster,
                             public juce::ChangeListener,
                             public juce::VST3ClientExtensions,
                             private juce::Timer
{
public:
    explicit VorlanAudioProcessor (Platform& platform = Platform::system());
    ~VorlanAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool supportsMPE() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;

    // VST3 only: the host's component handler, through which it hears of program-list changes.
    void setIComponentHandler (Steinberg::FUnknown* handler) override;

    // The indexed parameter interface, which the framework marks deprecated; this plug-in's
    // parameters are plain indexes into the edit buffer.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    using juce::AudioProcessor::getParameterName;
    using juce::AudioProcessor::getParameterText;
    int getNumParameters() override;
    const juce::String getParameterName (int index) override;
    float getParameter (int index) override;
    float getParameterDefaultValue (int index) override;
    const juce::String getParameterText (int index) override;
    juce::String getParameterID (int index) override;
    void setParameter (int index, float hostValue) override;

    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    bool isInputChannelStereoPair (int index) const override;
    bool isOutputChannelStereoPair (int index) const override;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    bool silenceInProducesSilenceOut() const override;

    // Message thread: drains the host-notification queue.
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // Any thread: the host's parameter and program calls that found the state lock held by another
    // thread and waited for it, since the processor was made.
    int stateLockWaits() const { return stateLockWaitCount.load(); }

    static constexpr int numHostParameters = 192;
    static constexpr int numHostPrograms = 128;

    int editorWidth = 1607;
    int editorHeight = 860;

    MidiCntrState controllerState;
    MidiClockState clockState;
    MidiClockGenerator clockGenerator { clockState };
    juce::MidiBuffer clockBuffer;
    juce::CriticalSection clockLock;

    // The host transport as read at the end of the previous block, and that block's sample count
    // (audio thread).
    juce::AudioPlayHead::CurrentPositionInfo hostPosition;
    int hostPositionSamples = 0;

private:
    using Record = std::array<juce::uint8, 208>;

    // Loads a saved edit buffer and host program, tells the host the values and the editor the
    // new sound (host threads).
    void restoreEditState (const StateChunks::EditState& editState);

    // Audio thread, with stateLock held: the first block after a restore loads the restored edit
    // buffer once more, so that host writes queued before the restore and delivered with this
    // block do not undo it.
    void reapplyRestoredEditBuffer();
    void sendRestoredValues (const Record& before);

    // Any thread, no allocation: the record becomes the edit buffer; returns the one it replaced.
    Record loadEditBuffer (const juce::uint8* record);

    // Tells the host the values that differ from those of the record.
    void announceChangedValues (const Record& before);

    Record restoredEditBuffer {};          // guarded by stateLock
    std::atomic<bool> restorePending { false };

    // Message thread: passes on what other threads queued for the host, then tells it the values
    // that whole-program loads changed, without gestures: a load is no touch on a control, so
    // hosts show the values and record no automation.
    void timerCallback() override;

    void drainHostQueue();
    void endOpenGestures();   // the host hears the end of every gesture still open
    void refreshClockAndHostBuffer();

    // Audio thread: the steps of one block. Without the state lock, what the host's MIDI selects
    // or shows waits for the lock's holder to do it as it lets go, and so does what it forwards
    // wherever something for the synthesizer waits ahead of it.
    void generateClock (int numSamples);
    void processHostMidi (juce::MidiBuffer& midi, int numSamples, bool stateLocked);
    void deferHostEvent (const juce::uint8* data, int size, bool forward, double timeMs);

    // Thru: a host's message to the synthesizer at timeMs, or after what was sent earlier.
    void forwardToSynthesizer (const juce::uint8* data, int size, double timeMs);
    void mergeHostBoundMidi (juce::MidiBuffer& midi, int numSamples);
    void readHostPosition (int numSamples);

    // Any thread: the millisecond clock plus the latency delay, when the host's messages of now
    // are due at the synthesizer.
    double hostTimeMs() const;

    // With stateLock held: a host's event is forwarded where asked, then selects a program or
    // becomes an event (status and two data bytes); a parameter value is stored, sent and shown;
    // a host program becomes the edit buffer, or in host-program mode is named in the host-slot
    // dialog; the edit buffer's value is read.
    void followHostEvent (const juce::uint8* data, int size, bool forward, double timeMs);
    void followHostMessage (int status, int first, int second, double timeMs);
    void applyParameter (int index, int value, double timeMs);
    void selectHostProgram (int index);

    // With stateLock held, on the audio thread only inside its block (it takes the callback lock):
    // in host-program mode the editor names the current host program and its name in the host-slot
    // dialog; every change of either comes through here.
    void nameHostProgramInDialog();
    int readParameter (int index);

    // Without the lock: what a parameter read answers, from the echo of the edit buffer.
    float echoedValue (int index, float maximum);

    // With stateLock held, first thing for any taker: what the audio thread left for later, in
    // the host's order.
    void doWaitingWork();

    // The audio thread never waits for the state lock, which other threads hold for bank-sized
    // work: what needs the lock while another thread holds it waits here until that thread lets go.
    DeferredHostWork deferredWork { controllerState.programBanks.size() };
    std::atomic<int> stateLockWaitCount { 0 };

    // With legacy parameter ids, the VST3 wrapper numbers its program list after our parameters.
    ProgramListNotifier programList { *this, numHostParameters };

    // Per parameter, how many begins the host's open gesture has had without their end (message
    // thread only).
    std::array<int, numHostParameters> gestureOpeners {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorlanAudioProcessor)
};
