// Event tracks and the scene animation player.
//
// An event track is a list of (time, value) events in ascending time; a
// state keeps a one-byte cursor on it and the last value it showed, so
// stepping costs nothing while time stands still and runs either way when
// time jumps back. The player advances each state of a scene instance by the
// frame's time (intro, end hold, loop and reverse rules below), switches the
// visibility of objects driven by event tracks and rebuilds the matrices of
// animated objects when their time changed.
#include "vx2api/vxanim/vxeventtrack.h"

#include <cmath>

#include "vx2api/vxanim/vxanimint.h"
#include "vx2api/vxanim/vxhierarchy.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxspan.h"

using namespace vxanim;

// The cursor counts the events already passed, so the one showing is at cursor - 1. With times 1,
// 10 and 20, cursor 0 and time 12, two events are crossed: the cursor becomes 2 and value the
// second event's. A later time of 5 steps the cursor back to 1 and value to the first event's.
int VxEventTrackStep(const VxEventTrack* track, u8* cursor, u8* value, f32 time) {
    if (!track || !cursor || !value) return 0;
    int count = track->count < VX_EVENT_TRACK_EVENTS_MAX ? track->count : VX_EVENT_TRACK_EVENTS_MAX;
    const u8* times = Ptr(track->times);
    const u8* values = Ptr(track->values);
    if (count == 0 || !times || !values) return 0;
    // A stored cursor past the count is pulled back, so the reads at c - 1 below stay inside the
    // table.
    int c = *cursor < count ? *cursor : count;
    bool stepped = false;
    while (c < count && time >= LdF32(times + 4 * c)) {
        *value = values[c];
        ++c;
        stepped = true;
    }
    if (stepped) {
        *cursor = (u8)c;
        return 1;
    }
    if (c > 0 && time < LdF32(times + 4 * (c - 1))) {
        // Going back before the first event leaves the cursor at 0 but value at the first event's,
        // as there is no earlier value to show.
        do {
            --c;
            *value = values[c > 0 ? c - 1 : 0];
        } while (c > 0 && time < LdF32(times + 4 * (c - 1)));
        *cursor = (u8)c;
        return 1;
    }
    return 0;
}

VxEventTrack* VxEventTrackFixup(void* base, intptr_t offset, const void* image, u32 imageSize) {
    if (!base) return nullptr;
    const VxSpan span = VxSpanMake(image, imageSize, "event track");
    u8* t = reinterpret_cast<u8*>((uintptr_t)base + (uintptr_t)offset);
    if ((uintptr_t)image + imageSize > (uintptr_t)0xFFFFFFFFu + 1 || !VxSpanHolds(&span, t, sizeof(VxEventTrack), 1, 4)) {
        VX_SPAN_REFUSE(&span, "the track lies outside its image");
        return nullptr;
    }
    const u16 count = Ld16(t);
    u32 words[2] = {Ld32(t + 4), Ld32(t + 8)};
    const u64 bytes[2] = {4ull * count, count};
    for (int i = 0; i < 2; ++i) {
        // A zero word means no table and stays zero, which is accepted only for a track without
        // events.
        if (!words[i]) {
            if (count) {
                VX_SPAN_REFUSE(&span, "%u events without a table", count);
                return nullptr;
            }
            continue;
        }
        // Raised as a 32-bit word is raised in place.
        const u32 v = (u32)((u64)words[i] + (u64)offset);
        if (!VxSpanHolds(&span, reinterpret_cast<const void*>((uintptr_t)v), bytes[i])) {
            VX_SPAN_REFUSE(&span, "its events lie outside the image");
            return nullptr;
        }
        words[i] = v;
    }
    // Written only once both words have passed, so a refused track keeps its stored words
    // unchanged.
    for (int i = 0; i < 2; ++i)
        if (Ld32(t + 4 + 4 * i)) St32(t + 4 + 4 * i, words[i]);
    return reinterpret_cast<VxEventTrack*>(t);
}

