// The cut-scene player (see cutplayer.h).
//
// An instance is one playback of a bound description: its clock in frames
// (from 1 to the frame count - 1), its play state and one state row per
// track record, all placed in the caller's cut-scene area at its cursor and
// refused when they would pass the area's end. Instances live on one of two
// lists: pending (made while background loading runs, on the worker) until
// the next activation point, then active; the per-frame update and the draw
// walk the active list on the main thread. Linking and unlinking take the
// renderer's device lock, the lock the draw code holds, so the main thread
// never walks a half-linked list.
//
// The clock: the first unpaused update after a start shows frame 1 and
// arms the instance; later ones add frame time x rate. Running back below
// frame 1 rewinds it (stopped, not finished); reaching the end frame
// finishes it, holds it there (hold-at-end) or carries the overshoot into a
// new start (loop). A description without embedded animations never
// advances. A streamed description has no reader of its later segments
// here, so it holds the end of its first one.
//
// Compaction squeezes a cut-scene area: the instances of its records go,
// the descriptions to keep move to the area start in address order and are
// relocated, and each record's owner then drops its cut-scene or gets a new
// instance after the moved descriptions.
#include "game/fx/cutplayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/fx/camshake.h"
#include "game/fx/cuttracks.h"
#include "gameapi/particle/vxparticle.h"
#include "vx2api/vx3d/pc/vxrndrlock.h"
#include "vx2api/vxanim/vxanim.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"

CutscenePlayer g_cutscenePlayer = {};

namespace {

constexpr int kCompactRecords = 256;

u8* AlignUp(u8* p, uintptr_t a) { return (u8*)(((uintptr_t)p + a - 1) & ~(a - 1)); }

// The lists: pending and active heads.
void Link(CutsceneInstance* in, CutsceneInstance** head) {
    VxRndrDeviceLockEnter();
    in->prev = nullptr;
    in->next = *head;
    if (*head) (*head)->prev = in;
    *head = in;
    in->list = reinterpret_cast<u8*>(head);
    VxRndrDeviceLockLeave();
}

void Unlink(CutsceneInstance* in) {
    VxRndrDeviceLockEnter();
    CutsceneInstance** head = reinterpret_cast<CutsceneInstance**>(in->list);
    if (head) {
        if (in->prev) in->prev->next = in->next;
        else if (*head == in) *head = in->next;
        if (in->next) in->next->prev = in->prev;
    }
    in->next = in->prev = nullptr;
    in->list = nullptr;
    VxRndrDeviceLockLeave();
}

u32 CountOf(const CutObjectList* l) { return l && l->records ? l->count : 0; }
u32 CountOf(const CutCharacterList* l) { return l && l->records ? l->count : 0; }
u32 CountOf(const CutEffectList* l) { return l && l->records ? l->count : 0; }

void ResetCamera(CutsceneInstance* in) {
    CutCameraState* st = in->cameraState;
    if (!st) return;
    const CutCameraTrack* c = in->description->camera;
    st->cutCursor = 0;
    st->current = c ? c->firstCamera : -1;
    st->blendCursor = 0;
    st->lookAtCursor = 0;
    st->lookAtTarget = 0xFF;
    std::memset(reinterpret_cast<u8*>(st + 1), 0, c ? c->count * 4u : 0u);
}

void ResetObjects(CutsceneInstance* in, bool sceneObjects) {
    const CutObjectList* l = in->description->objects;
    if (!in->objectState) return;
    for (u32 i = 0; i < CountOf(l); ++i) {
        const CutObjectRecord& rec = l->records[i];
        CutObjectState& st = in->objectState[i];
        st.cursor = 0;
        if (!(rec.flags & CUT_OBJECT_BOUND)) continue;
        if (rec.flags & CUT_OBJECT_OWNED) {
            st.visible = rec.flags & CUT_OBJECT_VISIBLE;
        } else if (sceneObjects) {
            VxSpecialSetMatrix(&st.special, &rec.matrix);
            VxSpecialSetVisible(&st.special, rec.flags & CUT_OBJECT_VISIBLE);
        }
    }
}

void ClearFired(CutsceneInstance* in) {
    if (!in->effectState) return;
    for (u32 i = 0; i < CountOf(in->description->effects); ++i) in->effectState[i].fired = 0;
}

// The place and drop hooks for the characters at the instance's time.
void CharactersAt(CutsceneInstance* in) {
    const CutCharacterList* l = in->description->characters;
    const CutsceneGameHooks& h = g_cutscenePlayer.hooks;
    if (!in->characterState) return;
    for (u32 i = 0; i < CountOf(l); ++i) {
        CutCharacterRecord& rec = l->records[i];
        if (!rec.binding) continue;
        if (h.placeCreature && !(rec.flags & CUT_CHAR_DEFINITION))
            h.placeCreature(in, in->description, &in->characterState[i], &rec, in->time);
        if (h.dropCreature) h.dropCreature(&in->characterState[i], &rec);
    }
}

bool Streams(const CutsceneInstance* in) {
    const CutsceneDescription* d = in->description;
    return d->version >= 2 && (d->flags & CUT_FLAG_STREAMED);
}

// The compaction in progress.
struct CompactRecord {
    void* owner;
    CutsceneDescription* description;
    f32 segmentFrames;
    u8 keep;
};
struct Compaction {
    CompactRecord* records;
    int capacity;
    int count;
    u8* areaStart;
    u8* areaEnd;
    CutCompactInstanceFunc instanceOf;
    CutCompactRecreateFunc recreate;
    CutCompactDropFunc drop;
};
Compaction g_compact = {};

}  // namespace

