// missiongeneralcmd: the mission controller's vocabulary.
//
// Level scripts drive the level-wide mission state through these words:
// counters and bits, zones and the arena ring, teleports and parts resets,
// fades and movies, the end sequences, the GABI meter's staging record,
// character loading and switching, award flags and a set of play-state
// words. The one handler serves the controller's arguments and its
// messages, so every word can be given either way; a value follows its
// literal. A word the handler does not know goes on to the base parser or
// the base commands. A word that needs a value and arrives by hash alone
// (a repeater's message) is taken and does nothing.
//
// Part of the controller (missiongeneral.h); one class in two files.
#include <cstdio>
#include <cstring>

#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/modulemanager.h"
#include "game/missions/modules/missiongeneral.h"
#include "game/shell/bonuscontent.h"
#include "game/shell/completion.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gabimeter.h"
#include "game/shell/gamestate.h"
#include "game/shell/helpmanager.h"
#include "game/shell/leveldata.h"
#include "game/shell/levellist.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/namehash.h"
#include "game/shell/placements.h"
#include "game/shell/soundmgr.h"
#include "game/shell/specialentry.h"
#include "game/shell/triggers.h"
#include "game/shell/vehicleshooks.h"
#include "game/shell/worldhooks.h"
#include "gameapi/particle/vxparticle.h"
#include "gameapi/particle/vxparticlemem.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxcore/vxtext.h"
#include "vx2api/vxmath/vxscalar.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

// Also the size passed when a value is copied into the controller's own pathName and focusName, so
// it must not grow past the arrays the class declares for them.
constexpr int kTextSize = 63;
constexpr int kLongTextSize = 255;
constexpr int kCharacterListSize = 140;  // five names and their commas
constexpr int kCharacterNames = 5;
constexpr u16 kDefaultManagerAngle = 6372;  // 35 degrees
// One degree in 16-bit angle units, 65536 to a full turn. A script's 35 gives 6371.54 and is cut
// to 6371, one unit below the default angle above.
constexpr f32 kDegreesToAngle = 182.044f;
constexpr f32 kSwitchSeconds = 3.0f;
// Written straight into the particle switch table by 0xd7bb5b7a, with no timer to clear it. A
// timed switch reads 1 while it runs and 0 afterwards.
constexpr u8 kSwitchOn = 2;
// Highest switch number accepted from a script. It is also the largest value that fits the s8 of a
// switch timer, where a negative number marks the timer as idle.
constexpr s32 kSwitchLimit = 127;
constexpr f32 kMessageSeconds = 6.0f;
constexpr f32 kZoneGrow = 1.6f;
// Small but above 0, because 0 is the resting value of zonePulse: the full reset writes 0 to stop
// the pulses.
constexpr f32 kZonePulseStart = 0.001f;
constexpr const char* kMusicHoldOff = "STOP HUBHOLDOFF 1.0";
constexpr const char* kMusicInMission = "INMISSION STOPSOFT";

// Play-state words the commands write.
constexpr u32 kMissionFlagA = 0x1;
constexpr u32 kMissionFlagMovie = 0x2;
constexpr u32 kMissionFlagMusic = 0x4;
constexpr u32 kPlayFlagMovie = 0x20000;
constexpr u32 kPlayMode1 = 0x400000;
constexpr u32 kPlayMode2 = 0x800000;
constexpr u32 kPlayMode3 = 0x1000000;

// The GABI staging record the GABI commands fill before they hand it to one
// of the meter's two sets.
GabiMeterSet g_gabiStage = {0.0f, 0, 0, 4, GABI_METER_LEVEL_NONE};

// Puts the staging record back to its defaults with the given maximum, so nothing set for an
// earlier hand-over remains. The forced level becomes "none" (11), which differs from the "no
// level" (10) that a script sets by giving 0.
void GabiStageReset(s32 maximum) { g_gabiStage = GabiMeterSet{0.0f, 0, 0, maximum, GABI_METER_LEVEL_NONE}; }

// 10 (no level) for 0 or below, else the number cut to an integer minus 1
// and held to 0..4.
s32 LevelFromNumber(f32 x) {
    // Scripts count levels from 1 and the meter from 0: 3 becomes 2, 9 becomes 8 and is held to 4,
    // and 0.5 cuts to 0, becomes -1 and is held to 0. Only 0 or below means no level.
    if (x <= 0.0f) return GABI_METER_LEVEL_OFF;
    const s32 l = CutToInt(x) - 1;
    return l < 0 ? 0 : l > 4 ? 4 : l;
}

