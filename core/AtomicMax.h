#pragma once

#include <atomic>

// Any thread, without waiting: the value becomes at least `least`; retried only when another
// thread moved it meanwhile.
inline void raiseTo (std::atomic<double>& value, double least) noexcept
{
    auto seen = value.load();

    while (seen < least && ! value.compare_exchange_weak (seen, least))
    {
    }
}
