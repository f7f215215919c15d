#pragma once
// The particle file (".ptl"): effect types and, for a level list, the
// placements. The loader, the save and load commands of the positioner. The
// writer is in parwriter.h. See parfile.cpp.
#include "gameapi/particle/parlist.h"
#include "gameapi/particle/vxparticle.h"

constexpr s32 PAR_FILE_VERSION = 37;        // what the writer writes
constexpr s32 PAR_FILE_OLDEST = 5;          // the oldest version read
constexpr int PAR_FILE_PLACEMENT_SIZE = 72;
constexpr int PAR_FILE_TYPE_SIZE = 989;     // version 37, without sounds
constexpr int PAR_FILE_SOUND_SIZE = 24;

// The sound-effect names the files store: the sound table's, unless a host
// (or a test) gives its own.
struct ParSoundTable {
    const char* (*name)(s32 index);   // null for an empty record
    s32 (*count)();
};
extern ParSoundTable g_parSoundTable;

s32 ParFileLoad(const char* path, u8 kind, void* zoneSet);
// Reads one effect type record of a version from the open stream; 0 when
// the record is corrupt (its sound count out of range) or the file ended.
int ParFileReadType(VxParticleType* record, s32 version, u8 kind);
// The positioner's save of a list kind and its load of every list; each
// returns the text of the message it shows, and 1 or 0 for success.
int ParFileSaveList(u8 kind, const char** message);
int ParFileLoadAll(const char** message);
