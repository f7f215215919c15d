// Cut-scene tracks and drawing (see cuttracks.h).
//
// A record's animation is a channel set ('ANI4' or 'ANI5') sampled for its
// first object, or the older curve form sampled channel by channel; a
// channel the animation lacks takes the record's fixed value. Rotation
// channels are radians, applied only when the animation's channel flags
// ask for them; the result is mirrored into the engine's handedness and
// moved by the record's base translation.
//
// A description without embedded animations keeps its animation and table
// words as saved: every one is taken through CutsceneAnimWord, so its
// records are sampled as unanimated and its tables step nothing.
//
// The camera track follows its cut table; when the next cut to another
// camera lies less than a frame ahead, objects are shown as they are just
// before it for the rest of the frame. Every index from the data (the
// current camera, a record's resource, an object's attached effects) is
// checked against its table before use: an index outside it does nothing.
// Main thread only; particles, sounds and VFX start through their own
// systems.
#include "game/fx/cuttracks.h"

#include <cmath>

#include "game/fx/camshake.h"
#include "gameapi/particle/vxparticle.h"
#include "gameapi/particle/vxparticleemit.h"
#include "gameapi/particle/vxparticlemem.h"
#include "vx2api/vx3d/vxdrawhelp.h"
#include "vx2api/vx3d/vxobjdraw.h"

namespace {

// Both paths in SampleAnim clamp an animation's channel count to this, so Sample::v can't be
// overrun by data that declares more channels; a set with 15 channels is used as one with 12.
constexpr int kChannels = 12;
const s32 kChannelList[kChannels + 1] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0x7FFFFFFF};

// Readers go by `channels`, not by the zeros in v: a channel at or past that count takes the
// record's fixed value or a neutral default instead.
struct Sample {
    f32 v[kChannels];
    int channels;   // 0: no animation
    bool jointed;
    u8 channelFlags;
};

void SampleAnim(const u8* anim, f32 t, Sample* s) {
    s->channels = 0;
    s->jointed = false;
    s->channelFlags = 0;
    for (f32& x : s->v) x = 0.0f;
    if (!anim) return;
    if (VxAnimIsTagged(anim)) {
        const VxAnimBlock* b = reinterpret_cast<const VxAnimBlock*>(anim);
        // Leaving here keeps channels at 0, so a set with no joints or no channels is treated just
        // like a missing animation.
        if (b->jointCount < 1 || b->channelsPerObject == 0) return;
        s->jointed = true;
        s->channels = b->channelsPerObject < kChannels ? b->channelsPerObject : kChannels;
        // Without masks the flags are 0, and BuildMatrix then ignores the rotation and scale
        // channels even though they were sampled.
        s->channelFlags = b->masks.Get() ? b->masks.Get()[0] : 0;
        // Channel sets count time from 0 while the callers' frames count from 1, so frame 1
        // samples the set at 0. The curve path below takes t unshifted.
        VxAnimSampleChannels(anim, t - 1.0f, s->v, 0, kChannelList);
        return;
    }
    const VxAnimCurveHeader* h = reinterpret_cast<const VxAnimCurveHeader*>(anim);
    if (h->objectCount < 1 || h->channelsPerObject < 1) return;
    s->channels = h->channelsPerObject < kChannels ? h->channelsPerObject : kChannels;
    s->channelFlags = h->objectFlags.Get() ? h->objectFlags.Get()[0] : 0;
    VxAnimSeekRec seek;
    VxAnimSeek(anim, t, &seek);
    for (int c = 0; c < s->channels; ++c) s->v[c] = VxAnimCurveChannel(h, 0, c, &seek);
}

// Integer keys: truncated for curves, rounded half away from zero for channel sets.
s32 IntKey(const Sample& s, int c) {
    const f32 v = s.v[c];
    // Written as a negated range test so that NaN fails it too. The bounds are the largest floats
    // that fit s32, which keeps the casts below defined; anything outside becomes 0.
    if (!(v > -2147483520.0f && v < 2147483520.0f)) return 0;
    // The two forms can disagree on a flag: 0.6 gives 1 from a channel set but 0 from a curve.
    return s.jointed ? (s32)std::lround(v) : (s32)v;
}