f32 VxSceneAnimAdvance(VxSceneAnimState* s, f32 length, f32 dt) {
    if (!(s->flags & VX_SCENEANIM_PLAYING)) return s->time;
    s->time += dt * s->rate;
    if ((s->flags & VX_SCENEANIM_INTRO) && s->time >= s->introLength) {
        s->flags &= ~VX_SCENEANIM_INTRO;
        // Frames past the intro carry over into the animation: with introLength 30 and time 30.5,
        // the time becomes 1.5.
        s->time -= s->introLength - 1.0f;
    }
    // What an intro shows is the animation's start.
    if (s->flags & VX_SCENEANIM_INTRO) return 1.0f;
    const f32 end = length + s->endHold;
    f32 value;
    if (s->time >= end) {
        if ((s->flags & VX_SCENEANIM_LOOPING) && end > 1.0f) {
            // Frame 1 is the start, so a lap is end - 1 frames long. With length 10 and endHold 5,
            // end is 15, and time 16 loses one lap of 14 to give 2. The floor takes off several
            // laps at once after a long step.
            s->time -= std::floor((s->time - 1.0f) / (end - 1.0f)) * (end - 1.0f);
            value = s->time < length ? s->time : length;
        } else {
            s->time = length;
            s->flags &= ~VX_SCENEANIM_PLAYING;
            value = length;
        }
    } else if (s->time >= length) {
        value = length;
    } else if (s->time < 1.0f) {
        // A negative rate runs time down to frame 1 and stops there, looping or not.
        s->time = 1.0f;
        s->flags &= ~VX_SCENEANIM_PLAYING;
        value = 1.0f;
    } else {
        value = s->time;
    }
    // Mirrors the shown frame within 1 to length: with length 10, frame 3 shows as 8. The stored
    // time is not mirrored.
    if (s->flags & VX_SCENEANIM_REVERSED) value = length + 1.0f - value;
    return value;
}

void VxSceneAnimPlay(VxSceneAnimScene* scene, f32 dt) {
    if (!scene) return;
    for (int i = 0; i < scene->eventStateCount; ++i) {
        VxSceneAnimState* s = &scene->eventStates[i];
        if (s->track >= scene->trackCount || !scene->tracks) continue;
        const VxEventTrack* track = scene->tracks[s->track];
        if (!track) continue;
        f32 value = VxSceneAnimAdvance(s, (f32)track->length, dt);
        // An unchanged frame needs no step and no callback. The -1 of a new state differs from
        // frame 1, so a state starting there is still applied.
        if (value == s->lastValue) continue;
        VxEventTrackStep(track, &s->cursor, &s->eventValue, value);
        if (s->object >= 0 && s->object < scene->objectCount && scene->setObjectEvent)
            scene->setObjectEvent(scene->scene, s->object, s->eventValue);
        s->lastValue = value;
    }
    for (int i = 0; i < scene->objectStateCount; ++i) {
        VxSceneAnimState* s = &scene->objectStates[i];
        if (s->object < 0 || s->object >= scene->objectCount || s->anim >= scene->animCount || !scene->anims)
            continue;
        // A hidden object is skipped before its advance, so its time stands still until it shows
        // again.
        if (scene->objectVisible && !scene->objectVisible(scene->scene, s->object)) continue;
        const void* anim = scene->anims[s->anim];
        if (!anim) continue;
        f32 value = VxSceneAnimAdvance(s, VxAnimLength(anim), dt);
        if (value != s->lastValue) {
            if (VxAnimIsTagged(anim)) {
                VxAnimObjectMatrix(anim, 0, value, &s->matrix);
            } else {
                VxAnimSeekRec seek;
                VxAnimSeek(anim, value, &seek);
                VxObjectChannelsToMatrix(&s->matrix, static_cast<const VxAnimCurveHeader*>(anim), 0, &seek,
                                         nullptr, nullptr, nullptr, nullptr, nullptr);
            }
            s->lastValue = value;
        }
        // The rest position goes on a copy; added to the cached matrix, it would pile up on frames
        // that do not rebuild it.
        VuMtx m = s->matrix;
        if (scene->objectRestPosition) {
            VxVec rest;
            scene->objectRestPosition(scene->scene, s->object, &rest);
            VxMtxTranslate(&m, &rest);
        }
        if (scene->setObjectMatrix) scene->setObjectMatrix(scene->scene, s->object, &m);
    }
}
