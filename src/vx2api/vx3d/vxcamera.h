#pragma once
// Cameras and the current-camera state every visibility, distance and
// screen-ray query reads (see vxcamera.cpp).
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

constexpr f32 VX_CAMERA_DEFAULT_FOV = 0.75f;     // vertical, full angle in radians
constexpr f32 VX_CAMERA_DEFAULT_ASPECT = 0.75f;  // height / width
constexpr f32 VX_CAMERA_DEFAULT_NEAR = 0.15f;
constexpr f32 VX_CAMERA_DEFAULT_FAR = 10000.0f;
constexpr f32 VX_CAMERA_GUARD_BAND = 4096.0f;    // pixels of the guard-band frustum
constexpr f32 VX_RADIANS_TO_ANGLE = 10430.378f;  // 65536 / 2 pi

struct VxCamera {
    VuMtx matrix;       // camera to world: rows the X, Y, Z (forward) axes, row 3 the position
    f32 fov;
    f32 aspect;
    f32 zNear;
    f32 zFar;
    f32 offsetX;        // added to the projection's third row
    f32 offsetY;
    f32 scaleX;         // multiply the projection's diagonal
    f32 scaleY;
    f32 reserved[3];    // copied with the camera, read by nobody
    VxVec viewScale;    // multiplies the view matrix column by column
};
static_assert(sizeof(VxCamera) == 120, "camera layout");

// The state VxCameraSet computes.
struct VxCameraState {
    VxCamera camera;            // the camera last made current
    VuMtx view;                 // world to camera, scaled by the view scale
    VuMtx projection;
    VuMtx viewProj;             // view x projection
    VuMtx viewProjTest;         // view x projection x the viewport's post-projection matrix
    VuMtx viewProjTest2;        // a second copy of it
    VuMtx screen;               // the viewport's clip-to-screen matrix
    VuMtx viewProjScreen;       // view x projection x screen
    f32 tanV, tanH;             // tan(fov / 2) and tan(fov / 2) / aspect
    f32 guardTanH, guardTanV;   // the same for the guard band
    // Camera-space side planes, four planes by component: rows hold the x,
    // y, z and d components of planes (right, left, bottom, top).
    VuMtx sidePlanes;
    // World-space planes, positive inside: a world point times the matrix
    // gives the signed distances (right, left, top, bottom); beside each the
    // absolute normals for box reaches.
    VuMtx frustum;
    VuMtx frustumAbs;
    VuMtx guard;
    VuMtx guardAbs;
    VxPlane farPlane;
    VxPlane farAbs;
    VxPlane nearPlane;
    VxPlane nearAbs;
    // The box test's switches: culling off makes every box inside; a far
    // distance other than 0 replaces the camera's for boxes tested without
    // one of their own.
    int cullingOff;
    f32 farOverride;
};
extern VxCameraState VxCam;

// Registers the current camera with the render state and makes a default
// camera current. Once at start-up, before the first VxCameraSet.
void VxCameraSystemInit();

VxCamera* VxCameraCreate();
void VxCameraDestroy(VxCamera* camera);
void VxCameraSetDefaults(VxCamera* camera);
void VxCameraSet(const VxCamera* camera);
const VxCamera* VxCameraGetCurrent();
void VxCameraCopyCurrent(VxCamera* out);

const VuMtx* VxCameraGetViewMatrix();
const VuMtx* VxCameraGetProjMatrix();
const VuMtx* VxCameraGetViewProjMatrix();
const VuMtx* VxCameraGetViewProjScreenMatrix();
void VxCameraGetViewProjMatrices(VuMtx* a, VuMtx* b);

void VxCameraGetPosition(VxVec* out);
f32 VxCameraDistanceSq(const VxVec* point);
f32 VxCameraDistance(const VxVec* point);

void VxCameraProjectPoints(VxVec* out, const VxVec* points, s32 count, const VuMtx* matrix);
int VxCameraSphereCulled(const VxVec* centre, f32 radius, const VuMtx* objectMatrix);
s32 VxCameraPointsOutcode(const VxVec* points, s32 count, const VuMtx* matrix);
int VxCameraTestBoxFar(const VxVec* centre, const VxVec* halfExtents, f32 farDistance);
// A box by its corners, placed by a matrix (or none), against the view by
// the outcodes of its eight corners: 0 outside, 1 inside, 2 crossing; 1 with
// culling off. The reserved argument is 0.
int VxCameraTestBox(const VxVec* minimum, const VxVec* maximum, const VuMtx* matrix, f32 farDistance, int reserved);
void VxCameraScreenToRay(f32 sx, f32 sy, VxVec* nearPoint, VxVec* farPoint, const VxCamera* camera);
void VxCameraFacingMatrix(VuMtx* out, const VxVec* position);
