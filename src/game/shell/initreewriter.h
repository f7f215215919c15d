#pragma once
// The writer of ini-tree texts beside the reader: the tests, the fuzz
// target's seeds and the sample-data tool write placements, triggers and
// speech files with it.
#include <string>
#include <string_view>

#include "vx2api/vxcore/vxtypes.h"

// Sections and values, indented by two blanks a level. Numbers are written
// in plain decimal (the format has no exponent) with the fewest digits that
// read back as the same float; a string cannot hold a double quote.
class IniTextWriter {
public:
    IniTextWriter& Begin(std::string_view name);
    IniTextWriter& BeginTagged(std::string_view name, std::string_view tag);  // "@" and the tag's text
    IniTextWriter& End();
    IniTextWriter& Value(std::string_view name, f32 number);
    IniTextWriter& Value(std::string_view name, std::string_view text);
    IniTextWriter& Value(std::string_view name, const char* text) { return Value(name, std::string_view(text)); }
    IniTextWriter& Comment(std::string_view text);
    // Bytes written as they stand (hand-made faults in tests).
    IniTextWriter& Raw(std::string_view text);

    const std::string& Text() const { return text_; }
    // Writes name + ".ini" through the atomic writer: 1 when every byte made it.
    int Save(const char* name) const;

    // A float as the writer puts it.
    static std::string Number(f32 value);

private:
    void Indent();
    std::string text_;
    int depth_ = 0;
};
