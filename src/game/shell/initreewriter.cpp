// initreewriter: ini-tree texts.
#include "game/shell/initreewriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "game/shell/configwriter.h"

// Builds ini-tree text in memory for the reader to parse. Each call appends to text_, indented by
// the depth_ that sections raise and lower, and most return the writer so calls chain. Numbers are
// written in fixed notation because the reader knows no exponent: 1e3 would read as 1 and a name
// e3. Save writes out what has gathered.
std::string IniTextWriter::Number(f32 value) {
    if (std::isnan(value) || std::isinf(value)) return "0";
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string s(buffer, r.ptr);
    // The reader takes "-0" as -0.0 and "-.5" as -0.5; both forms stand.
    return s;
}

void IniTextWriter::Indent() { text_.append((size_t)depth_ * 2, ' '); }

IniTextWriter& IniTextWriter::Begin(std::string_view name) { return BeginTagged(name, {}); }

IniTextWriter& IniTextWriter::BeginTagged(std::string_view name, std::string_view tag) {
    Indent();
    text_.append(name);
    if (!tag.empty()) {
        // The caller passes the tag without its "@": "12" becomes "@12", which reads back as 12.
        text_.append(" @");
        text_.append(tag);
    }
    text_.append(" {\n");
    ++depth_;
    return *this;
}

IniTextWriter& IniTextWriter::End() {
    // Lowered before indenting, so the brace lines up with its section's name.
    if (depth_ > 0) --depth_;
    Indent();
    text_.append("}\n");
    return *this;
}

IniTextWriter& IniTextWriter::Value(std::string_view name, f32 number) {
    Indent();
    text_.append(name);
    text_.append(" = ");
    text_.append(Number(number));
    text_.push_back('\n');
    return *this;
}

IniTextWriter& IniTextWriter::Value(std::string_view name, std::string_view text) {
    Indent();
    text_.append(name);
    text_.append(" = \"");
    // Copied as is; the reader ends a string at the next double quote.
    text_.append(text);
    text_.append("\"\n");
    return *this;
}

IniTextWriter& IniTextWriter::Comment(std::string_view text) {
    Indent();
    text_.append("# ");
    text_.append(text);
    text_.push_back('\n');
    return *this;
}

IniTextWriter& IniTextWriter::Raw(std::string_view text) {
    // Braces in raw text leave depth_ unchanged.
    text_.append(text);
    return *this;
}

int IniTextWriter::Save(const char* name) const {
    if (!name) return 0;
    char file[512];
    int n = std::snprintf(file, sizeof file, "%s.ini", name);
    // snprintf returns the full length wanted, so a name over 507 characters is refused, not cut.
    if (n <= 0 || n >= (int)sizeof file) return 0;
    return ConfigFileSave(file, text_.data(), (u32)text_.size());
}
