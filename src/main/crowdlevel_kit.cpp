// The crowded level (crowdlevel_kit.h).
//
// The crowd comes on the first level frame, from the watch the program
// calls as every frame ends:
//   - robots of the player's character, half on side 1 and half on side 2,
//     in two blocks facing each other 12 m apart in front of the player
//     (far enough that none takes the player for an opponent), each with
//     the level's "Fighter" script, which engages the nearest opponent; the
//     creature pool is raised before the level's creature manager is made,
//     through the level-data hook the load calls first. Their energy is
//     topped up every frame, so that the fight goes on at full strength;
//   - the traffic: every traffic level's limit raised to the number asked
//     for (the manager spawns one a frame up to it, as far as its vehicle
//     slots go; its placement, which keeps them 30 m apart and out of the
//     camera's sight, decides how many of them find a place on the roads,
//     and the report says how many did);
//   - the pedestrians: every free slot put on a footpath node round the
//     level's nodes, as the traffic bench does, and every later frame the
//     ones that were released put back;
//   - the particles: a particle type of 500 a second living one second, in
//     emitters 20 m in front of the player, between it and the fight.
// Timing: the frame runs from the engine's frame begin to the end of its
// frame end (the display lists drawn into the device and the present),
// less the watch's own time. Its parts: every thing's passes (the thing
// registry's time bar, marked for every entry, reports which thing it
// brackets: process, draw, effects and display passes apart; the scene
// manager's mark also holds the physics step with every thing's pre- and
// post-step), the HUD and the GUI, the world scenes, the post effects, the
// particles (update, quads, effects) and the engine's frame end; "other"
// is what is left (input, timers, the camera, the overlay's own rectangles
// and the render stages' set-up). Frames run on the nominal period (an
// empty key script), so that every run plays the same game.
#include "main/crowdlevel_kit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "chardef/characterdef.h"
#include "game/creatures/manager/creatman.h"
#include "game/creatures/base/creature.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/enginehooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/guihooks.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelrecord.h"
#include "game/shell/renderhooks.h"
#include "game/shell/shellhooks.h"
#include "game/shell/thing.h"
#include "game/shell/thingtimed.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/base/routenetwork.h"
#include "game/vehicles/base/vehconfig.h"
#include "game/vehicles/managers/pedestrians.h"
#include "game/vehicles/managers/vehiclemanager.h"
#include "game/vehicles/managers/vehiclesdd.h"
#include "game/world/records/physobj.h"
#include "gameapi/particle/vxparticle.h"
#include "gameapi/particle/vxparticleemit.h"
#include "gameapi/particle/vxparticlemem.h"
#include "main/playrun_kit.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

CrowdLevelAsked g_asked;

double Now() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---- the frame's parts -------------------------------------------------------------------------

std::map<std::string, double> g_frameParts;   // this frame's, ms
std::map<std::string, double> g_totalParts;   // the timed frames', ms
std::vector<double> g_frameMs;
double g_frameStart = -1.0;
double g_watchMs = 0.0;
bool g_timing = false;

void Add(const std::string& part, double ms) { g_frameParts[part] += ms; }

template <typename F>
auto Timed(const char* part, F f) {
    const double t0 = Now();
    if constexpr (std::is_void_v<decltype(f())>) {
        f();
        Add(part, Now() - t0);
    } else {
        auto r = f();
        Add(part, Now() - t0);
        return r;
    }
}

ShellEngineHooks g_engine;  // the hooks wrapped
ShellRenderHooks g_render;
ShellFxHooks g_fx;
ShellHudHooks g_hud;
ShellGuiHooks g_gui;
ShellLevelHooks g_level;

const char* MarkName(int mark) {
    switch (mark) {
        case 0: return "process";
        case 1: return "draw";
        case 3: return "display";
        case 5: return "effects";
        default: return "other pass";
    }
}

struct OpenMark {
    std::string part;
    double t0;
};
std::vector<OpenMark> g_open;

void BarStart(ShellTimeBar bar, int mark, const char* name) {
    if (g_thingTimed && bar == g_thingTimeBar) {
        g_open.push_back({std::string(ThingTypeName(g_thingTimed->type)) + " " + MarkName(mark), Now()});
        return;
    }
    if (g_render.timeBarStart) g_render.timeBarStart(bar, mark, name);
}

void BarStop(ShellTimeBar bar, int mark) {
    if (bar == g_thingTimeBar && !g_open.empty()) {
        Add(g_open.back().part, Now() - g_open.back().t0);
        g_open.pop_back();
        return;
    }
    if (g_render.timeBarStop) g_render.timeBarStop(bar, mark);
}

