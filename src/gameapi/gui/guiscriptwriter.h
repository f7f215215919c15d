#pragma once
// Writer of ".GUI" texts: a line builder with the block structure of the
// format and helpers for the common lines (see guiscriptwriter.cpp). Used by
// the tests, the fuzz seeds and the sample data tool.
#include <initializer_list>
#include <string>
#include <vector>

#include "vx2api/vxcore/vxtypes.h"

class GuiScriptWriter {
public:
    // A keyword line; words holding blanks, commas, semicolons or quotes are
    // quoted.
    GuiScriptWriter& Line(const std::string& keyword, std::initializer_list<std::string> words = {});
    GuiScriptWriter& Line(const std::string& keyword, const std::vector<std::string>& words);
    GuiScriptWriter& Raw(const std::string& line);  // a line as it stands
    GuiScriptWriter& Comment(const std::string& text);
    // "Begin kind [words]" and its End; the lines between are indented.
    GuiScriptWriter& Begin(const std::string& kind, std::initializer_list<std::string> words = {});
    GuiScriptWriter& End();

    // Top-level lines.
    GuiScriptWriter& Path(const std::string& folder) { return Line("Path", {folder}); }
    GuiScriptWriter& Display(int width, int height);
    GuiScriptWriter& Include(const std::string& name) { return Line("Include", {name}); }
    GuiScriptWriter& Define(const std::string& name, double value);
    GuiScriptWriter& Language(const std::string& name, const std::string& file, const std::string& word2 = "",
                              const std::string& word3 = "");
    GuiScriptWriter& Databank(int index, const std::string& name);
    GuiScriptWriter& PakFile(int databank, const std::string& file, int flag);

    // Element lines.
    GuiScriptWriter& Name(const std::string& name) { return Line("Name", {name}); }
    GuiScriptWriter& File(const std::string& file) { return Line("File", {file}); }
    // Position or Size with open values, and from and to values when given.
    GuiScriptWriter& Position(double x, double y) { return Pair("Position", {x, y}); }
    GuiScriptWriter& Size(double w, double h) { return Pair("Size", {w, h}); }
    GuiScriptWriter& Pair(const std::string& keyword, std::initializer_list<double> values);
    GuiScriptWriter& Values(const std::string& keyword, std::initializer_list<double> values);
    GuiScriptWriter& Colour(const std::string& keyword, u32 colour);
    // An event binding: "OnX action [argument]".
    GuiScriptWriter& Event(const std::string& keyword, const std::string& action, const std::string& argument = "");
    GuiScriptWriter& EventInt(const std::string& keyword, const std::string& action, int argument);

    const std::string& Text() const { return m_text; }
    int Depth() const { return m_depth; }

    // A number as the script reader reads it (no exponent).
    static std::string Number(double v);
    static std::string Word(const std::string& w);
    // The four bytes of a colour word, lowest first.
    static std::vector<std::string> ColourWords(u32 colour);

private:
    void Emit(const std::string& line);
    std::string m_text;
    int m_depth = 0;
};
