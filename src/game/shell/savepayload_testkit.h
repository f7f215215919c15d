#pragma once
// Save payload helpers without a test framework, shared by the payload and
// save module tests, the save fuzz target, its seed writer and its replay
// test: a description of everything a payload keeps (so a round trip or a
// refusal shows what changed by name) and a small writer of hand-made
// payloads.
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "game/shell/altskins.h"
#include "game/shell/bonuscontent.h"
#include "game/shell/cheats.h"
#include "game/shell/completion.h"
#include "game/shell/gamestate.h"
#include "game/shell/levellist.h"
#include "game/shell/levelmenu.h"
#include "game/shell/savedata.h"
#include "game/shell/savepayload.h"
#include "pc/pcconfig.h"

namespace progresstest {

// The progress state as the program starts; no settings file is written.
inline void ResetProgressState() {
    SaveDataReset();
    BonusContentForget();
    AlternateSkinsReset();
    CheatStateReset(&g_cheatState);
    CompletionWeightsReset();
    LevelMenuReset();
    VxPcConfig.path[0] = 0;
    PcConfig::SetDefaults();
}

// Everything a payload carries, by name, for comparing before and after.
inline std::string DescribeProgress() {
    std::ostringstream o;
    const SaveData& s = g_saveData;
    const SaveOptions& p = s.options;
    o << "reserved " << s.reservedValue << " options " << (int)p.reserved << " " << p.effectsVolume << " "
      << p.musicVolume << " " << p.screenX << " " << p.screenY << " " << p.vibration << " " << p.cameraInvert << " "
      << p.spare << " " << p.screenEffect << " " << p.spareWord << " " << p.cameraSensitivity << " " << p.surround
      << "\n";
    for (const LevelRecord* r = LevelListFirst(); r; r = r->next) {
        o << r->name << " u" << r->unlocked << " o" << (int)r->objectivesDone << " p" << r->progressBits << " c"
          << r->challengeRatings << " s";
        for (u32 w : r->subMissionBits) o << w << ",";
        o << " e";
        for (u8 e : r->rewards.earned) o << (int)e;
        o << "\n";
    }
    o << "skins";
    for (const AlternateSkin& a : g_alternateSkins) o << " " << (int)a.unlocked << (int)a.inUse;
    o << "\nhints " << ((g_gameState.flags & PLAY_FLAG_NITRO_HINT) ? 1 : 0)
      << ((g_gameState.flags & PLAY_FLAG_TARGET_HINT) ? 1 : 0) << "\nawards ";
    // the last flag is not one the payload carries
    for (int f = 0; f < SAVE_AWARD_FLAGS_CLEARED; ++f) o << (int)s.AwardFlags[f];
    o << " counters";
    for (u32 c : s.awardCounters) o << " " << c;
    o << " cheats " << g_cheatState.mask << "\n";
    if (const BonusContent* bc = BonusContentGet()) {
        o << "bonus";
        for (u32 list = BONUS_LIST_IMAGE; list <= BONUS_LIST_CHARACTER; ++list) {
            s32 size = 0;
            BonusItem* const* slots = bc->Slots(list, &size);
            for (s32 i = 0; i < size; ++i) {
                if (!slots[i]) continue;
                o << " " << list << ":" << i << "=" << (int)slots[i]->flags;
                if (BonusValueItem* v = slots[i]->AsValueItem()) o << "/" << v->value;
                if (BonusMultiItem* m = slots[i]->AsMultiItem()) o << "/" << (int)m->marks[0] << (int)m->marks[1];
            }
        }
        o << " counters";
        for (u32 c : bc->counters) o << " " << c;
    }
    return o.str();
}

// A hand-made payload: the format word, then chunks added one by one.
class PayloadWriter {
public:
    PayloadWriter() { U32(SAVE_FORMAT); }
    PayloadWriter& Chunk(u32 id, u32 version, const std::vector<u8>& data) {
        U32(id);
        U32(version);
        U32((u32)(12 + data.size()));
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return *this;
    }
    PayloadWriter& End() { return Chunk(SAVE_CHUNK_END, 0, {}); }
    // The payload padded with zeros to its full size.
    std::vector<u8> Bytes() const {
        std::vector<u8> b = bytes_;
        b.resize(SAVE_PAYLOAD_SIZE, 0);
        return b;
    }

private:
    void U32(u32 v) {
        for (int i = 0; i < 4; ++i) bytes_.push_back((u8)(v >> (8 * i)));
    }
    std::vector<u8> bytes_;
};

// Little-endian data for a chunk.
struct Data {
    std::vector<u8> b;
    Data& U8(u8 v) {
        b.push_back(v);
        return *this;
    }
    Data& U32(u32 v) {
        for (int i = 0; i < 4; ++i) b.push_back((u8)(v >> (8 * i)));
        return *this;
    }
    Data& F32(f32 v) {
        u32 w;
        std::memcpy(&w, &v, 4);
        return U32(w);
    }
    Data& Zeros(size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
};

inline u32 WordAt(const u8* p, u32 at) { return (u32)p[at] | (u32)p[at + 1] << 8 | (u32)p[at + 2] << 16 | (u32)p[at + 3] << 24; }

// The chunk headers of a payload as "id/version/size" up to the end chunk.
inline std::vector<std::string> ChunkHeaders(const u8* p, u32 size = SAVE_PAYLOAD_SIZE) {
    std::vector<std::string> out;
    for (u32 at = 4; at + 12 <= size;) {
        u32 id = WordAt(p, at), version = WordAt(p, at + 4), n = WordAt(p, at + 8);
        out.push_back(std::to_string(id) + "/" + std::to_string(version) + "/" + std::to_string(n));
        if (id == SAVE_CHUNK_END || n < 12) break;
        at += n;
    }
    return out;
}

// The byte offset of the first chunk of an id, or -1.
inline s64 ChunkAt(const u8* p, u32 id) {
    for (u32 at = 4; at + 12 <= SAVE_PAYLOAD_SIZE;) {
        u32 cid = WordAt(p, at), n = WordAt(p, at + 8);
        if (cid == id) return at;
        if (cid == SAVE_CHUNK_END || n < 12) return -1;
        at += n;
    }
    return -1;
}

inline void PutWord(u8* p, u32 at, u32 v) {
    for (int i = 0; i < 4; ++i) p[at + i] = (u8)(v >> (8 * i));
}

}  // namespace progresstest
