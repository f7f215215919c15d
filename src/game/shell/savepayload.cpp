// The save payload.
//
// 8180 bytes: the format word 5, then chunks one after another, each a
// 12-byte header {id, version, size with the header} and its data, ended by
// the end chunk {5, 0, 12}; zeros fill the rest. Written in the order
// 1 (a reserved value), 4 (the options), 2, 3, 6 (per level record: unlocked
// and sub-missions, objectives done, progress marks), 7 (alternate skins),
// 8 (GABI rewards per level), 9 (two learned hints), 10 (bonus content),
// 11 (cheats applied, award flags and counters) and 5. The per-level chunks
// name no level: records are matched by their place in the level list.
//
// A chunk is written behind three placeholder words whose place the pending
// header position remembers; SaveChunkHeader then writes the real header
// there with the size it now knows. Without a pending header it writes a
// header of size 12 where it stands (the end chunk).
//
// The buffer comes from a save file the player can change, so the reader
// trusts nothing in it. It walks the chunks twice: the first walk checks
// every header and every field against the payload and the chunk holding it
// and changes nothing; only when the whole payload passed does the second
// walk apply it. Refused: a header that does not fit, a size below 12, a
// chunk past the payload, no end chunk, a per-level chunk that is not a
// whole number of records, and a chunk too short for the fields of its
// version. A payload written with another number of levels loads the
// records of the smaller count into the records at the same places; the
// records past it keep what they hold. A refusal
// leaves the progress, the options and the awards as they were and is
// reported as "Load Corrupted". Chunk ids the reader does not know are
// passed over by their size, and older versions of the known chunks are
// read as they were written.
#include "game/shell/savepayload.h"

#include <cstring>

#include "game/shell/altskins.h"
#include "game/shell/bonuscontent.h"
#include "game/shell/cheats.h"
#include "game/shell/completion.h"
#include "game/shell/gabilevels.h"
#include "game/shell/gamestate.h"
#include "game/shell/levellist.h"
#include "game/shell/levelmenu.h"
#include "game/shell/levelprogress.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/missionshooks.h"
#include "game/shell/savedata.h"
#include "pc/pcconfig.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"


