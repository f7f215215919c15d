// vxmtx: 4x4 matrices and transforms.
//
// A VuMtx is sixteen floats, row-major, for row vectors: p' = p x M, so the
// rows are the images of the X, Y and Z axes and row 3 is the translation,
// and a product A x B applies A first. Affine matrices keep m3 = m7 = m11 = 0
// and m15 = 1; the affine routines write that column and never read it.
// Rotations take their sines from the shared table: Rx has rows (0, c, s) and
// (0, -s, c), Ry rows (c, 0, -s) and (s, 0, c), Rz rows (c, s, 0) and
// (-s, c, 0); an angle vector means Rx x Ry x Rz. Projections are
// left-handed with m11 = 1.
//
// Degenerate input has a defined result where it is cheap: the general
// inverse leaves its output alone for a singular matrix, the 3x3 cofactor
// inverse gives a zero 3x3 part. The rigid and affine inverses, the
// projection builders and their read-backs divide without guards.
//
// The renderer's full 4x4 products (the "D3DX" forms) are our own multiply;
// nothing here calls the platform.
#include "vx2api/vxmath/vxmtx.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "vx2api/vxmath/vxscalar.h"
#include "vx2api/vxmath/vxtrig.h"

const VuMtx VxMtxIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
const VuMtx VxMtxZero = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};

// Drops the fourth column, so row 3 comes out as the translation.
static VxVec Row(const VuMtx* m, int r) { return {m->m[4 * r], m->m[4 * r + 1], m->m[4 * r + 2]}; }
// The fourth column is left as it was. Builders therefore start from the identity or set that
// column themselves.
static void SetRow(VuMtx* m, int r, const VxVec& v) {
    m->m[4 * r] = v.x;
    m->m[4 * r + 1] = v.y;
    m->m[4 * r + 2] = v.z;
}
static void SetAffineColumn(VuMtx* m) {
    m->m[3] = m->m[7] = m->m[11] = 0.0f;
    m->m[15] = 1.0f;
}

// ---- building ----

void VxMtxSetIdentity(VuMtx* m) { *m = VxMtxIdentity; }
void VxMtxSetZero(VuMtx* m) { *m = VxMtxZero; }

void VxMtxSetTranslation(VuMtx* m, const VxVec* v) {
    *m = VxMtxIdentity;
    SetRow(m, 3, *v);
}

// The exact inverse of VxMtxSetTranslation for the same vector.
void VxMtxSetInvTranslation(VuMtx* m, const VxVec* v) {
    *m = VxMtxIdentity;
    SetRow(m, 3, {-v->x, -v->y, -v->z});
}

void VxMtxSetScale(VuMtx* m, const VxVec* v) {
    *m = VxMtxIdentity;
    m->m[0] = v->x;
    m->m[5] = v->y;
    m->m[10] = v->z;
}

// A positive quarter turn (16384) gives c = 0 and s = 1, so row 1 becomes (0, 0, 1): Y turns onto
// Z.
void VxMtxSetRotateX(VuMtx* m, VxAngle a) {
    f32 c = VxAngCos(a), s = VxAngSin(a);
    *m = VxMtxIdentity;
    m->m[5] = c, m->m[6] = s;
    m->m[9] = -s, m->m[10] = c;
}

// A positive quarter turn takes Z onto X and X onto -Z, so the minus sign sits in row 0 here, not
// in the lower row as for X and Z.
void VxMtxSetRotateY(VuMtx* m, VxAngle a) {
    f32 c = VxAngCos(a), s = VxAngSin(a);
    *m = VxMtxIdentity;
    m->m[0] = c, m->m[2] = -s;
    m->m[8] = s, m->m[10] = c;
}

// A positive quarter turn takes X onto Y.
void VxMtxSetRotateZ(VuMtx* m, VxAngle a) {
    f32 c = VxAngCos(a), s = VxAngSin(a);
    *m = VxMtxIdentity;
    m->m[0] = c, m->m[1] = s;
    m->m[4] = -s, m->m[5] = c;
}

// The product Rx x Ry x Rz multiplied out, so no matrix products are needed. VxMtxToAngles relies
// on exactly these terms, above all on row 0 being (cy cz, cy sz, -sy); a change of order here has
// to be made there too.
void VxMtxSetRotateXYZ(VuMtx* m, const VxAngVec* angles) {
    f32 cx = VxAngCos(angles->x), sx = VxAngSin(angles->x);
    f32 cy = VxAngCos(angles->y), sy = VxAngSin(angles->y);
    f32 cz = VxAngCos(angles->z), sz = VxAngSin(angles->z);
    *m = VxMtxIdentity;
    SetRow(m, 0, {cy * cz, cy * sz, -sy});
    SetRow(m, 1, {sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy});
    SetRow(m, 2, {cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy});
}

void VxMtxSetRotateXY(VuMtx* m, const VxAngVec* angles) {
    VxAngVec xy = {angles->x, angles->y, 0};
    VxMtxSetRotateXYZ(m, &xy);
}

// 3x3 part of a unit quaternion's rotation.
static void QuatRotation(VuMtx* m, f32 x, f32 y, f32 z, f32 w) {
    *m = VxMtxIdentity;
    // The formula needs x, y, z, w of unit length; any other length also scales and distorts the
    // axes. For a quarter turn about Z, z = w = 0.7071 and row 0 becomes (1 - 1, 2 * 0.5, 0) = (0,
    // 1, 0), in agreement with VxMtxSetRotateZ.
    SetRow(m, 0, {1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w)});
    SetRow(m, 1, {2.0f * (x * y - z * w), 1.0f - 2.0f * (z * z + x * x), 2.0f * (y * z + x * w)});
    SetRow(m, 2, {2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y)});
}

// The axis must have unit length, otherwise the quaternion built from it is not a unit one.
void VxMtxSetRotateAxis(VuMtx* m, VxAngle a, const VxVec* axis) {
    // Half-angle sine and cosine straight from the table.
    f32 s = VxSineTable[(a >> 2) & 0x7fff];
    // The table has one entry per two angle units, so halving the angle and indexing make a shift
    // by 2 in all. For a = 16384 the sine index is 4096 (45 degrees) and the cosine index (8192 +
    // 16384) / 2 = 12288 (135 degrees), both 0.7071. The addition is unsigned so that a large
    // angle wraps instead of overflowing.
    f32 c = VxSineTable[((VxAngle)((u32)(a >> 1) + 16384u) >> 1) & 0x7fff];
    QuatRotation(m, axis->x * s, axis->y * s, axis->z * s, c);
}

// With row vectors, p x M is the cross product of p and v, in that order. Swapping the operands
// means negating v.
void VxMtxSetCrossProduct(VuMtx* m, const VxVec* v) {
    *m = VxMtxIdentity;
    SetRow(m, 0, {0.0f, -v->z, v->y});
    SetRow(m, 1, {v->z, 0.0f, -v->x});
    SetRow(m, 2, {-v->y, v->x, 0.0f});
}

