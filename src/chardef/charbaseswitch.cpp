// Switching an instance to another animation group.
//
// A request is shaped by the entry that plays now: its next-anim rules (the
// first, in file order, that targets the group and whose window holds the
// playback's position after enough loops) choose the entry really played,
// where it starts, how long the blend lasts and whether it waits for a lock
// position; the entry's lock position and the blend priority of a running
// blend can hold the switch back; an unprompted rule with ALWAYS locks the
// group until it no longer matches. A normal switch becomes the incoming
// playback that the update blends in; an immediate one (or the first group of
// an instance) replaces the current playback with no rule consulted.
#include <cfloat>
#include <cstring>

#include "chardef/charbaseinstance.h"
#include "chardef/charbaseint.h"
#include "vx2api/vxcore/vxerror.h"

using namespace charbase;

namespace {

constexpr f32 kTinyLength = 1.1920929e-7f;

void ClearPlayback(AnimPlayback* pb) {
    std::memset(pb, 0, sizeof *pb);
    pb->group = -1;
}

bool GroupHasEntry(const AnimSet* set, int group) {
    if (group < 0 || group >= set->groupCount) return false;
    const AnimGroup& g = set->groups[group];
    return g.entryCount > 0 && g.firstEntry >= 0 && g.firstEntry < set->entryCount;
}

const AnimEntry* FirstEntry(const AnimSet* set, int group) {
    return GroupHasEntry(set, group) ? &set->entries[set->groups[group].firstEntry] : nullptr;
}

// Length for positions and phases: 1.0 when there is no usable animation.
f32 SafeLength(const AnimSet* set, const AnimEntry* e, f32 least) {
    const f32 L = charbaseEntryLength(set, e);
    return L > least ? L : 1.0f;
}

// Where a playback stands against a lock position: its frame for a lock
// above 1.0, else its phase.
f32 LockPosition(const AnimSet* set, const AnimPlayback* pb, f32 lock) {
    if (lock > 1.0f) return pb->frame;
    return pb->frame / SafeLength(set, pb->entry, 0.0f);
}

void TakeEntry(AnimPlayback* pb, const AnimEntry* e, const AnimPlayback* current) {
    pb->rate = e->frameRate;
    for (int c = 0; c < 3; ++c) {
        f32 v = e->velocity[c];
        if (v == FLT_MAX && current) v = current->velocity[c];
        pb->velocity[c] = v == FLT_MAX ? 0.0f : v;
        pb->blendVel[c] = e->blendVel[c];
    }
    pb->sinA = e->sinA;
    pb->sinB = e->sinB;
    pb->sinAxes = e->sinAxes;
    pb->lock = e->lock;
}

const AnimEntry* RuleEntry(const AnimSet* set, const NextAnimRule* r) {
    return (r && r->entry >= 0 && r->entry < set->entryCount) ? &set->entries[r->entry] : nullptr;
}

int ImmediateStart(AnimInstance* in, int group, int flags) {
    const AnimSet* set = in->set;
    in->blend = 0.0f;
    ClearPlayback(&in->incoming);
    AnimPlayback& cur = in->current;
    ClearPlayback(&cur);
    cur.group = group;
    cur.accumulator = cur.frame = 1.0f;
    cur.phase = 0.0f;
    if (!GroupHasEntry(set, group)) return group;
    cur.groupRecord = &set->groups[group];
    cur.entry = FirstEntry(set, group);
    TakeEntry(&cur, cur.entry, nullptr);
    if ((flags & CB_ANIM_AT_END) && charbaseEntryAnim(set, cur.entry)) {
        cur.accumulator = cur.frame = charbaseEntryLength(set, cur.entry);
        cur.phase = 1.0f;
    }
    return group;
}

}  // namespace

const NextAnimRule* charbaseFindRule(const AnimInstance* in, const AnimPlayback* pb, const AnimEntry* e,
                                     int target) {
    if (!in || !in->set || !pb || !e) return nullptr;
    const AnimSet* set = in->set;
    const void* anim = charbaseEntryAnim(set, e);
    if (!anim) return nullptr;
    const f32 L = VxAnimLength(anim);
    for (int k = 0; k < e->count[CB_LIST_RULES]; ++k) {
        const int i = e->first[CB_LIST_RULES] + k;
        if (i < 0 || i >= set->ruleCount) break;
        const NextAnimRule& r = set->rules[i];
        if (r.targetGroup != target) continue;
        const f32 position = (r.flags & CB_RULE_FRAMES) ? pb->frame : (L != 0.0f ? pb->frame / L : 0.0f);
        if (position < r.windowStart || position > r.windowEnd) continue;
        if (pb->loops < r.after) continue;
        return &r;
    }
    return nullptr;
}

