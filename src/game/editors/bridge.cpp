// Rope bridges: the definition table, the instance layout and the bridge
// file (see bridge.h).
#include "game/editors/bridge.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "gameapi/particle/vxparticle.h"
#include "gameapi/rigosdk/geometries/collisionworld.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxspan.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

// A fixed table in which inUse marks the taken slots. Definitions refer to an instance by its
// index here, with -1 for none.
BridgeInstance g_instances[BRIDGE_INSTANCES];
BridgeEditorState g_editor;
bool g_editorReady = false;


// An all-zero definition would claim set 0 and instance 0, both of which are valid, so a free
// entry needs these explicit markers.
BridgeDefinition FreeDefinition() {
    BridgeDefinition d{};
    d.instance = -1;
    d.set = BRIDGE_FREE;
    d.plankObject = d.postObject = -1;
    return d;
}

// Resets only the settings for the next bridge; the definitions, the cursor and the sets are left
// alone. With plankObject at -1, BridgeAdd refuses until a plank has been chosen.
void ResetSettings(BridgeEditorState& e) {
    e.selected = -1;
    e.pitch = e.heading = 0;
    e.length = 1.0f;
    e.width = 0.5f;
    e.plankCount = 11;
    e.postInterval = 5;
    e.plankObject = e.postObject = -1;
    e.dpadMode = 0;
}

// Packs the first three bytes from the low end up and fixes the top byte at 0x80, ignoring c[3].
// For example 0x50, 0x50, 0x30 gives 0x80305050.
u32 ColourWord(const u8 c[4]) { return (u32)c[0] | (u32)c[1] << 8 | (u32)c[2] << 16 | 0x80000000u; }

f32 DistanceSquared(const VxVec& a, const VxVec& b) {
    const f32 x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// A new or moved bridge takes the editor's current settings.
void TakeCurrent(const BridgeEditorState& e, const VxVec& at, BridgeDefinition* d) {
    // The set, the instance, the colour and the rope physics are not touched here, so a moved
    // bridge keeps its own.
    d->endA = at;
    d->pitch = e.pitch;
    d->heading = e.heading;
    d->length = e.length;
    d->width = e.width;
    d->plankCount = (u8)e.plankCount;
    d->postInterval = (u8)e.postInterval;
    d->plankObject = e.plankObject;
    d->postObject = e.postObject;
}

}  // namespace

// The far end is derived, not stored: the length is laid along +x, pitched about z, then turned
// about y. The order matters, since turning first would make the pitch act on a different axis.
// With both angles 0, an end A at (2, 0, 0) and length 10 give (12, 0, 0).
VxVec BridgeEndB(const BridgeDefinition& d) {
    const VxVec along{d.length, 0.0f, 0.0f};
    VxVec pitched, turned;
    VxVecRotateZ(&pitched, &along, (VxAngle)d.pitch);
    VxVecRotateY(&turned, &pitched, (VxAngle)d.heading);
    return {d.endA.x + turned.x, d.endA.y + turned.y, d.endA.z + turned.z};
}