namespace {

constexpr u32 kProgressRecordV4 = 1 + 4 * LEVEL_SUBMISSION_WORDS + 4;  // unlocked, sub-missions, ratings
constexpr u32 kProgressRecordOld = 2;                                  // unlocked and one ignored byte
constexpr u32 kMarksOld = 5 + 4;                                       // 5 then 4 ignored bytes
constexpr u32 kPlayFlagsSaved = PLAY_FLAG_NITRO_HINT | PLAY_FLAG_TARGET_HINT;

s64 g_pendingHeader = -1;
u8 g_scratch[2 * SAVE_PAYLOAD_SIZE];

void ChunkBegin(VxFileHandle f) {
    g_pendingHeader = VxFileTell(f);
    for (u32 w : SAVE_PENDING_WORDS) VxFileWriteInt(f, (int)w);
}

template <typename F>
void ForEachRecord(F f) {
    for (LevelRecord* r = LevelListFirst(); r; r = r->next) f(r);
}

// ---- writing -------------------------------------------------------------------

void WriteOptions(VxFileHandle f) {
    const SaveOptions& o = g_saveData.options;
    u8 reserved[SAVE_OPTIONS_RESERVED] = {};
    VxFileWrite(f, reserved, sizeof reserved);
    VxFileWriteByte(f, o.reserved);
    VxFileWriteByte(f, o.vibration ? 1 : 0);
    VxFileWriteByte(f, o.cameraInvert ? 1 : 0);
    VxFileWriteFloat(f, o.effectsVolume);
    VxFileWriteFloat(f, o.musicVolume);
    VxFileWriteFloat(f, o.spare);
    VxFileWriteInt(f, o.screenX);
    VxFileWriteInt(f, o.screenY);
    VxFileWriteFloat(f, o.screenEffect);
    VxFileWriteInt(f, (int)o.spareWord);
    VxFileWriteInt(f, (int)o.cameraSensitivity);
    VxFileWriteInt(f, (int)o.surround);
}

void WriteAwards(VxFileHandle f) {
    VxFileWriteInt(f, (int)g_cheatState.mask);
    constexpr int kBytes = (SAVE_AWARD_FLAGS_CLEARED + 7) / 8;
    VxFileWriteByte(f, kBytes);
    for (int j = 0; j < kBytes; ++j) {
        u8 b = 0;
        for (int bit = 0; bit < 8; ++bit) {
            int n = 8 * j + bit;
            if (n < SAVE_AWARD_FLAGS_CLEARED && g_saveData.AwardFlags[n]) b |= (u8)(1u << bit);
        }
        VxFileWriteByte(f, b);
    }
    for (u32 c : g_saveData.awardCounters) VxFileWriteInt(f, (int)c);
}

void WriteChunks(VxFileHandle f) {
    VxFileWriteInt(f, (int)SAVE_FORMAT);

    ChunkBegin(f);
    VxFileWriteFloat(f, g_saveData.reservedValue);
    SaveChunkHeader(f, SAVE_CHUNK_RESERVED, SAVE_VERSION_RESERVED);

    ChunkBegin(f);
    WriteOptions(f);
    SaveChunkHeader(f, SAVE_CHUNK_OPTIONS, SAVE_VERSION_OPTIONS);

    ChunkBegin(f);
    ForEachRecord([&](LevelRecord* r) {
        VxFileWriteByte(f, r->unlocked ? 1 : 0);
        for (u32 w : r->subMissionBits) VxFileWriteInt(f, (int)w);
        VxFileWriteInt(f, (int)r->challengeRatings);
    });
    SaveChunkHeader(f, SAVE_CHUNK_PROGRESS, SAVE_VERSION_LEVELS);

    ChunkBegin(f);
    ForEachRecord([&](LevelRecord* r) { VxFileWriteByte(f, (u8)r->objectivesDone); });
    SaveChunkHeader(f, SAVE_CHUNK_OBJECTIVES, SAVE_VERSION_LEVELS);

    ChunkBegin(f);
    ForEachRecord([&](LevelRecord* r) { VxFileWriteInt(f, (int)r->progressBits); });
    SaveChunkHeader(f, SAVE_CHUNK_MARKS, SAVE_VERSION_LEVELS);

    ChunkBegin(f);
    for (const AlternateSkin& s : g_alternateSkins) {
        VxFileWriteByte(f, s.unlocked);
        VxFileWriteByte(f, s.inUse);
    }
    SaveChunkHeader(f, SAVE_CHUNK_SKINS, SAVE_VERSION_LEVELS);

    ChunkBegin(f);
    ForEachRecord([&](LevelRecord* r) {
        u8 b = 0;
        for (u32 t = 0; t < (u32)GABI_REWARD_TYPES; ++t)
            if (r->rewards.earned[t]) b |= (u8)(1u << t);
        VxFileWriteByte(f, b);
    });
    SaveChunkHeader(f, SAVE_CHUNK_REWARDS, SAVE_VERSION_LEVELS);

    ChunkBegin(f);
    u32 flags = g_gameState.flags;
    VxFileWriteByte(f, (flags & PLAY_FLAG_NITRO_HINT) ? 1 : 0);
    VxFileWriteByte(f, (flags & PLAY_FLAG_TARGET_HINT) ? 1 : 0);
    SaveChunkHeader(f, SAVE_CHUNK_HINTS, SAVE_VERSION_HINTS);

    ChunkBegin(f);
    if (BonusContent* bc = BonusContentGet()) {
        bc->Write(f);
    } else {
        VxFileWriteByte(f, 0);  // no lists
        VxFileWriteByte(f, 0);  // no counters
    }
    SaveChunkHeader(f, SAVE_CHUNK_BONUS, SAVE_VERSION_BONUS);

    ChunkBegin(f);
    WriteAwards(f);
    SaveChunkHeader(f, SAVE_CHUNK_AWARDS, 1);

    SaveChunkHeader(f, SAVE_CHUNK_END, 0);
}

void PushOptionsToPcConfig() {
    const SaveOptions& o = g_saveData.options;
    PcConfig::SetSFXVolume((s32)(o.effectsVolume * 10.0f));
    PcConfig::SetMusicVolume((s32)(o.musicVolume * 10.0f));
    PcConfig::SetInvertY(o.cameraInvert == 1 ? 1 : 0);
    PcConfig::SetVibration(o.vibration != 0 ? 1 : 0);
    PcConfig::SetMouseSensitivity((s32)o.cameraSensitivity);
    PcConfig::Save();
}

// ---- reading -------------------------------------------------------------------

struct ChunkContext {
    const u8* payload;
    u32 size;
    bool apply;
};

bool ReadOptions(SaveReader* r, u32 version, bool apply) {
    SaveOptions o = g_saveData.options;
    SaveReaderSkip(r, SAVE_OPTIONS_RESERVED);
    o.reserved = SaveReadU8(r);
    o.vibration = SaveReadU8(r);
    o.cameraInvert = SaveReadU8(r);
    o.effectsVolume = SaveReadF32(r);
    o.musicVolume = SaveReadF32(r);
    o.spare = SaveReadF32(r);
    o.screenX = (s32)SaveReadU32(r);
    o.screenY = (s32)SaveReadU32(r);
    o.screenEffect = SaveReadF32(r);
    o.spareWord = SaveReadU32(r);
    if (version >= 2) {
        o.cameraSensitivity = SaveReadU32(r);
        o.surround = SaveReadU32(r);
    }
    if (r->failed) return false;
    if (apply) g_saveData.options = o;
    return true;
}

bool ReadAwards(SaveReader* r, u32 version, bool apply) {
    u32 counters[SAVE_AWARD_COUNTERS] = {};
    u8 flags[SAVE_AWARD_FLAGS_CLEARED] = {};
    u32 mask = 0;
    if (version >= 1) {
        mask = SaveReadU32(r);
        s8 n = (s8)SaveReadU8(r);
        for (int j = 0; j < n; ++j) {
            u8 b = SaveReadU8(r);
            for (int bit = 0; bit < 8; ++bit)
                if ((b >> bit) & 1 && 8 * j + bit < SAVE_AWARD_FLAGS_CLEARED) flags[8 * j + bit] = 1;
        }
        for (u32& c : counters) c = SaveReadU32(r);
    }
    if (r->failed) return false;
    if (!apply) return true;
    for (int k = 0; k < CHEAT_COUNT; ++k)
        if (mask & (1u << k)) CheatApply(&g_cheatState, k, false);
    std::memcpy(g_saveData.AwardFlags, flags, sizeof flags);
    std::memcpy(g_saveData.awardCounters, counters, sizeof counters);
    return true;
}

// The bytes of one record of a per-level chunk, or 0 when its version
// holds none that is read (any size passes).
u32 LevelRecordSize(u32 id, u32 version) {
    switch (id) {
        case SAVE_CHUNK_PROGRESS: return version >= 4 ? kProgressRecordV4 : kProgressRecordOld;
        case SAVE_CHUNK_OBJECTIVES: return 1;
        case SAVE_CHUNK_MARKS: return version >= 5 ? 4 : version >= 2 ? kMarksOld : 0;
        case SAVE_CHUNK_REWARDS: return 1;
        default: return 0;
    }
}

bool IsLevelChunk(u32 id) {
    return id == SAVE_CHUNK_PROGRESS || id == SAVE_CHUNK_OBJECTIVES || id == SAVE_CHUNK_MARKS ||
           id == SAVE_CHUNK_REWARDS;
}

// The first `count` level records in list order.
template <typename F>
void ForFirstRecords(u32 count, F f) {
    LevelRecord* r = LevelListFirst();
    for (u32 i = 0; r && i < count; ++i, r = r->next) f(r);
}

void ApplyLevelChunk(SaveReader* r, u32 id, u32 version, u32 count) {
    switch (id) {
        case SAVE_CHUNK_PROGRESS:
            ForFirstRecords(count, [&](LevelRecord* rec) {
                rec->unlocked = SaveReadU8(r);
                if (version >= 4) {
                    for (u32& w : rec->subMissionBits) w = SaveReadU32(r);
                    rec->challengeRatings = SaveReadU32(r);
                } else {
                    SaveReadU8(r);
                }
            });
            LevelSelectSync();
            break;
        case SAVE_CHUNK_OBJECTIVES:
            ForFirstRecords(count, [&](LevelRecord* rec) { rec->objectivesDone = (s8)SaveReadU8(r); });
            LevelSelectSync();
            break;
        case SAVE_CHUNK_MARKS:
            if (version >= 5) ForFirstRecords(count, [&](LevelRecord* rec) { rec->progressBits = SaveReadU32(r); });
            break;
        case SAVE_CHUNK_REWARDS:
            ForFirstRecords(count, [&](LevelRecord* rec) {
                u8 b = SaveReadU8(r);
                for (u32 t = 0; t < (u32)GABI_REWARD_TYPES; ++t)
                    GabiRewardSetEarned(&rec->rewards, t, ((b >> t) & 1) != 0, true);
            });
            break;
        default: break;
    }
}

// One chunk's data in [start, end): checked, or applied when the context says.
SaveReadResult ReadChunk(const ChunkContext& c, u32 id, u32 version, u32 start, u32 end, s32 levels) {
    SaveReader r;
    SaveReaderInit(&r, c.payload, c.size, start, end);
    const u32 dataSize = end - start;
    if (IsLevelChunk(id)) {
        const u32 record = LevelRecordSize(id, version);
        if (record && dataSize % record != 0) {
            VX_WARNING("save payload: chunk %u version %u holds %u bytes, not a whole number of %u-byte records", id,
                       version, dataSize, record);
            return SAVE_READ_LEVEL_COUNT;
        }
        const u32 saved = record ? dataSize / record : 0;
        if (c.apply) ApplyLevelChunk(&r, id, version, saved < (u32)levels ? saved : (u32)levels);
        return SAVE_READ_OK;
    }
    bool ok = true;
    switch (id) {
        case SAVE_CHUNK_RESERVED: {
            f32 v = SaveReadF32(&r);
            ok = !r.failed;
            if (ok && c.apply) g_saveData.reservedValue = v;
            break;
        }
        case SAVE_CHUNK_OPTIONS: ok = ReadOptions(&r, version, c.apply); break;
        case SAVE_CHUNK_SKINS: {
            u8 bytes[2 * ALTERNATE_SKINS];
            ok = SaveReaderBytes(&r, bytes, sizeof bytes);
            if (ok && c.apply)
                for (int i = 0; i < ALTERNATE_SKINS; ++i) {
                    g_alternateSkins[i].unlocked = bytes[2 * i] != 0;
                    g_alternateSkins[i].inUse = bytes[2 * i + 1] != 0;
                }
            break;
        }
        case SAVE_CHUNK_HINTS:
            if (version >= 1) {
                u8 nitro = SaveReadU8(&r), target = SaveReadU8(&r);
                ok = !r.failed;
                if (ok && c.apply) {
                    u32 f = g_gameState.flags & ~kPlayFlagsSaved;
                    if (nitro) f |= PLAY_FLAG_NITRO_HINT;
                    if (target) f |= PLAY_FLAG_TARGET_HINT;
                    g_gameState.flags = f;
                }
            }
            break;
        case SAVE_CHUNK_BONUS:
            if (BonusContent* bc = BonusContentGet()) ok = bc->Read(&r, c.apply);
            break;
        case SAVE_CHUNK_AWARDS: ok = ReadAwards(&r, version, c.apply); break;
        default: break;  // the end chunk, and ids this reader does not know
    }
    if (!ok) {
        VX_WARNING("save payload: chunk %u version %u is too short for its fields (%u bytes)", id, version, dataSize);
        return SAVE_READ_CHUNK_FIELDS;
    }
    return SAVE_READ_OK;
}

SaveReadResult WalkChunks(const ChunkContext& c) {
    const s32 levels = SaveLevelCount();
    u32 pos = 4;
    for (;;) {
        if ((u64)pos + SAVE_CHUNK_HEADER_SIZE > c.size) {
            VX_WARNING("save payload: no end chunk before byte %u", c.size);
            return SAVE_READ_NO_END;
        }
        const u32 id = WordAt(c.payload + pos), version = WordAt(c.payload + pos + 4),
                  size = WordAt(c.payload + pos + 8);
        if (id == 0 && version == 0 && size == 0) {
            // the zeros after the last chunk: the end chunk is missing
            VX_WARNING("save payload: no end chunk (zeros at byte %u)", pos);
            return SAVE_READ_NO_END;
        }
        if (size < SAVE_CHUNK_HEADER_SIZE) {
            VX_WARNING("save payload: chunk %u at byte %u has size %u, below the header's 12", id, pos, size);
            return SAVE_READ_SHORT_CHUNK;
        }
        if ((u64)pos + size > c.size) {
            VX_WARNING("save payload: chunk %u at byte %u of size %u runs past the %u bytes", id, pos, size, c.size);
            return SAVE_READ_PAST_END;
        }
        SaveReadResult result = ReadChunk(c, id, version, pos + SAVE_CHUNK_HEADER_SIZE, pos + size, levels);
        if (result != SAVE_READ_OK) return result;
        if (id == SAVE_CHUNK_END) return SAVE_READ_OK;
        pos += size;
    }
}

}  // namespace

