#pragma once
// The engine's string routines: 8-bit, 16-bit and UTF-8 text, its case
// folding rule and its number parsers. A null source counts as an empty
// string wherever a routine accepts one.
#include "vx2api/vxcore/vxtypes.h"

typedef u16 VxWChar;

// Case folding as every name comparison of the engine does it.
inline int VxCharUpper(int c) {
    u8 b = (u8)c;
    if ((b >= 'a' && b <= 'z') || b >= 0xE0) b = (u8)(b - 0x20);
    return (s8)b;
}
inline int VxCharLower(int c) {
    u8 b = (u8)c;
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF)) b = (u8)(b + 0x20);
    return (s8)b;
}

int VxStrCpy(char* destination, const char* source);
int VxStrNCpy(char* destination, const char* source, int size);
char* VxStrCat(char* destination, const char* source);
int VxStrCatN(char* destination, const char* source, int count);
int VxWStrCpy(VxWChar* destination, const VxWChar* source);
int VxStrToWStr(VxWChar* destination, const char* source);

int VxStrLen(const char* s);
int VxWStrLen(const VxWChar* s);
char* VxStrChr(const char* s, int c);
char* VxStrRChr(const char* s, int c);
char* VxStrStr(const char* s, const char* pattern);
char* VxStrIStr(const char* s, const char* pattern);
int VxUtf8Length(const char* s, int* bytes);   // characters; bytes may be null
int VxUtf8Offset(const char* s, int n);
int VxIsIdentChar(int c);

int VxStrCmp(const char* a, const char* b);
int VxStrICmp(const char* a, const char* b);
constexpr int VX_STRN_FIRST = -1;   // compare over the first string's length
constexpr int VX_STRN_SECOND = -2;  // compare over the second string's length
int VxStrNCmp(const char* a, const char* b, int n);
int VxStrNICmp(const char* a, const char* b, int n);
// Whether two data names name one file: letters without regard to case, '/' and '\\' alike.
bool VxStrSameFileName(const char* a, const char* b);
int VxWStrICmp(const VxWChar* a, const VxWChar* b);

char* VxStrUpr(char* destination, const char* source);
char* VxStrLwr(char* destination, const char* source);
char* VxStrLwrInPlace(char* s);
// Copies source with every occurrence of pattern (folded to lower case on both
// sides) replaced; a null replacement deletes. An empty pattern copies as is.
char* VxStrIReplace(char* destination, const char* source, const char* pattern,
                    const char* replacement);

int VxAtoI(const char* s);
double VxAtoF(const char* s);
u32 VxHexToI(const char* s);
char* VxIToA(int value, char* destination, int base);

void VxWStrToAnsi(char* destination, const VxWChar* source);
void VxWStrToUtf8(char* destination, const VxWChar* source);
const char* VxUtf8DecodeChar(VxWChar* out, const char* source);