// Lays out a straight row of planks between the two ends in the first free slot and returns that
// slot, or -1 when an end is null or the table is full. Section counts outside 1 to
// BRIDGE_SECTIONS are clamped, not refused.
int BridgeInstanceCreate(const void* scene, const s32 plankObjects[BRIDGE_SECTIONS], s32 postObject, const VxVec* endA,
                         const VxVec* endB, f32 stability, u16 heading, f32 tension, f32 damping, f32 gravity,
                         f32 playerWeight, int sectionCount, f32 width, f32 ropeHeight, int postInterval, u32 colour) {
    if (!endA || !endB) return -1;
    if (sectionCount > BRIDGE_SECTIONS) {
        VX_WARNING("to many sections/n");
        sectionCount = BRIDGE_SECTIONS;  // an instance holds 24 sections
    }
    if (sectionCount < 1) sectionCount = 1;
    int slot = -1;
    for (int i = 0; i < BRIDGE_INSTANCES && slot < 0; ++i)
        if (!g_instances[i].inUse) slot = i;
    if (slot < 0) return -1;
    BridgeInstance& b = g_instances[slot];
    b = BridgeInstance{};
    b.inUse = 1;
    b.scene = scene;
    // The collision world current at creation is remembered, because BridgeInstanceRelease
    // switches back to it while clearing the slot.
    b.collisionWorld = CollisionGetWorld();
    const VxVec a = *endA, e = *endB;
    const VxVec d{e.x - a.x, e.y - a.y, e.z - a.z};
    b.middle = {(a.x + e.x) * 0.5f, (a.y + e.y) * 0.5f, (a.z + e.z) * 0.5f};
    // This is half the span squared, plus a margin of 1: a bridge 10 units long gives 100 * 0.25 +
    // 1 = 26.
    b.radiusSquared = (d.x * d.x + d.y * d.y + d.z * d.z) * 0.25f + 1.0f;
    const f32 horizontal = std::sqrt(d.x * d.x + d.z * d.z);
    // A vertical bridge has no side: its ropes meet at the centre line.
    VxVec side{0.0f, 0.0f, 0.0f};
    // The side vector is horizontal, at right angles to the span, and half of stability long. A
    // span along +x with stability 0.5 gives (0, 0, -0.25), so the two ropes run 0.5 apart.
    if (horizontal > 0.0f) side = {d.z / horizontal * stability * 0.5f, 0.0f, -d.x / horizontal * stability * 0.5f};
    for (int i = 0; i < sectionCount; ++i) {
        // A single plank sits at the middle.
        const f32 t = sectionCount > 1 ? (f32)i / (f32)(sectionCount - 1) : 0.5f;
        // The first plank stands on end A and the last on end B; 11 sections over 10 units stand 1
        // unit apart.
        const VxVec p{a.x + d.x * t, a.y + d.y * t, a.z + d.z * t};
        BridgeSection& s = b.sections[i];
        s.rope[0] = {p.x + side.x, p.y + side.y, p.z + side.z};
        s.rope[1] = {p.x - side.x, p.y - side.y, p.z - side.z};
        // The plank is turned by the heading only. A pitched bridge shows its slope in the heights
        // of the planks, which themselves stay level.
        VxMtxSetRotateY(&s.plank, (VxAngle)heading);
        VxMtxSetTranslation(&s.plank, &p);
        s.plankObject = plankObjects ? plankObjects[i] : -1;
        // The engine's scene instances are layout only here: none is made.
        s.plankInstance = 0xFFFF;
    }
    b.postObject = postObject;
    b.sectionCount = (u8)sectionCount;
    b.postInterval = (u8)postInterval;
    b.heading = heading;
    b.colour = colour;
    b.stability = stability;
    b.tension = tension;
    b.gravity = gravity;
    b.damping = damping;
    b.playerWeight = playerWeight;
    b.width = width;
    b.ropeHeight = ropeHeight;
    return slot;
}

// Accepts -1 and slots not in use, so callers can pass a definition's instance without checking
// it. The caller's collision world is restored afterwards.
void BridgeInstanceRelease(int slot) {
    if (slot < 0 || slot >= BRIDGE_INSTANCES || !g_instances[slot].inUse) return;
    Geom* current = CollisionGetWorld();
    CollisionSetWorld(static_cast<Geom*>(g_instances[slot].collisionWorld));
    g_instances[slot] = BridgeInstance{};
    CollisionSetWorld(current);
}

void BridgeInstanceReleaseAll() {
    for (int i = 0; i < BRIDGE_INSTANCES; ++i) BridgeInstanceRelease(i);
}

// A slot in range yields a pointer even when it is empty, so the caller has to look at inUse.
const BridgeInstance* BridgeInstanceAt(int slot) {
    return slot >= 0 && slot < BRIDGE_INSTANCES ? &g_instances[slot] : nullptr;
}

// The first access sets the table up, since the zeroed static would otherwise read as a table full
// of bridges in set 0.
BridgeEditorState* BridgeEditor() {
    if (!g_editorReady) BridgeEditorReset();
    return &g_editor;
}

