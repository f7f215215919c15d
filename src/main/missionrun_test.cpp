// The game with a watch on mission modules a level script could make
// (playrun_kit.h). On the frontend it notes the prompt bar the cube draws
// (the prompt lines printed in opaque white on the right). On the sample
// level it makes modules through the Module Manager, as the script's
// CreateModule and SendToModule do, and notes what the running game makes
// of them:
//   - an item counter of four drones and a damage score counter: the texts
//     the HUD's two counter elements show;
//   - a data spark that watches the red crate, counts picks on the drone
//     counter and blocks transforming in the plaza's trigger: the player,
//     teleported before the crate inside the trigger, presses the
//     transform key (40) and stays a robot, then holds the crate, which the
//     counter counts and its HUD text says; back at the start the block
//     runs out;
//   - in the player's hands the crate takes no damage but from hits and
//     throws (a thousandfold, the scale table's largest);
//   - a second data spark on the barrel, released while the player holds
//     the crate: the player keeps it; then the crate's own spark released:
//     he lets it go;
//   - two loose pieces, which the level's controller releases as it
//     unloads a character;
//   - a homing jet formation on the camera path, which starts behind the
//     player: a shot gets the player's body as its target and flies for
//     the enemies' side (2);
//   - an AA gun made at the offer ring's placement with the player 12 units
//     before it: its weapon set fires, the rocket leaving toward him with
//     the gun's own motion (its vehicle's velocity, not its place);
//   - a dragnet on the patrol loop: its body's geom takes group 7, then 4
//     as its load smashes, and loses its world-contacts mark;
//   - a scripted camera path with the game paused: the HUD keeps the
//     requested windows while it runs and applies the pause set once it is
//     over;
//   - the radar: the level's controller told to show the player's blip,
//     the offer ring's current-ring blip and a key location over the patrol
//     loop's first two points: the blips the radar keeps for them, their
//     kinds and sizes (the first two a plain scale of 1.0, the key
//     location's its radius over the radar's range).
// At the run's end it says what it saw on standard output.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/creatures/base/creature.h"
#include "game/creatures/states/creatureupdate.h"
#include "game/hud/hud/hud.h"
#include "game/hud/hud/hudwindowlist.h"
#include "game/hud/base/hudbits.h"
#include "game/hud/windows/radarblips.h"
#include "game/missions/actors/missionitemcounter.h"
#include "game/missions/actors/missionringactor.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/events/missionaagun.h"
#include "game/missions/events/missiondataspark.h"
#include "game/missions/events/missiondragnet.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/missions/modules/missionkeylocation.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/levelstate.h"
#include "game/shell/namehash.h"
#include "game/shell/placements.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/actors/vehicleweapon.h"
#include "game/world/managers/projectileman.h"
#include "game/world/managers/scenemanager.h"
#include "game/world/records/impactscalars.h"
#include "game/world/records/physobj.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guitext.h"
#include "gameapi/gui/guiwindow.h"
#include "gameapi/gui/prompttext.h"
#include "main/missionrun_body.h"
#include "main/playrun_kit.h"

