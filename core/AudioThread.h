#pragma once

// Which thread is a host's audio thread: any thread that has run an audio block of any instance, or
// runs at a real-time scheduling policy, and is not the message thread. Hosts may move an instance
// between the threads of their audio pool, and call setParameter and getParameter on the one about
// to run its block before it does, so neither "inside processBlock" nor one thread per instance
// would do; a real-time thread is an audio thread from its first call on.
namespace AudioThread
{
// Audio thread, at the start of every block.
void markCurrent() noexcept;

// Any thread, without any lock: true on a thread that has run a block or runs at a real-time policy,
// and is not the message thread.
bool isCurrent() noexcept;
}
