// missionmessage: binary module messages.
//
// A module's message is its text: an '@' literal, then, for the binary
// ones, raw bytes. Those bytes may take any value, zero included, so the
// text alone does not say how long it is; and a script can write the
// literal of such a message with nothing after it, which the script
// pre-pass stores as five characters and a terminator. So a reader never
// takes the bytes on trust: a message a module builds here is known (the
// messages in flight form a chain on the sending thread, innermost first,
// since handling one may send another), and any other text counts only the
// characters before its terminator.
#include "game/missions/base/missionmessage.h"

#include <cstring>

namespace {

thread_local const MissionBinaryMessage* g_inFlight = nullptr;

// A value a spawn can use: a number, and not one past any level's extent.
bool Usable(f32 v) { return v == v && v <= 1e9f && v >= -1e9f; }

}  // namespace

MissionBinaryMessage::MissionBinaryMessage(u32 hash, const void* bytes, int size) {
    size_ = size < 0 ? 0 : size > MISSION_MESSAGE_BYTES_MAX ? MISSION_MESSAGE_BYTES_MAX : size;
    std::memset(text_, 0, sizeof text_);
    AtLiteralWrite(text_, hash);
    if (bytes && size_) std::memcpy(text_ + NAME_LITERAL_SIZE, bytes, (size_t)size_);
    outer_ = g_inFlight;
    g_inFlight = this;
}

MissionBinaryMessage::~MissionBinaryMessage() {
    // Messages live on the stack and end innermost first.
    if (g_inFlight == this) g_inFlight = outer_;
}

bool MissionMessageBytes(const char* text, void* out, int size) {
    if (!text || !out || size <= 0 || text[0] != NAME_LITERAL_MARK) return false;
    for (const MissionBinaryMessage* m = g_inFlight; m; m = m->outer_)
        if (m->text_ == text) {
            if (m->size_ < size) return false;
            std::memcpy(out, text + NAME_LITERAL_SIZE, (size_t)size);
            return true;
        }
    // Not one of ours: only what stands before the terminator is there.
    const char* bytes = text + NAME_LITERAL_SIZE;
    for (int i = 0; i < size; ++i)
        if (!bytes[i]) return false;
    std::memcpy(out, bytes, (size_t)size);
    return true;
}

bool MissionSpawnAtRead(const char* text, VxVec* at, f32* heading) {
    f32 v[4];
    if (!MissionMessageBytes(text, v, sizeof v)) return false;
    for (f32 f : v)
        if (!Usable(f)) return false;
    if (at) *at = VxVec{v[0], v[1], v[2]};
    if (heading) *heading = v[3];
    return true;
}
