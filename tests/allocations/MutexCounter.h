#pragma once

// Blocking mutex locks taken on the calling thread so far, the framework's and the C++ library's
// included. Linking MutexCounter.cpp replaces pthread_mutex_lock, so programs built with a
// sanitizer (which brings its own) leave it out.
long mutexLocksOnThisThread();
