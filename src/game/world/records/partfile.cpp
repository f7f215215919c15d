// PART files and the tables.
//
// The bytes are checked whole by the format's reader (partformat.cpp)
// before anything reaches the tables. Loading then keeps only as many
// types and emitters as there are free slots (the rest are dropped
// silently), resolves model names in the scenes paired with the set and
// particle, sound and impact-PART names in their tables. Files are read
// through the file layer (the level list loads on the loader's worker) and
// written by the editor through the editors' binary stream on the native
// device, which goes through the atomic writer.
#include "game/world/records/partfile.h"

#include <cmath>
#include <cstring>

#include "game/world/records/partservices.h"
#include "gameapi/edtools/eduifile.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

// Names are copied between the two layouts with PART_NAME_SIZE, and one loop bound indexes the
// arrays of both, so these sizes must agree.
static_assert(PART_FILE_NAME == PART_NAME_SIZE && PART_FILE_MODELS == PART_MODELS && PART_FILE_SOUNDS == PART_SOUNDS,
              "the file's names and slots are the tables'");

// 8 MiB, tested before the buffer is sized so that a damaged length cannot ask for a huge
// allocation.
constexpr s64 kFileMost = 8 << 20;

// The first `n` bytes of a name buffer as a NUL-padded 16-byte name.
void SetName(char* out, const char* in) {
    // A name of exactly PART_NAME_SIZE characters fills the buffer and has no terminator, so these
    // buffers need bounded compares and copies. A null name gives an empty one.
    std::memset(out, 0, PART_NAME_SIZE);
    if (in) std::memcpy(out, in, strnlen(in, PART_NAME_SIZE));
}

bool NameIs(const char* name, const char* what) { return std::strncmp(name, what, PART_NAME_SIZE) == 0; }

// The service hooks are optional: without one, or for an empty name, the result is -1, the same as
// for no particle.
s32 FindParticle(const char* name) {
    return name[0] && g_partServices.particleFind ? g_partServices.particleFind(name) : -1;
}
s32 FindSound(const char* name) { return name[0] && g_partServices.soundFind ? g_partServices.soundFind(name) : -1; }

void ParticleName(char* out, s32 type) {
    SetName(out, type >= 0 && g_partServices.particleName ? g_partServices.particleName(type) : nullptr);
}

// A model name in the scenes of the pairs of a set: its index and the pair,
// PART_MODEL_MISSING when no scene has it.
u16 ResolveModel(const char* name, s32 set, u8* slot) {
    // Slots are searched in order and the first scene of the set that has the model wins. The
    // caller's slot is written only on a hit.
    for (s32 i = 0; i < PART_SCENE_SLOTS; ++i) {
        const PartSceneSlot& p = g_parts.scenes[i];
        if (p.set != set || !p.scene) continue;
        const s32 index = PartFindModel(name, p.scene);
        // The upper bound keeps a real index from being mistaken for the missing marker and within
        // the u16 it is returned as.
        if (index >= 0 && index < PART_MODEL_MISSING) {
            *slot = (u8)i;
            return (u16)index;
        }
    }
    return PART_MODEL_MISSING;
}

