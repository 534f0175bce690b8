#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// Change messages that keep every reason: each change pushed is delivered on its own, in the order
// pushed, with the value it was pushed with, where the framework's change messages fold all those
// sent before a delivery into the last. Message thread only.
class ChangeQueue : private juce::AsyncUpdater
{
public:
    using Deliver = std::function<void (int reason, int value)>;

    explicit ChangeQueue (Deliver deliverOne);
    ~ChangeQueue() override;

    // Queues a change and asks for a delivery.
    void push (int reason, int value);

    // Delivers what is queued now.
    void flush();

private:
    void handleAsyncUpdate() override;

    struct Change
    {
        int reason, value;
    };

    Deliver deliver;
    juce::Array<Change> pending;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ChangeQueue)
    JUCE_DECLARE_NON_COPYABLE (ChangeQueue)
};
