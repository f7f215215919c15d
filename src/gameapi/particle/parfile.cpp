// Particle files.
//
// A ".ptl" file is a version word, a count of effect type records, the
// records, and for a level list a count of placement records and the
// placements, all little-endian, read and written through the editors'
// binary file stream. Versions 5 to 37 are read; the older ones lack fields
// that take their defaults, or store them in older forms (particles per
// frame, frame counts, float colours), and are converted on reading. The
// writer always writes version 37 (parwriter.cpp).
//
// What the loader refuses: a version outside 5 to 37; a negative record
// count; an attached-sound count outside 0 to 4; a file that ends inside a
// record. A refused file leaves nothing behind: the types and placements it
// had added are dropped and its slot is free again. What it mends as it
// reads: sort types and generator codes beyond their function tables become
// Normal and None, sphere counts above 8 become 8, ghosts and star points are
// kept within what the generators draw, names are terminated within their 16
// bytes. Types beyond the free slots of the type table are read and dropped;
// placements beyond the 512 entries are not read.
#include "gameapi/particle/parfile.h"

#include <cmath>
#include <cstring>

#include "gameapi/edtools/eduifile.h"
#include "gameapi/particle/partype.h"
#include "gameapi/particle/parwriter.h"
#include "gameapi/particle/vxparticlemem.h"
#include "pc/audio.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxstr.h"

// SoundByName goes through these two functions to turn a stored sound name into an index. Both
// must be set: with either one null, every name lookup gives -1.
ParSoundTable g_parSoundTable = {AudioGetSoundName, AudioGetSoundCount};

