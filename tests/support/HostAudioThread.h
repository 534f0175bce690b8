#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// The host's audio thread, played by a thread that runs the test's calls one at a time.
class HostAudioThread
{
public:
    ~HostAudioThread()
    {
        finish();
        {
            const std::lock_guard<std::mutex> guard (mutex);
            quit = true;
        }
        changed.notify_all();
        thread.join();
    }

    // True once the call has returned; false when it still runs after a minute, however loaded the machine.
    bool run (std::function<void()> call)
    {
        finish();
        std::unique_lock<std::mutex> guard (mutex);
        job = std::move (call);
        ++posted;
        changed.notify_all();
        return changed.wait_for (guard, std::chrono::minutes (1), [this] { return done == posted; });
    }

    // Lets a call that waited return.
    void finish()
    {
        std::unique_lock<std::mutex> guard (mutex);
        changed.wait (guard, [this] { return done == posted; });
    }

private:
    void loop()
    {
        std::unique_lock<std::mutex> guard (mutex);

        for (;;)
        {
            changed.wait (guard, [this] { return quit || posted > done; });
            if (quit)
                return;

            guard.unlock();
            job();
            guard.lock();
            ++done;
            changed.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> job;
    int posted = 0, done = 0;
    bool quit = false;
    std::thread thread { [this] { loop(); } };
};