// ---- the payload --------------------------------------------------------------------

s32 SaveLevelCount() {
    s32 n = 0;
    for (LevelRecord* r = LevelListFirst(); r; r = r->next) ++n;
    return n;
}

void SaveChunkHeader(VxFileHandle file, u32 id, u32 version) {
    s64 p = VxFileTell(file);
    u32 size = SAVE_CHUNK_HEADER_SIZE;
    const bool pending = g_pendingHeader >= 0;
    if (pending) {
        VxFileSeek(file, g_pendingHeader, 0);
        size = (u32)(p - g_pendingHeader);
    }
    VxFileWriteInt(file, (int)id);
    VxFileWriteInt(file, (int)version);
    VxFileWriteInt(file, (int)size);
    if (pending) VxFileSeek(file, p, 0);
    g_pendingHeader = -1;
}

bool SaveWrite() {
    for (int slot = 0; slot < SAVE_MISSION_SLOTS && g_shellMission.moduleProgress; ++slot) {
        u32 sub[LEVEL_SUBMISSION_WORDS] = {}, ratings = 0;
        if (!g_shellMission.moduleProgress(slot, sub, &ratings) || !g_currentLevel) continue;
        std::memcpy(g_currentLevel->subMissionBits, sub, sizeof sub);
        g_currentLevel->challengeRatings = ratings;
    }
    std::memset(g_scratch, 0, sizeof g_scratch);
    VxFileHandle f = VxMemFileOpen(g_scratch, (int)sizeof g_scratch, 1);
    if (!f) {
        VX_WARNING("save payload: no memory file to write into; nothing saved");
        return false;
    }
    g_pendingHeader = -1;
    WriteChunks(f);
    s64 used = VxFileTell(f);
    VxFileClose(f);
    if (used > (s64)SAVE_PAYLOAD_SIZE) {
        VX_WARNING("save payload: %lld bytes for %d levels do not fit in %u; nothing saved", (long long)used,
                   SaveLevelCount(), SAVE_PAYLOAD_SIZE);
        return false;
    }
    std::memcpy(g_saveData.payload, g_scratch, SAVE_PAYLOAD_SIZE);
    PushOptionsToPcConfig();
    return true;
}

