// Writes the gameai target's seeds with the script writer: scripts whose
// states run rows of each of the game's tables (general, combat,
// positioning, movement, flight and splines) with their arguments, with
// macros, parameters and jumps between the states.
#include <cstdio>
#include <string>

#include "ai/aiwriter.h"
#include "testsupport/pakwriter.h"

namespace {

// Returns what the file writer reports, so main can chain the calls. The name is joined to the
// folder with a slash, and the folder is not created here.
bool Put(const std::string& dir, const std::string& name, const std::string& text) {
    // The bytes run from begin to end of the string, so no terminating zero is added and the seed
    // is exactly as long as the script.
    return testsupport::WriteFileBytes(dir + "/" + name, testsupport::Bytes(text.begin(), text.end()));
}

}  // namespace

int main(int argc, char** argv) {
    // The output folder is required. A missing one exits with 2, which a caller can tell from the
    // 1 given for a failed write.
    if (argc < 2) {
        std::fprintf(stderr, "usage: gameai_seeds OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    // Three states that lead back to each other: Base goes to Fight through the Near macro or to
    // Hide after 1 on the timer, Fight goes to Hide when struck or to Base after 2, and Hide
    // returns to Base after 1. The first row of Near ends in "and", so it is joined to the Random
    // row after it. That row also uses the Range parameter by name, declared above as 6.
    const std::string fight =
        AiScriptWriter()
            .Param(0, "Range", 6.0f)
            .ConditionMacro("Near", {"IF DistanceBetweenOpponent < Range and", "IF Random < 2"})
            .ActionMacro("Ready", {"SetMoveRadius", "ResetTimer"})
            .State("Base", {"OnMacro Near goto Fight", "IF Timer > 1 goto Hide"}, {"DoMacro Ready"})
            .State("Fight", {"IF BeenStruck = 1 goto Hide", "IF Timer > 2 goto Base"},
                   {"EngageOpponent goalrange=1 firerange=6 fireinterval=0.5 instant", "FacePlayer 0.5"})
            .State("Hide", {"IF Timer > 1 goto Base"}, {"GoToLocator name Post waittime=0.2", "GoToOrigin turntime=1"})
            .Text();
    // Two states that alternate. Turn has two ways back to Base, the timer condition and the
    // SetState row at the end of its actions, so a jump is written both as a condition's goto and
    // as an action.
    const std::string walk = AiScriptWriter()
                                 .State("Base", {"IF InLevelNode N1 = 1 goto Turn", "IF Timer > 1 goto Turn"},
                                        {"GoToNode N1 3", "FollowPath 0.5", "Circle 4 CLOCKWISE"})
                                 .State("Turn", {"IF Timer > 1 goto Base"},
                                        {"BlockPath from=N0 to=N1 bothways", "Idle frames=3", "SetState Base"})
                                 .Text();
    // The first condition of Base jumps to Base itself, a state that names itself as its target.
    // The GotLocator row has no goto of its own: it ends in "and", and the LocatorRange row below
    // carries the jump for both. That row names Post, the same locator name that the SetLocator
    // action of this state uses.
    const std::string senses = AiScriptWriter()
                                   .State("Base",
                                          {"IF PlayerInVehicle = 1 goto Base", "IF OpponentRange < 20 goto Look",
                                           "IF GotLocator = 1 and", "IF LocatorRange Post < 2 goto Look"},
                                          {"SetLocator name=Post", "SetViewDistance default"})
                                   .State("Look", {"IF Timer > 0.5 goto Base"},
                                          {"SetInterrupt priority=2 state:Base time=0.5", "SetParam Range inc=1"})
                                   .Text();
    // Rows of every kind of the game's tables, a state for each group.
    const std::string rows =
        AiScriptWriter()
            .State("Base",
                   {"IF RobotForm = 1 and", "IF OnGround = 1 goto Forms", "IF GetEnergy < 50 goto Air",
                    "IF Age > 0.3 goto Forms"},
                   {"SetFlag 3", "SetEnergy 150", "SetMinAggression 0.5", "SetStrafe 1", "StandStill"})
            .State("Forms",
                   {"IF GetFlag 3 = 1 and", "IF Transforming = 0 goto Move", "IF CarForm = 1 goto Move",
                    "IF Timer > 0.3 goto Move"},
                   {"Transform", "SetTransformMeter 1", "CarDrive", "Retreat", "DoAttack", "SetBlocking 1"})
            .State("Move",
                   {"IF DistanceToOrigin > 1 goto Air", "IF HasPickup = 0 and", "IF PickupAvailable = 1 goto Air",
                    "IF Timer > 0.3 goto Air"},
                   {"GoToNearestNode", "MoveSideways", "CloseStrafe", "EngageTrackPos", "GoToKeyLocation",
                    "DropCurrentPickup"})
            .State("Air", {"IF Timer > 0.3 goto Base", "IF YawToSplinePoint < 10 goto Base"},
                   {"HoverAttack", "HoverAvoid", "FlyToPlayer", "FlyAway", "FollowSpline", "ApproachSpline",
                    "SetPhysicsState 0", "ClearLastHitBy", "SetSpecialPhase 1", "SpecialMove"})
            .Text();
    // The chain stops at the first write that fails: the seeds after it are not written, while
    // those before it stay in the folder.
    const bool ok = Put(dir, "seed-fight", fight) && Put(dir, "seed-walk", walk) && Put(dir, "seed-senses", senses) &&
                    Put(dir, "seed-rows", rows);
    return ok ? 0 : 1;
}
