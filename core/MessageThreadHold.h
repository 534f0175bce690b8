#pragma once

#include <juce_events/juce_events.h>

#include <memory>

// For a class whose objects a host may destroy off the message thread (the LV2 and VST3 wrappers
// on Linux run a message thread of their own beside the host's threads). Listed as the first
// base, it goes last: once the owner's destructor has called holdMessageThread, the message
// thread runs no callback of the owner or of any of its members until all of them are gone. On
// the message thread itself, or with no message thread at all, it holds nothing.
class MessageThreadHold
{
protected:
    MessageThreadHold() = default;
    ~MessageThreadHold() = default;

    void holdMessageThread()
    {
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            lock = std::make_unique<juce::MessageManagerLock>();
    }

private:
    std::unique_ptr<juce::MessageManagerLock> lock;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadHold)
};
