#pragma once

#include "core/EditBufferAnswers.h"
#include "core/HandlerComp.h"
#include "core/MIDI_PORTS_Control.h"
#include "core/MidiCntrEvent.h"
#include "core/MidiCntrStateListener.h"
#include "core/ParameterEcho.h"
#include "core/PendingHostValues.h"
#include "core/Platform.h"
#include "core/StateLock.h"
#include "core/StateFiles.h"
#include "core/SysexProtocol.h"
#include "core/TransferBook.h"
#include "model/Bank_Combo.h"
#include "model/Bank_Program.h"
#include "model/WaveBank.h"
#include "widgets/StsResor.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>

// The controller state: owns the synthesizer model, the MIDI link, the settings, the event queue
// of the user interface and the host-notification queues. Lives exactly as long as the processor.
class MidiCntrState : public juce::MidiInputCallback,
                      private juce::Timer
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

    // Any thread, no allocation: appends the code and calls the listeners, the last registered
    // first. A code that finds the queue full is kept as the latest of its kind (of its number for
    // a controller; a parameter value as a changed edit buffer, which holds every value).
    void postEvent (juce::uint32 code);

    // Message thread, without the state's lock: all codes queued so far, oldest first, then those
    // kept from a full queue; both are empty afterwards.
    juce::Array<juce::uint32> takeEvents();

    // Message thread. With the last listener gone, the codes it left unread are dropped.
    void addListener (MidiCntrStateListener* listener);
    void removeListener (MidiCntrStateListener* listener);

    // The edit buffer becomes slot currentHostProgram of the host program store.
    void reloadEditBuffer();

    // The edit buffer becomes that slot of the host program store.
    void loadHostSlot (int slot);

    // Any thread, no allocation: the record at start of source (fewer bytes where it ends) becomes
    // the edit buffer; the host parameters whose values it changes wait in pendingHostValues.
    void loadEditBuffer (const juce::Array<juce::uint8>& source, int start = 0);

    // Which program the edit buffer holds: the number of whole programs loaded into it so far (a
    // selection, a host program, a restore, a Recv, a paste, a file). Parameter edits leave it, so
    // the same number is the same program however it was edited, whatever its name. Guarded by
    // stateLock; whoever loads a whole program counts it.
    std::uint32_t editBufferLoads = 0;

    // The edit buffer as a menu or dialog showed it, and which program that was.
    struct EditBufferSnapshot
    {
        juce::Array<juce::uint8> record;
        std::uint32_t program = 0;
    };

    // Not the audio thread: the edit buffer and its program number, read in one holding.
    EditBufferSnapshot snapshotEditBuffer() const;

    // Not the audio thread: the program a snapshot showed, as it stands now: the edit buffer with
    // the edits made since while no other program has been loaded into it; the snapshot's record
    // once one has, even a program of the same name or the same slot loaded again.
    juce::Array<juce::uint8> programNow (const EditBufferSnapshot& shown) const;

    // Values that whole-program loads changed; the processor tells the host on the message thread.
    PendingHostValues pendingHostValues;

    // What a host's parameter read answers while another thread holds the state lock; every
    // write of the edit buffer keeps it current.
    ParameterEcho parameterEcho;

    // Message thread: host-program mode begins after what the host left waiting; returns the host
    // program chosen then, which the host-slot dialog names.
    int beginHostProgramMode();

    // Message thread: host-program mode ends after what the host left waiting; nothing is stored.
    void endHostProgramMode();

    // Message thread: the host-slot dialog's OK. Host-program mode ends after what the host left
    // waiting and, in the same holding of the state lock, the edit buffer goes into the slot the
    // dialog names (none for a slot outside 0 to 127), whatever the host chose since; the host is
    // told that its program list changed.
    void endHostProgramModeStoringIn (int slot);

    // Set by the processor: tells the host that program names or the current program changed.
    std::function<void()> onHostProgramsChanged;

    //==============================================================================================
    // Settings, port and bank files in the platform's settings folder (message thread). Other
    // instances may share the folder: a write keeps what they wrote since this one read the files.

    // 0 loads the settings file into `settings` (writing the defaults first when it is missing),
    // 1 writes every slot this instance changed to it.
    void loadOrSaveSettings (int mode);

    // The 50 default slots replace all slots.
    void setDefaultSettings();

    // Slot text, empty beyond the end; setting a slot beyond the end appends it.
    juce::String getSetting (int slot) const;
    void setSetting (int slot, const juce::String& value);

    // A slot read as a decimal integer (0 without digits).
    int getSettingValue (int slot) const;

    // 0 reads the port file into `portNames` (writing it first when it is missing or too short),
    // 1 writes the names this instance changed since, keeping another instance's choice of the other.
    void loadOrSavePorts (int mode);
    bool writePortFile();

    // Start-up: banks A to D, the combo banks and the user waveshapes from the bank file when it
    // holds exactly one bank image, otherwise from factory set 1.
    void readBankFile();

    // Shut-down: what this instance changed of them to the bank file; false when that failed.
    bool writeBankFile();

    juce::File getSettingsFile() const;
    juce::File getPortFile() const;
    juce::File getBankFile() const;

    juce::StringArray settings;
    juce::StringArray portNames;
    int hostIsLogic = 0;

    //==============================================================================================
    Platform& platform;

    juce::Array<juce::uint8> editorByteQueue;   // guarded by the processor's callback lock
    static constexpr juce::uint8 hostProgramChangedByte = 180;

    std::unique_ptr<HandlerComp> hostQueue;

    double sampleRate = 44100.0;
    int blockSize = 0;
    bool interfaceReady = false;
    std::atomic<int> sampleRateIndex { 0 };
    bool aboutShown = false;
    bool useLoadedData = false;   // bank page: a row click loads the stored copy only; not saved
    std::atomic<bool> clockSwitch { false };

    std::atomic<bool> transferBusy { false };
    std::atomic<bool> transferToBanks { false };
    std::atomic<int> transferOp { -1 };
    TransferBook transferBook { platform };   // the slot request sent last: the one reply a transfer takes

    // The slot-received code of the slot the running transfer stored last, 0 before its first: a
    // window opened while a receive runs shows the progress from there.
    std::atomic<juce::uint32> transferPosition { 0 };

    // Message thread: a transfer of the operation begins under a number of its own, its progress
    // empty; toBanks when its replies are stored. Nothing judged for an earlier one acts on it.
    void beginTransfer (int op, bool toBanks);

    // Message thread: the one way a transfer stops, cancelled or abandoned: the answer to its
    // last request is dropped when it comes, then the flags clear. A reply of it already judged
    // does nothing more, so it never acts on the transfer started next.
    void stopTransfer();

    // Message thread: the input or output port is about to close, for another device, the same one
    // again or none. A receive asks over the ports it began on, slot by slot, so a running one stops
    // here, before the port goes, keeping what it stored: nothing the device chosen next sends is
    // taken as part of its banks. receiveStoppedBy then names the port.
    void stopReceiveForPortChange (bool isInput);

    // The port whose change stopped the receive begun last; none while it runs, or when it ended
    // otherwise.
    enum class TransferPort { none, output, input };
    std::atomic<TransferPort> receiveStoppedBy { TransferPort::none };

    // Any thread: the slots of one kind the transfer begun last stored; final once it has ended.
    int slotsReceived (TransferBook::Reply kind) const;

    // Not the audio thread (it takes the state lock): posts a code of the transfer begun last,
    // with its number.
    void postTransferEvent (juce::uint32 code);

    // Any thread: the code with the number of the transfer begun last, as that transfer posts it.
    juce::uint32 ofCurrentTransfer (juce::uint32 code) const;

    // Message thread: the code was posted by the transfer begun last, and no stop has ended that
    // transfer since; a done or progress of any other does nothing to the one that runs.
    bool isOfCurrentTransfer (juce::uint32 code) const;

    // Tests: called on the MIDI input thread while a slot reply is judged, after the look at the
    // stopped transfers' answers and before the look at the transfer flags.
    std::function<void()> whileJudgingReply;

    // Tests: called on the MIDI input thread when a slot reply has been judged, before it acts.
    std::function<void()> afterJudgingReply;

    std::atomic<int> currentHostProgram { 0 };
    std::atomic<bool> hostProgramMode { false };

    juce::Array<juce::int16> rangeMax;
    juce::Array<juce::int16> rangeTextType;

    std::atomic<int> currentBank { 0 };
    std::atomic<int> currentProgram { 0 };
    float uiScale = 1.0f;

    // Synth data model: views of programBanks and comboBanks by letter, and the wave bank.
    Bank_Program* programBankA = nullptr;
    Bank_Program* programBankB = nullptr;
    Bank_Program* programBankC = nullptr;
    Bank_Program* programBankD = nullptr;
    Bank_Combo* comboBankA = nullptr;
    Bank_Combo* comboBankB = nullptr;
    Bank_Combo* comboBankC = nullptr;
    std::unique_ptr<WaveBank> waveBank;
    juce::OwnedArray<Bank_Combo> comboBanks;

    juce::OwnedArray<Bank_Program> programBanks;
    std::unique_ptr<Bank_Program> hostProgramStore;

    StateLock stateLock;
    juce::MidiBuffer hostMidiBuffer;

    //==============================================================================================
    // MIDI link

    // MIDI input thread: the synthesizer's messages: thru to the host, program selection and the
    // assembly of system-exclusive data for the parser.
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage (juce::MidiInput* source, const juce::uint8* data,
                                    int numBytesSoFar, double timestamp) override;

    // MIDI input thread: one complete received message; anything that fails its checks is ignored.
    void parseSysex (const juce::uint8* message, int length);

    // Any thread: a request (05, 06, 0B, 0E, 10, 21) or a framed body to the synthesizer, at once,
    // while the output is open; dropped otherwise (the body's send is then false). Neither leaves
    // before a bank select or program change of the host sent earlier; an edit-buffer dump or
    // request, not before a host parameter message either; a bank transfer's requests (05, 0B, 10,
    // 21) wait for nothing the host sends.
    void sendRequest (int command, int first, int second);
    bool sendSysexBody (const juce::MemoryBlock& body);

    // Not the audio thread (it takes the state lock): the edit buffer to the synthesizer's as an
    // edit-buffer dump, read and handed over in one holding of the lock, while the output is open.
    void sendEditBuffer();

    // Message thread: a transmit's dump of the bank's slot has reached the device. A selection of
    // that slot timed for the synthesizer since sinceMs may have reached it first and loaded the
    // slot's old program there, so while the plug-in still has that slot selected its edit buffer
    // follows the dump, with every parameter change sent since the selection.
    void sendEditBufferAfterSlotDump (int bank, int slot, double sinceMs);

    // Not the audio thread (it takes the state lock, as sending an edit-buffer dump does): the
    // window's edit-buffer request. Its answer is not loaded when a selection or an edit-buffer
    // dump reaches the synthesizer after it, whatever is asked later; it is loaded with the
    // parameter changes sent after it on top. A dump the synthesizer sends on its own is loaded.
    void requestEditBuffer();

    // With the state lock held, any thread (the audio thread too), no allocation: a program
    // parameter's new value to the synthesizer at timeMs, while the output is open.
    void sendParameter (int index, int value, double timeMs);

    // Any thread: a note-off event for notes 0 to 127.
    void postNoteOffEvent (int channel, int note);

    // Any thread: a controller message for the host on channel 0 to 16; other channels are ignored.
    void queueControllerForHost (int channel, int controller, int value);

    // Any thread: a message for the host, stamped now; entries 500 ms older than it are dropped.
    void appendForHost (const juce::MidiMessage& message);

    // Not the audio thread: an on-screen key's or wheel's message to the synthesizer, sent once
    // what the host left waiting is sent, so it follows the host's messages handed before it.
    void sendOnScreenPlay (const juce::uint8* data, int size);

    // Any thread: the slot becomes the current selection and is loaded into the edit buffer; the
    // selection goes on to the host and to the synthesizer as asked, at once, but never before the
    // host's selections and parameter messages sent earlier. A bank outside 0 to 3 selects nothing.
    void selectProgram (int bank, int program, bool toDevice, bool toHost);

    // With the state lock held: the same for the host's own selection, which the synthesizer gets
    // at deviceTimeMs on the millisecond clock, in the host's order.
    void selectProgramForHost (int bank, int program, double deviceTimeMs);

    // Any thread: a bank with the current program, or a program of the current bank, read and
    // selected in one holding of the state lock.
    void selectBank (int bank, bool toDevice, bool toHost);
    void selectProgramOfBank (int program, bool toDevice, bool toHost);

    // Any thread: the name of a slot of bank (a program bank or the host's), read under the state lock.
    juce::String readProgramName (const Bank_Program& bank, int slot) const;

    // Message thread: bytes into a bank slot or the edit buffer.
    void storeProgramData (bool toBank, int bank, int slot, const juce::uint8* bytes, int length);

    // Message thread: opens device index of the port manager's inputs or outputs.
    void openMidiDevice (bool isInput, int index);

    // Any thread: the delay in milliseconds added to timed MIDI for the synthesizer.
    int latencyDelay() const;

    juce::Array<juce::uint8> sysexBuffer;               // MIDI input thread only
    std::unique_ptr<MIDI_PORTS_Control> portControl;
    std::atomic<int> deviceChannel { 1 };
    const int hostChannel = 65535;
    std::atomic<bool> thruInToHost { false };
    std::atomic<bool> thruHostToOut { true };
    std::atomic<int> latencyPreset { 0 };
    std::array<std::atomic<int>, 7> userDelays {};      // per sample-rate index 0 to 5, then USER
    juce::Array<juce::uint8> GlobalValues;              // guarded by stateLock
    std::atomic<bool> globalsReceived { false };        // the synthesizer answered since the last ask

    static constexpr int userPreset = 400, smallPreset = 401, mediumPreset = 402, largePreset = 403;

    //==============================================================================================
    // On-screen keyboard and shared pictures (message thread)

    StsResor resources;
    int keyboardOctave = 3;      // octave the key pad starts at, 0 to 6
    int keyboardVelocity = 100;  // above 5 the velocity of every key; 5 or less: taken from the click height

