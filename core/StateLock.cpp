#include "core/StateLock.h"

void StateLock::enter() const noexcept
{
    lock.enter();
    takenOutermost();
}

bool StateLock::tryEnter() const noexcept
{
    if (! lock.tryEnter())
        return false;

    takenOutermost();
    return true;
}

void StateLock::takenOutermost() const
{
    if (++depth == 1)
        doWaitingWork();
}

void StateLock::exit() const noexcept
{
    for (;;)
    {
        if (depth == 1)
            doWaitingWork();

        const auto outermost = --depth == 0;
        lock.exit();

        if (! outermost)
            return;

        // Work marked between the last look and the letting go would otherwise wait for the next
        // taker: whoever holds the lock now does it before it lets go, or this thread takes it back.
        std::atomic_thread_fence (std::memory_order_seq_cst);

        if (! workWaiting.load() || ! lock.tryEnter())
            return;

        ++depth;
    }
}

void StateLock::setWaitingWork (std::function<void()> work)
{
    const juce::ScopedLock sl (lock);
    waitingWork = std::move (work);
}

void StateLock::markWorkWaiting() const noexcept
{
    workWaiting.store (true);

    // Pairs with the fence after a letting go: either that holder sees the mark, or this try
    // finds the lock free.
    std::atomic_thread_fence (std::memory_order_seq_cst);

    if (tryEnter())
        exit();
}

void StateLock::doWaitingWork() const
{
    // Cleared before the work looks, so that what is added while it runs is left marked.
    if (! workWaiting.exchange (false, std::memory_order_acq_rel) || waitingWork == nullptr)
        return;

    // The work takes the lock again, deeper, so it never runs inside itself.
    waitingWork();
}