// Turns a file record into a table entry, replacing names with table indexes. The impact PART is
// the exception: only its name is stored here, because the type it names may not be loaded yet;
// PartFileLoad resolves it afterwards.
void FillType(PartType* t, const PartFileType& f, s32 set, s32 list) {
    PartTypeClear(t);
    std::memcpy(t->name, f.name, PART_NAME_SIZE);
    for (int m = 0; m < PART_MODELS; ++m) {
        const char* n = f.modelNames[m];
        std::memcpy(t->modelNames[m], n, PART_NAME_SIZE);
        t->modelScene[m] = f.modelScene[m];
        // An empty name keeps the index that PartTypeClear gave the slot.
        if (!n[0]) continue;
        if (NameIs(n, PART_NULL_INSTANCE)) {
            t->modelIndex[m] = PART_MODEL_NULL;
            continue;
        }
        // A world model is looked up in the scenes of the set being loaded, any other in those of
        // set 0, the general set.
        t->modelIndex[m] = ResolveModel(n, f.modelScene[m] == PART_SCENE_WORLD ? set : 0, &t->modelSlot[m]);
    }
    PartTypeCountModels(t);
    t->distribution = f.distribution;
    t->set = (u8)set;
    t->list = (u8)list;
    t->instanceScale = f.instanceScale;
    t->debrisScale = f.debrisScale;
    t->baseMaxLife = f.baseMaxLife;
    t->randomMaxLife = f.randomMaxLife;
    t->emitterVelocity = f.emitterVelocity;
    t->gravity = f.gravity;
    t->emitsPerSecond = f.emitsPerSecond;
    t->bounce = f.bounce;
    for (int i = 0; i < 3; ++i) {
        t->randomStart[i] = f.randomStart[i];
        t->randomEmit[i] = f.randomEmit[i];
        t->baseRotation[i] = f.baseRotation[i];
        t->rotationVariation[i] = f.rotationVariation[i];
        t->tint[i] = f.tint[i];
    }
    t->onTime = f.onTime;
    t->randomOnTime = f.randomOnTime;
    t->offTime = f.offTime;
    t->randomOffTime = f.randomOffTime;
    t->flags = f.flags;
    t->trail1 = FindParticle(f.trail1);
    t->trail2 = FindParticle(f.trail2);
    t->trail1Rate = f.trail1Rate;
    t->trail2Rate = f.trail2Rate;
    t->emitterDebris = FindParticle(f.emitterDebris);
    t->dieDebris = FindParticle(f.dieDebris);
    t->impactDebris = FindParticle(f.impactDebris);
    std::memcpy(t->impactPartName, f.impactPart, PART_NAME_SIZE);
    for (int s = 0; s < PART_SOUNDS; ++s) {
        t->sounds[s] = FindSound(f.sounds[s]);
        t->soundControl[s] = f.soundControl[s];
    }
    t->cutoffRadius = f.cutoffRadius;
    // Comes after the file's flags are copied, since that assignment would wipe the bit.
    if (t->modelIndex[0] == PART_MODEL_NULL) t->flags |= PART_KEEP_OFF_SCREEN;
}

// The reverse of FillType, for saving: indexes hold only for the tables as loaded, so they are
// turned back into names. A field added to one function needs its partner in the other.
PartFileType FileTypeOf(const PartType& t) {
    PartFileType f = PartFileTypeDefaults();
    std::memcpy(f.name, t.name, PART_NAME_SIZE);
    for (int m = 0; m < PART_MODELS; ++m) {
        f.modelScene[m] = t.modelScene[m];
        const u16 i = t.modelIndex[m];
        // A missing model takes the last branch and keeps its stored name, so saving while its
        // scene is absent does not lose the reference.
        if (i == PART_MODEL_EMPTY) SetName(f.modelNames[m], nullptr);
        else if (i == PART_MODEL_NULL) SetName(f.modelNames[m], PART_NULL_INSTANCE);
        else std::memcpy(f.modelNames[m], t.modelNames[m], PART_NAME_SIZE);
    }
    f.distribution = t.distribution;
    f.instanceScale = t.instanceScale;
    f.debrisScale = t.debrisScale;
    f.baseMaxLife = t.baseMaxLife;
    f.randomMaxLife = t.randomMaxLife;
    f.emitterVelocity = t.emitterVelocity;
    f.gravity = t.gravity;
    f.emitsPerSecond = t.emitsPerSecond;
    f.bounce = t.bounce;
    for (int i = 0; i < 3; ++i) {
        f.randomStart[i] = t.randomStart[i];
        f.randomEmit[i] = t.randomEmit[i];
        f.baseRotation[i] = t.baseRotation[i];
        f.rotationVariation[i] = t.rotationVariation[i];
        f.tint[i] = t.tint[i];
    }
    f.onTime = t.onTime;
    f.randomOnTime = t.randomOnTime;
    f.offTime = t.offTime;
    f.randomOffTime = t.randomOffTime;
    // Bits that describe the running state are dropped so they do not reach the file.
    f.flags = t.flags & ~PART_RUNTIME_BITS;
    ParticleName(f.trail1, t.trail1);
    ParticleName(f.trail2, t.trail2);
    ParticleName(f.emitterDebris, t.emitterDebris);
    f.trail1Rate = t.trail1Rate;
    f.trail2Rate = t.trail2Rate;
    ParticleName(f.dieDebris, t.dieDebris);
    ParticleName(f.impactDebris, t.impactDebris);
    // An impact PART not resolved yet keeps the name it was read with.
    if (const PartType* p = PartTypeGet(t.impactPart)) std::memcpy(f.impactPart, p->name, PART_NAME_SIZE);
    else std::memcpy(f.impactPart, t.impactPartName, PART_NAME_SIZE);
    for (int s = 0; s < PART_SOUNDS; ++s) {
        SetName(f.sounds[s], t.sounds[s] >= 0 && g_partServices.soundName ? g_partServices.soundName(t.sounds[s]) : nullptr);
        f.soundControl[s] = t.soundControl[s];
    }
    f.cutoffRadius = t.cutoffRadius;
    return f;
}

}  // namespace

