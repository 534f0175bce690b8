#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

// The controller state's lock: recursive, and whoever takes it next, on any thread, first does the
// work that the audio thread left waiting while another thread held it. So every later call acts
// after what the host asked for before it, whichever thread makes the call.
class StateLock
{
public:
    using ScopedLockType = juce::GenericScopedLock<StateLock>;
    using ScopedTryLockType = juce::GenericScopedTryLock<StateLock>;

    StateLock() = default;

    // Any thread.
    void enter() const noexcept;
    bool tryEnter() const noexcept;
    void exit() const noexcept;

    // Any thread: the work to do at the next taking of the lock (nullptr for none); with the lock
    // held, or before any other thread can take it.
    void setWaitingWork (std::function<void()> work);

    // Any thread, without the lock and without waiting: the waiting work has something new.
    void markWorkWaiting() noexcept { workWaiting.store (true, std::memory_order_release); }

private:
    void doWaitingWork() const;

    // The first member, so that the lock's address is the mutex's for tools that watch it.
    juce::CriticalSection lock;
    std::function<void()> waitingWork;                // guarded by lock
    mutable std::atomic<bool> workWaiting { false };
    mutable bool doingWork = false;                   // guarded by lock: the work takes it again

    JUCE_DECLARE_NON_COPYABLE (StateLock)
};