f32 Number(const char* value) {
    // Starts at 0 so that the result is defined even if the reader stores nothing.
    f32 v = 0.0f;
    ArgReadFloatOrMax(value, &v);
    return v;
}

// Reads the leading digits and ignores what follows, so "12abc" gives 12; the sign is kept. The
// bit, switch and special words use Number and CutToInt instead.
s32 Integer(const char* value) {
    char text[kTextSize];
    ArgCopyString(value, text, sizeof text);
    return VxAtoI(text);
}

// A level point list's two corners as a circle on the ground: its centre
// between them and the distance to the first as its radius; none (all 0)
// when the list is not there.
GeneralZone ZoneFromEntry(const char* value) {
    char name[kTextSize];
    ArgCopyString(value, name, sizeof name);
    const SpecialEntry* entry = LevelFindSpecialEntry(name);
    // A circle needs two corners, so a list with fewer points counts as missing.
    if (!entry || entry->pointCount < 2) return GeneralZone{};
    const VxVec* a = SpecialEntryPoint(entry, 0);
    const VxVec* b = SpecialEntryPoint(entry, 1);
    if (!a || !b) return GeneralZone{};
    GeneralZone z = {(a->x + b->x) * 0.5f, (a->y + b->y) * 0.5f, (a->z + b->z) * 0.5f, 0.0f};
    // The radius leaves height out although the centre has one. Corners (0, 0, 40) and (6, 0, 48)
    // give the centre (3, 0, 44), offsets of 3 and 4, and a radius of 5.
    const f32 dx = a->x - z.x, dz = a->z - z.z;
    z.radius = VxSqrt(dx * dx + dz * dz);
    return z;
}

// Every hook in the shell tables is tested before it is called in this file, since a table may
// leave it unset; the word is then still taken.
void Refill() {
    if (g_gameState.player && g_shellCreature.refillEnergy) g_shellCreature.refillEnergy(g_gameState.player);
}

// Clears the old mode before setting the new one, so the modes replace each other instead of
// adding up. A mode of 0 leaves none set.
void SetPlayMode(u32 mode) { g_gameState.flags = (g_gameState.flags & ~PLAY_MODE_MASK) | mode; }

// Stops at 0, so a script that lowers more often than it raised cannot push the counter below
// zero.
void LowerPauseCounter() {
    if (g_levelState.inputBlockCount > 0) --g_levelState.inputBlockCount;
}

// Stops at 255. A raise beyond that is not remembered, so raises and lowers only balance below the
// limit.
void RaisePauseCounter() {
    if (g_levelState.inputBlockCount < 255) ++g_levelState.inputBlockCount;
}

void Music(const char* command) {
    if (g_soundMgr) g_soundMgr->MusicCommand(command);
}

void SetManagerAngle(u16 angle) {
    if (g_shellCreature.setManagerAngle) g_shellCreature.setManagerAngle(angle);
}

// The loose pieces broken characters left go before a character swap.
void ReleaseSceneBodies() { MissionSceneReleaseLoosePieces(); }

// A hidden special's body leaves the rigid-body scene: the special stops
// drawing and the body that bears its name stops colliding.
void RemoveSpecialBody(ShellSpecial special) {
    const VxHSpecial* h = static_cast<const VxHSpecial*>(special);
    // Without a rigid-body scene nothing happens at all: the special is not even disabled.
    if (!MissionSceneExists() || !h || !VxSpecialExists(h)) return;
    VxSpecialSetEnabled(h, 0);
    MissionSceneRemoveBody(VxSpecialGetName(h));
}

// One name, or up to five names separated by commas of which the one at the
// level's chapter (or the nearest earlier one that is not empty) is taken.
void SwitchCharacterFromList(const char* value) {
    char list[kCharacterListSize];
    ArgCopyString(value, list, sizeof list);
    if (!std::strchr(list, ',')) {
        // A single name is passed on whatever the chapter is.
        g_gameState.SwitchPlayerCharacter(list, 0);
        return;
    }
    // Entries the list does not supply stay null, which the backward search below skips in the
    // same way as empty names.
    char* names[kCharacterNames] = {};
    int count = 0;
    // Splits the list in place by writing a terminator over each comma, so the names point into
    // the local buffer and are valid only in this function. Text after a fifth comma is ignored.
    for (char* at = list; count < kCharacterNames;) {
        names[count++] = at;
        char* comma = std::strchr(at, ',');
        if (!comma) break;
        *comma = 0;
        at = comma + 1;
    }
    // No level counts as chapter 0, and chapters past the fifth use the last entry.
    s32 chapter = g_currentLevel ? g_currentLevel->objectivesDone : 0;
    chapter = chapter < 0 ? 0 : chapter >= kCharacterNames ? kCharacterNames - 1 : chapter;
    // With "A,,C", chapter 1 finds an empty second name and falls back to A, while chapter 4 walks
    // back over the two missing entries to C. If every name up to the chapter is empty, the
    // character stays as it is.
    for (s32 i = chapter; i >= 0; --i)
        if (names[i] && names[i][0]) {
            g_gameState.SwitchPlayerCharacter(names[i], 0);
            return;
        }
}

}  // namespace

