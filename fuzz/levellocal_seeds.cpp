// Writes the seed inputs of the LevelLocal vehicle block target with the
// blocks' writer: a patrol, response levels with copies and a limit, a
// traffic level with its score word and vehicles' score points, the scoring
// block and object skins; beside them hand-made faults: numbers out of
// range, an overfull level, a level number past the table, a block cut off
// before its end and the level framework's own blocks between the vehicles.
#include <cstdio>
#include <fstream>
#include <string>

#include "game/vehicles/base/ddrivetype.h"
#include "game/vehicles/base/vehconfigwriter.h"

namespace {

VehicleConfig Car(const char* name, u32 type) {
    VehicleConfig c;
    std::snprintf(c.name, sizeof c.name, "%s", name);
    c.driveType = (s32)type;
    c.maxVelocity = 45.0f;
    c.spawnDelay = 2.0f;
    c.chase = ChaseRecord{30, 60, 50, 5, 20, 40};
    c.damage.energy = 300.0f;
    c.damage.scalars.SetCollision(0.5f);
    c.weapon.kind = 19;
    c.weapon.rounds = c.weapon.roundsLeft = 20;
    return c;
}

void Save(const std::string& dir, const char* name, const std::string& text) {
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "make_levellocal_seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    PatrolConfig p;
    std::snprintf(p.name, sizeof p.name, "beat");
    std::snprintf(p.spline, sizeof p.spline, "PatrolLoop");
    p.driveType = DDRIVETYPE_POLICECAR;
    p.maxVelocity = 30.0f;
    p.weapon.kind = 19;
    ConfigTextWriter patrol;
    PatrolBlockWrite(&patrol, p);
    Save(dir, "seed_patrol", patrol.Text());

    ConfigTextWriter response;
    VehicleLevelBlockWrite(&response, VEH_TABLE_RESPONSE, 1, 2, {{Car("cop", DDRIVETYPE_POLICECAR), 3}});
    VehicleLevelBlockWrite(&response, VEH_TABLE_RESPONSE, 5, 0,
                           {{Car("suv", DDRIVETYPE_WARD9SUV), 1}, {Car("heli", DDRIVETYPE_HELI), 2}});
    Save(dir, "seed_response", response.Text());

    ConfigTextWriter traffic;
    VehicleLevelBlockWrite(&traffic, VEH_TABLE_TRAFFIC, 1, 9,
                           {{Car("taxi", DDRIVETYPE_TAXI), 4}, {Car("bus", DDRIVETYPE_BUS), 1}}, 12);
    Save(dir, "seed_traffic", traffic.Text());

    ConfigTextWriter rest;
    const f32 scoring[11] = {100, 1, 0.1f, 1, 2, -1, 1, 0.5f, 0.5f, 0.5f, 1};
    ResponseScoringBlockWrite(&rest, scoring);
    ObjectSkinBlockWrite(&rest, "POLICELIGHT_BLUE", {{"lightblue_far", 50}, {"lightblue", 0}});
    ObjectSkinBlockWrite(&rest, "NOT_A_KIND", {{"x", 1}});
    Save(dir, "seed_scoring_skins", rest.Text());

    // Faults the reader refuses a block for, and blocks of the level framework
    // between the vehicle blocks.
    ConfigTextWriter faults;
    faults.Begin({"RESPONSELEVEL", "12"}).Line({"LIMITACTIVE", "3"}).End("ENDRESPONSELEVEL");
    faults.Begin({"RESPONSELEVEL", "2"}).Begin({"RESPONSEVEHICLE", "many", "40"}).End("ENDRESPONSEVEHICLE");
    faults.Begin({"RESPONSEVEHICLE", "bad", "1"}).Line({"SPAWNRANGEMAX", "-4"}).End("ENDRESPONSEVEHICLE");
    faults.End("ENDRESPONSELEVEL");
    faults.Begin({"GABILEVELS"}).Begin({"LEVEL", "1"}).Line({"TRAFFICLEVEL", "1"}).End("ENDLEVEL").End("ENDGABILEVELS");
    faults.Begin({"PATROL", "p"}).Line({"MAXVELOCITY", "9999999"}).End("ENDPATROL");
    Save(dir, "seed_faults", faults.Text());

    // A traffic block cut off inside its vehicle and its nested blocks.
    std::string cut = traffic.Text();
    cut.resize(cut.size() / 2);
    Save(dir, "seed_cut", cut);
    return 0;
}
