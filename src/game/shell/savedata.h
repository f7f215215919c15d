#pragma once
// The save data: the record that owns the payload buffer (the options, the
// award counters and flags, the menus' request words), the payload's
// constants and chunk ids, and the bounded reader over one chunk. The
// save-slot files of the PC layer store the buffer; savepayload.h writes and
// reads it.
#include "vx2api/vxcore/vxspan.h"
#include "vx2api/vxcore/vxtypes.h"

class GuiWindow;

constexpr u32 SAVE_PAYLOAD_SIZE = 8180;
constexpr u32 SAVE_FORMAT = 5;
constexpr u32 SAVE_CHUNK_HEADER_SIZE = 12;
constexpr int SAVE_AWARD_COUNTERS = 5;
constexpr int SAVE_AWARD_FLAGS = 44;
constexpr int SAVE_AWARD_FLAGS_CLEARED = 43;
constexpr int SAVE_SLOT_WINDOWS = 6;
constexpr int SAVE_MISSION_SLOTS = 26;
constexpr u32 SAVE_OPTIONS_RESERVED = 128;
constexpr int SAVE_CHEATS = 10;
constexpr u32 SAVE_PENDING_WORDS[3] = {0x01234567, 0x89ABCDEF, 0x02468ACE};
constexpr f32 SAVED_EFFECT_SCALE = 0.00035f;

// Chunk ids, and the versions this code writes.
enum SaveChunkId : u32 {
    SAVE_CHUNK_RESERVED = 1,
    SAVE_CHUNK_PROGRESS = 2,
    SAVE_CHUNK_OBJECTIVES = 3,
    SAVE_CHUNK_OPTIONS = 4,
    SAVE_CHUNK_END = 5,
    SAVE_CHUNK_MARKS = 6,
    SAVE_CHUNK_SKINS = 7,
    SAVE_CHUNK_REWARDS = 8,
    SAVE_CHUNK_HINTS = 9,
    SAVE_CHUNK_BONUS = 10,
    SAVE_CHUNK_AWARDS = 11,
};
constexpr u32 SAVE_VERSION_RESERVED = 2;
constexpr u32 SAVE_VERSION_OPTIONS = 3;
constexpr u32 SAVE_VERSION_LEVELS = 5;  // chunks 2, 3, 6, 7 and 8
constexpr u32 SAVE_VERSION_HINTS = 1;
constexpr u32 SAVE_VERSION_BONUS = 1;

struct SaveOptions {
    u8 reserved;
    f32 effectsVolume;
    f32 musicVolume;
    s32 screenX;
    s32 screenY;
    u32 vibration;
    u32 cameraInvert;
    f32 spare;
    f32 screenEffect;
    u32 spareWord;
    u32 cameraSensitivity;  // 0 low, 1 medium, 2 high
    u32 surround;
};

// Save-module states.
enum SaveState : u32 {
    SAVE_STATE_IDLE = 0,
    SAVE_STATE_REQUESTED = 1,
    SAVE_STATE_WRITING = 2,
    SAVE_STATE_MENU = 3,
};

struct SaveData {
    u8 menuSequence;
    u8 writing;
    u8 savePointWait;
    u8 loaded;
    u32 formatWord;
    f32 reservedValue;
    SaveOptions options;
    u32 loadPending;
    u32 bootCheckAllowed;
    u32 bootCheckStarted;
    u32 bootCheckFinished;
    u32 newGameRequest;
    u32 loadRequest;
    u32 savePageRequest;
    u32 saveRequest;
    u32 optionsRequest;
    u32 state;
    GuiWindow* noticeWindows[2];  // "Autosave", "Autosave2"
    GuiWindow* backdropWindow;    // "SaveBackdrop"
    void* slotWindows[SAVE_SLOT_WINDOWS];
    u32 awardCounters[SAVE_AWARD_COUNTERS];
    u8 AwardFlags[SAVE_AWARD_FLAGS];
    u8 payload[SAVE_PAYLOAD_SIZE];
};
extern SaveData g_saveData;

// What reading a payload came to. Anything but SAVE_READ_OK leaves every
// field of the progress, the options and the awards as it was.
enum SaveReadResult : s32 {
    SAVE_READ_OK = 0,
    SAVE_READ_SHORT_CHUNK,     // a chunk size below 12
    SAVE_READ_PAST_END,        // a chunk runs past the payload
    SAVE_READ_NO_END,          // no end chunk before the payload ends
    SAVE_READ_LEVEL_COUNT,     // a per-level chunk that is not a whole number of records
    SAVE_READ_CHUNK_FIELDS,    // a chunk too short for the fields of its version
    SAVE_READ_FORMAT,          // a format word other than the one this game writes
};
// "Load Corrupted" for every refusal, "" for SAVE_READ_OK.
const char* SaveReadResultText(SaveReadResult result);

// The little-endian word at p: the payload's numbers.
u32 WordAt(const u8* p);

// A bounded reader over one chunk's data (little-endian numbers). A read
// past its end fails, answers zeros and marks the reader failed.
struct SaveReader {
    VxSpan span;
    u32 pos;
    u32 end;
    bool failed;
};
void SaveReaderInit(SaveReader* r, const u8* data, u32 size, u32 start, u32 end);
bool SaveReaderBytes(SaveReader* r, void* out, u32 count);
u8 SaveReadU8(SaveReader* r);
u32 SaveReadU32(SaveReader* r);
f32 SaveReadF32(SaveReader* r);
bool SaveReaderSkip(SaveReader* r, u32 count);
