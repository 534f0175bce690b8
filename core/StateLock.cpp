#include "core/StateLock.h"

void StateLock::enter() const noexcept
{
    lock.enter();
    doWaitingWork();
}

bool StateLock::tryEnter() const noexcept
{
    if (! lock.tryEnter())
        return false;

    doWaitingWork();
    return true;
}

void StateLock::exit() const noexcept
{
    lock.exit();
}

void StateLock::setWaitingWork (std::function<void()> work)
{
    const juce::ScopedLock sl (lock);
    waitingWork = std::move (work);
}

void StateLock::doWaitingWork() const
{
    // Cleared before the work looks, so that what is added while it runs is left marked.
    if (doingWork || ! workWaiting.exchange (false, std::memory_order_acq_rel))
        return;

    if (waitingWork == nullptr)
        return;

    doingWork = true;
    waitingWork();
    doingWork = false;
}
