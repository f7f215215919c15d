/*
 * Pins down the results of the 8-bit and 16-bit string helpers on ordinary input and at their
 * edges: null pointers, empty strings, zero counts, cut copies and bytes above 0x7F. The tests
 * share no state; each works on its own buffers and checks return values as well as the contents
 * left behind. Within a test the order can matter, because a later call may append to or overwrite
 * what an earlier one left in the buffer.
 */
#include "vx2api/vxcore/vxstr.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(VxStrCompare, FoldingAndSignedBytes) {
    struct Case { const char* a; const char* b; int icmp; int cmp; };
    const Case cases[] = {
        {"\xE9", "\xC9", 0, 1},     // e-acute folds to E-acute
        {"\xFF", "\xDF", 0, 1},
        {"a", "\xE9", 1, 1},        // signed: 0xE9 is negative
        {"Level", "LEVEL", 0, 1},
        {"abc", "abd", -1, -1},
        {"ab", "abc", -1, -1},
        {"", "", 0, 0},
        {nullptr, "x", -1, -1},
        {"x", nullptr, 1, 1},
        {nullptr, nullptr, -1, -1}, // the first pointer is tested first
    };
    // Each pair goes through both comparisons. For 0xE9 against 0xC9 folding makes them equal,
    // while the plain compare sees -23 against -55 and gives 1.
    for (const Case& c : cases) {
        EXPECT_EQ(VxStrICmp(c.a, c.b), c.icmp) << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
        EXPECT_EQ(VxStrCmp(c.a, c.b), c.cmp) << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
    }
}

TEST(VxStrCompare, CountedForms) {
    // With the count taken from the second string only "ab" is compared. Taken from the first, the
    // third position sets 'c' against the terminator and gives 1.
    EXPECT_EQ(VxStrNCmp("abc", "ab", VX_STRN_SECOND), 0);
    EXPECT_EQ(VxStrNCmp("abc", "ab", VX_STRN_FIRST), 1);
    EXPECT_EQ(VxStrNCmp("abc", "xyz", 0), 0);
    EXPECT_EQ(VxStrNICmp("ENDCREATURE", "endcre", 6), 0);
    EXPECT_EQ(VxStrNICmp("ENDCREATURE", "endcrx", 6), -1);
    const VxWChar a[] = {'a', 0xE9, 0};
    const VxWChar b[] = {'A', 0xC9, 0};
    // The low byte of 0x100 is zero, so a compare that narrowed its units to 8 bits would get the
    // opposite sign.
    const VxWChar c[] = {'A', 0x100, 0};
    EXPECT_EQ(VxWStrICmp(a, b), 0);
    EXPECT_EQ(VxWStrICmp(b, c), -1);  // unsigned units
}

TEST(VxStrCopy, CopyJoinAndLimits) {
    char buf[16];
    // The limit includes the terminator: 1 leaves room for nothing else, and 4 stores "hel" and
    // returns 3.
    EXPECT_EQ(VxStrNCpy(buf, "hello", 1), 0);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(VxStrNCpy(buf, "hello", 4), 3);
    EXPECT_STREQ(buf, "hel");
    EXPECT_EQ(VxStrCpy(buf, nullptr), 0);
    EXPECT_STREQ(buf, "");
    VxStrCpy(buf, "ab");
    char* end = VxStrCat(buf, "cd");
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(end, buf + 5);  // one past the copied terminator
    // Appending null returns the address of the existing terminator, not one past it as a real
    // append does.
    EXPECT_EQ(VxStrCat(buf, nullptr), buf + 4);
    // The two characters land in buf[4] and buf[5]. The test writes buf[6] itself, so it does not
    // count on a cut append ending the string.
    EXPECT_EQ(VxStrCatN(buf, "xyz", 2), 2);
    buf[6] = 0;
    EXPECT_STREQ(buf, "abcdxy");
    // Here the terminator fits within the count and is included in the result: 'z' and the zero
    // make 2.
    EXPECT_EQ(VxStrCatN(buf, "z", 5), 2);
    EXPECT_STREQ(buf, "abcdxyz");
    VxWChar w[8];
    EXPECT_EQ(VxStrToWStr(w, "\xE9z"), 2);
    EXPECT_EQ(w[0], 0xE9);  // widened unsigned
    VxWChar w2[8];
    EXPECT_EQ(VxWStrCpy(w2, w), 2);
    EXPECT_EQ(VxWStrLen(w2), 2);
}

