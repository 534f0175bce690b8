#pragma once

// Heap allocations made on the calling thread so far: malloc, calloc, realloc, the aligned forms
// and operator new all count. Linking AllocationCounter.cpp replaces the allocator's entry points,
// so programs built with a sanitizer (which brings its own) leave it out.
long allocationsOnThisThread();
