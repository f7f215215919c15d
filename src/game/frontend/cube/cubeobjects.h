#pragma once
// The frontend's objects of the cube's pages: the scene objects a window's
// 3D slots name, kept in groups of nine (one group per window) so that they
// ride on the cube while it turns and ease back to their own places after
// it; how a selected button grows and glows; and the deferred list through
// which every object is drawn once a frame, after all pages have queued
// theirs. See cubeobjects.cpp.
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

class FrontEnd;
class GuiWindow;
struct VxMaterial;

constexpr int kObjectGroups = 42;
constexpr int kObjectsPerGroup = 9;
constexpr int kDeferredDraws = 377;
constexpr f32 kObjectSettleTime = 0.25f;
constexpr f32 kSelectedGrowth = 1.4f;
constexpr f32 kGlowAlphaScale = 2.5f;
constexpr f32 kArrowGlowRate = 4.0f;

struct CubeObjectRecord {
    VuMtx base;      // the object's own place; re-based while it rides on the cube
    VuMtx drawn;     // the matrix it is drawn with
    VuMtx detached;  // where it was on the cube when it let go
    f32 settleTimer;
    GuiWindow* owner;  // null: a free record
    u8 attached;
    f32 spread;  // distance from the window's first object
    VxHSpecial special;
};

struct DeferredDraw {
    VxHSpecial special;
    f32 alpha;
    VxMaterial* material;  // null: the object's own
    VuMtx matrix;
};

// The group of a window (or the first free group, else group 0).
CubeObjectRecord* CubeObjectGroup(FrontEnd* fe, const GuiWindow* window);

// InitialiseButton: takes the window's objects into its group and hides
// them (the frontend draws them from now on).
void CubeObjectsInitialise(FrontEnd* fe, GuiWindow* window);
// At the start of a turn: every free-standing object rides on the cube.
void CubeObjectsAttachAll(FrontEnd* fe);
// The window's objects (and its descendants') leave the cube.
void CubeObjectsDetachGroup(FrontEnd* fe, GuiWindow* window);
void CubeObjectsReleaseGroup(FrontEnd* fe, GuiWindow* window);
// Eases a record from where it left the cube to its own place.
void CubeObjectSettle(CubeObjectRecord* record, f32 settleTime);

// FrontEndProcess3DTextScale (scaling 1) and ...NoScale (scaling 0).
void CubeObjectsProcess(FrontEnd* fe, GuiWindow* window, int scaling);
// Process3DText: the window's objects ease to the size its state asks
// (the selected states grown), their drawn matrices rescaled to it from
// their own; nothing is queued.
void CubeObjectsScaleText(FrontEnd* fe, GuiWindow* window);
// Draw3DObjects: the window's settled objects at their own places.
void CubeObjectsDraw(FrontEnd* fe, GuiWindow* window);
// OverrideMaterialWithImage: the window's picture object (slot 1) queued
// with the picture the argument selects.
void CubeObjectsDrawPicture(FrontEnd* fe, GuiWindow* window, s32 which);
// Each frame: the cube (the controller window's objects), the objects
// riding on it and the arrows' glows.
void CubeObjectsQueueCubeDraws(FrontEnd* fe, GuiWindow* controller);

// The deferred list: queued only while the frontend's deferred draws are
// on; a draw past the list's end is dropped.
void DeferredQueue(FrontEnd* fe, const VxHSpecial* special, f32 alpha, VxMaterial* material, const VuMtx* matrix);
// Draws and empties the list (DrawDeferredSpecials, which then draws the
// prompt bar).
void DeferredFlush(FrontEnd* fe);
