// String routines.
//
// Every module compares names, keywords and file names through these, so the
// folding rule decides what matches in all data files: a to z and the bytes
// 0xE0..0xFF fold to upper case by losing 0x20, and folded characters compare
// as signed bytes. 16-bit text folds the same range and compares unsigned.
// UTF-8 here is one to three bytes: nothing above U+FFFF is used.
#include "vx2api/vxcore/vxstr.h"

namespace {

const char kEmpty[1] = {0};
// Lets the loops below run on a null source without a test of their own: they meet the terminator
// at once.
inline const char* OrEmpty(const char* s) { return s ? s : kEmpty; }

// Takes the whole code unit, so values above 0xFF pass unchanged; 0xE9 becomes 0xC9.
inline u32 WFold(u32 c) {
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFF)) return c - 0x20;
    return c;
}

inline int Sign(int d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

// Compares at most n characters and gives -1, 0 or 1. The null tests come first, so a null a
// yields -1 even against a null b: two nulls are not equal. As bytes are signed, 0xE9 folds to
// 0xC9, which is -55 and sorts before 'A'.
template <bool Fold>
int CompareN(const char* a, const char* b, long n) {
    if (!a) return -1;
    if (!b) return 1;
    for (long i = 0; i < n; ++i) {
        int ca = Fold ? VxCharUpper(a[i]) : (s8)a[i];
        int cb = Fold ? VxCharUpper(b[i]) : (s8)b[i];
        if (ca != cb) return Sign(ca - cb);
        // Both strings end here, as the characters are equal; going on would read behind the
        // terminators when n is larger than the text.
        if (ca == 0) return 0;
    }
    return 0;
}

// Tries the pattern at each position of s and succeeds when the pattern runs out first. An empty s
// gives null even for an empty pattern, because it is tested first; an empty pattern in other text
// matches at its start.
template <bool Fold>
char* Find(const char* s, const char* pattern) {
    s = OrEmpty(s);
    pattern = OrEmpty(pattern);
    if (!*s) return nullptr;
    if (!*pattern) return const_cast<char*>(s);
    for (; *s; ++s) {
        const char* a = s;
        const char* p = pattern;
        while (*a && *p && (Fold ? VxCharUpper(*a) == VxCharUpper(*p) : *a == *p)) { ++a; ++p; }
        if (!*p) return const_cast<char*>(s);
    }
    return nullptr;
}

// Turns the two special lengths into real ones. With VX_STRN_FIRST, "ab" against "abc" compares
// two characters and gives 0, a prefix test. Other negative lengths become 0, so two non-null
// strings then count as equal.
long NLength(const char* a, const char* b, int n) {
    if (n == VX_STRN_FIRST) return VxStrLen(a);
    if (n == VX_STRN_SECOND) return VxStrLen(b);
    return n < 0 ? 0 : n;
}

}  // namespace

// Returns the length without the terminator. There is no bound: the destination must hold the
// source and its terminator.
int VxStrCpy(char* destination, const char* source) {
    if (!destination) return 0;
    source = OrEmpty(source);
    int n = 0;
    while ((destination[n] = source[n]) != 0) ++n;
    return n;
}

// The size counts the terminator: "abcdef" into size 4 stores "abc" and returns 3.
int VxStrNCpy(char* destination, const char* source, int size) {
    if (!destination || size <= 0) return 0;
    source = OrEmpty(source);
    int n = 0;
    while (n < size - 1 && source[n]) { destination[n] = source[n]; ++n; }
    destination[n] = 0;
    return n;
}

// Returns a position, not the start of the destination. Appending "c" to "ab" gives destination +
// 4, one past the new terminator, while a null source gives the address of the existing
// terminator.
char* VxStrCat(char* destination, const char* source) {
    if (!destination) return nullptr;
    char* end = destination;
    while (*end) ++end;
    if (!source) return end;
    while ((*end++ = *source++) != 0) {
    }
    return end;
}