namespace {

// Bytes a sound name takes in the file and the most that are compared. A name may fill them all
// without a terminator, so a buffer for one needs a byte more.
constexpr int kSoundNameSize = 16;
// Checked before the sound slots are indexed, so it must not exceed the length of a type's sounds
// array.
constexpr int kMaxSoundCount = 4;
constexpr s16 kMaxGhosts = 10;
constexpr s16 kMaxStarPoints = 20;
// Older files count time in frames at 60 a second; multiplying by this gives seconds, so 90 frames
// become 1.5.
constexpr f32 kFrame = 1.0f / 60.0f;

f32 ReadF32() { return eduiFileReadF32(); }
// The stream hands out unsigned words; the cast brings the sign back, 0xFFFF becoming -1.
// PerFrameToPerSecond depends on that sign.
s16 ReadI16() { return (s16)eduiFileReadU16(); }

void ReadVec(VxVec* v) {
    v->x = ReadF32();
    v->y = ReadF32();
    v->z = ReadF32();
}

void ReadPoints(VxParticlePoint* p) {
    for (int i = 0; i < VX_PARTICLE_POINTS; ++i) {
        p[i].time = ReadF32();
        p[i].value = ReadF32();
    }
}

void ReadName(char* name) {
    // The whole field is consumed whatever the name's length, which keeps the stream in step. The
    // last byte is then overwritten, so at most 15 characters survive.
    eduiFileRead(name, VX_PARTICLE_NAME_SIZE);
    name[VX_PARTICLE_NAME_SIZE - 1] = 0;
}

// A colour channel stored as a float, as a byte.
u8 ChannelByte(f32 v) {
    // Written as a negated test so that a NaN also lands here; converting one to an integer would
    // be undefined. Fractions are cut further down: 127.9 gives 127.
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return (u8)(s32)v;
}

// Takes 32 bits and narrows only after limiting: 70000 with the range 0 to 10 gives 10, where
// narrowing first would have made it 4464.
s16 Clamp16(s32 v, s16 lo, s16 hi) { return (s16)(v < lo ? lo : v > hi ? hi : v); }

// Particles per frame of the old files, per second: p a frame, or one every n.
s16 PerFrameToPerSecond(s16 p) {
    // Two particles a frame become 120 a second, and the product is capped to fit 16 bits: 547
    // would make 32820 and gives 32767.
    if (p > 0) return (s16)(p * 60 > 32767 ? 32767 : p * 60);
    // A negative value is the number of frames between particles: -4 gives 60 / 4 = 15 a second.
    // The division is in whole numbers, so -7 gives 8 and values below -60 give 0.
    if (p < 0) return (s16)(60 / -(s32)p);
    return 0;
}

s32 SoundByName(const char* name) {
    if (!g_parSoundTable.name || !g_parSoundTable.count) return -1;
    const s32 n = g_parSoundTable.count();
    // The first entry that matches without regard to case wins, and null entries are passed over.
    // The -1 for an unknown name is also what an empty sound slot holds.
    for (s32 i = 0; i < n; ++i) {
        const char* s = g_parSoundTable.name(i);
        if (s && VxStrNICmp(s, name, kSoundNameSize) == 0) return i;
    }
    return -1;
}

// What a load added, so that a refused file can be taken back.
struct Added {
    s32 slot;
    u32 wasUsed;
    void* oldZoneSet;
    // Marks by type table index. ParFileLoad sets one only after it has entered the type in the
    // table, so TakeBack never touches types that another list owns.
    u8 types[VX_PARTICLE_MAX_TYPES];
    u8 placements[PAR_MAX_PLACEMENTS];
};

void TakeBack(const Added* a) {
    for (s32 i = 0; i < PAR_MAX_PLACEMENTS; ++i)
        if (a->placements[i]) ParPlacementDelete(i);
    // Starts at 1 because the loader treats a free slot index of 0 or less as none.
    for (s32 t = 1; t < VX_PARTICLE_MAX_TYPES; ++t) {
        if (!a->types[t] || !VxParticleTypes[t]) continue;
        // The hook needs the type's pointer, so it runs before the table entry is cleared.
        if (g_vxParticleHooks.releaseBaked) g_vxParticleHooks.releaseBaked(VxParticleTypes[t]);
        VxParticleTypes[t] = nullptr;
        --VxParticleTypeCount;
    }
    // Puts back what the slot held before instead of zero: the general and character slots may
    // already have been in use when the load began.
    VxParticleSets[a->slot].used = a->wasUsed;
    VxParticleSets[a->slot].zoneSet = a->oldZoneSet;
}

int ReadPlacement(ParInstance* p, s32 v) {
    ReadVec(&p->position);
    if (v < 7) {
        p->rotZ = p->rotY = 0;
        // Files before version 7 store two angles as 32-bit values, of which the low 16 bits are
        // kept: 0x12345 becomes 0x2345. They go to the emission angles, and the other rotations
        // start at zero.
        p->emitRotZ = (u16)eduiFileReadI32();
        p->emitRotY = (u16)eduiFileReadI32();
        p->emitRotX = 0;
    } else {
        p->rotZ = eduiFileReadU16();
        p->rotY = eduiFileReadU16();
        p->emitRotZ = eduiFileReadU16();
        p->emitRotY = eduiFileReadU16();
        p->emitRotX = v >= 22 ? eduiFileReadU16() : 0;
    }
    // Three forms by version: seconds from 34, whole frames from 8 to 33 (30 frames become 0.5),
    // nothing before that.
    if (v >= 34) p->startOffset = ReadF32();
    else if (v >= 8) p->startOffset = (f32)eduiFileReadI32() * kFrame;
    else p->startOffset = 0.0f;
    ReadName(p->typeName);
    if (v >= 9) {
        p->switchType = eduiFileReadI32();
        p->switchId = eduiFileReadI32();
        p->switchValue = ReadF32();
    } else {
        p->switchType = 0;
        p->switchId = -1;
        p->switchValue = 0.0f;
    }
    if (v >= 12) {
        p->reflectAngle[0] = eduiFileReadU16();
        p->reflectAngle[1] = eduiFileReadU16();
        p->planeOffset = ReadF32();
    } else {
        p->reflectAngle[0] = p->reflectAngle[1] = 0;
        p->planeOffset = 0.0f;
    }
    p->bounceFactor = v >= 13 ? ReadF32() : 0.9f;
    p->groupId = v >= 15 ? eduiFileReadU16() : 0;
    if (v >= 27) {
        p->basePriority = eduiFileReadU16();
        p->dynamicPriority = eduiFileReadU8();
    } else {
        p->basePriority = 0;  // set from the type once it is found
        p->dynamicPriority = 0;
    }
    p->detailMask = v >= 36 ? eduiFileReadU8() : 7;
    // The end of the file is tested once, after all fields, so a record cut short has been filled
    // with meaningless values by then and the caller must drop it.
    return !eduiFileReadPastEnd();
}

// Builds "folder\name.ptl" from the data paths for a list kind; the
// character list without a folder or name of its own is "char" in the
// general folder.
bool ListFileName(u8 kind, char* out, int size) {
    const char* gf = VxParticleDataPath(VX_PARTICLE_GENERAL_FOLDER);
    const char* parts[3] = {nullptr, nullptr, "ptl"};
    if (kind == PAR_LIST_GENERAL) {
        parts[0] = gf;
        parts[1] = VxParticleDataPath(VX_PARTICLE_GENERAL_NAME);
    } else if (kind == PAR_LIST_LEVEL) {
        parts[0] = VxParticleDataPath(VX_PARTICLE_LEVEL_FOLDER);
        parts[1] = VxParticleDataPath(VX_PARTICLE_LEVEL_NAME);
    } else if (kind == PAR_LIST_CHAR) {
        const char* cf = VxParticleDataPathGiven(VX_PARTICLE_CHARACTER_FOLDER);
        const char* cn = VxParticleDataPathGiven(VX_PARTICLE_CHARACTER_NAME);
        // Folder and name fall back separately: a character folder "fx" without a name gives
        // "fx\char.ptl".
        parts[0] = cf[0] ? cf : gf;
        parts[1] = cn[0] ? cn : "char";
    } else {
        return false;
    }
    // Counts the two separators and the terminator and leaves some room over. Lengths 10, 4 and 3
    // add up to 24, so a buffer of 24 is refused although the path itself has 19 characters.
    if (VxStrLen(parts[0]) + VxStrLen(parts[1]) + VxStrLen(parts[2]) + 3 + 4 >= size) return false;
    out[0] = 0;
    VxStrCat(out, parts[0]);
    VxStrCat(out, "\\");
    VxStrCat(out, parts[1]);
    VxStrCat(out, ".");
    VxStrCat(out, parts[2]);
    return true;
}

// Switches the host device's data folder to the editor's while it is set.
struct EditorFolder {
    char saved[VX_PARTICLE_PATH_SIZE + 8];
    bool changed = false;
    EditorFolder() {
        saved[0] = 0;
        // Without an editor folder nothing is switched, and the flag keeps the destructor from
        // setting the empty saved path.
        if (!VxParticleEditorFolder()[0]) return;
        VxFileGetDataPath(saved);
        VxFileSetDataPath(VxParticleEditorFolder());
        changed = true;
    }
    ~EditorFolder() {
        // Runs on leaving the enclosing block, so callers keep all their file access inside the
        // block that holds this object.
        if (changed) VxFileSetDataPath(saved);
    }
};

}  // namespace

