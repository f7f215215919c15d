// The section stream: lengths, strings, nesting, and the refusals of a read
// that does not fit its bytes.
#include "game/editors/editorstream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<u8> Written(void (*write)(EditorStream*)) {
    std::vector<u8> buffer(1024);
    EditorStream s(EDITOR_STREAM_WRITE, buffer.data(), (u32)buffer.size());
    write(&s);
    EXPECT_FALSE(s.Failed());
    buffer.resize(s.Written());
    return buffer;
}

s32 Word(const std::vector<u8>& b, size_t at) {
    s32 v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

TEST(EditorStreamTest, ASectionCountsItsLengthWordNameAndPayload) {
    const std::vector<u8> empty = Written([](EditorStream* s) {
        s->OpenSection("A");
        s->CloseSection();
    });
    ASSERT_EQ(empty.size(), 10u);  // 4 + 4 + 2
    EXPECT_EQ(Word(empty, 0), 10);
    EXPECT_EQ(Word(empty, 4), 2);  // "A" and its zero

    const std::vector<u8> nested = Written([](EditorStream* s) {
        s->OpenSection("Outer");
        s32 v = 7;
        s->Transfer(&v, 4, 1);
        s->OpenSection("In");
        s->CloseSection();
        s->CloseSection();
    });
    EXPECT_EQ(Word(nested, 0), (s32)nested.size());
    EXPECT_EQ(Word(nested, 4 + 4 + 6 + 4), 4 + 4 + 3);  // the inner section after the word

    // Read back: a section of another name stays unread; a known one opens,
    // and closing it passes over what was left.
    std::vector<u8> bytes = nested;
    EditorStream r(EDITOR_STREAM_READ, bytes.data(), (u32)bytes.size());
    EXPECT_EQ(r.OpenSection("Other"), 0);
    EXPECT_FALSE(r.Failed());
    ASSERT_EQ(r.OpenSection("OUTER"), 1);
    s32 v = 0;
    r.Transfer(&v, 4, 1);
    EXPECT_EQ(v, 7);
    r.CloseSection();
    EXPECT_FALSE(r.Failed());
    EXPECT_EQ(r.MoreInSection(), 0);
}

TEST(EditorStreamTest, StringsCountTheirZeroAndAreCutToTheRoomRead) {
    const std::vector<u8> b = Written([](EditorStream* s) {
        s->TransferString(const_cast<char*>("lantern"), 0);
        s->TransferString(nullptr, 0);
    });
    EXPECT_EQ(Word(b, 0), 8);
    std::vector<u8> bytes = b;
    EditorStream r(EDITOR_STREAM_READ, bytes.data(), (u32)bytes.size());
    char small[4];
    ASSERT_TRUE(r.TransferString(small, (s32)sizeof small));
    EXPECT_STREQ(small, "lan");
    char missing[16];
    ASSERT_TRUE(r.TransferString(missing, (s32)sizeof missing));
    EXPECT_STREQ(missing, "(NULL)");
    EXPECT_FALSE(r.Failed());
}

TEST(EditorStreamTest, ReadsThatDoNotFitFailTheStreamForGood) {
    struct Case {
        const char* what;
        std::vector<u8> bytes;
    };
    auto word = [](std::vector<u8>& b, s32 v) {
        const u8* p = reinterpret_cast<const u8*>(&v);
        b.insert(b.end(), p, p + 4);
    };
    std::vector<Case> cases;
    {
        std::vector<u8> b;
        word(b, 5);  // shorter than its own word and name
        cases.push_back({"length below a section's least", b});
    }
    {
        std::vector<u8> b;
        word(b, 400);  // longer than the bytes
        word(b, 2);
        b.push_back('A');
        b.push_back(0);
        cases.push_back({"length past the bytes", b});
    }
    {
        std::vector<u8> b;
        word(b, 12);
        word(b, 9);  // the name runs out of the section
        b.push_back('A');
        b.push_back(0);
        b.push_back(0);
        b.push_back(0);
        cases.push_back({"name past its section", b});
    }
    {
        std::vector<u8> b;
        word(b, 10);
        word(b, 2);
        b.push_back('A');
        b.push_back('B');  // no terminator
        cases.push_back({"unterminated name", b});
    }
    for (Case& c : cases) {
        EditorStream r(EDITOR_STREAM_READ, c.bytes.data(), (u32)c.bytes.size());
        r.OpenSection("A");
        EXPECT_TRUE(r.Failed()) << c.what;
        s32 v = 99;
        EXPECT_EQ(r.Transfer(&v, 4, 1), 0) << c.what;
        EXPECT_EQ(v, 0) << c.what;  // a failed stream reads zeros
    }
    // A read past the open section's end fails even with bytes behind it.
    std::vector<u8> b = Written([](EditorStream* s) {
        s->OpenSection("A");
        s->CloseSection();
        s32 v = 1;
        s->Transfer(&v, 4, 1);
    });
    EditorStream r(EDITOR_STREAM_READ, b.data(), (u32)b.size());
    ASSERT_EQ(r.OpenSection("A"), 1);
    s32 v;
    EXPECT_EQ(r.Transfer(&v, 4, 1), 0);
    EXPECT_TRUE(r.Failed());
    // Nine sections open at once are refused, writing as reading.
    std::vector<u8> deep(512);
    EditorStream w(EDITOR_STREAM_WRITE, deep.data(), (u32)deep.size());
    for (int i = 0; i < kEditorStreamSections; ++i) EXPECT_EQ(w.OpenSection("S"), 1);
    EXPECT_EQ(w.OpenSection("S"), 0);
    EXPECT_TRUE(w.Failed());
    // A full buffer fails the write.
    std::vector<u8> tiny(6);
    EditorStream full(EDITOR_STREAM_WRITE, tiny.data(), (u32)tiny.size());
    full.OpenSection("Long name");
    EXPECT_TRUE(full.Failed());
}

}  // namespace