// ---- changing in place ----

void VxMtxTranslate(VuMtx* m, const VxVec* v) {
    // Moves along the outer axes, as if a translation were applied after the matrix.
    m->m[12] += v->x, m->m[13] += v->y, m->m[14] += v->z;
}
void VxMtxUntranslate(VuMtx* m, const VxVec* v) {
    m->m[12] -= v->x, m->m[13] -= v->y, m->m[14] -= v->z;
}

// The vector is given in the matrix's own axes. Turning it by the 3x3 part first makes the result
// equal to T(v) x M.
void VxMtxPreTranslate(VuMtx* m, const VxVec* v) {
    VxVec d;
    VxVecMtxRotate(&d, v, m);
    VxMtxTranslate(m, &d);
}
void VxMtxPreUntranslate(VuMtx* m, const VxVec* v) {
    VxVec d;
    VxVecMtxRotate(&d, v, m);
    VxMtxUntranslate(m, &d);
}

// The same as VxMtxPreTranslate with (s, 0, 0), without the full rotation.
void VxMtxMoveAlongX(VuMtx* m, f32 s) {
    m->m[12] += s * m->m[0], m->m[13] += s * m->m[1], m->m[14] += s * m->m[2];
}
// Adds s times the Y axis row to the X axis row, which is a shear applied before the matrix; the
// other rows stay.
void VxMtxShearX(VuMtx* m, f32 s) {
    m->m[0] += s * m->m[4], m->m[1] += s * m->m[5], m->m[2] += s * m->m[6];
}

// A scale applied after the matrix: row 3 is included, so the translation is scaled too.
void VxMtxScale(VuMtx* m, const VxVec* v) {
    for (int r = 0; r < 4; r++) m->m[4 * r] *= v->x, m->m[4 * r + 1] *= v->y, m->m[4 * r + 2] *= v->z;
}
void VxMtxScaleAll(VuMtx* m, f32 s) {
    for (int r = 0; r < 4; r++) m->m[4 * r] *= s, m->m[4 * r + 1] *= s, m->m[4 * r + 2] *= s;
}
// Stops before row 3, so the object changes size but keeps its place.
void VxMtxScaleAxes(VuMtx* m, f32 s) {
    for (int r = 0; r < 3; r++) m->m[4 * r] *= s, m->m[4 * r + 1] *= s, m->m[4 * r + 2] *= s;
}
// A scale applied before the matrix: each axis row gets its own factor and the translation stays.
void VxMtxPreScale(VuMtx* m, const VxVec* v) {
    const f32 k[3] = {v->x, v->y, v->z};
    for (int r = 0; r < 3; r++) m->m[4 * r] *= k[r], m->m[4 * r + 1] *= k[r], m->m[4 * r + 2] *= k[r];
}

// Multiplies by Rx on the right, so the translation row turns too and the object swings about the
// outer origin. Both old values are read first because each result needs the pair.
void VxMtxRotateX(VuMtx* m, VxAngle a) {
    f32 c = VxAngCos(a), s = VxAngSin(a);
    for (int r = 0; r < 4; r++) {
        f32 y = m->m[4 * r + 1], z = m->m[4 * r + 2];
        m->m[4 * r + 1] = y * c - z * s;
        m->m[4 * r + 2] = z * c + y * s;
    }
}
void VxMtxRotateY(VuMtx* m, VxAngle a) {
    f32 c = VxAngCos(a), s = VxAngSin(a);
    for (int r = 0; r < 4; r++) {
        f32 x = m->m[4 * r], z = m->m[4 * r + 2];
        m->m[4 * r] = x * c + z * s;
        m->m[4 * r + 2] = z * c - x * s;
    }
}
void VxMtxRotateZ(VuMtx* m, VxAngle a) {
    f32 c = VxAngCos(a), s = VxAngSin(a);
    for (int r = 0; r < 4; r++) {
        f32 x = m->m[4 * r], y = m->m[4 * r + 1];
        m->m[4 * r] = x * c - y * s;
        m->m[4 * r + 1] = y * c + x * s;
    }
}
void VxMtxPostRotateX(VuMtx* m, VxAngle a) { VxMtxRotateX(m, a); }
void VxMtxPostRotateY(VuMtx* m, VxAngle a) { VxMtxRotateY(m, a); }

// Row i' = c row i + s row j, row j' = c row j - s row i.
static void PreRotateRows(VuMtx* m, int i, int j, f32 c, f32 s) {
    // Row 3 is not involved, so the turn is about the matrix's own origin. The fourth column is
    // skipped, being 0 in these rows.
    for (int k = 0; k < 3; k++) {
        f32 ri = m->m[4 * i + k], rj = m->m[4 * j + k];
        m->m[4 * i + k] = c * ri + s * rj;
        m->m[4 * j + k] = c * rj - s * ri;
    }
}
void VxMtxPreRotateX(VuMtx* m, VxAngle a) { PreRotateRows(m, 1, 2, VxAngCos(a), VxAngSin(a)); }
// The rows go in as 2, 0 and not 0, 2. That order puts the minus sign in row 0, as in
// VxMtxSetRotateY; swapping them would reverse the turn.
void VxMtxPreRotateY(VuMtx* m, VxAngle a) { PreRotateRows(m, 2, 0, VxAngCos(a), VxAngSin(a)); }
void VxMtxPreRotateZ(VuMtx* m, VxAngle a) { PreRotateRows(m, 0, 1, VxAngCos(a), VxAngSin(a)); }

// Equals VxMtxTurnAroundY followed by VxMtxPreRotateX with the same angle, done in one pass. At
// angle 0 it leaves just the half turn: X and Z negated, Y kept.
void VxMtxPreRotateXFlip(VuMtx* m, VxAngle a) {
    f32 c = VxAngCos(a), s = VxAngSin(a);
    for (int k = 0; k < 3; k++) {
        f32 r1 = m->m[4 + k], r2 = m->m[8 + k];
        m->m[k] = -m->m[k];
        m->m[4 + k] = c * r1 - s * r2;
        m->m[8 + k] = -(c * r2) - s * r1;
    }
}

// A half turn about the matrix's own Y axis. Two rows change sign, so the handedness stays the
// same, and the translation is untouched.
void VxMtxTurnAroundY(VuMtx* m) {
    for (int k = 0; k < 3; k++) m->m[k] = -m->m[k], m->m[8 + k] = -m->m[8 + k];
}

