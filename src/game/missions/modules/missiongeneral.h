#pragma once
// The mission controller ("General"): the level-wide mission state that no
// single module owns. See missiongeneral.cpp for its frame, drawing and
// queries and missiongeneralcmd.cpp for its commands; one class in two
// files.
#include "game/missions/manager/missionmodule.h"
#include "game/shell/shellhandles.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

struct PlacementRecord;
struct SpecialEntry;
struct TriggerRecord;

constexpr int GENERAL_ZONES = 5;
constexpr int GENERAL_RING_ACTORS = 4;
constexpr int GENERAL_COUNTERS = 5;
constexpr int GENERAL_SPAWN_ZONES = 14;
constexpr int GENERAL_SWITCH_TIMERS = 5;
constexpr int GENERAL_SPECIALS = 3;
constexpr int GENERAL_SHIELDS = 5;
constexpr int GENERAL_NAME_SIZE = 64;

// state bits.
constexpr u32 GENERAL_TELEPORT_A = 0x1;
constexpr u32 GENERAL_TELEPORT_A_FORM = 0x2;  // in the form the player has
constexpr u32 GENERAL_TELEPORT_B = 0x4;
constexpr u32 GENERAL_TELEPORTS = 0x7;
constexpr u32 GENERAL_PLAYER_BLIP = 0x8;
constexpr u32 GENERAL_ZONE_COUNT_SHIFT = 6;
constexpr u32 GENERAL_ZONE_COUNT_MASK = 0x1c0;
constexpr u32 GENERAL_RADAR_FORCED = 0x200;
constexpr u32 GENERAL_TIMED_SECONDS = 0x400;
constexpr u32 GENERAL_ZONE_SPAWN_OFF = 0x800;

// fadeWait bits.
constexpr u32 GENERAL_FADE_IN = 0x1;
constexpr u32 GENERAL_FADE_AWAITED = 0x2;

// The end sequences' states that count as running for the play state.
constexpr u32 GENERAL_COMPLETE_FINAL = 9;
constexpr u32 GENERAL_SECOND_FINAL = 5;
constexpr u32 GENERAL_FAIL_FINAL = 3;

enum GeneralMovieState : u32 {
    GENERAL_MOVIE_NONE = 0,
    GENERAL_MOVIE_REQUESTED = 1,
    GENERAL_MOVIE_PLAYED = 2,
    GENERAL_MOVIE_FINISHED = 3,
};

struct GeneralZone {
    f32 x, y, z, radius;
};

struct GeneralSwitchTimer {
    s8 sw;
    f32 seconds;
};

struct GeneralShield {
    s8 phase;  // 4: gone
    f32 timer;
};

class MissionGeneral : public MissionModule {
public:
    MissionGeneral();

    MissionModule* zoneActor = nullptr;
    GeneralZone zones[GENERAL_ZONES] = {};
    GeneralZone ring = {};
    u32 ringActors[GENERAL_RING_ACTORS] = {};
    f32 fadeTime = 1.0f;
    f32 messageTime = 0.0f;
    const char* messageText = nullptr;
    u32 fadeWait = 0;
    u32 resetParts = 0;
    u32 state = 0;
    f32 zonePulse[GENERAL_ZONES] = {};
    u32 zoneRadarMode = 0;
    u32 missionBits = 0;
    u32 locatorA = 0;
    u32 locatorB = 0;
    s32 resetCharacter = -1;
    s16 levelWord = 0;
    u32 exitSeq = 0;
    u32 completeSeq = 0;
    u32 secondSeq = 0;
    u32 failSeq = 0;
    u32 screensSeq = 0;
    s32 counters[GENERAL_COUNTERS] = {};
    u32 movieHash = 0;
    f32 movieTimer = 0.0f;
    f32 darken = 0.0f;
    f32 darkenRate = 0.0f;
    f32 unpauseTimer = 0.0f;
    f32 timedMessageTime = 0.0f;
    u32 movieState = GENERAL_MOVIE_NONE;
    u8 closeMissionScreens = 0;
    const PlacementRecord* placement = nullptr;
    char pathName[GENERAL_NAME_SIZE] = {};
    char focusName[GENERAL_NAME_SIZE] = {};
    const TriggerRecord* zoneMin[GENERAL_SPAWN_ZONES] = {};
    const TriggerRecord* zoneMax[GENERAL_SPAWN_ZONES] = {};
    f32 zoneRearm = 0.0f;
    s8 activeZone = -1;
    s8 spawnZoneCount = 0;
    GeneralSwitchTimer switchTimers[GENERAL_SWITCH_TIMERS] = {};
    u8 specialVisible = 0;
    ShellSpecial specials[GENERAL_SPECIALS] = {};
    const SpecialEntry* shieldEntry = nullptr;
    ShellSpecial icon = nullptr;
    s32 shieldCount = GENERAL_SHIELDS;
    f32 spinTimer = 0.0f;
    s32 ringParticle = -1;
    f32 elapsed = 0.0f;
    f32 outsideTime = 0.0f;
    const char* timedMessageText = nullptr;
    GeneralShield shields[GENERAL_SHIELDS] = {};
    u32 zoneActorName = 0;  // tells the zone actor from a later module in its slot

    void Start() override;
    void Draw() override;
    void PreUpdate() override;
    void Release() override;
    void ParseArg(const char* text) override;
    f32 GetValue(const u32* words) override;
    void Command(const char* text, u32 hash, int first) override;

    // The command handler of the controller's vocabulary: true when it took
    // the word (missiongeneralcmd.cpp).
    bool MissionGeneralCommand(const char* text, u32 hash);

    bool RingActive() const { return ring.radius > 1.0f; }
    s32 ZoneCount() const { return (s32)((state & GENERAL_ZONE_COUNT_MASK) >> GENERAL_ZONE_COUNT_SHIFT); }
    void SetZoneCount(s32 n) {
        state = (state & ~GENERAL_ZONE_COUNT_MASK) | ((u32)n << GENERAL_ZONE_COUNT_SHIFT & GENERAL_ZONE_COUNT_MASK);
    }

    // Shared by the frame and the commands.
    void FadeIn(f32 seconds);
    void FadeOut(f32 seconds);
    void MovieRequest(u32 movie, int fadeInAfter, int unpauseAfter, bool setBytes);
    void RestartZoneActor();
    MissionModule* LiveZoneActor() const;

private:
    void RingStep(bool paused);
    void RingRule(MissionModule* actor);
    void ZoneRadarStep();
    void MovieStep();
    void SequenceSteps();
    void TeleportStep();
    void ShieldStep(bool paused);
    void SpawnZoneStep();
    void SwitchStep();
    void DrawShields();
    void DrawRingWall();
    void DrawZones();
    void DarkenStep();
};

// The level's current mission controller, null when there is none.
MissionGeneral* MissionGeneralCurrent();
// Whether one of its end sequences (level complete, the second closing one,
// mission failed) is between its start and its end.
bool MissionSequenceRunning();
// The arena ring as the AI's key-location action reads it in its ring
// mode: its centre (w 1.0) and radius; false without a controller.
bool MissionGeneralRing(VuVec* centre, f32* radius);

// The two level-wide movie bytes: a fade-in after the movie, and the pause
// counter lowered 0.5 s after it starts.
extern u8 g_movieFadeInAfter;
extern u8 g_movieUnpauseAfter;
