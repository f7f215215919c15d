#include "game/shell/initree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/shell/config_testkit.h"
#include "game/shell/initreewriter.h"

namespace {

// A tree as one line: B name[@tag] for a section, name=value for values
// (strings quoted), E for a section's end and T for the tree's end.
std::string Describe(const IniTree* tree) {
    if (!tree) return "none";
    std::string out;
    const IniNode* n = IniTreeFirstNode(tree);
    for (u32 i = 0; i < IniTreeNodeCount(tree); ++i, ++n) {
        if (!out.empty()) out += " ";
        char buf[96];
        switch (n->kind) {
        case INI_KIND_BEGIN:
            out += std::string("B ") + IniTreeNodeName(tree, n);
            if (n->tag) {
                std::snprintf(buf, sizeof buf, "@%x", n->tag);
                out += buf;
            }
            break;
        case INI_KIND_FLOAT:
            std::snprintf(buf, sizeof buf, "%s=%g", IniTreeNodeName(tree, n), IniNodeFloat(n));
            out += buf;
            break;
        case INI_KIND_STRING:
            out += std::string(IniTreeNodeName(tree, n)) + "=\"" + IniTreeString(tree, n->value) + "\"";
            break;
        case INI_KIND_END: out += n->value ? "E" : "T"; break;
        default: out += "?";
        }
    }
    return out;
}

class IniTreeTest : public configtest::ConfigTest {
protected:
    // Builds the tree of a text in a buffer of its own.
    IniTree* Build(const std::string& text, bool atTop = false, size_t room = 1u << 18) {
        buffer_.assign(room, 0xCD);
        cursor_ = buffer_.data();
        return IniTreeFromText(text.data(), (u32)text.size(), &cursor_, buffer_.data() + buffer_.size(), atTop);
    }
    std::vector<u8> buffer_;
    u8* cursor_ = nullptr;
};

TEST_F(IniTreeTest, TextsReadAsTheFormatSays) {
    const struct {
        const char* text;
        const char* tree;
    } cases[] = {
        {"a = 1.25", "a=1.25 T"},
        {"a = -.5 b = 7. c = .25 d = 12", "a=-0.5 b=7 c=0.25 d=12 T"},
        // No exponent: the letters after the number start a new statement.
        {"v = 1e3 w = 2", "v=1 e3=2 T"},
        // A comma goes with the byte after it.
        {"a = 1, b = 2", "a=1 b=2 T"},
        {"a = 1,b = 2", "a=1 T"},
        {"# a comment, a = 1\nb = 2 # to the end\nc = 3", "b=2 c=3 T"},
        {"s = \"two words\" t = \"\"", "s=\"two words\" t=\"\" T"},
        {"s = \"runs to the end", "s=\"runs to the end\" T"},
        {"} } a = 1 }", "a=1 T"},
        {"Sec @12 { x = 1 }", "B Sec@c x=1 E T"},
        {"Sec @ab { }", "B Sec@61625f5f E T"},
        {"Sec @abcdef { }", "B Sec@63646566 E T"},
        {"Sec @4294967297 { }", "B Sec@1 E T"},
        {"Outer { Inner { x = 1 } y = \"z\" }", "B Outer B Inner x=1 E y=\"z\" E T"},
        {"Open { x = 1", "B Open x=1 T"},
        // Tokens that do not fit the statement are passed over.
        {"a b = 1 = 2 c { } = d", "a=1 B c E T"},
        {"name = { 5", "name=5 T"},
        {"x\x80\xff= 3", "x=3 T"},
        {"_id9 = 1 9z = 2", "_id9=1 z=2 T"},
        {"", "T"},
    };
    for (const auto& c : cases) EXPECT_EQ(Describe(Build(c.text)), c.tree) << c.text;
    IniTree* t = Build("neg = -");
    const IniNode* n = IniTreeFirstNode(t);
    ASSERT_EQ(n->kind, INI_KIND_FLOAT);
    EXPECT_EQ(IniNodeFloat(n), 0.0f);
    EXPECT_TRUE(std::signbit(IniNodeFloat(n)));
}

TEST_F(IniTreeTest, StringsAreSharedAndSectionsSkippedWhole) {
    IniTree* t = Build("Trigger { Name = \"Trigger\" Inner { Type = 1 } Type = 2 }\nTrigger = 5\nOpen { Child { Type = 3");
    ASSERT_NE(t, nullptr);
    const IniNode* first = IniTreeFirstNode(t);
    EXPECT_EQ(first->name, first[1].value);  // "Trigger" stored once
    IniTreeReader r;
    IniTreeInit(&r);
    r.tree = t;
    ASSERT_TRUE(IniTreeNextSection(&r, "trigger"));
    EXPECT_EQ(IniTreeGetInt(&r, "TYPE"), 2);  // the child section's key is not its own
    EXPECT_STREQ(IniTreeGetString(&r, "name"), "Trigger");
    EXPECT_STREQ(IniTreeGetString(&r, "Type"), "");  // wrong kind reads as absent
    EXPECT_EQ(IniTreeGetFloat(&r, "Name"), 0.0f);
    EXPECT_EQ(IniTreeKeyType(&r, "Inner"), (s32)INI_KIND_BEGIN);
    EXPECT_EQ(IniTreeKeyType(&r, "missing"), -1);
    // A value node of the name is found like a section.
    ASSERT_TRUE(IniTreeNextSection(&r, "Trigger"));
    EXPECT_EQ(r.current->kind, INI_KIND_FLOAT);
    EXPECT_FALSE(IniTreeNextSection(&r, "Trigger"));
    EXPECT_EQ(r.current, nullptr);
    // A child left open runs to the end: its keys are not its parent's.
    ASSERT_TRUE(IniTreeNextSection(&r, "Open"));
    EXPECT_EQ(IniTreeKeyType(&r, "Type"), -1);
    ASSERT_TRUE(IniTreeNextSection(&r, "Child"));
    EXPECT_EQ(IniTreeGetInt(&r, "Type"), 3);
}

TEST_F(IniTreeTest, PlacedAtTheTopOrOverTheText) {
    IniTree* top = Build("a = 1", true);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(cursor_, buffer_.data());
    u8* end = buffer_.data() + buffer_.size();
    EXPECT_LE((u8*)top + top->totalSize, end);
    EXPECT_GT((u8*)top + top->totalSize, end - 4);
    EXPECT_EQ(top->bucketOffset, 0u);
    EXPECT_EQ(top->stringOffset, 16u);
    EXPECT_EQ(Describe(top), "a=1 T");
    IniTree* here = Build("Sec { a = \"x\" }");
    ASSERT_NE(here, nullptr);
    EXPECT_EQ((u8*)here, buffer_.data());
    EXPECT_EQ(cursor_, buffer_.data() + ((here->totalSize + 3) & ~3u));
    // The tree holds offsets only: a copy reads the same.
    std::vector<u8> copy((u8*)here, (u8*)here + here->totalSize + 16);
    EXPECT_EQ(Describe(reinterpret_cast<IniTree*>(copy.data())), "B Sec a=\"x\" E T");
}

TEST_F(IniTreeTest, LimitsGiveNoTree) {
    // Distinct strings beyond the 64 KB area.
    IniTextWriter w;
    for (int i = 0; i < 5000; ++i) w.Value("k", std::string("value_number_") + std::to_string(i));
    EXPECT_EQ(Build(w.Text(), false, 1u << 20), nullptr);
    EXPECT_NE(AllWarnings().find("64 KB"), std::string::npos) << AllWarnings();
    // The same strings again and again fit.
    IniTextWriter same;
    for (int i = 0; i < 5000; ++i) same.Value("k", "value");
    EXPECT_NE(Build(same.Text(), false, 1u << 20), nullptr);
    // Room for the build area but not for the nodes.
    shelltest::g_warnings.clear();
    EXPECT_EQ(Build(same.Text(), false, INI_BUILD_HEADROOM + 64), nullptr);
    EXPECT_NE(AllWarnings().find("nodes"), std::string::npos) << AllWarnings();
    EXPECT_EQ(Build("a = 1", false, 4096), nullptr);  // no build area at all
}

TEST_F(IniTreeTest, LoadedFromTheDataFolder) {
    IniTextWriter w;
    w.Comment("written by the test").BeginTagged("Placement", "12").Value("TagString", "spot").Value("PosX", 1.5f).End();
    std::filesystem::create_directories(dir_ + "/levels/x");
    OsPathCacheFlush();
    ASSERT_EQ(w.Save("levels\\x\\Placements"), 1);
    u8* cursor = g_heapCursor;
    IniTreeReader r;
    ASSERT_TRUE(IniTreeOpen(&r, "levels\\x\\Placements", &cursor, g_mainHeapEnd));
    EXPECT_EQ(cursor, g_heapCursor);
    EXPECT_EQ(Describe(r.tree), "B Placement@c TagString=\"spot\" PosX=1.5 E T");
    IniTree* low = IniTreeLoad("levels\\x\\Placements", &cursor, g_mainHeapEnd, false);
    ASSERT_NE(low, nullptr);
    EXPECT_EQ((u8*)low, g_heapCursor);
    EXPECT_GT(cursor, g_heapCursor);
    EXPECT_FALSE(IniTreeOpen(&r, "levels\\x\\Missing", &cursor, g_mainHeapEnd));
    EXPECT_EQ(r.tree, nullptr);
    // A text that fills the memory leaves no room for its tree.
    u8* tight = g_mainHeapEnd - 8;
    EXPECT_EQ(IniTreeLoad("levels\\x\\Placements", &tight, g_mainHeapEnd, true), nullptr);
    EXPECT_EQ(Warnings(), 0u) << AllWarnings();
}

TEST_F(IniTreeTest, WrittenNumbersReadBackExactly) {
    const f32 values[] = {0.0f, 1.0f, -2.5f, 0.1f, 1234.5678f, -0.000123f, 3.0e7f, 1.0f / 3.0f, 65535.0f};
    IniTextWriter w;
    for (f32 v : values) w.Value("v", v);
    IniTree* t = Build(w.Text());
    ASSERT_NE(t, nullptr);
    const IniNode* n = IniTreeFirstNode(t);
    for (f32 v : values) {
        EXPECT_EQ(IniNodeFloat(n), v) << IniTextWriter::Number(v);
        ++n;
    }
}

}  // namespace