// The kind settles where scale comes from, because channels 6 to 8 mean different things. Objects
// read them as scale; effects and characters keep key values there, so a character takes its scale
// from the base matrix and an effect gets none.
enum Kind { kObject, kCharacter, kEffect };

void BuildMatrix(const Sample& s, const VuMtx& base, Kind kind, VuMtx* out) {
    // An unanimated record uses its whole base matrix, unmirrored. Once there are channels, only
    // the base translation is kept (and its scale for characters), so the animation must supply
    // the rotation.
    if (!s.channels) {
        *out = base;
        return;
    }
    VxMtxSetIdentity(out);
    auto value = [&](int c) { return c < s.channels ? s.v[c] : 0.0f; };
    if (s.channelFlags & VX_ANIM_HAS_ROTATION) {
        const VxAngVec a = {VxAnimRadiansToAngle(value(3)), VxAnimRadiansToAngle(value(4)), VxAnimRadiansToAngle(value(5))};
        VxMtxSetRotateXYZ(out, &a);
    }
    if (kind == kObject && (s.channelFlags & VX_ANIM_HAS_SCALE)) {
        // A missing scale channel defaults to 1, unlike the 0 used for rotation and translation,
        // since 0 would flatten the object along that axis.
        const VxVec scale = {s.channels > 6 ? s.v[6] : 1.0f, s.channels > 7 ? s.v[7] : 1.0f, s.channels > 8 ? s.v[8] : 1.0f};
        VxMtxPreScale(out, &scale);
    }
    const VxVec t = {value(0), value(1), value(2)};
    VxMtxTranslate(out, &t);
    VxAnimMirrorZ(out);
    // Added after the mirror, so the base translation is used as saved and only the animated part
    // changes handedness.
    out->m[12] += base.m[12];
    out->m[13] += base.m[13];
    out->m[14] += base.m[14];
    if (kind == kCharacter) {
        VxVec scale;
        VxMtxGetScale(&scale, &base);
        VxMtxPreScale(out, &scale);
    }
}

bool Placed(const CutsceneInstance* in) { return (in->flags & CUTI_PLACED) != 0; }

// The placement goes on the right, after the record's own matrix, so it moves the finished result
// as a whole. Instances without the flag keep their matrix untouched.
void Place(const CutsceneInstance* in, VuMtx* m) {
    if (Placed(in)) VxMtxMul(m, m, &in->placement);
}

// The count is 0 whenever the records are null, so callers can loop on it without testing the
// returned pointer.
CutObjectRecord* Objects(const CutsceneInstance* in, u32* count) {
    const CutObjectList* l = in->description->objects;
    *count = l && l->records ? l->count : 0;
    return l ? l->records.Get() : nullptr;
}

// The attached effects of an object, evaluated with its matrix.
void AttachedEffects(CutsceneInstance* in, const CutObjectRecord& rec, const VuMtx* parent, u32 paused) {
    CutEffectList* e = in->description->effects;
    // A first index of 0xFF means the object has no attached effects, whatever its count says.
    if (!e || !e->records || !in->effectState || rec.firstEffectIndex == 0xFF) return;
    for (u32 k = 0; k < rec.effectCount; ++k) {
        const u32 i = (u32)rec.firstEffectIndex + k;
        // The run is cut at the end of the list: first 10 and count 4 with 12 effects evaluates 10
        // and 11, then stops.
        if (i >= e->count) break;
        CutsceneEvaluateEffect(in, e, &in->effectState[i], &e->records[i], in->evalTime, parent, paused);
    }
}

