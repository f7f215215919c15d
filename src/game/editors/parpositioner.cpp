// The particle positioner's placement, input and display (see
// parpositioner.h).
#include "game/editors/parpositioner.h"

#include <cmath>
#include <cstring>

#include "game/editors/editorcamera.h"
#include "game/editors/editorhelpers.h"
#include "game/editors/placementmenus.h"
#include "game/editors/placementpanel.h"
#include "gameapi/edtools/eduidraw.h"
#include "gameapi/edtools/eduieditor.h"
#include "gameapi/particle/partype.h"
#include "gameapi/particle/vxparticleemit.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

// The initialiser is positional, so a field added to or moved within ParPositionerState needs the
// same change here; several neighbours are plain zeros that would shift without a compile error.
ParPositionerState g_state = {PAR_LIST_GENERAL, -1, 0, 0, 0, 0, 0, 0.0f, 0, 0, 0, 0.2f, {}, 0, {0, 0, 0}, 0, 0,
                              0, 0, 0, 1, 1, 1.0f, {0, 0, 0}, 1, nullptr};
// Both stay null until a ParEditorInit finds a material pool, and later calls make only the one
// that is still missing.
VxMaterial* g_lineMaterial = nullptr;
VxMaterial* g_panelMaterial = nullptr;
// A private copy of the game's camera, refreshed on each Enter that finds a current one.
// eduiSetCamera gets its address, so it has to be static storage rather than a local of
// ParEditorEnter.
VxCamera g_camera;

// E is this editor's own state; P is the particle editor's shared state, which holds the cursor
// and the current type and placement.
ParPositionerState& E() { return g_state; }
ParEditorState& P() { return g_parEditor; }

bool Started(const ParInstance& p) { return ParPlacementRunning(&p); }

// Returns null when no material pool exists yet. The flag bits are cleared before the new ones are
// set, so nothing the allocator left there survives: the bits under 0xF000 end as 0x2000 for 3D
// and 0xE000 for 2D. VxMaterialUpdate comes last, after all the fields are changed.
VxMaterial* Material(bool dynamic, bool twoD) {
    VxMaterial* m = VxMaterialPoolBase() ? (dynamic ? VxMaterialAllocDynamic(0) : VxMaterialAlloc(0)) : nullptr;
    if (!m) return nullptr;
    m->diffuse[0] = m->diffuse[1] = m->diffuse[2] = 0.5f;
    m->alpha = 1.0f;
    m->renderFlags = (m->renderFlags & ~(0x1000u | 0xFu | 0xC000u)) | 0x2000u | (twoD ? 0xC000u : 0u);
    VxMaterialUpdate(m);
    return m;
}

// The emitter of a new or copied entry set up from it.
void SetUp(ParInstance* p, void* zoneSet, bool detail) {
    VxParticleEmitter* e = VxParticleEmitterGet(p->handle);
    if (!e) return;
    // The entry stores its angles unsigned, and the casts give them back their sign: a stored
    // 65,526 goes to the emitter as -10.
    VxParticleSetRotation(p->handle, (s16)p->rotZ, (s16)p->rotY);
    VxParticleSetEmitRotation(p->handle, (s16)p->emitRotZ, (s16)p->emitRotY, (s16)p->emitRotX);
    VxParticleInitTiming(e, p->startOffset);
    VxParticleSetGenParams(p->handle, p->reflectAngle[0], p->reflectAngle[1], p->planeOffset, p->bounceFactor);
    VxParticleSetSwitch(p->handle, p->switchType, p->switchId, p->switchValue);
    e->groupId = p->groupId;
    e->dynamicPriority = p->dynamicPriority;
    // The fixed priority is handed over only when the entry does not ask for a dynamic one;
    // otherwise the emitter's own value is left alone.
    if (!p->dynamicPriority) e->basePriority = p->basePriority;
    if (detail) e->detailMask = p->detailMask;
    e->visible = 1;
    VxParticleSetVisZone(p->handle, zoneSet);
}

// The first free entry with an emitter of the type started at the position;
// -1 when the table is full or nothing could start.
s32 StartNew(const VxVec* at, s32 type) {
    // The unknown type is refused here, so a caller that gets an index back may use
    // VxParticleTypeGet(type) without a null test.
    if (!at || ParPlacementCount >= PAR_MAX_PLACEMENTS || !VxParticleTypeGet(type)) return -1;
    for (s32 i = 0; i < PAR_MAX_PLACEMENTS; ++i) {
        ParInstance* p = &ParInstances[i];
        if (p->handle != PAR_HANDLE_FREE) continue;
        u32 handle = PAR_HANDLE_FREE;
        VxParticleStart(&handle, type, at->x, at->y, at->z);
        // The handle is still in a local at this point, so a failed start leaves the entry free.
        if (!VxParticleEmitterGet(handle)) return -1;
        // This claims the entry, but the caller has to fill in the other fields and count it in
        // ParPlacementCount.
        p->handle = handle;
        return i;
    }
    return -1;
}

