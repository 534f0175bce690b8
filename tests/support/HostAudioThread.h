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

    // True once the call has returned; false when it still runs after a few seconds.
    bool run (std::function<void()> call)
    {
        finish();
        job = std::move (call);
        ++posted;

        for (int turn = 0; turn < 500 && done < posted; ++turn)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));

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