// The new X is stored as given and the old Y only fixes the plane: Z is perpendicular to both,
// then Y is rebuilt from Z and X. The given vector should have unit length, since Y takes its
// length from it, and must not be parallel to the old Y, where the cross product vanishes.
void VxMtxSetXAxis(VuMtx* m, const VxVec* x) {
    VxVec y = Row(m, 1), z;
    VxVecCross(&z, x, &y);
    VxVecNormalise(&z, &z);
    VxVecCross(&y, &z, x);
    SetRow(m, 0, *x);
    SetRow(m, 1, y);
    SetRow(m, 2, z);
}

// Same scheme with Y given and the old Z fixing the plane, so here the given vector must not be
// parallel to the old Z.
void VxMtxSetYAxis(VuMtx* m, const VxVec* y) {
    VxVec z = Row(m, 2), x;
    VxVecCross(&x, y, &z);
    VxVecNormalise(&x, &x);
    VxVecCross(&z, &x, y);
    SetRow(m, 0, x);
    SetRow(m, 1, *y);
    SetRow(m, 2, z);
}

// Scales v to the length whose square is lenSq (0 when either is 0).
static void Rescale(VxVec* v, f32 lenSq) {
    f32 cur = VxVecLengthSq(v);
    // The ratio of squares needs one root in place of two: from squared length 1 to 4 the factor
    // is 2.
    f32 k = (lenSq == 0.0f || cur == 0.0f) ? 0.0f : VxSqrt(lenSq / cur);
    VxVecScale(v, v, k);
}

// Unlike the X and Y versions this one preserves scale. The squared lengths of the old rows are
// taken first, and each new row is brought back to its own; the given vector supplies a direction
// only, of any length.
void VxMtxSetZAxis(VuMtx* m, const VxVec* z) {
    VxVec oldX = Row(m, 0), oldY = Row(m, 1), oldZ = Row(m, 2);
    f32 lx = VxVecLengthSq(&oldX), ly = VxVecLengthSq(&oldY), lz = VxVecLengthSq(&oldZ);
    VxVec nz = *z;
    Rescale(&nz, lz);
    VxVec nx, ny;
    // 0.8660254 is the cosine of 30 degrees, so for unit rows the old Y serves unless it lies
    // within 30 degrees of the new Z axis. The product uses the rows at their real lengths, so for
    // scaled matrices the switch comes at another angle.
    if (VxFAbs(VxVecDot(&oldY, &nz)) <= 0.8660254f) {
        VxVecCross(&nx, &oldY, &nz);
        Rescale(&nx, lx);
        VxVecCross(&ny, &nz, &nx);
        Rescale(&ny, ly);
    } else {
        // The old Y lies too close to the new Z to span the plane.
        VxVecCross(&ny, &nz, &oldX);
        Rescale(&ny, ly);
        VxVecCross(&nx, &ny, &nz);
        Rescale(&nx, lx);
    }
    SetRow(m, 0, nx);
    SetRow(m, 1, ny);
    SetRow(m, 2, nz);
}

// Points from the matrix's translation to p, or from p to the translation when away is set. The
// point must differ from the translation for there to be a direction.
static void AimDir(VxVec* dir, const VuMtx* m, const VxVec* p, int away) {
    VxVec t = Row(m, 3);
    if (away) VxVecSub(dir, &t, p);
    else VxVecSub(dir, p, &t);
    VxVecNormalise(dir, dir);
}
// The position stays and the axis turns towards p. The X and Y forms store the unit direction
// itself and so discard the old scale of that axis.
void VxMtxAimXAt(VuMtx* m, const VxVec* p) {
    VxVec d;
    AimDir(&d, m, p, 0);
    VxMtxSetXAxis(m, &d);
}
void VxMtxAimYAt(VuMtx* m, const VxVec* p) {
    VxVec d;
    AimDir(&d, m, p, 0);
    VxMtxSetYAxis(m, &d);
}
// Goes through VxMtxSetZAxis, so the lengths of the old rows are kept here.
void VxMtxAimZAt(VuMtx* m, const VxVec* p) {
    VxVec d;
    AimDir(&d, m, p, 0);
    VxMtxSetZAxis(m, &d);
}
void VxMtxAimXAway(VuMtx* m, const VxVec* p) {
    VxVec d;
    AimDir(&d, m, p, 1);
    VxMtxSetXAxis(m, &d);
}
void VxMtxAimYAway(VuMtx* m, const VxVec* p) {
    VxVec d;
    AimDir(&d, m, p, 1);
    VxMtxSetYAxis(m, &d);
}
void VxMtxAimZAway(VuMtx* m, const VxVec* p) {
    VxVec d;
    AimDir(&d, m, p, 1);
    VxMtxSetZAxis(m, &d);
}

// X keeps its direction, and Y is rebuilt perpendicular to it in the plane the two spanned. The
// old Z row is not read. The translation stays.
void VxMtxOrthonormalise(VuMtx* m) {
    VxVec x = Row(m, 0), y = Row(m, 1), z;
    VxVecScale(&x, &x, 1.0f / VxVecLength(&x));
    VxVecScale(&y, &y, 1.0f / VxVecLength(&y));
    VxVecCross(&z, &x, &y);
    VxVecCross(&y, &z, &x);
    SetRow(m, 0, x);
    SetRow(m, 1, y);
    SetRow(m, 2, z);
}

// ---- products ----

static void MulAffine(VuMtx* o, const VuMtx* a, const VuMtx* b) {
    // Writes o while still reading a and b, so o must be neither of them; callers with such an
    // overlap pass a temporary.
    const f32* A = a->m;
    const f32* B = b->m;
    for (int r = 0; r < 4; r++) {
        f32 x = A[4 * r], y = A[4 * r + 1], z = A[4 * r + 2];
        for (int c = 0; c < 3; c++) {
            f32 v = x * B[c] + y * B[4 + c] + z * B[8 + c];
            // Only the translation row picks up b's translation, which treats a's fourth column as
            // (0, 0, 0, 1) without reading it.
            if (r == 3) v += B[12 + c];
            o->m[4 * r + c] = v;
        }
    }
    SetAffineColumn(o);
}

// The temporary and its copy are spent only when the output is one of the inputs. The test
// compares addresses, so a partial overlap is not noticed.
void VxMtxMul(VuMtx* out, const VuMtx* a, const VuMtx* b) {
    if (out != a && out != b) {
        MulAffine(out, a, b);
        return;
    }
    VuMtx t;
    MulAffine(&t, a, b);
    *out = t;
}

int VxMtxMulIndirect(VuMtx* out, const VuMtx* a, const VuMtx* const* pb) {
    VxMtxMul(out, a, *pb);
    return 0;
}

// Multiplies as usual and then clears the translation, so neither input's position gets through.
void VxMtxMul3x3(VuMtx* out, const VuMtx* a, const VuMtx* b) {
    VuMtx t;
    MulAffine(&t, a, b);
    SetRow(&t, 3, {0.0f, 0.0f, 0.0f});
    *out = t;
}

