// trafficlights: the phase tables and the per-frame step of a junction's
// lights (main thread, from the flow manager's process pass).
//
// Phases of a crossroads: 0 and 1 hold all red while demand may pick the
// second pair of approaches, 2 lets entries 0 to 3 through; 3 and 4 hold red
// likewise and 5 lets entries 4 to 7 through. A T-junction's phases 0 to 2
// hold red, 3 lets entries 0 and 1 through. An unlit junction only notes
// whether someone waits at approaches 1 to 3.
#include "game/vehicles/actors/trafficlights.h"

#include "game/vehicles/base/vehworld.h"

namespace {

RouteLink* EntryLink(RouteNetwork* net, const RouteJunction* j, int e) {
    RouteSpline* s = net ? net->Spline(j->entries[e].spline) : nullptr;
    return s && s->links && j->entries[e].link < s->linkCount ? &s->links[j->entries[e].link] : nullptr;
}

// The lane value of the spline of entry e: the radius the approach of the
// same index is searched in. False when the entry names no spline.
bool EntryLane(const RouteNetwork* net, const RouteJunction* j, int e, f32* out) {
    const RouteSpline* s = net ? net->Spline(j->entries[e].spline) : nullptr;
    if (!s) return false;
    *out = s->lane;
    return true;
}

}  // namespace

JunctionPhase JunctionPhaseOf(u8 kind, u8 phase) {
    JunctionPhase c;
    auto clear = [&](int g) { c.candidate[g] = 0; };
    auto green = [&](int from, int to) {
        for (int e = from; e <= to; ++e) c.entryRed[e] = 0;
    };
    if (kind == JUNCTION_CROSSROADS) {
        c.phaseCount = 6, c.groupCount = 4, c.entryCount = 8;
        switch (phase) {
            case 0: clear(0); break;
            case 1: clear(1); break;
            case 2: clear(0), clear(1), green(0, 3); break;
            case 3: clear(2); break;
            case 4: clear(3); break;
            case 5: clear(2), clear(3), green(4, 7); break;
            default: break;
        }
    } else if (kind == JUNCTION_T) {
        c.phaseCount = 4, c.groupCount = 3, c.entryCount = 2;
        switch (phase) {
            case 0: clear(0); break;
            case 1: clear(1); break;
            case 2: clear(2); break;
            case 3: clear(0), clear(1), green(0, 1); break;
            default: break;
        }
    } else if (phase == 0) {
        clear(0);
    }
    return c;
}

bool JunctionNear(const RouteJunction* j, const VxVec* camera, f32 range) {
    if (!j || !camera) return false;
    const VuVec eye = VuVec::FromVxVec(*camera);
    for (int a = 0; a < j->ApproachCount(); ++a)
        if (Dist(j->approachPoints[a], eye) <= range) return true;
    return false;
}

void JunctionAdvancePhase(RouteJunction* j, RouteNetwork* net) {
    j->previousPhase = j->phase;
    const JunctionPhase c = JunctionPhaseOf(j->kind, j->phase);
    int winner = -1;
    s32 most = 0;
    for (int g = 0; g < c.groupCount && g < JUNCTION_APPROACHES && g_vehWorld.quickCastCount; ++g) {
        f32 radius;
        if (!c.candidate[g] || !EntryLane(net, j, g, &radius)) continue;
        const s32 waiting = g_vehWorld.quickCastCount(&j->approachPoints[g], radius, LIGHTS_POOL_VEHICLES,
                                                      LIGHTS_ENTRY_VEHICLE);
        if (waiting > most) {
            most = waiting;
            winner = g;
        }
    }
    if (winner >= 0)
        j->phase = (u8)(j->kind == JUNCTION_CROSSROADS && winner >= 2 ? winner + 1 : winner);
    else
        j->phase = (u8)((j->phase + 1) % c.phaseCount);
}

void JunctionUpdateLights(RouteJunction* j, RouteNetwork* net, f32 duration, f32 dt) {
    if (!j) return;
    if (j->kind != JUNCTION_CROSSROADS && j->kind != JUNCTION_T) {
        j->phase = 0;
        for (int a = 1; a < JUNCTION_APPROACHES && g_vehWorld.quickCastCount; ++a) {
            f32 radius;
            if (!EntryLane(net, j, a, &radius)) continue;
            if (g_vehWorld.quickCastCount(&j->approachPoints[a], radius, LIGHTS_POOL_PEOPLE, -1) > 0) {
                j->phase = 1;
                break;
            }
        }
        return;
    }
    if (j->amberTimer < LIGHTS_AMBER_TIME) {
        j->amberTimer += dt;
        if (j->amberTimer > LIGHTS_AMBER_TIME) j->amberTimer = LIGHTS_AMBER_TIME;
    }
    j->phaseTimer += dt;
    if (j->phaseTimer < duration) return;
    JunctionAdvancePhase(j, net);
    j->phaseTimer = 0.0f;
    const JunctionPhase c = JunctionPhaseOf(j->kind, j->phase);
    for (int e = 0; e < c.entryCount; ++e)
        if (RouteLink* link = EntryLink(net, j, e)) link->SetRed(c.entryRed[e] != 0);
    j->amberTimer = 0.0f;
}

void JunctionOpen(RouteJunction* j, RouteNetwork* net) {
    if (!j) return;
    for (int e = 0; e < j->EntryCount(); ++e)
        if (RouteLink* link = EntryLink(net, j, e)) link->SetRed(false);
}

LampState JunctionLamp(const RouteJunction* j, int pole) {
    if (!j || pole < 0 || pole >= JUNCTION_LIGHTS_MAX) return LAMP_RED;
    const u16 bit = (u16)(1u << pole);
    const bool now = j->phase < JUNCTION_PHASES_MAX && (j->phaseMasks[j->phase] & bit);
    const bool before = j->previousPhase < JUNCTION_PHASES_MAX && (j->phaseMasks[j->previousPhase] & bit);
    if (now != before && 2.0f * j->amberTimer < LIGHTS_AMBER_WINDOW) return now ? LAMP_RED : LAMP_AMBER;
    return now ? LAMP_GREEN : LAMP_RED;
}
