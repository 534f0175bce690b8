#include "core/HandlerComp.h"

HandlerComp::HandlerComp()
{
    entries.ensureStorageAllocated (reservedEntries);
}

void HandlerComp::queue (Entry entry)
{
    {
        const juce::ScopedLock sl (lock);
        entries.add (entry);
    }

    // Other threads (the MIDI input's) post no message: the processor's timer takes their entries.
    if (juce::MessageManager::existsAndIsCurrentThread())
        sendChangeMessage();
}

void HandlerComp::queueGestureBegin (int index)                { queue ({ Entry::begin, index, 0.0f }); }
void HandlerComp::queueGestureEnd (int index)                  { queue ({ Entry::end, index, 0.0f }); }
void HandlerComp::queueValue (int index, float hostValue)      { queue ({ Entry::value, index, hostValue }); }

juce::Array<HandlerComp::Entry> HandlerComp::take()
{
    {
        const juce::ScopedLock sl (lock);
        if (entries.isEmpty())
            return {};
    }

    // The room is made here, outside the lock; the queue takes it in exchange for its entries.
    juce::Array<Entry> taken;
    taken.ensureStorageAllocated (reservedEntries);
    const juce::ScopedLock sl (lock);
    taken.swapWith (entries);
    return taken;
}