// Reads and writes the fourth column as well, as projections need. The result is built aside, so
// out may be a or b.
static void Mul4x4(VuMtx* out, const VuMtx* a, const VuMtx* b) {
    VuMtx t;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            t.m[4 * r + c] = a->m[4 * r] * b->m[c] + a->m[4 * r + 1] * b->m[4 + c] +
                             a->m[4 * r + 2] * b->m[8 + c] + a->m[4 * r + 3] * b->m[12 + c];
    *out = t;
}

void VxMtxMulD3DX(VuMtx* out, const VuMtx* a, const VuMtx* b) { Mul4x4(out, a, b); }
void VxMtxMulD3DX2(VuMtx* out, const VuMtx* a, const VuMtx* b) { Mul4x4(out, a, b); }

// Works front to back, one finished product at a time. An output array that is exactly a or b is
// fine; one shifted against them would overwrite inputs not yet read.
void VxMtxMulArray(VuMtx* out, const VuMtx* a, const VuMtx* b, int n) {
    for (int i = 0; i < n; i++) Mul4x4(&out[i], &a[i], &b[i]);
}

static void MulRows(VuMtx* out, const VuMtx* a, const VuMtx* m, int rows) {
    VuMtx t;
    Mul4x4(&t, a, m);
    // Copies 16 bytes per row, so for 2 rows just the first 32; the remaining rows of out keep
    // what they held.
    std::memcpy(out->m, t.m, sizeof(f32) * 4 * rows);
}
void VxMtxMulRows2(VuMtx* out, const VuMtx* a, const VuMtx* m) { MulRows(out, a, m, 2); }
void VxMtxMulRows3(VuMtx* out, const VuMtx* a, const VuMtx* m) { MulRows(out, a, m, 3); }
void VxMtxMulRows4(VuMtx* out, const VuMtx* a, const VuMtx* m) { MulRows(out, a, m, 4); }

void VxMtxTranspose(VuMtx* out, const VuMtx* m) {
    VuMtx t;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) t.m[4 * c + r] = m->m[4 * r + c];
    *out = t;
}

static void Transpose3(f32 o[9], const VuMtx* m) {
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) o[3 * c + r] = m->m[4 * r + c];
}

// The nine values are taken out before out is reset, because out may be m. The translation ends up
// zero.
void VxMtxTranspose3x3(VuMtx* out, const VuMtx* m) {
    f32 t[9];
    Transpose3(t, m);
    *out = VxMtxIdentity;
    for (int r = 0; r < 3; r++) SetRow(out, r, {t[3 * r], t[3 * r + 1], t[3 * r + 2]});
}

// The fourth column of rows 0 to 2 is not written, so out keeps its own values there, while row 3
// is copied from m whole.
void VxMtxTranspose3x3KeepRow3(VuMtx* out, const VuMtx* m) {
    f32 t[9];
    Transpose3(t, m);
    f32 row3[4] = {m->m[12], m->m[13], m->m[14], m->m[15]};
    for (int r = 0; r < 3; r++) SetRow(out, r, {t[3 * r], t[3 * r + 1], t[3 * r + 2]});
    std::memcpy(&out->m[12], row3, sizeof row3);
}

// For a pure rotation the transpose is the inverse; scale or shear would make the result wrong.
// The translation becomes -t turned by the transpose. For a quarter turn about Z with translation
// (1, 0, 0) it becomes (0, 1, 0), which takes the point (1, 0, 0) back to the origin.
void VxMtxInvRigid(VuMtx* out, const VuMtx* m) {
    VuMtx t;
    VxMtxTranspose3x3(&t, m);
    VxVec tr = Row(m, 3), it;
    VxVecMtxRotate(&it, &tr, &t);
    SetRow(&t, 3, {-it.x, -it.y, -it.z});
    *out = t;
}

// Expanded along row 0. A scale of 2, 3, 4 gives 24, and a mirrored matrix gives a negative value.
f32 VxMtxDet3x3(const VuMtx* m) {
    const f32* a = m->m;
    return a[0] * (a[5] * a[10] - a[6] * a[9]) - a[1] * (a[4] * a[10] - a[6] * a[8]) +
           a[2] * (a[4] * a[9] - a[5] * a[8]);
}

// Cofactor inverse of the 3x3 part into t (rows 0 to 2); scale 0 gives zeros.
static void Inverse3(VuMtx* t, const VuMtx* m, f32 invDet) {
    // The entries are the cofactors already transposed. Since t is separate from m in the callers,
    // no input is overwritten halfway.
    const f32* a = m->m;
    *t = VxMtxIdentity;
    SetRow(t, 0, {(a[5] * a[10] - a[6] * a[9]) * invDet, (a[2] * a[9] - a[1] * a[10]) * invDet,
                  (a[1] * a[6] - a[2] * a[5]) * invDet});
    SetRow(t, 1, {(a[6] * a[8] - a[4] * a[10]) * invDet, (a[0] * a[10] - a[2] * a[8]) * invDet,
                  (a[2] * a[4] - a[0] * a[6]) * invDet});
    SetRow(t, 2, {(a[4] * a[9] - a[5] * a[8]) * invDet, (a[1] * a[8] - a[0] * a[9]) * invDet,
                  (a[0] * a[5] - a[1] * a[4]) * invDet});
}

// Only a determinant of exactly 0 takes the zero result; a tiny one still yields a huge inverse.
// The translation is dropped, since t starts from the identity.
void VxMtxInv3x3(VuMtx* out, const VuMtx* m) {
    f32 det = VxMtxDet3x3(m);
    VuMtx t;
    Inverse3(&t, m, det == 0.0f ? 0.0f : 1.0f / det);
    *out = t;
}

// Handles scale and shear, which VxMtxInvRigid cannot, and takes its translation the same way, as
// -t through the inverted 3x3 part. The determinant must not be 0.
void VxMtxInvAffine(VuMtx* out, const VuMtx* m) {
    VuMtx t;
    Inverse3(&t, m, 1.0f / VxMtxDet3x3(m));
    VxVec tr = Row(m, 3), it;
    VxVecMtxRotate(&it, &tr, &t);
    SetRow(&t, 3, {-it.x, -it.y, -it.z});
    *out = t;
}

