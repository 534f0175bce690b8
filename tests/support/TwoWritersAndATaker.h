#pragma once

#include <atomic>
#include <thread>

// Runs write (0) and write (1) on two threads of their own, and take on the calling thread until
// both have returned, then once more for what they left.
template <typename Write, typename Take>
void writeOnTwoThreadsWhileTaking (Write&& write, Take&& take)
{
    std::atomic<int> writing { 2 };
    const auto writer = [&] (int which) { write (which); --writing; };
    std::thread first (writer, 0), second (writer, 1);

    while (writing > 0)
        take();

    first.join();
    second.join();
    take();
}
