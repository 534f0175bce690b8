#pragma once

#include "core/StateLock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Another thread that takes the state's lock when asked and lets it go when asked, as a bank-sized
// job on a worker would: whatever the audio thread leaves waiting meanwhile is done by this thread
// as it lets go. Each call returns once the other thread has done it.
//
// letGoDuring (work) runs work on the calling thread while the lock is held and lets go meanwhile,
// as a job ends while the message thread waits for it: once the work is done, or once it has had
// a moment to reach the lock and wait for it, whichever comes first. So work that takes the lock
// comes after what waits, and work that sends without it goes first.
class StateLockHolder
{
public:
    explicit StateLockHolder (StateLock& lockToHold) : lock (lockToHold) {}

    ~StateLockHolder()
    {
        change (false);
        {
            const std::lock_guard<std::mutex> guard (mutex);
            quit = true;
        }
        changed.notify_all();
        thread.join();
    }

    void hold()     { change (true); }
    void letGo()    { change (false); }
    bool holding() const { const std::lock_guard<std::mutex> guard (mutex); return held; }

    template <typename Work>
    void letGoDuring (Work&& work)
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            working = true;
            wanted = false;
        }
        changed.notify_all();
        work();

        std::unique_lock<std::mutex> guard (mutex);
        working = false;
        changed.notify_all();
        changed.wait (guard, [this] { return ! held; });
    }

private:
    void change (bool hold)
    {
        std::unique_lock<std::mutex> guard (mutex);
        wanted = hold;
        changed.notify_all();
        changed.wait (guard, [this, hold] { return held == hold; });
    }

    void loop()
    {
        std::unique_lock<std::mutex> guard (mutex);

        for (;;)
        {
            changed.wait (guard, [this] { return quit || wanted != held; });

            if (quit)
                return;

            if (! wanted && working)
                changed.wait_for (guard, reachTheLock, [this] { return ! working; });

            // Taken and let go outside the mutex: letting go does what the audio thread left waiting.
            const auto take = wanted;
            guard.unlock();

            if (take)
                lock.enter();
            else
                lock.exit();

            guard.lock();
            held = take;
            changed.notify_all();
        }
    }

    StateLock& lock;
    mutable std::mutex mutex;
    std::condition_variable changed;
    bool wanted = false, held = false, quit = false, working = false;
    static constexpr std::chrono::microseconds reachTheLock { 500 };
    std::thread thread { [this] { loop(); } };
};
