// namehash: the game's name hash.
#include "game/shell/namehash.h"

namespace {

constexpr u32 kSeed = 5381;
constexpr u32 kMultiplier = 79;

u32 Step(u32 h, const char* text, int n) {
    for (int i = 0; i < n; ++i) {
        // The sign extension is part of the hash: byte 0xE9 adds -23 modulo 2^32, not 233, so an
        // unsigned read would change the result for non-ASCII text.
        s32 c = (s8)text[i];
        if (c >= 'a' && c <= 'z') c -= 32;
        h = h * kMultiplier + (u32)c;
    }
    return h;
}

int Length(const char* text) {
    int n = 0;
    while (text[n]) ++n;
    return n;
}

}  // namespace

u32 NameHash(const char* text) {
    if (!text) text = "";
    int n = Length(text);
    if (n > NAME_HASH_CHARS) n = NAME_HASH_CHARS;
    u32 h = Step(kSeed, text, n);
    // An empty name is padded to 4 and a five-letter one to 8; a length already on a step gets no
    // blanks.
    int padded = n <= 4 ? 4 : n <= 8 ? 8 : n <= 12 ? 12 : n <= 16 ? 16 : n <= 24 ? 24 : 32;
    for (int i = n; i < padded; ++i) h = h * kMultiplier + ' ';
    return h;
}

u32 NameHashPlain(const char* text) {
    if (!text) text = "";
    return Step(kSeed, text, Length(text));
}