void CutsceneSetShakeTable(const CameraShakeTableRow* table) {
    g_cutscenePlayer.shakeTable = table;
    g_cutscenePlayer.pending = nullptr;
    g_cutscenePlayer.active = nullptr;
}

void CutsceneSetGameHooks(const CutsceneGameHooks* hooks) {
    g_cutscenePlayer.hooks = hooks ? *hooks : CutsceneGameHooks{};
}

void CutsceneSetVfxHooks(s32 (*find)(const char*), s32 (*play)(s32, const VuMtx*)) {
    g_cutscenePlayer.vfxFind = find;
    g_cutscenePlayer.vfxPlay = play;
}

void CutscenePlayerReset() {
    const CutsceneGameHooks hooks = g_cutscenePlayer.hooks;
    auto find = g_cutscenePlayer.vfxFind;
    auto play = g_cutscenePlayer.vfxPlay;
    const CameraShakeTableRow* shakes = g_cutscenePlayer.shakeTable;
    g_cutscenePlayer = CutscenePlayer{};
    g_cutscenePlayer.hooks = hooks;
    g_cutscenePlayer.vfxFind = find;
    g_cutscenePlayer.vfxPlay = play;
    g_cutscenePlayer.shakeTable = shakes;
    g_cutscenePlayer.cameraMatrix = VxMtxIdentity;
    g_cutscenePlayer.stamp = 1;
    for (u8& s : g_cutscenePlayer.switches) s = 1;
    g_compact = Compaction{};
}

// ---- binding ---------------------------------------------------------------------------------

