#pragma once
// The writer of configuration texts and of their compiled copy, beside the
// reader: the tests, the fuzz target's seeds and the sample-data tool build
// their files with it.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "vx2api/vxcore/vxtypes.h"

// Lines of words. A word that the parser would split or drop (blanks, tabs,
// commas, a semicolon, an empty word) is written in double quotes; a word
// cannot hold a double quote. Blocks indent their lines by two blanks.
class ConfigTextWriter {
public:
    ConfigTextWriter& Line(std::initializer_list<std::string_view> words);
    ConfigTextWriter& Line(const std::vector<std::string>& words);
    // A block's first line; the lines up to its End are indented.
    ConfigTextWriter& Begin(std::initializer_list<std::string_view> words);
    ConfigTextWriter& End(std::string_view keyword);
    ConfigTextWriter& Comment(std::string_view text);
    // A line written as it stands (merge markers, hand-made faults).
    ConfigTextWriter& Raw(std::string_view line);
    ConfigTextWriter& Blank();

    const std::string& Text() const { return text_; }
    // Writes the text to a data-folder name through the atomic writer: 1 when
    // every byte made it.
    int Save(const char* name) const;

    // A word as the writer puts it on a line.
    static std::string Quote(std::string_view word);

private:
    void Words(const std::string_view* words, size_t count);
    std::string text_;
    int depth_ = 0;
};

// Writes bytes to a data-folder name through the atomic writer: 1 when
// every byte made it (the text writers of the game's data files share it).
int ConfigFileSave(const char* name, const void* bytes, u32 size);

// The compiled copy of a configuration text: the lines as the reader sees
// them (comments, blank lines and spacing gone, each word written back as
// ConfigTextWriter writes it). INCLUDE lines stay as they are: an included
// file is read with a keyword stack of its own, which putting its lines in
// place would not keep. False when the text cannot be read or the copy
// would not fit the room the reader gives it.
bool ConfigCompileText(const void* bytes, u32 size, std::string* out);
// Compiles the text file name into "<name>c" beside it: 1 when written.
int ConfigWriteCompiled(const char* name);
