// The sample level's mission.
//
// The player walks into a green offer ring off to the left of the start,
// clear of the straight run the car form takes from there; taking it
// spawns the enemy robot out of sight, which sees the player, closes
// in over the level's path network and attacks; once it is defeated the
// mission controller shows the level-complete screen, whose continue button
// ends the level.
//
// Words the mission code knows only by their hash are written as the hash
// ("#0x" and eight hexadecimal digits): the ring actor's type, its add and
// show commands and the controller's level-complete command.
#include "tools/mkmission.h"

#include "ai/aiwriter.h"

namespace mkdata {

namespace {

constexpr const char* kRingActorType = "#0xadf0882b";
constexpr const char* kAddRing = "#0x22fe9854";
constexpr const char* kShowRings = "#0xd49ad6d1";
constexpr const char* kShowLevelComplete = "#0x58e80d33";

// The enemy comes in from the east, out of the start camera's view wedge,
// on a spur of the path network (a place out of sight, as the actor's
// spawner wants it).
constexpr VxVec kEnemyAt = {34.0f, 0.0f, 10.0f};
constexpr VxVec kEnemyFaces = {24.0f, 0.0f, 10.0f};

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

// Base sets the level's missions up: the mission controller, a timer module
// over the plaza, shown, the welcome line of the level's speech table,
// spoken at once, and the ring actor with the offer ring, shown. The ring
// taken, Fight spawns the enemy; the enemy's actor complete (all it was to
// spawn is dead), Won puts the level-complete screen up.
std::string MissionLevelScript() {
    const std::string ring = kMissionRing;
    const std::string radius = std::to_string((int)kMissionRingRadius);
    return AiScriptWriter()
        .State("Base", {"IF Module " + Quote("Offer " + ring) + " = 1 goto Fight"},
               {"CreateModule #General #Plaza", "CreateModule #Timer #PlazaClock \"time 90\" #Process",
                "SendToModule #PlazaClock #Render", "CreateModule #Speech #Welcome \"#Speech #welcome\" #Start",
                std::string("CreateModule ") + kRingActorType + " #Offer " + Quote(std::string(kAddRing) + " #" + ring) +
                    " " + Quote("#Placement #" + ring) + " " + Quote("#Radius " + radius) + " " + kShowRings})
        .State("Fight", {"IF Module " + Quote("Enemy complete") + " > 0.99 goto Won"},
               {std::string("CreateModule #Creature #Enemy ") + Quote(std::string("#Type ") + kEnemyType) + " " +
                Quote(std::string("#Script ") + kFighterScript) + " " + Quote(std::string("#Spline ") + kEnemySpawn) +
                " " + Quote("#Count 1")})
        .State("Won", {}, {std::string("SendToModule #Plaza ") + kShowLevelComplete})
        .Text();
}

// The enemy robot: it stands until its opponent (the player, found by its
// senses) is within 60, then engages: closes in and attacks in reach.
std::string FighterScript() {
    return AiScriptWriter()
        .State("Base", {"IF DistanceBetweenOpponent < 60 goto Engage"}, {"SetMoveRadius"})
        .State("Engage", {}, {"EngageOpponent goalrange=1 firerange=3 fireinterval=0.8"})
        .Text();
}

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
    return aiWriteAi2(f);
}

std::vector<SplineWriterEntry> MissionSplines() { return {{kEnemySpawn, {kEnemyAt, kEnemyFaces}}}; }

}  // namespace mkdata
