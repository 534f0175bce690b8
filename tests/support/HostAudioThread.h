#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// The host's audio thread, played by a thread that runs the test's calls one at a time. Between
// calls it sleeps, so a test that runs thousands of blocks leaves the machine's other threads be.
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
        wake.notify_all();
        thread.join();
    }

    // True once the call has returned; false when it still runs after a few seconds.
    bool run (std::function<void()> call)
    {
        std::unique_lock<std::mutex> guard (mutex);
        returned.wait (guard, [this] { return done == posted; });
        job = std::move (call);
        ++posted;
        wake.notify_all();
        return returned.wait_for (guard, std::chrono::seconds (5), [this] { return done == posted; });
    }

    // Lets a call that waited return.
    void finish()
    {
        std::unique_lock<std::mutex> guard (mutex);
        returned.wait (guard, [this] { return done == posted; });
    }

private:
    void loop()
    {
        std::unique_lock<std::mutex> guard (mutex);

        for (;;)
        {
            wake.wait (guard, [this] { return quit || posted > done; });

            if (posted == done)
                return;

            const auto call = job;
            guard.unlock();
            call();
            guard.lock();
            ++done;
            returned.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake, returned;
    std::function<void()> job;
    int posted = 0, done = 0;
    bool quit = false;
    std::thread thread { [this] { loop(); } };
};
