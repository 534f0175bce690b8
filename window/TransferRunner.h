#pragma once

#include "core/BankTransmitter.h"
#include "widgets/ProgBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

// The operations of MainComp::startTransfer that the bank page's menu starts. Start takes more:
// 1 and 8 receive combo bank b, 2 and 9 the names of bank b, 3 and 10 send request 0B.
namespace TransferOp
{
enum : int { receiveBank = 0, receiveAllBanks = 7, transmitBank = 100, transmitAllBanks = 107 };
}

// A bank transfer as the user sees it: the modal progress overlay with CANCEL over its owner, the
// first request of a receive (the controller state asks for the rest reply by reply) and the
// transmit paced to the cable. A transfer whose port changes ends, saying how far it got. Message
// thread only.
class TransferRunner : private juce::Timer
{
public:
    // The owner gets the overlay as a child; cancelListener hears the overlay's CANCEL;
    // showMessage tells the user why nothing started, or why a transfer ended early.
    TransferRunner (MidiCntrState& state, juce::Component& owner, juce::ChangeListener& cancelListener,
                    std::function<void (const juce::String&)> showMessage);
    // A receive goes on without its window and ends itself; a transfer that cannot end by itself
    // (a transmit, request 0B, an operation that asked nothing) stops here.
    ~TransferRunner() override;

    // Operation 0 receives bank b, 7 all banks, 100 transmits bank b, 107 all banks; the others
    // above. Any other operation shows the overlay and marks the transfer, and sends nothing. With
    // no MIDI output open nothing starts and the message says so.
    void start (int op, int bank);

    // A transfer that runs with no overlay (a receive whose window closed) shows it here, at the
    // slot stored last, as if this runner had started it.
    void showRunning();

    // A slotReceived event: the bar and the text show that bank and slot.
    void showProgress (juce::uint32 slotCode);

    // Cancelled or finished: the transfer flags are cleared and the overlay goes. The answer to a
    // cancelled receive's last request is dropped when it comes.
    void finish();

    // While a transfer runs nothing else writes the banks: true, with the message, when one runs.
    bool refusesBankWrite();

    bool isCancelButton (juce::ChangeBroadcaster* source) const;

    // Moves a running transmit on (its timer does this every few milliseconds). One that stops
    // before every dump reached the device says how many did.
    void advanceTransmit();

    static constexpr const char* noOutputText = "No MIDI output is open: nothing was sent.";
    static constexpr const char* busyText = "A transfer is running: wait for it to end or cancel it.";
    static constexpr int timerIntervalMs = 5;

    std::unique_ptr<ProgBar> progressBar;

private:
    void timerCallback() override;
    void showOverlay();
    void startTransmit (int op, int bank);
    void reportStoppedTransmit (int sent, int total);

    // A receive that a change of port stopped ends here, saying how many slots came.
    void endStoppedReceive();
    juce::StringArray receivedCounts() const;

    MidiCntrState& state;
    juce::Component& owner;
    juce::ChangeListener& cancelListener;
    std::function<void (const juce::String&)> showMessage;
    std::unique_ptr<BankTransmitter> transmitter;
    int runningOp = -1;   // the operation the overlay shows
};
