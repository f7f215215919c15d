#pragma once
// VxStack: a bounded stack of pointers inside the stack object, local to one
// traversal. One slot is kept back, so a stack of N slots holds N - 1
// entries. Overflow and underflow are broken invariants: they report an
// error and leave the stack as it was (a pop then gives null).
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxtypes.h"

template <typename T, int N>
class VxStack {
    static_assert(N >= 2, "a stack needs room");

public:
    VxStack() : m_top(m_storage) {}
    VxStack(const VxStack&) = delete;
    VxStack& operator=(const VxStack&) = delete;

    void Push(T* p) {
        if (m_top >= m_storage + (N - 1)) {
            VxErrorProlog(__FILE__, __LINE__)("Stack Overflow");
            return;
        }
        *m_top++ = p;
    }
    T* Pop() {
        if (m_top == m_storage) {
            VxErrorProlog(__FILE__, __LINE__)("Stack Underflow");
            return nullptr;
        }
        return *--m_top;
    }
    bool IsEmpty() const { return m_top == m_storage; }
    int Count() const { return (int)(m_top - m_storage); }

private:
    T* m_storage[N];
    T** m_top;
};