// Gauss-Jordan elimination within one 4x4 array, where the inverse gradually replaces the input.
// The fourth column takes part, so projections can be inverted too. Working on a copy allows out
// to be m and leaves out untouched on the singular return.
void VxMtxInvert(VuMtx* out, const VuMtx* m) {
    f32 a[4][4];
    std::memcpy(a, m->m, sizeof a);
    int p[4];
    for (int k = 0; k < 4; k++) {
        // Scaled partial pivoting: the row whose entry is largest relative
        // to the rest of its row wins; the first of equals stays.
        f32 best = 0.0f;
        int pivot = k;
        for (int i = k; i < 4; i++) {
            f32 s = 0.0f;
            for (int j = k; j < 4; j++) s += VxFAbs(a[i][j]);
            f32 e = VxFAbs(a[i][k]);
            // The entry is weighed against the rest of its row from column k on. Rows (1, 100) and
            // (1, 1) tie on the entry itself, but their ratios are about 0.01 and 0.5, so the
            // second is chosen.
            f32 ratio = (e == 0.0f || s == 0.0f) ? 0.0f : e / s;
            if (ratio > best) best = ratio, pivot = i;
        }
        if (best == 0.0f) return;  // singular: out keeps what it held
        // Remembered for the end, where the row swaps have to be undone.
        p[k] = pivot;
        if (pivot != k)
            for (int j = 0; j < 4; j++) {
                f32 t = a[k][j];
                a[k][j] = a[pivot][j];
                a[pivot][j] = t;
            }
        f32 v = a[k][k];
        // Column k must keep its old values throughout this loop, as each other column is
        // corrected with them; it is divided by the pivot only afterwards. For the 2x2 case (2,
        // 4), (1, 3), the first step leaves (0.5, -2), (0.5, 1) and the second the inverse (1.5,
        // -2), (-0.5, 1).
        for (int j = 0; j < 4; j++) {
            if (j == k) continue;
            f32 f = -a[k][j] / v;
            a[k][j] = f;
            for (int r = 0; r < 4; r++)
                if (r != k) a[r][j] += a[r][k] * f;
        }
        f32 iv = 1.0f / v;
        for (int r = 0; r < 4; r++) a[r][k] *= iv;
        // Replaces the 1 that the loop above has just left on the diagonal.
        a[k][k] = iv;
    }
    // A swap of two rows in the input is a swap of the same two columns in the inverse, undone
    // last swap first.
    for (int k = 3; k >= 0; k--)
        if (p[k] != k)
            for (int r = 0; r < 4; r++) {
                f32 t = a[r][k];
                a[r][k] = a[r][p[k]];
                a[r][p[k]] = t;
            }
    std::memcpy(out->m, a, sizeof a);
}

// Starting from the identity makes the result affine with zero translation; the fourth columns and
// translations of a and b are ignored. Building it aside lets out be either input.
void VxMtxAdd3x3(VuMtx* out, const VuMtx* a, const VuMtx* b) {
    VuMtx t = VxMtxIdentity;
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) t.m[4 * r + c] = a->m[4 * r + c] + b->m[4 * r + c];
    *out = t;
}

void VxMtxSub3x3(VuMtx* out, const VuMtx* a, const VuMtx* b) {
    VuMtx t = VxMtxIdentity;
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) t.m[4 * r + c] = a->m[4 * r + c] - b->m[4 * r + c];
    *out = t;
}

// The first differing element in storage order decides, with no tolerance, so this is an ordering
// and not a test for near equality. A not-a-number element compares as neither smaller nor larger
// and is passed over.
int VxMtxCompare(const VuMtx* a, const VuMtx* b) {
    for (int i = 0; i < 16; i++) {
        if (a->m[i] < b->m[i]) return -1;
        if (a->m[i] > b->m[i]) return 1;
    }
    return 0;
}

f32 VxMtxDiffSq(const VuMtx* a, const VuMtx* b) {
    f32 sum = 0.0f;
    for (int i = 0; i < 16; i++) {
        f32 d = a->m[i] - b->m[i];
        sum += d * d;
    }
    return sum;
}

static f32 QuantiseFloat(f32 f) {
    u32 u;
    std::memcpy(&u, &f, 4);
    // Clears the low 8 of the 23 mantissa bits, which rounds towards zero with a relative error
    // below 1/32768. Values such as 1 or 0.5 pass unchanged.
    u &= ~0xffu;
    std::memcpy(&f, &u, 4);
    return f;
}

void VxMtxQuantise(VuMtx* out, const VuMtx* m) {
    for (int i = 0; i < 16; i++) out->m[i] = QuantiseFloat(m->m[i]);
}

// The error of a candidate: how far quantised(out) x quantised(m) is from m.
static f32 FitError(const VuMtx* candidate, const VuMtx* qm, const VuMtx* m) {
    // The candidate is not quantised here; VxMtxFit stores just quantised entries, and its
    // identity start is exact.
    VuMtx p;
    Mul4x4(&p, candidate, qm);
    return VxMtxDiffSq(&p, m);
}

// Searches for the affine matrix that, multiplied by the quantised m, comes closest to m itself.
// It begins at the identity and nudges one entry at a time, keeping a change only when the squared
// error strictly falls, so the error never grows. The cost is fixed at 100 passes of 12 entries
// with two trials each, or 2400 products.
void VxMtxFit(VuMtx* out, const VuMtx* m) {
    static constexpr int kPasses = 100;
    VuMtx qm, fit = VxMtxIdentity;
    VxMtxQuantise(&qm, m);
    f32 err = FitError(&fit, &qm, m);
    f32 step = 1.0f;
    for (int pass = 0; pass < kPasses; pass++) {
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 3; c++) {
                int i = 4 * r + c;
                // When the upward trial is kept, the downward one starts from the new value.
                // Column 3 is not in the loop and stays (0, 0, 0, 1).
                for (f32 d : {step, -step}) {
                    f32 keep = fit.m[i];
                    fit.m[i] = QuantiseFloat(keep + d);
                    f32 e = FitError(&fit, &qm, m);
                    if (e < err) err = e;
                    else fit.m[i] = keep;
                }
            }
        // The step shrinks from 1 to about 0.00003 over the 100 passes, moving from coarse to
        // fine.
        step *= 0.9f;
    }
    *out = fit;
}

// ---- reading ----

void VxMtxGetXAxis(const VuMtx* m, VxVec* out) { *out = Row(m, 0); }
void VxMtxGetYAxis(const VuMtx* m, VxVec* out) { *out = Row(m, 1); }
void VxMtxGetZAxis(const VuMtx* m, VxVec* out) { *out = Row(m, 2); }
void VxMtxGetTranslation(const VuMtx* m, VxVec* out) { *out = Row(m, 3); }

// Row lengths are never negative, so a mirrored axis reads back as a positive scale.
void VxMtxGetScale(VxVec* out, const VuMtx* m) {
    VxVec x = Row(m, 0), y = Row(m, 1), z = Row(m, 2);
    *out = {VxVecLength(&x), VxVecLength(&y), VxVecLength(&z)};
}

