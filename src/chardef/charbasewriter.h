#pragma once
// Writer of character definition texts: a line builder with the block
// structure of the format, and the text of a defined set (so a definition
// read, changed and written again reads back as the same set). Used by the
// tests and the sample data tool.
#include <initializer_list>
#include <string>

#include "chardef/animset.h"

class CharDefWriter {
public:
    // A keyword line; words holding blanks, commas or semicolons are quoted.
    CharDefWriter& Line(const std::string& keyword, std::initializer_list<std::string> words = {});
    CharDefWriter& Raw(const std::string& line);  // a line as it stands
    CharDefWriter& Character(const std::string& name);
    CharDefWriter& EndCharacter();
    CharDefWriter& AnimGroup(const std::string& name);
    CharDefWriter& EndAnimGroup();
    CharDefWriter& AnimEntry(const std::string& name, const std::string& anim = "", const std::string& anim2 = "",
                             bool noload = false);
    CharDefWriter& EndAnimEntry();
    const std::string& Text() const { return m_text; }

    // A number as the definition parser reads it (no exponent).
    static std::string Number(double v);
    static std::string Word(const std::string& w);

private:
    std::string m_text;
    int m_depth = 0;
};

// The CHARACTER block of a set (under another name when one is given).
// Sound events need a name for each sound index (null leaves them out);
// POI activations name their handler, whose own data is not written.
typedef const char* (*CharDefSoundName)(s32 sound);
typedef const char* (*CharDefHandlerName)(s16 handler);
std::string CharDefWriteSet(const AnimSet* set, const char* name = nullptr, CharDefSoundName soundName = nullptr,
                            CharDefHandlerName handlerName = nullptr);
