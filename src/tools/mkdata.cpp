// The sample data folder (see mkdata.h). Everything is made in memory first
// and sorted by name, so the bytes and the order of writing never depend on
// the machine or the run.
#include "tools/mkdata.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "ai/aiwriter.h"
#include "game/shell/configwriter.h"
#include "game/shell/initreewriter.h"
#include "game/shell/splinewriter.h"
#include "game/shell/vfxremapwriter.h"
#include "game/fx/cutdesc.h"
#include "game/fx/cutwriter.h"
#include "game/fx/vfxscript.h"
#include "game/vehicles/base/ddrivetype.h"
#include "game/vehicles/base/routewriter.h"
#include "game/vehicles/base/vehconfigwriter.h"
#include "game/world/records/partformat.h"
#include "game/world/managers/buildingfx.h"
#include "game/world/managers/projectileman.h"
#include "game/world/records/buildfxfile.h"
#include "game/world/records/physobjtypenames.h"
#include "game/world/records/physobjtypewriter.h"
#include "game/world/records/effectids.h"
#include "game/world/records/projectiledefs.h"
#include "game/world/records/weaponcfgwriter.h"
#include "gameapi/gui/guiscriptwriter.h"
#include "gameapi/particle/parlist.h"
#include "gameapi/particle/parwriter.h"
#include "gameapi/particle/vxparticlecore.h"
#include "gameapi/rtl/rtllightset.h"
#include "gameapi/rtl/rtlwriter.h"
#include "pc/wavwriter.h"
#include "platform/os/osfile.h"
#include "testsupport/pakwriter.h"
#include "tools/mkanims.h"
#include "tools/mkcar.h"
#include "tools/mkchars.h"
#include "tools/mkextras.h"
#include "tools/mkpeds.h"
#include "tools/mkmission.h"
#include "tools/mkfont.h"
#include "vx2api/shaderbuilder/shadermaterial.h"
#include "gameapi/rigosdk/engine/rigoscenewrite.h"
#include "vx2api/vx3d/pc/vxddswriter.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/vxdisplayclip.h"
#include "vx2api/vx3d/vxscenewriter.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxcore/vxstr.h"