// The count limits the bytes copied, and the terminator is one of them: appending "ab" with count
// 8 returns 3.
int VxStrCatN(char* destination, const char* source, int count) {
    if (!destination || !source || count <= 0) return 0;
    char* end = destination;
    while (*end) ++end;
    int n = 0;
    while (n < count) {
        end[n] = source[n];
        ++n;
        if (source[n - 1] == 0) break;
    }
    return n;
}

int VxWStrCpy(VxWChar* destination, const VxWChar* source) {
    if (!destination) return 0;
    static const VxWChar kWEmpty[1] = {0};
    if (!source) source = kWEmpty;
    int n = 0;
    while ((destination[n] = source[n]) != 0) ++n;
    return n;
}

// Widens through u8, so byte 0xE9 becomes 0x00E9; a signed char would extend to 0xFFE9.
int VxStrToWStr(VxWChar* destination, const char* source) {
    if (!destination) return 0;
    source = OrEmpty(source);
    int n = 0;
    while ((destination[n] = (u8)source[n]) != 0) ++n;
    return n;
}

int VxStrLen(const char* s) {
    if (!s) return 0;
    int n = 0;
    while (s[n]) ++n;
    return n;
}

int VxWStrLen(const VxWChar* s) {
    if (!s) return 0;
    int n = 0;
    while (s[n]) ++n;
    return n;
}

// The loop ends before the terminator is compared, so searching for 0 gives null. VxStrRChr does
// compare it and returns the end of the string for 0.
char* VxStrChr(const char* s, int c) {
    if (!s) return nullptr;
    for (; *s; ++s)
        if (*s == (char)c) return const_cast<char*>(s);
    return nullptr;
}

char* VxStrRChr(const char* s, int c) {
    if (!s) return nullptr;
    const char* found = nullptr;
    do {
        if (*s == (char)c) found = s;
    } while (*s++);
    return const_cast<char*>(found);
}

char* VxStrStr(const char* s, const char* pattern) { return Find<false>(s, pattern); }
char* VxStrIStr(const char* s, const char* pattern) { return Find<true>(s, pattern); }

// Counts the bytes that start a character. A continuation byte at the very start has nothing to
// belong to and counts as one itself. C3 A9 78 gives 2 characters and 3 bytes.
int VxUtf8Length(const char* s, int* bytes) {
    s = OrEmpty(s);
    int chars = 0, n = 0;
    bool inChar = false;
    for (; s[n]; ++n) {
        u8 b = (u8)s[n];
        // A continuation byte directly after a character belongs to it.
        if (b >= 0x80 && b <= 0xBF && inChar) continue;
        ++chars;
        inChar = true;
    }
    if (bytes) *bytes = n;
    return chars;
}

// Gives the byte offset of character n, counted from 0 by the same rule as VxUtf8Length. In C3 A9
// 78, character 1 is at offset 2; an n beyond the text gives its length in bytes.
int VxUtf8Offset(const char* s, int n) {
    s = OrEmpty(s);
    if (n <= 0 || !*s) return 0;
    int chars = 0, i = 0;
    for (; s[i]; ++i) {
        u8 b = (u8)s[i];
        if (b >= 0x80 && b <= 0xBF && i > 0) continue;
        if (chars == n) return i;
        ++chars;
    }
    return i;
}