// Shared by the four movie words. It only records the request and starts darkening; the movie
// itself is played later, from the controller's frame step, once the screen is dark. The
// play-state flags are set for every request, including one that is then refused.
void MissionGeneral::MovieRequest(u32 movie, int fadeInAfter, int unpauseAfter, bool setBytes) {
    g_gameState.missionWord |= kMissionFlagMovie;
    g_gameState.flags |= kPlayFlagMovie;
    // When setBytes is false the two bytes keep whatever an earlier request left in them. When it
    // is true they are overwritten even if this movie is refused below, so they then apply to the
    // pending one.
    if (setBytes) {
        g_movieFadeInAfter = (u8)fadeInAfter;
        g_movieUnpauseAfter = (u8)unpauseAfter;
    }
    // Comes before the pending check, so two requests in a row leave the counter at 2 although
    // only the first movie is kept.
    RaisePauseCounter();
    // A movie already pending, or one whose after-phase runs, is not replaced.
    if (movieTimer > 0.0f || movieHash) return;
    MusicSetHold();
    // A non-zero hash is what marks a movie as pending for the check above.
    movieHash = movie;
    VxBGFreeze();
    // Darkening at this rate takes about a second: half a second after the request no movie has
    // played yet, and at 1.1 seconds it has.
    darkenRate = 1.0f;
    movieState = GENERAL_MOVIE_REQUESTED;
}