// Reverses VxMtxSetRotateXYZ one angle at a time. Row 0 is (cy cz, cy sz, -sy), so its first two
// entries give Z. Undoing Z leaves cy, which gives Y with -sy, and undoing both in row 2 leaves
// -sx and cx for X. Positive scales on the axis rows cancel out. Since cy is taken as positive, Y
// lies within a quarter turn of 0, and a larger one returns as an equivalent set of three angles.
void VxMtxToAngles(const VuMtx* m, VxAngle* ax, VxAngle* ay, VxAngle* az) {
    const f32* a = m->m;
    VxAngle rz = VxAngAtan2(a[1], a[0]);
    f32 c = VxAngCos(rz), s = VxAngSin(rz);
    VxAngle ry = -VxAngAtan2(a[2], c * a[0] + s * a[1]);
    f32 cy = VxAngCos(ry), sy = VxAngSin(ry);
    VxAngle rx = -VxAngAtan2(c * a[9] - s * a[8], cy * a[10] + sy * (c * a[8] + s * a[9]));
    if (ax) *ax = rx;
    if (ay) *ay = ry;
    if (az) *az = rz;
}

// ---- look-at, view, projection ----

void VxMtxLookAt(VuMtx* out, const VxVec* eye, const VxVec* target, const VxVec* up) {
    VxVec x, y, z;
    // Z points from eye to target, X is perpendicular to up and Z, and Y completes the set, so up
    // needs only a rough direction but must not be parallel to the line of sight.
    VxVecSub(&z, target, eye);
    VxVecNormalise(&z, &z);
    VxVecCross(&x, up, &z);
    VxVecNormalise(&x, &x);
    VxVecCross(&y, &z, &x);
    VxVecNormalise(&y, &y);
    // Copied before out is written, in case eye lies inside that matrix.
    VxVec e = *eye;
    *out = VxMtxIdentity;
    SetRow(out, 0, x);
    SetRow(out, 1, y);
    SetRow(out, 2, z);
    SetRow(out, 3, e);
}

// The inverse of VxMtxLookAt: the same axes go into the columns, and the translation is minus the
// eye measured along each. With the eye at (0, 0, -5) looking at the origin, m14 is 5, so the
// target lies 5 in front.
void VxMtxViewLookAt(VuMtx* out, const VxVec* eye, const VxVec* target, const VxVec* up) {
    VxVec x, y, d;
    VxVecSub(&d, target, eye);
    VxVecNormalise(&d, &d);
    VxVecCross(&x, up, &d);
    VxVecNormalise(&x, &x);
    VxVecCross(&y, &d, &x);
    VxVecNormalise(&y, &y);
    VxVec e = *eye;
    VuMtx& o = *out;
    o = VxMtxIdentity;
    o.m[0] = x.x, o.m[4] = x.y, o.m[8] = x.z;
    o.m[1] = y.x, o.m[5] = y.y, o.m[9] = y.z;
    o.m[2] = d.x, o.m[6] = d.y, o.m[10] = d.z;
    o.m[12] = -VxVecDot(&x, &e);
    o.m[13] = -VxVecDot(&y, &e);
    o.m[14] = -VxVecDot(&d, &e);
}

// tan(fovDeg / 2) through the sine table.
static f32 TableHalfTan(f32 fovDeg) {
    // Halved before the conversion to angle units, and cut to a whole unit. For 90 degrees a is
    // 8192, the two table entries are equal and the result is 1.
    VxAngle a = (VxAngle)(fovDeg * 0.5f * VX_DEG_TO_ANG);
    f32 s = VxSineTable[(a & 0xffff) >> 1];
    f32 c = VxSineTable[((VxAngle)((u32)a + 16384u) >> 1) & 0x7fff];
    return s / c;
}

void VxMtxPerspective(VuMtx* out, f32 fovDeg, f32 aspect, f32 zNear, f32 zFar) {
    f32 t = TableHalfTan(fovDeg);
    *out = VxMtxZero;
    out->m[0] = 1.0f / (aspect * t);
    out->m[5] = 1.0f / t;
    // Depth runs from 0 at the near plane to 1 at the far one. With planes 1 and 101, m10 is 1.01
    // and m14 is -1.01: z = 1 gives 0, and z = 101 gives 101 / 101 = 1.
    out->m[10] = zFar / (zFar - zNear);
    // Puts the view depth into w, which the later division uses.
    out->m[11] = 1.0f;
    out->m[14] = -zNear * zFar / (zFar - zNear);
}

void VxMtxPerspectiveGL(VuMtx* out, f32 fovDeg, f32 aspect, f32 zNear, f32 zFar) {
    VxMtxPerspective(out, fovDeg, aspect, zNear, zFar);
    // Replaces just the two depth terms so that depth runs from -1 to 1. With planes 1 and 3 they
    // are 2 and -3: z = 1 gives -1 and z = 3 gives 3 / 3 = 1.
    out->m[10] = (zNear + zFar) / (zFar - zNear);
    out->m[14] = -2.0f * zNear * zFar / (zFar - zNear);
}

void VxMtxPerspectiveOffCentre(VuMtx* out, f32 l, f32 r, f32 b, f32 t, f32 zNear, f32 zFar) {
    *out = VxMtxZero;
    out->m[0] = 2.0f * zNear / (r - l);
    out->m[5] = 2.0f * zNear / (t - b);
    // These two terms shift the picture in proportion to depth, so that l and r at the near plane
    // land on -1 and 1 after the division. They are 0 when the sides are symmetric.
    out->m[8] = (l + r) / (l - r);
    out->m[9] = (b + t) / (b - t);
    out->m[10] = zFar / (zFar - zNear);
    out->m[11] = 1.0f;
    out->m[14] = -zNear * zFar / (zFar - zNear);
}

void VxMtxPerspectiveOffCentreGL(VuMtx* out, f32 l, f32 r, f32 b, f32 t, f32 zNear, f32 zFar) {
    VxMtxPerspectiveOffCentre(out, l, r, b, t, zNear, zFar);
    out->m[10] = (zNear + zFar) / (zFar - zNear);
    out->m[14] = -2.0f * zNear * zFar / (zFar - zNear);
}

void VxMtxOrtho(VuMtx* out, f32 l, f32 r, f32 b, f32 t, f32 zNear, f32 zFar) {
    *out = VxMtxZero;
    out->m[0] = 2.0f / (r - l);
    out->m[5] = 2.0f / (t - b);
    // Depth maps from -1 at the near plane to 1 at the far one, and with w fixed at 1 no division
    // by depth takes place.
    out->m[10] = 2.0f / (zFar - zNear);
    out->m[12] = (l + r) / (l - r);
    out->m[13] = (b + t) / (b - t);
    out->m[14] = (zNear + zFar) / (zNear - zFar);
    out->m[15] = 1.0f;
}

void VxMtxOrthoUnitDepth(VuMtx* out, f32 l, f32 r, f32 b, f32 t, f32 zNear, f32 zFar) {
    VxMtxOrtho(out, l, r, b, t, zNear, zFar);
    out->m[10] = 1.0f / (zFar - zNear);
}

