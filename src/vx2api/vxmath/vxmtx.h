#pragma once
// 4x4 matrices for row vectors: a point is p x M, rows 0 to 2 are the X, Y
// and Z axes and row 3 the translation; A x B applies A first. Output first;
// each routine says whether the output may be an input.
#include "vx2api/vxmath/vxmathtypes.h"
#include "vx2api/vxmath/vxvec.h"

// m0..m15 row-major; m3, m7, m11 = 0 and m15 = 1 for every affine transform.
struct VuMtx {
    f32 m[16];

    void Assign(const VuMtx& src);
    void SetRotateXYZ(const VxAngVec& angles);  // row 3 = (0, 0, 0, 1)
    void SetRotateZ(VxAngle a);
    void SetRotateY3x3(VxAngle a);              // 3x3 part only
    void SetTranslation(const VxVec& v);        // identity with row 3 = v
    void SetTrans(const VxVec& v);              // row 3 = (v, 1), rest kept
    void Translate(const VxVec& v);
    void SetDiagonal(const VxVec4& q);
    void SetRowX(const VxVec& v);               // (v, 0)
    void SetRowY(const VxVec& v);
    void SetRowZ(const VxVec& v);
    void MulTo(const VuMtx& b, VuMtx* out) const;  // out = this x b, affine
    void MulAssign(const VuMtx& b);
    VuMtx Mul(const VuMtx& b) const;
};
static_assert(sizeof(VuMtx) == 64, "matrix layout");

extern const VuMtx VxMtxIdentity;
extern const VuMtx VxMtxZero;

// Building.
void VxMtxSetIdentity(VuMtx* m);
void VxMtxSetZero(VuMtx* m);
void VxMtxSetTranslation(VuMtx* m, const VxVec* v);
void VxMtxSetInvTranslation(VuMtx* m, const VxVec* v);
void VxMtxSetScale(VuMtx* m, const VxVec* v);
void VxMtxSetRotateX(VuMtx* m, VxAngle a);
void VxMtxSetRotateY(VuMtx* m, VxAngle a);
void VxMtxSetRotateZ(VuMtx* m, VxAngle a);
void VxMtxSetRotateXYZ(VuMtx* m, const VxAngVec* angles);  // Rx x Ry x Rz
void VxMtxSetRotateXY(VuMtx* m, const VxAngVec* angles);   // Z angle taken as 0
void VxMtxSetRotateAxis(VuMtx* m, VxAngle a, const VxVec* axis);  // unit axis
void VxMtxSetCrossProduct(VuMtx* m, const VxVec* v);       // p x M = p x v

// Changing a matrix in place.
void VxMtxTranslate(VuMtx* m, const VxVec* v);
void VxMtxUntranslate(VuMtx* m, const VxVec* v);
void VxMtxPreTranslate(VuMtx* m, const VxVec* v);    // along its own axes
void VxMtxPreUntranslate(VuMtx* m, const VxVec* v);
void VxMtxMoveAlongX(VuMtx* m, f32 s);
void VxMtxShearX(VuMtx* m, f32 s);
void VxMtxScale(VuMtx* m, const VxVec* v);           // M = M x S
void VxMtxScaleAll(VuMtx* m, f32 s);
void VxMtxScaleAxes(VuMtx* m, f32 s);
void VxMtxPreScale(VuMtx* m, const VxVec* v);        // M = S x M
void VxMtxRotateX(VuMtx* m, VxAngle a);              // M = M x Rx
void VxMtxRotateY(VuMtx* m, VxAngle a);
void VxMtxRotateZ(VuMtx* m, VxAngle a);
void VxMtxPreRotateX(VuMtx* m, VxAngle a);           // M = Rx x M
void VxMtxPreRotateY(VuMtx* m, VxAngle a);
void VxMtxPreRotateZ(VuMtx* m, VxAngle a);
void VxMtxPostRotateX(VuMtx* m, VxAngle a);          // = VxMtxRotateX
void VxMtxPostRotateY(VuMtx* m, VxAngle a);          // = VxMtxRotateY
void VxMtxPreRotateXFlip(VuMtx* m, VxAngle a);
void VxMtxTurnAroundY(VuMtx* m);
void VxMtxSetXAxis(VuMtx* m, const VxVec* x);
void VxMtxSetYAxis(VuMtx* m, const VxVec* y);
void VxMtxSetZAxis(VuMtx* m, const VxVec* z);
void VxMtxAimXAt(VuMtx* m, const VxVec* p);
void VxMtxAimYAt(VuMtx* m, const VxVec* p);
void VxMtxAimZAt(VuMtx* m, const VxVec* p);
void VxMtxAimXAway(VuMtx* m, const VxVec* p);
void VxMtxAimYAway(VuMtx* m, const VxVec* p);
void VxMtxAimZAway(VuMtx* m, const VxVec* p);
void VxMtxOrthonormalise(VuMtx* m);