// Reads one type record field by field. The order of the reads is the file's layout, so each
// version test must consume exactly the bytes that version stored; one read too many or too few
// shifts everything after it. Starting from the template gives fields an old version lacks a
// value. Returns 0 when the record is refused, leaving the type partly filled.
int ParFileReadType(VxParticleType* t, s32 v, u8 kind) {
    *t = *VxParticleTemplate();
    ReadName(t->name);
    if (v < 28) {
        t->particlesPerSecond = PerFrameToPerSecond(ReadI16());
        t->particleCount = ReadI16();
        t->time0 = (f32)ReadI16() * kFrame;
        t->onTime = (f32)ReadI16() * kFrame;
        t->randomOnTime = (f32)ReadI16() * kFrame;
        t->offTime = (f32)ReadI16() * kFrame;
        t->randomOffTime = (f32)ReadI16() * kFrame;
    } else {
        t->particlesPerSecond = ReadI16();
        t->particleCount = ReadI16();
        t->time0 = ReadF32();
        t->onTime = ReadF32();
        t->randomOnTime = ReadF32();
        t->offTime = ReadF32();
        t->randomOffTime = ReadF32();
    }
    // The on time is raised to at least the interval between two particles: at 2 a second, an on
    // time of 0.1 becomes 0.5.
    if (t->particlesPerSecond != 0 && 1.0f / (f32)t->particlesPerSecond > t->onTime)
        t->onTime = 1.0f / (f32)t->particlesPerSecond;
    t->sortType = eduiFileReadU8();
    t->generatorCode = eduiFileReadU8();
    t->disableInCutScenes = v >= 35 ? eduiFileReadU8() : 0;
    t->blendMode = eduiFileReadU8();
    t->carriedByte = eduiFileReadU8();
    t->carriedFloat = ReadF32();
    if (v >= 6) {
        t->cutOnRadius = ReadF32();
        t->cutOffRadius = ReadF32();
    } else {
        t->cutOnRadius = 0.0f;
        t->cutOffRadius = 25.0f;
    }
    t->drawCutOffRadius = v >= 10 ? ReadF32() : 0.0f;
    t->soundCutOffRadius = v >= 23 ? ReadF32() : 0.0f;
    t->cameraCutOffRadius = v >= 24 ? ReadF32() : 0.5f;
    // Two values nothing uses any more, read only to move the stream past them.
    if (v < 7) {
        eduiFileReadI32();
        eduiFileReadI32();
    }
    t->emitterVelocity = ReadF32();
    VxVec skipped;
    ReadVec(&t->variation);
    // Before version 18 an extra vector follows both the variation and the start; it is read and
    // dropped so that the next field begins at the right byte.
    if (v < 18) ReadVec(&skipped);
    ReadVec(&t->start);
    if (v < 18) ReadVec(&skipped);
    // Only versions 18 and 19 get their radial depths doubled, 1.5 becoming 3. The sort type
    // compared here is still the raw code from the file; it is brought into range near the end.
    if ((v == 18 || v == 19) && t->sortType == VX_PARTICLE_SORT_RADIAL) {
        t->variation.z *= 2.0f;
        t->start.z *= 2.0f;
    }
    if (v >= 29) ReadVec(&t->velocity);
    else t->velocity = {0.0f, 0.0f, 0.0f};
    for (f32& f : t->carriedFloats) f = ReadF32();
    t->gravity = ReadF32();
    t->life = ReadF32();
    t->carriedValue = eduiFileReadU16();
    t->carriedBytes[0] = eduiFileReadU8();
    t->carriedBytes[1] = eduiFileReadU8();
    t->carriedFloat2 = ReadF32();
    for (f32& f : t->jibber) f = ReadF32();
    for (VxParticleColourPoint& c : t->colour) {
        c.time = ReadF32();
        if (v >= 33) {
            c.red = eduiFileReadU8();
            c.green = eduiFileReadU8();
            c.blue = eduiFileReadU8();
            c.alpha = eduiFileReadU8();
        } else {
            // Three floats take the place of the four bytes, and such files carry no alpha at this
            // point. Each channel is read in its own statement, which fixes the order.
            c.red = ChannelByte(ReadF32());
            c.green = ChannelByte(ReadF32());
            c.blue = ChannelByte(ReadF32());
            c.alpha = 0;
        }
    }
    ReadPoints(t->alpha);
    if (v >= 21) {
        t->distortion[0] = ReadF32();
        t->distortion[1] = ReadF32();
    } else {
        t->distortion[0] = t->distortion[1] = 0.125f;
    }
    t->minSize = ReadF32();
    t->maxSize = ReadF32();
    ReadPoints(t->width);
    ReadPoints(t->height);
    t->minRotation = ReadF32();
    t->maxRotation = ReadF32();
    ReadPoints(t->rotation);
    ReadPoints(t->carriedEnvelopes[0]);
    ReadPoints(t->carriedEnvelopes[1]);
    for (f32& f : t->textureRect) f = ReadF32();
    if (v >= 3) {
        ReadPoints(t->collision);
        t->sphereCount = eduiFileReadU8();
    } else {
        t->sphereCount = 0;
    }
    if (t->sphereCount > VX_PARTICLE_MAX_SPHERES) t->sphereCount = VX_PARTICLE_MAX_SPHERES;
    t->drawFlag = v >= 17 ? eduiFileReadU8() : 0;
    // Has to follow the read above, since glass blending overrides whatever flag the file stored.
    if (t->blendMode == VX_PARTICLE_BLEND_GLASS) t->drawFlag = VX_PARTICLE_DRAW_GLASS;
    t->damageFlags = v >= 31 ? eduiFileReadU8() : 3;
    if (v >= 32) {
        t->repeatFlag = eduiFileReadU8();
        ReadVec(&t->repeatBox);
    } else {
        t->repeatFlag = 0;
        t->repeatBox = {1.0f, 1.0f, 1.0f};
    }
    t->maxThinning = v >= 36 ? ReadF32() : 4.0f;
    // Only version 36 values are raised: a stored 2 becomes 4 there, while version 37 keeps its 2.
    if (v == 36 && t->maxThinning < 4.0f) t->maxThinning = 4.0f;
    if (v >= 30) {
        t->torusMajor = ReadF32();
        t->torusMinor = ReadF32();
        t->torusLife = ReadF32();
        ReadPoints(t->torusMajorEnvelope);
        ReadPoints(t->torusMinorEnvelope1);
        ReadPoints(t->torusMinorEnvelope2);
    }  // else the template's torus
    // Slots the file does not fill stay empty, with index -1.
    for (VxParticleSoundSlot& s : t->sounds) s = {-1, 0, 0};
    if (v >= 23) {
        const s32 count = eduiFileReadI32();
        if (count < 0 || count > kMaxSoundCount) {
            VX_WARNING("Particle type %s: %d attached sounds", t->name, count);
            // Gives up at once: with a wrong count there is no telling where the next field
            // starts, and a larger one would write past the slots.
            return 0;
        }
        for (s32 i = 0; i < count; ++i) {
            char name[kSoundNameSize + 1];
            eduiFileRead(name, kSoundNameSize);
            name[kSoundNameSize] = 0;
            // A name the sound table lacks leaves the index at -1, but its control and parameter
            // are still read.
            t->sounds[i].index = SoundByName(name);
            t->sounds[i].control = eduiFileReadI32();
            t->sounds[i].parameter = eduiFileReadI32();
        }
    } else if (v >= 11) {
        // Versions 11 to 22 store no count and no names: every slot is present, with the sound's
        // index taken as it stands.
        for (VxParticleSoundSlot& s : t->sounds) {
            s.index = eduiFileReadI32();
            s.control = eduiFileReadI32();
            s.parameter = eduiFileReadI32();
        }
    }
    if (v >= 16) {
        t->ghosts = Clamp16(eduiFileReadI32(), 0, kMaxGhosts);
        t->ghostSeparation = ReadF32();
    } else {
        t->ghosts = 0;
        t->ghostSeparation = 0.0f;
    }
    if (v >= 25) {
        t->starPoints = Clamp16(eduiFileReadI32(), 0, kMaxStarPoints);
        t->starRadiusRatio = ReadF32();
    } else {
        t->starPoints = 5;
        t->starRadiusRatio = 0.5f;
    }
    t->rampTime = v >= 26 ? ReadF32() : 0.0f;
    // Codes past the ends of the generator tables generate as the first entry.
    if (t->sortType >= VX_PARTICLE_SORT_TYPES) t->sortType = VX_PARTICLE_SORT_NORMAL;
    // Codes count from 1, with 0 for none, so a code equal to the number of generators is still
    // valid, unlike the sort type above.
    if (t->generatorCode > VX_PARTICLE_POS_GENERATORS) t->generatorCode = 0;
    t->listKind = kind;
    return !eduiFileReadPastEnd();
}