// The meaning of st->handle depends on the record's flags. For a burst, 0 is ready and 1 is
// already fired; for a kept-alive effect, -1 is none and other values are the live particle
// handle. The caller must have checked rec->resource, which is used here as an index.
void CutsceneParticleKey(CutsceneInstance* in, CutEffectList* list, CutEffectState* st, CutEffectRecord* rec, f32 time,
                 const VuMtx* parent) {
    const u16 type = list->resources[rec->resource].resolved;
    if (type == CUT_UNRESOLVED) return;
    VuMtx m;
    CutEffectKeys k;
    CutsceneSampleKey(in->description, rec, time, &m, &k);
    // An amount below -0.5, such as -1, asks for the particle type's own rate. Bursts are left
    // out, so a negative amount turns them off.
    if (k.active && k.amount < -0.5f && !(rec->flags & CUT_EFFECT_BURST)) {
        const VxParticleType* t = VxParticleTypeGet(type);
        k.amount = t ? (f32)t->particlesPerSecond : 0.0f;
    }
    if (!k.active || !(k.amount > 0.1f)) {
        if (rec->flags & CUT_EFFECT_KEEP_ALIVE) {
            if (st->handle != -1) {
                u32 h = (u32)st->handle;
                VxParticleRelease(&h);
                st->handle = -1;
            }
        } else {
            // Going inactive rearms a burst: with the handle back at 0, the next active key fires
            // it again.
            st->handle = 0;
        }
        st->fired = 0;
        return;
    }
    if ((rec->flags & CUT_EFFECT_BURST) && st->handle != 0) return;
    // The matrix is built afresh because the one from CutsceneSampleKey has neither the record's
    // offset nor the parent applied.
    CutsceneEffectMatrix(in->description, rec, time, parent, &m);
    const VxVec at = {m.m[12], m.m[13], m.m[14]};
    const f32 scale = std::isfinite(k.scale) ? k.scale : 1.0f;
    if (rec->flags & CUT_EFFECT_BURST) {
        const VxVec still = {0, 0, 0};
        u32 h = VX_PARTICLE_NO_HANDLE;
        VxParticleEmitScaled(&h, type, &at, &still, &still, 1, scale);
        if (h != VX_PARTICLE_NO_HANDLE) VxParticleSetEmitMatrix(h, &m);
        // Set even when no particle came back, so a failed burst is not tried again each frame
        // while the key stays active.
        st->handle = 1;
    } else if (rec->flags & CUT_EFFECT_KEEP_ALIVE) {
        // Started once, then only moved: later frames find a handle and just pass it the new
        // matrix.
        if (st->handle == -1) {
            u32 h = VX_PARTICLE_NO_HANDLE;
            VxParticleStart(&h, type, at.x, at.y, at.z);
            VxParticlePrefill(h, 0.0f);
            st->handle = (s32)h;
        }
        VxParticleSetTransform((u32)st->handle, &m);
    } else {
        // Capped at the largest float that fits s32 so the cast below is defined; the test above
        // has already ruled out NaN and negative amounts.
        const f32 amount = k.amount < 2147483520.0f ? k.amount : 2147483520.0f;
        VxParticleAddEffectScaled(type, &at, (s32)amount, g_vxParticle.frameTime, &m, nullptr, scale);
    }
}

void CutsceneVfxKey(const CutsceneInstance* in, CutEffectList* list, CutEffectState* st, CutEffectRecord* rec, f32 time,
                    const VuMtx* parent) {
    // Leaves st->fired alone, so a key that is active while no callback is set can still fire once
    // there is one.
    if (!g_cutscenePlayer.vfxPlay) return;
    CutEffectKeys k;
    VuMtx m;
    CutsceneSampleKey(in->description, rec, time, &m, &k);
    if (k.active && k.amount > 0.1f) {
        if (st->fired) return;
        const u16 sequence = list->resources[rec->resource].resolved;
        CutsceneEffectMatrix(in->description, rec, time, parent, &m);
        if (sequence != CUT_UNRESOLVED) g_cutscenePlayer.vfxPlay(sequence, &m);
        // Latched even if the sequence is unresolved. The effect plays once per active stretch,
        // and the latch clears when the key goes inactive.
        st->fired = 1;
    } else {
        st->fired = 0;
    }
}

const CameraShakeTableRow* ShakeRow(u16 index) {
    const CameraShakeTableRow* t = g_cutscenePlayer.shakeTable;
    if (!t || index == CUT_UNRESOLVED) return nullptr;
    // Walks the rows instead of indexing directly, because the table's end is known only by its
    // row with a null name; an index past it yields null.
    for (u16 i = 0; t[i].name; ++i)
        if (i == index) return &t[i];
    return nullptr;
}

}  // namespace

void CutsceneSampleMatrix(const CutsceneDescription* d, const CutObjectRecord* record, f32 t, VuMtx* out) {
    Sample s;
    SampleAnim(CutsceneAnimWord(d, record->anim), t, &s);
    BuildMatrix(s, record->matrix, kObject, out);
}