// Gives the index in the scene, PART_MODEL_NULL for the null instance, or -1. The null instance is
// tested before the scene, so it resolves even without one.
s32 PartFindModel(const char* name, VxScene* scene) {
    if (!name || !name[0]) return -1;
    if (NameIs(name, PART_NULL_INSTANCE)) return PART_MODEL_NULL;
    if (!scene || !g_partServices.sceneCount || !g_partServices.sceneName) return -1;
    for (s32 i = 0, n = g_partServices.sceneCount(scene); i < n; ++i) {
        const char* s = g_partServices.sceneName(scene, i);
        if (s && std::strncmp(s, name, PART_NAME_SIZE) == 0) return i;
    }
    return -1;
}

PartFileImage PartFileImageOf(s32 list) {
    PartFileImage image;
    for (const PartType& t : g_parts.types)
        if (t.name[0] && t.list == list) image.types.push_back(FileTypeOf(t));
    // Only the level list carries emitters; for any other list the loop condition fails at once
    // and the image holds types alone.
    for (s32 i = 0; list == PART_LIST_LEVEL && i < PART_EMITTERS; ++i) {
        const PartEmitter& e = g_parts.emitters[i];
        // Free slots have a negative type. Emitters with a burst count are left out too, so only
        // those with none are saved as placed.
        if (e.type < 0 || e.burstsLeft != 0) continue;
        PartFileEmitter m{};
        for (int k = 0; k < 3; ++k) m.position[k] = e.position[k];
        std::memcpy(m.type, e.typeName, PART_NAME_SIZE);
        // The rotation array runs Z, Y, X; PartFileLoad fills it in the same order, and the two
        // must change together.
        m.angleZ = e.rotation[0];
        m.angleY = e.rotation[1];
        m.angleX = e.rotation[2];
        m.switchType = e.switchType;
        m.switchId = e.switchId;
        image.emitters.push_back(m);
    }
    return image;
}

// The image is built in memory before the file is opened. The result is 1 only when the close
// reports success.
int PartFileWrite(const char* path, s32 list) {
    if (!path) return 0;
    const std::vector<u8> bytes = PartFileWriteBytes(PartFileImageOf(list));
    eduiFileSetMode(EDUI_FILE_DEVICE_NATIVE);
    if (!eduiFileOpen(path, EDUI_FILE_WRITE)) return 0;
    eduiFileWrite(bytes.data(), (int)bytes.size());
    return eduiFileClose() ? 1 : 0;
}

