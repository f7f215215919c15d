#pragma once
// One parser run over arbitrary bytes, shared by the libFuzzer target and the
// corpus replay test: a keyword table whose handlers read words, numbers and
// expressions, nest blocks up to the stack's depth and switch the character
// sets, then both expression evaluators over the whole input.
#include "vx2api/vxcore/vxexpr.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxfpar.h"

#include <string>

namespace fparfuzz {

inline int g_done;
inline s64 g_sink;   // keep the results alive
inline f64 g_fsink;

inline void Numbers(VxFPar* p, void*) {
    g_sink += VxFParGetInt(p);
    g_fsink += VxFParGetFloat(p);
    g_sink += VxFParGetExprInt(p);
    g_fsink += VxFParGetExprFloat(p);
}
inline void Words(VxFPar* p, void*) {
    while (VxFParGetWord(p)) {
        char w[16];
        g_sink += VxFParWordAnsi(p, w, sizeof w);
    }
    VxFParUngetWord(p);
    g_sink += VxFParGetWord(p);
}
inline void Sets(VxFPar* p, void*) {
    p->extraSeparators = "|:";
    p->singleCharWords = "()=";
}
inline void NoSets(VxFPar* p, void*) {
    p->extraSeparators = nullptr;
    p->singleCharWords = nullptr;
}
inline void End(VxFPar*, void*) { g_done = 1; }
void Block(VxFPar* p, void*);

inline const VxFParCmd kTable[] = {
    {"INT", Numbers}, {"NUM", Numbers}, {"WORDS", Words}, {"SEP", Sets},
    {"NOSEP", NoSets}, {"BLOCK", Block}, {"<<<<<<<", nullptr}, {nullptr, nullptr},
};
inline const VxFParCmd kEnd[] = {{"END", End}, {nullptr, nullptr}};

// A block reader: its own level until END or the end of the text.
inline void Block(VxFPar* p, void*) {
    if (VxFParPushCommandsPair(p, kTable, kEnd) < 0) return;
    g_done = 0;
    while (!g_done && VxFParGetLine(p)) {
        if (VxFParGetWord(p)) VxFParCommand(p);
    }
    g_done = 0;
    VxFParPopCommands(p);
}

inline void RunOne(const u8* data, size_t size) {
    if (size == 0 || size > (1u << 20)) return;
    VxFileHandle h = VxMemFileOpen(const_cast<u8*>(data), (int)size, 0);
    if (h == 0) return;
    VxFPar* p = VxFParOpenHandle(h);
    if (!p) {
        VxFileClose(h);
        return;
    }
    VxFParPushCommands(p, kTable);
    while (VxFParGetLine(p)) {
        if (VxFParGetWord(p)) VxFParCommand(p);
    }
    VxFParClose(p);
    std::string text(reinterpret_cast<const char*>(data), size);
    g_sink += VxExprEvalInt(text.c_str());
    g_fsink += VxExprEvalFloat(text.c_str());
}

}  // namespace fparfuzz