void CutsceneSampleKey(const CutsceneDescription* d, const CutEffectRecord* record, f32 t, VuMtx* out,
                       CutEffectKeys* keys) {
    Sample s;
    SampleAnim(CutsceneAnimWord(d, record->anim), t, &s);
    BuildMatrix(s, record->matrix, kEffect, out);
    if (!keys) return;
    if (!s.channels) {
        keys->active = (record->flags & CUT_EFFECT_ACTIVE) ? 1 : 0;
        keys->amount = record->amount;
        keys->scale = 1.0f;
        return;
    }
    // In a four-channel animation, channel 3 is the active flag, though BuildMatrix would read it
    // as a rotation if the flags asked for one.
    if (s.channels == 4) {
        // An active flag and no amount: the record's own amount serves.
        keys->active = IntKey(s, 3) != 0;
        keys->amount = record->amount;
    } else {
        // Each key falls back on its own: with seven channels the amount is animated while the
        // active state still comes from the record's flag.
        keys->active = s.channels > 7 ? IntKey(s, 7) != 0 : (record->flags & CUT_EFFECT_ACTIVE) != 0;
        keys->amount = s.channels > 6 ? s.v[6] : record->amount;
    }
    keys->scale = s.jointed && s.channels > 8 ? s.v[8] : 1.0f;
    // A broken animated amount becomes 0, which reads as inactive. The scale is not covered here;
    // CutsceneParticleKey checks it before use.
    if (!std::isfinite(keys->amount)) keys->amount = 0.0f;
}

void CutsceneSampleCharacter(const CutsceneDescription* d, const CutCharacterRecord* record, f32 t, VuMtx* out,
                             CutCharacterKeys* keys) {
    Sample s;
    SampleAnim(CutsceneAnimWord(d, record->rootAnim), t, &s);
    BuildMatrix(s, record->matrix, kCharacter, out);
    if (!keys) return;
    keys->visible = s.channels > 6 ? IntKey(s, 6) != 0 : (record->flags & CUT_CHAR_VISIBLE) != 0;
    keys->selection = s.channels > 7 ? IntKey(s, 7) : (s32)record->selection;
    keys->animTime = s.channels > 10 ? s.v[10] : (f32)record->animTime;
    // Without the channel all layers are on. An animated -1 also gives all bits, while a value out
    // of integer range gives 0, no layers.
    keys->layerMask = s.channels > 11 ? (u32)IntKey(s, 11) : 0xFFFFFFFFu;
}

void CutsceneEffectMatrix(const CutsceneDescription* d, const CutEffectRecord* record, f32 t, const VuMtx* parent,
                          VuMtx* out) {
    CutsceneSampleKey(d, record, t, out, nullptr);
    // The offset goes in before the parent is applied, so it is carried along by the parent's
    // rotation and scale.
    if (record->flags & CUT_EFFECT_OFFSET) {
        const VxVec o = {record->offset[0], record->offset[1], record->offset[2]};
        VxMtxPreTranslate(out, &o);
    }
    if (parent) VxMtxMul(out, out, parent);
}

// Run this before anything that reads in->evalTime for the frame: it may pull that time back, and
// CutsceneDraw and the attached effects use it.
void CutsceneCameraTrack(CutsceneInstance* in, f32 time) {
    const CutsceneDescription* d = in->description;
    const CutCameraTrack* c = d->camera;
    CutCameraState* st = in->cameraState;
    if (!c || !st) return;
    u8 value = 0;
    const VxEventTrack* lookAt = d->version >= 5 ? CutsceneAnimWord(d, c->lookAt) : nullptr;
    if (lookAt && VxEventTrackStep(lookAt, &st->lookAtCursor, &value, time))
        st->lookAtTarget = CutsceneLookAtTarget(d, value);
    if (const VxEventTrack* cuts = CutsceneAnimWord(d, c->cuts)) {
        if (VxEventTrackStep(cuts, &st->cutCursor, &value, time)) {
            // The value is taken as signed, so 255 becomes -1, and the range check below then
            // leaves the camera matrix as it was.
            st->current = (s8)value;
            in->flags2 |= CUTI2_CAMERA_CUT;
        }
        const u32 next = st->cutCursor;
        if (next < cuts->count && next < (u32)VX_EVENT_TRACK_EVENTS_MAX) {
            const f32 at = reinterpret_cast<const f32*>(cuts->times.Get())[next];
            const s8 to = (s8)cuts->values.Get()[next];
            // With time 49.4 and a cut to another camera at 50, the gap is 0.6, so evalTime
            // becomes 49. A cut to the camera already in use holds nothing back.
            if (at - time < 1.0f && to != st->current) {
                const f32 before = at - 1.0f;
                in->evalTime = before > 1.0f ? before : 1.0f;
            }
        }
    }
    if (st->current < 0 || (u32)st->current >= c->count || !c->records) return;
    const CutCameraRecord& rec = c->records[st->current];
    VuMtx m;
    const u8* anim = CutsceneAnimWord(d, c->anim);
    // The animated joint is used only if the record asks for it and the animation has that joint;
    // otherwise the record's fixed matrix stands in.
    if (!(rec.flags & 1) || !anim || rec.joint >= VxAnimJointCount(anim))
        m = rec.matrix;
    else
        VxAnimObjectMatrix(anim, rec.joint, in->evalTime, &m);
    Place(in, &m);
    g_cutscenePlayer.cameraMatrix = m;
    g_cutscenePlayer.cameraLive = 1;
}