// Rotates about Z, then Y, then X if withX is set; x is ignored otherwise. Rotations do not
// commute, so changing this order would make the drawn gizmo point elsewhere for the same angles.
VxVec Turned(VxVec v, s32 z, s32 y, s32 x = 0, bool withX = false) {
    VxVec a, b;
    VxVecRotateZ(&a, &v, (VxAngle)z);
    VxVecRotateY(&b, &a, (VxAngle)y);
    if (!withX) return b;
    VxVecRotateX(&a, &b, (VxAngle)x);
    return a;
}

VxVec Add(const VxVec& a, const VxVec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

void Line(const VxVec& a, const VxVec& b, u32 colour) {
    const eduiLine3D l{a, colour, b};
    eduiDrawLine3D(&l, nullptr);
}

// Rebuilds the copy list from the running placements strictly closer to the cursor than copyBox on
// each axis. With the cursor at x 1.0 and a box of 0.2, x 1.15 is inside and 1.25 is not. The list
// holds table indices, not copies, so a paste uses each source as it is at that moment. Once
// PAR_COPY_MAX entries are found, later ones in the table are left out.
void Enclose() {
    ParPositionerState& e = E();
    e.copyCount = 0;
    for (s32 i = 0; i < PAR_MAX_PLACEMENTS && e.copyCount < PAR_COPY_MAX; ++i) {
        const ParInstance& p = ParInstances[i];
        if (!Started(p)) continue;
        const VxVec c = P().cursor;
        if (std::fabs(p.position.x - c.x) < e.copyBox && std::fabs(p.position.y - c.y) < e.copyBox &&
            std::fabs(p.position.z - c.z) < e.copyBox)
            e.copyList[e.copyCount++] = i;
    }
    // Paste offsets are measured from this point, so it must be the same cursor the list was
    // gathered around. A turn left over from the last group would not belong to this one.
    e.copyOrigin = P().cursor;
    e.pasteRotation = 0;
}

// Walks the table as a ring to the next running placement. The last try is the starting entry
// itself, so a lone running placement stays current, and if none runs nothing changes.
void StepPlacement(int direction) {
    s32 at = P().currentPlacement;
    for (int n = 0; n < PAR_MAX_PLACEMENTS; ++n) {
        // Adding the table size first keeps the remainder from going negative: stepping back from
        // entry 0 gives the last entry.
        at = (at + direction + PAR_MAX_PLACEMENTS) % PAR_MAX_PLACEMENTS;
        if (Started(ParInstances[at])) {
            P().currentPlacement = at;
            return;
        }
    }
}

// Brings the camera to a placement and loads its rotations, start offset and type into the editor,
// so that the next ParPlacementAdd starts from them.
void TakePlacement(const ParInstance& p) {
    ParPositionerState& e = E();
    eduiCameraSetPos(&p.position);
    // The sign matters to Dpad, which keeps this angle between -32768 and 0. A stored 65,526 must
    // come back as -10; taken unsigned, it would be cut to 0 at the next step.
    e.cursorRotZ = (s16)p.rotZ;
    e.cursorRotY = (s16)p.rotY;
    e.emitRotZ = (s16)p.emitRotZ;
    e.emitRotY = (s16)p.emitRotY;
    e.emitRotX = (s16)p.emitRotX;
    e.startOffset = p.startOffset;
    P().currentType = p.typeIndex;
    if (const VxParticleType* t = VxParticleTypeGet(p.typeIndex)) e.listKind = t->listKind;
}

// The position and the editor's rotations and reflection angles.
void TakeEditorPose(ParInstance* p, const VxVec* position) {
    // Only the table entry changes here. The emitter follows when the caller runs SetUp or, in
    // ParPlacementMove, the emitter setters.
    const ParPositionerState& e = E();
    p->position = *position;
    p->rotZ = (u16)e.cursorRotZ;
    p->rotY = (u16)e.cursorRotY;
    p->emitRotZ = (u16)e.emitRotZ;
    p->emitRotY = (u16)e.emitRotY;
    p->emitRotX = (u16)e.emitRotX;
    p->reflectAngle[0] = (u16)e.reflect1;
    p->reflectAngle[1] = (u16)e.reflect2;
}

// Applies the D-pad's analogue values to whatever the mode edits. The value itself is the step per
// call, without regard to frame time, so a harder press turns faster. In multiple copy mode the
// pad sizes the box and turns the paste, whatever dpadMode says.
void Dpad(const VxPad* pad) {
    ParPositionerState& e = E();
    const int right = pad->extra[0], left = pad->extra[1], up = pad->extra[2], down = pad->extra[3];
    const u32 held = pad->buttons, pressed = pad->pressed;
    if (e.multipleCopy) {
        // A value of 255 changes the box by 0.051 in one call, for example from 0.2 to 0.251,
        // before the limits of 0.05 and 2.0 apply.
        e.copyBox += up * 0.0002f - down * 0.0002f;
        if (e.copyBox < 0.05f) e.copyBox = 0.05f;
        if (e.copyBox > 2.0f) e.copyBox = 2.0f;
        e.pasteRotation += right - left;
        return;
    }
    switch (e.dpadMode) {
    case 0:
        // The reset runs before the steps, so a direction held along with L3 still counts, from
        // zero.
        if (held & PAR_PAD_L3) e.emitRotZ = e.emitRotY = e.emitRotX = 0;
        if (held & PAR_PAD_R3) {
            e.emitRotX += right - left;
        } else {
            e.emitRotY += right - left;
            e.emitRotZ = std::min(e.emitRotZ + up, 32768);
            e.emitRotZ = std::max(e.emitRotZ - down, -32768);
        }
        break;
    case 1:
        if (held & PAR_PAD_L3) e.cursorRotZ = e.cursorRotY = 0;
        e.cursorRotY += right - left;
        // The two limits are applied one after the other: at -100 an up value of 255 gives 155,
        // which is cut to 0.
        e.cursorRotZ = std::min(e.cursorRotZ + up, 0);
        e.cursorRotZ = std::max(e.cursorRotZ - down, -32768);
        break;
    case 2:
        // A light press steps once, on the frame it goes down, while a full press repeats on each
        // call. The or keeps a press that is both at once to a single step of 0.01.
        if (up == 255 || (pressed & 0x1000u)) e.startOffset += 0.01f;
        if (down == 255 || (pressed & 0x4000u)) e.startOffset -= 0.01f;
        if (e.startOffset < 0.0f) e.startOffset = 0.0f;
        break;
    default:
        e.reflect2 += right - left;
        e.reflect1 = std::min(e.reflect1 + up, 0);
        e.reflect1 = std::max(e.reflect1 - down, -32768);
        break;
    }
}

}  // namespace