s32 ParFileLoad(const char* path, u8 kind, void* zoneSet) {
    s32 slot = -1;
    // General and character lists have fixed slots and are not emptied here, so a caller reloading
    // one discards the old list first, as ParFileLoadAll does. Lists with placements take the
    // first unused level slot; with none left, or an unknown kind, the load fails.
    if (kind == PAR_LIST_GENERAL) slot = PAR_SLOT_GENERAL;
    else if (kind == PAR_LIST_CHAR) slot = PAR_SLOT_CHAR;
    else if (ParListHasPlacements(kind))
        for (s32 s = PAR_SLOT_FIRST_LEVEL; s < VX_PARTICLE_SETS && slot < 0; ++s)
            if (!VxParticleSets[s].used) slot = s;
    if (slot < 0 || !path) return -1;
    eduiFileSetMode(EDUI_FILE_DEVICE_NATIVE);
    if (!eduiFileOpen(path, EDUI_FILE_READ)) {
        eduiFileClose();
        return -1;
    }
    const s32 version = eduiFileReadI32();
    // Tested before any table is changed, so the returns up to here have nothing to take back.
    if (version < PAR_FILE_OLDEST || version > PAR_FILE_VERSION || eduiFileReadPastEnd()) {
        VX_WARNING("%s: particle file version %d", path, version);
        eduiFileClose();
        return -1;
    }
    // Static, so it keeps the marks of the previous load and must be cleared each time. It also
    // means that only one load can run at a time.
    static Added added;
    std::memset(&added, 0, sizeof added);
    added.slot = slot;
    // Must be noted before the slot is claimed below, or TakeBack would restore the new values.
    added.wasUsed = VxParticleSets[slot].used;
    added.oldZoneSet = VxParticleSets[slot].zoneSet;
    VxParticleSets[slot].used = 1;
    VxParticleSets[slot].zoneSet = zoneSet;

    bool ok = true;
    const s32 count = eduiFileReadI32();
    if (count < 0) ok = false;
    static VxParticleType scratch;
    // Each record reads at least a name; a count larger than the file can hold
    // stops at the end of the file.
    for (s32 n = 0; ok && n < count; ++n) {
        const s32 index = VxParticleTypeFreeSlot();
        // With the type table full, the record is read into the scratch type all the same, because
        // the next record and the placements can only be reached by reading through it.
        VxParticleType* t = index > 0 ? VxParticleTypeStorage(index) : &scratch;
        if (!ParFileReadType(t, version, kind)) {
            ok = false;
            break;
        }
        if (index <= 0) continue;
        t->listSlot = (u8)slot;
        t->bakedCurves = nullptr;
        t->lastUse = 0.0f;
        t->discarded = 0;
        t->scale = 1.0f;
        t->sourceType = 0;
        for (u16& e : t->sharedEmitters) e = VX_PARTICLE_NO_EMITTER;
        // The type enters the table only once its record is complete, so a failed record needs no
        // undoing. This entry, its mark and the raised count belong together: TakeBack reverses
        // them as a set.
        VxParticleTypes[index] = t;
        added.types[index] = 1;
        ParTypeUpdateCount(index);
        ++VxParticleTypeCount;
    }
    if (ok && ParListHasPlacements(kind)) {
        s32 m = eduiFileReadI32();
        if (m < 0 || eduiFileReadPastEnd()) ok = false;
        // With 100 placements in use and 512 entries, a file of 600 has 412 read. Stopping early
        // does no harm to the reading, as nothing after the placements is read.
        if (m > PAR_MAX_PLACEMENTS - ParPlacementCount) m = PAR_MAX_PLACEMENTS - ParPlacementCount;
        ParOrphanCount = 0;
        for (s32 n = 0; ok && n < m; ++n) {
            const s32 i = ParPlacementTake();
            if (i < 0) break;
            ParInstance* p = &ParInstances[i];
            if (!ReadPlacement(p, version)) {
                ok = false;
                break;
            }
            p->listSlot = (u8)slot;
            p->handle = PAR_HANDLE_PENDING;
            // Looked up by name, which is why the types are read first. A placement without a type
            // is kept and counted as an orphan.
            p->typeIndex = VxParticleTypeFindForPlacement(p->typeName, slot);
            if (p->typeIndex < 0) ++ParOrphanCount;
            if (version < 27) {
                const VxParticleType* t = VxParticleTypeGet(p->typeIndex);
                // An orphan has no blend mode to go by and gets the priority of additive blending.
                p->basePriority = VxParticlePriorityOfBlend(t ? t->blendMode : VX_PARTICLE_BLEND_ADDATIVE);
            }
            added.placements[i] = 1;
            ++ParPlacementCount;
        }
    }
    eduiFileClose();
    if (!ok) {
        VX_WARNING("%s: particle file damaged or cut short", path);
        TakeBack(&added);
        return -1;
    }
    ParPlacementSelectNearest(1.0f);
    // The editor remembers the slot by kind; for levels it is the one loaded last.
    if (kind == PAR_LIST_GENERAL) g_parEditor.generalSlot = slot;
    else if (kind == PAR_LIST_CHAR) g_parEditor.charSlot = slot;
    else g_parEditor.levelSlot = slot;
    return slot;
}