namespace {

// A scene object at a time: its visibility stepped, then its matrix set
// (while hidden too when `always`). True when its matrix was set.
bool SceneObjectAt(CutsceneInstance* in, CutObjectRecord& rec, CutObjectState& st, f32 time, bool always, VuMtx* m) {
    // Owned objects are left to CutsceneDraw, which steps their visibility itself; stepping the
    // same cursor here as well would consume their events twice.
    if (!(rec.flags & CUT_OBJECT_BOUND) || (rec.flags & CUT_OBJECT_OWNED)) return false;
    u8 value = 0;
    const VxEventTrack* visibility = CutsceneAnimWord(in->description, rec.visibility);
    // Stepped before the visibility test below, so a hidden object still advances its cursor and
    // can be shown again.
    if (visibility && VxEventTrackStep(visibility, &st.cursor, &value, time))
        VxSpecialSetVisible(&st.special, value != 0);
    if (!always && !VxSpecialIsVisible(&st.special)) return false;
    CutsceneSampleMatrix(in->description, &rec, time, m);
    Place(in, m);
    VxSpecialSetMatrix(&st.special, m);
    return true;
}

}  // namespace

void CutsceneObjectsUpdate(CutsceneInstance* in, f32 time, u32 paused) {
    u32 n = 0;
    CutObjectRecord* recs = Objects(in, &n);
    if (!in->objectState) return;
    for (u32 i = 0; i < n; ++i) {
        VuMtx m;
        // Hidden objects still get their matrix, so they are in place when shown, but their
        // attached effects wait until they are visible.
        if (SceneObjectAt(in, recs[i], in->objectState[i], time, true, &m) && recs[i].effectCount &&
            VxSpecialIsVisible(&in->objectState[i].special))
            AttachedEffects(in, recs[i], &m, paused);
    }
}

void CutsceneObjectsAt(CutsceneInstance* in, f32 time) {
    u32 n = 0;
    CutObjectRecord* recs = Objects(in, &n);
    if (!in->objectState) return;
    VuMtx m;
    for (u32 i = 0; i < n; ++i) SceneObjectAt(in, recs[i], in->objectState[i], time, false, &m);
}

void CutsceneEvaluateEffect(CutsceneInstance* in, CutEffectList* list, CutEffectState* st, CutEffectRecord* rec,
                            f32 time, const VuMtx* parent, u32 paused) {
    if (!list || !st || !rec || !list->resources || rec->resource >= list->resourceCount) return;
    // The kinds are tried in order and the first match wins, so a resource marked as both particle
    // and sound runs only as a particle.
    const u8 kinds = list->resources[rec->resource].kinds;
    if (kinds & CUT_RES_PARTICLE) {
        // While paused the effect's state is left as it is, so a kept-alive particle is neither
        // moved nor released.
        if (!paused) CutsceneParticleKey(in, list, st, rec, time, parent);
    } else if (kinds & CUT_RES_SHAKE) {
        const CameraShakeTableRow* row = ShakeRow(list->resources[rec->resource].resolved);
        if (row && row->key) row->key(rec);
    } else if (kinds & CUT_RES_VFX) {
        CutsceneVfxKey(in, list, st, rec, time, parent);
    } else if (kinds & CUT_RES_SOUND) {
        if (g_cutscenePlayer.hooks.playSoundKey && in->rate != 0.0f)
            g_cutscenePlayer.hooks.playSoundKey(in, list, st, rec, time, parent, (int)paused);
    }
    // Look-at targets need a character hook nothing sets: no effect.
}

