#include "window/TransferRunner.h"

#include "core/MidiCntrState.h"
#include "model/ProgramRecord.h"

namespace
{
// The request a receive starts with; 0 for any operation that is not a receive.
int firstRequestOf (int op)
{
    switch (op)
    {
        case TransferOp::receiveBank: case TransferOp::receiveAllBanks:  return 0x05;
        case 1: case 8:                                                  return 0x21;   // a combo bank
        case 2: case 9:                                                  return 0x10;   // a bank's names
        case 3: case 10:                                                 return 0x0B;
        default:                                                         return 0;
    }
}

// Receives whose replies chain to their own end; request 0B gets no reply that could end it.
bool endsByItself (int op)
{
    const auto request = firstRequestOf (op);
    return request == 0x05 || request == 0x10 || request == 0x21;
}

juce::String countOf (int done, int total, const char* what)
{
    return juce::String (done) + " of " + juce::String (total) + " " + what;
}

// How far a transfer got when its port closed, in the one form every transfer uses, whether another
// port was opened in its place or none: "Sent 18 of 128 programs: the MIDI output closed."
juce::String howFarText (const char* verb, const juce::StringArray& counts, const char* port)
{
    return juce::String (verb) + " " + counts.joinIntoString (" and ") + ": the MIDI " + port + " closed.";
}
} // namespace

TransferRunner::TransferRunner (MidiCntrState& s, juce::Component& o, juce::ChangeListener& c,
                                std::function<void (const juce::String&)> m)
    : state (s), owner (o), cancelListener (c), showMessage (std::move (m))
{
}

TransferRunner::~TransferRunner()
{
    stopTimer();
    if (progressBar == nullptr)
        return;

    progressBar->exitModalState (0);

    // A receive goes on and ends itself; anything that cannot end by itself stops with its window.
    if (! endsByItself (state.transferOp))
        state.stopTransfer();
}

void TransferRunner::start (int op, int bank)
{
    if (progressBar != nullptr || ! juce::isPositiveAndBelow (bank, state.programBanks.size()))
        return;

    if (state.portControl == nullptr || ! state.portControl->outputOpen)
    {
        if (showMessage)
            showMessage (noOutputText);
        return;
    }

    showOverlay();
    runningOp = op;
    const auto request = firstRequestOf (op);
    state.beginTransfer (op, request != 0);

    if (request != 0)
        state.sendRequest (request, op == TransferOp::receiveAllBanks ? 0 : bank, 0);
    else if (op == TransferOp::transmitBank || op == TransferOp::transmitAllBanks)
    {
        startTransmit (op, bank);
    }
}

void TransferRunner::startTransmit (int op, int bank)
{
    const int first = op == TransferOp::transmitAllBanks ? 0 : bank;
    const int last = op == TransferOp::transmitAllBanks ? state.programBanks.size() - 1 : bank;
    transmitter = std::make_unique<BankTransmitter> (state, first, last);
    advanceTransmit();
}

void TransferRunner::showRunning()
{
    if (progressBar != nullptr || ! state.transferBusy)
        return;

    showOverlay();
    runningOp = state.transferOp;

    if (const auto position = state.transferPosition.load(); position != 0)
        showProgress (position);
}

void TransferRunner::showOverlay()
{
    progressBar = std::make_unique<ProgBar> (owner.getWidth(), owner.getHeight());
    owner.addChildComponent (*progressBar);
    progressBar->setAlwaysOnTop (true);
    progressBar->cancelButton->addChangeListener (&cancelListener);
    progressBar->enterModalState (true, nullptr, false);

    // While the overlay shows: a transmit moves on, and a receive a port change stopped ends.
    startTimer (timerIntervalMs);
}

void TransferRunner::timerCallback()
{
    advanceTransmit();
    endStoppedReceive();
}

void TransferRunner::advanceTransmit()
{
    if (transmitter == nullptr)
        return;

    // Done is posted by the transmitter and ends the transfer through the owner's event handling.
    if (const auto step = transmitter->advance(); step == BankTransmitter::Step::outputClosed)
    {
        const int sent = transmitter->dumpsSent(), total = transmitter->dumpsInAll();
        finish();
        reportStoppedTransmit (sent, total);
    }
    else if (step == BankTransmitter::Step::finished)
    {
        stopTimer();
        transmitter.reset();
    }
}

void TransferRunner::reportStoppedTransmit (int sent, int total)
{
    if (! showMessage)
        return;

    // "Nothing was sent" only where it is all true: with another output opened in its place, the
    // count says so.
    const bool noOutput = ! state.portControl->outputOpen;
    showMessage (sent == 0 && noOutput ? juce::String (noOutputText)
                                       : howFarText ("Sent", { countOf (sent, total, "programs") }, "output"));
}

void TransferRunner::endStoppedReceive()
{
    const auto port = state.receiveStoppedBy.load();

    if (progressBar == nullptr || transmitter != nullptr || port == MidiCntrState::TransferPort::none)
        return;

    const bool input = port == MidiCntrState::TransferPort::input;
    const auto text = howFarText ("Received", receivedCounts(), input ? "input" : "output");
    finish();

    if (showMessage)
        showMessage (text);
}

juce::StringArray TransferRunner::receivedCounts() const
{
    using Reply = TransferBook::Reply;
    struct Kind { Reply reply; const char* what; int banks; };
    const Kind kinds[] { { Reply::programDump, "programs", state.programBanks.size() },
                         { Reply::name, "names", state.programBanks.size() },
                         { Reply::comboDump, "combos", state.comboBanks.size() } };

    const auto request = firstRequestOf (runningOp);
    const auto asked = request == 0x10 ? Reply::name : request == 0x21 ? Reply::comboDump : Reply::programDump;
    const bool allBanks = runningOp >= TransferOp::receiveAllBanks;

    // What the receive asks for is always named, anything else only when some came.
    juce::StringArray counts;
    for (const auto& kind : kinds)
        if (const int done = state.slotsReceived (kind.reply); done > 0 || kind.reply == asked)
            counts.add (countOf (done, ProgramRecord::slotsPerBank * (allBanks ? kind.banks : 1), kind.what));

    return counts;
}

void TransferRunner::showProgress (juce::uint32 slotCode)
{
    if (progressBar == nullptr)
        return;

    const int bank = (int) ((slotCode >> 8) & 0xff), slot = (int) (slotCode & 0xff);
    auto& bar = *progressBar;
    bar.value = juce::jlimit (bar.minimum, bar.maximum, slot);
    bar.text = juce::String::charToString ((juce::juce_wchar) ('A' + bank)) + ":" + juce::String (slot + 1);
    bar.label->setText (bar.text, juce::dontSendNotification);
    bar.barFill->setBounds (bar.barBack->getX(), bar.barBack->getY(), 3 * bar.value, 24);
}

void TransferRunner::finish()
{
    stopTimer();
    transmitter.reset();
    state.stopTransfer();

    if (progressBar == nullptr)
        return;

    progressBar->setVisible (false);
    progressBar->exitModalState (0);
    progressBar.reset();
}

bool TransferRunner::refusesBankWrite()
{
    if (! state.transferBusy)
        return false;

    if (showMessage)
        showMessage (busyText);
    return true;
}

bool TransferRunner::isCancelButton (juce::ChangeBroadcaster* source) const
{
    return progressBar != nullptr && source == progressBar->cancelButton.get();
}
