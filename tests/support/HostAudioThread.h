#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// The host's audio thread, played by a thread that runs the test's calls one at a time.
class HostAudioThread
{
public:
    ~HostAudioThread()
    {
        finish();
        quit = true;
        thread.join();
    }

    // True once the call has returned; false when it still runs after a minute, however loaded the machine.
    bool run (std::function<void()> call)
    {
        finish();
        job = std::move (call);
        ++posted;

        // Yields rather than sleeps: a test that runs thousands of blocks waits for each only as
        // long as it takes.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes (1);

        while (done < posted && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();

        return done == posted;
    }

    // Lets a call that waited return.
    void finish()
    {
        while (done < posted)
            std::this_thread::yield();
    }

private:
    void loop()
    {
        for (int seen = 0; ! quit;)
        {
            if (posted > seen)
            {
                job();
                done = ++seen;
            }
            else
            {
                std::this_thread::yield();
            }
        }
    }

    std::function<void()> job;
    std::atomic<int> posted { 0 }, done { 0 };
    std::atomic<bool> quit { false };
    std::thread thread { [this] { loop(); } };
};
