// Points of interest after a pose.
//
// A definition ties a data handler (registered by name: the game's "OBJECT"
// and "GENERAL", or the library's optional "SFX", "PTL" and "VFX") to a
// named locator of the character's object, for the whole character (global
// activations: every pose) or for a phase window of an entry. After each full
// pose the global activations run, then the entry activations that apply to
// the current and the incoming playback are collected (one-shot ones only
// once per cycle, each marked when it runs for the first time in its cycle)
// and run, last collected first, with the locator's matrix in model space.
// An activation both playbacks share runs once with both marks. At most 32
// entry activations run in one pose; the rest wait for the next.
#include <cstring>

#include "chardef/charbase.h"
#include "chardef/charbaseint.h"
#include "chardef/charbasepose.h"

using namespace charbase;

namespace {

constexpr int kCollectMax = 32;

// The locator matrix of an activation's POI, or null.
const VuMtx* PoiMatrix(const AnimSet* set, const ActivePoi& a, void* scene, const CharJointObj* obj,
                       const VuMtx* joints, VuMtx* out) {
    if (!scene || !obj || a.poi < 0 || a.poi >= set->poiDefCount) return nullptr;
    const int locator = set->poiDefs[a.poi].number;
    if (locator >= obj->locatorCount || !JointObjHooks().locatorMatrix) return nullptr;
    JointObjHooks().locatorMatrix(scene, locator, joints, out);
    return out;
}

void Run(AnimInstance* in, ActivePoi* a, void* scene, const CharJointObj* obj, const VuMtx* joints) {
    const State& s = S();
    if (a->handler < 0 || a->handler >= s.poiHandlerCount || !s.poiHandlers[a->handler].run) return;
    VuMtx m;
    const VuMtx* locator = PoiMatrix(in->set, *a, scene, obj, joints, &m);
    s.poiHandlers[a->handler].run(in, locator, in->poiUser, a);
}

struct Collected {
    ActivePoi* list[kCollectMax];
    int count;
};

// Collects the activations of one playback's entry that apply at its phase.
void Collect(AnimInstance* in, AnimPlayback* pb, bool current, Collected* c) {
    const AnimEntry* e = pb->entry;
    AnimSet* set = in->set;
    if (!e) return;
    for (int k = e->count[CB_LIST_POIS] - 1; k >= 0; --k) {
        const int i = e->first[CB_LIST_POIS] + k;
        if (i < 0 || i >= set->poiCount || k >= CB_ENTRY_POIS_MAX) continue;
        ActivePoi* a = &set->pois[i];
        if (a->handler < 0 || !(a->start <= pb->phase && pb->phase <= a->end)) continue;
        const u32 bit = 1u << k;
        if ((a->flags & CB_POI_ONE_SHOT) && (pb->activePois & bit)) continue;
        bool shared = false;
        if (!current)
            for (int j = 0; j < c->count; ++j)
                if (c->list[j] == a) shared = true;
        if (shared) {
            a->flags |= CB_POI_CURRENT | CB_POI_INCOMING;
        } else {
            if (c->count >= kCollectMax) continue;
            a->flags = (u8)((a->flags & ~(CB_POI_CURRENT | CB_POI_INCOMING)) | (current ? CB_POI_CURRENT : CB_POI_INCOMING));
            if (!(pb->activePois & bit)) a->flags |= CB_POI_STARTS;
            c->list[c->count++] = a;
        }
        pb->activePois |= bit;
    }
}

}  // namespace

namespace charbase {

void RunPois(AnimInstance* in, void* scene, const CharJointObj* obj, const VuMtx* joints) {
    AnimSet* set = in->set;
    for (int i = 0; i < set->globalPoiCount && i < set->poiCount; ++i) Run(in, &set->pois[i], scene, obj, joints);
    Collected c;
    c.count = 0;
    Collect(in, &in->current, true, &c);
    Collect(in, &in->incoming, false, &c);
    for (int j = c.count - 1; j >= 0; --j) {
        Run(in, c.list[j], scene, obj, joints);
        c.list[j]->flags &= (u8)~CB_POI_STARTS;
    }
}

}  // namespace charbase
