// The VFX script file: what the reader makes of each line, a written file
// read back to the same sequences, the writer's layout and its ".bak" copy,
// damaged files refused whole, and the tables after editable and other
// reads, in ample and in tight memory.
#include "game/fx/vfxscript.h"

#include <cmath>

#include "game/fx/vfx_testkit.h"

namespace {

using vfxtest::ConsoleLines;
using vfxtest::VfxTest;
using vfxtest::Warnings;

class VfxScriptTest : public VfxTest {};

TEST_F(VfxScriptTest, LinesBuildKeysAtTheCurrentTimeAndMatrix) {
    Type(1)->offTime = 0.0f;
    ASSERT_EQ(Read("Begin Burst\n"
                   "  Wait 0.5\n"
                   "  Move 1 2 3\n"
                   "  Flags 4\n"
                   "  Particle T001 0 0\n"
                   "  Wait 0.25\n"
                   "  SFX nosuchsound 0.5\n"
                   "  MoveTo 0 0 9\n"
                   "  Particle missing 3 700\n"
                   "  Vfx Later 7\n"
                   "  Param Heat 0.5\n"
                   "  Callback Mark 1\n"
                   "  Cutscene intro 0 0.5 0.25 0\n"
                   "End\n"
                   "Begin Later\n  VFX Burst 3\nEnd\n"),
              1);
    EXPECT_TRUE(Warnings().empty());
    VfxSequence* q = Sequence("burst");
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(q->keyCount, 5);  // Param and Callback lines wait for the game's offers
    const VfxKey* k = q->keys;
    EXPECT_EQ(k[0].kind, VFX_KEY_PARTICLE);
    EXPECT_FLOAT_EQ(k[0].time, 0.5f);
    EXPECT_EQ(k[0].item.index, 1);
    EXPECT_EQ(k[0].flags, VFX_KEY_FACE_CAMERA);
    EXPECT_EQ(k[0].valueA, 1.0f);  // shots raised to 1
    EXPECT_EQ(k[0].priority, (s32)VxParticlePriorityOfType(1));
    EXPECT_EQ(k[0].matrix.m[12], 1.0f);
    EXPECT_EQ(k[0].matrix.m[14], 3.0f);
    EXPECT_EQ(k[1].kind, VFX_KEY_SFX);
    EXPECT_FLOAT_EQ(k[1].time, 0.75f);
    EXPECT_EQ(k[1].flags, 0);  // Flags is for one key
    EXPECT_EQ(k[1].item.index, -1);
    EXPECT_STREQ(k[1].storedName, "nosuchsound");
    EXPECT_STREQ(VfxKeyItemName(&k[1]), "nosuchsound");
    EXPECT_EQ(k[2].item.index, -1);
    EXPECT_STREQ(VfxKeyItemName(&k[2]), "missing");
    EXPECT_EQ(k[2].priority, 700);
    EXPECT_EQ(k[2].matrix.m[12], 0.0f);
    EXPECT_EQ(k[2].matrix.m[14], 9.0f);
    EXPECT_EQ(k[3].kind, VFX_KEY_VFX);
    EXPECT_EQ(k[3].item.index, 7);  // "Later" comes after it in the file
    EXPECT_EQ(k[4].kind, VFX_KEY_CUTSCENE);
    EXPECT_EQ(k[4].valueA, 30.0f);
    EXPECT_EQ(k[4].alpha, 1.0f);
    EXPECT_EQ(k[4].fadeIn, 0.5f);
    EXPECT_EQ(k[4].fadeOut, 0.25f);
    EXPECT_STREQ(VfxCutsceneNameGet(k[4].cutsceneName), "intro");
    EXPECT_FLOAT_EQ(q->time, 0.76f);
    EXPECT_EQ(Sequence("later")->keys[0].item.index, 0);
    // A script is read once a run.
    EXPECT_EQ(Read("Begin Other\nWait 1\nSFX x 1\nEnd\n"), 0);
    EXPECT_EQ(VfxFind("Other"), -1);
}

TEST_F(VfxScriptTest, OfferedFunctionsAndParametersResolveByName) {
    const VfxHooks hooks = vfxtest::MarkHooks();
    VfxSetHooks(&hooks);
    ASSERT_EQ(Read("Begin A\nMove 5 5 5\nCallback mark 0.25\nCallback Other 1\nEnd\n"), 1);
    const VfxSequence* q = Sequence("A");
    ASSERT_EQ(q->keyCount, 2);
    EXPECT_EQ(q->keys[0].item.callback, &vfxtest::Mark);
    EXPECT_EQ(q->keys[0].storedName, nullptr);
    EXPECT_EQ(q->keys[0].matrix.m[12], 0.0f);  // Callback keys act at the play matrix
    EXPECT_EQ(q->keys[0].valueA, 0.25f);
    EXPECT_EQ(q->keys[1].item.callback, nullptr);
    EXPECT_STREQ(VfxKeyItemName(&q->keys[1]), "Other");
}

TEST_F(VfxScriptTest, BlocksPastTheLimitsAreSkipped) {
    std::string text = "Begin Full\n";
    for (int i = 0; i < 33; ++i) text += "WaitUntil " + std::to_string(i) + "\nSFX s" + std::to_string(i) + " 1\n";
    text += "End\nBegin FULL\nSFX again 1\nEnd\nBegin Next\nSFX n 1\nEnd\n";
    ASSERT_EQ(Read(text), 1);
    EXPECT_EQ(g_vfxState->sequenceCount, 2);  // the second "Full" block is skipped whole
    EXPECT_EQ(Sequence("Full")->keyCount, 32);
    EXPECT_STREQ(VfxKeyItemName(&Sequence("Full")->keys[31]), "s31");
    EXPECT_FLOAT_EQ(Sequence("Full")->time, 31.01f);
    EXPECT_EQ(Sequence("Next")->keyCount, 1);
}

TEST_F(VfxScriptTest, SpecialLinesTakeHandlesAndRecords) {
    ASSERT_EQ(Read("Begin S\n"
                   "Special Ring 0 0.5 0.5 0  0 3 0 90 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 2\n"
                   "Special ring 2 0 0 0.5\n"
                   "End\n"),
              1);
    const VfxSequence* q = Sequence("S");
    ASSERT_EQ(q->keyCount, 2);
    const VfxKey& a = q->keys[0];
    EXPECT_EQ(a.valueA, 1.0f);  // duration 0 and alpha 0 become 1
    EXPECT_EQ(a.alpha, 1.0f);
    ASSERT_NE(a.anim, nullptr);
    EXPECT_EQ(a.anim->scaleFrom, 1.0f);  // a scale of 0 becomes 1
    EXPECT_EQ(a.anim->scaleTo, 3.0f);
    EXPECT_EQ(a.anim->rotXTo, 90.0f);
    EXPECT_EQ(a.anim->scaleZTo, 1.0f);
    EXPECT_EQ(a.anim->animType, VFX_ANIM_DECELERATE);
    // No VFX scene: the handle is taken, empty, and the name kept to write.
    ASSERT_NE(a.item.special, nullptr);
    EXPECT_STREQ(a.storedName, "Ring");
    // An empty handle has no object name to be found by again: the second
    // line takes a handle of its own, and a record of its own.
    EXPECT_NE(q->keys[1].item.special, a.item.special);
    EXPECT_NE(q->keys[1].anim, a.anim);
    EXPECT_EQ(q->keys[1].anim->scaleFrom, 1.0f);
    EXPECT_EQ(g_vfxState->specialCount, 2);  // the empty handle names nothing to find again
    ASSERT_GE(ConsoleLines().size(), 1u);
    EXPECT_EQ(ConsoleLines()[0], "VFX: Unable to find special object <Ring>");
}

// Keys of every kind, written and read back, compared as the writer prints
// them: times, matrices and values to two decimals, turns to one, whole
// shots and rates.
TEST_F(VfxScriptTest, AWrittenScriptReadsBackToTheSameSequences) {
    const VfxHooks hooks = vfxtest::MarkHooks();
    VfxSetHooks(&hooks);
    Type(1);
    const std::string text =
        "Begin \"Two words\"\n"
        "Matrix 0 1 0 0  -1 0 0 0  0 0 1 0  1.5 -2.25 3 1\n"
        "Flags 0x44\n"
        "Particle T001 2.7 1200\n"
        "WaitUntil 0.333\n"
        "PART Sparks 3\n"
        "Sfx boom 0.75\n"
        "Vfx \"Two words\" 0\n"
        "Cutscene outro 24.5 0.1 0.2 0.3\n"
        "Special Flash 1.5 0.25 0.5 0.8 1 2 12.34 -45.67 0 0 0 0 0.1 0.2 0.3 0.4 0.5 0.6 1 1 1 1 1 1 1\n"
        "Callback Mark 0.5\n"
        "End\n"
        "Begin Empty\nEnd\n";
    ASSERT_EQ(Read(text, 1), 1);
    ASSERT_EQ(VfxScriptWrite("copy.cfg"), 1);
    const std::string written = ReadFile("copy.cfg");
    EXPECT_EQ(written.rfind("; VFX data file\r\n; ----------------\r\n;\r\n; USAGE:\r\n", 0), 0u);
    EXPECT_NE(written.find("BEGIN\t\"Two words\"\r\n"), std::string::npos);
    EXPECT_NE(written.find("\tParticle\t\"T001\"\t2\t1200\r\n"), std::string::npos);
    EXPECT_NE(written.find("\tFlags\t68\r\n"), std::string::npos);
    EXPECT_NE(written.find("\tMatrix\t\t0.00 1.00 0.00 0.00 -1.00 0.00 0.00 0.00 0.00 0.00 1.00 0.00 1.50 -2.25 "
                           "3.00 1.00 \r\n"),
              std::string::npos);
    EXPECT_NE(written.find("\tSpecial\t\"Flash\"\t1.50 0.25 0.50 0.80 1.00 2.00 12.3 -45.7 0.0 0.0 0.0 0.0 0.10 "),
              std::string::npos);
    EXPECT_NE(written.find("END\r\n\r\nBEGIN\tEmpty\r\nEND\r\n\r\n"), std::string::npos);

    std::vector<VfxSequence> before(g_vfxState->sequences, g_vfxState->sequences + g_vfxState->sequenceCount);
    std::vector<std::vector<VfxKey>> keys;
    std::vector<VfxSpecialAnim> anims;
    for (const VfxSequence& q : before) {
        keys.emplace_back(q.keys, q.keys + q.keyCount);
        for (const VfxKey& k : keys.back())
            if (k.anim) anims.push_back(*k.anim);
    }
    Restart();
    VfxSetHooks(&hooks);
    WriteFile("VFX.cfg", written);
    ASSERT_EQ(VfxScriptRead("VFX.cfg", &cursor_, end_, 0), 1);
    EXPECT_TRUE(Warnings().empty());
    ASSERT_EQ(g_vfxState->sequenceCount, (s16)before.size());
    auto near = [](f32 a, f32 b, f32 within) { return std::fabs(a - b) <= within; };
    size_t anim = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        const VfxSequence& q = g_vfxState->sequences[i];
        EXPECT_STREQ(q.name, before[i].name);
        ASSERT_EQ(q.keyCount, before[i].keyCount);
        for (int k = 0; k < q.keyCount; ++k) {
            const VfxKey& a = keys[i][k];
            const VfxKey& b = q.keys[k];
            SCOPED_TRACE(testing::Message() << q.name << " key " << k);
            EXPECT_EQ(b.kind, a.kind);
            EXPECT_EQ(b.flags, a.flags);
            EXPECT_TRUE(near(b.time, a.time, 0.005f));
            for (int m = 0; m < 16; ++m) EXPECT_TRUE(near(b.matrix.m[m], a.matrix.m[m], 0.005f)) << m;
            EXPECT_STREQ(VfxKeyItemName(&b), VfxKeyItemName(&a));
            const bool whole = a.kind == VFX_KEY_PARTICLE || a.kind == VFX_KEY_PART || a.kind == VFX_KEY_CUTSCENE;
            EXPECT_TRUE(near(b.valueA, whole ? std::trunc(a.valueA) : a.valueA, 0.005f));
            if (a.kind == VFX_KEY_CUTSCENE || a.kind == VFX_KEY_SPECIAL) {
                EXPECT_TRUE(near(b.alpha, a.alpha, 0.005f));
                EXPECT_TRUE(near(b.fadeIn, a.fadeIn, 0.005f));
                EXPECT_TRUE(near(b.fadeOut, a.fadeOut, 0.005f));
            }
            if (a.kind == VFX_KEY_PARTICLE) {
                EXPECT_EQ(b.priority, a.priority);
            }
            if (a.kind == VFX_KEY_VFX) {
                EXPECT_EQ(b.item.index, a.item.index);
            }
            if (a.kind == VFX_KEY_CALLBACK) {
                EXPECT_EQ(b.item.callback, a.item.callback);
            }
            if (!a.anim) continue;
            ASSERT_NE(b.anim, nullptr);
            const f32* x = &anims[anim++].scaleFrom;
            const f32* y = &b.anim->scaleFrom;
            for (int v = 0; v < VFX_ANIM_FLOATS; ++v)
                EXPECT_TRUE(near(y[v], x[v], v >= 2 && v < 8 ? 0.05f : 0.005f)) << v;
            EXPECT_EQ(b.anim->animType, 1);
        }
    }
}

