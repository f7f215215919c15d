// The sample level's mission.
//
// The player walks into a green offer ring ahead of the start; taking it
// spawns the enemy robot behind the player, which sees the player, closes
// in over the level's path network and attacks; once it is defeated the
// mission controller shows the level-complete screen, whose continue button
// ends the level.
//
// Words the mission code knows only by their hash are written as the hash
// ("#0x" and eight hexadecimal digits): the ring actor's type, its add and
// show commands, the actors' in-order spawning and the controller's
// level-complete command.
#include "tools/mkmission.h"

#include "ai/aiwriter.h"

namespace mkdata {

namespace {

constexpr const char* kRingActorType = "#0xadf0882b";
constexpr const char* kAddRing = "#0x22fe9854";
constexpr const char* kShowRings = "#0xd49ad6d1";
constexpr const char* kSpawnInOrder = "#0x245947c5";
constexpr const char* kShowLevelComplete = "#0x58e80d33";

// The enemy comes from behind the game camera, which follows the player
// walking out from the start into the ring.
constexpr VxVec kEnemyAt = {0.0f, 0.0f, 15.0f};
constexpr VxVec kEnemyFaces = {0.0f, 0.0f, 5.0f};
constexpr VxVec kSpurEnd = {0.0f, 0.0f, 20.0f};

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
                " " + Quote("#Count 1") + " " + kSpawnInOrder})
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

// The path network over the open ground round the start and the ring: a
// ring of six nodes round a centre node, each joined to its neighbours and
// to the centre, and a spur out past the enemy's spawn place.
std::vector<u8> MissionAiLevel() {
    const std::vector<VxVec> nodes = {{0, 0, -8},  {0, 0, -22}, {12, 0, -15}, {12, 0, -1},
                                      {0, 0, 8},   {-12, 0, -1}, {-12, 0, -15}, kSpurEnd};
    std::vector<std::pair<int, int>> links;
    for (int i = 1; i <= 6; ++i) {
        links.push_back({0, i});
        links.push_back({i, i % 6 + 1});
    }
    links.push_back({4, 7});
    Ai2Path p = Ai2PathOf("Plaza", nodes, links, 6.0f);
    for (Ai2Node& n : p.nodes) n.bottom = -2.0f, n.top = 4.0f;
    Ai2FinishPath(&p);
    Ai2File f;
    f.paths = {p};
    return aiWriteAi2(f);
}

std::vector<SplineWriterEntry> MissionSplines() { return {{kEnemySpawn, {kEnemyAt, kEnemyFaces}}}; }

}  // namespace mkdata
