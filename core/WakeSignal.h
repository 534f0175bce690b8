#pragma once

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD
 #include <semaphore.h>
#endif

// Wakes one waiting thread. On Linux the signal is a semaphore post, which takes no lock, so a
// real-time thread that signals never waits for the sleeper; elsewhere it is the framework's event.
// A signal given while nobody waits ends the next wait at once.
class WakeSignal
{
public:
    WakeSignal();
    ~WakeSignal();

    // Any thread, the audio thread included.
    void signal() noexcept;

    // The one waiting thread: returns when signalled or after about timeoutMs, to the
    // microsecond where the system allows.
    void wait (double timeoutMs) noexcept;

private:
   #if JUCE_LINUX || JUCE_BSD
    sem_t semaphore;
   #else
    juce::WaitableEvent event;
   #endif

    JUCE_DECLARE_NON_COPYABLE (WakeSignal)
};