namespace {

// ---- the frontend's prompt bar: the lines the prompt text prints -----------
// The characters a line looks up come before its print.

PromptFontOps g_engineOps;
std::string g_codes;  // the characters looked up since the last print
u32 g_colour;
int g_promptLines;
std::string g_promptText;

u16 FindGlyph(VxFont* font, u16 code) {
    if (code >= 32 && code < 127) g_codes += (char)code;
    return g_engineOps.findGlyph ? g_engineOps.findGlyph(font, code) : 0xFFFF;
}
void SetColour(VxFont* font, u32 colour) {
    g_colour = colour;
    if (g_engineOps.setColour) g_engineOps.setColour(font, colour);
}
f32 g_x;
void SetPosition(VxFont* font, f32 x, f32 y, f32 z) {
    g_x = x;
    if (g_engineOps.setPosition) g_engineOps.setPosition(font, x, y, z);
}
// The bar stands on the right in opaque white (the font takes 0x7f as
// full); the page's own prompt line stands on the left.
void PrintGlyphs(VxFont* font, const u16* glyphs) {
    if (FrontEndActive() && g_colour == 0xFF7F7F7Fu && g_x > 0.0f && g_codes.find("Select") != std::string::npos) {
        if (g_promptLines++ == 0) g_promptText = g_codes;
    }
    g_codes.clear();
    if (g_engineOps.printGlyphs) g_engineOps.printGlyphs(font, glyphs);
}

void Setup() {
    if (const PromptFontOps* e = PromptFontOpsEngine()) g_engineOps = *e;
    PromptFontOps ops = g_engineOps;
    ops.findGlyph = FindGlyph;
    ops.setColour = SetColour;
    ops.printGlyphs = PrintGlyphs;
    ops.setPosition = SetPosition;
    PromptTextSetFontOps(&ops);
}

// ---- making and telling modules as a script does ---------------------------

std::string Literal(u32 hash, const std::string& value = "") {
    char b[NAME_LITERAL_SIZE];
    AtLiteralWrite(b, hash);
    return std::string(b, NAME_LITERAL_SIZE) + value;
}
std::string Literal(const char* word, const std::string& value = "") { return Literal(NameHash(word), value); }

MissionModule* Create(u32 type, const char* name, std::vector<std::string> words) {
    std::string typeWord = Literal(type), nameWord = Literal(name);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    return MissionModuleCreate(typeWord.data(), nameWord.data(), nullptr, "Watch", argv.data(), (int)argv.size());
}

void Send(const char* name, std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    ModuleManager::SendToModule(NameHash(name), nullptr, (int)argv.size(), argv.data(), nullptr);
}

MissionModule* Find(const char* name) { return ModuleManager::FindModule(NameHash(name), nullptr); }

// Keys known by their hash.
constexpr u32 kItemCounterTotal = 0xeccc741e;
constexpr u32 kItemCounterKind = 0x12150398, kItemKindFirst = 0x48988520;
constexpr u32 kScoreCounterType = 0xcab5c476;
constexpr u32 kScoreTarget = 0xcab5c476;
constexpr u32 kSparkPickable = 0x082fdbce;
constexpr u32 kSparkGrabModule = 0x48f49417;
constexpr u32 kSparkTrigger = 0xf2163962;
constexpr u32 kAAGunType = 0x2335e485;
constexpr u32 kSparkType = 0x2f582893;
constexpr u32 kJetsType = 0x274adce3;
constexpr u32 kDriveKey = 0x764b4932;
constexpr u32 kSplineKey = 0x3ca47186;
constexpr u32 kUnloadBackground = 0x5d532ffd;
constexpr u32 kKeyLocationType = 0x035aadc1;
constexpr u32 kPlayerBlipOn = 0x7f48ed73;
constexpr u32 kJetsDelayBase = 0xbae5551a, kJetsDelayRandom = 0x138b90e2, kJetsHoming = 0x0ce22d99,
              kJetsCommit = 0xd2f86d4a;

// ---- what the level frames see ----------------------------------------------

// The frames (game frames, as the scripted keys count them) the watch acts on.
constexpr u32 kMakeCounters = 5;
constexpr u32 kIntoPlaza = 20;      // before the crate, in the trigger: the transform key at 40
constexpr u32 kPickUp = 70;
constexpr u32 kOutOfPlaza = 120;
constexpr u32 kPieces = 170;         // two loose pieces; the controller's unload releases them at 175
constexpr u32 kRelease = 180;        // the barrel's spark, the crate in hand, both sparks released
constexpr u32 kRadar = 190;         // the player's blip on and a key location made; read at 196
constexpr u32 kJets = 200;
constexpr u32 kJetsGone = 450;
constexpr u32 kDragnet = 460;
constexpr u32 kGun = 500;
constexpr u32 kGunGone = 800;
constexpr u32 kPath = 820;
const VuVec kCrateAt(-6.0f, 1.0f, 20.0f);  // the red crate, in the plaza's trigger (radius 8 about (0, 0, 20))
const VuVec kBeforeCrate(-6.0f, 0.0f, 17.0f);
const VuVec kBeforeGun(-10.0f, 0.0f, 14.0f);  // 12 along the gun's rest heading from the offer ring

Creature* Player() { return g_gameState.player; }

VuVec PlayerAt() { return Player() ? CreatureGetPosition(Player()) : VuVec(0.0f, 0.0f, 0.0f); }

bool InVehicle() { return Player() && (Player()->flags & CREATURE_VEHICLE_FORM) != 0; }

const char* ElementText(const char* name) {
    GuiWindow* w = g_guiManager ? g_guiManager->FindWindowInBanks(name) : nullptr;
    return w && w->text && w->text->text ? w->text->text : "";
}

std::string g_dronesFirst, g_dronesCounted, g_damageText;
int g_blockInside = -1, g_transformedInside = -1, g_blockAfter = -1;
int g_cratePicked = 0, g_counted = -1;
f32 g_heldScales[3] = {-1.0f, -1.0f, -1.0f};  // special, collision, projectile of the crate in hand
int g_barrelWatched = -1, g_keptCrate = -1, g_droppedCrate = -1;
int g_gunSpawned = 0, g_gunShots = 0;
f32 g_gunAim = -2.0f;  // cosine between the first rocket's flight and the line to the player
// How far the motion the gun's shots carry (the weapon's anchor) lay from
// its vehicle's velocity, at most, over the frames it fired.
f32 g_gunMotionOff = -1.0f;
s8 g_gunShotCounter;
int g_dragnetMade = 0, g_dragnetGroupFirst = -1, g_dragnetGroupLater = -1, g_dragnetContacts = -1;
int g_jetHoming = 0;
u32 g_jetShotSide = 0;  // the side of the jet's homing shot
s32 g_piecesBefore = -1, g_piecesAfter = -1;
// The camera path over a pause: the HUD's applied word against its
// requested word while the path runs, and against the pause set after.
int g_pathStarted = 0, g_pathPausedFrames = 0, g_pathKeptRequested = -1, g_pauseSetAfter = -1;
u32 g_pathStep = 0;
u32 g_watchFrames = 0, g_pathFrame = 0;

// The player stands at a point (feet) looking along the ground toward
// another; a creature looks along minus its matrix's third row.
void TeleportTo(const VuVec& at, const VuVec& toward) {
    if (!Player() || !g_shellCreature.teleport) return;
    VuVec f = toward.Sub(at);
    f.y = 0.0f;
    f.Normalise();
    VuMtx m = VxMtxIdentity;
    m.m[0] = -f.z, m.m[1] = 0.0f, m.m[2] = f.x;
    m.m[8] = -f.x, m.m[9] = 0.0f, m.m[10] = -f.z;
    m.SetTrans(VxVec{at.x, at.y + 1.0f, at.z});
    g_shellCreature.teleport(Player(), &m, 1);
}

void TeleportToStart() {
    const PlacementRecord* found[1] = {};
    if (PlacementsFind("StartPos", found, 1) < 1) return;
    VuVec at;
    PlacementPosition(found[0], &at);
    TeleportTo(at, at.Add(VuVec(0.0f, 0.0f, 1.0f)));
}

void WatchCounters(u32 frame) {
    if (frame == kMakeCounters) {
        Create(MISSION_ITEM_COUNTER_TYPE, "Drones",
               {Literal(kItemCounterTotal, "4"), Literal(kItemCounterKind, Literal(kItemKindFirst))});
        Create(kScoreCounterType, "Damage", {Literal(kScoreTarget, "1000")});
        Create(kSparkType, "Spark",
               {Literal("SPLINE", "prop_red_01"), Literal("Radius", "2"), Literal(kSparkPickable),
                Literal(kSparkGrabModule, Literal("Drones")), Literal(kSparkTrigger, Literal("Plaza"))});
    }
    if (frame > kMakeCounters) {
        const std::string drones = ElementText("DronesText");
        if (g_dronesFirst.empty() && !drones.empty()) g_dronesFirst = drones;
        if (g_dronesCounted.empty() && drones.rfind("1 of 4", 0) == 0) g_dronesCounted = drones;
        if (g_damageText.empty()) g_damageText = ElementText("DamageText");
    }
}

void WatchCrate(u32 frame) {
    if (frame == kIntoPlaza) TeleportTo(kBeforeCrate, kCrateAt);
    if (frame == kIntoPlaza + 10) g_blockInside = g_creatureTransformBlock > 0.0f ? 1 : 0;
    if (frame == kIntoPlaza + 50) g_transformedInside = InVehicle() ? 1 : 0;
    // The sample's robot has no pick-up moves: the crate is put in its hand
    // as a finished pick-up leaves it (its held body) for a few frames.
    MissionDataSpark* spark = static_cast<MissionDataSpark*>(Find("Spark"));
    RigidBody* crate = spark && spark->count > 0 ? spark->objects[0].body : nullptr;
    if (frame == kPickUp && Player() && crate) Player()->heldBody = crate;
    if (frame == kPickUp + 10 && Player()) Player()->heldBody = nullptr, Player()->heldObj = nullptr;
    PhysObj* held = Player() && g_shellCreature.heldObject ? g_shellCreature.heldObject(Player()) : nullptr;
    if (held && crate && PhysBodyOwner(crate) == held) g_cratePicked = 1;
    if (frame == kPickUp + 5 && held && crate && PhysBodyOwner(crate) == held) {
        g_heldScales[0] = held->scalars.Scale(IMPACTSCALAR_SPECIAL);
        g_heldScales[1] = held->scalars.Scale(IMPACTSCALAR_COLLISION);
        g_heldScales[2] = held->scalars.Scale(IMPACTSCALAR_PROJECTILE);
    }
    if (frame == kOutOfPlaza) {
        if (MissionItemCounter* c = static_cast<MissionItemCounter*>(Find("Drones"))) g_counted = c->count;
        TeleportToStart();
    }
    if (frame == kOutOfPlaza + 50) g_blockAfter = g_creatureTransformBlock > 0.0f ? 1 : 0;
}

// A module releasing its physics object lets only the creatures holding
// that object drop it.
void WatchRelease(u32 frame) {
    MissionDataSpark* spark = static_cast<MissionDataSpark*>(Find("Spark"));
    RigidBody* crate = spark && spark->count > 0 ? spark->objects[0].body : nullptr;
    if (frame == kRelease)
        Create(kSparkType, "Barrel", {Literal("SPLINE", "prop_blue_01"), Literal("Radius", "2")});
    if (frame == kRelease + 4) {
        MissionDataSpark* barrel = static_cast<MissionDataSpark*>(Find("Barrel"));
        g_barrelWatched = barrel ? (s32)barrel->count : -1;
        if (Player() && crate) Player()->heldBody = crate;
    }
    if (frame == kRelease + 6) ModuleManager::DestroyModule(NameHash("Barrel"), nullptr);
    if (frame == kRelease + 8) {
        g_keptCrate = Player() && crate && Player()->heldBody == crate ? 1 : 0;
        ModuleManager::DestroyModule(NameHash("Spark"), nullptr);
    }
    if (frame == kRelease + 10) {
        g_droppedCrate = Player() && !Player()->heldBody ? 1 : 0;
        if (Player()) Player()->heldBody = nullptr, Player()->heldObj = nullptr;
    }
}

// The loose pieces a wrecked robot leaves go when the level's controller
// unloads a character.
void WatchPieces(u32 frame) {
    BodyList* list = g_sceneManager ? g_sceneManager->bodies : nullptr;
    if (!list) return;
    if (frame == kPieces) {
        const VuVec at = PlayerAt();
        for (f32 side : {-3.0f, 3.0f}) {
            VuMtx m = VxMtxIdentity;
            m.SetTrans(VxVec{at.x + side, at.y + 1.0f, at.z + 2.0f});
            list->AddPiece(nullptr, VxVec{-0.5f, -0.5f, -0.5f}, VxVec{0.5f, 0.5f, 0.5f}, m, nullptr);
        }
    }
    if (frame == kPieces + 4) g_piecesBefore = list->Count();
    if (frame == kPieces + 5) Send("Plaza", {Literal(kUnloadBackground, "NoSuchRobot")});
    if (frame == kPieces + 6) g_piecesAfter = list->Count();
}

void WatchGun(u32 frame) {
    if (frame == kGun) {
        // The gun rests facing along +z from the ring; the player stands
        // before it.
        TeleportTo(kBeforeGun, VuVec(kBeforeGun.x, 0.0f, 0.0f));
        Create(kAAGunType, "Battery", {Literal("Placement", "MissionRing"), Literal("TYPE", "AAGUNTYPE_ROCKETS")});
        Send("Battery", {Literal("Create")});
    }
    MissionAAGun* gun = static_cast<MissionAAGun*>(Find("Battery"));
    if (frame == kGunGone && gun) {
        ModuleManager::DestroyModule(NameHash("Battery"), nullptr);
        TeleportToStart();
    }
    if (!gun || gun->count < 1 || !gun->guns[0].vehicle) return;
    const AAGunRecord& g = gun->guns[0];
    g_gunSpawned = 1;
    const VehicleWeapon* w = g.weaponSet ? g.weaponSet->weapons[0] : nullptr;
    if (!w) return;
    if (w->weapon.shotCounter != g_gunShotCounter) {
        g_gunShotCounter = w->weapon.shotCounter;
        ++g_gunShots;
        VuVec motion;
        g.vehicle->GetVelocity(&motion);
        g_gunMotionOff = std::fmax(g_gunMotionOff, w->anchor.Sub(motion).Length());
        // The rocket that just left: the active projectile nearest the muzzle.
        const VuVec muzzle(w->gunMatrix.m[12], w->gunMatrix.m[13], w->gunMatrix.m[14]);
        const Projectile* best = nullptr;
        f32 bestSq = 25.0f;
        for (s32 i = 0; g_projectileManager && i < g_projectileManager->count; ++i) {
            const Projectile& p = g_projectileManager->pool[i];
            if (!p.Active()) continue;
            const VuVec d = VuVec(p.matrix.m[12], p.matrix.m[13], p.matrix.m[14]).Sub(muzzle);
            if (d.LengthSq() < bestSq) bestSq = d.LengthSq(), best = &p;
        }
        if (best && g_gunAim < -1.0f) {
            VuVec to = PlayerAt().Sub(muzzle);
            to.Normalise();
            VuVec dir = best->direction;
            dir.Normalise();
            g_gunAim = dir.x * to.x + dir.y * to.y + dir.z * to.z;
        }
    }
}

DDVehicle* DragnetVehicle() {
    MissionDragnetVehicle* d = static_cast<MissionDragnetVehicle*>(Find("Dragnet"));
    return d ? d->vehicle : nullptr;
}

void WatchDragnet(u32 frame) {
    if (frame == kDragnet) {
        Create(MISSION_DRAGNET_TYPE, "Dragnet", {Literal(kSplineKey, "PatrolLoop"), Literal(kDriveKey, "DDRIVETYPE_HELI")});
        int contacts = -1;
        g_dragnetGroupFirst = MissionRunGeomGroup(DragnetVehicle(), &contacts);
        g_dragnetMade = g_dragnetGroupFirst >= 0 ? 1 : 0;
    }
    if (frame == kDragnet + 5) {
        g_dragnetGroupLater = MissionRunGeomGroup(DragnetVehicle(), &g_dragnetContacts);
        ModuleManager::DestroyModule(NameHash("Dragnet"), nullptr);
    }
}

void WatchJets(u32 frame) {
    if (frame == kJets) {
        Create(kJetsType, "Jets",
               {Literal(kSplineKey, "CameraPath"), Literal("Total", "1"), Literal(kDriveKey, "DDRIVETYPE_F22"),
                Literal(kJetsDelayBase, "0"), Literal(kJetsDelayRandom, "0"), Literal(kJetsHoming),
                Literal(kJetsCommit, "1")});
    }
    PhysObj* body = Player() ? CreatureGetPhysObj(Player()) : nullptr;
    for (s32 i = 0; body && g_projectileManager && i < g_projectileManager->count; ++i) {
        const Projectile& p = g_projectileManager->pool[i];
        if (p.Active() && (p.target.flags & PROJECTILE_TARGET_VALID) && p.target.object == body &&
            p.target.kind == PROJECTILE_TARGET_CREATURE) {
            g_jetHoming = 1;
            g_jetShotSide = p.side;
        }
    }
    if (frame == kJetsGone) ModuleManager::DestroyModule(NameHash("Jets"), nullptr);
}

// The radar's blip of a key, as the kind, the size scale and -1 for none.
struct SeenBlip {
    s32 kind = -1;
    f32 scale = -1.0f;
};
SeenBlip g_playerBlip, g_ringBlip, g_keyBlip;
f32 g_keyScaleWanted = -1.0f;

SeenBlip BlipOf(const void* owner) {
    SeenBlip seen;
    if (!g_radarManager || !g_radarManager->blips || !owner) return seen;
    const s32 i = g_radarManager->FindBlipByKey(MissionRadarKey(owner));
    if (i >= 0) seen = SeenBlip{g_radarManager->blips[i].kind, g_radarManager->blips[i].scale};
    return seen;
}

void WatchRadar(u32 frame) {
    if (frame == kRadar) {
        Send("Plaza", {Literal(kPlayerBlipOn)});
        Create(kKeyLocationType, "Goal", {Literal(kSplineKey, "PatrolLoop")});
    }
    if (frame != kRadar + 6) return;
    g_playerBlip = BlipOf(Find("Plaza"));
    if (const MissionRingActor* offer = static_cast<const MissionRingActor*>(Find("Offer")))
        for (const OfferRing& r : offer->rings)
            if (r.flags & RING_CURRENT) g_ringBlip = BlipOf(&r);
    const MissionModule* goal = Find("Goal");
    g_keyBlip = BlipOf(goal);
    if (goal && g_radarManager && g_radarManager->range > 0.0f)
        g_keyScaleWanted = static_cast<const MissionKeyLocation*>(goal)->radius / g_radarManager->range;
    ModuleManager::DestroyModule(NameHash("Goal"), nullptr);
}

// Runs every watch frame, paused or not.
void WatchPath() {
    const HUDWindowList* list = g_hud.windowList;
    const bool running = g_shellFx.cameraPathRunning && g_shellFx.cameraPathRunning();
    switch (g_pathStep) {
    case 0:
        if (g_gameState.frameCounter < kPath || !g_shellFx.cameraPathStartAtSpline) return;
        g_shellFx.cameraPathStartAtSpline("CameraPath", 2.0f, "PatrolLoop");
        g_pathStarted = g_shellFx.cameraPathRunning && g_shellFx.cameraPathRunning() ? 1 : 0;
        LevelStateRequestPause(1);
        g_pathFrame = g_watchFrames;
        g_pathStep = 1;
        return;
    case 1:
        // Paused with the path running: the requested windows stay.
        if (!LevelStateIsPaused() || !running) {
            if (g_watchFrames - g_pathFrame > 30) g_pathStep = 2;
            return;
        }
        ++g_pathPausedFrames;
        if (list && g_pathKeptRequested != 0) g_pathKeptRequested = list->applied == list->requested ? 1 : 0;
        if (g_pathPausedFrames >= 20) {
            // Unpaused, the path plays out.
            LevelStateRequestPause(0);
            g_pathStep = 2;
        }
        return;
    case 2:
        if (running) return;
        LevelStateRequestPause(1);
        g_pathFrame = g_watchFrames;
        g_pathStep = 3;
        return;
    case 3:
        if (!LevelStateIsPaused() || g_watchFrames - g_pathFrame < 5) return;
        if (list) g_pauseSetAfter = list->applied == HUD_PAUSE_SET ? 1 : 0;
        LevelStateRequestPause(0);
        g_pathStep = 4;
        return;
    default: return;
    }
}

void Watch() {
    ++g_watchFrames;
    if (FrontEndActive() || !g_moduleManager || (g_levelState.gameFlags & GAME_FLAG_LOADING)) return;
    const u32 frame = g_gameState.frameCounter;
    static u32 last = 0;
    if (frame != last) {
        last = frame;
        WatchCounters(frame);
        WatchCrate(frame);
        WatchPieces(frame);
        WatchRelease(frame);
        WatchRadar(frame);
        WatchGun(frame);
        WatchDragnet(frame);
        WatchJets(frame);
    }
    WatchPath();
}

void Say() {
    std::printf("missionrun: prompt bar lines %d '%s'\n", g_promptLines, g_promptText.c_str());
    std::printf("missionrun: drones text '%s' counted '%s' damage text '%s'\n", g_dronesFirst.c_str(),
                g_dronesCounted.c_str(), g_damageText.c_str());
    std::printf("missionrun: transform block inside %d transformed inside %d block after %d\n", g_blockInside,
                g_transformedInside, g_blockAfter);
    std::printf("missionrun: crate picked %d counted %d\n", g_cratePicked, g_counted);
    std::printf("missionrun: held crate scales special %.2f collision %.2f projectile %.2f\n", (double)g_heldScales[0],
                (double)g_heldScales[1], (double)g_heldScales[2]);
    std::printf("missionrun: barrel watched %d crate kept %d crate dropped %d\n", g_barrelWatched, g_keptCrate,
                g_droppedCrate);
    std::printf("missionrun: loose pieces %d then %d\n", (int)g_piecesBefore, (int)g_piecesAfter);
    std::printf("missionrun: gun spawned %d shots %d aim %.2f motion off %.2f\n", g_gunSpawned, g_gunShots,
                (double)g_gunAim, (double)g_gunMotionOff);
    std::printf("missionrun: dragnet made %d group %d then %d world contacts %d\n", g_dragnetMade, g_dragnetGroupFirst,
                g_dragnetGroupLater, g_dragnetContacts);
    std::printf("missionrun: jet homing shot %d side %u\n", g_jetHoming, (unsigned)g_jetShotSide);
    // The key location's ring stands for its radius within a hundredth (the
    // radar's range eases with the player's speed).
    const f32 keyOff = g_keyBlip.scale - g_keyScaleWanted;
    const int keySized = g_keyScaleWanted > 0.0f && keyOff * keyOff <= 1e-4f * g_keyScaleWanted * g_keyScaleWanted;
    std::printf("missionrun: radar player blip %d %.3f ring blip %d %.3f key blip %d %.4f of %.4f sized %d\n",
                (int)g_playerBlip.kind, (double)g_playerBlip.scale, (int)g_ringBlip.kind, (double)g_ringBlip.scale,
                (int)g_keyBlip.kind, (double)g_keyBlip.scale, (double)g_keyScaleWanted, keySized);
    std::printf("missionrun: path started %d paused frames %d kept requested %d pause set after %d\n", g_pathStarted,
                g_pathPausedFrames, g_pathKeptRequested, g_pauseSetAfter);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) { return PlayRunMainWithSetup(argc, argv, Setup, Watch, Say); }