void CutsceneBind(CutsceneDescription* d, VxScene* scene, void* targets, s32 particleSet) {
    if (!d || d->version == CUT_DEAD_VERSION) return;
    if (d->version >= 2) {
        d->scene = scene;
        d->targets = targets;
    }
    CutEffectList* effects = d->effects;
    const u32 effectCount = CountOf(effects);
    if (CutObjectList* l = d->objects) {
        for (u32 i = 0; i < CountOf(l); ++i) {
            CutObjectRecord& rec = l->records[i];
            if (scene) {
                VxHSpecial h;
                VxSpecialClear(&h);
                if (rec.name && VxSpecialFind(scene, &h, rec.name)) {
                    rec.flags |= CUT_OBJECT_BOUND;
                    rec.scene = scene;
                    rec.object = h.object ? (void*)h.object.Get() : (void*)h.special.Get();
                } else {
                    rec.flags &= ~CUT_OBJECT_BOUND;
                }
            }
            // A second bind finds the index where the first put it.
            u32 first = rec.firstEffect;
            if (rec.firstEffectIndex < effectCount && first == (u32)(uintptr_t)&effects->records[rec.firstEffectIndex])
                first = rec.firstEffectIndex;
            if (rec.effectCount && first <= 254 && first + rec.effectCount <= effectCount) {
                rec.firstEffectIndex = (u8)first;
                rec.firstEffect = (u32)(uintptr_t)&effects->records[first];
            } else {
                rec.firstEffectIndex = 0xFF;
            }
        }
    }
    if (g_cutscenePlayer.hooks.bindCharacters && d->characters) g_cutscenePlayer.hooks.bindCharacters(d);
    if (effects && effects->resources) {
        for (u32 i = 0; i < effects->resourceCount; ++i) {
            CutResource& r = effects->resources[i];
            char* name = r.name;
            r.resolved = CUT_UNRESOLVED;
            if (!name) continue;
            if (r.kinds & CUT_RES_PARTICLE) {
                const s32 type = VxParticleTypeFindForPlacement(name, particleSet);
                if (type > 0 && type < 0xFFFF) r.resolved = (u16)type;
            } else if (r.kinds & CUT_RES_SHAKE) {
                const CameraShakeTableRow* t = g_cutscenePlayer.shakeTable;
                for (u16 k = 0; t && t[k].name; ++k)
                    if (VxStrICmp(t[k].name, name) == 0) {
                        r.resolved = k;
                        break;
                    }
            } else if (r.kinds & CUT_RES_VFX) {
                if (g_cutscenePlayer.vfxFind) {
                    // Cut once: a second bind (a compaction's) finds it cut already.
                    if (!r.unused5)
                        if (char* cut = std::strrchr(name, '_')) *cut = 0;
                    r.unused5 = 1;
                    const s32 s = g_cutscenePlayer.vfxFind(name);
                    if (s >= 0 && s < 0xFFFF) r.resolved = (u16)s;
                }
            } else if (r.kinds & CUT_RES_SOUND) {
                if (g_cutscenePlayer.hooks.findSound) {
                    const s32 s = g_cutscenePlayer.hooks.findSound(name);
                    if (s >= 0 && s < 0xFFFF) {
                        r.resolved = (u16)s;
                        d->flags |= CUT_FLAG_HAS_SOUND;
                    }
                }
            }
        }
    }
    // Events are bound only when a target list is given (no caller of the
    // game gives one): each to the row of its name, or none.
    if (CutEventList* ev = d->events; ev && targets) {
        const CutEventTargetList* list = static_cast<const CutEventTargetList*>(targets);
        for (s32 i = 0; i < ev->count && ev->records; ++i) {
            CutEventRecord& rec = ev->records[i];
            rec.target = CUT_UNRESOLVED;
            for (u32 k = 0; rec.name && list->rows && k < list->count && k < CUT_UNRESOLVED; ++k)
                if (VxStrICmp(reinterpret_cast<const char*>(list->rows.Get() + k * CUT_EVENT_TARGET_ROW), rec.name) == 0) {
                    rec.target = (u16)k;
                    break;
                }
        }
    }
}

// ---- instances -------------------------------------------------------------------------------

