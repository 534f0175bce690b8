#include "widgets/ChangeQueue.h"

#include <utility>

ChangeQueue::ChangeQueue (Deliver deliverOne) : deliver (std::move (deliverOne)) {}

ChangeQueue::~ChangeQueue()
{
    cancelPendingUpdate();
}

void ChangeQueue::push (int reason, int value)
{
    pending.add ({ reason, value });
    triggerAsyncUpdate();
}

void ChangeQueue::flush()
{
    handleUpdateNowIfNeeded();
}

void ChangeQueue::handleAsyncUpdate()
{
    // A listener may destroy the owner, and this queue with it, while it handles a change.
    const juce::WeakReference<ChangeQueue> self (this);

    for (const auto& change : std::exchange (pending, {}))
    {
        if (self.get() == nullptr)
            return;
        deliver (change.reason, change.value);
    }
}
