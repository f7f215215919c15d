// Writes the seeds of the vfx target into a folder: scripts laid out by the
// script writer from sequences made in memory (keys of every kind with
// turned and moved matrices, flags, a special-object animation, a sequence
// that plays another and one that plays itself; many full sequences), each
// read four ways, one script in the reader's own shorter forms (Wait, Move,
// MoveTo, keywords in any case, comments) that the writer never uses, and
// the format's cases no writer makes (blocks left open, odd number words, a
// NUL inside a block).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/fx/vfxplayer.h"
#include "game/fx/vfxscript.h"
#include "vx2api/vxcore/vxlowheap.h"

namespace {

struct Table {
    std::vector<VfxSequence> sequences;
    std::vector<std::vector<VfxKey>> keys;
    std::vector<VfxSpecialAnim> anims;
};

VfxKey Key(s8 kind, f32 time, const char* name, f32 a, f32 b = 0.0f) {
    VfxKey k{};
    k.kind = kind;
    k.time = time;
    k.matrix = VxMtxIdentity;
    k.storedName = name;
    k.valueA = a;
    k.valueB = b;
    return k;
}

void Add(Table* t, const char* name, std::vector<VfxKey> keys) {
    VfxSequence q{};
    std::snprintf(q.name, sizeof q.name, "%s", name);
    q.keyCount = (s8)keys.size();
    f32 latest = 0.0f;
    for (const VfxKey& k : keys) latest = k.time > latest ? k.time : latest;
    q.time = latest + 0.01f;
    t->sequences.push_back(q);
    t->keys.push_back(std::move(keys));
}

// The sequences' text as the writer lays it out.
std::string Written(Table* t) {
    for (size_t i = 0; i < t->sequences.size(); ++i) t->sequences[i].keys = t->keys[i].data();
    // The writer names VFX keys by their sequence: a state that holds them.
    g_vfxState->sequences = t->sequences.data();
    g_vfxState->sequenceCount = (s16)t->sequences.size();
    static std::vector<u8> out(1u << 20);
    u32 size = 0;
    const int ok = VfxScriptWriteImage(t->sequences.data(), (int)t->sequences.size(), out.data(), (u32)out.size(), &size);
    g_vfxState->sequences = nullptr;
    g_vfxState->sequenceCount = 0;
    return ok ? std::string(out.begin(), out.begin() + size) : std::string();
}

Table Kinds() {
    Table t;
    t.anims.resize(2);
    VfxSpecialAnim& a = t.anims[0];
    a = VfxSpecialAnim{1.0f, 2.5f, 0.0f, 90.0f, -45.0f, 45.0f, 0.0f, 720.0f, 0.0f, 1.0f, 0.5f, 0.5f, 0.0f, -2.0f,
                       1.0f, 1.0f, 1.0f, 3.0f, 0.5f, 1.0f, VFX_ANIM_DECELERATE};
    t.anims[1] = a;
    t.anims[1].animType = VFX_ANIM_ACCELERATE;
    Add(&t, "Spark", {Key(VFX_KEY_SFX, 0.0f, "sfx_spark", 0.5f)});
    std::vector<VfxKey> show;
    VfxKey p = Key(VFX_KEY_PARTICLE, 0.0f, "Smoke", 2.0f);
    p.priority = 30000;
    p.flags = VFX_KEY_FACE_CAMERA;
    p.matrix.m[0] = 0.0f, p.matrix.m[1] = 1.0f, p.matrix.m[4] = -1.0f, p.matrix.m[5] = 0.0f;
    p.matrix.m[13] = 1.5f;
    show.push_back(p);
    show.push_back(Key(VFX_KEY_PART, 0.1f, "GEN01", 3.0f));
    VfxKey v = Key(VFX_KEY_VFX, 0.25f, nullptr, 0.0f);
    v.item.index = 0;
    v.matrix.m[12] = -2.0f;
    show.push_back(v);
    VfxKey c = Key(VFX_KEY_CUTSCENE, 0.25f, nullptr, 24.0f);
    c.alpha = 0.75f, c.fadeIn = 0.5f, c.fadeOut = 0.25f;
    c.flags = VFX_KEY_BACKWARDS;
    c.cutsceneName = VfxCutsceneNameAdd("intro");
    show.push_back(c);
    VfxKey s = Key(VFX_KEY_SPECIAL, 0.5f, "ShockRing", 1.25f);
    s.alpha = 0.8f, s.fadeIn = 0.2f, s.fadeOut = 0.4f;
    s.flags = VFX_KEY_FACE_CAMERA_Y;
    s.anim = &t.anims[0];
    show.push_back(s);
    VfxKey s2 = s;
    s2.time = 0.75f;
    s2.flags = VFX_KEY_HIDDEN;
    s2.anim = &t.anims[1];
    show.push_back(s2);
    VfxKey bare = Key(VFX_KEY_SPECIAL, 0.8f, "Flash", 0.5f);
    bare.alpha = 1.0f;
    show.push_back(bare);
    show.push_back(Key(VFX_KEY_PARAM, 1.0f, "Heat", 0.5f));
    show.push_back(Key(VFX_KEY_CALLBACK, 1.0f, "Mark", 1.0f));
    Add(&t, "Show", show);
    VfxKey again = Key(VFX_KEY_VFX, 0.3f, nullptr, 0.0f);
    again.item.index = 2;
    Add(&t, "Loop", {Key(VFX_KEY_SFX, 0.0f, "sfx_loop", 1.0f), again});
    Add(&t, "Two words, and more", {Key(VFX_KEY_SFX, 0.0f, "x", 1.0f)});
    return t;
}

Table Many() {
    Table t;
    for (int s = 0; s < 10; ++s) {
        std::vector<VfxKey> keys;
        for (int k = 0; k < VFX_MAX_KEYS; ++k) {
            VfxKey key = Key(k & 1 ? VFX_KEY_SFX : VFX_KEY_PARTICLE, 0.05f * (f32)k, k & 1 ? "sfx" : "Smoke", 1.0f);
            key.priority = 100 * k;
            key.matrix.m[12] = (f32)s;
            keys.push_back(key);
        }
        Add(&t, ("Q" + std::to_string(s)).c_str(), keys);
    }
    return t;
}

const char kReaderForms[] =
    "; the reader's own forms\n"
    "begin Burst\n"
    "  wait 0.5\n"
    "  move 1, 2, 3\n"
    "  FLAGS $04\n"
    "  particle Smoke 0 0   ; default shots and priority\n"
    "  Wait 0.25\n"
    "  MoveTo 0 0 9\n"
    "  sfx boom 0.5\n"
    "  vfx Later 1\n"
    "  param Heat 0.5\n"
    "  callback Mark 1\n"
    "  cutscene intro 0 0.5 0.25 0\n"
    "  special Ring 1 0.1 0.1 1 1 2\n"
    "  Unknown words are skipped\n"
    "end\n"
    "Begin Later\n  WaitUntil 2\n  PART GEN01 2\nEnd\n"
    "Begin Burst\n  SFX skipped 1\nEnd\n";

// The format's cases the writer never makes: a block without its End before
// the next Begin, number words the parser takes by their leading number
// (no exponent, letters after the digits), and a NUL that ends the text
// inside a block.
const char kOpenBlocks[] =
    "Begin Open\n  SFX a 1\n"
    "Begin Next\n  Wait 2e3\n  Particle Smoke 3x 0\n  Move 1.5.5 0 0\n  SFX b 1\nEnd\n"
    "Begin Last\n  SFX c 1\n";
const std::string kNulInBlock("Begin Cut\n  SFX a 1\n\0Begin Lost\nEnd\n", 36);

bool Write(const std::string& path, u8 mode, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fputc(mode, f) != EOF && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok && !text.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vfx_seeds OUT_FOLDER\n");
        return 2;
    }
    const std::string out = argv[1];
    const size_t bytes = 1u << 20;
    u8* memory = static_cast<u8*>(VxLowHeapAlloc(bytes));
    u8* cursor = memory;
    VfxInit(&cursor, memory + bytes, 0, 2048, 0);
    Table kinds = Kinds(), many = Many();
    const std::string a = Written(&kinds), b = Written(&many);
    int ok = 1;
    for (u8 mode = 0; mode < 4; ++mode) {
        ok &= Write(out + "/seed-kinds-" + std::to_string(mode), mode, a);
        ok &= Write(out + "/seed-reader-forms-" + std::to_string(mode), mode, kReaderForms);
    }
    ok &= Write(out + "/seed-open-blocks-0", 0, kOpenBlocks);
    ok &= Write(out + "/seed-nul-in-block-1", 1, kNulInBlock);
    ok &= Write(out + "/seed-many-1", 1, b);
    ok &= Write(out + "/seed-many-0", 0, b);
    VfxForget();
    VxLowHeapFree(memory);
    return ok ? 0 : 1;
}