ParPositionerState* ParPositioner() { return &g_state; }

// Gives null for no selection, an index out of range, a stopped placement or one whose emitter is
// gone, so callers need only the null test. The result points into the table and is good only
// while that entry stays in use.
ParInstance* ParCurrentRunning() {
    const s32 c = P().currentPlacement;
    if (c < 0 || c >= PAR_MAX_PLACEMENTS || !Started(ParInstances[c])) return nullptr;
    return VxParticleEmitterGet(ParInstances[c].handle) ? &ParInstances[c] : nullptr;
}

// Places an emitter with the editor's present pose and default settings for the rest. Returns the
// table index, or -1 with the table unchanged.
s32 ParPlacementAdd(const VxVec* position, s32 type) {
    const s32 i = StartNew(position, type);
    if (i < 0) return -1;
    const ParPositionerState& e = E();
    const VxParticleType* t = VxParticleTypeGet(type);
    ParInstance* p = &ParInstances[i];
    const u32 handle = p->handle;
    // Clearing the entry also wipes the handle StartNew has just stored, so it is saved before and
    // put back after; otherwise the entry would lose its emitter.
    std::memset(p, 0, sizeof *p);
    p->handle = handle;
    TakeEditorPose(p, position);
    p->startOffset = e.startOffset;
    p->typeIndex = type;
    p->switchType = 0;
    p->switchId = -1;
    p->switchValue = 0.0f;
    p->groupId = 0;
    p->planeOffset = 0.0f;
    p->bounceFactor = 0.9f;
    p->listSlot = (u8)P().levelSlot;
    p->detailMask = 7;
    p->dynamicPriority = 0;
    p->basePriority = VxParticlePriorityOfBlend(t->blendMode);
    VxStrNCpy(p->typeName, t->name, VX_PARTICLE_NAME_SIZE);
    // Ends the name even if it filled the whole buffer.
    p->typeName[VX_PARTICLE_NAME_SIZE - 1] = 0;
    // New placements stay out of the zones until the level list is started again.
    SetUp(p, nullptr, true);
    if (P().levelSlot >= 0 && P().levelSlot < VX_PARTICLE_SETS) {
        VxParticleSet& set = VxParticleSets[P().levelSlot];
        set.used = set.active = 1;
        // A set that already has zones keeps them; the level's are only the fallback.
        if (!set.zoneSet) set.zoneSet = P().levelZoneSet;
    }
    ++ParPlacementCount;
    return i;
}