void FrameBegin() {
    g_frameStart = Now();
    g_watchMs = 0.0;
    g_frameParts.clear();
    if (g_engine.frameBegin) g_engine.frameBegin();
}

f32 FrameEnd() {
    const double t0 = Now();
    const f32 r = g_engine.frameEnd ? g_engine.frameEnd() : 0.0f;  // the watch, then the engine's
    const double t1 = Now();
    Add("engine frame end (display lists, device, present)", t1 - t0 - g_watchMs);
    if (g_timing && g_frameStart >= 0.0) {
        g_frameMs.push_back(t1 - g_frameStart - g_watchMs);
        double parts = 0.0;
        for (const auto& [name, ms] : g_frameParts) {
            g_totalParts[name] += ms;
            parts += ms;
        }
        g_totalParts["other"] += g_frameMs.back() - parts;
    }
    return r;
}

// ---- the crowd ---------------------------------------------------------------------------------

std::vector<Creature*> g_robots;
std::vector<f32> g_robotEnergy;
int g_levelFrames = 0;
s32 g_particleType = -1;
std::vector<u32> g_emitters;
VuVec g_fightCentre, g_emitterCentre;

// Observed over the timed frames.
int g_robotsAliveMin = 1 << 30, g_trafficMin = 1 << 30, g_trafficMax = 0, g_trafficMade = 0, g_pedsMin = 1 << 30;
int g_slotsUsedMost = 0, g_slotsOthersMost = 0, g_slotsFormsMost = 0, g_slotsFreeLeast = 1 << 30;
double g_quadsSum = 0.0, g_heldSum = 0.0;
int g_observed = 0;

void RaiseCreaturePool(const char* path) {
    if (g_level.levelDataSetPath) g_level.levelDataSetPath(path);
    LevelRecord* r = g_currentLevel;
    const int want = g_asked.robots + 8;  // the player and a few the level makes
    if (r && r->creaturePoolSize < want) r->creaturePoolSize = (u16)want;
}

void MakeRobots(Creature* player) {
    VxVec at{};
    if (!g_shellCreature.position || !g_shellCreature.position(player, &at) || !g_shellCreature.spawnCreature) return;
    const s32 character = player->characterDef ? player->characterDef->defIndex : -1;
    const VxAngle h = (VxAngle)player->heading;
    const f32 fx = VxAngSin(h), fz = VxAngCos(h);  // the player's forward
    g_fightCentre = VuVec(at.x - fx * 90.0f, at.y, at.z - fz * 90.0f);
    g_emitterCentre = VuVec(at.x - fx * 20.0f, at.y, at.z - fz * 20.0f);
    const int perSide = (g_asked.robots + 1) / 2, columns = 8;
    for (int i = 0; i < g_asked.robots; ++i) {
        const int side = i < perSide ? 0 : 1, k = side ? i - perSide : i;
        const f32 across = ((f32)(k % columns) - (columns - 1) * 0.5f) * 3.0f;
        const f32 along = (side ? 6.0f : -6.0f) + (side ? 3.0f : -3.0f) * (f32)(k / columns);
        // Across the player's view, the two blocks apart along it.
        VxVec p{g_fightCentre.x + fz * across - fx * along, at.y, g_fightCentre.z - fx * across - fz * along};
        const u16 heading = (u16)(player->heading + (side ? 0x8000 : 0));  // facing each other
        Creature* c = g_shellCreature.spawnCreature(character, &p, heading, "Fighter");
        if (!c) continue;
        c->body.physObj.SetSide(side ? 2 : 1);
        g_robots.push_back(c);
        g_robotEnergy.push_back(CreatureGetEnergy(c));
    }
}

bool RobotAlive(Creature* c) {
    if (!g_creatMan) return false;
    for (Creature* k = g_creatMan->creatures.first; k; k = k->next)
        if (k == c) return true;
    return false;
}

void RaiseTraffic() {
    if (g_asked.vehicles < 0) return;
    for (s32 l = 0; l < VEH_LEVELS; ++l)
        if (VehicleLevel* v = TrafficLevelGet(l); v && v->count) {
            // The bag the manager draws from holds one of each record: the
            // level's records again until it holds as many as asked.
            for (u32 k = v->count; k < (u32)g_asked.vehicles && k < (u32)VEH_LEVEL_VEHICLES; ++k)
                v->vehicles[k] = v->vehicles[k % v->count];
            v->count = std::max<u32>(v->count, std::min<u32>((u32)g_asked.vehicles, VEH_LEVEL_VEHICLES));
            v->limit = (u32)g_asked.vehicles;
        }
    if (g_gameState.populationDensity < 1.0f) g_gameState.populationDensity = 1.0f;
    if (g_vehicleManager) g_vehicleManager->traffic.levelSeen = VehicleSet::LEVEL_SEEN_NONE;  // the next update fills the bag anew
}

