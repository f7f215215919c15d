// Matrix helpers: 4 x 4 row-major float matrices, row vectors (p x M).
#include "platform/d3dx/d3dx.h"

// The product is built in r and stored last, so out may be the same matrix as a or b. With a null
// argument nothing is written and out comes back as given.
D3dMatrix* D3dxMatrixMultiply(D3dMatrix* out, const D3dMatrix* a, const D3dMatrix* b) {
    if (!out || !a || !b) return out;
    D3dMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] +
                        a->m[i][3] * b->m[3][j];
    *out = r;
    return out;
}

D3dMatrix* D3dxMatrixIdentity(D3dMatrix* out) {
    if (!out) return out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out->m[i][j] = i == j ? 1.0f : 0.0f;
    return out;
}

// The local copy lets out and m be the same matrix without reading cells already overwritten.
D3dMatrix* D3dxMatrixTranspose(D3dMatrix* out, const D3dMatrix* m) {
    if (!out || !m) return out;
    D3dMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m->m[j][i];
    *out = r;
    return out;
}