SaveReadResult SaveReadPayload(const u8* payload, u32 size) {
    if (!payload || size < 4) return SAVE_READ_NO_END;
    // The slot's checksum is a plain sum: a change to two words that cancels
    // out passes it. The format word at least must be this game's.
    if (WordAt(payload) != SAVE_FORMAT) {
        VX_WARNING("save payload: format word %u, not the %u this game writes", WordAt(payload), SAVE_FORMAT);
        return SAVE_READ_FORMAT;
    }
    ChunkContext check = {payload, size, false};
    SaveReadResult result = WalkChunks(check);
    if (result != SAVE_READ_OK) return result;
    g_saveData.formatWord = 0;
    g_saveData.reservedValue = 0.0f;
    g_saveData.formatWord = WordAt(payload);
    ChunkContext apply = {payload, size, true};
    WalkChunks(apply);
    SaveOptionsFromPcConfig();
    return SAVE_READ_OK;
}

SaveReadResult SaveRead() { return SaveReadPayload(g_saveData.payload, SAVE_PAYLOAD_SIZE); }

void SaveOptionsFromPcConfig() {
    SaveOptions& o = g_saveData.options;
    const PcConfig& pc = VxPcConfig;
    o.effectsVolume = (f32)pc.SFXVolume * 0.1f;
    o.musicVolume = (f32)pc.MusicVolume * 0.1f;
    o.cameraInvert = pc.InvertY != 0;
    o.vibration = pc.Vibration != 0;
    o.cameraSensitivity = (u32)pc.MouseSensitivity;
    if (o.screenEffect > 0.0f) {
        g_levelState.savedEffectOn = 1;
        g_levelState.savedEffectStrength = o.screenEffect * SAVED_EFFECT_SCALE;
    } else {
        g_levelState.savedEffectOn = 0;
        g_levelState.savedEffectStrength = 0.0f;
    }
}

