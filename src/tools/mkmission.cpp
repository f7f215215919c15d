// The sample level's mission.
//
// The player walks into a green offer ring off to the left of the start,
// clear of the straight run the car form takes from there; taking it
// spawns the enemy robot out of sight, which sees the player, closes
// in over the level's path network and attacks; once it is defeated the
// mission controller shows the level-complete screen, whose continue button
// ends the level.
//
// The plaza's clock gives the player 90 s from the start; when it runs out
// before the exit is taken the controller puts the mission-failed screen up,
// and once it has gone the mission starts over: the clock full again and
// the offer ring back, the enemy and the exit gone.
//
// Words the mission code knows only by their hash are written as the hash
// ("#0x" and eight hexadecimal digits): the ring actor's type, its add and
// show commands and the controller's level-complete, failed and full-reset
// commands; in a Module condition's query, without the mark: the clock's
// finished query and the controller's failed-screen-over.
#include "tools/mkmission.h"

#include "ai/aiwriter.h"
#include "chardef/charbasewriter.h"
#include "chardef/characterdef.h"

namespace mkdata {

namespace {

constexpr const char* kRingActorType = "#0xadf0882b";
constexpr const char* kAddRing = "#0x22fe9854";
constexpr const char* kShowRings = "#0xd49ad6d1";
constexpr const char* kShowLevelComplete = "#0x58e80d33";
constexpr const char* kShowFailed = "#0x981b9ad7";      // the controller's mission failed
// Query words of a Module condition are written bare (the hash itself).
constexpr const char* kClockRunOut = "0x1f5c1028";      // the timer's FINISH: no time left
constexpr const char* kFailedOver = "0x5596c9f7";       // its failed sequence at its end
constexpr const char* kFullReset = "#0x60a655a7";       // the controller's reset of the level's parts
constexpr const char* kTeleport = "#0x78cdcee2";        // the controller's teleport of the player to a locator
constexpr const char* kScreenDark = "0x226f6b53";       // its query: the screen fully faded out
// The mission-failed screen goes on after its prompt for its title's fade,
// a wait and the fade back in (6 s); the mission is set up again after it.
constexpr const char* kFailedScreenGone = "IF Timer > 7 goto Reset";

// The enemy comes in from the east, out of the start camera's view wedge,
// on a spur of the path network (a place out of sight, as the actor's
// spawner wants it).
constexpr VxVec kEnemyAt = {34.0f, 0.0f, 10.0f};
constexpr VxVec kEnemyFaces = {24.0f, 0.0f, 10.0f};

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

// A ring actor's creation: the ring of a placement, its radius, shown.
std::string RingActor(const char* module, const char* ring, f32 radius) {
    return std::string("CreateModule ") + kRingActorType + " #" + module + " " +
           Quote(std::string(kAddRing) + " #" + ring) + " " + Quote(std::string("#Placement #") + ring) + " " +
           Quote("#Radius " + std::to_string((int)radius)) + " " + kShowRings;
}

// Base sets the level's missions up: the mission controller, and then, in
// Offer, a timer module over the plaza, shown, the welcome line of
// the level's speech table, spoken at once, and the ring actor with the
// offer ring, shown. The game sends the script back to Base once the
// player has died and the screen has faded out: Base then finds the screen
// dark, takes every module away (a fresh controller with them) and goes to
// Respawn, where the controller resets the level's parts, which makes the
// player again; Revive puts it back at the start, sets Offer's modules up
// again and fades the screen back in. The ring taken, Fight spawns the enemy; the enemy's
// actor complete (all it was to spawn is dead), Drive offers the exit ring,
// a drive away, with its line; the exit taken, Won puts the level-complete
// screen up. The clock run out in any of the first three, Lost puts the
// mission-failed screen up; once the player has gone on from it, Again
// takes the mission's modules away (the enemy with its actor) while the
// screen is still dark, Reset has the controller reset the level's parts
// (which also lets the creatures' AI go on, which the failure stopped) once
// the screen is gone, and Retry puts the player back at the start and sets
// Offer's modules up again.
std::string MissionLevelScript() {
    const std::vector<std::string> offer = {"CreateModule #Timer #PlazaClock \"time 90\" #Process",
                                            "SendToModule #PlazaClock #Render",
                                            "CreateModule #Speech #Welcome \"#Speech #welcome\" #Start",
                                            RingActor("Offer", kMissionRing, kMissionRingRadius)};
    // A restart after the player's death finds the modules of the life
    // before; at the level's start there are none.
    const std::vector<std::string> base = {"DestroyAllModules", "CreateModule #General #Plaza"};
    const std::string dark = "IF Module " + Quote(std::string("Plaza ") + kScreenDark) + " = 1 goto Respawn";
    // A retry starts where the level does, the camera behind the player.
    std::vector<std::string> retry = {"SendToModule #Plaza " + Quote(std::string(kTeleport) + " #" + kStartPlacement)};
    retry.insert(retry.end(), offer.begin(), offer.end());
    std::vector<std::string> revive = retry;
    revive.push_back("FadeIn");
    const std::string lost = "IF Module " + Quote(std::string("PlazaClock ") + kClockRunOut) + " = 1 goto Lost";
    const std::string taken = "IF Module " + Quote(std::string("Offer ") + kMissionRing) + " = 1 goto Fight";
    // A state's Timer runs on from the state before unless it is reset.
    std::vector<std::string> gone = {"ResetTimer"};
    for (const char* m : {"PlazaClock", "Welcome", "Offer", "Enemy", "ToTheExit", "Exit"})
        gone.push_back(std::string("DestroyModule #") + m);
    return AiScriptWriter()
        .State("Base", {dark, "IF Timer >= 0 goto Offer"}, base)
        .State("Offer", {lost, taken}, offer)
        .State("Respawn", {"IF Timer > 0.5 goto Revive"}, {"ResetTimer", std::string("SendToModule #Plaza ") + kFullReset})
        .State("Revive", {lost, taken}, revive)
        .State("Fight", {lost, "IF Module " + Quote("Enemy complete") + " > 0.99 goto Drive"},
               {std::string("CreateModule #Creature #Enemy ") + Quote(std::string("#Type ") + kEnemyType) + " " +
                Quote(std::string("#Script ") + kFighterScript) + " " + Quote(std::string("#Spline ") + kEnemySpawn) +
                " " + Quote("#Count 1")})
        .State("Drive", {lost, "IF Module " + Quote(std::string("Exit ") + kExitRing) + " = 1 goto Won"},
               {"CreateModule #Speech #ToTheExit \"#Speech #exit\" #Start", RingActor("Exit", kExitRing, kExitRingRadius)})
        .State("Won", {}, {std::string("SendToModule #Plaza ") + kShowLevelComplete})
        .State("Lost", {"IF Module " + Quote(std::string("Plaza ") + kFailedOver) + " = 1 goto Again"},
               {std::string("SendToModule #Plaza ") + kShowFailed})
        .State("Again", {kFailedScreenGone}, gone)
        .State("Reset", {"IF Timer > 0.5 goto Retry"}, {"ResetTimer", std::string("SendToModule #Plaza ") + kFullReset})
        .State("Retry", {lost, taken}, retry)
        .Text();
}

// The enemy robot: it stands until its opponent (the player, found by its
// senses) is within 60, then engages: closes in and attacks in reach.
std::string FighterScript() {
    return AiScriptWriter()
        .State("Base", {"IF DistanceBetweenOpponent < 60 goto Engage"}, {"SetMoveRadius"})
        .State("Engage", {}, {"EngageOpponent goalrange=0 firerange=2 fireinterval=0.8"})
        .Text();
}

// The enemy: a robot of the other faction, a little slower than the
// player's and with less energy, which does not transform.
std::string EnemyCharacterBlock() {
    CharacterDef d{};
    CharacterDefSetBlockDefaults(&d);
    d.name = kEnemyCharacter;
    d.side = SIDE_MORVAI;
    d.size = SIZE_MEDIUM;
    d.energy = 400;
    d.mass = 600.0f;
    d.walkSpeed = 3.5f;
    d.runSpeed = 8.0f;
    d.jumpPower = 6.0f;
    d.abilities = 0x1 | 0x2 | 0x4000 | 0x40000;  // Walk, Run, Jump and Fall
    d.abilities |= 0x100;                         // Punch: its swings, where its animations mark them
    return CreatureBlockText(&d);
}

// The player's joints under other boxes: a broader, squatter robot in rust
// red and dark grey, with a flat head, so a player tells it from the
// yellow one at a glance.
std::vector<ModelPart> EnemyModelParts() {
    constexpr u32 kRust = 0xFFA0302Au, kGrey = 0xFF404048u;
    return {
        {"Pelvis", {0.55f, 0.25f, 0.35f}, {0.0f, 1.25f, 0.0f}, kGrey},
        {"Chest", {0.8f, 0.55f, 0.45f}, {0.0f, 2.0f, 0.0f}, kRust},
        {"Head", {0.4f, 0.15f, 0.3f}, {0.0f, 2.75f, 0.0f}, kGrey},
        {"ArmL", {0.22f, 0.6f, 0.22f}, {-1.05f, 1.9f, 0.0f}, kRust},
        {"ArmR", {0.22f, 0.6f, 0.22f}, {1.05f, 1.9f, 0.0f}, kRust},
        {"LegL", {0.24f, 0.55f, 0.24f}, {-0.32f, 0.55f, 0.0f}, kGrey},
        {"LegR", {0.24f, 0.55f, 0.24f}, {0.32f, 0.55f, 0.0f}, kGrey},
    };
}

std::string EnemyCreaturesCfg() { return RobotCreaturesCfg(kEnemyCharacter, kEnemyModelFolder, kEnemyModelScene); }

std::string CreatureTypes(const char* enemySpecies) {
    return std::string("; the creature types of the sample's mission scripts\n") + "BEGINCREATURE\nNAME " + kEnemyType +
           "\nSPECIES " + enemySpecies + "\nENERGYSCALE 1.0\nEND\n";
}

// The path network over the open ground between the start and the plaza:
// a centre node at the ring, four nodes round it joined to it and to their
// neighbours (the start's among them), and a spur out east past the
// enemy's spawn place.
std::vector<u8> MissionAiLevel() {
    const std::vector<VxVec> nodes = {{kMissionRingX, 0, kMissionRingZ}, {0, 0, -6}, {12, 0, 8}, {0, 0, 20},
                                      {-22, 0, 4}, {24, 0, 10}, {40, 0, 10}};
    const std::vector<std::pair<int, int>> links = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2},
                                                    {2, 3}, {3, 4}, {4, 1}, {2, 5}, {5, 6}};
    Ai2Path p = Ai2PathOf("Plaza", nodes, links, 6.0f);
    for (Ai2Node& n : p.nodes) n.bottom = -2.0f, n.top = 4.0f;
    Ai2FinishPath(&p);
    Ai2File f;
    f.paths = {p};
    // A guard: a placed AI character of the enemy's definition, which
    // nothing spawns; a cut-scene character of its name takes its model.
    Ai2Placement guard;
    guard.name = kGuard;
    guard.type = kEnemyCharacter;
    guard.origin = kGuardAt;
    f.placements = {guard};
    return aiWriteAi2(f);
}

std::vector<SplineWriterEntry> MissionSplines() { return {{kEnemySpawn, {kEnemyAt, kEnemyFaces}}}; }

// The ground ends 200 from the middle; the edge the game warns at lies 10
// inside it, and a player who leaves it, or falls off the ground, is put
// back at the start, facing the plaza (a place and the point it faces).
std::vector<SplineWriterEntry> WorldEdgeLists() {
    constexpr f32 kEdge = 190.0f;
    return {{"EdgeOfTheWorld", {{-kEdge, 0.0f, -kEdge}, {kEdge, 0.0f, -kEdge}, {kEdge, 0.0f, kEdge}, {-kEdge, 0.0f, kEdge}}},
            {"SafeRespawn", {kStartAt, {kStartAt.x, kStartAt.y, kStartAt.z + 1.0f}}}};
}

}  // namespace mkdata