// The vehicle module's slots: those holding a vehicle, those of them the
// traffic holds and those the robots' vehicle forms hold (made with each
// robot, kept while it lives), and the free ones that could take a traffic
// vehicle (the room of the smallest traffic record's type).
struct VehicleSlots {
    int used = 0, traffic = 0, forms = 0, freeForTraffic = 0;
};
VehicleSlots CountVehicleSlots() {
    VehicleSlots n;
    if (!g_vehiclesDD) return n;
    u32 need = 0;
    for (s32 l = 0; l < VEH_LEVELS; ++l)
        if (const VehicleLevel* v = TrafficLevelGet(l))
            for (u32 k = 0; k < v->count; ++k)
                if (v->vehicles[k]) {
                    const u32 t = VehiclesDDTypeNeed((u32)v->vehicles[k]->driveType);
                    if (t && (!need || t < need)) need = t;
                }
    for (u32 i = 0; i < g_vehiclesDD->slotCount; ++i) {
        const VehiclesDDSlot& slot = g_vehiclesDD->slots[i];
        if (slot.vehicle) {
            ++n.used;
            const PhysObj* o = slot.vehicle->GetPhysObj();
            n.forms += o && o->kind == PHYSOBJ_KIND_VEHICLE_FORM;
        } else if (need && slot.capacity >= need) ++n.freeForTraffic;
    }
    if (g_vehicleManager) {
        const VehicleSet& t = g_vehicleManager->traffic;
        for (u32 i = 0; i < t.activeCount; ++i) n.traffic += t.active[i] && t.active[i]->vehicleIndex != MANAGED_NONE;
    }
    return n;
}

int Traffic() {
    if (!g_vehicleManager) return 0;
    int n = 0;
    const VehicleSet& s = g_vehicleManager->traffic;
    for (u32 i = 0; i < s.activeCount; ++i) n += s.active[i] && s.active[i]->Alive();
    return n;
}

// Free slots onto footpath nodes, round the nodes in turn, a little apart.
void FillPedestrians() {
    Pedestrians* peds = g_pedestrians;
    if (!peds || !peds->pool || g_pedestrianNetwork.nodeCount == 0) return;
    for (PedCell& c : peds->grid) c.capacity = 255;
    int alive = 0;
    for (int i = 0; i < PED_POOL; ++i) alive += peds->pool[i].Alive();
    for (int i = 0; i < PED_POOL && alive < g_asked.pedestrians; ++i) {
        Pedestrian& p = peds->pool[i];
        if (p.Alive()) continue;
        const RouteNode* n = &g_pedestrianNetwork.nodes[(u32)i % g_pedestrianNetwork.nodeCount];
        const RouteSpline* s = g_pedestrianNetwork.Spline(n->spline);
        if (!s) continue;
        const f32 jitter = (f32)((i * 37) % 11) * 0.3f - 1.5f;
        const VuVec at(n->x + jitter, s->baseHeight + (f32)n->height * ROUTE_HEIGHT_UNIT, n->z - jitter);
        if (p.InitAtNode(peds->crowd, (s16)i, n, at, PED_WALK, 2, -1)) {
            peds->UpdateCell(&p);
            ++peds->aliveCount;
            ++alive;
        }
    }
}

// The particles the crowd's emitters hold (the chunks they took).
int ParticlesHeld() {
    int n = 0;
    for (VxParticleEmitter* e = g_vxParticleMem.started; e; e = e->nextStarted)
        if ((s32)e->type == g_particleType) n += e->capacity;
    return n;
}

int PedestriansAlive() {
    if (!g_pedestrians || !g_pedestrians->pool) return 0;
    int n = 0;
    for (int i = 0; i < PED_POOL; ++i) n += g_pedestrians->pool[i].Alive();
    return n;
}

// The emitters over the fight; one whose emitter ended starts again.
void KeepEmitters() {
    for (size_t i = 0; i < g_emitters.size(); ++i)
        if (g_emitters[i] == VX_PARTICLE_NO_HANDLE)
            VxParticleStart(&g_emitters[i], g_particleType, g_emitterCentre.x + (f32)(i % 5) * 3.0f - 6.0f,
                            g_emitterCentre.y + 3.0f + (f32)(i / 5), g_emitterCentre.z);
}