void SaveOptionsDefaults() {
    SaveOptions& o = g_saveData.options;
    o.effectsVolume = 0.8f;
    o.musicVolume = 1.0f;
    o.screenEffect = 10.0f;
    o.spareWord = 1;
    o.spare = 1.0f;
    o.reserved = 0;
    o.vibration = 1;
    o.cameraSensitivity = 1;
    o.surround = 1;
    o.screenX = 0;
    o.screenY = 0;
    o.cameraInvert = 0;
}

void SaveNewGameReset() {
    g_saveData.formatWord = 0;
    g_saveData.reservedValue = 0.0f;
    if (!(g_levelState.debugBits & DEBUG_UNLOCK_ALL)) LevelProgressReset();
    for (u32& c : g_saveData.awardCounters) c = 0;
    std::memset(g_saveData.AwardFlags, 0, SAVE_AWARD_FLAGS_CLEARED);
    if (BonusContent* bc = BonusContentGet()) bc->ResetAll();
}

void LevelSelectSync() {
    for (LevelRecord* r = LevelListFirst(); r; r = r->next) {
        if (!r->name) continue;
        bool murkan = VxStrICmp(r->name, "murkanTranquility") == 0;
        if (LevelMenuRow* row = LevelMenuFind(r->name)) row->available = (r->unlocked != 0 || murkan) ? 1 : 0;
        if (murkan) g_levelMenuBonusAvailable = 1;
    }
}

void SaveDataReset() {
    std::memset(&g_saveData, 0, sizeof g_saveData);
    SaveOptionsDefaults();
    g_pendingHeader = -1;
}