void BridgeEditorReset() {
    g_editorReady = true;
    BridgeInstanceReleaseAll();
    for (BridgeDefinition& d : g_editor.defs) d = FreeDefinition();
    g_editor.used = 0;
    ResetSettings(g_editor);
    g_editor.cursor = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < BRIDGE_SETS; ++i) {
        g_editor.setActive[i] = 0;
        g_editor.setScene[i] = nullptr;
    }
}

// Rebuilds the instance from its definition, so any change to a definition takes effect only after
// this call. If no instance can be made, d.instance stays -1 and BridgeSelectNearest passes the
// bridge over.
void BridgeBuild(int index) {
    BridgeEditorState& e = *BridgeEditor();
    if (index < 0 || index >= BRIDGE_DEFINITIONS || e.defs[index].set == BRIDGE_FREE) return;
    BridgeDefinition& d = e.defs[index];
    // Releasing first frees this bridge's own slot, so a rebuild finds room even when every
    // instance slot was taken.
    BridgeInstanceRelease(d.instance);
    d.instance = -1;
    s32 planks[BRIDGE_SECTIONS];
    for (s32& p : planks) p = d.plankObject;
    const VxVec b = BridgeEndB(d);
    const void* scene = d.set < BRIDGE_SETS ? e.setScene[d.set] : nullptr;
    d.instance = BridgeInstanceCreate(scene, planks, d.postObject, &d.endA, &b, d.stability, (u16)d.heading, d.tension,
                                      d.damping, d.gravity, d.playerWeight, d.plankCount, d.width, d.ropeHeight,
                                      d.postInterval, ColourWord(d.colour));
}

// Takes the first free definition and returns its index, or -1 without a position, a chosen plank
// or a free entry. The index comes back even if BridgeBuild found no instance slot.
int BridgeAdd(const VxVec* at) {
    BridgeEditorState& e = *BridgeEditor();
    if (!at || e.plankObject < 0) return -1;
    for (int i = 0; i < BRIDGE_DEFINITIONS; ++i) {
        BridgeDefinition& d = e.defs[i];
        if (d.set != BRIDGE_FREE) continue;
        d = FreeDefinition();
        TakeCurrent(e, *at, &d);
        // Leaving BRIDGE_FREE is what claims the entry; it must happen before BridgeBuild, which
        // ignores free definitions.
        d.set = 0;
        d.tension = 0.18f;
        d.damping = 0.1f;
        d.gravity = -0.01f;
        d.playerWeight = 4.0f;
        d.ropeHeight = 0.5f;
        d.stability = 0.5f;
        const u8 colour[4] = {0x50, 0x50, 0x30, 0x80};
        std::memcpy(d.colour, colour, 4);
        ++e.used;
        e.setActive[0] = 1;
        BridgeBuild(i);
        return i;
    }
    return -1;
}

// Besides the position, the bridge takes over the editor's current angles, size and objects, so a
// move can also reshape it.
void BridgeMove(int index, const VxVec* to) {
    BridgeEditorState& e = *BridgeEditor();
    if (!to || index < 0 || index >= BRIDGE_DEFINITIONS || e.defs[index].set == BRIDGE_FREE) return;
    TakeCurrent(e, *to, &e.defs[index]);
    BridgeBuild(index);
}

void BridgeDelete(int index) {
    BridgeEditorState& e = *BridgeEditor();
    if (index >= 0 && index < BRIDGE_DEFINITIONS && e.defs[index].set != BRIDGE_FREE) {
        BridgeInstanceRelease(e.defs[index].instance);
        e.defs[index] = FreeDefinition();
        --e.used;
    }
    // The selection is dropped whatever index was given, even when nothing was deleted.
    e.selected = -1;
}

