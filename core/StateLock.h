#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

// The controller state's lock: recursive, and the thread that takes it first and the thread that
// lets it go last, whichever they are, do the work the audio thread left waiting while another
// thread held it. So every later call acts after what the host asked for before it, and nothing
// the host asked for waits longer than the lock is held, with or without another audio block.
// The work runs only at the outermost taking and letting go, never inside a holder's change.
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

    // Any thread: the work to do at the next outermost taking or letting go of the lock (nullptr
    // for none); with the lock held, or before any other thread can take it.
    void setWaitingWork (std::function<void()> work);

    // Any thread, without the lock and without waiting: the waiting work has something new. It is
    // done now where the lock is free; otherwise its holder does it before it lets go.
    void markWorkWaiting() const noexcept;

private:
    void doWaitingWork() const;
    void takenOutermost() const;

    // The first member, so that the lock's address is the mutex's for tools that watch it.
    juce::CriticalSection lock;
    std::function<void()> waitingWork;                // guarded by lock
    mutable std::atomic<bool> workWaiting { false };
    mutable int depth = 0;                            // guarded by lock: the holder's takings

    JUCE_DECLARE_NON_COPYABLE (StateLock)
};