// Handles one word, chosen by its hash; text is the whole literal with its value, or null when
// only the hash was sent. Returns false only for an unknown word, which the caller then passes on.
// A known word with a missing or out-of-range value still returns true.
bool MissionGeneral::MissionGeneralCommand(const char* text, u32 hash) {
    const char* value = ArgValueAfterLiteral(text);
    // Tells only that text was given, not that a value follows the literal.
    const bool hasValue = text != nullptr;
    bool taken = true;
    switch (hash) {
    // ---- counters and bits ----
    case 0xff2d79c8: if (hasValue) counters[0] = Integer(value); break;
    case 0xff2c88b4: ++counters[0]; break;
    case 0x021cee85: if (hasValue) counters[1] = Integer(value); break;
    case 0xec7078d9: ++counters[1]; break;
    case 0x9b4123a6: if (hasValue) counters[2] = Integer(value); break;
    case 0x8594adfa: ++counters[2]; break;
    case 0x346558c7: if (hasValue) counters[3] = Integer(value); break;
    case 0x1eb8e31b: ++counters[3]; break;
    case 0xcd898de8: if (hasValue) counters[4] = Integer(value); break;
    case 0xb7dd183c: ++counters[4]; break;
    case 0xbdc8f2ff:
        for (s32& c : counters) c = 0;
        break;
    case 0x37cd77b7:
    case 0xb6f1bc1c:
        if (hasValue) {
            // The number is cut to an integer and held to a valid bit: 3.9 means bit 3, -3 means
            // bit 0 and 40 means bit 31. Without the limits the shift below would be undefined.
            s32 n = CutToInt(Number(value));
            n = n < 0 ? 0 : n > 31 ? 31 : n;
            if (hash == 0x37cd77b7)
                missionBits |= 1u << n;
            else
                missionBits &= ~(1u << n);
        }
        break;
    case 0xb6f6976f: missionBits = 0; break;
    case 0xee418cf3: elapsed = 0.0f; break;

    // ---- zones, spawn zones and the arena ring ----
    case 0x9f3613f1:
        // Once all slots are used, further zones are dropped without notice.
        if (hasValue && ZoneCount() < GENERAL_ZONES) {
            // The current count is the index of the next free slot, so the zone is stored before
            // the count is raised.
            zones[ZoneCount()] = ZoneFromEntry(value);
            SetZoneCount(ZoneCount() + 1);
        }
        break;
    case 0x352a3a13: SetZoneCount(0); break;
    case 0x7625c78f:
        if (hasValue) {
            // The zone to grow is found by position: the list is turned into a circle again and
            // compared with the stored centres. Only the first zone within one unit grows, even if
            // the same list was added twice. Each use multiplies the radius again: 5 becomes 8,
            // then 12.8.
            const GeneralZone e = ZoneFromEntry(value);
            for (s32 i = 0; i < ZoneCount() && i < GENERAL_ZONES; ++i) {
                const f32 dx = zones[i].x - e.x, dy = zones[i].y - e.y, dz = zones[i].z - e.z;
                if (dx * dx + dy * dy + dz * dz > 1.0f) continue;
                zones[i].radius *= kZoneGrow;
                zonePulse[i] = kZonePulseStart;
                break;
            }
        }
        break;
    case 0xe6768afb:
        // Only the exact value 1 turns the mode on; any other number turns it off.
        if (hasValue) zoneRadarMode = Number(value) == 1.0f ? 1 : 0;
        break;
    case 0x2bea69c6:
        if (hasValue) {
            char base[kTextSize];
            ArgCopyString(value, base, sizeof base);
            // Cleared first, so a base name without any triggers leaves no spawn zones.
            spawnZoneCount = 0;
            for (int n = 0; n < GENERAL_SPAWN_ZONES; ++n) {
                char minName[kTextSize + 16], maxName[kTextSize + 16];
                // The number comes from the count of pairs found, not from the loop. With pairs 1,
                // 2 and 4 in the level, the third pass looks for 3 and misses; later passes look
                // for 3 again, so the count stays at 2 and pair 4 is never reached.
                std::snprintf(minName, sizeof minName, "%s_%i_MIN", base, spawnZoneCount + 1);
                std::snprintf(maxName, sizeof maxName, "%s_%i_MAX", base, spawnZoneCount + 1);
                const TriggerRecord* lo = TriggerFindByHash(NameHash(minName));
                const TriggerRecord* hi = TriggerFindByHash(NameHash(maxName));
                if (!lo || !hi) continue;
                zoneMin[spawnZoneCount] = lo;
                zoneMax[spawnZoneCount] = hi;
                ++spawnZoneCount;
            }
        }
        break;
    case 0x53ce9272:
        if (hasValue) {
            // The hash is kept even when no module bears that name; the missing module is reported
            // and zoneActor is left null.
            zoneActorName = HashFromAtLiteral(value);
            zoneActor = ModuleManager::FindModule(zoneActorName, owner);
            if (!zoneActor) ModuleManager::ReportMissing(zoneActorName, "The mission controller's zone actor");
        }
        break;
    case 0x426dd024: RestartZoneActor(); break;
    case 0x48cb86dd:
        // Stays set until 0x0526a828 clears it. Until then, entering a zone spawns nothing.
        state |= GENERAL_ZONE_SPAWN_OFF;
        RestartZoneActor();
        break;
    case 0x0526a828: state &= ~GENERAL_ZONE_SPAWN_OFF; break;
    case 0x5e52ffda:
        if (hasValue) {
            // Two corners at x -10 and 10 give a ring of radius 10. The time outside starts again,
            // so time counted against an earlier ring does not carry over.
            ring = ZoneFromEntry(value);
            ringParticle = VxParticleTypeFindInSet("SumoWall", 0);
            outsideTime = 0.0f;
        }
        break;
    case 0xf5b34624:
        if (hasValue) {
            // A hash of 0 marks a free slot, and the first one takes the name. When all are taken
            // the name is dropped.
            for (u32& a : ringActors)
                if (!a) {
                    a = HashFromAtLiteral(value);
                    break;
                }
            // The radar mode is read from the same text, which as a literal
            // is never the number 1.
            zoneRadarMode = Number(text) == 1.0f ? 1 : 0;
        }
        break;

    // ---- the player, teleports and parts resets ----
    case 0x78cdcee2:
        if (hasValue) {
            // Both A teleports share this locator, so a second request made before the first has
            // run replaces its destination. The request waits in state until there is a player to
            // place.
            locatorA = HashFromAtLiteral(value);
            state |= GENERAL_TELEPORT_A;
        }
        break;
    case 0xe477177f:
        if (hasValue) {
            locatorA = HashFromAtLiteral(value);
            state |= GENERAL_TELEPORT_A_FORM;
        }
        break;
    case 0x42311546:
        // Only stores the destination; the move is requested separately by either of the two words
        // below.
        if (hasValue) locatorB = HashFromAtLiteral(value);
        break;
    case 0xcf6bbd93:
    case 0xe2d9253b: state |= GENERAL_TELEPORT_B; break;
    case 0xaff00bba:
        if (hasValue) {
            char name[kLongTextSize];
            ArgCopyString(value, name, sizeof name);
            // A name that is not found clears the placement chosen earlier.
            const PlacementRecord* found = nullptr;
            placement = PlacementsFind(name, &found, 1) > 0 ? found : nullptr;
        }
        break;
    case 0x7f48ed73: state |= GENERAL_PLAYER_BLIP; break;
    case 0xc839cf25: state &= ~GENERAL_PLAYER_BLIP; break;
    // This word and the next reset their parts at once. The two after them only mark parts in
    // resetParts, which is worked off at the next frame.
    case 0x14863480: g_gameState.ResetParts(RESET_PHYSICS, resetCharacter); break;
    case 0x339f9e9f: g_gameState.ResetParts(RESET_RADAR, -1); break;
    case 0xb5da7f29: resetParts |= RESET_EFFECT_TRAILS; break;
    // Replaces the pending mask, dropping any other parts already waiting, whereas the word above
    // adds to it.
    case 0xd8fa422a: resetParts = RESET_EFFECT_TRAILS | RESET_BUILDING_FX | RESET_PHYSICS; break;
    case 0x98f9c12f:
        if (Creature* p = g_gameState.player) {
            if (g_shellCreature.changeFlags) g_shellCreature.changeFlags(p, 0, 0x20);
            if (g_shellCreature.creatureSetState) g_shellCreature.creatureSetState(p, 15, 0);
        }
        break;
    case 0xc6434476:
        if (hasValue && g_gameState.player && g_shellCreature.setTimedValue) {
            f32 v = Number(value);
            v = v < -1.0f ? -1.0f : v > 100.0f ? 100.0f : v;
            g_shellCreature.setTimedValue(g_gameState.player, v);
        }
        break;
    case 0x82bd6a7f:
        if (hasValue && g_gameState.player && g_shellCreature.setBodyGroupWord)
            g_shellCreature.setBodyGroupWord(g_gameState.player, (u16)CutToInt(Number(value)));
        break;
    case 0x761eee62:
        if (g_shellCreature.dropAllHeld) g_shellCreature.dropAllHeld();
        if (g_shellWorld.physManReload) g_shellWorld.physManReload(1);
        break;
    case 0x2a574c0d: SetManagerAngle(kDefaultManagerAngle); break;
    case 0x601e61fa:
        if (hasValue) SetManagerAngle((u16)CutToInt(Number(value) * kDegreesToAngle));
        break;

    // ---- fades, messages, movies and the pause counter ----
    case 0x226f6b53: FadeOut(fadeTime); break;
    case 0x22ef576c:
    case 0x748d82b5:
        // Undoes the flag that the mission-screen words set.
        g_gameState.missionWord &= ~kMissionFlagMusic;
        FadeIn(fadeTime);
        break;
    case 0xcd6c7f7f:
    {
        const MissionFade f = MissionHudFade();
        // A fade is started only if the screen is dark or darkening and not on hold. It lasts one
        // second whatever fadeTime says, and the wait bits let the controller finish when it
        // arrives.
        if (!f.FadingIn() && !f.Idle() && !f.hold) {
            MissionHudFadeIn(1.0f);
            fadeWait |= GENERAL_FADE_IN | GENERAL_FADE_AWAITED;
        }
        // Set whether or not a fade was started. 0x1e2af1e1, 0xd4ce0ae8 and the full reset clear
        // it.
        g_gameState.missionWord |= kMissionFlagA;
    }
        break;
    case 0x4d13a6fe:
        MissionHudFadeSetDark();
        break;
    case 0xc17c3779:
        if (hasValue) {
            char label[kTextSize];
            ArgCopyString(value, label, sizeof label);
            messageTime = kMessageSeconds;
            // Keeps the pointer into the text table rather than a copy, so the table must stay
            // loaded while the message shows.
            messageText = static_cast<const char*>(VxTextGet(label));
        }
        break;
    case 0xd4ff9eca:
        if (hasValue) {
            char label[kTextSize];
            ArgCopyString(value, label, sizeof label);
            // Sets the text alone; the time comes from 0x88268eb5, so a script gives both.
            timedMessageText = static_cast<const char*>(VxTextGet(label));
        }
        break;
    case 0x88268eb5:
        if (hasValue) timedMessageTime = Number(value);
        break;
    case 0xcd3b77c5: state |= GENERAL_TIMED_SECONDS; break;
    case 0x2706b8de:
        // The movie words differ in what they store for after the movie: this one asks for both
        // the fade-in and the unpause, the next for the unpause only, the third for neither, and
        // the fourth leaves the stored bytes alone.
        if (hasValue) MovieRequest(HashFromAtLiteral(value), 1, 1, true);
        break;
    case 0xfa1b5da4:
        if (hasValue) MovieRequest(HashFromAtLiteral(value), 0, 1, true);
        break;
    case 0x4a0fe093:
        if (hasValue) {
            Music(kMusicHoldOff);
            MovieRequest(HashFromAtLiteral(value), 0, 0, true);
        }
        break;
    case 0x0e80604e:
        if (hasValue) {
            Music(kMusicHoldOff);
            MovieRequest(HashFromAtLiteral(value), 0, 0, false);
        }
        break;
    case 0x9ed26d6a: closeMissionScreens = 1; break;
    case 0x3b637a57: RaisePauseCounter(); break;
    case 0x96d2f84c: LowerPauseCounter(); break;

    // ---- end sequences and screens ----
    case 0x1cb8dc53:
    case 0xfad097a1:
        if (hasValue) {
            g_gameState.missionWord |= kMissionFlagMusic;
            Music(kMusicInMission);
            const u32 first = HashFromAtLiteral(value);
            // The two-key word carries its literals one after the other, so the second is found by
            // skipping the first. The one-key word passes 0.
            const u32 second = hash == 0xfad097a1 ? HashFromAtLiteral(ArgValueAfterLiteral(value)) : 0;
            MissionHudScreenKeys(first, second);
            // Starting a sequence means setting its step to 1; the frame step advances it from
            // there as the HUD screens report their states. The other sequence words below work
            // the same way.
            screensSeq = 1;
        }
        break;
    case 0x9aaa9662: completeSeq = 1; break;
    case 0xf44004e7:
        // The level-complete sequence holds at step 6 until this word moves it on. The step is set
        // without checking the current one.
        completeSeq = 7;
        FadeIn(fadeTime);
        break;
    case 0x99c6a22f:
        if (g_shellCreature.dropAllHeld) g_shellCreature.dropAllHeld();
        secondSeq = 1;
        break;
    case 0x981b9ad7: failSeq = 1; break;
    case 0xe7fca17f: exitSeq = 1; break;
    case 0xaa1a4c9d:
        if (g_shellFx.cameraSwing) g_shellFx.cameraSwing(1.1f, 0.2f, 0);
        break;
    case 0xaeafea41:
        if (g_shellFx.cameraSwing) g_shellFx.cameraSwing(1.0f, 2.0f / 3.0f, 1);
        break;
    case 0x3ca47186:
        // Only the name is stored; nothing is looked up here, so a wrong name goes unnoticed at
        // this point.
        if (hasValue) ArgCopyString(value, pathName, kTextSize);
        break;
    case 0x5c67cd0b:
        if (hasValue) ArgCopyString(value, focusName, kTextSize);
        break;
    case 0x58e80d33: {
        const char* level = g_currentLevel && g_currentLevel->name ? g_currentLevel->name : "";
        const bool named = VxStrIStr(level, "Hexa") || VxStrIStr(level, "Boss");
        // Levels with either name part get the screen even where it is restricted.
        if (!MissionHudLevelCompleteRestricted() || named) MissionHudShowScreen(HUD_SCREEN_LEVEL_COMPLETE, true, 0);
        break;
    }
    // Accepted so that it does not go on to the base parser; it changes nothing.
    case 0xb762351e:  // "ENDLEVEL"
    case 0x4763d2ea:
    case 0x017eaec8: break;
    case 0xccb8a0c8: (void)Number(value); break;

    // ---- specials and switches ----
    case 0x2d222a79:
    case 0x2d29b068:
    case 0x2d313657:
        if (hasValue) {
            char name[kTextSize];
            ArgCopyString(value, name, sizeof name);
            const int i = hash == 0x2d222a79 ? 0 : hash == 0x2d29b068 ? 1 : 2;
            LevelFindSpecial(&specials[i], name, 0, true);
        }
        break;
    case 0x2e083de9:
    case 0x2e07869b:
        if (hasValue) {
            const s32 n = CutToInt(Number(value));
            // Scripts number the specials from 1: 3 means bit 2 and specials[2]. The check must
            // come before the shift and the array access; the break leaves the whole switch.
            if (n < 1 || n > GENERAL_SPECIALS) break;
            if (hash == 0x2e083de9) {
                specialVisible |= (u8)(1u << (n - 1));
            } else {
                // With no rigid-body scene only the bit is cleared.
                specialVisible &= (u8)~(1u << (n - 1));
                RemoveSpecialBody(specials[n - 1]);
            }
        }
        break;
    case 0x43993b21:
        if (hasValue) {
            const s32 sw = CutToInt(Number(value));
            if (sw < 0 || sw > kSwitchLimit) break;
            // Every idle timer takes the switch, not just the first, so a second switch given
            // while they run finds none free.
            for (GeneralSwitchTimer& t : switchTimers)
                if (t.sw < 0 && t.seconds <= 0.0f) t = GeneralSwitchTimer{(s8)sw, kSwitchSeconds};
        }
        break;
    case 0xd7bb5b7a:
        if (hasValue) {
            const s32 sw = CutToInt(Number(value));
            // An out-of-range number such as 200 skips the write, but spawning is still switched
            // off below.
            if (sw >= 0 && sw <= kSwitchLimit) VxParticleSwitches[sw] = kSwitchOn;
        }
        state |= GENERAL_ZONE_SPAWN_OFF;
        RestartZoneActor();
        break;

    // ---- the GABI staging record ----
    case 0x03d1140c: GabiStageReset(4); break;
    case 0x872e028d: GabiStageReset(2); break;
    case 0x2b5d184a:
        // The level goes through the meter's own setter, while the three limits below are written
        // directly. Nothing reaches the live meter until one of the hand-over words is given.
        if (hasValue) GabiMeter::SetLevel(&g_gabiStage, LevelFromNumber(Number(value)));
        break;
    case 0xe897d0da:
        if (hasValue) g_gabiStage.minimumLevel = LevelFromNumber(Number(value));
        break;
    case 0x4987b368:
        if (hasValue) g_gabiStage.maximumLevel = LevelFromNumber(Number(value));
        break;
    case 0xe5619846:
        if (hasValue) g_gabiStage.forcedLevel = LevelFromNumber(Number(value));
        break;
    case 0x685b587b:
    case 0x7b5345be:
        // 0x685b587b fills set A and 0x7b5345be set B. The staging record is then reset, so values
        // for one set do not leak into the next; a script must state them again for the other set.
        g_gameState.gabi.SetSet(&g_gabiStage, hash == 0x7b5345be);
        GabiStageReset(4);
        break;

    // ---- characters, play mode and play-state words ----
    case 0x42d5d736:
    case 0xe5fb8d1a:
    case 0x5d0e74e3:
    case 0x5d532ffd:
    case 0x33dbdef0:
        if (hasValue) {
            char name[kLongTextSize];
            ArgCopyString(value, name, sizeof name);
            if (hash == 0x42d5d736) CharacterRequestLoad(name, 1);
            if (hash == 0xe5fb8d1a) CharacterRequestLoad(name, 0);
            if (hash == 0x5d0e74e3) CharacterRequestUnload(name, 0);
            if (hash == 0x5d532ffd) {
                // The loose pieces must go before the character they came from is unloaded or
                // swapped; the plain unload above does not release them.
                ReleaseSceneBodies();
                CharacterRequestUnload(name, 1);
            }
            if (hash == 0x33dbdef0) {
                ReleaseSceneBodies();
                g_gameState.SwitchPlayerCharacter(name, 1);
            }
        }
        break;
    case 0x50bad140:
        if (hasValue) SwitchCharacterFromList(value);
        break;
    case 0xdaca7e44:
        g_gameState.RestorePlayerCharacter(0);
        // Comes after the restore because it refills whichever creature is the player at that
        // moment.
        Refill();
        break;
    case 0x1e2af1e1:
    case 0xd4ce0ae8:
        // Hands control back to the player: one pause level is released, flag A is cleared and
        // energy refilled. The two words differ only in the play mode they leave, none or mode 1.
        LowerPauseCounter();
        g_gameState.missionWord &= ~kMissionFlagA;
        Refill();
        SetPlayMode(hash == 0xd4ce0ae8 ? kPlayMode1 : 0);
        break;
    case 0x0b4ae860: SetPlayMode(kPlayMode2); break;
    case 0x38178e57: SetPlayMode(kPlayMode3); break;
    case 0xe07682b5: g_gameState.flags |= 0x100; break;
    case 0xe075cb67: g_gameState.flags &= ~0x100u; break;
    case 0xe97bd264: g_gameState.flags |= 0x200000; break;
    case 0xe8e3a6fc: g_gameState.playerRestrictionBits &= ~0x7Fu; break;
    case 0xfe4ddf31: if (hasValue) g_gameState.scriptCounts[0] = Integer(value); break;
    case 0x7e58b439: if (hasValue) g_gameState.scriptCounts[1] = Integer(value); break;
    case 0xefed64e7: if (hasValue) g_gameState.scriptValues[0] = Number(value); break;
    case 0x614b04cd: if (hasValue) g_gameState.scriptValues[1] = Number(value); break;
    case 0x50dd4775: if (hasValue) g_gameState.scriptValues[2] = Number(value); break;
    case 0x0704b38c: if (hasValue) g_gameState.MaskCollisionGroups((u16)CutToInt(Number(value))); break;
    case 0x86377291: if (hasValue) g_gameState.AddCollisionGroups((u16)CutToInt(Number(value))); break;
    case 0x4d2e9aab:
        if (hasValue && g_shellVehicle.setResponseSwitch) {
            const f32 n = Number(value);
            g_shellVehicle.setResponseSwitch(n < 1.0f ? 1 : CutToInt(n) - 1);
        }
        break;
    case 0x7f18dffe:
        if (hasValue && g_shellVehicle.setTrafficOverride) {
            const f32 n = Number(value);
            // Numbers from 1 up are passed on counted from 0, so 4 becomes 3; anything below 1
            // becomes 10.
            g_shellVehicle.setTrafficOverride(n < 1.0f ? 10 : CutToInt(n) - 1);
        }
        break;
    case 0x6569431a:
        if (hasValue)
            if (BonusContent* b = BonusContentGet()) b->UnlockNamed(value);
        break;
    case 0x7c7ae958: AwardFlagSet(30); break;
    case 0xcf113692: AwardFlagSet(25); break;
    case 0xf19c8e56: AwardFlagSet(27); break;
    case 0xed2e4d97: AwardLevelFlag(); break;
    case 0x0d3e3c9c:
        if (g_helpManager) g_helpManager->ShowHint(1);
        break;
    case 0xfbafb834:
        if (g_helpManager) g_helpManager->ShowHint(2);
        break;
    case 0x0d3e3a4a:
        // Clears bit 1, matching the number 1 given to ShowHint above; the next word does the same
        // with bit 2.
        if (g_helpManager) g_helpManager->hintMask &= ~0x2u;
        break;
    case 0xfbafb5e2:
        if (g_helpManager) g_helpManager->hintMask &= ~0x4u;
        break;
    // The full reset. It clears the ring, zones, bits and script values, but does not touch the
    // five counters or the elapsed time in this block; those have their own words.
    case 0x60a655a7:
        for (u32& a : ringActors) a = 0;
        g_gameState.missionWord &= ~(kMissionFlagA | kMissionFlagMovie | kMissionFlagMusic);
        // A ring of radius 1.0 counts as inactive, so this switches the arena off.
        ring = GeneralZone{0.0f, 0.0f, 0.0f, 1.0f};
        if (g_shellWorld.buildingFxReset) g_shellWorld.buildingFxReset();
        outsideTime = 0.0f;
        g_gameState.scriptCounts[0] = 4;
        g_gameState.scriptCounts[1] = 2;
        SetManagerAngle(kDefaultManagerAngle);
        missionBits = 0;
        SetZoneCount(0);
        state &= ~GENERAL_RADAR_FORCED;
        for (f32& p : zonePulse) p = 0.0f;
        state &= ~GENERAL_PLAYER_BLIP;
        // Marks all parts for the next frame, which also makes the block after the switch run for
        // this very word.
        resetParts = 0xffffffffu;
        if (g_helpManager) g_helpManager->hintMask = 0;
        RestartZoneActor();
        for (f32& v : g_gameState.scriptValues) v = 0.0f;
        g_gameState.ConfigureGabiForLevel();
        break;
    default: taken = false; break;
    }
    // A pending parts reset cancels the timed message and the end sequences
    // that a reset would leave half done.
    if (resetParts) {
        // Runs after every word while a reset is pending, unknown words included. A second or fail
        // sequence started in the same frame after a reset word is therefore cancelled at once.
        // The level-complete, exit and screen sequences are left running.
        timedMessageTime = 0.0f;
        state &= ~GENERAL_TIMED_SECONDS;
        secondSeq = 0;
        failSeq = 0;
    }
    return taken;
}