// Unlike ParPlacementAdd, this ignores the editor's pose: the clone keeps its source's angles,
// list slot and settings, and only the handle and position are its own.
s32 ParPlacementCopy(const VxVec* position, s32 source) {
    if (source < 0 || source >= PAR_MAX_PLACEMENTS || ParInstances[source].handle == PAR_HANDLE_FREE) return -1;
    const ParInstance from = ParInstances[source];
    const s32 i = StartNew(position, from.typeIndex);
    if (i < 0) return -1;
    ParInstance* p = &ParInstances[i];
    const u32 handle = p->handle;
    *p = from;
    // The structure copy brought the source's handle along. Left there, two entries would share
    // one emitter and the newly started one would belong to none.
    p->handle = handle;
    p->position = *position;
    SetUp(p, from.listSlot < VX_PARTICLE_SETS ? VxParticleSets[from.listSlot].zoneSet : nullptr, true);
    ++ParPlacementCount;
    return i;
}

// Writes the editor's rotations and reflection angles as well as the position. A placement that is
// not running has only its table entry changed.
void ParPlacementMove(s32 index, const VxVec* position) {
    if (index < 0 || index >= PAR_MAX_PLACEMENTS || !position) return;
    ParInstance* p = &ParInstances[index];
    if (p->handle == PAR_HANDLE_FREE) return;
    TakeEditorPose(p, position);
    if (!ParPlacementRunning(p)) return;
    VxParticleSetPosition(p->handle, position->x, position->y, position->z);
    VxParticleSetRotation(p->handle, (s16)p->rotZ, (s16)p->rotY);
    VxParticleSetEmitRotation(p->handle, (s16)p->emitRotZ, (s16)p->emitRotY, (s16)p->emitRotX);
    VxParticleSetGenParams(p->handle, p->reflectAngle[0], p->reflectAngle[1], p->planeOffset, p->bounceFactor);
}

// Clones the copy list around the cursor, keeping each source's offset from copyOrigin and turning
// it about Y. With the origin at (1, 0, 0), a source at (1.1, 0, 0), the cursor at (5, 0, 2) and
// no turn, the clone lands at (5.1, 0, 2).
void ParMultiCopyPaste() {
    const ParPositionerState& e = E();
    for (int k = 0; k < e.copyCount; ++k) {
        const ParInstance& src = ParInstances[e.copyList[k]];
        const VxVec d{src.position.x - e.copyOrigin.x, src.position.y - e.copyOrigin.y, src.position.z - e.copyOrigin.z};
        VxVec turned;
        VxVecRotateY(&turned, &d, (VxAngle)e.pasteRotation);
        const VxVec target = Add(P().cursor, turned);
        const s32 made = ParPlacementCopy(&target, e.copyList[k]);
        // One source that cannot be cloned, such as an entry freed since the list was made, does
        // not stop the others.
        if (made < 0) continue;
        ParInstance& p = ParInstances[made];
        // The emit direction turns with the group. The cast wraps the sum to 16 bits: 65,000 plus
        // 1,000 is stored as 464. ParPlacementCopy has already set the emitter to the source's
        // angle, so the new one must be sent again.
        p.emitRotY = (u16)(p.emitRotY + e.pasteRotation);
        VxParticleSetEmitRotation(p.handle, (s16)p.emitRotZ, (s16)p.emitRotY, (s16)p.emitRotX);
    }
}

