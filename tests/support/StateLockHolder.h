#pragma once

#include "core/StateLock.h"

#include <condition_variable>
#include <mutex>
#include <thread>

// Another thread that takes the state's lock when asked and lets it go when asked, as a bank-sized
// job on a worker would: whatever the audio thread leaves waiting meanwhile is done by this thread
// as it lets go. Each call returns once the other thread has done it.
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
    bool wanted = false, held = false, quit = false;
    std::thread thread { [this] { loop(); } };
};