int charbaseSetAnim(AnimInstance* in, int group, int flags) {
    if (!in) return -1;
    AnimSet* set = in->set;
    if (group < 0 || !set) return in->current.group;
    if (group >= set->groupCount) {
        VX_WARNING("character %s has no anim group %d (%d groups)", AnimSetName(set, set->name), group,
                   (int)set->groupCount);
        return in->current.group;
    }
    AnimPlayback& cur = in->current;
    AnimPlayback& inc = in->incoming;
    // 2. Distance mode ends with any request.
    if (in->modeFlags & CB_MODE_DISTANCE) {
        ClearPlayback(&inc);
        in->blend = 0.0f;
        in->modeFlags &= ~CB_MODE_DISTANCE;
    }
    // 3.
    in->pendingGroup = -1;
    in->pendingFlags = 0;
    const bool blending = inc.group >= 0;
    // 4. Turning a blend round.
    if ((flags & CB_ANIM_REVERSE_BLEND) && group == cur.group && blending) {
        const AnimPlayback t = cur;
        cur = inc;
        inc = t;
        in->blend = 1.0f - in->blend;
        return cur.group;
    }
    // 5. The group plays already.
    if (group == cur.group && !(flags & CB_ANIM_RESTART) && !blending) return cur.group;
    // 6. The locking rule.
    if (!(flags & CB_ANIM_IGNORE_LOCKS) && cur.group >= 0) {
        const NextAnimRule* r = charbaseFindRule(in, &cur, cur.entry, cur.group);
        if (r && (r->flags & CB_RULE_UNPROMPTED) && (r->flags & CB_RULE_ALWAYS)) return cur.group;
    }
    // 7. / 13.
    if ((flags & CB_ANIM_IMMEDIATE) || cur.group < 0) return ImmediateStart(in, group, flags);
    // 8. A blended start.
    if (group == inc.group && !(flags & CB_ANIM_RESTART)) return cur.group;
    const f32 blendOut = cur.entry ? cur.entry->blendOut : -1.0f;
    // 9. Over a running blend.
    f32 weight = 0.0f;
    if (blending) {
        const AnimPlayback& dom = in->blend > 0.5f ? inc : cur;
        const NextAnimRule* r = charbaseFindRule(in, &cur, cur.entry, group);
        const AnimEntry* next = RuleEntry(set, r);
        if (!next) next = FirstEntry(set, group);
        f32 lock = dom.lock;
        if (r && r->lock >= 0.0f) lock = r->lock;
        if (r && (r->flags & CB_RULE_HOLD)) cur.flags |= CB_PLAYBACK_HOLD_AT_END;
        if (!(flags & CB_ANIM_IGNORE_LOCKS) && lock > 0.0f && dom.entry && LockPosition(set, &dom, lock) < lock)
            return cur.group;
        if (!(flags & CB_ANIM_IGNORE_PRIORITY) && next && inc.entry && next->blendPriority < inc.entry->blendPriority)
            return cur.group;
        weight = in->blend < 1.0f - in->blend ? in->blend : 1.0f - in->blend;
    }
    // 10.
    ClearPlayback(&inc);
    if (flags & CB_ANIM_FREEZE_CURRENT) cur.rate = 0.0f;
    in->blend = weight;
    // 11. The incoming playback and the rule that shapes it.
    inc.group = group;
    inc.accumulator = inc.frame = 1.0f;
    inc.phase = 0.0f;
    inc.lock = -1.0f;
    if (!GroupHasEntry(set, group)) return cur.group;
    inc.groupRecord = &set->groups[group];
    inc.entry = FirstEntry(set, group);
    inc.lock = cur.lock;
    if ((flags & CB_ANIM_AT_END) && charbaseEntryAnim(set, inc.entry)) {
        inc.accumulator = inc.frame = charbaseEntryLength(set, inc.entry);
        inc.phase = 1.0f;
    }
    const NextAnimRule* rule = charbaseFindRule(in, &cur, cur.entry, group);
    if (rule) {
        if (const AnimEntry* e = RuleEntry(set, rule)) {
            inc.entry = e;
            if (rule->group >= 0 && rule->group < set->groupCount) {
                inc.group = rule->group;
                inc.groupRecord = &set->groups[rule->group];
            }
        }
        if (rule->lock >= 0.0f) inc.lock = rule->lock;
        if (rule->flags & CB_RULE_HOLD) cur.flags |= CB_PLAYBACK_HOLD_AT_END;
    }
    if (!(flags & CB_ANIM_IGNORE_LOCKS) && inc.lock > 0.0f && cur.entry && LockPosition(set, &cur, inc.lock) < inc.lock) {
        ClearPlayback(&inc);
        return cur.group;
    }
    // 12. What the incoming playback takes from its entry and the rule.
    const AnimEntry* e = inc.entry;
    TakeEntry(&inc, e, &cur);
    inc.blendTime = blendOut >= 0.0f ? blendOut : e->blendIn;
    if (rule) {
        const f32 L = SafeLength(set, e, kTinyLength);
        inc.accumulator = inc.frame = rule->from;
        inc.phase = rule->from / L;
        if (rule->blend >= 0.0f) inc.blendTime = rule->blend;
        if (rule->flags & CB_RULE_BLENDVEL)
            for (int c = 0; c < 3; ++c) inc.blendVel[c] = rule->blendVel[c];
        if ((rule->flags & CB_RULE_MATCHCYCLE) && cur.entry) {
            inc.phase = cur.phase;
            inc.accumulator = inc.frame = cur.phase * L;
        }
        if (rule->flags & CB_RULE_FREEZE) cur.rate = 0.0f;
    }
    if (inc.blendTime == 0.0f) {
        cur = inc;
        ClearPlayback(&inc);
        in->blend = 0.0f;
    }
    return cur.group;
}