TEST(VxStrSearch, FindersAndMeasures) {
    const char* s = "a\\b\\c";
    EXPECT_EQ(VxStrChr(s, '\\'), s + 1);
    EXPECT_EQ(VxStrChr("", 'a'), nullptr);
    EXPECT_EQ(VxStrRChr(s, '\\'), s + 3);
    // Searching for zero finds the terminator, at index 5 of this five-character string.
    EXPECT_EQ(VxStrRChr(s, 0), s + 5);
    EXPECT_EQ(VxStrRChr(s, 'q'), nullptr);
    EXPECT_EQ(VxStrStr("", ""), nullptr);
    EXPECT_EQ(VxStrStr(s, ""), s);
    EXPECT_EQ(VxStrStr("foobar", "Bar"), nullptr);
    const char* fb = "foobar";
    EXPECT_EQ(VxStrIStr(fb, "BAR"), fb + 3);
    EXPECT_EQ(VxStrIStr(fb, "barx"), nullptr);
    int bytes = 0;
    // The characters take 1, 2, 3 and 1 bytes, so four characters span 7 bytes; character 2 starts
    // at 1 + 2 = 3 and character 3 at 6.
    EXPECT_EQ(VxUtf8Length("a\xC3\xA9\xE2\x80\x94z", &bytes), 4);
    EXPECT_EQ(bytes, 7);
    EXPECT_EQ(VxUtf8Offset("a\xC3\xA9\xE2\x80\x94z", 2), 3);
    EXPECT_EQ(VxUtf8Offset("a\xC3\xA9\xE2\x80\x94z", 3), 6);
    EXPECT_EQ(VxUtf8Offset("", 3), 0);
    EXPECT_EQ(VxIsIdentChar('_'), 1);
    EXPECT_EQ(VxIsIdentChar('-'), 0);
}

TEST(VxStrCase, UpperLowerAndReplace) {
    char buf[64];
    EXPECT_STREQ(VxStrUpr(buf, "ab\xE9z"), "AB\xC9Z");
    EXPECT_STREQ(VxStrLwr(buf, "AB\xC9Z"), "ab\xE9z");
    VxStrCpy(buf, "MiXeD");
    EXPECT_STREQ(VxStrLwrInPlace(buf), "mixed");
    EXPECT_STREQ(VxStrIReplace(buf, "music\\$LANG\\track.wav", "$lang", "fr"), "music\\fr\\track.wav");
    EXPECT_STREQ(VxStrIReplace(buf, "aXaxa", "x", nullptr), "aaa");
    // Matches are taken from the left without overlap: the first two letters become "b" and the
    // third is copied.
    EXPECT_STREQ(VxStrIReplace(buf, "aaa", "aa", "b"), "ba");
    EXPECT_STREQ(VxStrIReplace(buf, "", "a", "b"), "");
    EXPECT_STREQ(VxStrIReplace(buf, "abc", "", "z"), "abc");
}

TEST(VxStrNumbers, ParsersAndFormatter) {
    EXPECT_EQ(VxHexToI("1f"), 31u);
    // One bad digit voids the whole hex number, whereas VxAtoI below keeps the digits read before
    // the 'x'.
    EXPECT_EQ(VxHexToI("1g"), 0u);
    EXPECT_EQ(VxHexToI("FFFFFFFF"), 0xFFFFFFFFu);
    EXPECT_EQ(VxAtoI("+5"), 0);
    EXPECT_EQ(VxAtoI("-12x"), -12);
    EXPECT_EQ(VxAtoI(" 5"), 0);
    EXPECT_DOUBLE_EQ(VxAtoF("3.25"), 3.25);
    EXPECT_DOUBLE_EQ(VxAtoF(".5"), 0.5);
    // Exponents are not read; parsing stops at the 'e'.
    EXPECT_DOUBLE_EQ(VxAtoF("-2.5e3"), -2.5);
    char buf[40];
    EXPECT_STREQ(VxIToA(-305, buf, 10), "-305");
    EXPECT_STREQ(VxIToA(0, buf, 10), "0");
    // The lowest int has no positive counterpart, so a formatter that simply negates its input
    // would overflow here.
    EXPECT_STREQ(VxIToA(-2147483647 - 1, buf, 10), "-2147483648");
    EXPECT_STREQ(VxIToA(5, buf, 2), "101");
}

TEST(VxStrEncodings, AnsiUtf8AndDecoding) {
    char out[16];
    const VxWChar w[] = {0x2019, 0x20AC, 'A', 0xE9, 0};
    VxWStrToAnsi(out, w);
    EXPECT_EQ((u8)out[0], 146);
    EXPECT_EQ(out[1], '?');
    EXPECT_EQ(out[2], 'A');
    EXPECT_EQ((u8)out[3], 0xE9);
    EXPECT_EQ(out[4], 0);

    const VxWChar w2[] = {'a', 0xE9, 0x2014, 0};
    VxWStrToUtf8(out, w2);
    EXPECT_STREQ(out, "a\xC3\xA9\xE2\x80\x94");

    // A preset value shows whether the decoder wrote to c; malformed input must leave it alone yet
    // still advance the pointer.
    VxWChar c = 0x1234;
    const char* dash = "\xE2\x80\x94";
    EXPECT_EQ(VxUtf8DecodeChar(&c, dash), dash + 3);
    EXPECT_EQ(c, 0x2014);
    c = 0x1234;
    const char* lone = "\x80";
    EXPECT_EQ(VxUtf8DecodeChar(&c, lone), lone + 1);
    EXPECT_EQ(c, 0x1234);
    const char* cut = "\xE2";  // cut short: stops at the terminator
    EXPECT_EQ(VxUtf8DecodeChar(&c, cut), cut + 1);
    EXPECT_EQ(c, 0x1234);
}

}  // namespace