// Picks the built bridge whose end A is nearest the cursor and stores it as the selection, -1 if
// none qualifies. The limit is a squared distance and is exclusive, and a negative one means no
// limit: with 1.0, a bridge exactly 1 unit away is not picked. On a tie the lower index wins.
int BridgeSelectNearest(f32 maxDistanceSquared) {
    BridgeEditorState& e = *BridgeEditor();
    // A selection standing exactly at the cursor stays.
    if (e.selected >= 0 && e.defs[e.selected].set != BRIDGE_FREE &&
        DistanceSquared(e.defs[e.selected].endA, e.cursor) == 0.0f)
        return e.selected;
    int best = -1;
    f32 bestDistance = 0.0f;
    for (int i = 0; i < BRIDGE_DEFINITIONS; ++i) {
        const BridgeDefinition& d = e.defs[i];
        if (d.set == BRIDGE_FREE || d.instance < 0) continue;
        const f32 s = DistanceSquared(d.endA, e.cursor);
        if (maxDistanceSquared >= 0.0f && s >= maxDistanceSquared) continue;
        if (best < 0 || s < bestDistance) {
            best = i;
            bestDistance = s;
        }
    }
    e.selected = best;
    return best;
}

int BridgeSave(const char* path) {
    BridgeEditorState& e = *BridgeEditor();
    if (!path) return 0;
    std::vector<BridgeFileEntry> entries;
    for (const BridgeDefinition& d : e.defs) {
        if (d.set == BRIDGE_FREE) continue;
        BridgeFileEntry f{};
        f.definition = d;
        // Objects are stored by name as well, because BridgeLoad looks them up again by name and
        // does not use the saved numbers.
        PlacementNameStore(f.plankName, PlacementObjectName(d.plankObject));
        PlacementNameStore(f.postName, PlacementObjectName(d.postObject));
        entries.push_back(f);
    }
    const std::vector<u8> bytes = BridgeFileWriteBytes(entries.data(), (int)entries.size());
    return PlacementFileWrite(path, bytes.data(), (int)bytes.size(), "bridge editor");
}

// Empties the editor before touching the file, so a failed load leaves no bridges behind. Returns
// 1 only when the file was parsed.
int BridgeLoad(const char* path) {
    BridgeEditorState& e = *BridgeEditor();
    BridgeInstanceReleaseAll();
    for (BridgeDefinition& d : e.defs) d = FreeDefinition();
    for (int i = 0; i < BRIDGE_SETS; ++i) {
        e.setActive[i] = 0;
        e.setScene[i] = nullptr;
    }
    e.used = 0;
    e.selected = -1;
    int read = 0;
    const s64 size = path ? VxFileSize(path) : -1;
    // The limit allows for 65536 records after the header, and the 64-bit product keeps the
    // comparison from overflowing.
    if (size > 0 && size <= BRIDGE_FILE_HEADER + (s64)BRIDGE_FILE_RECORD * 65536) {
        u8* bytes = static_cast<u8*>(VxFileLoad(path));
        std::vector<BridgeFileEntry> entries;
        const int ok = bytes && BridgeFileParse(bytes, (size_t)size, path, &entries);
        if (bytes) VxMemFree(bytes, "bridge", __LINE__);
        if (ok) {
            read = 1;
            const int set = 0;  // every set is inactive after the clear above
            const void* scene = g_vxParticlePlacementScene;
            int at = 0;
            for (const BridgeFileEntry& f : entries) {
                while (at < BRIDGE_DEFINITIONS && e.defs[at].set != BRIDGE_FREE) ++at;
                // Entries beyond the table's capacity are dropped, while those already placed are
                // kept.
                if (at >= BRIDGE_DEFINITIONS) break;
                BridgeDefinition& d = e.defs[at];
                d = f.definition;
                // The saved instance number belongs to the session that wrote the file. Kept, it
                // would make BridgeBuild release a slot that may by now hold another bridge.
                d.instance = -1;
                d.set = (u8)set;
                d.plankObject = PlacementObjectFind(f.plankName);
                d.postObject = PlacementObjectFind(f.postName);
                ++e.used;
            }
            e.setActive[set] = 1;
            // The scene has to be set before the build loop below, as BridgeBuild reads it from
            // the set.
            e.setScene[set] = scene;
        }
    } else if (size > 0) {
        VX_WARNING("bridge file %s is too large; nothing was loaded", path);
    }
    for (int i = 0; i < BRIDGE_DEFINITIONS; ++i)
        if (e.defs[i].set != BRIDGE_FREE && e.setActive[e.defs[i].set]) BridgeBuild(i);
    BridgeSelectNearest(1.0f);
    return read;
}