// Returns the set the file was loaded into, or -1. The general list always uses set 0; any other
// list takes the first unloaded set from 1 up and fails when none is free.
s32 PartFileLoad(const char* path, s32 list, VxScene* const* scenes, s32 sceneCount) {
    s32 set = -1;
    if (list == PART_LIST_GENERAL) set = 0;
    for (s32 s = 1; list != PART_LIST_GENERAL && s < PART_SETS && set < 0; ++s)
        if (!g_parts.sets[s].loaded) set = s;
    if (set < 0 || !path) return -1;
    // Read through the file layer itself (current pak, then disc): the level
    // list loads on the loader's worker, and the editors' stream is the main
    // thread's.
    const VxFileHandle file = VxFileOpen(path, VX_FILE_MODE_READ);
    if (file == 0) return -1;
    const s64 size = VxFileHandleSize(file);
    std::vector<u8> bytes;
    if (size > 0 && size <= kFileMost) {
        bytes.resize((size_t)size);
        // A short read empties the buffer, so the parser never sees a partly filled one.
        if (VxFileRead(file, bytes.data(), (int)size) != (int)size) bytes.clear();
    }
    // Closed here, ahead of the failure returns below, so none of them leaves the handle open.
    VxFileClose(file);
    PartFileImage image;
    if (size > kFileMost) {
        VX_WARNING("PART file %s is damaged (too large); not loaded", path);
        return -1;
    }
    // The last point of failure: nothing above has touched the tables, and everything below does.
    if (!PartFileParse(bytes.data(), bytes.size(), path, &image)) return -1;

    // The scenes must be registered before the types are filled, because ResolveModel searches
    // these slots.
    for (s32 i = 0; scenes && i < sceneCount; ++i)
        if (scenes[i]) PartSceneSlotAdd(set, scenes[i]);
    VxScene* first = scenes && sceneCount > 0 ? scenes[0] : nullptr;
    if (first && list == PART_LIST_GENERAL) g_parts.thingsScene = first;
    if (first && list != PART_LIST_GENERAL) g_parts.worldScene = first;

    // The search position carries over between types: FillType gives the slot a name, so the next
    // search steps past it.
    s32 slot = 0;
    for (const PartFileType& f : image.types) {
        if (!f.name[0]) continue;
        while (slot < PART_TYPES && g_parts.types[slot].name[0]) ++slot;
        if (slot >= PART_TYPES) break;  // no room: the rest are dropped
        FillType(&g_parts.types[slot], f, set, list == PART_LIST_GENERAL ? PART_LIST_GENERAL : PART_LIST_LEVEL);
        ++g_parts.typesInUse;
    }
    // Impact PARTs named after a type later in the same file.
    for (PartType& t : g_parts.types)
        if (t.name[0] && t.set == set && t.impactPart < 0 && t.impactPartName[0]) {
            // One byte longer than a name, so that a name filling all its bytes still ends in a
            // NUL for the look-up.
            char n[PART_NAME_SIZE + 1] = {};
            std::memcpy(n, t.impactPartName, PART_NAME_SIZE);
            t.impactPart = PartTypeFind(n);
        }

    s32 e = 0;
    for (const PartFileEmitter& m : image.emitters) {
        if (g_parts.emittersLive >= PART_EMITTERS) break;
        while (e < PART_EMITTERS && g_parts.emitters[e].type >= 0) ++e;
        if (e >= PART_EMITTERS) break;
        char n[PART_NAME_SIZE + 1] = {};
        std::memcpy(n, m.type, PART_NAME_SIZE);
        // The type is looked for within this set, since another set may hold one of the same name.
        // An unknown type skips the emitter, and the next one tries the same slot.
        const s32 type = PartTypeFindInSet(n, set);
        if (type < 0) continue;  // its slot stays free
        PartEmitter& p = g_parts.emitters[e];
        p = PartEmitter{};
        for (int k = 0; k < 3; ++k) p.position[k] = m.position[k];
        std::memcpy(p.typeName, m.type, PART_NAME_SIZE);
        p.rotation[0] = m.angleZ;
        p.rotation[1] = m.angleY;
        p.rotation[2] = m.angleX;
        p.switchType = m.switchType;
        p.switchId = m.switchId;
        p.set = (u8)set;
        // A type of 0 or more is what marks the slot as taken, for the search above and for
        // saving.
        p.type = type;
        p.hasSounds = (u8)PartTypeHasSounds(&g_parts.types[type]);
        p.cameraDistance = PART_FAR_CAMERA;
        p.state = PART_EMITTER_ON;
        ++g_parts.emittersLive;
        // Called last, when the emitter's type, set and state are in place.
        PartEmitterResetTiming(&p, 0.0f);
    }
    // Marked only now, so a failed load leaves the set free for the next try. Set 0 also becomes
    // active here; other sets are only recorded as the level's.
    g_parts.sets[set].loaded = 1;
    if (set == 0) g_parts.sets[0].active = 1;
    if (list != PART_LIST_GENERAL) g_parts.levelSet = set;
    return set;
}

// The address of the parameter serves as a one-element array for the length of the call. A null
// scene is allowed: it is not registered, and the types still load.
s32 PartFileLoadForScene(const char* path, s32 list, VxScene* scene) { return PartFileLoad(path, list, &scene, 1); }
