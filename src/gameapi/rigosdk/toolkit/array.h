#pragma once
// Array: a bounded array over storage its user provides (usually a local
// buffer of the calling function). A full array drops what is added and says
// so; callers that must stop at the limit test Full() after each add.
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxtypes.h"

template <typename T>
class Array {
public:
    Array() = default;
    Array(T* storage, s32 room) : count(0), capacity(storage && room > 0 ? room : 0), data(storage) {}

    void Add(T element) {
        if (count < capacity) {
            data[count++] = element;
            return;
        }
        VxWarningProlog(__FILE__, __LINE__)("Array Overflow");
    }
    bool Full() const { return count >= capacity; }
    void Clear() { count = 0; }

    s32 count = 0;
    s32 capacity = 0;
    T* data = nullptr;
};

// An Array with its storage inside, for the kit's fixed local buffers.
template <typename T, s32 N>
class ArrayBuffer : public Array<T> {
public:
    ArrayBuffer() : Array<T>(m_storage, N) {}
    ArrayBuffer(const ArrayBuffer&) = delete;
    ArrayBuffer& operator=(const ArrayBuffer&) = delete;

private:
    T m_storage[N];
};
