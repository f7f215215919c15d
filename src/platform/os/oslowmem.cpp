// Low memory. The kernel's MAP_32BIT window (about 1 GB under 2 GB) is tried
// first; when it is full, fixed hints further up to 4 GB are probed with
// MAP_FIXED_NOREPLACE, which never replaces an existing mapping.
//
// Under the sanitizers each reservation is a root region of the leak
// checker while it is held: records in it (device objects, managers) own
// heap blocks that nothing else points at, and a leak check run while they
// live (a fuzzer's, between two inputs) would otherwise call those leaked.
#include "platform/os/oslowmem.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#if defined(VX_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

#ifndef MAP_FIXED_NOREPLACE
#define MAP_FIXED_NOREPLACE 0x100000
#endif

namespace {

constexpr uint64_t kLimit = 0x100000000ull;
constexpr uint64_t kProbeStep = 64ull * 1024 * 1024;

size_t RoundUp(size_t size) {
    size_t page = OsLowMemPageSize();
    return (size + page - 1) & ~(page - 1);
}

bool Fits(void* p, size_t size) {
    return p != MAP_FAILED && (uint64_t)(uintptr_t)p + size <= kLimit;
}

// A reservation made: the leak checker scans it from now on.
void* Reserved(void* p, size_t size) {
#if defined(VX_ASAN)
    __lsan_register_root_region(p, size);
#else
    (void)size;
#endif
    return p;
}

}  // namespace

size_t OsLowMemPageSize() {
    static const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    return page;
}

void* OsLowMemReserve(size_t size) {
    if (size == 0 || size > kLimit) return nullptr;
    size = RoundUp(size);
    const int flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, flags | MAP_32BIT, -1, 0);
    if (Fits(p, size)) return Reserved(p, size);
    if (p != MAP_FAILED) munmap(p, size);
    for (uint64_t at = 0x10000000ull; at + size <= kLimit; at += kProbeStep) {
        p = mmap((void*)(uintptr_t)at, size, PROT_READ | PROT_WRITE, flags | MAP_FIXED_NOREPLACE,
                 -1, 0);
        if (p == MAP_FAILED) continue;
        if (Fits(p, size) && (uint64_t)(uintptr_t)p == at) return Reserved(p, size);
        munmap(p, size);  // an old kernel took the hint as a hint only
    }
    return nullptr;
}

void OsLowMemRelease(void* base, size_t size) {
    if (!base || !size) return;
#if defined(VX_ASAN)
    __lsan_unregister_root_region(base, RoundUp(size));
#endif
    munmap(base, RoundUp(size));
}

void OsLowMemDiscard(void* base, size_t size) {
    if (!base || !size) return;
    const uintptr_t page = OsLowMemPageSize();
    const uintptr_t from = ((uintptr_t)base + page - 1) & ~(page - 1);
    const uintptr_t to = ((uintptr_t)base + size) & ~(page - 1);
    // Private anonymous pages read as zero after this.
    if (to > from) madvise((void*)from, to - from, MADV_DONTNEED);
}
