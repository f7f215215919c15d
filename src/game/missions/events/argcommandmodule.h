#pragma once
// The event modules whose commands are their creation arguments: a command
// text goes through ParseArg, so every key works both ways.
#include "game/missions/manager/missionmodule.h"

class MissionArgCommandModule : public MissionModule {
public:
    void ParseArg(const char* text) override { ParseArgWithClassKeys(text); }
    void Command(const char* text, u32 hash, int first) override {
        (void)hash;
        (void)first;
        ParseArg(text);
    }
};
