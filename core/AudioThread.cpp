#include "core/AudioThread.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX || JUCE_BSD
 #include <sched.h>
#elif JUCE_MAC || JUCE_IOS
 #include <pthread.h>
#endif

namespace
{
// Once true, stays true for the thread: it has run a block, or was found at a real-time policy.
thread_local bool runsAudioBlocks = false;

bool hasRealTimePolicy() noexcept
{
   #if JUCE_LINUX || JUCE_BSD
    // The kernel's own answer: pthread's copy misses a policy set from outside the thread (rtkit).
    const auto policy = sched_getscheduler (0);
    return policy == SCHED_FIFO || policy == SCHED_RR;
   #elif JUCE_MAC || JUCE_IOS
    sched_param parameter {};
    int policy = 0;
    return pthread_getschedparam (pthread_self(), &policy, &parameter) == 0
           && (policy == SCHED_FIFO || policy == SCHED_RR);
   #else
    return false;
   #endif
}

// The framework's own test locks a mutex; its message thread's id is read as it is. Only the
// message thread changes it, so no other thread can mistake itself for that thread.
bool isMessageThread() noexcept
{
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager != nullptr
           && messageManager->getCurrentMessageThread() == juce::Thread::getCurrentThreadId();
}
}

void AudioThread::markCurrent() noexcept
{
    runsAudioBlocks = true;
}

bool AudioThread::isCurrent() noexcept
{
    if (isMessageThread())
        return false;

    if (! runsAudioBlocks)
        runsAudioBlocks = hasRealTimePolicy();

    return runsAudioBlocks;
}