// Solves the terms of VxMtxPerspective backwards. With m10 = 1.01 and m14 = -1.01 the near plane
// is 1 and the far one 1.01 / 0.01 = 101. Each output pointer may be null.
void VxMtxGetProjection(const VuMtx* m, f32* fovDeg, f32* aspect, f32* zNear, f32* zFar) {
    f32 n = -m->m[14] / m->m[10];
    if (fovDeg) *fovDeg = VxAtan2(1.0f / m->m[5], 1.0f) * VX_RAD_TO_FOV_DEG;
    if (aspect) *aspect = m->m[5] / m->m[0];
    if (zNear) *zNear = n;
    if (zFar) *zFar = n * m->m[10] / (m->m[10] - 1.0f);
}

// For matrices with depth from -1 to 1; the other reader would give wrong planes for them. With
// m10 = 2 and m14 = -3, near is 3 / 3 = 1 and far is -3 / (2 - 3) = 3.
void VxMtxGetProjectionGL(const VuMtx* m, f32* fovDeg, f32* aspect, f32* zNear, f32* zFar) {
    f32 n = -m->m[14] / (m->m[10] + 1.0f);
    if (fovDeg) *fovDeg = VxAtan2(1.0f / m->m[5], 1.0f) * VX_RAD_TO_FOV_DEG;
    if (aspect) *aspect = m->m[5] / m->m[0];
    if (zNear) *zNear = n;
    if (zFar) *zFar = n * m->m[14] / (2.0f * n + m->m[14]);
}

// Inverts the edge mapping of the off-centre projection at the near plane. For n = 1, l = -1, r =
// 3 the terms are m0 = 0.5 and m8 = -0.5, giving back (-1 + 0.5) / 0.5 = -1 and (1 + 0.5) / 0.5 =
// 3.
static void FrustumSides(const VuMtx* m, f32 n, f32* l, f32* r, f32* b, f32* t) {
    if (l) *l = (-1.0f - m->m[8]) / m->m[0] * n;
    if (r) *r = (1.0f - m->m[8]) / m->m[0] * n;
    if (b) *b = (-1.0f - m->m[9]) / m->m[5] * n;
    if (t) *t = (1.0f - m->m[9]) / m->m[5] * n;
}

void VxMtxGetFrustum(const VuMtx* m, f32* l, f32* r, f32* b, f32* t, f32* zNear, f32* zFar) {
    // Computed even when the caller does not ask for it, because the far plane and the sides
    // depend on it.
    f32 n = -m->m[14] / m->m[10];
    if (zNear) *zNear = n;
    if (zFar) *zFar = m->m[10] * n / (m->m[10] - 1.0f);
    FrustumSides(m, n, l, r, b, t);
}

void VxMtxGetFrustumGL(const VuMtx* m, f32* l, f32* r, f32* b, f32* t, f32* zNear, f32* zFar) {
    // Converts the depth terms to the 0 to 1 form first, so the same formulas apply. For planes 1
    // and 3, m10 = 2 becomes 1.5 and half of m14 is -1.5, so near is 1 and far is 1.5 / 0.5 = 3.
    f32 q = (m->m[10] + 1.0f) / 2.0f;
    f32 n = -(m->m[14] / 2.0f) / q;
    if (zNear) *zNear = n;
    if (zFar) *zFar = q * n / (q - 1.0f);
    FrustumSides(m, n, l, r, b, t);
}

// ---- vectors by matrices ----

void VxVecMtxTransform(VxVec* out, const VxVec* v, const VuMtx* m) {
    const f32* a = m->m;
    // Local copies let out be the same vector as v.
    f32 x = v->x, y = v->y, z = v->z;
    *out = {x * a[0] + y * a[4] + z * a[8] + a[12], x * a[1] + y * a[5] + z * a[9] + a[13],
            x * a[2] + y * a[6] + z * a[10] + a[14]};
}

// Leaves out the translation, which makes it the form for directions and offsets.
void VxVecMtxRotate(VxVec* out, const VxVec* v, const VuMtx* m) {
    const f32* a = m->m;
    f32 x = v->x, y = v->y, z = v->z;
    *out = {x * a[0] + y * a[4] + z * a[8], x * a[1] + y * a[5] + z * a[9], x * a[2] + y * a[6] + z * a[10]};
}

// Dots v with each axis row, that is, multiplies by the transpose. This undoes VxVecMtxRotate only
// when the rows are perpendicular and of unit length.
void VxVecInvMtxRotate(VxVec* out, const VxVec* v, const VuMtx* m) {
    const f32* a = m->m;
    f32 x = v->x, y = v->y, z = v->z;
    *out = {x * a[0] + y * a[1] + z * a[2], x * a[4] + y * a[5] + z * a[6], x * a[8] + y * a[9] + z * a[10]};
}

// The translation comes off before turning back, the reverse of the forward order. The same limit
// to pure rotations applies.
void VxVecInvMtxTransform(VxVec* out, const VxVec* v, const VuMtx* m) {
    VxVec d = {v->x - m->m[12], v->y - m->m[13], v->z - m->m[14]};
    VxVecInvMtxRotate(out, &d, m);
}

f32 VxVecMtxTransformProject(VxVec* out, const VxVec* v, const VuMtx* m) {
    VxVec4 h;
    VxVecMtxTransform4(&h, v, m);
    // Only a w of exactly 0 is caught, and the returned 0 then tells the caller so. A negative w
    // is still divided through and returned as a negative reciprocal, which with these perspective
    // matrices means a point behind the eye.
    if (h.w == 0.0f) {
        *out = {0.0f, 0.0f, 0.0f};
        return 0.0f;
    }
    f32 iw = 1.0f / h.w;
    *out = {h.x * iw, h.y * iw, h.z * iw};
    return iw;
}

// Omits row 3 altogether, so m15 is missing from w as well. The caller must make sure that w is
// not 0.
void VxVecMtxTransformProjectNoT(VxVec* out, const VxVec* v, const VuMtx* m) {
    const f32* a = m->m;
    f32 w = v->x * a[3] + v->y * a[7] + v->z * a[11];
    VxVec r;
    VxVecMtxRotate(&r, v, m);
    *out = {r.x / w, r.y / w, r.z / w};
}

void VxVecMtxTransform4(VxVec4* out, const VxVec* v, const VuMtx* m) {
    VxVec4 q = {v->x, v->y, v->z, 1.0f};
    VxVec4MtxTransform(out, &q, m);
}

void VxVec4MtxTransform(VxVec4* out, const VxVec4* q, const VuMtx* m) {
    const f32* a = m->m;
    f32 x = q->x, y = q->y, z = q->z, w = q->w;
    *out = {x * a[0] + y * a[4] + z * a[8] + w * a[12], x * a[1] + y * a[5] + z * a[9] + w * a[13],
            x * a[2] + y * a[6] + z * a[10] + w * a[14], x * a[3] + y * a[7] + z * a[11] + w * a[15]};
}

