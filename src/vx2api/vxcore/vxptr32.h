#pragma once
// A 32-bit pointer word. Records laid out for files and loaded images keep
// four-byte pointer fields; every address such a word may hold lies below
// 4 GB (low arenas, the non-PIE executable's static data). Storing an address
// that does not fit is reported through VxError and stores null instead:
// never a silent truncation. Only this header knows the representation.
#include <cstdint>

#include "vx2api/vxcore/vxtypes.h"

// Reports an address that does not fit in a pointer word (out of line so the
// header does not pull the reporters in).
void VxPtr32Refuse(const void* address);

// 1 when the address can be held in a pointer word.
inline int VxPtr32Fits(const void* address) {
    return (uintptr_t)address <= 0xFFFFFFFFu ? 1 : 0;
}

template <typename T>
class VxPtr32 {
public:
    VxPtr32() = default;
    VxPtr32(T* p) { Set(p); }  // NOLINT: converts like a pointer
    VxPtr32& operator=(T* p) { Set(p); return *this; }

    operator T*() const { return reinterpret_cast<T*>((uintptr_t)m_word); }
    T* operator->() const { return static_cast<T*>(*this); }
    T* Get() const { return static_cast<T*>(*this); }

    u32 Word() const { return m_word; }
    void SetWord(u32 word) { m_word = word; }

    // Stores p; 0 and a VxError when p does not fit.
    int Set(T* p) {
        if (!VxPtr32Fits(p)) {
            VxPtr32Refuse(p);
            m_word = 0;
            return 0;
        }
        m_word = (u32)(uintptr_t)p;
        return 1;
    }

private:
    u32 m_word;  // trivial on purpose: records holding it stay plain data
};

static_assert(sizeof(VxPtr32<int>) == 4, "pointer words are four bytes");
