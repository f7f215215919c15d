// Device objects' memory. Each block starts with a 16-byte prefix naming
// the allocator it came from, so an object made before the low allocator was
// set (or after it was cleared) is still freed by its own.
#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/d3d9/d3d9.h"

namespace {

constexpr size_t kPrefix = 16;  // keeps objects 16-aligned
constexpr uint32_t kFromHeap = 0x48454150u;   // "HEAP"
constexpr uint32_t kFromHook = 0x484F4F4Bu;   // "HOOK"

struct Prefix {
    uint32_t from;
    uint32_t spare;
    D3dObjectFree release;
};
static_assert(sizeof(Prefix) <= kPrefix, "prefix fits");

std::atomic<D3dObjectAlloc> g_alloc{nullptr};
std::atomic<D3dObjectFree> g_release{nullptr};

}  // namespace

void D3dSetObjectMemory(D3dObjectAlloc alloc, D3dObjectFree release) {
    if (!alloc || !release) alloc = nullptr, release = nullptr;
    g_release.store(release);
    g_alloc.store(alloc);
}

void* D3d9Unknown::operator new(size_t size) {
    D3dObjectAlloc alloc = g_alloc.load();
    D3dObjectFree release = g_release.load();
    char* block = nullptr;
    Prefix p{kFromHeap, 0, nullptr};
    if (alloc && release) {
        block = static_cast<char*>(alloc(size + kPrefix));
        p = Prefix{kFromHook, 0, release};
    }
    if (!block) {
        block = static_cast<char*>(std::malloc(size + kPrefix));
        p = Prefix{kFromHeap, 0, nullptr};
    }
    if (!block) std::abort();  // no exceptions in this program: out of memory ends it
    *reinterpret_cast<Prefix*>(block) = p;
    return block + kPrefix;
}

void D3d9Unknown::operator delete(void* object) {
    if (!object) return;
    char* block = static_cast<char*>(object) - kPrefix;
    Prefix p = *reinterpret_cast<Prefix*>(block);
    if (p.from == kFromHook && p.release)
        p.release(block);
    else
        std::free(block);
}