CutsceneInstance* CutsceneCreate(CutsceneDescription* d, VxScene* remap, void* targets, const char* name, u8** cursor,
                                 u8* end, int activation) {
    if (!d || !cursor || !*cursor || !end || d->version == CUT_DEAD_VERSION) return nullptr;
    (void)targets;  // no event states without a target list
    const CutCameraTrack* cam = d->camera;
    const u32 cameras = cam ? cam->count : 0;
    const u32 objects = CountOf(d->objects), characters = CountOf(d->characters), effects = CountOf(d->effects);
    u8* at = AlignUp(*cursor, 16);
    u8* p = AlignUp(at + sizeof(CutsceneInstance), 16);
    u8* cameraAt = nullptr;
    if (cam) {
        cameraAt = p;
        p = AlignUp(p + sizeof(CutCameraState) + 4u * cameras, 16);
    }
    u8* objectAt = objects ? p : nullptr;
    p = AlignUp(p + sizeof(CutObjectState) * objects, 16);
    u8* characterAt = characters ? p : nullptr;
    p = AlignUp(p + sizeof(CutCharacterState) * characters, 16);
    u8* effectAt = effects ? p : nullptr;
    p = AlignUp(p + sizeof(CutEffectState) * effects, 16);
    if (at >= end || p > end) return nullptr;
    std::memset(at, 0, (size_t)(p - at));
    CutsceneInstance* in = reinterpret_cast<CutsceneInstance*>(at);
    in->user[0] = (uintptr_t)remap;
    in->opacity = 1.0f;
    in->placement = VxMtxIdentity;
    if (d->version >= 2 && (d->flags & CUT_FLAG_STREAMED)) {
        in->streamBuffer[0] = d->streamBuffer[0];
        in->streamBuffer[1] = d->streamBuffer[1];
    }
    if (d->version >= 2 && (d->flags & (CUT_FLAG_STREAMED | CUT_FLAG_NO_ANIMS))) in->flags |= CUTI_STATIC;
    in->description = in->baseDescription = d;
    VxStrNCpy(in->name, name ? name : "", sizeof in->name - 1);
    in->name[sizeof in->name - 1] = 0;
    in->cameraState = reinterpret_cast<CutCameraState*>(cameraAt);
    in->objectState = reinterpret_cast<CutObjectState*>(objectAt);
    in->characterState = reinterpret_cast<CutCharacterState*>(characterAt);
    in->effectState = reinterpret_cast<CutEffectState*>(effectAt);
    if (const f32* b = d->bounds) {
        for (int k = 0; k < 3; ++k) in->centre[k] = 0.5f * (b[k] + b[k + 3]);
    }
    in->rate = 1.0f;
    in->time = in->evalTime = 1.0f;
    if (in->cameraState) ResetCamera(in);
    for (u32 i = 0; i < objects; ++i) {
        const CutObjectRecord& rec = d->objects->records[i];
        CutObjectState& st = in->objectState[i];
        VxSpecialClear(&st.special);
        VxScene* scene = remap ? remap : rec.scene.Get();
        if ((rec.flags & CUT_OBJECT_BOUND) && scene && rec.name) VxSpecialFind(scene, &st.special, rec.name);
        st.visible = rec.flags & CUT_OBJECT_VISIBLE;
    }
    for (u32 i = 0; i < effects; ++i) {
        const CutEffectRecord& rec = d->effects->records[i];
        in->effectState[i].handle = (rec.flags & CUT_EFFECT_KEEP_ALIVE) ? -1 : 0;
    }
    u8* hookCursor = p;
    for (u32 i = 0; i < characters && g_cutscenePlayer.hooks.characterStateInit; ++i) {
        CutCharacterRecord& rec = d->characters->records[i];
        if (rec.flags & CUT_CHAR_DEFINITION) g_cutscenePlayer.hooks.characterStateInit(&rec, &in->characterState[i], &hookCursor);
    }
    in->size = (u32)(p - at);
    Link(in, activation ? &g_cutscenePlayer.pending : &g_cutscenePlayer.active);
    *cursor = p;
    return in;
}

void CutsceneActivatePending() {
    // In pending-list order, each onto the front of the active list.
    while (CutsceneInstance* in = g_cutscenePlayer.pending) {
        Unlink(in);
        Link(in, &g_cutscenePlayer.active);
    }
}

void CutsceneRemove(CutsceneInstance* in) {
    if (!in) return;
    in->description = in->baseDescription;
    if (in->flags & CUTI_PLAYING) CutsceneFinish(in);
    Unlink(in);
}

void CutsceneStart(CutsceneInstance* in) {
    if (!in || !in->description) return;
    in->time = in->evalTime = 1.0f;
    in->flags &= ~(CUTI_ARMED | CUTI_FINISHED);
    in->flags |= CUTI_PLAYING;
    in->flags2 &= ~CUTI2_CAMERA_CUT;
    in->rate = std::fabs(in->rate);
    ResetCamera(in);
    ResetObjects(in, false);
    ClearFired(in);
}

void CutscenePlay(CutsceneInstance* in, int forward) {
    if (!in || !in->description) return;
    if (in->flags & CUTI_PLAYING) {
        in->rate = forward ? std::fabs(in->rate) : -std::fabs(in->rate);
    } else if (in->flags & CUTI_FINISHED) {
        if (forward) return;
        in->flags &= ~CUTI_FINISHED;
        in->flags |= CUTI_PLAYING;
        in->time = in->description->frameCount - 1.0f;
        in->rate = -std::fabs(in->rate);
    } else if (forward) {
        in->rate = std::fabs(in->rate);
        CutsceneStart(in);
    }
}