void StartParticles() {
    if (g_asked.particles <= 0 || VxParticleTypeCount >= VX_PARTICLE_MAX_TYPES) return;
    g_particleType = VxParticleTypeCount;
    VxParticleType* t = VxParticleTypeStorage(g_particleType);
    if (!t) return;
    *t = *VxParticleTemplate();
    std::snprintf(t->name, sizeof t->name, "CrowdLevel");
    t->particlesPerSecond = 500;
    t->life = 1.0f;
    t->particleCount = 500;
    t->cutOffRadius = 0.0f;
    t->variation = {0.5f, 0.5f, 0.5f};
    t->start = {0.25f, 0.25f, 0.25f};
    VxParticleTypes[g_particleType] = t;
    ++VxParticleTypeCount;
    g_emitters.assign((size_t)((g_asked.particles + 499) / 500), VX_PARTICLE_NO_HANDLE);
    KeepEmitters();
}

void Watch() {
    const double t0 = Now();
    Creature* player = g_gameState.player;
    if (g_gameState.frameCounter != 0 && player) {
        if (g_levelFrames++ == 0) {
            MakeRobots(player);
            RaiseTraffic();
            StartParticles();
            for (u8& on : g_thingTiming) on = 1;
        }
        for (size_t i = 0; i < g_robots.size(); ++i)
            if (g_robots[i] && RobotAlive(g_robots[i]) && CreatureGetEnergy(g_robots[i]) < g_robotEnergy[i])
                CreatureSetEnergyAllForms(g_robots[i], g_robotEnergy[i]);
        FillPedestrians();
        if (g_particleType >= 0) KeepEmitters();
        if (g_timing) {
            int robots = 0;
            for (Creature* c : g_robots) robots += RobotAlive(c);
            const int traffic = Traffic();
            g_robotsAliveMin = std::min(g_robotsAliveMin, robots);
            g_trafficMin = std::min(g_trafficMin, traffic), g_trafficMax = std::max(g_trafficMax, traffic);
            if (g_vehicleManager) g_trafficMade = std::max<int>(g_trafficMade, g_vehicleManager->traffic.activeCount);
            const VehicleSlots slots = CountVehicleSlots();
            g_slotsUsedMost = std::max(g_slotsUsedMost, slots.used);
            g_slotsOthersMost = std::max(g_slotsOthersMost, slots.used - slots.traffic);
            g_slotsFormsMost = std::max(g_slotsFormsMost, slots.forms);
            g_slotsFreeLeast = std::min(g_slotsFreeLeast, slots.freeForTraffic);
            g_pedsMin = std::min(g_pedsMin, PedestriansAlive());
            g_quadsSum += (double)(VxRing.index * VxRing.capacity + VxRing.used) / 6.0;
            g_heldSum += ParticlesHeld();
            ++g_observed;
        }
        g_timing = g_levelFrames > g_asked.warmFrames && g_levelFrames <= g_asked.warmFrames + g_asked.timedFrames;
    }
    g_watchMs += Now() - t0;
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[(size_t)std::min<double>((double)v.size() - 1, q * (double)(v.size() - 1) + 0.5)];
}

int g_shortfall = 0;