// Holding Select swaps the controls: the camera stops following the pad, Circle toggles multiple
// copy, and R1 and R2 step through the placements. Without it the camera moves and the buttons
// place, move and delete. The pad must not be null; ParEditorUpdate checks that.
void ParEditorInput(f32 frameTime, VxPad* pad) {
    ParPositionerState& e = E();
    const u32 held = pad->buttons, pressed = pad->pressed;
    const bool select = held & EDUI_PAD_SELECT;
    if (!select) {
        eduiCameraUpdate(pad, frameTime);
    } else {
        if (pressed & EDUI_PAD_CIRCLE) {
            e.multipleCopy = !e.multipleCopy;
            if (e.multipleCopy) e.copyCount = 0;
        }
        if (P().currentPlacement < 0) {
            ParPlacementSelectNearest(-1.0f);
        } else {
            if (pressed & EDUI_PAD_R1) StepPlacement(1);
            if (pressed & EDUI_PAD_R2) StepPlacement(-1);
        }
        // Runs on each frame Select is held, so the camera stays on the placement.
        if (P().currentPlacement >= 0) TakePlacement(ParInstances[P().currentPlacement]);
    }
    // The cursor is read from the camera only after the camera has moved, so the actions below use
    // this frame's position.
    if (e.snap) eduiCameraGetSnapped(&P().cursor, nullptr, nullptr);
    else eduiCameraGet(&P().cursor, nullptr, nullptr);
    if (!select) {
        const s32 current = P().currentPlacement;
        if (pressed & EDUI_PAD_SQUARE) e.popup = ParOptionsMenu();
        if (pressed & EDUI_PAD_CROSS) {
            if (e.multipleCopy) ParMultiCopyPaste();
            else if (P().currentType >= 0) ParPlacementAdd(&P().cursor, P().currentType);
        }
        // Acts on held, not pressed: the copy list is gathered afresh, or the placement dragged,
        // on each frame until Circle is let go.
        if (held & EDUI_PAD_CIRCLE) {
            if (e.multipleCopy) Enclose();
            else if (current >= 0) ParPlacementMove(current, &P().cursor);
        }
        if ((held & PAR_PAD_R3) && !e.multipleCopy && current >= 0) ParPlacementMove(current, &P().cursor);
        if (pressed & EDUI_PAD_TRIANGLE) {
            if (e.multipleCopy) {
                e.copyCount = 0;
                e.pasteRotation = 0;
            } else {
                if (current >= 0) ParPlacementDelete(current);
                P().currentPlacement = -1;
            }
        }
    }
    // Runs after the moves above, so a D-pad change made while Circle or R3 is held reaches the
    // placement on the next frame.
    Dpad(pad);
}

void ParEditorInit() {
    if (!g_lineMaterial) g_lineMaterial = Material(true, false);
    if (!g_panelMaterial) g_panelMaterial = Material(false, true);
    E().firstEnter = 1;
    P().currentPlacement = -1;
    P().currentType = -1;
    E().listKind = PAR_LIST_GENERAL;
    E().emitRotZ = E().emitRotY = E().emitRotX = 0;
    ParMenusBuild();
}

void ParEditorShutdown() {
    ParMenusDestroy();
    // Update and Draw both follow this pointer whenever it is set, so it must not outlast the
    // menus just destroyed.
    E().popup = nullptr;
}

void ParEditorEnter() {
    if (g_vxParticle.listener) E().gameLocation = *g_vxParticle.listener;
    // Only the first entry after ParEditorInit sends the camera to the origin; later ones leave it
    // where it stands.
    if (E().firstEnter) {
        const VxVec origin{0, 0, 0};
        eduiCameraSet(&origin, 0, 0);
        E().firstEnter = 0;
    }
    P().currentPlacement = -1;
    P().currentType = -1;
    if (const VxCamera* current = VxCameraGetCurrent()) g_camera = *current;
    eduiSetCamera(&g_camera);
}

namespace {
void Leave() { eduiSetCamera(nullptr); }
}  // namespace

int ParEditorUpdate(f32 frameTime, VxPad* pad) {
    if (!pad) return 0;
    ParPositionerState& e = E();
    PlacementMenusFlush();
    // An open popup takes the whole frame: no camera, placement or selection step runs, and Start
    // does not return 1.
    if (e.popup) {
        eduiMenuProcess(e.popup, frameTime, pad);
        PlacementMenusFlush();
        return 0;
    }
    ParEditorInput(frameTime, pad);
    // Selection is refreshed after the buttons have acted, so they work on the placement chosen
    // before this point, the one the user saw highlighted.
    ParPlacementSelectNearest(1.0f);
    if (ParInstance* p = ParCurrentRunning())
        if (VxParticleEmitter* em = VxParticleEmitterGet(p->handle)) em->highlight = 1;
    return (pad->pressed & EDUI_PAD_START) ? 1 : 0;
}

