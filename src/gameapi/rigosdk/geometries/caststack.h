#pragma once
// CastStack: a bounded stack of (node, entry parameter) pairs for the front-
// to-back walks of casts. Like VxStack one slot is kept back and overflow
// and underflow report an error and change nothing; a refused push drops
// the node, so a walk never writes past the stack.
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxtypes.h"

template <typename T, int N>
class CastStack {
    static_assert(N >= 2, "a stack needs room");

public:
    CastStack() = default;
    CastStack(const CastStack&) = delete;
    CastStack& operator=(const CastStack&) = delete;

    void Push(T* node, f32 t) {
        if (m_count >= N - 1) {
            VxErrorProlog(__FILE__, __LINE__)("Stack Overflow");
            return;
        }
        m_nodes[m_count] = node;
        m_params[m_count] = t;
        ++m_count;
    }
    // False (with an error) when empty.
    bool Pop(T** node, f32* t) {
        if (m_count == 0) {
            VxErrorProlog(__FILE__, __LINE__)("Stack Underflow");
            return false;
        }
        --m_count;
        *node = m_nodes[m_count];
        *t = m_params[m_count];
        return true;
    }
    bool IsEmpty() const { return m_count == 0; }
    int Count() const { return m_count; }

private:
    T* m_nodes[N];
    f32 m_params[N];
    int m_count = 0;
};