TEST_F(VfxScriptTest, WritingKeepsTheOldFileAsBak) {
    ASSERT_EQ(Read("Begin A\nSFX a 1\nEnd\n", 1), 1);
    WriteFile("VFX.cfg.bak", "an older copy");
    ASSERT_EQ(VfxScriptWrite(nullptr), 1);  // the file last read
    EXPECT_EQ(ReadFile("VFX.cfg.bak"), "Begin A\nSFX a 1\nEnd\n");
    EXPECT_NE(ReadFile("VFX.cfg").find("BEGIN\tA\r\n\tWaitUntil\t0.00\r\n"), std::string::npos);
    EXPECT_EQ(VfxScriptWrite("no/such/folder/x.cfg"), 0);
}

// The format's own cases are read, none refused: a Begin inside a block
// starts the next sequence, the text may end (at a NUL too) inside a block,
// and number words convert as the parser converts them. An odd word gives
// one warning naming the file and its line.
TEST_F(VfxScriptTest, TheFormatsOwnCasesAreReadAsTheParserDefines) {
    const std::string nul("Begin A\nSFX a 1\n\0Begin B\nSFX b 1\nEnd\n", 37);
    const struct {
        std::string text;
        const char* sequences;  // names and key counts, as "A1 B2"
        f32 time;               // of A's last key
        int line;               // of the one warning, 0 none
    } cases[] = {
        {"Begin A\nSFX a 1\n", "A1", 0.0f, 0},
        {"Begin A\nSFX a 1\nBegin B\nSFX b 1\nSFX c 1\nEnd\n", "A1 B2", 0.0f, 0},
        {nul, "A1", 0.0f, 0},
        {"Begin\nSFX a 1\nEnd\nBegin A\nEnd\n", "1 A0", 0.0f, 0},
        {"Begin A\nWait 0.5x\nSFX a 1\nEnd\n", "A1", 0.5f, 2},
        {"Begin A\nWait 2e3\nSFX a 1\nEnd\n", "A1", 2.0f, 2},  // no exponent
        {"Begin A\n\nWaitUntil 1000000.5\nSFX a 1\nEnd\n", "A1", 1000000.5f, 0},
        {"Begin A\nParticle p ten 1\nEnd\n", "A1", 0.0f, 2},
        {"Begin A\nWait 1\nSpecial o 1 0 0 1  1 1  0 0 0 0 0 0  0 0 0 0 0 0  1 1 1 1 1 1  3junk\nEnd\n", "A1", 1.0f, 3},
        {"Begin A\nWaitUntil " + std::string(60, '9') + "\nSFX a 1\nEnd\n", "A1", 0.0f, 2},
        {"\x01\x02\x03 binary\nRIFF WAVE\n", "", 0.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Restart();
        Warnings().clear();
        ASSERT_EQ(Read(c.text), 1);
        std::string got;
        for (s16 i = 0; i < g_vfxState->sequenceCount; ++i) {
            const VfxSequence& q = g_vfxState->sequences[i];
            got += (got.empty() ? "" : " ") + std::string(q.name) + std::to_string(q.keyCount);
        }
        EXPECT_EQ(got, c.sequences);
        if (const VfxSequence* a = Sequence("A"); a && a->keyCount) {
            EXPECT_EQ(a->keys[a->keyCount - 1].time, c.time);
        }
        if (!c.line) {
            EXPECT_TRUE(Warnings().empty());
            continue;
        }
        ASSERT_EQ(Warnings().size(), 1u);
        EXPECT_NE(Warnings()[0].find("VFX.cfg line " + std::to_string(c.line)), std::string::npos) << Warnings()[0];
    }
    // A Particle line of an odd shot count still makes its key, raised to 1.
    Restart();
    ASSERT_EQ(Read("Begin A\nParticle p ten 1\nEnd\n"), 1);
    EXPECT_EQ(Sequence("A")->keys[0].valueA, 1.0f);
}

// Names are kept to 30 characters and unique as kept: a second long name
// that differs only past them is the same sequence.
TEST_F(VfxScriptTest, SequenceNamesAreUniqueAsKept) {
    const std::string a(30, 'a');
    ASSERT_EQ(Read("Begin " + a + "0123456789\nSFX x 1\nEnd\nBegin " + a + "ZZZZZZZZZZ\nSFX y 1\nEnd\n"), 1);
    ASSERT_EQ(g_vfxState->sequenceCount, 1);
    EXPECT_EQ(std::string(g_vfxState->sequences[0].name), a);
    EXPECT_EQ(g_vfxState->sequences[0].keyCount, 1);
    EXPECT_EQ(VfxSequenceCreate(std::string(a.size(), 'A').c_str()), nullptr);  // in any case
}

TEST_F(VfxScriptTest, AMissingFileLeavesNoSequences) {
    EXPECT_EQ(VfxScriptRead("nothere.cfg", &cursor_, end_, 1), 0);
    EXPECT_EQ(g_vfxState->sequences, nullptr);
    EXPECT_EQ(VfxSequenceCreate("NEW1"), nullptr);
    EXPECT_EQ(VfxPlayByName("x", &VxMtxIdentity), -1);
}

TEST_F(VfxScriptTest, OnlyAnEditableReadLeavesRoomToAdd) {
    const std::string text = "Begin A\nSFX a 1\nSpecial o 1 0 0 1\nEnd\n";
    u8* const start = cursor_;
    ASSERT_EQ(Read(text), 1);
    const size_t kept = (size_t)(cursor_ - start);
    EXPECT_LT(kept, 4 * sizeof(VfxKey) + sizeof(VfxSequence) + sizeof(VfxSpecialAnim) + 64);
    EXPECT_EQ(g_vfxFullCapacity, 0);
    EXPECT_EQ(VfxSequenceCreate("B"), nullptr);
    EXPECT_EQ(VfxKeyCreate(Sequence("A"), VFX_KEY_SFX, 0.0f), nullptr);

    Restart();
    ASSERT_EQ(Read(text, 1), 1);
    EXPECT_EQ(g_vfxFullCapacity, 1);
    VfxSequence* b = VfxSequenceCreate("B");
    ASSERT_NE(b, nullptr);
    VfxKey* k = VfxKeyCreate(b, VFX_KEY_SPECIAL, 0.5f);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->anim, &g_vfxState->anims[1]);
    EXPECT_EQ(Sequence("A")->keys[1].anim, &g_vfxState->anims[0]);
}

