#pragma once
// Binary module messages: a name literal followed directly by raw bytes,
// as one module tells another where to spawn (four floats) or what to
// spawn (a creature-type word). See missionmessage.cpp.
#include "game/missions/base/nameliteral.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

constexpr u32 MISSION_SPAWN_AT_KEY = 0xbe931a3b;  // x, y, z and a heading, four floats
constexpr int MISSION_SPAWN_AT_BYTES = 16;
constexpr int MISSION_MESSAGE_BYTES_MAX = 16;

// A message a module sends: built on the sender's stack and alive for the
// Command call that hands Text() over. While it lives its readers know how
// many bytes follow its literal.
class MissionBinaryMessage {
public:
    // size is cut to MISSION_MESSAGE_BYTES_MAX.
    MissionBinaryMessage(u32 hash, const void* bytes, int size);
    ~MissionBinaryMessage();
    MissionBinaryMessage(const MissionBinaryMessage&) = delete;
    MissionBinaryMessage& operator=(const MissionBinaryMessage&) = delete;
    const char* Text() const { return text_; }

private:
    friend bool MissionMessageBytes(const char* text, void* out, int size);
    char text_[NAME_LITERAL_SIZE + MISSION_MESSAGE_BYTES_MAX + 1];
    int size_;
    const MissionBinaryMessage* outer_;  // the message being handled when this one was built
};

// The spawn-at message of a point and a heading.
class MissionSpawnAtMessage : public MissionBinaryMessage {
public:
    MissionSpawnAtMessage(const VxVec& at, f32 heading) : MissionSpawnAtMessage(Words{{at.x, at.y, at.z, heading}}) {}

private:
    struct Words {
        f32 v[4];
    };
    explicit MissionSpawnAtMessage(const Words& w) : MissionBinaryMessage(MISSION_SPAWN_AT_KEY, w.v, sizeof w.v) {}
};

// Copies the size bytes after a text's literal into out: true only when
// the text carries all of them. A message built above carries its own
// count; any other text (a script's argument) holds only the characters
// before its terminator, so a script's short form, the literal alone, has
// none and is refused without a byte past it being read.
bool MissionMessageBytes(const char* text, void* out, int size);
// The point and heading of a spawn-at message; false when the text carries
// no whole one or a value is not a usable number.
bool MissionSpawnAtRead(const char* text, VxVec* at, f32* heading);
