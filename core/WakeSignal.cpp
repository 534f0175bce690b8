#include "core/WakeSignal.h"

#if JUCE_LINUX || JUCE_BSD

#include <cerrno>
#include <ctime>

WakeSignal::WakeSignal()
{
    sem_init (&semaphore, 0, 0);
}

WakeSignal::~WakeSignal()
{
    sem_destroy (&semaphore);
}

void WakeSignal::signal() noexcept
{
    int count = 0;

    // One waiting post is enough to end the next wait; more would only end later waits early.
    if (sem_getvalue (&semaphore, &count) == 0 && count > 0)
        return;

    sem_post (&semaphore);
}

void WakeSignal::wait (double timeoutMs) noexcept
{
   #if defined (__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 30)
    // On the monotonic clock, so that a change of the wall clock neither stretches nor cuts a wait.
    constexpr auto clockId = CLOCK_MONOTONIC;
   #else
    constexpr auto clockId = CLOCK_REALTIME;
   #endif

    timespec until {};
    clock_gettime (clockId, &until);
    const auto nanoseconds = (long long) (juce::jmax (0.0, timeoutMs) * 1.0e6);
    until.tv_sec += (time_t) (nanoseconds / 1000000000LL);
    until.tv_nsec += (long) (nanoseconds % 1000000000LL);

    if (until.tv_nsec >= 1000000000L)
    {
        ++until.tv_sec;
        until.tv_nsec -= 1000000000L;
    }

    for (;;)
    {
       #if defined (__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 30)
        const auto result = sem_clockwait (&semaphore, clockId, &until);
       #else
        const auto result = sem_timedwait (&semaphore, &until);
       #endif

        if (result == 0 || errno != EINTR)
            return;
    }
}

#else

WakeSignal::WakeSignal() = default;
WakeSignal::~WakeSignal() = default;

void WakeSignal::signal() noexcept
{
    event.signal();
}

void WakeSignal::wait (double timeoutMs) noexcept
{
    event.wait (juce::jmax (1, juce::roundToInt (timeoutMs)));
}

#endif