// Fills the rows without drawing them. The co-ordinates style is tested first and so wins over
// multiple copy mode; the general listing is what remains.
void ParEditorPanel(PlacementPanel* panel) {
    const ParPositionerState& e = E();
    PlacementPanelStart(panel, 360, 310, 250, 130);
    const ParInstance* current = ParCurrentRunning();
    const VxParticleType* highlight = current ? VxParticleTypeGet(current->typeIndex) : nullptr;
    char text[PLACEMENT_PANEL_TEXT];
    if (e.infoStyle == 1) {
        PlacementPanelSet(panel, 0, 0x80808080u, "Co-ordinates");
        if (!current) {
            PlacementPanelSet(panel, 1, PLACEMENT_PANEL_INK, "Highlight: <none>");
            return;
        }
        std::snprintf(text, sizeof text, "Highlight: %s", highlight ? highlight->name : current->typeName);
        PlacementPanelSet(panel, 1, PLACEMENT_PANEL_INK, text);
        std::snprintf(text, sizeof text, "XYZ: %0.2f %0.2f %0.2f", current->position.x, current->position.y,
                      current->position.z);
        PlacementPanelSet(panel, 2, PLACEMENT_PANEL_INK, text);
        const s32 values[4] = {(s16)current->rotZ, (s16)current->rotY, (s16)current->emitRotZ, (s16)current->emitRotY};
        const char* const names[4] = {"RotZ: %d", "RotY: %d", "EmitRotZ: %d", "EmitRotY: %d"};
        for (int k = 0; k < 4; ++k) {
            std::snprintf(text, sizeof text, names[k], values[k]);
            PlacementPanelSet(panel, 3 + k, PLACEMENT_PANEL_INK, text);
        }
        return;
    }
    // Makes the warning blink: counts 101 to 199 of each 200 show it, and 0 to 100 show the plain
    // title.
    if (g_vxParticle.frameCounter % 200 >= 101 && ParOrphanCount > 0) {
        std::snprintf(text, sizeof text, "WARNING: %d Orphan(s)", ParOrphanCount);
        PlacementPanelSet(panel, 0, 0x80202080u, text);
    } else {
        PlacementPanelSet(panel, 0, 0xe0e0e0e0u, "Info Box");
    }
    if (e.multipleCopy) {
        if (e.copyCount) std::snprintf(text, sizeof text, "Clipboard: %d items", e.copyCount);
        else std::snprintf(text, sizeof text, "Clipboard: <none>");
        PlacementPanelSet(panel, 3, PLACEMENT_PANEL_INK, text);
        std::snprintf(text, sizeof text, "Enclosed: %d", e.enclosed);
        // The count has no cap while the copy list does, so the changed colour tells that some of
        // the enclosed placements will not be copied.
        PlacementPanelSet(panel, 4, e.enclosed > PAR_COPY_MAX ? 0x80000080u : PLACEMENT_PANEL_INK, text);
        PlacementPanelSet(panel, 6, PLACEMENT_PANEL_INK, "Multiple Copy Mode");
        return;
    }
    static const char* const kLists[] = {"Current List: General", "Current List: Level", "Current List: Character"};
    PlacementPanelSet(panel, 1, PLACEMENT_PANEL_INK,
                      kLists[e.listKind == PAR_LIST_LEVEL ? 1 : (e.listKind == PAR_LIST_CHAR ? 2 : 0)]);
    const VxParticleType* type = VxParticleTypeGet(P().currentType);
    std::snprintf(text, sizeof text, "Current Type: %s", type ? type->name : "<none>");
    PlacementPanelSet(panel, 2, PLACEMENT_PANEL_INK, text);
    const VxParticleType* clip = VxParticleTypeGet(e.clipboardType);
    std::snprintf(text, sizeof text, "Clipboard: %s", clip ? clip->name : "<none>");
    PlacementPanelSet(panel, 3, PLACEMENT_PANEL_INK, text);
    std::snprintf(text, sizeof text, "Highlight: %s", highlight ? highlight->name : "<none>");
    PlacementPanelSet(panel, 4, PLACEMENT_PANEL_INK, text);
    // The highlighted placement's type takes precedence over the type chosen for placing.
    const VxParticleType* counted = highlight ? highlight : type;
    const int count = counted ? counted->particleCount : 0;
    const int chunk = counted && counted->blendMode == VX_PARTICLE_BLEND_GLASS ? VX_PARTICLE_GLASS_CHUNK : VX_PARTICLE_CHUNK;
    char right[PLACEMENT_PANEL_TEXT];
    // The bracketed figure is the count rounded up to whole chunks. If a chunk were 32, a count of
    // 33 would show 64, and 0 stays 0.
    std::snprintf(right, sizeof right, "%d (%d)", count, (count + chunk - 1) / chunk * chunk);
    PlacementPanelSet(panel, 5, count > VX_PARTICLE_MAX_CHUNKS * chunk ? 0x80000080u : PLACEMENT_PANEL_INK, "Particles:",
                      right);
    switch (e.dpadMode) {
    case 0: std::snprintf(text, sizeof text, "Dpad Mode: Emit Rotate"); break;
    case 1: std::snprintf(text, sizeof text, "Dpad Mode: Grav Rotate"); break;
    case 2: std::snprintf(text, sizeof text, "Dpad Mode: Offset (%0.2f)", e.startOffset); break;
    default: std::snprintf(text, sizeof text, "Dpad Mode: Reflections"); break;
    }
    PlacementPanelSet(panel, 6, PLACEMENT_PANEL_INK, text);
}

