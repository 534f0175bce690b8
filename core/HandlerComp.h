#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A host-notification queue: parameter values or gesture indexes on their way to the host.
// Filled from any thread, taken and emptied on the message thread after a change message.
class HandlerComp : public juce::Component,
                    public juce::ChangeBroadcaster
{
public:
    HandlerComp() = default;
    ~HandlerComp() override = default;

    struct Value
    {
        int index;
        float hostValue;
    };

    // Any thread: append, then send a change message.
    void queueGestureBegin (int index);
    void queueGestureEnd (int index);
    void queueValue (int index, float hostValue);

    // Message thread: everything queued so far, in order; the lists are empty afterwards.
    juce::Array<int> takeBeginIndexes();
    juce::Array<int> takeEndIndexes();
    juce::Array<Value> takeValues();

private:
    juce::CriticalSection lock;
    juce::Array<int> beginIndexes;
    juce::Array<int> endIndexes;
    juce::Array<float> values;
    juce::Array<int> valueIndexes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HandlerComp)
};
