#include "window/TransferRunner.h"

#include "core/MidiCntrState.h"

namespace
{
constexpr int programRequest = 0x05;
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

    // A transmit stops with its window; a receive goes on and ends itself.
    if (state.transferOp >= TransferOp::transmitBank)
        state.stopTransfer();
}

void TransferRunner::start (int op, int bank)
{
    const bool receive = op == TransferOp::receiveBank || op == TransferOp::receiveAllBanks;
    const bool transmit = op == TransferOp::transmitBank || op == TransferOp::transmitAllBanks;

    if (progressBar != nullptr || ! juce::isPositiveAndBelow (bank, state.programBanks.size()) || ! (receive || transmit))
        return;

    if (state.portControl == nullptr || ! state.portControl->outputOpen)
    {
        if (showMessage)
            showMessage (noOutputText);
        return;
    }

    showOverlay();
    state.transferPosition = 0;
    state.transferBusy = true;
    state.transferOp = op;

    if (receive)
    {
        state.transferToBanks = true;
        state.sendRequest (programRequest, op == TransferOp::receiveAllBanks ? 0 : bank, 0);
        return;
    }

    const int first = op == TransferOp::transmitAllBanks ? 0 : bank;
    const int last = op == TransferOp::transmitAllBanks ? state.programBanks.size() - 1 : bank;
    transmitter = std::make_unique<BankTransmitter> (state, first, last);
    advanceTransmit();
    if (transmitter != nullptr)
        startTimer (timerIntervalMs);
}

void TransferRunner::showRunning()
{
    if (progressBar != nullptr || ! state.transferBusy)
        return;

    showOverlay();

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
}

void TransferRunner::advanceTransmit()
{
    if (transmitter == nullptr)
        return;

    // Done is posted by the transmitter and ends the transfer through the owner's event handling.
    if (const auto step = transmitter->advance(); step == BankTransmitter::Step::outputClosed)
    {
        const int sent = transmitter->dumpsReported(), total = transmitter->dumpsInAll();
        finish();
        reportClosedOutput (sent, total);
    }
    else if (step == BankTransmitter::Step::finished)
    {
        stopTimer();
        transmitter.reset();
    }
}

void TransferRunner::reportClosedOutput (int sent, int total)
{
    if (! showMessage)
        return;

    showMessage (sent == 0 ? juce::String (noOutputText)
                           : "Sent " + juce::String (sent) + " of " + juce::String (total)
                                 + " programs: the MIDI output closed.");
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
