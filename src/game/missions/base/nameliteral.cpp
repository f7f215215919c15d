// nameliteral: the compact literal that stands for a pre-hashed script word.
//
// Every comparison of mission code is made on 32-bit name hashes. A script
// word written with a leading '#' is hashed once, when the level's scripts
// load (manager/scriptprepass.cpp), and kept as '@' and the hash's four
// bytes, low byte first. The bytes may take any value, zero included, so a
// literal is not a zero-terminated string in its first five bytes: code that
// reads a value after a key starts at offset 5.
#include "game/missions/base/nameliteral.h"

#include "game/shell/namehash.h"

u32 HashFromAtLiteral(const char* text) {
    if (!text || text[0] != NAME_LITERAL_MARK) return 0;
    const u8* b = reinterpret_cast<const u8*>(text) + 1;
    const u32 low = (u32)b[0] | ((u32)b[1] << 8);
    const u32 high = (u32)b[2] | ((u32)b[3] << 8);
    return low | (high << 16);
}

void AtLiteralWrite(char* out, u32 hash) {
    out[0] = NAME_LITERAL_MARK;
    for (int i = 0; i < 4; ++i) out[1 + i] = (char)(u8)(hash >> (8 * i));
}

// Many words of the mission vocabulary are known to the game only by their
// hash, so a script may write such a word as its hash: "0x" and exactly
// eight hexadecimal digits stand for that number.
u32 ScriptWordHash(const char* word) {
    if (word && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        u32 h = 0;
        int i = 2;
        for (; i < 10; ++i) {
            const char c = word[i];
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) break;
            h = (h << 4) | (u32)d;
        }
        if (i == 10 && word[10] == 0) return h;
    }
    return NameHash(word);
}

u32 MissionWordHash(const char* word) {
    if (word && word[0] == NAME_LITERAL_MARK) return HashFromAtLiteral(word);
    return ScriptWordHash(word);
}
