// Writes the seeds of the missions target into a folder: level mission
// scripts made with the script writer, with '#' words in every place the
// pre-pass rewrites (alone, keyed with values, as values, short and long,
// a '@' of the script's own) and module creation, messages and queries.
#include <cstdio>
#include <string>

#include "ai/aiwriter.h"
#include "testsupport/pakwriter.h"

namespace {

std::string Director() {
    return AiScriptWriter()
        .State("Base", {"IF Timer > 0.1 goto Run"},
               {"CreateModule #Timer #Clock \"time 30\" #Process \"range = 12\"",
                "CreateModule Creature Squad \"name Guards of the gate\" \"#Count = 5\"",
                "CreateModule #General #Controller timertag=Race #Stop",
                "SendToModule #Clock #Render \"timertag Lap\"", "CreateModule #Radar #Map",
                "CreateModule #NoSuchType #Ghost @raw"})
        .State("Run", {"IF Timer > 0.2 goto Base"},
               {"SendToModule #Controller #Process", "SendToModule Squad \"#Follow #Leader\" # x"})
        .Text();
}

std::string Keys() {
    std::string long_word(40, 'K');
    return AiScriptWriter()
        .State("Base", {},
               {"CreateModule #Timer #A #ab #abc #abcd \"#" + long_word + " tail\"",
                "CreateModule #Timer #B \"#Word=,=max\" \"# \" \"#\" name=B", "SendToModule #A #",
                "SendToModule #B \"lead #Key 3 #Other\""})
        .Text();
}

std::string Many() {
    AiScriptWriter w;
    std::vector<std::string> lines;
    for (int i = 0; i < 30; ++i) lines.push_back("CreateModule #Timer #M" + std::to_string(i) + " #Process");
    lines.push_back("SendToModule #M3 #Stop");
    return w.State("Base", {}, lines).Text();
}

// The words of the controller, the timer, the speech line and the
// cut-scene module, as arguments and as messages.
std::string Controller() {
    return AiScriptWriter()
        .State("Base", {"IF Timer > 0.1 goto Talk"},
               {"CreateModule #General #Boss \"#Time 2\" #ENDLEVEL \"#Spline Path\" \"#SetFocus Cam\" #Radar #Building",
                "CreateModule #Timer #Clock \"#Time 60\" #Start #Random \"#Index 2\" \"#Flash 1\"",
                "CreateModule #Speech #Line \"#Speech #Hello\" #Start", "CreateModule #Cutscene #Scene \"name intro\""})
        .State("Talk", {},
               {"SendToModule #Boss \"#SetMessage LBL_HELLO\" \"#Spline Other\"", "SendToModule #Clock #Stop \"#Time 5\"",
                "SendToModule #Scene #nofade", "SendToModule #Line #Start"})
        .Text();
}

// Words known only by their hash, written as the hash, and near misses of
// that form (too short, too long, not hexadecimal) that stay plain words.
std::string HashWords() {
    return AiScriptWriter()
        .State("Base", {"IF Module \"Rings Ring1\" = 1 goto Won"},
               {"CreateModule #0xadf0882b #Rings \"#0x22fe9854 #Ring1\" \"#Placement #Ring1\" #0xd49ad6d1",
                "CreateModule #General #Boss", "CreateModule #Creature #Foes #0x245947c5 \"#Count 1\"",
                "CreateModule #0x1234567 #Short #0x123456789 #0xGHIJKLMN"})
        .State("Won", {}, {"SendToModule #Boss #0x58e80d33", "SendToModule #Rings #0X7D2867C9"})
        .Text();
}

// Objective sets that lead back to themselves: one listing itself beside a
// timer, two listing each other; told commands and asked queries.
std::string SelfListing() {
    return AiScriptWriter()
        .State("Base", {"IF Module \"Loop complete\" = 1 goto Base", "IF Timer > 0.1 goto Tell"},
               {"CreateModule #Timer #Clock \"time 30\"",
                "CreateModule #0x2ce764c4 #Loop \"#0x305237ff #Loop\" \"#0x305237ff #Clock\"",
                "CreateModule #0x2ce764c4 #Ping \"#0x305237ff #Pong\"",
                "CreateModule #0x2ce764c4 #Pong \"#0x305237ff #Ping\" \"#0x305237ff #Clock\""})
        .State("Tell", {"IF Module \"Ping complete\" = 1 goto Base"},
               {"SendToModule #Loop #Stop", "SendToModule #Ping #Process", "SendToModule #Pong #Render"})
        .Text();
}

// A set listing itself beside a data spark, told to have the spark take its
// watch time from the set: the spark asks the set on the command's way.
std::string AskedSet() {
    return AiScriptWriter()
        .State("Base", {},
               {"CreateModule #0x2f582893 #Spark \"#TYPE Crate\"",
                "CreateModule #0x2ce764c4 #Asked \"#0x305237ff #Spark\" \"#0x305237ff #Asked\"",
                "SendToModule #Asked \"#0xb17e5ffd #Asked\""})
        .Text();
}

// A helicopter-targets module the script protects, so that it outlives its
// level, beside one it does not.
std::string ProtectedHeliTargets() {
    return AiScriptWriter()
        .State("Base", {},
               {"CreateModule #0x1d00b671 #Helis #0xbf736fc7 \"#SPLINE Targets\" #0x50aec0ef #0x3e812fe8",
                "CreateModule #0x1d00b671 #Others \"#0x7a6b22d2 2\"", "SendToModule #Helis #0x7d2867c9"})
        .Text();
}

// The spawn message written short, the literal alone, to an actor and a
// data spark, as an argument and as a message.
std::string ShortSpawnMessage() {
    return AiScriptWriter()
        .State("Base", {},
               {"CreateModule #Creature #Squad \"#Type Grunt\" #0xbe931a3b", "SendToModule #Squad #0xbe931a3b",
                "CreateModule #0x2f582893 #Spark \"#TYPE Crate\" #0xbe931a3b", "SendToModule #Spark \"#0xbe931a3b 1 2\""})
        .Text();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: missions_seeds OUT_DIR\n");
        return 2;
    }
    const std::string out = argv[1];
    int ok = 1;
    for (const auto& [name, text] : {std::pair<const char*, std::string>{"seed-director", Director()},
                                     {"seed-keys", Keys()},
                                     {"seed-many", Many()},
                                     {"seed-controller", Controller()},
                                     {"seed-hashwords", HashWords()},
                                     {"seed-selflisting", SelfListing()},
                                     {"seed-asked-set", AskedSet()},
                                     {"seed-protected-heli", ProtectedHeliTargets()},
                                     {"seed-short-spawn", ShortSpawnMessage()}})
        ok &= testsupport::WriteFileBytes(out + "/" + name, std::vector<u8>(text.begin(), text.end()));
    return ok ? 0 : 1;
}