namespace {

// The envelope's value at a fraction of its span, linearly between points.
f32 Envelope(const VxParticlePoint* points, f32 u) {
    // Values before the first point and after the last are held flat, and an envelope with no used
    // points gives 0. For points (0, 1) and (0.5, 3), a fraction of 0.25 lies halfway and gives 2.
    // The search relies on times in rising order.
    const int n = ParEnvelopeUsedPoints(points);
    if (n <= 0) return 0.0f;
    if (u <= points[0].time) return points[0].value;
    for (int i = 1; i < n; ++i)
        if (u <= points[i].time) {
            const f32 span = points[i].time - points[i - 1].time;
            const f32 t = span > 0.0f ? (u - points[i - 1].time) / span : 1.0f;
            return points[i - 1].value + (points[i].value - points[i - 1].value) * t;
        }
    return points[n - 1].value;
}

// Draws the type's start box at the cursor with the editor's angles, while the spheres and the
// torus come from the live emitter of the placement.
void Previews(const ParInstance& p, const VxParticleType& t, const VxVec& cursor) {
    const ParPositionerState& e = E();
    const VxParticleEmitter* em = VxParticleEmitterGet(p.handle);
    if (!em) return;
    const f32 clock = VxParticleTypeClock(&t);
    if (t.sortType == VX_PARTICLE_SORT_NORMAL) {
        EditorDrawBox(cursor.x, cursor.y, cursor.z, t.start.x, t.start.y, t.start.z, (VxAngle)e.emitRotZ,
                      (VxAngle)e.emitRotY, (VxAngle)e.emitRotX, (VxAngle)e.cursorRotZ, (VxAngle)e.cursorRotY,
                      0xff0000ffu, g_lineMaterial);
        for (int i = 0; i < t.sphereCount && i < VX_PARTICLE_MAX_SPHERES; ++i) {
            const VxParticleSphere& s = em->spheres[i];
            const f32 age = clock - s.time;
            // Anything past this test has an age from 0 up to but not including a positive life,
            // so age / t.life below lies in 0 to 1.
            if (s.time < 0.0f || age < 0.0f || age >= t.life || t.life <= 0.0f) continue;
            // The sphere's place is worked out from its start rather than stepped: with a velocity
            // of 1 and gravity of -0.5 along y, at age 2 it is back at its starting height (2 -
            // 2).
            const VxVec c{s.position.x + s.velocity.x * age, s.position.y + s.velocity.y * age + t.gravity * age * age,
                          s.position.z + s.velocity.z * age};
            EditorDrawSphere(&c, Envelope(t.collision, age / t.life), 0xffff0000u, g_lineMaterial);
        }
    }
    if (t.torusLife != 0.0f) {
        const f32 age = clock - em->phaseStart;
        if (age > 0.0f && age < t.torusLife) {
            const f32 u = age / t.torusLife;
            EditorDrawTorus(&em->position, Envelope(t.torusMajorEnvelope, u) * t.torusMajor,
                            Envelope(t.torusMinorEnvelope1, u) * t.torusMinor,
                            Envelope(t.torusMinorEnvelope2, u) * t.torusMinor, 0xffff0000u, g_lineMaterial);
        }
    }
}

}  // namespace