// The tables are carved at the top of the memory and moved down to the
// cursor: with barely room for them the moves overlap, and what is read
// must still come out whole.
TEST_F(VfxScriptTest, TightMemoryStillGivesTheSameTables) {
    std::string text;
    for (int s = 0; s < 20; ++s) {
        text += "Begin Q" + std::to_string(s) + "\n";
        for (int k = 0; k < 4; ++k)
            text += "WaitUntil " + std::to_string(k) + ".5\nSpecial o" + std::to_string(k) + " " +
                    std::to_string(s + 1) + " 0 0 1  1 " + std::to_string(k + 2) + "  0 0 0 0 0 0  0 0 0 0 0 0  1 1 1 1 1 1  1\n";
        text += "End\n";
    }
    const size_t need = VFX_MAX_SEQUENCES * sizeof(VfxSequence) + VFX_MAX_SEQUENCES * VFX_MAX_KEYS * sizeof(VfxKey) +
                        VFX_SPECIAL_ANIMS * sizeof(VfxSpecialAnim) + (2 + VFX_MAX_SEQUENCES) * 16 + 8;
    for (u32 editable = 0; editable < 2; ++editable) {
        SCOPED_TRACE(editable);
        Restart();
        end_ = cursor_ + need;
        ASSERT_EQ(Read(text, editable), 1);
        for (int s = 0; s < 20; ++s) {
            const VfxSequence* q = Sequence(("Q" + std::to_string(s)).c_str());
            ASSERT_NE(q, nullptr);
            ASSERT_EQ(q->keyCount, 4);
            for (int k = 0; k < 4; ++k) {
                EXPECT_FLOAT_EQ(q->keys[k].time, (f32)k + 0.5f);
                EXPECT_EQ(q->keys[k].valueA, (f32)(s + 1));
                ASSERT_NE(q->keys[k].anim, nullptr);
                EXPECT_EQ(q->keys[k].anim->scaleTo, (f32)(k + 2));
            }
        }
        end_ = memory_ + kArena;
    }
}

}  // namespace