private:
    StateFiles files;

    static constexpr int programDump = 0x02, editBufferDump = 0x03, editBufferRequest = 0x06;
    static constexpr int slotRequest = 0x05, bankRequest = 0x0B, nameRequest = 0x10, comboRequest = 0x21;
    static MidiOrigin originOf (int command);

    EditBufferAnswers editBufferAnswers { platform };   // guarded by stateLock

    // When the synthesizer gets the latest selection (the host's, the window's) or got the latest
    // it made itself; guarded by stateLock.
    double lastSelectionMs = 0.0;

    void select (int bank, int program, bool toDevice, bool toHost, MidiOrigin origin, double deviceTimeMs);

    void resetLatencySlotsUnlessMarked();

    // Opens the device whose name equals the saved one exactly, the first in the system's order.
    void reopenSavedPort (bool isInput);

    void handleProgramDump (const SysexProtocol::Message& message);
    void handleName (const SysexProtocol::Message& message);
    void handleComboDump (const SysexProtocol::Message& message);
    void handleGlobals (const SysexProtocol::Message& message);

    // Transfer replies (MIDI input thread), each for the transfer its reply was judged for: they
    // do nothing once that transfer has stopped.
    // The slot is in: posts it and asks for the next; false when it was the bank's last, true
    // also when the transfer has stopped.
    bool askNextSlot (std::uint32_t transfer, int command, int bank, int slot);
    // In all-banks mode asks for the next bank's first slot; false after the last bank.
    bool askNextBank (std::uint32_t transfer, int command, int bank, int lastBank);
    void sendTransferRequest (std::uint32_t transfer, int command, int bank, int slot);
    void endTransfer (std::uint32_t transfer, std::initializer_list<juce::uint32> codes);

    // Under stateLock: work runs only while the transfer has not stopped; false when it has.
    template <typename Work>
    bool whileTransferRuns (std::uint32_t transfer, Work&& work);

    // The bytes of a request while the output is open; none otherwise.
    juce::Array<juce::uint8> requestToSend (int command, int first, int second) const;

    // What a slot reply (a program dump, a name, a combo dump) is: the running receive's, the
    // answer of a stopped transfer or one the running receive did not ask for (both dropped), or
    // the synthesizer's own. Judged whole against one state of the stops; the transfer it was
    // judged for is the transfer sequence then.
    enum class ReplyFate { partOfTransfer, setAside, synthesizersOwn };
    struct Judgement { ReplyFate fate; std::uint32_t transfer; };
    Judgement judgeReply (TransferBook::Reply reply, int bank, int slot);
    ReplyFate judgeWithNoStopUnderWay (TransferBook::Reply reply, int bank, int slot);
    ReplyFate judgeAsAfterTheStop (TransferBook::Reply reply, int bank, int slot);

    // Odd while a stop runs; one up as a stop begins and as it ends, two up as a transfer begins,
    // so that half of it numbers the transfers. A judgement that saw it change is made again; a
    // stop and a transfer begin under stateLock.
    std::atomic<std::uint32_t> transferSequence { 0 };
    void clearTransferFlags();

    // Under stateLock, while the transfer the slot came for runs: one more slot of that kind.
    void countReceived (TransferBook::Reply kind);
    std::array<std::atomic<int>, 3> received {};   // program dumps, names, combo dumps

    void initialise();
    void buildParameterRanges();

    // Start-up: makes program banks A to D, combo banks A to C and the empty wave bank.
    void createBanks();

    // Start-up: fills those banks from a BankImage of BankImage::size bytes (the bank file or a
    // factory set); the wave bank gets the factory waveshapes and the image's user waveshapes.
    void fillBanksFromImage (const juce::uint8* image);
    void timerCallback() override;

    void keepLostEvent (juce::uint32 code);

    // Written under stateLock, so the posters take turns as one writer; the message thread reads.
    static constexpr int eventQueueCapacity = 4096;
    juce::AbstractFifo eventFifo { eventQueueCapacity };
    std::array<juce::uint32, eventQueueCapacity> eventQueue {};

    // Per kind, then per controller number, the latest code that found the queue full; 0: none.
    static constexpr size_t lostKinds = 64;
    std::array<std::atomic<juce::uint32>, lostKinds + 128> lostEvents {};
    juce::Array<MidiCntrStateListener*> listeners;

    juce::CriticalSection gestureLock;
    juce::Array<int> pendingGestures;
    juce::Array<juce::uint8> gestureFlags;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiCntrState)
};