int ParFileSaveList(u8 kind, const char** message) {
    // Starts as the failure text, so a path that does not fit or a failed write needs no handling
    // of its own.
    const char* text = "File Save Error";
    int result = 0;
    {
        EditorFolder folder;
        char name[VX_PARTICLE_PATH_SIZE * 3 + 16];
        char backup[sizeof name + 8];
        if (ListFileName(kind, name, (int)sizeof name)) {
            VxStrCpy(backup, name);
            VxStrCat(backup, ".bak");
            // The copy is made before the write replaces the old file. Its failure, as on a first
            // save with nothing to copy, changes only the message.
            const int copied = eduiFileCopy(name, backup);
            if (ParFileWrite(name, kind)) {
                result = 1;
                text = copied ? "Saved OK" : "Saved OK - Backup Failed";
            }
        }
    }
    if (message) *message = text;
    return result;
}

int ParFileLoadAll(const char** message) {
    // Everything goes first, so that the fixed slots are empty and a level slot is free for the
    // loads below.
    for (s32 s = 0; s < VX_PARTICLE_SETS; ++s)
        if (VxParticleSets[s].used) ParListDiscard(s);
    {
        EditorFolder folder;
        char name[VX_PARTICLE_PATH_SIZE * 3 + 16];
        // A file that does not exist is skipped, leaving its list empty.
        if (ListFileName(PAR_LIST_GENERAL, name, (int)sizeof name) && VxFileExists(name))
            ParFileLoad(name, PAR_LIST_GENERAL, nullptr);
        if (ListFileName(PAR_LIST_CHAR, name, (int)sizeof name) && VxFileExists(name))
            ParFileLoad(name, PAR_LIST_CHAR, nullptr);
        if (ListFileName(PAR_LIST_LEVEL, name, (int)sizeof name) && VxFileExists(name))
            ParFileLoad(name, PAR_LIST_LEVEL, g_parEditor.levelZoneSet);
        // Loading leaves placements with a pending handle; they are started together once all the
        // lists are in.
        ParPlacementStartAll();
    }
    if (message) *message = "Loaded OK";
    return 1;
}
