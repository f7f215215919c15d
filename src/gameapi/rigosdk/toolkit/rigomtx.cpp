// The kit's rigid matrix helpers: the engine's products and inverse with the
// fourth column forced to (0, 0, 0, 1), as the kit's matrices always have it.
#include "gameapi/rigosdk/toolkit/rigomtx.h"

void RigoMtxMul(const VuMtx& a, const VuMtx& b, VuMtx* out) {
    VxMtxMulD3DX(out, &a, &b);
    out->m[3] = out->m[7] = out->m[11] = 0.0f;
    out->m[15] = 1.0f;
}

void RigoMtxMul3x3(const VuMtx& a, const VuMtx& b, VuMtx* out) {
    VxMtxMul3x3(out, &a, &b);
    out->m[3] = out->m[7] = out->m[11] = 0.0f;
    out->m[12] = out->m[13] = out->m[14] = 0.0f;
    out->m[15] = 1.0f;
}

void RigoMtxInvertRigid(const VuMtx& m, VuMtx* out) {
    VxMtxInvRigid(out, &m);
    out->m[3] = out->m[7] = out->m[11] = 0.0f;
    out->m[15] = 1.0f;
}
