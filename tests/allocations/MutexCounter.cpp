#include "tests/allocations/MutexCounter.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>

namespace
{
thread_local long locks = 0;

using MutexCall = int (*) (pthread_mutex_t*);
std::atomic<MutexCall> systemLock { nullptr };
}

long mutexLocksOnThisThread()
{
    return locks;
}

// Every std::mutex and framework lock ends here, the C library's own function found once.
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
{
    ++locks;
    auto call = systemLock.load();

    if (call == nullptr)
    {
        call = reinterpret_cast<MutexCall> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        systemLock = call;
    }

    return call (mutex);
}