void CutsceneReset(CutsceneInstance* in) {
    if (!in) return;
    in->time = in->evalTime = 1.0f;
    in->flags2 &= ~(CUTI2_CAMERA_CUT | CUTI2_HOLD_AT_END);
    in->flags &= ~(CUTI_ARMED | CUTI_PLAYING | CUTI_HOLD_CLOCK | CUTI_FINISHED);
    in->chained = nullptr;
    in->endHook = nullptr;
    in->rate = std::fabs(in->rate);
    in->description = in->baseDescription;
    if (!in->description) return;
    ResetObjects(in, true);
    if (in->characterState && g_cutscenePlayer.hooks.resetCharacters) g_cutscenePlayer.hooks.resetCharacters(in);
}

void CutsceneJumpToEnd(CutsceneInstance* in) {
    if (!in || !in->description) return;
    in->time = in->evalTime = in->description->frameCount;
    in->flags &= ~CUTI_PLAYING;
    in->flags |= CUTI_FINISHED;
    in->flags2 &= ~CUTI2_HOLD_AT_END;
}

void CutsceneFinish(CutsceneInstance* in) {
    if (!in || !in->description) return;
    CutsceneJumpToEnd(in);
    const u8 mode = VxAnimSetHeldKeyMode(1);
    CutsceneObjectsAt(in, in->time);
    CharactersAt(in);
    CutsceneStopEffects(in);
    VxAnimSetHeldKeyMode(mode);
}

void CutsceneRewind(CutsceneInstance* in) {
    if (!in || !in->description) return;
    in->time = in->evalTime = 1.0f;
    in->flags &= ~(CUTI_PLAYING | CUTI_FINISHED);
    in->flags2 &= ~CUTI2_HOLD_AT_END;
    CutsceneObjectsAt(in, 1.0f);
    CharactersAt(in);
    CutsceneStopEffects(in);
}

void CutsceneSettleAtEnd(CutsceneInstance* in) {
    if (!in || !in->description) return;
    in->flags &= ~CUTI_PLAYING;
    in->flags |= CUTI_ARMED | CUTI_FINISHED;
    in->time = in->evalTime = in->description->frameCount;
    in->flags2 &= ~CUTI2_HOLD_AT_END;
    const u8 mode = VxAnimSetHeldKeyMode(1);
    CutsceneObjectsAt(in, in->time);
    CutsceneStopEffects(in);
    VxAnimSetHeldKeyMode(mode);
}

void CutsceneSetHold(CutsceneInstance* in, int on) {
    if (!in) return;
    if (on) in->flags2 |= CUTI2_HOLD_AT_END;
    else in->flags2 &= ~CUTI2_HOLD_AT_END;
}

void CutsceneSetPlacement(CutsceneInstance* in, const VuMtx* m) {
    if (!in || !m) return;
    in->placement = *m;
    in->flags |= CUTI_PLACED;
    const f32* b = in->baseDescription ? in->baseDescription->bounds.Get() : nullptr;
    VxVec c = {0, 0, 0};
    if (b) c = VxVec{0.5f * (b[0] + b[3]), 0.5f * (b[1] + b[4]), 0.5f * (b[2] + b[5])};
    in->centre[0] = c.x * m->m[0] + c.y * m->m[4] + c.z * m->m[8] + m->m[12];
    in->centre[1] = c.x * m->m[1] + c.y * m->m[5] + c.z * m->m[9] + m->m[13];
    in->centre[2] = c.x * m->m[2] + c.y * m->m[6] + c.z * m->m[10] + m->m[14];
}

int CutsceneIsFinished(const CutsceneInstance* in) { return in && (in->flags & CUTI_FINISHED) ? -1 : 0; }

f32 CutsceneTimeRemaining(const CutsceneInstance* in) {
    if (!in || !in->description) return 0.0f;
    const CutsceneDescription* d = in->description;
    if (d->version >= 2 && d->version < 10 && (d->flags & CUT_FLAG_STREAMED) && d->segmentCount) return CUT_TIME_FOREVER;
    const f32 frames = CutsceneEndFrame(d) - in->time;
    if (!(frames > 0.0f)) return 0.0f;
    if (in->rate == 0.0f) return CUT_TIME_FOREVER;
    return frames / in->rate;
}

