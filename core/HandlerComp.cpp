#include "core/HandlerComp.h"

namespace
{
juce::Array<int> takeAll (juce::Array<int>& list, juce::CriticalSection& lock)
{
    juce::Array<int> taken;
    const juce::ScopedLock sl (lock);
    taken.swapWith (list);
    return taken;
}
}

void HandlerComp::queueGestureBegin (int index)
{
    {
        const juce::ScopedLock sl (lock);
        beginIndexes.add (index);
    }
    sendChangeMessage();
}

void HandlerComp::queueGestureEnd (int index)
{
    {
        const juce::ScopedLock sl (lock);
        endIndexes.add (index);
    }
    sendChangeMessage();
}

void HandlerComp::queueValue (int index, float hostValue)
{
    {
        const juce::ScopedLock sl (lock);
        values.add (hostValue);
        valueIndexes.add (index);
    }
    sendChangeMessage();
}

juce::Array<int> HandlerComp::takeBeginIndexes()  { return takeAll (beginIndexes, lock); }
juce::Array<int> HandlerComp::takeEndIndexes()    { return takeAll (endIndexes, lock); }

juce::Array<HandlerComp::Value> HandlerComp::takeValues()
{
    juce::Array<float> takenValues;
    juce::Array<int> takenIndexes;

    {
        const juce::ScopedLock sl (lock);
        takenValues.swapWith (values);
        takenIndexes.swapWith (valueIndexes);
    }

    juce::Array<Value> taken;

    for (int i = 0; i < takenValues.size(); ++i)
        taken.add ({ takenIndexes[i], takenValues.getUnchecked (i) });   // index 0 when the lists differ

    return taken;
}