// Products, transposes and inverses. Alias-safe unless noted.
void VxMtxMul(VuMtx* out, const VuMtx* a, const VuMtx* b);       // affine
int VxMtxMulIndirect(VuMtx* out, const VuMtx* a, const VuMtx* const* pb);
void VxMtxMul3x3(VuMtx* out, const VuMtx* a, const VuMtx* b);
void VxMtxMulD3DX(VuMtx* out, const VuMtx* a, const VuMtx* b);   // full 4x4
void VxMtxMulD3DX2(VuMtx* out, const VuMtx* a, const VuMtx* b);
void VxMtxMulArray(VuMtx* out, const VuMtx* a, const VuMtx* b, int n);
void VxMtxMulRows2(VuMtx* out, const VuMtx* a, const VuMtx* m);  // first rows only
void VxMtxMulRows3(VuMtx* out, const VuMtx* a, const VuMtx* m);
void VxMtxMulRows4(VuMtx* out, const VuMtx* a, const VuMtx* m);
void VxMtxTranspose(VuMtx* out, const VuMtx* m);
void VxMtxTranspose3x3(VuMtx* out, const VuMtx* m);
void VxMtxTranspose3x3KeepRow3(VuMtx* out, const VuMtx* m);  // m3, m7, m11 untouched
void VxMtxInvRigid(VuMtx* out, const VuMtx* m);
void VxMtxInv3x3(VuMtx* out, const VuMtx* m);     // zero 3x3 part when singular
void VxMtxInvAffine(VuMtx* out, const VuMtx* m);  // no determinant guard
void VxMtxInvert(VuMtx* out, const VuMtx* m);     // out untouched when singular
f32 VxMtxDet3x3(const VuMtx* m);
void VxMtxAdd3x3(VuMtx* out, const VuMtx* a, const VuMtx* b);
void VxMtxSub3x3(VuMtx* out, const VuMtx* a, const VuMtx* b);
int VxMtxCompare(const VuMtx* a, const VuMtx* b);
f32 VxMtxDiffSq(const VuMtx* a, const VuMtx* b);
void VxMtxQuantise(VuMtx* out, const VuMtx* m);
void VxMtxFit(VuMtx* out, const VuMtx* m);

// Reading (source first, except VxMtxGetScale).
void VxMtxGetXAxis(const VuMtx* m, VxVec* out);
void VxMtxGetYAxis(const VuMtx* m, VxVec* out);
void VxMtxGetZAxis(const VuMtx* m, VxVec* out);
void VxMtxGetTranslation(const VuMtx* m, VxVec* out);
void VxMtxGetScale(VxVec* out, const VuMtx* m);
void VxMtxToAngles(const VuMtx* m, VxAngle* ax, VxAngle* ay, VxAngle* az);

// Look-at, view and projection (left-handed, m11 = 1).
void VxMtxLookAt(VuMtx* out, const VxVec* eye, const VxVec* target, const VxVec* up);
void VxMtxViewLookAt(VuMtx* out, const VxVec* eye, const VxVec* target, const VxVec* up);
void VxMtxPerspective(VuMtx* out, f32 fovDeg, f32 aspect, f32 zNear, f32 zFar);
void VxMtxPerspectiveGL(VuMtx* out, f32 fovDeg, f32 aspect, f32 zNear, f32 zFar);
void VxMtxPerspectiveOffCentre(VuMtx* out, f32 l, f32 r, f32 b, f32 t, f32 zNear, f32 zFar);
void VxMtxPerspectiveOffCentreGL(VuMtx* out, f32 l, f32 r, f32 b, f32 t, f32 zNear, f32 zFar);
void VxMtxOrtho(VuMtx* out, f32 l, f32 r, f32 b, f32 t, f32 zNear, f32 zFar);
void VxMtxOrthoUnitDepth(VuMtx* out, f32 l, f32 r, f32 b, f32 t, f32 zNear, f32 zFar);
void VxMtxGetProjection(const VuMtx* m, f32* fovDeg, f32* aspect, f32* zNear, f32* zFar);
void VxMtxGetProjectionGL(const VuMtx* m, f32* fovDeg, f32* aspect, f32* zNear, f32* zFar);
// Every output optional.
void VxMtxGetFrustum(const VuMtx* m, f32* l, f32* r, f32* b, f32* t, f32* zNear, f32* zFar);
void VxMtxGetFrustumGL(const VuMtx* m, f32* l, f32* r, f32* b, f32* t, f32* zNear, f32* zFar);

// Vectors by matrices; out may be the input everywhere.
void VxVecMtxTransform(VxVec* out, const VxVec* v, const VuMtx* m);
void VxVecMtxRotate(VxVec* out, const VxVec* v, const VuMtx* m);
void VxVecInvMtxTransform(VxVec* out, const VxVec* v, const VuMtx* m);
void VxVecInvMtxRotate(VxVec* out, const VxVec* v, const VuMtx* m);
f32 VxVecMtxTransformProject(VxVec* out, const VxVec* v, const VuMtx* m);  // 1 / w
void VxVecMtxTransformProjectNoT(VxVec* out, const VxVec* v, const VuMtx* m);
void VxVecMtxTransform4(VxVec4* out, const VxVec* v, const VuMtx* m);
void VxVec4MtxTransform(VxVec4* out, const VxVec4* q, const VuMtx* m);
void VxVec4MtxRotate(VxVec4* out, const VxVec4* q, const VuMtx* m);
void VxVec4InvRigidTransform(VxVec4* out, const VxVec4* q, const VuMtx* m);
void VxMtxColumnTransform(VxVec4* out, const VxVec4* v, const VuMtx* m);
void VxVecAddTranslation(VxVec* out, const VxVec* v, const VuMtx* m);
void VxVecSubTranslation(VxVec* out, const VxVec* v, const VuMtx* m);
void VxVecRowScale0(VxVec* out, f32 s, const VuMtx* m);
void VxVecRowScale1(VxVec* out, f32 s, const VuMtx* m);
void VxVecRowScale2(VxVec* out, f32 s, const VuMtx* m);
void VxVecMulDiagonal(VxVec* out, const VxVec* v, const VuMtx* m);
void VxVecDivDiagonal(VxVec* out, const VxVec* v, const VuMtx* m);
void VxVecColumnX(VxVec* v, const VuMtx* m);
void VxVecColumnY(VxVec* v, const VuMtx* m);
void VxVecColumnZ(VxVec* v, const VuMtx* m);

// The game's forms.
VuVec& VuVecTransformBy(VuVec& v, const VuMtx& m);