// ---- the clock -------------------------------------------------------------------------------

void CutsceneUpdateAll(u32 paused, u32 unused, f32 frameTime) {
    CutscenePlayer& p = g_cutscenePlayer;
    p.stamp = p.stamp >= 255 || p.stamp == 0 ? 1 : p.stamp + 1;
    for (CutsceneInstance* in = p.active; in; in = in->next)
        if (((in->flags & CUTI_STAMP_MASK) >> CUTI_STAMP_SHIFT) != p.stamp) CutsceneUpdate(in, paused, unused, frameTime);
}

void CutsceneUpdate(CutsceneInstance* in, u32 paused, u32, f32 frameTime) {
    if (!in || !in->description) return;
    in->flags = (in->flags & ~CUTI_STAMP_MASK) | ((g_cutscenePlayer.stamp & 0xFF) << CUTI_STAMP_SHIFT);
    in->flags2 &= ~CUTI2_CAMERA_CUT;
    const CutsceneDescription* d = in->description;
    if (d->version >= 2 && (d->flags & CUT_FLAG_NO_ANIMS)) return;
    in->frameTime = std::isfinite(frameTime) ? frameTime : 0.0f;
    if (!(in->flags & CUTI_PLAYING)) return;
    in->flags |= CUTI_IN_VIEW;
    if (!(in->flags & CUTI_ARMED)) {
        if (!paused) in->flags |= CUTI_ARMED;
    } else if (!paused) {
        in->time += in->frameTime * in->rate;
    }
    if (in->time < 1.0f) {
        CutsceneRewind(in);
        return;
    }
    const f32 end = d->frameCount - 1.0f;
    if (in->time >= end) {
        if (Streams(in)) {
            // No reader fills the next segment: the first one's end holds.
            in->time = end;
        } else if (in->flags2 & CUTI2_HOLD_AT_END) {
            in->time = end;
            in->flags |= CUTI_FINISHED;
        } else if (in->flags & CUTI_LOOP) {
            f32 over = in->time - end;
            if (over > d->frameCount) over = 0.0f;
            CutsceneStart(in);
            in->time = 1.0f + over;
            in->flags |= CUTI_ARMED;
        } else {
            CutsceneFinish(in);
            return;
        }
    }
    in->evalTime = in->time;
    if (g_cutscenePlayer.switches[0] && in->cameraState) CutsceneCameraTrack(in, in->time);
    if (g_cutscenePlayer.switches[1] && in->objectState) CutsceneObjectsUpdate(in, in->evalTime, paused);
}

// ---- compaction ------------------------------------------------------------------------------

void CutsceneCompactBegin(u8* scratch, u8* scratchEnd, u8* areaStart, u8* areaEnd, CutCompactInstanceFunc instanceOf,
                          CutCompactRecreateFunc recreate, CutCompactDropFunc drop) {
    g_compact = Compaction{};
    u8* at = AlignUp(scratch, alignof(CompactRecord));
    const s64 room = scratch && scratchEnd > at ? (s64)(scratchEnd - at) / (s64)sizeof(CompactRecord) : 0;
    g_compact.records = reinterpret_cast<CompactRecord*>(at);
    g_compact.capacity = (int)std::min<s64>(room, kCompactRecords);
    g_compact.areaStart = areaStart;
    g_compact.areaEnd = areaEnd;
    g_compact.instanceOf = instanceOf;
    g_compact.recreate = recreate;
    g_compact.drop = drop;
}

int CutsceneCompactAdd(void* owner, int keep) {
    Compaction& c = g_compact;
    if (!owner || !c.instanceOf || c.count >= c.capacity) return 0;
    CutsceneInstance* in = c.instanceOf(owner);
    if (!in) return 0;
    c.records[c.count++] = CompactRecord{owner, in->baseDescription, in->segmentFrames, (u8)(keep ? 7 : 0)};
    return 1;
}

