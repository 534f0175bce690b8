#pragma once

#include "core/HandlerComp.h"
#include "core/MidiCntrEvent.h"
#include "core/MidiCntrStateListener.h"
#include "core/Platform.h"
#include "model/Bank_Program.h"
#include "widgets/StsResor.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>

// The controller state: owns the synthesizer model, the MIDI link, the settings, the event queue
// of the user interface and the host-notification queues. Lives exactly as long as the processor.
class MidiCntrState : private juce::Timer
{
public:
    explicit MidiCntrState (Platform& platform = Platform::system());
    ~MidiCntrState() override;

    //==============================================================================================
    // Host parameters (message thread unless said otherwise)

    // Any thread: queues the host value of a parameter value for the host.
    void setHostParameter (int index, int parameterValue);

    // MIDI input thread: opens a host gesture for an index unless one is open, and (re)starts the
    // quiet time after which every gesture opened this way ends.
    void beginHostGesture (int index);

    static constexpr int hostGestureTimeoutMs = 1000;

    //==============================================================================================
    // Events and program selection

    // Any thread: appends the code and calls the listeners, the last registered first.
    void postEvent (juce::uint32 code);

    // Message thread: all codes posted so far, oldest first; the queue is empty afterwards.
    juce::Array<juce::uint32> takeEvents();

    void addListener (MidiCntrStateListener* listener);
    void removeListener (MidiCntrStateListener* listener);

    // The edit buffer becomes slot currentHostProgram of the host program store.
    void reloadEditBuffer();

    //==============================================================================================
    Platform& platform;

    juce::Array<juce::uint8> editorByteQueue;   // guarded by the processor's callback lock
    static constexpr juce::uint8 hostProgramChangedByte = 180;

    std::unique_ptr<HandlerComp> valueQueue;
    std::unique_ptr<HandlerComp> gestureEndQueue;
    std::unique_ptr<HandlerComp> gestureBeginQueue;

    double sampleRate = 44100.0;
    int blockSize = 0;
    bool interfaceReady = false;
    std::atomic<int> sampleRateIndex { 0 };
    bool aboutShown = false;
    std::atomic<bool> clockSwitch { false };

    std::atomic<bool> transferBusy { false };
    std::atomic<bool> transferToBanks { false };
    std::atomic<int> transferOp { -1 };

    std::atomic<int> currentHostProgram { 0 };
    std::atomic<bool> hostProgramMode { false };

    juce::Array<juce::int16> rangeMax;
    juce::Array<juce::int16> rangeTextType;

    std::atomic<int> currentBank { 0 };
    std::atomic<int> currentProgram { 0 };
    float uiScale = 1.0f;

    juce::OwnedArray<Bank_Program> programBanks;
    std::unique_ptr<Bank_Program> hostProgramStore;

    juce::CriticalSection stateLock;
    juce::MidiBuffer hostMidiBuffer;

    //==============================================================================================
    // On-screen keyboard and shared pictures (message thread)

    StsResor resources;
    int keyboardOctave = 3;      // octave the key pad starts at, 0 to 6
    int keyboardVelocity = 100;  // above 5 the velocity of every key; 5 or less: taken from the click height

private:
    void initialise();
    void buildParameterRanges();
    void timerCallback() override;

    juce::Array<juce::uint32> eventQueue;
    juce::Array<MidiCntrStateListener*> listeners;

    juce::CriticalSection gestureLock;
    juce::Array<int> pendingGestures;
    juce::Array<juce::uint8> gestureFlags;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiCntrState)
};