// Applies the editor camera before any drawing, then draws the gizmo, the markers, the previews,
// the panel and last the open popup.
void ParEditorDraw() {
    ParPositionerState& e = E();
    eduiCameraApply();
    const VxVec c = P().cursor;
    // In multiple copy mode the gizmo shows the turn the paste will get, which is about Y only.
    const s32 rz = e.multipleCopy ? 0 : e.cursorRotZ, ry = e.multipleCopy ? e.pasteRotation : e.cursorRotY;
    const VxVec axes[3] = {{0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}};
    for (int a = 0; a < 3; ++a) {
        const VxVec d = Turned(axes[a], rz, ry);
        Line({c.x - d.x, c.y - d.y, c.z - d.z}, c, 0xffffffffu);
        Line(c, Add(c, d), 0xff00ff00u);
    }
    // The axis letters just beyond the positive ends, in the gizmo's frame.
    const VxVec letters[][2] = {{{0.55f, 0.05f, 0}, {0.65f, -0.05f, 0}}, {{0.55f, -0.05f, 0}, {0.65f, 0.05f, 0}},
                                {{-0.05f, 0.55f, 0}, {0, 0.6f, 0}},      {{0.05f, 0.55f, 0}, {0, 0.6f, 0}},
                                {{0, 0.6f, 0}, {0, 0.65f, 0}},           {{0, 0.05f, 0.55f}, {0, 0.05f, 0.65f}},
                                {{0, 0.05f, 0.65f}, {0, -0.05f, 0.55f}}, {{0, -0.05f, 0.55f}, {0, -0.05f, 0.65f}}};
    for (const auto& l : letters) Line(Add(c, Turned(l[0], rz, ry)), Add(c, Turned(l[1], rz, ry)), 0xff00ff00u);
    const ParInstance* current = ParCurrentRunning();
    if (!e.multipleCopy) {
        // The inner call applies the emit rotation and the outer one the cursor's, so the emit
        // direction is relative to the cursor's frame. The short tick shows what the tip cannot: a
        // turn about Y alone leaves (0, 0.375, 0) in place but swings the tick round.
        VxVec tip = Turned(Turned({0, 0.375f, 0}, e.emitRotZ, e.emitRotY, e.emitRotX, true), e.cursorRotZ, e.cursorRotY);
        VxVec tick = Turned(Turned({0.125f, 0.375f, 0}, e.emitRotZ, e.emitRotY, e.emitRotX, true), e.cursorRotZ,
                            e.cursorRotY);
        Line(c, Add(c, tip), 0xff0000ffu);
        Line(Add(c, tip), Add(c, tick), 0xff0000ffu);
        if (e.dpadMode == 3) {
            const VxVec r = Turned(Turned({0, 0.25f, 0}, e.reflect1, e.reflect2), e.cursorRotZ, e.cursorRotY);
            Line(c, Add(c, r), 0xffff0000u);
            if (current) {
                // r is 0.25 long, so this factor stretches it to the plane's offset: an offset of
                // 0.5 gives 2 and puts the plane 0.5 from the cursor. The divisor has to match the
                // length used for r.
                const f32 k = current->planeOffset / 0.25f;
                EditorDrawBox(c.x + r.x * k, c.y + r.y * k, c.z + r.z * k, 0.25f, 0.0f, 0.25f, (VxAngle)e.reflect1,
                              (VxAngle)e.reflect2, 0, (VxAngle)e.cursorRotZ, (VxAngle)e.cursorRotY, 0xffff0000u,
                              g_lineMaterial);
            }
        }
    } else {
        EditorDrawBox(c.x, c.y, c.z, e.copyBox, e.copyBox, e.copyBox, 0, 0, 0, 0, 0, 0xffffffffu, g_lineMaterial);
    }
    // The markers, and the count of what the copy box encloses.
    e.enclosed = 0;
    if (!e.multipleCopy) {
        if (current) EditorDrawBox(current->position.x, current->position.y, current->position.z, 0.5f, 0.5f, 0.5f, 0, 0,
                                   0, 0, 0, 0xffffffffu, g_lineMaterial);
    } else {
        for (const ParInstance& p : ParInstances) {
            if (!Started(p)) continue;
            // The same strict test as in Enclose, kept in step with it so that the stars mark what
            // a copy would gather, apart from the list's limit.
            if (std::fabs(p.position.x - c.x) < e.copyBox && std::fabs(p.position.y - c.y) < e.copyBox &&
                std::fabs(p.position.z - c.z) < e.copyBox) {
                ++e.enclosed;
                EditorDrawStar(p.position.x, p.position.y, p.position.z, 0.05f, 0xffffffffu, g_lineMaterial);
            }
        }
        // Grey stars show where a paste would land; the sum must match the one in
        // ParMultiCopyPaste.
        for (int k = 0; k < e.copyCount; ++k) {
            const ParInstance& src = ParInstances[e.copyList[k]];
            const VxVec d{src.position.x - e.copyOrigin.x, src.position.y - e.copyOrigin.y, src.position.z - e.copyOrigin.z};
            VxVec turned;
            VxVecRotateY(&turned, &d, (VxAngle)e.pasteRotation);
            const VxVec at = Add(c, turned);
            EditorDrawStar(at.x, at.y, at.z, 0.05f, 0xff808080u, g_lineMaterial);
        }
    }
    if (current && e.infoStyle == 0 && !e.multipleCopy)
        if (const VxParticleType* t = VxParticleTypeGet(current->typeIndex)) Previews(*current, *t, c);
    PlacementPanel panel;
    // Must follow the count above, since the Enclosed row reads it.
    ParEditorPanel(&panel);
    PlacementPanelDraw(&panel, g_panelMaterial);
    if (e.popup) eduiMenuDraw(e.popup);
}

// The callbacks are matched by position: init, shutdown, enter and leave share one signature, so
// swapping two of them would still compile.
const EditorDescriptor g_parPositionerDescriptor = {
    "Particle Positioner", ParEditorInit, ParEditorShutdown, ParEditorEnter, Leave, {'p', 't', 'l', 'p'},
    ParEditorUpdate, ParEditorDraw, nullptr, 0};