u8* CutsceneCompactRun() {
    Compaction& c = g_compact;
    // 1. Descriptions only dropped records name are dead.
    for (int i = 0; i < c.count; ++i) {
        CutsceneDescription* d = c.records[i].description;
        if (!d || d->version == CUT_DEAD_VERSION) continue;
        bool kept = false;
        for (int j = 0; j < c.count; ++j) kept |= c.records[j].description == d && c.records[j].keep;
        if (!kept) d->version = CUT_DEAD_VERSION;
    }
    // 2. Every recorded instance goes. It may run on the worker: one still
    // playing is only stopped at its end, its scene objects, creatures and
    // emitters (the main thread's) left as they are.
    for (int i = 0; i < c.count; ++i)
        if (CutsceneInstance* in = c.instanceOf(c.records[i].owner)) {
            in->description = in->baseDescription;
            if (in->flags & CUTI_PLAYING) CutsceneJumpToEnd(in);
            Unlink(in);
        }
    // 3. The kept descriptions to the area start, lowest address first.
    CutsceneDescription* kept[kCompactRecords];
    int keptCount = 0;
    for (int i = 0; i < c.count; ++i) {
        CutsceneDescription* d = c.records[i].description;
        if (!c.records[i].keep || !d || std::find(kept, kept + keptCount, d) != kept + keptCount) continue;
        kept[keptCount++] = d;
    }
    std::sort(kept, kept + keptCount);
    u8* cursor = c.areaStart;
    for (int k = 0; k < keptCount; ++k) {
        CutsceneDescription* d = kept[k];
        u8* to = AlignUp(cursor, 16);
        // Only from version 10 does the image keep its size.
        const u32 size = d->version >= 10 ? d->imageSize : 0;
        CutsceneDescription* moved = d;
        if (size < (u32)CUT_HEADER_SIZE || (u8*)d + size > c.areaEnd) {
            // No size to move it by: nothing may be placed over it, so it goes.
            d->version = CUT_DEAD_VERSION;
            continue;
        }
        // Character ".bsa" animations loaded beside the image are not moved
        // and what follows overwrites them: they go before the relocation,
        // which would refuse a word outside the image. (A description without
        // embedded animations keeps its words as saved; nothing follows them.)
        if (CutCharacterList* l = CutsceneHasAnims(d) ? d->characters.Get() : nullptr)
            for (u32 i = 0; i < CountOf(l); ++i) {
                u8* bsa = l->records[i].bsaAnim;
                if (bsa && (bsa < (u8*)d || bsa >= (u8*)d + size)) l->records[i].bsaAnim = nullptr;
            }
        if (to != (u8*)d && size >= (u32)CUT_HEADER_SIZE && to + size <= c.areaEnd && to < (u8*)d) {
            const s64 delta = (s64)(uintptr_t)to - (s64)(uintptr_t)d;
            std::memmove(to, d, size);
            moved = reinterpret_cast<CutsceneDescription*>(to);
            moved->selfAddress = (u32)delta;
            if (moved->version >= 2) moved->animBase = (u32)delta;
            if (!CutsceneRelocate(moved, size, (intptr_t)delta, 1)) moved->version = CUT_DEAD_VERSION;
        }
        kept[k] = moved;
        for (int i = 0; i < c.count; ++i)
            if (c.records[i].description == d) c.records[i].description = moved;
        cursor = (u8*)moved + size;
    }
    // The target index tables lay outside the images too: built again after
    // the moved descriptions (none when the area has no room for one).
    for (int k = 0; k < keptCount; ++k)
        if (kept[k]->version != CUT_DEAD_VERSION && kept[k]->version >= 10)
            CutsceneBuildTargetIndex(kept[k], &cursor, c.areaEnd);
    // 4. Owners drop theirs or get new instances after the moved descriptions.
    for (int i = 0; i < c.count; ++i) {
        CompactRecord& r = c.records[i];
        if (!r.keep || !r.description || r.description->version == CUT_DEAD_VERSION) {
            if (c.drop) c.drop(r.owner);
            continue;
        }
        r.keep &= ~1u;
        CutsceneInstance* in = c.recreate ? c.recreate(r.owner, r.description, &cursor, c.areaEnd) : nullptr;
        if (in) in->segmentFrames = r.segmentFrames;
        else if (c.drop) c.drop(r.owner);
    }
    // 5. The recreated instances go live.
    CutsceneActivatePending();
    const int count = c.count;
    g_compact.count = 0;
    return count ? cursor : c.areaStart;
}