int VxIsIdentChar(int c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// The huge limit stands for no limit; the terminator ends the comparison.
int VxStrCmp(const char* a, const char* b) { return CompareN<false>(a, b, 0x7FFFFFFF); }
int VxStrICmp(const char* a, const char* b) { return CompareN<true>(a, b, 0x7FFFFFFF); }
int VxStrNCmp(const char* a, const char* b, int n) { return CompareN<false>(a, b, NLength(a, b, n)); }
int VxStrNICmp(const char* a, const char* b, int n) { return CompareN<true>(a, b, NLength(a, b, n)); }

// A null name matches nothing, not even another null. Testing x alone for the end is enough, as x
// and y are equal by then.
bool VxStrSameFileName(const char* a, const char* b) {
    if (!a || !b) return false;
    for (;; ++a, ++b) {
        const int x = *a == '/' ? '\\' : VxCharLower(*a), y = *b == '/' ? '\\' : VxCharLower(*b);
        if (x != y) return false;
        if (!x) return true;
    }
}

int VxWStrICmp(const VxWChar* a, const VxWChar* b) {
    if (!a) return -1;
    if (!b) return 1;
    for (;; ++a, ++b) {
        u32 ca = WFold(*a), cb = WFold(*b);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

char* VxStrUpr(char* destination, const char* source) {
    if (!destination) return nullptr;
    source = OrEmpty(source);
    int i = 0;
    for (; source[i]; ++i) destination[i] = (char)VxCharUpper(source[i]);
    destination[i] = 0;
    return destination;
}

// Each byte is written at the index it was just read from, so source and destination may be the
// same buffer; VxStrLwrInPlace relies on this.
char* VxStrLwr(char* destination, const char* source) {
    if (!destination) return nullptr;
    source = OrEmpty(source);
    int i = 0;
    for (; source[i]; ++i) destination[i] = (char)VxCharLower(source[i]);
    destination[i] = 0;
    return destination;
}

char* VxStrLwrInPlace(char* s) { return s ? VxStrLwr(s, s) : nullptr; }

char* VxStrIReplace(char* destination, const char* source, const char* pattern,
                    const char* replacement) {
    if (!destination) return nullptr;
    source = OrEmpty(source);
    pattern = OrEmpty(pattern);
    char* out = destination;
    if (!*pattern) {  // nothing to find: matching everywhere would never advance
        VxStrCpy(destination, source);
        return destination;
    }
    // The scan resumes behind a match and never looks at inserted text, so replacing "aa" by "b"
    // in "aaa" gives "ba". The destination needs room for the grown text, and must not be the
    // source when the replacement is longer than the pattern.
    while (*source) {
        const char* a = source;
        const char* p = pattern;
        while (*a && *p && VxCharLower(*a) == VxCharLower(*p)) { ++a; ++p; }
        if (!*p) {
            for (const char* r = OrEmpty(replacement); *r;) *out++ = *r++;
            source = a;
        } else {
            *out++ = *source++;
        }
    }
    *out = 0;
    return destination;
}

// Accepts an optional minus and then digits, stopping at the first other character: "12ab" gives
// 12, while a leading space or plus gives 0. The sum is unsigned, so too many digits wrap without
// undefined behaviour, and "-2147483648" comes out exactly.
int VxAtoI(const char* s) {
    s = OrEmpty(s);
    bool negative = false;
    if (*s == '-') { negative = true; ++s; }
    u32 v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) v = v * 10u + (u32)(*s - '0');
    return (int)(negative ? 0u - v : v);
}

// Gathers the digits as one whole number and divides once at the end: "-1.25" gives 125 / 100,
// then the sign. Exponents are not read.
double VxAtoF(const char* s) {
    s = OrEmpty(s);
    bool negative = false;
    if (*s == '-') { negative = true; ++s; }
    double digits = 0.0, scale = 1.0;
    for (; *s >= '0' && *s <= '9'; ++s) digits = digits * 10.0 + (*s - '0');
    if (*s == '.') {
        for (++s; *s >= '0' && *s <= '9'; ++s) {
            digits = digits * 10.0 + (*s - '0');
            scale *= 10.0;
        }
    }
    double v = digits / scale;
    return negative ? -v : v;
}

// One character that is no hex digit makes the whole result 0, so "0x1F" gives 0. Beyond eight
// significant digits the leading ones are shifted out.
u32 VxHexToI(const char* s) {
    s = OrEmpty(s);
    u32 v = 0;
    for (; *s; ++s) {
        char c = *s;
        u32 d;
        if (c >= '0' && c <= '9') d = (u32)(c - '0');
        else if (c >= 'a' && c <= 'f') d = (u32)(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') d = (u32)(c - 'A' + 10);
        else return 0;
        v = (v << 4) | d;
    }
    return v;
}

char* VxIToA(int value, char* destination, int base) {
    if (!destination) return nullptr;
    if (base < 2 || base > 36) base = 10;
    char digits[40];
    int n = 0;
    // Negating as unsigned also works for the smallest int, whose magnitude does not fit an int.
    // Base 2 needs at most 32 digits, within the 40 held.
    u32 v = value < 0 ? 0u - (u32)value : (u32)value;
    // Digits come out lowest first and are copied back in reverse. Testing at the end lets 0
    // produce one digit.
    do {
        digits[n++] = (char)('0' + (int)(v % (u32)base));
        v /= (u32)base;
    } while (v);
    char* out = destination;
    if (value < 0) *out++ = '-';
    while (n) *out++ = digits[--n];
    *out = 0;
    return destination;
}

// Writes one byte per unit, so the destination needs the source length plus one. Five codes above
// 255 have a byte of their own, the others become '?'. A null source leaves the destination
// untouched, unlike VxStrCpy.
void VxWStrToAnsi(char* destination, const VxWChar* source) {
    if (!destination || !source) return;
    for (; *source; ++source) {
        u32 c = *source;
        char b;
        if (c < 256) b = (char)c;
        else if (c == 0x2013) b = (char)150;
        else if (c == 0x2018) b = (char)145;
        else if (c == 0x2019) b = (char)146;
        else if (c == 0x2026) b = (char)133;
        else if (c == 0x2122) b = (char)153;
        else b = '?';
        *destination++ = b;
    }
    *destination = 0;
}

// A unit takes up to three bytes, so allow three times the length plus one. 0x00E9 becomes C3 A9:
// the upper bits 3 go into the lead byte, the low six bits 0x29 into the second.
void VxWStrToUtf8(char* destination, const VxWChar* source) {
    if (!destination || !source) return;
    u8* out = reinterpret_cast<u8*>(destination);
    for (; *source; ++source) {
        u32 c = *source;
        if (c < 0x80) {
            *out++ = (u8)c;
        } else if (c < 0x800) {
            *out++ = (u8)(0xC0 | (c >> 6));
            *out++ = (u8)(0x80 | (c & 0x3F));
        } else {
            *out++ = (u8)(0xE0 | (c >> 12));
            *out++ = (u8)(0x80 | ((c >> 6) & 0x3F));
            *out++ = (u8)(0x80 | (c & 0x3F));
        }
    }
    *out = 0;
}

// Returns the position behind the character read. At the terminator it stores 0 and still steps
// one byte on, so a caller must test the character before calling again. C3 A9 gives 0x00E9 and
// moves two bytes.
const char* VxUtf8DecodeChar(VxWChar* out, const char* source) {
    if (!source) return source;
    const u8* s = reinterpret_cast<const u8*>(source);
    u8 b = s[0];
    if (b < 0x80) {
        if (out) *out = b;
        return source + 1;
    }
    if ((b & 0xE0) == 0xC0) {
        if (!s[1]) return source + 1;  // cut short: never read past the terminator
        if (out) *out = (VxWChar)(((b & 0x1F) << 6) | (s[1] & 0x3F));
        return source + 2;
    }
    if ((b & 0xF0) == 0xE0) {
        // Testing s[1] first keeps s[2] from being read when the text ends after the lead byte.
        if (!s[1] || !s[2]) return source + 1;
        if (out) *out = (VxWChar)(((b & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
        return source + 3;
    }
    // Stray continuation bytes and leads from 0xF0 up are skipped one byte at a time, with out
    // left unchanged.
    return source + 1;
}
