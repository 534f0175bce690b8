#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The host-notification queue: gesture begins, parameter values and gesture ends on their way to
// the host, in the order they were made. Filled from any thread, taken and emptied on the message
// thread after a change message (sent only for what the message thread queues) or by a poll.
class HandlerComp : public juce::Component,
                    public juce::ChangeBroadcaster
{
public:
    HandlerComp();
    ~HandlerComp() override = default;

    struct Entry
    {
        enum Kind { begin, value, end };

        Kind kind;
        int index;
        float hostValue;   // for a value only
    };

    // Any thread: append; on the message thread a change message follows.
    void queueGestureBegin (int index);
    void queueGestureEnd (int index);
    void queueValue (int index, float hostValue);

    // Message thread: everything queued so far, in order; the queue is empty afterwards and has
    // room again for a burst, so that the threads filling it never allocate.
    juce::Array<Entry> take();

    // Far more than the synthesizer's knobs can send between two of the message thread's takes.
    static constexpr int reservedEntries = 1024;

private:
    void queue (Entry entry);

    juce::CriticalSection lock;
    juce::Array<Entry> entries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HandlerComp)
};
