// Writer of ".GUI" texts.
//
// Builds a script line by line with the format's block structure, so that
// what it writes the reader reads back: words that would split or start a
// comment are quoted, numbers are written without an exponent, colours as
// their four bytes from the lowest.
#include "gameapi/gui/guiscriptwriter.h"

#include <cmath>
#include <cstdio>

// Gives plain decimal text. Infinity and NaN become "0"; whole values under 1e9 in size go through
// an integer, so 640.0 gives "640". The rest are printed with six decimals and trimmed, so a value
// smaller than those decimals can hold, such as 1e-7, ends as "0".
std::string GuiScriptWriter::Number(double v) {
    if (!std::isfinite(v)) return "0";
    if (v == std::floor(v) && std::fabs(v) < 1e9) {
        char b[32];
        std::snprintf(b, sizeof b, "%lld", (long long)v);
        return b;
    }
    // 2.5 prints as "2.500000" and trims to "2.5". The loop stops at the point, so the zeros of
    // 1000000000 survive, and the bare point goes in the step after it.
    char b[64];
    std::snprintf(b, sizeof b, "%.6f", v);
    std::string s = b;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// An empty word must be quoted too, or it would vanish between two blanks and the words after it
// would move up one place.
std::string GuiScriptWriter::Word(const std::string& w) {
    bool quote = w.empty();
    for (char c : w)
        if (c == ' ' || c == '\t' || c == ',' || c == ';') quote = true;
    if (!quote) return w;
    std::string q = "\"";
    for (char c : w)
        if (c != '"') q += c;  // the reader has no escape for a quote in 8-bit text
    return q + "\"";
}

// 0xFF102030 gives "48", "32", "16", "255": the shift takes the lowest byte first and the highest
// one last.
std::vector<std::string> GuiScriptWriter::ColourWords(u32 colour) {
    std::vector<std::string> words;
    for (int i = 0; i < 4; ++i) words.push_back(std::to_string((colour >> (8 * i)) & 0xFF));
    return words;
}

// Indents two blanks for each open block. m_depth must not be negative here, because the cast to
// size_t would turn it into a huge count.
void GuiScriptWriter::Emit(const std::string& line) {
    m_text.append((size_t)(m_depth * 2), ' ');
    m_text += line;
    m_text += "\r\n";
}

GuiScriptWriter& GuiScriptWriter::Line(const std::string& keyword, std::initializer_list<std::string> words) {
    // The explicit vector picks the other overload; passing the list on as it is would call this
    // same method again without end.
    return Line(keyword, std::vector<std::string>(words));
}

// Only the words pass through Word; the keyword is written as given, so it must not need quoting
// itself.
GuiScriptWriter& GuiScriptWriter::Line(const std::string& keyword, const std::vector<std::string>& words) {
    std::string line = keyword;
    for (const std::string& w : words) {
        line += ' ';
        line += Word(w);
    }
    Emit(line);
    return *this;
}

// Skips both the indent and the quoting, and leaves the depth alone even when the line opens or
// closes a block.
GuiScriptWriter& GuiScriptWriter::Raw(const std::string& line) {
    m_text += line;
    m_text += "\r\n";
    return *this;
}

GuiScriptWriter& GuiScriptWriter::Comment(const std::string& text) {
    Emit("; " + text);
    return *this;
}

GuiScriptWriter& GuiScriptWriter::Begin(const std::string& kind, std::initializer_list<std::string> words) {
    std::vector<std::string> all{kind};
    all.insert(all.end(), words.begin(), words.end());
    // Written before the depth rises, so that "Begin" stands at the outer level and only the lines
    // after it move in.
    Line("Begin", all);
    ++m_depth;
    return *this;
}

GuiScriptWriter& GuiScriptWriter::End() {
    // Lowered before writing, which puts "End" in the same column as its "Begin". The test keeps
    // the depth from falling under zero.
    if (m_depth > 0) --m_depth;
    Emit("End");
    return *this;
}

GuiScriptWriter& GuiScriptWriter::Display(int width, int height) {
    return Line("Display", {std::to_string(width), std::to_string(height)});
}

GuiScriptWriter& GuiScriptWriter::Define(const std::string& name, double value) {
    return Line("Define", {name, Number(value)});
}

GuiScriptWriter& GuiScriptWriter::Language(const std::string& name, const std::string& file,
                                           const std::string& word2, const std::string& word3) {
    std::vector<std::string> words{name, file};
    // Words are known by their place, so an empty word2 is still written, as "", when word3
    // follows it. With both empty the line ends after the file.
    if (!word2.empty() || !word3.empty()) words.push_back(word2);
    if (!word3.empty()) words.push_back(word3);
    return Line("Language", words);
}

GuiScriptWriter& GuiScriptWriter::Databank(int index, const std::string& name) {
    return Line("Databank", {std::to_string(index), name});
}

GuiScriptWriter& GuiScriptWriter::PakFile(int databank, const std::string& file, int flag) {
    return Line("PakFile", {std::to_string(databank), file, std::to_string(flag)});
}

GuiScriptWriter& GuiScriptWriter::Pair(const std::string& keyword, std::initializer_list<double> values) {
    return Values(keyword, values);
}

GuiScriptWriter& GuiScriptWriter::Values(const std::string& keyword, std::initializer_list<double> values) {
    std::vector<std::string> words;
    for (double v : values) words.push_back(Number(v));
    return Line(keyword, words);
}

GuiScriptWriter& GuiScriptWriter::Colour(const std::string& keyword, u32 colour) {
    return Line(keyword, ColourWords(colour));
}

GuiScriptWriter& GuiScriptWriter::Event(const std::string& keyword, const std::string& action,
                                        const std::string& argument) {
    // An empty argument is left out altogether, since Line would otherwise write it as a quoted
    // empty word.
    if (argument.empty()) return Line(keyword, {action});
    return Line(keyword, {action, argument});
}

GuiScriptWriter& GuiScriptWriter::EventInt(const std::string& keyword, const std::string& action, int argument) {
    return Line(keyword, {action, "int", std::to_string(argument)});
}
