// configwriter: configuration texts and their compiled copy.
//
// The compiled copy is made by reading the text through the same parser the
// reader uses, line by line and word by word, and writing each word back the
// way the text writer writes it; what the reader gets from the copy is
// therefore what it gets from the text. The copy is refused when it would
// not fit the 1,536,000 bytes the reader loads it into.
#include "game/shell/configwriter.h"

#include <cstdio>

#include "game/shell/configfile.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxfpar.h"

namespace {

bool NeedsQuotes(std::string_view w) {
    if (w.empty()) return true;
    for (char c : w)
        if (c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r' || c == '\n') return true;
    return false;
}

// Whether the word just read ended at a closing quote: "" is an empty word,
// blanks at the line's end are none.
bool EndedAtQuote(const VxFPar* p) {
    if (p->linePos <= 0) return false;
    u32 c = p->wide ? reinterpret_cast<const VxWChar*>(p->line)[p->linePos - 1] : (u8)p->line[p->linePos - 1];
    return c == '"';
}

bool Compile(VxFPar* parser, std::string* out) {
    out->clear();
    char word[VX_FPAR_WORD_SIZE];
    while (VxFParGetLine(parser) > 0) {
        bool first = true;
        for (;;) {
            s32 start = parser->linePos;
            int n = VxFParGetWord(parser);
            if (n <= 0 && (parser->linePos == start || !EndedAtQuote(parser))) break;
            VxFParWordAnsi(parser, word, (int)sizeof word);
            if (!first) out->push_back(' ');
            out->append(ConfigTextWriter::Quote(n > 0 ? word : ""));
            first = false;
        }
        if (!first) out->push_back('\n');
    }
    VxFParClose(parser);
    if (out->size() >= CONFIG_COMPILED_MAX) {
        VX_WARNING("compiled configuration of %zu bytes exceeds the %u the reader loads", out->size(),
                   CONFIG_COMPILED_MAX);
        return false;
    }
    return true;
}

}  // namespace

// ---- text writer ---------------------------------------------------------------

std::string ConfigTextWriter::Quote(std::string_view word) {
    if (!NeedsQuotes(word)) return std::string(word);
    std::string q = "\"";
    q.append(word);
    q.push_back('"');
    return q;
}

void ConfigTextWriter::Words(const std::string_view* words, size_t count) {
    text_.append((size_t)depth_ * 2, ' ');
    for (size_t i = 0; i < count; ++i) {
        if (i) text_.push_back(' ');
        text_.append(Quote(words[i]));
    }
    text_.push_back('\n');
}

ConfigTextWriter& ConfigTextWriter::Line(std::initializer_list<std::string_view> words) {
    Words(words.begin(), words.size());
    return *this;
}

ConfigTextWriter& ConfigTextWriter::Line(const std::vector<std::string>& words) {
    std::vector<std::string_view> views(words.begin(), words.end());
    Words(views.data(), views.size());
    return *this;
}

ConfigTextWriter& ConfigTextWriter::Begin(std::initializer_list<std::string_view> words) {
    Words(words.begin(), words.size());
    ++depth_;
    return *this;
}

ConfigTextWriter& ConfigTextWriter::End(std::string_view keyword) {
    if (depth_ > 0) --depth_;
    Words(&keyword, 1);
    return *this;
}

ConfigTextWriter& ConfigTextWriter::Comment(std::string_view text) {
    text_.append((size_t)depth_ * 2, ' ');
    text_.append("; ");
    text_.append(text);
    text_.push_back('\n');
    return *this;
}

ConfigTextWriter& ConfigTextWriter::Raw(std::string_view line) {
    text_.append(line);
    text_.push_back('\n');
    return *this;
}

ConfigTextWriter& ConfigTextWriter::Blank() {
    text_.push_back('\n');
    return *this;
}

int ConfigFileSave(const char* name, const void* bytes, u32 size) {
    if (!name || (!bytes && size) || size > 0x7FFFFFFFu) return 0;
    VxFileHandle file = VxFileBeginAtomic(name);
    if (!file) return 0;
    bool ok = VxFileWrite(file, bytes, (int)size) == (int)size;
    if (ok) return VxFileCommit(file);
    VxFileClose(file);
    return 0;
}

int ConfigTextWriter::Save(const char* name) const { return ConfigFileSave(name, text_.data(), (u32)text_.size()); }

// ---- compiled copy ------------------------------------------------------------------

bool ConfigCompileText(const void* bytes, u32 size, std::string* out) {
    if (!out || !bytes || size == 0 || size > 0x7FFFFFFFu) return false;
    VxFileHandle file = VxMemFileOpen(const_cast<void*>(bytes), (int)size, VX_MEMFILE_READ);
    if (!file) return false;
    VxFPar* parser = VxFParOpenHandle(file);
    if (!parser) {
        VxFileClose(file);
        return false;
    }
    return Compile(parser, out);
}

int ConfigWriteCompiled(const char* name) {
    if (!name) return 0;
    char compiled[VX_FPAR_NAME_SIZE];
    int n = std::snprintf(compiled, sizeof compiled, "%sc", name);
    if (n <= 0 || n >= (int)sizeof compiled) return 0;
    VxFPar* parser = VxFParOpen(name);
    if (!parser) return 0;
    std::string text;
    if (!Compile(parser, &text)) return 0;
    VxFileHandle file = VxFileBeginAtomic(compiled);
    if (!file) return 0;
    if (VxFileWrite(file, text.data(), (int)text.size()) != (int)text.size()) {
        VxFileClose(file);
        return 0;
    }
    return VxFileCommit(file);
}
