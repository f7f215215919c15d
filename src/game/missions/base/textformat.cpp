// textformat: number displays whose format is a localised text.
//
// Handing a text from a table to printf would let a "%s" or "%n" in it read
// or write through arguments that were never passed. Each conversion here
// is checked and rebuilt from its own characters, then printed with one
// value of the type it asks for.
#include "game/missions/base/textformat.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kConversionMax = 24;
constexpr int kDigitsMax = 2;

bool IsFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsInteger(char c) { return std::strchr("diuxXoc", c) != nullptr && c != 0; }
bool IsFloat(char c) { return std::strchr("fFeEgG", c) != nullptr && c != 0; }

struct Out {
    char* at;
    int room;  // bytes left, the terminator's included
    void Put(const char* text, int n) {
        for (int i = 0; i < n && room > 1; ++i, --room) *at++ = text[i];
        *at = 0;
    }
};

}  // namespace

void MissionFormatNumbers(char* out, int size, const char* format, const f64* values, int count) {
    if (!out || size < 1) return;
    out[0] = 0;
    if (!format) return;
    Out o{out, size};
    int next = 0;
    const char* p = format;
    while (*p) {
        if (*p != '%') {
            o.Put(p++, 1);
            continue;
        }
        if (p[1] == '%') {
            o.Put("%", 1);
            p += 2;
            continue;
        }
        // %[flags][width][.precision][length]conversion
        const char* q = p + 1;
        while (IsFlag(*q) && q - p < kConversionMax) ++q;
        int widthDigits = 0, precisionDigits = 0;
        while (IsDigit(*q)) ++q, ++widthDigits;
        if (*q == '.') {
            ++q;
            while (IsDigit(*q)) ++q, ++precisionDigits;
        }
        const char* lengthAt = q;
        for (int i = 0; i < 2 && (*q == 'l' || *q == 'h'); ++i) ++q;
        const char c = *q;
        const int convLength = (int)(lengthAt - p);
        // A width or precision of more than two digits is no display a text
        // asks for; it is copied rather than printed a hundred columns wide.
        if ((!IsInteger(c) && !IsFloat(c)) || convLength + 3 > kConversionMax || widthDigits > kDigitsMax ||
            precisionDigits > kDigitsMax) {
            o.Put(p, 1);  // not a number conversion: copied as text
            ++p;
            continue;
        }
        char conversion[kConversionMax];
        std::memcpy(conversion, p, (size_t)convLength);
        const f64 v = next < count && values ? values[next] : 0.0;
        ++next;
        char piece[128];
        if (IsFloat(c)) {
            conversion[convLength] = c;
            conversion[convLength + 1] = 0;
            std::snprintf(piece, sizeof piece, conversion, v);
        } else {
            conversion[convLength] = 'l';
            conversion[convLength + 1] = c == 'c' ? 'd' : c;
            conversion[convLength + 2] = 0;
            const long n = v >= 2147483647.0 ? 2147483647L : v <= -2147483648.0 ? -2147483647L - 1 : (long)v;
            if (c == 'c') {
                const char ch = (char)n;
                o.Put(&ch, ch ? 1 : 0);
                p = q + 1;
                continue;
            }
            std::snprintf(piece, sizeof piece, conversion, n);
        }
        o.Put(piece, (int)std::strlen(piece));
        p = q + 1;
    }
}