// Turns the vector part alone and carries w through unchanged.
void VxVec4MtxRotate(VxVec4* out, const VxVec4* q, const VuMtx* m) {
    f32 w = q->w;
    VxVec v = {q->x, q->y, q->z}, r;
    VxVecMtxRotate(&r, &v, m);
    *out = {r.x, r.y, r.z, w};
}

// Builds the inverse afresh on each call, so for many points it is cheaper to invert once with
// VxMtxInvRigid. The matrix must be a rotation with a translation.
void VxVec4InvRigidTransform(VxVec4* out, const VxVec4* q, const VuMtx* m) {
    VuMtx inv;
    VxMtxInvRigid(&inv, m);
    VxVec4MtxTransform(out, q, &inv);
}

// Treats v as a column on the right, the reverse of the other transforms. A plane is carried along
// with its points when m is the inverse of the matrix that moves them.
void VxMtxColumnTransform(VxVec4* out, const VxVec4* v, const VuMtx* m) {
    VxVec4 r;
    f32* o = &r.x;
    for (int i = 0; i < 4; i++) {
        const f32* row = &m->m[4 * i];
        o[i] = row[0] * v->x + row[1] * v->y + row[2] * v->z + row[3] * v->w;
    }
    *out = r;
}

void VxVecAddTranslation(VxVec* out, const VxVec* v, const VuMtx* m) {
    *out = {v->x + m->m[12], v->y + m->m[13], v->z + m->m[14]};
}
void VxVecSubTranslation(VxVec* out, const VxVec* v, const VuMtx* m) {
    *out = {v->x - m->m[12], v->y - m->m[13], v->z - m->m[14]};
}

// A step of length s along the matrix's X axis when that row has unit length; the next two do the
// same for Y and Z.
void VxVecRowScale0(VxVec* out, f32 s, const VuMtx* m) { *out = {s * m->m[0], s * m->m[1], s * m->m[2]}; }
void VxVecRowScale1(VxVec* out, f32 s, const VuMtx* m) { *out = {s * m->m[4], s * m->m[5], s * m->m[6]}; }
void VxVecRowScale2(VxVec* out, f32 s, const VuMtx* m) { *out = {s * m->m[8], s * m->m[9], s * m->m[10]}; }

// Reads the diagonal alone, so it matches a full transform only for a pure scale without
// translation.
void VxVecMulDiagonal(VxVec* out, const VxVec* v, const VuMtx* m) {
    *out = {v->x * m->m[0], v->y * m->m[5], v->z * m->m[10]};
}
void VxVecDivDiagonal(VxVec* out, const VxVec* v, const VuMtx* m) {
    *out = {v->x / m->m[0], v->y / m->m[5], v->z / m->m[10]};
}

// Equal to VxVecInvMtxRotate on (s, 0, 0): the other two components of v are ignored and
// overwritten. The component is saved first because v is also the output.
void VxVecColumnX(VxVec* v, const VuMtx* m) {
    f32 s = v->x;
    *v = {s * m->m[0], s * m->m[4], s * m->m[8]};
}
void VxVecColumnY(VxVec* v, const VuMtx* m) {
    f32 s = v->y;
    *v = {s * m->m[1], s * m->m[5], s * m->m[9]};
}
void VxVecColumnZ(VxVec* v, const VuMtx* m) {
    f32 s = v->z;
    *v = {s * m->m[2], s * m->m[6], s * m->m[10]};
}

// ---- the game's methods ----

void VuMtx::Assign(const VuMtx& src) { *this = src; }

void VuMtx::SetRotateXYZ(const VxAngVec& angles) { VxMtxSetRotateXYZ(this, &angles); }

void VuMtx::SetRotateZ(VxAngle a) { VxMtxSetRotateZ(this, a); }

// Changes just the 3x3 part, so an existing translation survives, unlike with SetRotateZ and
// SetRotateXYZ.
void VuMtx::SetRotateY3x3(VxAngle a) {
    f32 c = VxAngCos(a), s = VxAngSin(a);
    SetRow(this, 0, {c, 0.0f, -s});
    SetRow(this, 1, {0.0f, 1.0f, 0.0f});
    SetRow(this, 2, {s, 0.0f, c});
}

// Resets the whole matrix to a pure translation; SetTrans is the one that keeps the rotation.
void VuMtx::SetTranslation(const VxVec& v) { VxMtxSetTranslation(this, &v); }

void VuMtx::SetTrans(const VxVec& v) {
    SetRow(this, 3, v);
    m[15] = 1.0f;
}

void VuMtx::Translate(const VxVec& v) { VxMtxTranslate(this, &v); }

void VuMtx::SetDiagonal(const VxVec4& q) {
    *this = VxMtxZero;
    m[0] = q.x, m[5] = q.y, m[10] = q.z, m[15] = q.w;
}

// Clears the row's fourth element too, which keeps the matrix affine even if it held a projection
// before.
void VuMtx::SetRowX(const VxVec& v) { SetRow(this, 0, v), m[3] = 0.0f; }
void VuMtx::SetRowY(const VxVec& v) { SetRow(this, 1, v), m[7] = 0.0f; }
void VuMtx::SetRowZ(const VxVec& v) { SetRow(this, 2, v), m[11] = 0.0f; }

// Unlike VxMtxMul this reads the fourth column of the left matrix and weighs b's translation with
// it, but the fourth column written is fixed at (0, 0, 0, 1). The temporary lets out be either
// operand, which MulAssign depends on.
void VuMtx::MulTo(const VuMtx& b, VuMtx* out) const {
    alignas(16) VuMtx t;
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 3; c++)
            t.m[4 * r + c] = m[4 * r] * b.m[c] + m[4 * r + 1] * b.m[4 + c] + m[4 * r + 2] * b.m[8 + c] +
                             m[4 * r + 3] * b.m[12 + c];
        t.m[4 * r + 3] = r == 3 ? 1.0f : 0.0f;
    }
    *out = t;
}

// The matrix becomes itself times b, so b takes effect after what it already does.
void VuMtx::MulAssign(const VuMtx& b) { MulTo(b, this); }

VuMtx VuMtx::Mul(const VuMtx& b) const {
    VuMtx r;
    MulTo(b, &r);
    return r;
}

// Changes v in place and returns it for chaining, whereas TransformedBy leaves its vector alone
// and returns a new one.
VuVec& VuVecTransformBy(VuVec& v, const VuMtx& m) {
    VxVecMtxTransform(&v, &v, &m);
    return v;
}

VuVec VuVec::TransformedBy(const VuMtx& m) const {
    VuVec r;
    VxVecMtxTransform(&r, this, &m);
    return r;
}