void CutsceneStopEffects(CutsceneInstance* in) {
    CutEffectList* e = in->description ? in->description->effects.Get() : nullptr;
    if (!e || !e->records || !in->effectState) return;
    for (u32 i = 0; i < e->count; ++i) {
        CutEffectState& st = in->effectState[i];
        st.fired = 0;
        const CutEffectRecord& rec = e->records[i];
        const bool particle = e->resources && rec.resource < e->resourceCount &&
                              (e->resources[rec.resource].kinds & CUT_RES_PARTICLE);
        // Only a kept-alive particle stores a real handle; for a burst the field is just a fired
        // mark and must not be released.
        if (particle && (rec.flags & CUT_EFFECT_KEEP_ALIVE) && st.handle != -1) {
            u32 h = (u32)st.handle;
            VxParticleRelease(&h);
            st.handle = -1;
        }
    }
}

void CutsceneDraw(CutsceneInstance* in, u32 paused) {
    if (!in || !in->description || !(in->flags & CUTI_PLAYING)) return;
    const f32 t = in->evalTime;
    u32 n = 0;
    CutObjectRecord* recs = Objects(in, &n);
    if (in->objectState && g_cutscenePlayer.switches[1]) {
        for (u32 i = 0; i < n; ++i) {
            CutObjectRecord& rec = recs[i];
            CutObjectState& st = in->objectState[i];
            // Both flags are needed. Bound objects that are not owned are handled by SceneObjectAt
            // and are not drawn here.
            if ((rec.flags & (CUT_OBJECT_OWNED | CUT_OBJECT_BOUND)) != (CUT_OBJECT_OWNED | CUT_OBJECT_BOUND)) continue;
            u8 value = 0;
            const VxEventTrack* visibility = CutsceneAnimWord(in->description, rec.visibility);
            if (visibility && VxEventTrackStep(visibility, &st.cursor, &value, t)) st.visible = value ? 1 : 0;
            if (!st.visible) continue;
            VuMtx m;
            CutsceneSampleMatrix(in->description, &rec, t, &m);
            Place(in, &m);
            if (in->opacity >= 1.0f)
                VxSpecialDraw(&st.special, &m);
            else
                VxSpecialDrawFaded(&st.special, &m, in->opacity);
            AttachedEffects(in, rec, &m, paused);
        }
    }
    const CutCharacterList* chars = in->description->characters;
    if (chars && chars->records && in->characterState && g_cutscenePlayer.hooks.drawCharacter &&
        g_cutscenePlayer.switches[2]) {
        for (u32 i = 0; i < chars->count; ++i)
            if (in->characterState[i].bound)
                g_cutscenePlayer.hooks.drawCharacter(in, in->description, &in->characterState[i], &chars->records[i], t, 0);
    }
    // An instance held on its last frame goes on drawing its objects and characters, but its
    // free-standing effects are no longer evaluated.
    const bool holding = (in->flags2 & CUTI2_HOLD_AT_END) && (in->flags & CUTI_FINISHED);
    CutEffectList* e = in->description->effects;
    if (holding || (in->flags & CUTI_STREAM_REQUEST) || !e || !e->records || !in->effectState ||
        !g_cutscenePlayer.switches[3])
        return;
    for (u32 i = 0; i < e->count; ++i)
        if (!(e->records[i].flags & CUT_EFFECT_ATTACHED))
            CutsceneEvaluateEffect(in, e, &in->effectState[i], &e->records[i], t, Placed(in) ? &in->placement : nullptr,
                                   paused);
}

void CutsceneDrawAll(u32 paused) {
    // The next link is read after the draw, so nothing called from CutsceneDraw may free the
    // instance being drawn.
    for (CutsceneInstance* in = g_cutscenePlayer.active; in; in = in->next) CutsceneDraw(in, paused);
}