void Say() {
    double load = -1.0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = -1.0;
        std::fclose(f);
    }
    const int frames = (int)g_frameMs.size();
    std::printf("crowdlevel: robots %d asked, %d made, at least %d alive; traffic %d asked, %d made, %d..%d on the roads; "
                "pedestrians %d asked, at least %d alive; particles %d asked, %.0f held, %.0f quads a frame\n",
                g_asked.robots, (int)g_robots.size(), frames ? g_robotsAliveMin : 0, g_asked.vehicles, g_trafficMade,
                frames ? g_trafficMin : 0, g_trafficMax, g_asked.pedestrians, frames ? g_pedsMin : 0, g_asked.particles,
                g_observed ? g_heldSum / g_observed : 0.0, g_observed ? g_quadsSum / g_observed : 0.0);
    double mean = 0.0;
    for (double ms : g_frameMs) mean += ms / std::max(1, frames);
    std::printf("crowdlevel: %d frames timed after %d; frame median %.3f ms, mean %.3f ms, p10 %.3f, p90 %.3f; "
                "load average %.2f\n",
                frames, g_asked.warmFrames, Percentile(g_frameMs, 0.5), mean, Percentile(g_frameMs, 0.1),
                Percentile(g_frameMs, 0.9), load);
    std::vector<std::pair<double, std::string>> parts;
    for (const auto& [name, ms] : g_totalParts) parts.push_back({ms / std::max(1, frames), name});
    std::sort(parts.rbegin(), parts.rend());
    for (const auto& [ms, name] : parts)
        if (ms >= 0.0005)  // the passes that cost nothing said are left out
            std::printf("crowdlevel: %8.3f ms %5.1f%%  %s\n", ms, mean > 0.0 ? 100.0 * ms / mean : 0.0, name.c_str());
    // Short: a crowd that did not gather is not the level the figures name.
    g_shortfall = frames < g_asked.timedFrames || (int)g_robots.size() < g_asked.robots ||
                  (frames && g_robotsAliveMin < g_asked.robots) || (frames && g_pedsMin < g_asked.pedestrians);
    if (g_shortfall) std::printf("crowdlevel: the crowd fell short of what was asked\n");
    // The traffic's own placement (30 m apart, out of the camera's sight,
    // near the player while it fills) decides how many of the vehicles made
    // find a place on the level's roads; that is said, not failed.
    if (frames && g_asked.vehicles > 0 && g_trafficMax < g_asked.vehicles)
        std::printf("crowdlevel: the level's roads held %d of the %d traffic vehicles asked\n", g_trafficMax,
                    g_asked.vehicles);
    if (frames && g_vehiclesDD)
        std::printf("crowdlevel: the vehicle module's %u slots: at most %d in use, %d of them held by others than the "
                    "traffic (%d by vehicle forms); at least %d free that a traffic vehicle fits\n",
                    g_vehiclesDD->slotCount, g_slotsUsedMost, g_slotsOthersMost, g_slotsFormsMost,
                    g_slotsFreeLeast == 1 << 30 ? 0 : g_slotsFreeLeast);
    std::fflush(stdout);
    if (g_shortfall) std::_Exit(1);
}

void Setup() {
    g_engine = g_shellEngine;
    ShellEngineHooks e = g_engine;
    e.frameBegin = FrameBegin;
    e.frameEnd = FrameEnd;
    ShellSetEngineHooks(&e);

    g_render = g_shellRender;
    ShellRenderHooks r = g_render;
    r.timeBarStart = BarStart;
    r.timeBarStop = BarStop;
    r.postProcess = [](u32 paused) { Timed("post effects", [&] { if (g_render.postProcess) g_render.postProcess(paused); }); };
    r.sceneUpdate = [](VxScene* s, f32 t) { Timed("world scenes", [&] { if (g_render.sceneUpdate) g_render.sceneUpdate(s, t); }); };
    r.visibilityUpdate = [](VxScene* s) {
        Timed("world scenes", [&] { if (g_render.visibilityUpdate) g_render.visibilityUpdate(s); });
    };
    r.sceneDraw = [](VxScene* s) { Timed("world scenes", [&] { if (g_render.sceneDraw) g_render.sceneDraw(s); }); };
    ShellSetRenderHooks(&r);

    g_fx = g_shellFx;
    ShellFxHooks f = g_fx;
    f.particleFrame = [](u32 paused) {
        Timed("particles (update, quads, effects)", [&] { if (g_fx.particleFrame) g_fx.particleFrame(paused); });
    };
    f.particleRenderPass = [](int a, int b) {
        Timed("particles (update, quads, effects)", [&] { if (g_fx.particleRenderPass) g_fx.particleRenderPass(a, b); });
    };
    f.particleEffectsPass = [] {
        Timed("particles (update, quads, effects)", [&] { if (g_fx.particleEffectsPass) g_fx.particleEffectsPass(); });
    };
    ShellSetFxHooks(&f);

    g_hud = g_shellHud;
    ShellHudHooks h = g_hud;
    h.draw = [] { Timed("HUD draw", [] { if (g_hud.draw) g_hud.draw(); }); };
    ShellSetHudHooks(&h);

    g_gui = g_shellGui;
    ShellGuiHooks g = g_gui;
    g.draw = [] { Timed("GUI draw", [] { if (g_gui.draw) g_gui.draw(); }); };
    ShellSetGuiHooks(&g);

    g_level = g_shellLevel;
    ShellLevelHooks l = g_level;
    l.levelDataSetPath = RaiseCreaturePool;
    ShellSetLevelHooks(&l);
}

}  // namespace

int CrowdLevelMain(int argc, char** argv, const CrowdLevelAsked& asked) {
    g_asked = asked;
    const std::string frames = std::to_string(asked.warmFrames + asked.timedFrames + 2);
    setenv("BRINDLEMARK_HEADLESS_FRAMES", frames.c_str(), 1);
    // An empty key script: the clock runs on the nominal frame period.
    setenv("BRINDLEMARK_HEADLESS_KEYS", "", 1);
    return PlayRunMainWithSetup(argc, argv, Setup, Watch, Say);
}
