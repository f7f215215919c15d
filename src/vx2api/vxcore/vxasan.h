#pragma once
// Poisoning for arenas that AddressSanitizer cannot see into by itself: the
// low heap, fixed pools and the memory headers. No-ops outside the test build.
#include <cstddef>

#if defined(VX_ASAN)
#include <sanitizer/asan_interface.h>
#define VX_POISON(addr, size) ASAN_POISON_MEMORY_REGION((addr), (size))
#define VX_UNPOISON(addr, size) ASAN_UNPOISON_MEMORY_REGION((addr), (size))
#else
#define VX_POISON(addr, size) ((void)(addr), (void)(size))
#define VX_UNPOISON(addr, size) ((void)(addr), (void)(size))
#endif