namespace mkdata {

namespace {

using Bytes = std::vector<u8>;

Bytes FromText(const std::string& text) { return Bytes(text.begin(), text.end()); }

bool ReadSource(const std::string& path, Bytes* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::string LevelFolder() {
    std::string folder = kLevelPath;
    std::replace(folder.begin(), folder.end(), '\\', '/');
    return folder;
}

// ------------------------------------------------------------ configuration

// The main configuration: the frontend level the game starts on, the sample
// level, and the story levels the frontend offers (each faction's first
// level stands on the sample's data), grouped into the two factions' sets.
void SampleLevelBlock(ConfigTextWriter* w, const char* name, const char* faction, const char* unlockedBy) {
    // Only the sample's lights level has the junction's traffic lights: the
    // other levels keep the play and the frames their recorded input and
    // their draw counts were made on.
    const bool junction = std::strcmp(name, kLightsLevel) == 0;
    w->Begin({"LEVEL", name})
        .Line({"PATH", junction ? kLightsPath : kLevelPath})
        .Line(junction ? std::vector<std::string>{"SCENE", kSceneName, kJunctionScene}
                       : std::vector<std::string>{"SCENE", kSceneName})
        .Line({"DEFAULTSCENE", kSceneName})
        // The reader puts the first number in the colour word's low byte.
        .Line({"BACKGROUNDCOLOUR", std::to_string(kSkyColour & 0xFF), std::to_string((kSkyColour >> 8) & 0xFF),
               std::to_string((kSkyColour >> 16) & 0xFF), std::to_string(kSkyColour >> 24)})
        .Line({"BUILDINGDRAWRANGE", "400"})
        .Line({"DRAWRANGESCALE", "1"})
        // The sun tilted 45 degrees from overhead, so that the buildings'
        // shadows fall across the street the start camera looks down.
        .Line({"SHADOWDIR", "0", "315"})
        .Line({"LEVELTYPE", faction});
    if (unlockedBy) w->Line({"UNLOCKEDBY", "LEVEL", unlockedBy});
    // The player's robot, which the creature manager makes at the start.
    w->Line({"STARTCHAR", kPlayerCharacter}).Line({"CREATURE", kPlayerCharacter});
    // The robot the level's mission spawns.
    w->Line({"CREATURE", kEnemyCharacter});
    // The crowd: one civilian character, walking the footpaths from just
    // beyond 45 m of the camera: the start camera sees the loop's far side
    // come round within that, and the robot walking into the plaza
    // scatters them.
    w->Line({"CREATURE", kPedestrianCharacter})
        .Line({"EXTRATHING", "Pedestrians", "0"})
        .Line({"SETPEDDRAWDIST", "45"})
        .Line({"PEDPERCENTAGE", "Civvy", "100"});
    // The level's modules: the standard managers, and the plainest level
    // module, which reads the level's data files at its load.
    w->Line({"EXTRATHING", "Standard", "0"})
        .Line({"EXTRATHING", "LevelTranquility", "0"})
        .Line({"EXTRATHING", "PhysMan", "0"})
        // What destroyed building sections show.
        .Line({"EXTRATHING", "BuildingFXMan", "0"})
        // The traffic lights of the level's road network.
        .Line({"EXTRATHING", "FlowManager", "0"})
        // The HUD's level modules: targets, bars over things, the radar and
        // markers on world points.
        .Line({"EXTRATHING", "TargetManager", "0"})
        .Line({"EXTRATHING", "StatMan", "0"})
        .Line({"EXTRATHING", "RadarManager", "0"})
        .Line({"EXTRATHING", "Draw3Dto2DManager", "0"})
        // The level's opening cut-scene, loaded with the level.
        .Line({"NUMCUTSCENES", "1"})
        .Line({"CUTSCENE", kIntroCutScene, "none", std::string(kIntroCutScene) + ".cu2", "load"})
        .End("ENDLEVEL");
    w->Blank();
}

// What hurts on the sample level: the collision levels by closing speed, an
// explosion for the props that blow up and the plain bullet.
void WeaponBlocks(ConfigTextWriter* w) {
    w->Blank().Comment("impacts, explosions and projectiles");
    const struct {
        u32 type;
        f32 damage, velocity;
    } impacts[] = {{IMPACT_COLLISION_MIN, 2.0f, 6.0f},  {IMPACT_COLLISION_MED, 6.0f, 12.0f},
                   {IMPACT_COLLISION_MAX, 15.0f, 20.0f}, {IMPACT_EXPLOSION_MED, 25.0f, 0.0f},
                   {IMPACT_PROJECTILE_MIN, 5.0f, 0.0f}};
    for (const auto& i : impacts) {
        ImpactDef d{};
        d.type = i.type;
        d.damage = i.damage;
        d.impactVelocity = i.velocity;
        d.hitParam = CANTAKEHITPARAM_PHYSICS;
        ImpactBlockWrite(w, i.type, d);
    }
    // The robot's fists: the three levels of a blow and of the combo's
    // blows, a stronger level knocking the one hit further back.
    for (u32 t = IMPACT_MELEENORMAL_MIN; t <= IMPACT_MELEECOMBO_MAX; ++t) {
        const u32 level = (t - IMPACT_MELEENORMAL_MIN) % 3;
        ImpactDef d{};
        d.type = t;
        d.damage = 40.0f + 30.0f * (f32)level;
        d.hitParam = CANTAKEHITPARAM_MELEE;
        d.recoilType = level == 2 ? RECOILTYPE_STEPBACK : RECOILTYPE_LIGHTWOBBLE;
        ImpactBlockWrite(w, t, d);
    }
    ExplosionDefsReset();
    ExplosionDef blast = *GetExplosionDef(EFX_GENERIC_MED);
    blast.radius = 4.0f;
    blast.force = 6000.0f;
    blast.impactType = IMPACT_EXPLOSION_MED;
    blast.shakeTime = 0.5f;
    blast.shakeAmplitude = 1.0f;
    blast.shakeFrequency = 20.0f;
    blast.sound = SfxFind("SFX_EXPLOSION2");
    ExplosionBlockWrite(w, EFX_GENERIC_MED, blast);
    // A wrecked car's explosion, which hurts what stands beside it.
    ExplosionDef car = *GetExplosionDef(EFX_GENERIC_CAR);
    car.radius = 6.0f;
    car.force = 8000.0f;
    car.impactType = IMPACT_EXPLOSION_MED;
    ExplosionBlockWrite(w, EFX_GENERIC_CAR, car);
    ProjectileDefsClear();
    ProjectileDef bullet = *GetProjectileDef(PROJ_BULLET);
    bullet.minSpeedValue = 120.0f;
    bullet.range = 200.0f;
    bullet.flags = PROJ_FLAG_DETONATE_ON_IMPACT;
    bullet.explosion = EFX_BULLET;
    ProjectileBlockWrite(w, PROJ_BULLET, bullet);
    // The flying forms' guns and missiles: a faster round that carries
    // further, and a slower missile that bursts as the robots' blasts do.
    ProjectileDef round = bullet;
    round.minSpeedValue = 250.0f;
    round.range = 400.0f;
    ProjectileBlockWrite(w, PROJ_F22_BULLET, round);
    ProjectileDef missile = bullet;
    missile.minSpeedValue = 80.0f;
    missile.range = 400.0f;
    missile.explosion = EFX_GENERIC_MED;
    ProjectileBlockWrite(w, PROJ_HELI_MISSILE, missile);
    // A grenade thrown as a physics object (a physics shot): lobbed ahead
    // and up along its launch, set off two seconds after its life ends.
    ProjectileDef grenade{};
    grenade.flags = PROJ_FLAG_PHYSICS;
    grenade.physObjType = PROJECTILE_PHYSICS_TYPE;
    grenade.launchDirection = VuVec(0.0f, 4.0f, 20.0f);
    grenade.life = 2.0f;
    grenade.detonateTime = 2.0f;
    grenade.sound = SFX_NONE;
    grenade.explosion = EXPLOSION_TYPE_NONE;
    grenade.trail = TRAIL_TYPE_NONE;
    ProjectileBlockWrite(w, PROJ_GRENADE, grenade);
    // The mortar: a shell that climbs for its second and then calls down a
    // falling mortar onto its aim, which falls under its own step and bursts
    // where it strikes, or where its fall time runs out.
    ProjectileDef shell = grenade;
    shell.flags = PROJ_FLAG_EXPLODE_WHEN_DEAD;
    shell.physObjType = 0;
    shell.launchDirection = VuVec(0.0f, 0.0f, 0.0f);
    shell.life = shell.detonateTime = 0.0f;
    ProjectileBlockWrite(w, PROJ_MORTAR_SHELL, shell);
    ProjectileDef falling = shell;
    falling.flags = PROJ_FLAG_MORTAR | PROJ_FLAG_EXPLODE_WHEN_DEAD | PROJ_FLAG_DETONATE_ON_IMPACT;
    ProjectileBlockWrite(w, PROJ_FALLING_MORTAR, falling);
    ProjectileDefsClear();
}

// The opening cut-scene: three seconds at 30 frames a second, a fixed view
// over the plaza, then a cut to a camera that rises and sweeps along it, a
// sweep sound from the start (the loader keeps its sample resident).
Bytes IntroCutScene() {
    cutwriter::Description d;
    d.frameCount = 91.0f;
    d.hasCamera = true;
    VuMtx fixed = VxMtxIdentity;
    fixed.m[12] = 0.0f, fixed.m[13] = 6.0f, fixed.m[14] = -30.0f;
    d.cameras = {cutwriter::Camera{fixed, 0, 0}, cutwriter::Camera{VxMtxIdentity, 1, 0}};
    d.firstCamera = 0;
    d.cameraAnim = cutwriter::ChannelSet({{{-20.0f, 20.0f}, {4.0f, 12.0f}, {25.0f, 20.0f}, {0.2f}, {0.0f, 0.6f}, {0.0f}}}, 91,
                                         {VX_ANIM_HAS_ROTATION});
    d.cuts = {{30.0f}, {1}};
    cutwriter::Effect sweep;
    sweep.matrix = fixed;
    sweep.flags = CUT_EFFECT_ACTIVE;
    sweep.amount = 1.0f;
    sweep.resource = 0;
    d.effects = {sweep};
    d.resources = {{kIntroSound, CUT_RES_SOUND}};
    d.hasBounds = true;
    const f32 bounds[6] = {-40.0f, 0.0f, -40.0f, 40.0f, 20.0f, 40.0f};
    for (int i = 0; i < 6; ++i) d.bounds[i] = bounds[i];
    return cutwriter::Write(d);
}

std::string MainConfig() {
    ConfigTextWriter w;
    w.Comment("Brindlemark sample data: made by brindlemark-mkdata, do not edit");
    w.Blank();
    // Before the levels: a level's CREATURE line names a defined character.
    w.Comment("the player's robot");
    // A definition's block goes in line by line.
    auto block = [&w](const std::string& text) {
        for (size_t at = 0, end; at < text.size(); at = end + 1) {
            end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            w.Raw(std::string_view(text).substr(at, end - at));
        }
        w.Blank();
    };
    block(PlayerCharacterBlock(kPlayerCharacter));
    w.Comment("the model the player's robot changes form on");
    block(TransformModelBlock(kPlayerCharacter));
    w.Comment("the model of the player robot's car");
    block(CarModelBlock(kPlayerCharacter));
    w.Comment("the mission's enemy robot");
    block(EnemyCharacterBlock());
    w.Comment("the crowd's civilian");
    block(PedestrianCharacterBlock(kPedestrianCharacter));

    // The frontend: its cube scene, the level manager (its lights and clear
    // colour) and the start screen, which opens the press-start page.
    w.Begin({"LEVEL", kFrontEndLevel})
        .Line({"PATH", kFrontEndPath})
        .Line({"SCENE", kFrontEndScene})
        .Line({"DEFAULTSCENE", kFrontEndScene})
        .Line({"BACKGROUNDCOLOUR", "16", "20", "36", "128"})
        .Line({"IGNORESOAK"})
        .Line({"EXTRATHING", "LevelManager", "0"})
        .Line({"EXTRATHING", "StartScreen", "0"})
        // The cube's page turn, loaded with the frontend.
        .Line({"NUMCUTSCENES", "1"})
        .Line({"CUTSCENE", kCubeTurnCutScene, "none", std::string(kCubeTurnCutScene) + ".cu2", "load"})
        .End("ENDLEVEL");
    w.Blank();
    SampleLevelBlock(&w, kLevelName, "LUMARI", kFirstLevelA);
    SampleLevelBlock(&w, kLightsLevel, "LUMARI", nullptr);
    SampleLevelBlock(&w, kFirstLevelA, "LUMARI", nullptr);
    SampleLevelBlock(&w, kFirstLevelB, "MORVAI", nullptr);
    // The frontend stays reachable by index (a level's exit asks for it).
    w.Begin({"LEVELSAVAIL", "Sample"})
        .Line({"LEVEL", kFrontEndLevel, "0"})
        // The lights level is started by name, in no faction's set.
        .Line({"LEVEL", kLightsLevel, "0"})
        .Line({"LEVELSET", "LumariStory"})
        .Line({"LEVEL", kFirstLevelA, "0"})
        .Line({"LEVEL", kLevelName, "0"})
        .Line({"LEVELSET", "MorvaiStory"})
        .Line({"LEVEL", kFirstLevelB, "0"})
        .Line({"DEFAULT", kFrontEndLevel})
        .End("ENDLEVELSAVAIL");
    WeaponBlocks(&w);
    return w.Text();
}

// ------------------------------------------------------------ level data

// The level's own tuning: a GABI table of three levels and the score of a
// destroyed building.
std::string LevelLocal() {
    ConfigTextWriter w;
    w.Comment("the sample level's own settings");
    w.Begin({"GABILEVELS"}).Line({"SCORERANGE", "1000"});
    const char* const hotZone[] = {"40", "60", "80"};
    for (int n = 1; n <= 3; ++n)
        w.Begin({"LEVEL", std::to_string(n)})
            .Line({"CLAMPEDSCORE", std::to_string(n) + "00"})
            .Line({"TRAFFICLEVEL", std::to_string(n)})
            .Line({"RESPONSELEVEL", std::to_string(n)})
            .Line({"HOTZONERADIUS", hotZone[n - 1]})
            .End("ENDLEVEL");
    w.End("ENDGABILEVELS");
    w.Begin({"ScorePoints", "BUILDINGS"}).Line({"Destroy", "250"}).End("EndScorePoints");
    // The square the route networks' search grid covers.
    w.Line({"WorldRoadNetworkSize", std::to_string((int)kRoadWorldSize)});
    // The level's vehicles: a police patrol round the plaza's spline, which
    // runs its physics only when the player walks up to it, and one taxi of
    // traffic on the roads, placed out of the camera's sight.
    PatrolConfig beat;
    std::snprintf(beat.name, sizeof beat.name, "PlazaBeat");
    std::snprintf(beat.spline, sizeof beat.spline, "PatrolLoop");
    beat.driveType = DDRIVETYPE_POLICECAR;
    beat.maxVelocity = 15.0f;
    beat.physicsRange = 12.0f;
    beat.chase.rangeOn = 8;
    beat.chase.rangeOff = 30;
    PatrolBlockWrite(&w, beat);
    VehicleConfig taxi;
    std::snprintf(taxi.name, sizeof taxi.name, "Taxi");
    taxi.driveType = DDRIVETYPE_TAXI;
    taxi.maxVelocity = 25.0f;
    taxi.spawnRangeMin = 20.0f;
    taxi.spawnRangeMax = 120.0f;
    taxi.physicsRange = 30.0f;
    VehicleLevelBlockWrite(&w, VEH_TABLE_TRAFFIC, 1, 1, {{taxi, 1}});
    // The player's car draws this wheel at each of its wheels.
    ObjectSkinBlockWrite(&w, kCarWheelSkin, {{kCarWheelObject, 0.0f}});
    // The police car's and the taxi's bodies and their common wheel.
    for (const TrafficCarLook& car : kTrafficCars) ObjectSkinBlockWrite(&w, car.skin, {{car.object, 0.0f}});
    ObjectSkinBlockWrite(&w, kTrafficWheelSkin, {{kTrafficWheelObject, 0.0f}});
    return w.Text();
}

// The marked props are physics objects: a crate and a barrel, their models
// the scene's "prop_red" and "prop_blue" (2 x 2 x 2, centred on their
// origin), each placed once by a point list named after its model (its
// centre, then the ends of its X, Y and Z axes) in one area of radius 30
// ("AREA_400") around the plaza. The lists are the scene's own: the areas
// are worked out as the level's modules are made, before "\Spline.dat" is
// read.
struct PlacedProp {
    const char* model;
    u32 type;
    VxVec centre;
};
const PlacedProp kPlacedProps[] = {
    {"prop_red", PHYSOBJ_TYPE_CRATE, {-6.0f, 1.0f, 20.0f}},
    {"prop_blue", PHYSOBJ_TYPE_BARREL, {6.0f, 1.0f, 20.0f}},
};
constexpr f32 kPropHalf = 1.0f;

// The traffic lights' poles at the roads' T-junction: the global type the
// junctions look for, each pole placed once by a point list named after its
// model, its forward axis (Z) turned against the approach it serves (the
// east road from the south, from the north, and the spur from the east), in
// an area of radius 15 ("AREA_200") round the junction.
constexpr u32 kLightPoleType = 19;
constexpr const char* kLightPoleModel = "light_pole";
constexpr VxVec kLightPoleHalf = {0.15f, 2.0f, 0.15f};
const struct {
    VxVec centre, forward;
} kLightPoles[] = {
    {{25.0f, 2.0f, 14.0f}, {0.0f, 0.0f, -1.0f}},
    {{25.0f, 2.0f, 26.0f}, {0.0f, 0.0f, 1.0f}},
    {{37.0f, 2.0f, 26.0f}, {1.0f, 0.0f, 0.0f}},
};
constexpr VxVec kJunctionAreaCentre = {33.0f, 0.0f, 20.0f};
// The physics shots' thrown object (the grenade's): a small ball of a box.
constexpr const char* kPhysicsShotModel = "shot_ball";
constexpr f32 kPhysicsShotHalf = 0.25f;

// A type whose model is a box: its size, mass and energy.
PhysObjTypeSpec BoxType(u32 type, const char* model, VxVec half, f32 mass, f32 energy) {
    return PhysObjTypeSpec(type, model)
        .Number("SizeX", 2 * half.x)
        .Number("SizeY", 2 * half.y)
        .Number("SizeZ", 2 * half.z)
        .Number("Mass", mass)
        .Number("Energy", energy);
}

std::string PhysObjTypes() {
    std::vector<PhysObjTypeSpec> types;
    constexpr const char* kHollow = "SFX_IMPACT_OBJECT_MED_METAL_HOLLOW_HARD";
    for (const PlacedProp& p : kPlacedProps)
        types.push_back(BoxType(p.type, p.model, {kPropHalf, kPropHalf, kPropHalf}, 60.0f, 100.0f)
                            .Number("PinRelease", 0.25f)
                            .Text("SFX_Impact", kHollow));
    types.push_back(BoxType(kLightPoleType, kLightPoleModel, kLightPoleHalf, 200.0f, 400.0f)
                        .Number("PinRelease", 0.5f)
                        .Text("SFX_Impact", kHollow));
    const VxVec ball = {kPhysicsShotHalf, kPhysicsShotHalf, kPhysicsShotHalf};
    types.push_back(BoxType(PROJECTILE_PHYSICS_TYPE, kPhysicsShotModel, ball, 5.0f, 10.0f)
                        .Number("NoPlacement", 1.0f)
                        .Number("IncreaseNumObj", 4.0f));
    return PhysObjTypesText(types);
}

// The route networks: points 10 apart along straight runs.
std::vector<VxVec> Run(f32 x0, f32 z0, f32 x1, f32 z1) {
    const int steps = (int)(std::max(std::fabs(x1 - x0), std::fabs(z1 - z0)) / 10.0f);
    return RouteWriterLine(x0, z0, x1, z1, steps + 1);
}

// The roads: a loop round the play area (south, east, north and west, each
// road's last point linked to the next one's first), and a spur leaving the
// east road at a T-junction at (30, 20) for (70, 20), turning there and
// coming back to the junction. The junction's lights switch the turn into
// the spur and the spur's way back onto the loop.
RouteWriterFile Roads() {
    RouteWriterFile f;
    auto road = [&](const std::vector<VxVec>& points) { f.splines.push_back(RouteWriterRoad(points, 3.0f, 1.5f)); };
    road(Run(-30, 0, 30, 0));
    road(Run(30, 0, 30, 50));
    road(Run(30, 50, -30, 50));
    road(Run(-30, 50, -30, 0));
    road(Run(30, 20, 70, 20));
    road(Run(70, 20, 30, 20));
    for (u16 k = 0; k < 4; ++k) RouteWriterAddLink(&f.splines[k], (u16)(f.splines[k].points.size() - 1), (u16)((k + 1) % 4), 0);
    RouteWriterAddLink(&f.splines[1], 2, 4, 0);   // the turn into the spur
    RouteWriterAddLink(&f.splines[4], 4, 5, 0);   // turning at its end
    RouteWriterAddLink(&f.splines[5], 4, 1, 2);   // back onto the loop, going north
    const u16 spawn[][2] = {{0, 3}, {2, 3}, {4, 2}};
    for (const auto& at : spawn) {
        RouteNode n;
        n.x = f.splines[at[0]].points[at[1]].x;
        n.z = f.splines[at[0]].points[at[1]].z;
        n.spline = at[0];
        n.point = at[1];
        f.nodes.push_back(n);
    }
    RouteWriterJunction j;
    j.kind = JUNCTION_T;
    j.entries[0] = {1, 1};  // the east road's second link: the turn into the spur
    j.entries[1] = {5, 0};
    j.approachPoints[0] = {30, 0, 10};
    j.approachPoints[1] = {30, 0, 30};
    j.approachPoints[2] = {40, 0, 20};
    j.approachDirections[0] = {0, 0, 1};
    j.approachDirections[1] = {0, 0, -1};
    j.approachDirections[2] = {-1, 0, 0};
    f.junctions.push_back(j);
    return f;
}

// The footpaths: a loop inside the roads, and a path from its north side
// across the north road that ends there.
RouteWriterFile Footpaths() {
    RouteWriterFile f;
    std::vector<VxVec> loop;
    for (const auto& side : {Run(-20, 10, 20, 10), Run(20, 10, 20, 40), Run(20, 40, -20, 40), Run(-20, 40, -20, 10)})
        loop.insert(loop.end(), side.begin(), side.end() - 1);
    f.splines.push_back(RouteWriterPolyline(loop, true));
    f.splines.push_back(RouteWriterPolyline(Run(0, 40, 0, 70), false));
    f.splines[1].terminal = true;
    RouteWriterAddLink(&f.splines[0], 9, 1, 0);  // (0, 40)
    for (u16 i : {0, 4, 11}) {
        RouteNode n;
        n.x = loop[i].x;
        n.z = loop[i].z;
        n.spline = 0;
        n.point = i;
        f.nodes.push_back(n);
    }
    return f;
}

// Point lists of the level: the camera's path, a patrol loop, the
// mission's and the world's edge with the place a player who went over it
// comes back to.
std::vector<SplineWriterEntry> Splines() {
    std::vector<SplineWriterEntry> lists = {
        {"CameraPath", {{0.0f, 6.0f, -18.0f}, {0.0f, 6.0f, -10.0f}, {0.0f, 5.0f, 0.0f}}},
        {"PatrolLoop",
         {{-20.0f, 0.0f, 10.0f}, {20.0f, 0.0f, 10.0f}, {20.0f, 0.0f, 40.0f}, {-20.0f, 0.0f, 40.0f}}},
    };
    for (SplineWriterEntry& e : MissionSplines()) lists.push_back(std::move(e));
    for (SplineWriterEntry& e : WorldEdgeLists()) lists.push_back(std::move(e));
    return lists;
}

// Placements keep their positions and scales in tenths of a unit. The
// player starts at "StartPos", the START option's default locator.
std::string Placements() {
    IniTextWriter w;
    w.Comment("where things start in the sample level").Begin("Placements");
    struct P {
        const char* tag;
        f32 x, y, z, rotY;
    };
    const P places[] = {
        {kStartPlacement, kStartAt.x, kStartAt.y, kStartAt.z, 0}, {"PropRed", -6, 0, 20, 0}, {"PropBlue", 6, 0, 20, 128}};
    constexpr f32 kTenths = 10.0f;
    for (const P& p : places)
        w.Begin("Placement")
            .Value("TagString", p.tag)
            .Value("PosX", p.x * kTenths)
            .Value("PosY", p.y * kTenths)
            .Value("PosZ", p.z * kTenths)
            .Value("Scale", kTenths)
            .Value("RotY", p.rotY)
            .End();

    // The mission's rings: the offer and the exit.
    const P rings[] = {{kMissionRing, kMissionRingX, 0, kMissionRingZ, 0}, {kExitRing, kExitRingX, 0, kExitRingZ, 0}};
    for (const P& p : rings)
        w.Begin("Placement")
            .Value("TagString", p.tag)
            .Value("PosX", p.x * kTenths)
            .Value("PosZ", p.z * kTenths)
            .Value("Scale", kTenths)
            .End();
    w.End();
    return w.Text();
}

std::string Triggers() {
    IniTextWriter w;
    w.Comment("trigger volumes of the sample level").Begin("Triggers");
    w.Begin("Trigger")
        .Value("TagString", "Plaza")
        .Value("Type", 1.0f)
        .Value("ActivatorCount", 1.0f)
        .Value("Layers", 1.0f)
        .Value("PosZ", 20.0f)
        .Value("Radius", 8.0f)
        .End();
    w.Begin("Trigger")
        .Value("TagString", "Patrol")
        .Value("Type", 0.0f)
        .Value("ActivatorCount", 1.0f)
        .Value("Layers", 1.0f)
        .Value("PosZ", 40.0f)
        .Value("BoxSizeX", 10.0f)
        .Value("BoxSizeY", 4.0f)
        .Value("BoxSizeZ", 10.0f)
        .End();
    w.End();
    return w.Text();
}

std::string Speech() {
    IniTextWriter w;
    w.Begin("Level").Begin("Speech").Value("Tag", "welcome").Value("Text", "SAMPLE_WELCOME").Value("ActiveTime", 3.0f).End();
    // Said once the mission's enemy is beaten.
    w.Begin("Speech").Value("Tag", "exit").Value("Text", "SAMPLE_EXIT").Value("ActiveTime", 4.0f).End().End();
    return w.Text();
}

// The level's lights: an ambient fill, a sun that casts shadows, two coloured
// point lights at the marked props, and one spherical fog zone over the
// whole level.
constexpr f32 kLevelLightReach = 500.0f;

RtlLightSet LightSet() {
    RtlLightSet s;
    std::memset(&s, 0, sizeof s);
    s.version = RTL_VERSION;
    auto light = [](RtlLight* l, u8 type, VxVec position, VxVec colour, f32 radius) {
        l->type = type;
        l->position = position;
        l->colour = colour;
        l->lowColour = colour;
        l->falloffStart = radius * 0.5f;
        l->radius = radius;
        l->multiplier = 1.0f;
        l->assocMask = 0xFFFF;
        l->firstAlternate = RTL_NO_LINK;
        l->parent = RTL_NO_LINK;
    };
    // The ambient fill and the sun reach only as far as their radius, like
    // every light the search weighs by distance: theirs spans the level.
    light(&s.lights[0], RTL_AMBIENT, {0, 0, 20}, {0.35f, 0.35f, 0.4f}, kLevelLightReach);
    light(&s.lights[1], RTL_DIRECTIONAL, {0, 50, 20}, {0.9f, 0.85f, 0.7f}, kLevelLightReach);
    s.lights[1].direction = {-0.4f, -0.8f, 0.45f};
    s.lights[1].flags = RTL_FLAG_SHADOW | RTL_FLAG_SPECULAR;
    light(&s.lights[2], RTL_POINT, {-6, 3, 20}, {1.0f, 0.3f, 0.2f}, 12.0f);
    light(&s.lights[3], RTL_POINT, {6, 3, 20}, {0.2f, 0.4f, 1.0f}, 12.0f);
    RtlFogZone& f = s.fogZones[0];
    f.zoneType = RTL_FOG_SPHERICAL;
    f.centre = {0, 0, 20};
    f.radius = 500.0f;
    // Seen from the loading screen's camera (at (0, 0, -4), looking along
    // +Z) the marked props stand 23 units away, before the fog starts; the
    // brick and concrete fronts (34 and 38) take a little of it, the tower
    // (64) about two fifths, whatever lies beyond 110 all of it.
    f.fogStart = 30.0f;
    f.fogEnd = 110.0f;
    f.fogStart2 = 30.0f;
    f.fogEnd2 = 110.0f;
    f.fogColour[0] = kSkyColour & 0xFF;
    f.fogColour[1] = (kSkyColour >> 8) & 0xFF;
    f.fogColour[2] = (kSkyColour >> 16) & 0xFF;
    f.fogDensity = 128;  // the most fog: far surfaces take its colour
    f.density = 0.01f;
    return s;
}

// ------------------------------------------------------------ textures

// A small deterministic noise: a hash of the texel's place.
u32 Noise(u32 x, u32 y, u32 seed) {
    u32 h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

u32 Argb(u32 r, u32 g, u32 b) { return 0xFF000000u | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u); }

using Painter = u32 (*)(u32 x, u32 y);

u32 Grass(u32 x, u32 y) {
    const u32 n = Noise(x, y, 1) & 31;
    const bool tile = ((x / 16) + (y / 16)) & 1;
    return Argb(60 + n, (tile ? 120 : 105) + n, 40 + n / 2);
}
u32 Brick(u32 x, u32 y) {
    const u32 row = y / 8, offset = (row & 1) ? 8 : 0;
    const bool mortar = (y % 8) == 0 || ((x + offset) % 16) == 0;
    const u32 n = Noise(x, y, 2) & 15;
    return mortar ? Argb(190 + n, 185 + n, 175 + n) : Argb(150 + n, 60 + n, 45 + n);
}
u32 Concrete(u32 x, u32 y) {
    const u32 n = Noise(x, y, 3) & 31;
    const bool seam = (x % 32) == 0 || (y % 32) == 0;
    return seam ? Argb(90, 90, 95) : Argb(150 + n, 150 + n, 155 + n);
}
u32 Roof(u32 x, u32 y) {
    const u32 n = Noise(x, y, 4) & 15;
    return ((y % 8) < 2) ? Argb(60, 40, 35) : Argb(110 + n + x % 4, 55 + n, 45);
}
u32 Window(u32 x, u32 y) {
    const bool frame = (x % 32) < 3 || (y % 32) < 3;
    const u32 n = Noise(x / 4, y / 4, 5) & 63;
    return frame ? Argb(40, 40, 45) : Argb(70 + n / 2, 110 + n / 2, 160 + n);
}
u32 PropRed(u32 x, u32 y) { return ((x / 8 + y / 8) & 1) ? Argb(230, 30, 30) : Argb(200, 20, 20); }
u32 PropBlue(u32 x, u32 y) { return ((x / 8 + y / 8) & 1) ? Argb(30, 60, 235) : Argb(20, 40, 200); }
constexpr u32 kTextureSize = 64;
// A spot's alpha: full in the middle, fading out to the texture's edge circle.
u32 SpotAlpha(u32 x, u32 y) {
    const s32 dx = (s32)x * 2 - (s32)kTextureSize + 1, dy = (s32)y * 2 - (s32)kTextureSize + 1;
    const s32 r2 = dx * dx + dy * dy, edge = (s32)(kTextureSize * kTextureSize);
    return r2 >= edge ? 0u : (u32)(255 * (edge - r2) / edge);
}
// The creatures' ground blob: a black spot the blob's grey tints.
u32 ShadowSpot(u32 x, u32 y) { return SpotAlpha(x, y) << 24; }
struct TextureRecipe {
    const char* name;
    Painter paint;
};
const TextureRecipe kTextures[] = {
    {"ground_grass", Grass}, {"wall_brick", Brick}, {"wall_concrete", Concrete}, {"roof_tiles", Roof},
    {"glass_windows", Window}, {"prop_red", PropRed}, {"prop_blue", PropBlue}, {"shadow_circle", ShadowSpot},
};

Bytes Texture(Painter paint) {
    std::vector<u32> texels(kTextureSize * kTextureSize);
    for (u32 y = 0; y < kTextureSize; ++y)
        for (u32 x = 0; x < kTextureSize; ++x) texels[y * kTextureSize + x] = paint(x, y);
    return ddswriter::Argb(kTextureSize, kTextureSize, texels, ddswriter::FullChain(kTextureSize, kTextureSize));
}

// The radar's pictures, each about the texture's middle: the round window
// its map shows through (opaque inside the circle), its frame (a dark disc
// inside a magenta rim), the dot of a blip and the two sides' robot blips;
// and the level map's tile, a green ground crossed by light roads.
s32 CentreDistanceSquared(u32 x, u32 y) {
    const s32 dx = (s32)x * 2 - (s32)kTextureSize + 1, dy = (s32)y * 2 - (s32)kTextureSize + 1;
    return dx * dx + dy * dy;
}
constexpr s32 kEdge2 = (s32)(kTextureSize * kTextureSize);
u32 RadarMask(u32 x, u32 y) { return CentreDistanceSquared(x, y) < kEdge2 ? 0xFFFFFFFFu : 0x00FFFFFFu; }
u32 RadarFrame(u32 x, u32 y) {
    const s32 d2 = CentreDistanceSquared(x, y);
    if (d2 >= kEdge2) return 0u;
    if (d2 * 100 >= kEdge2 * 81) return Argb(210, 50, 200);
    return (Argb(16, 20, 30) & 0x00FFFFFFu) | 0xC0000000u;
}
u32 RadarDot(u32 x, u32 y) { return CentreDistanceSquared(x, y) * 4 < kEdge2 ? 0xFFFFFFFFu : 0x00FFFFFFu; }
// A robot's blip: a shield (flat top, sides running down to a point) in its
// side's colour inside a white rim, so that it stands out on the map.
bool InShield(u32 x, u32 y, f32 grow) {
    const f32 u = ((f32)x * 2.0f - (f32)kTextureSize + 1.0f) / (f32)kTextureSize;
    const f32 v = ((f32)y * 2.0f - (f32)kTextureSize + 1.0f) / (f32)kTextureSize;
    if (v < -0.75f - grow || v > 0.85f + grow) return false;
    const f32 half = v < 0.1f ? 0.7f : 0.7f * (0.85f - v) / 0.75f;
    return std::fabs(u) < half + grow;
}
u32 Shield(u32 x, u32 y, u32 colour) {
    if (InShield(x, y, -0.16f)) return colour;
    return InShield(x, y, 0.0f) ? 0xFFFFFFFFu : 0x00FFFFFFu;
}
u32 RadarShieldLumari(u32 x, u32 y) { return Shield(x, y, Argb(40, 90, 240)); }
u32 RadarShieldMorvai(u32 x, u32 y) { return Shield(x, y, Argb(230, 30, 30)); }
u32 MapTile(u32 x, u32 y) {
    if (x % 16 < 3 || y % 16 < 3) return Argb(190, 190, 170);
    return Argb(50 + (Noise(x / 4, y / 4, 7) & 15), 150, 60);
}

// The particle texture: a white spot fading out from its middle.
u32 Spark(u32 x, u32 y) { return SpotAlpha(x, y) << 24 | 0x00FFFFFFu; }

// The renderer's two cube maps: a sky-coloured environment and a phong
// highlight (bright in the middle of the +Z face).
constexpr u32 kCubeSize = 16;
Bytes Cube(bool phong) {
    std::vector<u32> faces[6];
    for (u32 f = 0; f < 6; ++f) {
        faces[f].resize(kCubeSize * kCubeSize);
        for (u32 y = 0; y < kCubeSize; ++y)
            for (u32 x = 0; x < kCubeSize; ++x) {
                u32 c;
                if (phong) {
                    const s32 dx = (s32)x * 2 - (s32)kCubeSize + 1, dy = (s32)y * 2 - (s32)kCubeSize + 1;
                    const s32 d = 255 - (dx * dx + dy * dy);
                    const u32 v = f == 4 && d > 0 ? (u32)d : 0;
                    c = Argb(v, v, v);
                } else {
                    const u32 up = f == 2 ? 60 : f == 3 ? 0 : (kCubeSize - y) * 3;
                    c = Argb((kSkyColour & 0xFF) + up, ((kSkyColour >> 8) & 0xFF) + up, ((kSkyColour >> 16) & 0xFF) + up);
                }
                faces[f][y * kCubeSize + x] = c;
            }
    }
    return ddswriter::ArgbCube(kCubeSize, faces, ddswriter::FullChain(kCubeSize, kCubeSize));
}

// ------------------------------------------------------------ effects

// The level's particle list: a fountain of green sparks between the two
// props, in front of the tower, where the start's camera sees it.
constexpr const char* kSparksName = "SampleSparks";
const VxVec kSparksAt = {0.0f, 2.0f, 18.0f};

void Line(VxParticlePoint* p, f32 v0, f32 v1) {
    p[0] = {0.0f, v0};
    p[1] = {1.0f, v1};
}

// Writes the particle system's types and placements as a list of the kind
// into out, then empties the system again for the next list.
int WriteParticleList(u8 kind, Bytes* out, std::string* why, const char* tooBig) {
    out->assign(262144, 0);  // room for the general list's trails and the robots' effects
    u32 size = 0;
    const int ok = ParFileWriteImage(kind, out->data(), (u32)out->size(), &size);
    out->resize(size);
    VxParticleSystemReset();
    VxParticleListsReset();
    if (!ok) *why = tooBig;
    return ok;
}

int LevelParticles(Bytes* out, std::string* why) {
    VxParticleSystemReset();
    VxParticleListsReset();
    VxParticleType* t = VxParticleTypeStorage(1);
    *t = *VxParticleTemplate();
    std::strcpy(t->name, kSparksName);
    t->listKind = PAR_LIST_LEVEL;
    t->particlesPerSecond = 40;
    t->particleCount = 60;
    t->life = 1.5f;
    t->emitterVelocity = 2.0f;
    t->variation = {0.8f, 0.5f, 0.8f};
    t->start = {0.2f, 0.0f, 0.2f};
    t->gravity = -1.5f;
    t->cutOffRadius = 200.0f;
    for (int i = 0; i < 2; ++i) t->colour[i] = {(f32)i, 20, 128, 20, 0};
    Line(t->alpha, 128.0f, 0.0f);
    Line(t->width, 4000.0f, 2000.0f);
    Line(t->height, 4000.0f, 2000.0f);
    VxParticleTypes[1] = t;
    ++VxParticleTypeCount;
    VxParticlePlacement& p = ParInstances[0];
    p = VxParticlePlacement{};
    p.position = kSparksAt;
    p.typeIndex = 1;
    p.handle = PAR_HANDLE_PENDING;
    std::strcpy(p.typeName, kSparksName);
    p.switchId = -1;
    p.bounceFactor = 0.9f;
    p.basePriority = VxParticlePriorityOfBlend(t->blendMode);
    p.detailMask = 7;
    ParPlacementCount = 1;
    return WriteParticleList(PAR_LIST_LEVEL, out, why, "the level's particle list does not fit its image");
}

// The level's PART list (Level.par): chips of the red prop's model thrown
// up between the two props on a schedule, bouncing on the plaza and ending
// when their life runs out.
Bytes LevelParts() {
    PartFileType t{};
    for (u8& scene : t.modelScene) scene = 0xFF;
    std::strcpy(t.name, "PlazaChips");
    t.modelScene[0] = 0;  // the level's World scene
    std::strcpy(t.modelNames[0], "prop_red");
    t.instanceScale = 0.15f;
    t.debrisScale = 1.0f;
    t.baseMaxLife = 3.0f;
    t.randomMaxLife = 1.0f;
    t.emitterVelocity = 4.0f;
    t.gravity = -9.0f;
    t.emitsPerSecond = 6.0f;
    t.bounce = 0.5f;
    t.randomEmit[0] = t.randomEmit[2] = 1.5f;
    t.randomEmit[1] = 0.5f;
    t.onTime = 2.0f;
    t.offTime = 3.0f;
    t.rotationVariation[0] = t.rotationVariation[1] = t.rotationVariation[2] = 32768;
    t.flags = 0x80;  // "Rotate Randomly"
    t.trail1Rate = t.trail2Rate = 60.0f;
    t.cutoffRadius = 0.0f;
    t.tint[0] = t.tint[1] = t.tint[2] = 1.0f;
    PartFileEmitter e{};
    e.position[0] = 0.0f;
    e.position[1] = 0.5f;
    e.position[2] = 20.0f;
    std::strcpy(e.type, "PlazaChips");
    PartFileImage image;
    image.types = {t};
    image.emitters = {e};
    const std::vector<u8> bytes = PartFileWriteBytes(image);
    return Bytes(bytes.begin(), bytes.end());
}

// The general particle list (misc/general.ptl, read at start-up for every
// level): the fire and smoke that a physics object's debris trails, which
// the world's effect table names, and the building effects' smoke, fire
// and sparks; a game without them says so on the console.
int GeneralParticles(Bytes* out, std::string* why) {
    VxParticleSystemReset();
    VxParticleListsReset();
    struct Trail {
        const char* name;
        u8 red, green, blue;
        f32 rise;
    };
    std::vector<Trail> trails = {{"BitFire1", 255, 140, 40, 1.0f}, {"BitSmoke1", 90, 90, 90, 0.5f}};
    // The glow of a mission's offer ring: green while it is to play, yellow
    // once done.
    trails.push_back({"GreenRing", 40, 255, 60, 1.0f});
    trails.push_back({"YellowRing", 255, 230, 40, 1.0f});
    // The projectiles' trails, each a particle effect of the list: bright
    // for the bolts and flames, grey for the smoke.
    for (const char* name : g_trailTypeNames) {
        const bool smoke = std::strstr(name, "smoke") != nullptr;
        trails.push_back({name, (u8)(smoke ? 150 : 255), (u8)(smoke ? 150 : 200), (u8)(smoke ? 150 : 90),
                          smoke ? 0.5f : 0.0f});
    }
    // The robots' own effects (their punches, foot falls, charges and
    // shields), which every creature looks up as it is made: small puffs.
    for (const char* name : CreatureParticleNames()) trails.push_back({name, 200, 200, 220, 0.5f});
    auto listed = [&](const char* name) {
        for (const Trail& t : trails)
            if (std::strcmp(t.name, name) == 0) return true;
        return false;
    };
    // Every effect the world's effect table names (the vehicles' smoke,
    // fire, tyre dust and boosts, the explosions, the aircraft's trails, the
    // pickups): smoke and dust grey, flames and blasts orange, sparks
    // yellow, the rest pale.
    auto has = [](const char* name, const char* part) { return strcasestr(name, part) != nullptr; };
    for (const PfxRow& row : g_pfxTable) {
        const char* name = row.effect;
        if (!name || !name[0] || listed(name)) continue;
        if (has(name, "smoke") || has(name, "dust") || has(name, "haze") || has(name, "exhaust") || has(name, "tyre") ||
            has(name, "debris") || has(name, "vortex"))
            trails.push_back({name, 140, 140, 140, 0.5f});
        else if (has(name, "fire") || has(name, "exp") || has(name, "blast") || has(name, "burner") ||
                 has(name, "boost") || has(name, "heli"))
            trails.push_back({name, 255, 140, 40, 1.0f});
        else if (has(name, "spark") || has(name, "impact"))
            trails.push_back({name, 255, 230, 120, 0.0f});
        else
            trails.push_back({name, 200, 230, 200, 0.5f});
    }
    // What destroyed buildings burst and burn with: the section smoke, the
    // dust of a hit, and every particle effect of the building effects.
    for (const char* name : {"BuildSmokeIn", "BuildSmokeOut", "BuildSmokeDrop", "BuildHitDust", "LargeBuildDust"})
        trails.push_back({name, 120, 110, 100, 0.5f});
    for (const BuildingFxDef& d : g_buildingFxDefs)
        if (d.name[0] && !(d.flags & BUILDFX_DEF_SPECIAL) && !listed(d.name))
            trails.push_back({d.name, 255, 120, 30, 1.0f});
    if ((int)trails.size() >= VX_PARTICLE_MAX_TYPES) {
        *why = "the general particle list names more effects than the particle system holds";
        return 0;
    }
    for (int k = 0; k < (int)trails.size(); ++k) {
        VxParticleType* t = VxParticleTypeStorage(1 + k);
        *t = *VxParticleTemplate();
        std::strcpy(t->name, trails[k].name);
        t->listKind = PAR_LIST_GENERAL;
        t->particlesPerSecond = 20;
        t->particleCount = 30;
        t->life = 1.0f;
        t->emitterVelocity = trails[k].rise;
        t->gravity = trails[k].rise;
        t->cutOffRadius = 200.0f;
        for (int i = 0; i < 2; ++i) t->colour[i] = {(f32)i, trails[k].red, trails[k].green, trails[k].blue, 0};
        Line(t->alpha, 96.0f, 0.0f);
        Line(t->width, 3000.0f, 6000.0f);
        Line(t->height, 3000.0f, 6000.0f);
        VxParticleTypes[1 + k] = t;
        ++VxParticleTypeCount;
    }
    ParPlacementCount = 0;
    return WriteParticleList(PAR_LIST_GENERAL, out, why, "the general particle list does not fit its image");
}

// ------------------------------------------------------------ scene

// The vertices of the level: position, normal, tangent, colour and one
// (u, v), as the material's vertex-format word names them. The PC shaders
// always read normals and tangents packed, four bytes from 0 to 1 in x, y, z
// order, so the level packs them so.
struct SceneVertex {
    f32 x, y, z;
    u32 normal;
    u32 tangent;
    u32 colour;
    f32 u, v;
};
constexpr u32 kSceneVertexFormat =
    1u | SHADER_VF_PACKED_NORMAL | SHADER_VF_PACKED_TANGENT | SHADER_VF_COLOUR0 | (1u << SHADER_VF_UV_SHIFT);

u32 PackedVector(VxVec v) {
    auto byte = [](f32 c) { return (u32)std::lround(std::clamp(c * 0.5f + 0.5f, 0.0f, 1.0f) * 255.0f); };
    return byte(v.x) | byte(v.y) << 8 | byte(v.z) << 16;
}

// One strip of quads: each quad's four corners, quads joined by two
// repeated indices (triangles of no area).
struct StripBuilder {
    std::vector<SceneVertex>* vertices;
    std::vector<u16>* indices;
    u32 first = 0;        // the strip's first index
    u32 count = 0;        // its indices
    void Quad(const VxVec (&c)[4], VxVec n, VxVec t, u32 colour, f32 us, f32 vs) {
        const u16 base = (u16)vertices->size();
        const f32 uv[4][2] = {{0, vs}, {0, 0}, {us, vs}, {us, 0}};
        for (int i = 0; i < 4; ++i)
            vertices->push_back({c[i].x, c[i].y, c[i].z, PackedVector(n), PackedVector(t), colour, uv[i][0], uv[i][1]});
        if (count) {
            indices->push_back(indices->back());
            indices->push_back(base);
            count += 2;
        }
        for (u16 i = 0; i < 4; ++i) indices->push_back((u16)(base + i));
        count += 4;
    }
};

struct Box {
    const char* name;
    u32 material;         // sides
    u32 topMaterial;      // top face (its own object)
    VxVec min, max;
    f32 texelsPerUnit;
};

// The level: a ground, three buildings with roofs and windows, two marked
// props (red left, blue right of the camera's line of sight).
const Box kBuildings[] = {
    {"building_brick", 1, 3, {-30, 0, 30}, {-14, 14, 46}, 0.125f},
    {"building_concrete", 2, 3, {12, 0, 34}, {28, 22, 50}, 0.125f},
    {"building_tower", 4, 3, {-6, 0, 60}, {6, 36, 72}, 0.0625f},
};
// The props' models, about their own origin: the physics objects draw them
// where the level places them, and the scene leaves them out of its own
// drawing.
const Box kProps[] = {
    {"prop_red", 5, 5, {-kPropHalf, -kPropHalf, -kPropHalf}, {kPropHalf, kPropHalf, kPropHalf}, 0.5f},
    {"prop_blue", 6, 6, {-kPropHalf, -kPropHalf, -kPropHalf}, {kPropHalf, kPropHalf, kPropHalf}, 0.5f},
};

// The names the building set-up reads its numbers from, building i
// (0-based) of kBuildings: its skin 's' (instance i + 1 of type i + 1, no
// material swaps, interior variant 1), its roof as its windows 'w', its
// type 't' (the grid below, interior i + 1, damage class 3) and its
// interior 'i'.
std::string SampleBuildingName(size_t i, char kind) {
    static const char* const kGrids[] = {"2_2_2", "2_2_3", "1_1_4"};  // x_z_floors
    const std::string n = std::to_string(i + 1);
    switch (kind) {
        case 's': return "BUILD_SKIN_" + n + "_" + n + "_1_0_1";
        case 'w': return "BUILD_WIN_" + n;
        case 't': return "BUILDTYPE_" + n + "_" + kGrids[i] + "_" + n + "_0_0_0_3";
        default: return "BUILDINTTYPE_" + n + "_1";
    }
}

// What the sample buildings' destroyed sections start: fires and smoke on
// the brick building's floors, sparks on the concrete one, and at the top
// of the tower a fire that ends in a blast breaking the floor below. Types
// are the buildings' 0-based type numbers.
Bytes SampleBuildFx() {
    BuildFxSource s;
    for (u8 section = 0; section < 8; ++section)
        s.entries.push_back({0, BUILDFX_KIND_PARTICLE, (u8)(section % 2 ? 18 : 0), section, 128, 200, 128, 0, 0});
    for (u8 section = 0; section < 12; section += 3)
        s.entries.push_back({1, BUILDFX_KIND_PARTICLE, 21, section, 128, 128, 128, 0, 0});
    s.entries.push_back({2, BUILDFX_KIND_PARTICLE, 9, 3, 128, 64, 128, 0, 0});
    s.entries.push_back({2, BUILDFX_KIND_PARTICLE, 19, 2, 128, 255, 128, 0, 0});
    s.classes[0] = 1, s.classes[1] = 2, s.classes[2] = 2;
    s.grades[2] = 1;
    return BuildFxImage(s);
}

void AddBoxSides(StripBuilder* s, const Box& b, u32 white = 0xFFFFFFFFu) {
    const VxVec lo = b.min, hi = b.max;
    const f32 w = (hi.x - lo.x) * b.texelsPerUnit, d = (hi.z - lo.z) * b.texelsPerUnit,
              h = (hi.y - lo.y) * b.texelsPerUnit;
    // -Z, +X, +Z, -X faces, each seen from outside, corners bottom-left,
    // top-left, bottom-right, top-right.
    s->Quad({{lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}}, {0, 0, -1}, {1, 0, 0}, white, w, h);
    s->Quad({{hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}}, {1, 0, 0}, {0, 0, 1}, white, d, h);
    s->Quad({{hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}}, {0, 0, 1}, {-1, 0, 0}, white, w, h);
    s->Quad({{lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}}, {-1, 0, 0}, {0, 0, -1}, white, d, h);
}

void AddTop(StripBuilder* s, const Box& b, u32 colour) {
    const VxVec lo = b.min, hi = b.max;
    s->Quad({{lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}}, {0, 1, 0}, {1, 0, 0}, colour,
            (hi.x - lo.x) * b.texelsPerUnit, (hi.z - lo.z) * b.texelsPerUnit);
}

scenewriter::Bytes Bytes16(const std::vector<u16>& v) {
    scenewriter::Bytes b(v.size() * 2);
    std::memcpy(b.data(), v.data(), b.size());
    return b;
}

VuMtx Translation(f32 x, f32 y, f32 z) {
    VuMtx m = VxMtxIdentity;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

// A material of one texture with the shader features. A fresh attribute
// block holds black layer and ambient colours: the base layer's white lets
// the texture show and the ambient's white lets the light set's fill reach
// the surface.
scenewriter::Material SceneMaterial(s32 texture, u32 features) {
    scenewriter::Material out;
    out.texture = texture;
    out.attributeWords = {{0, features},
                          {offsetof(VxMaterialAttributes, vertexFormat), kSceneVertexFormat},
                          {SHADER_ATTR_LAYER_COLOUR, 0xFFFFFFFFu},
                          {SHADER_ATTR_AMBIENT_COLOUR, 0xFFFFFFFFu}};
    return out;
}

// The level's static world: the ground as a slab whose top is the drawn
// ground, and each building as the box it is drawn as.
scenewriter::Blob ScenePhysics() {
    RigoPhysicsDesc d;
    auto box = [&](VxVec lo, VxVec hi) {
        const s16 place = (s16)d.placements.size();
        d.placements.push_back(Translation((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f));
        d.geoms.push_back(RigoGeomRecord{RIGO_GEOM_BOX, 0, -1, place, 0, (hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f,
                                         (hi.z - lo.z) * 0.5f});
    };
    box({-200, -2, -200}, {200, 0, 200});
    for (const Box& b : kBuildings) box(b.min, b.max);
    RigoPhysicsBytes w = RigoPhysicsBlockWrite(d);
    return scenewriter::Blob{std::move(w.bytes), std::move(w.slots)};
}

Bytes SceneFile() {
    scenewriter::Scene s;
    for (const TextureRecipe& t : kTextures) {
        scenewriter::Texture tex;
        tex.dds = Texture(t.paint);
        std::memcpy(tex.key, t.name, std::min<size_t>(std::strlen(t.name), VX_TEX_KEY_SIZE));
        s.textures.push_back(tex);
    }
    // Materials, one texture each: 0 ground, 1 brick, 2 concrete, 3 roof,
    // 4 glass, 5 red prop, 6 blue prop, 7 the ground blob under creatures;
    // their shader features differ.
    struct M {
        s32 texture;
        u32 features;
    };
    const M materials[] = {
        {0, 0},                                        // lit by the light set
        {1, SHADER_F_PHONG},                           // a specular highlight
        {2, SHADER_F_CUBE_ENVMAP | SHADER_F_FRESNEL},  // the sky reflected at grazing angles
        {3, SHADER_F_PRELIT},                          // vertex colours only
        {4, SHADER_F_GLASS | SHADER_F_CUBE_ENVMAP},
        {5, SHADER_F_PRELIT},                          // the marked props keep their colours
        {6, SHADER_F_PRELIT | SHADER_F_GLOW},
    };
    for (const M& m : materials) s.materials.push_back(SceneMaterial(m.texture, m.features));
    // The blob: its vertex colours' grey and opacity over the spot, blended
    // onto the ground (blend mode 1 in the render-flag word's low bits).
    scenewriter::Material blob = SceneMaterial(7, SHADER_F_PRELIT);
    blob.renderFlags = (VX_MTL_DEFAULT_RENDER_FLAGS & ~0xFu) | 1u;
    s.materials.push_back(blob);
    // The tower's windows light up and go dark by the start-up's script.
    mkextras::AddWindowAnimation(&s, 4, 4);
    std::vector<SceneVertex> vertices;
    std::vector<u16> indices;
    auto object = [&](const char* name, u32 material, const StripBuilder& strip, VxVec lo, VxVec hi, bool hidden = false,
                      u8 extraFlags = 0) {
        scenewriter::Object o;
        o.name = name;
        o.hidden = hidden;
        o.extraFlags = extraFlags;
        o.material = material;
        o.primitive = {0, 0, (u16)sizeof(SceneVertex), 0, (u32)vertices.size(), strip.first, strip.count - 2};
        o.boxMin = lo;
        o.boxMax = hi;
        s.objects.push_back(o);
    };
    auto strip = [&]() { return StripBuilder{&vertices, &indices, (u32)indices.size(), 0}; };
    {
        StripBuilder g = strip();
        g.Quad({{-200, 0, -200}, {-200, 0, 200}, {200, 0, -200}, {200, 0, 200}}, {0, 1, 0}, {1, 0, 0}, 0xFFFFFFFFu, 50, 50);
        object("ground", 0, g, {-200, 0, -200}, {200, 0, 200});
    }
    // The buildings are the game's destructible buildings: each of its own
    // type, made about its base's middle and placed by its matrix, with its
    // roof as its second object and an interior record that gives the type
    // its size (see SampleBuildingName). The building code draws them.
    for (size_t i = 0; i < std::size(kBuildings); ++i) {
        const Box& world = kBuildings[i];
        const VxVec half{(world.max.x - world.min.x) * 0.5f, 0.0f, (world.max.z - world.min.z) * 0.5f};
        Box b = world;
        b.min = {-half.x, 0.0f, -half.z};
        b.max = {half.x, world.max.y - world.min.y, half.z};
        const VuMtx at = Translation(world.min.x + half.x, world.min.y, world.min.z + half.z);
        StripBuilder sides = strip();
        AddBoxSides(&sides, b);
        // The buildings cast the sun's shadow on the ground.
        object(SampleBuildingName(i, 's').c_str(), b.material, sides, b.min, b.max, true, VX_OBJFLAG_SHADOW);
        s.objects.back().matrix = at;
        StripBuilder top = strip();
        AddTop(&top, b, 0xFF806050u);
        object(SampleBuildingName(i, 'w').c_str(), b.topMaterial, top, {b.min.x, b.max.y, b.min.z}, b.max, true,
               VX_OBJFLAG_SHADOW);
        s.objects.back().matrix = at;
        for (char kind : {'t', 'i'}) {
            scenewriter::Object o;
            o.name = SampleBuildingName(i, kind);
            o.boxMin = b.min;
            o.boxMax = b.max;
            o.hidden = true;
            s.objects.push_back(o);
        }
    }
    {
        scenewriter::Object o;
        o.name = "BUILDMATSWAP_1_1_1";
        o.hidden = true;
        s.objects.push_back(o);
    }
    // The ground blob's material, which the level finds by this name: a
    // small square the scene does not draw itself.
    {
        StripBuilder q = strip();
        q.Quad({{-1, 0, -1}, {-1, 0, 1}, {1, 0, -1}, {1, 0, 1}}, {0, 1, 0}, {1, 0, 0}, 0xFFFFFFFFu, 1, 1);
        object("ShadowCircle", 7, q, {-1, 0, -1}, {1, 0, 1}, true);
    }
    // The camera's place at level start: an object without geometry, since
    // a displayed scene names its objects, not its special records.
    {
        scenewriter::Object o;
        o.name = "CameraStart";
        o.matrix = Translation(0, 0, -4);
        o.boxMin = {-0.5f, -0.5f, -4.5f};
        o.boxMax = {0.5f, 0.5f, -3.5f};
        s.objects.push_back(o);
    }
    // The cars' wheels and the traffic's bodies, about their own centres,
    // each one object of its boxes that the scene does not draw itself: the
    // vehicles draw them through the level's object skins.
    auto vehicleModel = [&](const char* name, const std::vector<ModelPart>& parts) {
        StripBuilder p = strip();
        VxVec lo = parts[0].at, hi = parts[0].at;
        for (const ModelPart& part : parts) {
            const Box b{name, 3, 3, {part.at.x - part.half.x, part.at.y - part.half.y, part.at.z - part.half.z},
                        {part.at.x + part.half.x, part.at.y + part.half.y, part.at.z + part.half.z}, 1.0f};
            AddBoxSides(&p, b, part.colour);
            AddTop(&p, b, part.colour);
            lo = {std::min(lo.x, b.min.x), std::min(lo.y, b.min.y), std::min(lo.z, b.min.z)};
            hi = {std::max(hi.x, b.max.x), std::max(hi.y, b.max.y), std::max(hi.z, b.max.z)};
        }
        object(name, 3, p, lo, hi, true);
    };
    vehicleModel(kCarWheelObject, {CarWheelPart()});
    vehicleModel(kTrafficWheelObject, {TrafficWheelPart()});
    for (const TrafficCarLook& car : kTrafficCars) vehicleModel(car.object, TrafficCarParts(car));
    // The mission ring's beacon, about the ring's foot: an upright hoop the
    // ring actor draws at the current ring, turned towards the camera (its
    // -z side), faded with distance. Both faces are strips of their own, so
    // it shows whichever way the renderer culls; the scene does not draw it.
    {
        StripBuilder h = strip();
        const u16 base = (u16)vertices.size();
        constexpr int kSegments = 12;
        constexpr f32 kOuter = 2.5f, kInner = 2.1f, kHeight = 2.5f;
        for (int i = 0; i <= kSegments; ++i) {
            const f32 a = 6.2831853f * (f32)i / (f32)kSegments;
            for (f32 radius : {kInner, kOuter})
                vertices.push_back({radius * std::cos(a), kHeight + radius * std::sin(a), 0.0f, PackedVector({0, 0, -1}),
                                    PackedVector({1, 0, 0}), 0xFFFFFFFFu, (f32)i / kSegments, radius == kOuter ? 1.0f : 0.0f});
        }
        const u16 pairs = (u16)(2 * (kSegments + 1));
        for (u16 i = 0; i < pairs; ++i) indices.push_back((u16)(base + i));
        // The back face: the same ring with each pair's order swapped.
        indices.push_back(indices.back());
        indices.push_back((u16)(base + 1));
        for (u16 i = 0; i < pairs; ++i) indices.push_back((u16)(base + (i ^ 1u)));
        h.count = 2u * pairs + 2u;
        object("Beacon", 6, h, {-kOuter, kHeight - kOuter, -0.1f}, {kOuter, kHeight + kOuter, 0.1f}, true);
    }
    // The props last: the markers name the last two objects.
    for (const Box& b : kProps) {
        StripBuilder p = strip();
        AddBoxSides(&p, b);
        AddTop(&p, b, 0xFFFFFFFFu);
        object(b.name, b.material, p, b.min, b.max, true);
    }
    scenewriter::Bytes vb(vertices.size() * sizeof(SceneVertex));
    std::memcpy(vb.data(), vertices.data(), vb.size());
    s.vertexBuffers = {vb};
    s.indexBuffers = {Bytes16(indices)};
    // Special records: the two markers on the props (the game finds a
    // displayed scene's objects by their own names too).
    s.specials = {{"MarkerRed", (s32)s.objects.size() - 2, Translation(-6, 1, 20), VX_SPECIAL_ENABLED},
                  {"MarkerBlue", (s32)s.objects.size() - 1, Translation(6, 1, 20), VX_SPECIAL_ENABLED}};
    s.splines = {{"SceneCameraPath", {{0, 6, -14}, {0, 6, 0}, {0, 8, 20}}}, {"AREA_400", {{0, 0, 20}}}};
    for (const PlacedProp& p : kPlacedProps) {
        const VxVec c = p.centre;
        s.splines.push_back({std::string(p.model) + "_01", {c, {c.x + 1, c.y, c.z}, {c.x, c.y + 1, c.z}, {c.x, c.y, c.z + 1}}});
    }
    s.physics = ScenePhysics();
    return scenewriter::WriteScene(s);
}

// The frontend's scene: the cube the menu pages stand on (in front of the
// loading camera, which the frontend keeps), the pages' buttons on its front
// face, the selected button's glow, the level selector's arrows and glows,
// its picture, and the point a page turn's cut-scene animates. Each object
// is made about its own origin and placed by its matrix, because the
// frontend draws it at matrices of its own.
u32 White(u32, u32) { return 0xFFFFFFFFu; }

struct FrontEndObject {
    const char* name;
    VxVec half;  // half the size
    VxVec at;
    u32 colour;
    VxVec centre = {0, 0, 0};  // of the box, about the object's origin
};
// A button's plate lies under its origin, where the frontend stands the
// button's text (the text hangs one unit below the origin, times the
// button's scale, and is about 0.45 units tall in the cube's title style);
// the glow lies behind the plate. A plate centred at y stands at y + 1.25.
constexpr f32 kPlateDrop = 1.25f;
constexpr VxVec kPlateCentre = {0, -kPlateDrop, 0};
constexpr VxVec kGlowCentre = {0, -kPlateDrop, 0.15f};
constexpr f32 kFace = 13.8f;  // just in front of the cube's front face
const FrontEndObject kFrontEndObjects[] = {
    {"Cube", {6, 6, 6}, {0, 0, 20}, 0xFF384860u},
    {"cubeRotate", {0.1f, 0.1f, 0.1f}, {0, 0, 20}, 0xFF808080u},
    {"Menu_Glow", {2.6f, 0.5f, 0.05f}, {0, 0, kFace + 0.1f}, 0xFFFFDC78u, kGlowCentre},
    {"FE_Play", {2.2f, 0.36f, 0.1f}, {0, 1.5f + kPlateDrop, kFace}, 0xFF142850u, kPlateCentre},
    {"NG_Story", {2.2f, 0.36f, 0.1f}, {0, 1.5f + kPlateDrop, kFace}, 0xFF14402Au, kPlateCentre},
    {"TS_Lumari", {2.2f, 0.36f, 0.1f}, {0, 1.5f + kPlateDrop, kFace}, 0xFF183460u, kPlateCentre},
    {"TS_Morvai", {2.2f, 0.36f, 0.1f}, {0, -0.5f + kPlateDrop, kFace}, 0xFF501818u, kPlateCentre},
    {"RL_Picture", {2.4f, 1.4f, 0.05f}, {0, 1.7f, kFace}, 0xFF707070u},
    {"RL_Name", {2.6f, 0.36f, 0.1f}, {0, -1.6f + kPlateDrop, kFace}, 0xFF3A3A18u, kPlateCentre},
    {"scrollLeftArrow", {0.3f, 0.5f, 0.1f}, {-4.2f, -1.5f, kFace}, 0xFFDCDCDCu},
    {"scrollRightArrow", {0.3f, 0.5f, 0.1f}, {4.2f, -1.5f, kFace}, 0xFFDCDCDCu},
    {"scrollLeftArrowGlow", {0.45f, 0.7f, 0.05f}, {-4.2f, -1.5f, kFace + 0.1f}, 0xFFFFDC78u},
    {"scrollRightArrowGlow", {0.45f, 0.7f, 0.05f}, {4.2f, -1.5f, kFace + 0.1f}, 0xFFFFDC78u},
    // The main page's Quit and the continue form's buttons, after the objects
    // the tests know by their place.
    // Their plates lie under their texts as the others' do, dark enough for
    // the white text.
    {"FE_Quit", {2.2f, 0.3f, 0.1f}, {0, -1.5f + kPlateDrop, kFace}, 0xFF30303Cu, kPlateCentre},
    {"FEC_Play", {2.2f, 0.3f, 0.1f}, {0, 1.5f + kPlateDrop, kFace}, 0xFF142850u, kPlateCentre},
    {"FEC_Quit", {2.2f, 0.3f, 0.1f}, {0, -1.5f + kPlateDrop, kFace}, 0xFF30303Cu, kPlateCentre},
};

// A scene of named boxes about their own origins, each placed by its
// matrix; the scene hides them from its own drawing (their users draw them).
template <typename Part>
Bytes BoxObjectsScene(const Part* parts, size_t count, const char* textureKey, bool listed,
                      std::vector<scenewriter::Spline> splines = {}) {
    scenewriter::Scene s;
    s.splines = std::move(splines);
    scenewriter::Texture tex;
    tex.dds = Texture(White);
    std::memcpy(tex.key, textureKey, 8);
    s.textures.push_back(tex);
    s.materials.push_back(SceneMaterial(0, SHADER_F_PRELIT));
    std::vector<SceneVertex> vertices;
    std::vector<u16> indices;
    for (size_t i = 0; i < count; ++i) {
        const Part& o = parts[i];
        StripBuilder strip{&vertices, &indices, (u32)indices.size(), 0};
        VxVec c{0, 0, 0};
        if constexpr (requires { o.centre; }) c = o.centre;
        const Box b{o.name, 0, 0, {c.x - o.half.x, c.y - o.half.y, c.z - o.half.z}, {c.x + o.half.x, c.y + o.half.y, c.z + o.half.z},
                    1.0f};
        AddBoxSides(&strip, b, o.colour);
        AddTop(&strip, b, o.colour);
        scenewriter::Object out;
        out.name = o.name;
        out.material = 0;
        out.primitive = {0, 0, (u16)sizeof(SceneVertex), 0, (u32)vertices.size(), strip.first, strip.count - 2};
        out.matrix = Translation(o.at.x, o.at.y, o.at.z);
        out.boxMin = b.min;
        out.boxMax = b.max;
        out.listed = listed;
        s.objects.push_back(out);
    }
    scenewriter::Bytes vb(vertices.size() * sizeof(SceneVertex));
    std::memcpy(vb.data(), vertices.data(), vb.size());
    s.vertexBuffers = {vb};
    s.indexBuffers = {Bytes16(indices)};
    s.displayFlags = VX_DISPLAY_SPECIAL_FLAGS;
    return scenewriter::WriteScene(s);
}

// The lights level's second scene, which the other levels leave out: the
// road junction's traffic lights (the poles' model, their
// point lists and their area, the lamps the flow manager draws at a standing
// pole) and the ball the physics shots throw.
Bytes JunctionSceneFile() {
    const ModelPart models[] = {
        {kLightPoleModel, kLightPoleHalf, {0.0f, 0.0f, 0.0f}, 0xFF505050u},
        {"GreenLight", {0.25f, 0.25f, 0.25f}, {0.0f, 0.0f, 0.0f}, 0xFF20E020u},
        {"AmberLight", {0.25f, 0.25f, 0.25f}, {0.0f, 0.0f, 0.0f}, 0xFFE0A020u},
        {"RedLight", {0.25f, 0.25f, 0.25f}, {0.0f, 0.0f, 0.0f}, 0xFFE02020u},
        {kPhysicsShotModel, {kPhysicsShotHalf, kPhysicsShotHalf, kPhysicsShotHalf}, {0.0f, 0.0f, 0.0f}, 0xFF303030u},
    };
    std::vector<scenewriter::Spline> lists = {{"AREA_200", {kJunctionAreaCentre}}};
    for (size_t i = 0; i < std::size(kLightPoles); ++i) {
        const VxVec c = kLightPoles[i].centre, z = kLightPoles[i].forward;
        const VxVec x = {z.z, 0.0f, -z.x};  // the side axis: Y x Z
        char name[32];
        std::snprintf(name, sizeof name, "%s_%02d", kLightPoleModel, (int)i + 1);
        lists.push_back({name, {c, {c.x + x.x, c.y, c.z + x.z}, {c.x, c.y + 1, c.z}, {c.x + z.x, c.y, c.z + z.z}}});
    }
    return BoxObjectsScene(models, std::size(models), "jn_white", false, std::move(lists));
}

// The frontend hides its objects in the scene and draws them itself.
Bytes FrontEndSceneFile() {
    return BoxObjectsScene(kFrontEndObjects, sizeof kFrontEndObjects / sizeof kFrontEndObjects[0], "fe_white", true);
}

// The cube's page turn: the point "cubeRotate" at the cube's centre turns a
// quarter turn about y over four frames at 30 a second, easing in and out,
// short enough that the menu takes the next press a second after the last.
// While it plays the frontend takes the cube's face angle from the point's
// x axis, from 0 at the first frame to 90 degrees at the last, where the
// turn's own end puts the face; the point stays hidden.
Bytes CubeTurnCutScene() {
    constexpr u16 kFrames = 5;  // the turn's frames, 1 to 5; it ends as its time reaches the last
    constexpr int kKeys = 5;
    constexpr f32 kQuarter = 1.5707964f;
    VxVec centre{0, 0, 0};
    for (const FrontEndObject& o : kFrontEndObjects)
        if (std::strcmp(o.name, "cubeRotate") == 0) centre = o.at;
    std::vector<f32> yaw;
    for (int k = 0; k < kKeys; ++k) {
        const f32 x = (f32)k / (f32)(kKeys - 1);
        yaw.push_back(kQuarter * (1.0f - x * x * (3.0f - 2.0f * x)));
    }
    cutwriter::Description d;
    d.frameCount = (f32)kFrames + 1.0f;
    cutwriter::Object point;
    point.name = "cubeRotate";
    point.matrix = Translation(centre.x, centre.y, centre.z);
    point.anim = cutwriter::Channels({{0.0f}, {0.0f}, {0.0f}, {0.0f}, yaw, {0.0f}}, kFrames, VX_ANIM_HAS_ROTATION);
    d.objects = {point};
    return cutwriter::Write(d);
}

// The player robot's parts, the joints of its model: left out of the
// scene's own list, which nothing clips, so that they are drawn only where
// posing puts them.
Bytes PlayerModelSceneFile() {
    const std::vector<ModelPart> parts = PlayerModelParts();
    return BoxObjectsScene(parts.data(), parts.size(), "wx_white", false);
}

Bytes EnemyModelSceneFile() {
    const std::vector<ModelPart> parts = EnemyModelParts();
    return BoxObjectsScene(parts.data(), parts.size(), "sk_white", false);
}

// ------------------------------------------------------------ sounds

constexpr u32 kSoundRate = 22050;

// A mono 16-bit tone from integer steps only (a triangle wave under a linear
// decay), so the bytes never depend on the maths library.
Bytes Tone(u32 hzStart, u32 hzEnd, u32 milliseconds, u32 peak, bool decay) {
    const u32 count = kSoundRate * milliseconds / 1000;
    Bytes data;
    data.reserve(count * 2);
    u32 phase = 0;  // 1 << 32 a cycle
    for (u32 i = 0; i < count; ++i) {
        const u64 hz = hzStart + (u64)(hzEnd - hzStart + (hzEnd < hzStart ? 0x100000000ull : 0)) * i / count;
        phase += (u32)((hz << 32) / kSoundRate);
        const s32 tri = (s32)((phase >> 16) & 0xFFFF);
        const s32 wave = (tri < 32768 ? tri : 65535 - tri) * 2 - 32768;  // -32768..32766
        const s64 envelope = decay ? (s64)(count - i) : (s64)count;
        const s16 sample = (s16)((s64)wave * peak / 32768 * envelope / count);
        data.push_back((u8)(sample & 0xFF));
        data.push_back((u8)((u16)sample >> 8));
    }
    WavWriterShape shape;
    shape.channels = 1;
    shape.rate = kSoundRate;
    return WavImage(shape, data);
}

// A short looping chord for the level's music: two tones summed.
Bytes Chord(u32 milliseconds) {
    const Bytes a = Tone(220, 220, milliseconds, 6000, false), b = Tone(330, 330, milliseconds, 5000, false);
    WavWriterShape shape;
    shape.channels = 1;
    shape.rate = kSoundRate;
    constexpr size_t kWavHeader = 44;
    Bytes data;
    for (size_t i = kWavHeader; i + 1 < a.size(); i += 2) {
        const s32 s = (s16)(a[i] | (a[i + 1] << 8)) + (s16)(b[i] | (b[i + 1] << 8));
        data.push_back((u8)(s & 0xFF));
        data.push_back((u8)((u16)(s16)s >> 8));
    }
    return WavImage(shape, data);
}

std::string AudioConfig() {
    return "; sound effects of the sample data\n"
           "Audio 1.0\n"
           "Sample name SFX_MENUMOVE fname sfx\\menu_move volume 20000 pri 200\n"
           "Sample name SFX_MENUSELECT fname sfx\\menu_select volume 24000 pri 220\n"
           "Sample name SFX_MENUBACK fname sfx\\menu_back volume 20000 pri 200\n"
           "Sample name SFX_MENUNOENTRY fname sfx\\menu_noentry volume 20000 pri 200\n"
           "Sample name AMB_HUM fname sfx\\hum loop global volume 8000\n"
           "Sample name imp_obj_md_mtl_hol_hd fname sfx\\prop_impact volume 20000 pri 120\n"
           "Sample name " + std::string(kIntroSound) + " fname sfx\\sweep volume 16000 pri 150\n"
           "Group SFX_MENUMOVE SFX_MENUSELECT SFX_MENUBACK SFX_MENUNOENTRY\n";
}

// The effects each level keeps resident: a LEVEL line, then one name a line.
std::string LevelSounds() {
    std::string text = "; sounds of the levels\n";
    for (const char* level : {kLevelName, kFirstLevelA, kFirstLevelB}) text += std::string("LEVEL ") + level + "\nAMB_HUM\n";
    return text;
}

std::string MusicConfig() {
    return "; music of the sample data\n"
           "GLOBALATTENUATION 0\n"
           "ALBUM Sample\n"
           "QUIET music\\sample_calm IDENT Calm LOOP\n"
           "ACTION music\\sample_calm IDENT Busy LOOP ATTENUATION -3\n";
}

// ------------------------------------------------------------ texts and GUI

struct Label {
    const char* label;
    const char* text;
};
const Label kLabels[] = {
    {"KORVANE", "Brindlemark"},
    {"TCR_YES", "Yes"},
    {"TCR_NO", "No"},
    {"TCR_OK", "OK"},
    {"TCR_CANCEL", "Cancel"},
    {"TCR_BACK", "Back"},
    {"TCR_SELECT", "Select"},
    {"TCR_CONTINUE", "Continue"},
    {"XtoContinue", "Press Enter to continue"},
    {"Loading", "Loading"},
    {"SAMPLE_PLAY", "Play"},
    {"SAMPLE_QUIT", "Quit"},
    {"SAMPLE_WELCOME", "Welcome to the sample level."},
    {"SAMPLE_EXIT", "The enemy is beaten: transform and drive to the exit ring."},
    {"SAMPLE_LEVEL_COMPLETE", "Level complete"},
    {"DronesDefeated", "%d of %d drones"},
    {"DamageDone", "Damage %.0f%%"},
    {"SAMPLE_SCORE", "Score"},
    {"SAMPLE_PRESS_START", "Press Enter"},
    {"SAMPLE_STORY", "Story"},
    {"SAMPLE_LUMARI", "Lumari"},
    {"SAMPLE_MORVAI", "Morvai"},
    // The levels' names, which the level select face shows.
    {"DemoTranquility", "Tranquility"},
    {"Sample", "The plaza"},
    {"Qatar", "Qatar"},
    {"ContinueStory", "Continue story"},
    // The pause screen and its option pages.
    {"paused", "Paused"},
    {"resume", "Resume"},
    {"Audio_Settings", "Audio"},
    {"Video_Settings", "Video"},
    {"Effects_Settings", "Effects"},
    {"Ctrl_Settings", "Controls"},
    {"Game_Settings", "Game"},
    {"Quit", "Quit"},
    {"Quit_Mission", "Quit mission"},
    {"Quit_Mission_YesNo", "Quit the mission?"},
    {"Quit_To_Main_Menu_A", "Quit to the main menu?"},
    {"Quit_To_Main_Menu_B", "Progress in this level is lost."},
    {"Yes", "Yes"},
    {"No", "No"},
    {"yes", "Yes"},
    {"no", "No"},
    {"back", "Back"},
    {"accept", "Accept"},
    {"on", "on"},
    {"off", "off"},
    {"low", "low"},
    {"medium", "medium"},
    {"high", "high"},
    {"Music", "Music"},
    {"SFX_Vol", "Effects volume"},
    {"Adjust_ScreenResolution", "Resolution"},
    {"Adjust_ScreenRefreshRate", "Refresh rate"},
    {"Widescreen", "Screen shape"},
    {"From_Screen_Res", "from the resolution"},
    {"Hires_assets", "High-resolution textures"},
    {"FSAA", "Anti-aliasing"},
    {"FSAA_External", "set by the driver"},
    {"Shadows", "Shadows"},
    {"Bloom", "Bloom"},
    {"SpeedBlur", "Speed blur"},
    {"Camera_Sensitivity", "Camera speed"},
    {"Camera_Invert", "Invert camera"},
    {"Changes_next_run", "The change takes effect at the next start."},
    {"UseCurrentVideoSettings", "Keep these video settings?"},
    {"BonusLevel", "Bonus level"},
    {"EDGEOFTHEWORLD_WARNING", "You are leaving the level: turn back"},
    // The mission-failed screen's titles: a mission's, a challenge's, and
    // the one of play outside both (the sample's level plays no mission
    // mode, so its clock's run-out shows this one).
    {"MissionFailed", "Mission failed"},
    {"Submission_Failed", "Challenge failed"},
    {"GameOver", "Game over"},
};

// A text table as the game's tables are kept: UTF-16 with its byte-order
// mark, comma-separated, a header naming the columns.
Bytes TextTable() {
    std::string text = "LABEL,ENGLISH,AMERICAN\r\n";
    auto row = [&](const char* label, const char* t) {
        text += std::string(label) + ",\"" + t + "\",\"" + t + "\"\r\n";
    };
    for (const Label& l : kLabels) row(l.label, l.text);
    row(mkextras::kPromptLabel, mkextras::kPromptText);
    // The texts are UTF-8 here, UTF-16 in the table.
    Bytes out = {0xFF, 0xFE};
    for (const char* c = text.c_str(); *c;) {
        VxWChar unit = 0;
        c = VxUtf8DecodeChar(&unit, c);
        out.push_back((u8)(unit & 0xFF));
        out.push_back((u8)(unit >> 8));
    }
    return out;
}

struct RadarImage {
    const char* name;  // the image, its file under gui\hud
    const char* icon;
    Painter paint;
};
const RadarImage kRadarImages[] = {
    {"RadarMask", "map_mask", RadarMask}, {"RadarFrame", "RadarFrame", RadarFrame}, {"RadarDot", "RadarDot", RadarDot},
    {"RadarLumari", "radar_lshield", RadarShieldLumari}, {"RadarMorvai", "radar_mshield", RadarShieldMorvai},
    {"HudBar", "health_bar2", White}};

// The HUD's windows, which the HUD opens and closes by name as the bits of
// its state word say: the radar, the player's health and the ammunition of
// a level's default set, the mission timer, the GABI score and the item
// panels that missions put up, the two message lines and the fade window.
// The styles the panels' draws look up by name come first. Nothing here
// opens by itself.
void HudGui(GuiScriptWriter& w) {
    struct Style {
        const char* name;
        u32 background;
        const char* font;  // the font colour's bytes, red first
    };
    const Style styles[] = {
        {"lumari_blue", 0x80a06020, "230 230 230 128"},  {"lumari_blue2", 0x60603010, "230 230 230 128"},
        {"lumari_amber", 0x802080c0, "230 230 230 128"}, {"lumari_red", 0x802020c0, "230 230 230 128"},
        {"BLACKFADE", 0x00000000, "0 0 0 0"},            {"TIMER_TEXT", 0x00000000, "255 255 255 128"},
        {"RETICULE_TEXT", 0x00000000, "255 255 255 128"}, {"SPEEDOWHITE", 0x00000000, "255 255 255 128"},
        {"HudText", 0x60202020, "255 255 200 128"},       {"HudScore", 0x800060c0, "255 255 255 128"},
    };
    // The radar's pictures: the round window its map shows through, its
    // frame, the dot its blips are drawn with and the shields that mark the
    // robots of either side; and the health bar's (kRadarImages).
    // An icon's colour scales the colour it is drawn in; the neutral one
    // (127 in each channel) leaves it, where the default (0) hides it.
    constexpr u32 kIconNeutral = 0x7F7F7F7Fu;
    auto icon = [&](const char* name, const char* image) {
        w.Begin("Icon").Name(name).Line("Image", {image})
            .Values("Coords", {0, 0, (double)kTextureSize, (double)kTextureSize}).Colour("Colour", kIconNeutral).End();
    };
    for (const RadarImage& r : kRadarImages) {
        w.Begin("Image").Name(r.name).File(std::string("gui\\hud\\") + r.name).End();
        icon(r.icon, r.name);
    }
    for (const char* blip : {"radar_centre", "location_circle", "radar_triangle", "radar_triangle_outlined"})
        icon(blip, "RadarDot");
    // A robot's blip held at the radar's rim keeps its shield.
    icon("radar_lshield_clamped", "RadarLumari");
    icon("radar_mshield_clamped", "RadarMorvai");
    w.Begin("Style").Name("HudRadar").Line("Font", {"default", "255", "255", "255", "128", "16", "16"})
        .Line("BackgroundIcon", {"RadarFrame"}).Colour("BackgroundColour", 0x80ffffff).End();
    for (const Style& st : styles) {
        std::string words = st.font;
        std::vector<std::string> font = {"default"};
        for (size_t at = 0; at < words.size();) {
            size_t end = words.find(' ', at);
            if (end == std::string::npos) end = words.size();
            font.push_back(words.substr(at, end - at));
            at = end + 1;
        }
        font.push_back("16");
        font.push_back("16");
        w.Begin("Style").Name(st.name).Line("Font", font).Colour("BackgroundColour", st.background).End();
    }
    w.Begin("Window").Name("FadeScreen").Size(640, 480).Line("Style", {"BLACKFADE"}).Values("ZOrder", {0.9}).End();
    // The radar: its frame, then the map through its round window and the
    // blips in their layers.
    w.Begin("Window").Name("radar").Position(528, 368).Size(96, 96).Line("Style", {"HudRadar"})
        .Line("Animation", {"linear", "0.25"})
        .Event("OnDraw", "DrawRadarMap")
        .Event("OnDraw", "DrawMaskedRadarItems")
        .Event("OnDraw", "DrawGreyCirleRadarItems")
        .Event("OnDraw", "DrawNonMaskedRadarItems")
        .Event("OnDraw", "DrawTopRadarItems")
        .End();
    // The player's health: a bar as long as the health left, over the box.
    w.Begin("Window").Name("Player_Health").Position(20, 450).Size(130, 12).Line("Style", {"lumari_blue2"})
        .Event("OnDraw", "DrawPlayerHealth").End();
    w.Begin("Window").Name("TimerWindow").Position(270, 16).Size(100, 24).Event("OnDraw", "DrawTimer").End();
    w.Begin("Window").Name("ammo_count").Position(20, 424).Size(80, 18).Line("Style", {"lumari_blue2"}).End();
    w.Begin("Window").Name("GABI_SCORE_DISPLAY").Position(500, 16).Size(120, 28).Line("Style", {"HudScore"});
    w.Begin("Text").Name("GabiScoreText").Position(8, 4).Size(104, 20).Line("Style", {"RETICULE_TEXT"})
        .Line("Text", {"?", "GetGABIScoreText", "0"}).End();
    w.End();
    // The item panels draw themselves beside the target hint; the counter
    // texts the missions keep (drones defeated, damage done) stand under
    // the score.
    w.Begin("Window").Name("MissionItemPanel").Size(640, 480).Event("OnDraw", "DrawMissionItemPanel");
    w.Begin("Text").Name("DronesText").Position(470, 52).Size(160, 20).Line("Style", {"RETICULE_TEXT"})
        .Line("Text", {"?", "GetDronesToDestroyTxt", "0"}).End();
    w.End();
    w.Begin("Window").Name("DestructionMeter").Position(0, 24).Size(640, 456).Event("OnDraw", "DrawDestructionMeter");
    w.Begin("Text").Name("DamageText").Position(470, 52).Size(160, 20).Line("Style", {"RETICULE_TEXT"})
        .Line("Text", {"?", "GetDamageDoneTxt", "0"}).End();
    w.End();
    // The level-end screen the HUD puts up once the level's mission is won:
    // the title over the level, the level's score under its label and the continue button,
    // whose press and the screen's closing move the HUD's screen on to the
    // end of the level.
    w.Begin("Window").Name("levelCompleteScreen").Size(640, 480).Values("ZOrder", {0.8})
        .Event("OnClosing", "LevelCompleteScreenClosed");
    w.Begin("Text").Name("LevelCompleteTitle").Position(120, 120).Size(400, 60).Line("Style", {"TitleText"})
        .Line("Text", {"SAMPLE_LEVEL_COMPLETE"}).End();
    // What the number under it is.
    w.Begin("Text").Name("LevelCompleteScoreLabel").Position(220, 194).Size(200, 22).Line("Style", {"MenuText"})
        .Line("Text", {"SAMPLE_SCORE"}).End();
    w.End();
    w.Begin("Window").Name("levelCompleteText").Position(220, 220).Size(200, 28).Line("Style", {"HudScore"})
        .Values("ZOrder", {0.81});
    w.Begin("Text").Name("LevelCompleteScore").Position(8, 4).Size(184, 20).Line("Style", {"RETICULE_TEXT"})
        .Line("Text", {"?", "GetLevelGABIScoreText", "0"}).End();
    w.End();
    w.Begin("Window").Name("ContinueToStartButton").Position(240, 320).Size(160, 40).Values("ZOrder", {0.82});
    w.Begin("Button").Name("LevelCompleteContinue").Size(160, 30).Line("Style", {"MenuText", "MenuLit"})
        .Line("Text", {"TCR_CONTINUE"}).Line("Action", {"LevelCompleteContinuePressed"}).End();
    w.End();
    // Each line's plate holds a text of two lines: a message wider than
    // the plate breaks in two (the level's exit and edge warnings do).
    for (const char* line : {"HUDMsg", "HUDMsg2"}) {
        const bool first = line[6] == 0;
        w.Begin("Window").Name(line).Position(140, first ? 286 : 334).Size(360, 44).Line("Style", {"HudText"})
            .Line("Alpha", {"?", first ? "GetHudMsgAlpha" : "GetHudMsgAlpha2", "0"}).Values("Timeout", {3});
        w.Begin("Text").Name(std::string(line) + "Text").Position(6, 4).Size(348, 36).Line("Style", {"RETICULE_TEXT"})
            .Line("Text", {"?", first ? "GetHUDMsg" : "GetHUDMsg2", "0"}).End();
        w.End();
    }
}

// The screen the HUD puts up when a mission is lost (the sample's clock run
// out): its title, faded in over the level by the title's own style, which
// stays on the black the HUD then fades to, and the prompt to go on, which
// the screen opens once the level is dark. Both stand over the HUD's fade
// window. The chapter-complete screen's prompt is the same window.
void MissionFailedGui(GuiScriptWriter& w) {
    w.Begin("Style").Name("HUBTEXTWHITE2").Line("Font", {"Title", "255", "255", "255", "128", "16", "16"}).End();
    w.Begin("Window").Name("MissionFailedTitleScreen").Position(120, 180).Size(400, 60).Values("ZOrder", {0.95});
    w.Begin("Text").Name("MissionFailedTitle").Size(400, 60).Line("Style", {"HUBTEXTWHITE2"})
        .Line("Text", {"?", "GetMissionFailedTitle", "0"}).End();
    w.End();
    w.Begin("Window").Name("ContinueWindow").Position(200, 320).Size(240, 28).Values("ZOrder", {0.96});
    w.Begin("Text").Name("ContinuePrompt").Size(240, 28).Line("Style", {"MenuText"}).Line("Text", {"XtoContinue"}).End();
    w.End();
}

// The styles every page uses: the global file defines them, the level
// pages find them there.
void GuiStyles(GuiScriptWriter& w) {
    w.Begin("Font").Name("default").File("gui\\fonts\\Main").Values("Scale", {1, 1}).End();
    w.Begin("Font").Name("Title").File("gui\\fonts\\Title").Values("Scale", {1, 1}).End();
    w.Begin("Style").Name("TitleText").Line("Font", {"Title", "255", "230", "140", "128", "16", "16"}).End();
    w.Begin("Style").Name("MenuText").Line("Font", {"default", "230", "230", "230", "128", "16", "16"})
        .Colour("BackgroundColour", 0x60202838).End();
    w.Begin("Style").Name("MenuLit").Line("Font", {"default", "255", "255", "160", "128", "16", "16"})
        .Colour("BackgroundColour", 0x80405070).End();
    // The cube's texts: 3D text on the pages' buttons, no 2D background, in
    // the title font at about one texel a pixel on the cube's face (the
    // frontend's 3D texts take the style's scale as their glyph scale), in
    // half-intensity colours as every text colour (128 full).
    w.Begin("Style").Name("CubeText").Line("Font", {"Title", "110", "110", "115", "128", "7", "7"}).End();
    w.Begin("Style").Name("CubeLit").Line("Font", {"Title", "128", "120", "75", "128", "7", "7"}).End();
    w.Begin("Style").Name("CubeGrey").Line("Font", {"Title", "60", "60", "60", "128", "7", "7"}).End();
    w.Begin("Style").Name("StartText").Line("Font", {"Title", "128", "115", "70", "128", "40", "40"}).End();
}

// A button of a cube page: its scene object, its text in 3D on it, the
// scale it grows to while selected, and its actions.
void CubeButton(GuiScriptWriter& w, const char* name, const char* label, std::initializer_list<const char*> actions,
                int row) {
    w.Begin("Button").Name(name).Position(0, row * 40).Size(240, 32)
        .Line("Style", {"CubeText", "CubeLit", "CubeGrey", "CubeGrey"}).Line("Text", {label})
        .Line("3dObj", {name})
        .Event("OnActivate", "InitialiseButton")
        .Event("OnProcess", "FrontEndProcess3DTextScale")
        .Event("OnDrawOverride", "FrontEndDraw3DText");
    for (const char* a : actions) {
        std::string line = a;
        const size_t blank = line.find(' ');
        if (blank == std::string::npos) w.Line("Action", {line});
        else w.Line("Action", {line.substr(0, blank), line.substr(blank + 1)});
    }
    w.End();
}

// A cube page: a top-level window whose z order holds the turn that brings
// it up, backing out through the cube, with one list of buttons. A window
// is a list only by a list keyword: the vertical lists take their spacing,
// so that up and down move their selection (without one every button of the
// page took the press, the first one acting).
void CubePage(GuiScriptWriter& w, const char* name, double zOrder, const char* list, bool horizontal) {
    w.Begin("Window").Name(name).Size(640, 480).Values("ZOrder", {zOrder}).Event("OnBackout", "RequestBackout");
    // The level select face starts on the faction's first level not yet finished.
    if (horizontal) w.Event("OnActivate", "EnterLevelSelect");
    w.Begin("List").Name(list).Position(200, 260).Size(horizontal ? 480 : 240, horizontal ? 32 : 200)
        .Values("Space", {8});
    if (horizontal) w.Line("Horizontal").Line("Loop");
    else w.Values("Space", {8.0});
}

// The frontend's pages: the press-start page the start screen opens, the
// cube controller, and the pages of the cube: the main page (its continue
// form too), the new-game page, the choice of side and the level select.
// Pages an action names come before it.
void FrontEndPages(GuiScriptWriter& w) {
    // The level select face: the chosen level's picture and name. Three
    // windows that draw nothing form the selector's ring: moving on to the
    // next steps to the faction's next level, back to the one before; accept
    // plays the level.
    CubePage(w, "ReplayLevel", 0.4, "RL_Selector", true);
    for (const char* item : {"RL_Item0", "RL_Item1", "RL_Item2"}) {
        w.Begin("Button").Name(item).Size(150, 32)
            .Event("OnActivate", "RegisterLevelSelector")
            .Event("OnSelected", "SelectLevel")
            .Event("OnDeselected", "DeselectLevel")
            .Line("Action", {"ReplayLevel"})
            .Line("Action", {"GoToLevel"})
            .End();
    }
    w.End();
    w.Begin("Window").Name("RL_PictureWindow").Size(240, 120).Line("3dObj", {"RL_Picture"})
        .Line("3dObj", {"RL_Picture"}).EventInt("OnProcess", "OverrideMaterialWithImage", 2).End();
    w.Begin("Button").Name("RL_Name").Position(200, 420).Size(240, 32)
        .Line("Style", {"CubeText", "CubeLit", "CubeGrey", "CubeGrey"}).Line("Text", {"?", "GetLevelName", "0"})
        .Line("3dObj", {"RL_Name"})
        .Event("OnActivate", "InitialiseButton")
        .Event("OnProcess", "FrontEndProcess3DTextScale")
        .Event("OnDrawOverride", "FrontEndDraw3DText")
        .End();
    w.End();

    CubePage(w, "TeamSelect", 0.2, "TS_List", false);
    CubeButton(w, "TS_Lumari", "SAMPLE_LUMARI", {"ActivateLumrStory ReplayLevel"}, 0);
    CubeButton(w, "TS_Morvai", "SAMPLE_MORVAI", {"ActivateMrviStory ReplayLevel"}, 1);
    w.End();
    w.End();

    CubePage(w, "NewGame", 0.1, "NG_List", false);
    CubeButton(w, "NG_Story", "SAMPLE_STORY", {"RequestChangePage TeamSelect"}, 0);
    w.End();
    w.End();

    for (const char* page : {"FrontEnd", "FrontEndCont"}) {
        const bool continuing = page[8] != 0;
        w.Begin("Window").Name(page).Size(640, 480).Values("ZOrder", {0.0});
        if (continuing) w.Event("OnActivate", "GoToLevelSelectIfNeeded");
        w.Begin("List").Name(continuing ? "FEC_List" : "FE_List").Position(200, 260).Size(240, 200)
            .Values("Space", {8.0});
        CubeButton(w, continuing ? "FEC_Play" : "FE_Play", "SAMPLE_PLAY", {"RequestChangePage NewGame"}, 0);
        // Down to Quit, which leaves the program.
        CubeButton(w, continuing ? "FEC_Quit" : "FE_Quit", "SAMPLE_QUIT", {"FEPCQuitToWindows"}, 1);
        w.End();
        mkextras::PromptWindow(w, continuing ? "FEC_Prompts" : "FE_Prompts");
        w.End();
    }

    // The cube: its object, its movement every frame, and the draws the
    // pages queued, once a frame after them (it stands above the pages).
    w.Begin("Window").Name("CubeController").Size(640, 480).Values("ZOrder", {0.9}).Line("3dObj", {"Cube"})
        .Event("OnActivate", "InitialiseCubeMatrix")
        .Event("OnActivate", "EnterFrontEnd")
        .Event("OnProcess", "ProcessCubeMovement")
        .Event("OnDraw", "DrawDeferredSpecials")
        .End();

    w.Begin("Window").Name("press_start_screen").Size(640, 480).Values("ZOrder", {0.5});
    w.Begin("Window").Name("PushStartButton").Position(320, 380).Size(200, 40).Line("Style", {"StartText"})
        .Line("Text", {"SAMPLE_PRESS_START"})
        .Event("OnActivate", "SetTextStyle", "FESPressStart")
        .Event("OnDrawOverride", "DrawSpinningText")
        .Event("OnProcess", "StartPressedChangePage", "CubeController")
        .End();
    w.End();
}

// The global GUI file: fonts and styles, the loading windows the run loop
// shows, the HUD's windows, and the frontend's pages (the frontend level
// loads no GUI file of its own).
std::string GlobalGui() {
    GuiScriptWriter w;
    w.Comment("Brindlemark sample data: made by brindlemark-mkdata");
    w.Path("gui").Display(640, 480);
    GuiStyles(w);
    w.Begin("Window").Name("Loading").Position(260, 400).Size(120, 24).Line("Style", {"MenuText"})
        .Line("Text", {"Loading"}).End();
    w.Begin("Window").Name("LoadingInfo").Position(200, 430).Size(240, 20).Line("Style", {"MenuText"}).End();
    HudGui(w);
    MissionFailedGui(w);
    FrontEndPages(w);
    return w.Text();
}

// The pages of a game level ("frontend.gui", which every level but the
// frontend loads): the level opens on the HUD alone, so the file holds only
// "Fadein", the fade the run loop opens as the level starts, which closes
// itself and opens nothing over the level.
std::string LevelGui() {
    GuiScriptWriter w;
    w.Comment("Brindlemark sample data: made by brindlemark-mkdata");
    w.Path("gui");
    w.Begin("Window").Name("Fadein").Size(640, 480).Values("Alpha", {0, 1}).Values("Timeout", {0.5}).End();
    return w.Text();
}

// ------------------------------------------------------------ VFX

// The VFX script: one impact the game's remap names VFX_GENERIC_MIN, a
// sound with the level's sparks, laid out by the script writer.
int VfxScript(Bytes* out, std::string* why) {
    VfxKey keys[2] = {};
    for (VfxKey& k : keys) k.matrix = VxMtxIdentity;
    keys[0].kind = VFX_KEY_SFX;
    keys[0].item.index = -1;
    keys[0].storedName = "SFX_MENUSELECT";
    keys[0].valueA = 1.0f;
    keys[1].kind = VFX_KEY_PARTICLE;
    keys[1].item.index = -1;
    keys[1].storedName = kSparksName;
    keys[1].valueA = 1.0f;
    keys[1].priority = 30000;
    keys[1].matrix.m[13] = 0.5f;
    VfxSequence impact{};
    impact.keys = keys;
    std::strcpy(impact.name, kVfxImpact);
    impact.keyCount = 2;
    impact.time = 0.01f;
    out->assign(4096, 0);
    u32 size = 0;
    const int ok = VfxScriptWriteImage(&impact, 1, out->data(), (u32)out->size(), &size);
    out->resize(size);
    if (!ok) *why = "the VFX script does not fit its image";
    return ok;
}

// The remap's lines: a word, a VFX_ name, the sequence that plays for it.
std::string VfxRemap() { return VfxRemapText({{"VFX_GENERIC_MIN", kVfxImpact}}, "VFX_ names of the game and their sequences"); }

// ------------------------------------------------------------ fonts

int TitleFont(const Options& o, Bytes* out, std::string* why) {
    mkfont::Options f;
    f.ttf = o.titleTtf;
    f.pixelSize = 22;
    f.texture = 256;
    f.lineHeight = 32;
    f.baseline = 25;
    f.spaceWidth = 7;
    mkfont::Result r;
    if (!mkfont::Build(f, &r, why)) return 0;
    *out = r.image;
    return 1;
}

}  // namespace

int Build(const Options& o, std::vector<File>* out, std::string* why) {
    std::vector<File> files;
    auto add = [&](std::string name, Bytes bytes) { files.push_back({std::move(name), std::move(bytes)}); };

    const std::string config = MainConfig();
    add(kMainConfig, FromText(config));
    std::string compiled;
    if (!ConfigCompileText(config.data(), (u32)config.size(), &compiled)) {
        *why = "the main configuration does not compile";
        return 0;
    }
    add(std::string(kMainConfig) + "c", FromText(compiled));

    const std::string level = LevelFolder();
    add(level + "/LevelLocal.cfg", FromText(LevelLocal()));
    add(level + "/Spline.dat", SplineFileImage(Splines()));
    add(level + "/PhysObjTypes.ini", FromText(PhysObjTypes()));
    // High-resolution data reads the next-generation forms of the type
    // list and the light set; the sample's are the same as its plain ones.
    add(level + "/PhysObjTypes_NG.ini", FromText(PhysObjTypes()));
    add(level + "/buildfx.dat", SampleBuildFx());
    add(level + "/VSpline.rn", RouteFileImage(Roads()));
    add(level + "/PSpline.rn", RouteFileImage(Footpaths()));
    add(level + "/Placements.ini", FromText(Placements()));
    add(level + "/Triggers.ini", FromText(Triggers()));
    add(level + "/Speech.ini", FromText(Speech()));
    // The mission: the director's and the enemy's scripts, the level's AI
    // path network and the creature types the scripts spawn.
    add(level + "/ai/script.txt", FromText(aiWriteScriptList({kMissionScript, kFighterScript})));
    add(level + "/ai/" + kMissionScript + ".scp", FromText(MissionLevelScript()));
    add(level + "/ai/" + kFighterScript + ".scp", FromText(FighterScript()));
    add(level + "/ai/" + kSceneName + ".ai2", MissionAiLevel());
    add("ModCreTypes.cfg", FromText(CreatureTypes(kEnemyCharacter)));
    const RtlLightSet lights = LightSet();
    Bytes rtl(sizeof(RtlLightSet));
    const u32 rtlSize = LightSetWriteImage(&lights, RTL_VERSION, rtl.data(), (u32)rtl.size());
    if (!rtlSize) {
        *why = "the light set does not fit its image";
        return 0;
    }
    rtl.resize(rtlSize);
    add(level + "/" + kSceneName + ".rtl", rtl);
    add(level + "/" + kSceneName + "_360.rtl", rtl);
    const Bytes scene = SceneFile();
    add(level + "/" + kSceneName + "_pc.gsc", scene);
    if (o.hires) {
        // The scene's high-resolution form, which the level's scene load
        // finds in the pak while it is current: one resolution here.
        testsupport::PakWriter pak;
        pak.AddStored(level + "/" + kSceneName + "_pc.gsc", scene);
        add(kHiresPak, pak.Build());
    }
    std::string frontEnd = kFrontEndPath;
    std::replace(frontEnd.begin(), frontEnd.end(), '\\', '/');
    add(frontEnd + "/" + kFrontEndScene + ".rtl", rtl);
    add(frontEnd + "/" + kFrontEndScene + "_pc.gsc", FrontEndSceneFile());
    // The frontend's cut-scene pack holds the cube's turn; the loose file stands beside it.
    const Bytes turn = CubeTurnCutScene();
    add(frontEnd + "/" + kCubeTurnCutScene + ".cu2", turn);
    add(frontEnd + "/cutscene_cu2.pak", testsupport::BuildBundle({{std::string(kCubeTurnCutScene) + ".cu2", turn, 16, 0}}));
    // The level's characters: the robots' models, level-of-detail scenes in
    // one folder, and the crowd's civilian.
    std::string model = kPlayerModelFolder;
    std::replace(model.begin(), model.end(), '\\', '/');
    add(model + "/" + kPlayerModelScene + "_pc.ghg", PlayerModelSceneFile());
    add(model + "/" + kEnemyModelScene + "_pc.ghg", EnemyModelSceneFile());
    {
        const std::vector<ModelPart> car = CarModelParts();
        add(model + "/" + kCarModelScene + "_pc.ghg", BoxObjectsScene(car.data(), car.size(), "wc_white", false));
    }
    // The robot's animations, one file each beside its model.
    for (const AnimFile& a : PlayerAnimFiles()) add(model + "/" + a.name + kAnimFileSuffix, a.bytes);
    {
        // The civilian the crowd walks: its model, and its entry after the
        // robot's in the level's character list.
        const std::vector<ModelPart> parts = PedestrianModelParts();
        std::string folder = kPedestrianModelFolder;
        std::replace(folder.begin(), folder.end(), '\\', '/');
        add(folder + "/" + kPedestrianModelScene + "_pc.ghg",
            BoxObjectsScene(parts.data(), parts.size(), "pd_white", false));
        for (const AnimFile& a : PedestrianAnimFiles()) add(folder + "/" + a.name + kAnimFileSuffix, a.bytes);
        add(level + "/creatures.cfg",
            FromText(PlayerCreaturesCfg(kPlayerCharacter) + TransformModelCfg(kPlayerCharacter) + CarModelCfg(kPlayerCharacter) +
                     EnemyCreaturesCfg() +
                     PedestrianCreaturesCfg(kPedestrianCharacter)));
    }
    Bytes particles;
    if (!LevelParticles(&particles, why)) return 0;
    add(level + "/Level.ptl", particles);
    add(level + "/Level.par", LevelParts());
    Bytes general;
    if (!GeneralParticles(&general, why)) return 0;
    add("misc/general.ptl", general);
    Bytes vfx;
    if (!VfxScript(&vfx, why)) return 0;
    add("VFX.cfg", vfx);
    add("VFXRemap.cfg", FromText(VfxRemap()));
    // The level's cut-scene pack holds it; the loose file stands beside it.
    const Bytes intro = IntroCutScene();
    add(level + "/" + kIntroCutScene + ".cu2", intro);
    add(level + "/cutscene_cu2.pak", testsupport::BuildBundle({{std::string(kIntroCutScene) + ".cu2", intro, 16, 0}}));
    add("misc/particle_PC.dds", Texture(Spark));
    for (const RadarImage& r : kRadarImages) add(std::string("gui/hud/") + r.name + "_PC.dds", Texture(r.paint));
    // The level map under the radar: the nine tiles about the level's middle
    // (768 units a side, "Map_" then the x and z indexes).
    for (int i = -1; i <= 1; ++i)
        for (int k = -1; k <= 1; ++k) {
            char tile[32];
            std::snprintf(tile, sizeof tile, "Map_%s%03d%s%03d_PC.dds", i < 0 ? "m" : "p", std::abs(i), k < 0 ? "m" : "p",
                          std::abs(k));
            add(level + "/map/" + tile, Texture(MapTile));
        }
    add("pc/stuff/PlazoCubeMap.dds", Cube(false));
    add("pc/stuff/PhongMap.dds", Cube(true));

    Bytes source;
    if (!ReadSource(o.sourceData + "/shaders/vx2shaderlib.hlsl", &source)) {
        *why = "no shader library under " + o.sourceData;
        return 0;
    }
    add("shaders/vx2shaderlib.hlsl", source);
    // The start-up's extras: the loading picture, the overlay texture, the
    // texture-animation scripts and the button glyphs. The GUI's default
    // font is the built-in one with the button glyphs below its characters.
    add(mkextras::kLoadingPictureFile, mkextras::LoadingPicture());
    add(mkextras::kOverlayTextureFile, mkextras::OverlayTexture());
    add(mkextras::kTexAnimPak, mkextras::TexAnimBundle());
    add(mkextras::kButtonFontFile, mkextras::ButtonFont());
    Bytes menuFont;
    if (!mkextras::MenuFont(mkfont::Options().ttf, &menuFont, why)) return 0;
    add(mkextras::kMenuFontFile, menuFont);
    Bytes title;
    if (!TitleFont(o, &title, why)) return 0;
    add("gui/fonts/Title_pc.fnt", title);

    add("gui/game_global.gui", FromText(GlobalGui()));
    add("gui/frontend.gui", FromText(LevelGui()));
    add("gui/strings_TCR_all.csv", TextTable());

    add("audio/Audio_ng.cfg", FromText(AudioConfig()));
    add("audio/music.cfg", FromText(MusicConfig()));
    add("audio/levelsounds.cfg", FromText(LevelSounds()));
    add("sfx/menu_move.wav", Tone(880, 880, 80, 12000, true));
    add("sfx/menu_select.wav", Tone(660, 990, 150, 14000, true));
    add("sfx/menu_back.wav", Tone(660, 440, 120, 12000, true));
    add("sfx/menu_noentry.wav", Tone(220, 180, 150, 12000, true));
    add("sfx/hum.wav", Tone(110, 110, 1000, 4000, false));
    add("sfx/prop_impact.wav", Tone(180, 90, 120, 14000, true));  // the props' knock
    add("sfx/sweep.wav", Tone(300, 900, 600, 9000, true));         // the opening cut-scene's
    add("music/sample_calm.wav", Chord(2000));

    // The lights level: the sample level's files in a folder of its own (a
    // level folder keeps its physics objects' cache, which holds what its
    // scenes place), and the junction's scene beside them.
    std::string lightsFolder = kLightsPath;
    std::replace(lightsFolder.begin(), lightsFolder.end(), '\\', '/');
    const size_t levelFiles = files.size();
    for (size_t i = 0; i < levelFiles; ++i)
        if (files[i].name.compare(0, level.size() + 1, level + "/") == 0)
            add(lightsFolder + files[i].name.substr(level.size()), files[i].bytes);
    add(lightsFolder + "/" + kJunctionScene + "_pc.gsc", JunctionSceneFile());

    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.name < b.name; });
    *out = std::move(files);
    return 1;
}

int Write(const std::string& folder, const std::vector<File>& files, std::string* why) {
    for (const File& f : files) {
        const std::string path = folder + "/" + f.name;
        const std::string parent = path.substr(0, path.rfind('/'));
        if (!OsDirCreateChain(parent.c_str())) {
            *why = "cannot make " + parent;
            return 0;
        }
        if (!OsFileWriteAtomic(path.c_str(), f.bytes.data(), (int64_t)f.bytes.size())) {
            *why = "cannot write " + path;
            return 0;
        }
    }
    // The game keeps the level's physics-object areas in a cache file beside
    // the level's data, made from the lists written here: one left by an
    // earlier run would go on describing the old lists.
    const std::string level = folder + "/" + LevelFolder();
    std::vector<std::string> caches;
    OsDirList(
        level.c_str(),
        [](const char* entry, int isDir, void* user) {
            std::string upper = entry;
            for (char& c : upper) c = (char)toupper((unsigned char)c);
            if (!isDir && (upper == "NEWPHYSOBJ.DAT" || upper == "NEWPHYSOBJ_NG.DAT"))
                ((std::vector<std::string>*)user)->push_back(entry);
        },
        &caches);
    for (const std::string& c : caches) {
        const std::string path = level + "/" + c;
        if (!OsFileDelete(path.c_str())) {
            *why = "cannot remove " + path;
            return 0;
        }
    }
    // A folder written without the high-resolution pak runs in the plain
    // mode even where an earlier run left one.
    const bool hires = std::any_of(files.begin(), files.end(), [](const File& f) { return f.name == kHiresPak; });
    const std::string pak = folder + "/" + kHiresPak;
    if (!hires && OsFileExists(pak.c_str()) && !OsFileDelete(pak.c_str())) {
        *why = "cannot remove " + pak;
        return 0;
    }
    // The game's screenshots go into a folder of the data folder that it does
    // not make itself.
    const std::string pictures = folder + "/" + kPicturesFolder;
    if (!OsDirCreateChain(pictures.c_str())) {
        *why = "cannot make " + pictures;
        return 0;
    }
    return 1;
}

}  // namespace mkdata
