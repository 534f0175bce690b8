#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <utility>

// Change messages that keep every reason: each change pushed is delivered on its own, in the order
// pushed, with the value it was pushed with, where the framework's change messages fold all those
// sent before a delivery into the last. Message thread only.
template <typename Value>
class ChangeQueue : private juce::AsyncUpdater
{
public:
    using Deliver = std::function<void (int reason, const Value& value)>;

    explicit ChangeQueue (Deliver deliverOne) : deliver (std::move (deliverOne)) {}
    ~ChangeQueue() override { cancelPendingUpdate(); }

    // Queues a change and asks for a delivery.
    void push (int reason, const Value& value)
    {
        pending.add ({ reason, value });
        triggerAsyncUpdate();
    }

    // Delivers what is queued now.
    void flush() { handleUpdateNowIfNeeded(); }

private:
    void handleAsyncUpdate() override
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

    struct Change
    {
        int reason;
        Value value;
    };

    Deliver deliver;
    juce::Array<Change> pending;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ChangeQueue)
    JUCE_DECLARE_NON_COPYABLE (ChangeQueue)
};
