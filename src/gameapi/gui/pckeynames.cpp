// Keyboard key names by language.
//
// The PC input layer names a keyboard control from the current key-name
// table, indexed by the keyboard's scan code. English names all 238 codes
// (many of them empty); the French, Spanish, German, Italian and Danish
// tables name codes 0 to 221 in their language and keyboard layout (French
// swaps A and Q, Z and W; German Y and Z), and the English names serve for
// codes 222 to 237 in every language.
//
// The translated tables hold the rows their languages are known to differ
// in; a row without a translation here keeps the English name.
//
// A code comes from the player's mapping file; the input layer is handed
// the table with its length, so a code past it names nothing.
#include "gameapi/gui/pckeynames.h"

#include "pc/vxinputmap.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxtime.h"

namespace {

constexpr int kFrench = 2, kSpanish = 3, kGerman = 4, kItalian = 5, kDanish = 8;

struct Row {
    int code;
    const char* name;
};

const Row kEnglishRows[] = {
    {0, "(empty)"},      {1, "ESC"},           {2, "1"},           {3, "2"},            {4, "3"},
    {5, "4"},            {6, "5"},             {7, "6"},           {8, "7"},            {9, "8"},
    {10, "9"},           {11, "0"},            {12, "MINUS"},      {13, "EQUALS"},      {14, "BACKSPACE"},
    {15, "TAB"},         {16, "Q"},            {17, "W"},          {18, "E"},           {19, "R"},
    {20, "T"},           {21, "Y"},            {22, "U"},          {23, "I"},           {24, "O"},
    {25, "P"},           {26, "LBRACKET"},     {27, "RBRACKET"},   {28, "ENTER"},       {29, "L CTRL"},
    {30, "A"},           {31, "S"},            {32, "D"},          {33, "F"},           {34, "G"},
    {35, "H"},           {36, "J"},            {37, "K"},          {38, "L"},           {39, "SEMICOLON"},
    {40, "APOSTROPHE"},  {41, "GRAVE"},        {42, "L SHIFT"},    {43, "BACKSLASH"},   {44, "Z"},
    {45, "X"},           {46, "C"},            {47, "V"},          {48, "B"},           {49, "N"},
    {50, "M"},           {51, "COMMA"},        {52, "STOP"},       {53, "FORE SLASH"},  {54, "R SHIFT"},
    {55, "MULT"},        {56, "L ALT"},        {57, "SPACE"},      {58, "CAPSLOCK"},    {59, "F1"},
    {60, "F2"},          {61, "F3"},           {62, "F4"},         {63, "F5"},          {64, "F6"},
    {65, "F7"},          {66, "F8"},           {67, "F9"},         {68, "F10"},         {69, "NUMLOCK"},
    {70, "SCROLL LOCK"}, {71, "NUM 7"},        {72, "NUM 8"},      {73, "NUM 9"},       {74, "NUM MINUS"},
    {75, "NUM 4"},       {76, "NUM 5"},        {77, "NUM 6"},      {78, "NUM ADD"},     {79, "NUM 1"},
    {80, "NUM 2"},       {81, "NUM 3"},        {82, "NUM 0"},      {83, "NUM POINT"},   {86, "OEM_102"},
    {87, "F11"},         {88, "F12"},          {100, "F13"},       {101, "F14"},        {102, "F15"},
    {112, "KANA"},       {115, "ABNT_C1"},     {121, "CONVERT"},   {123, "NOCONVERT"},  {125, "YEN"},
    {126, "ABNT_C2"},    {141, "NUM EQUAL"},   {144, "PREVTRACK"}, {145, "AT"},         {146, "COLON"},
    {147, "UNDERLINE"},  {148, "KANJI"},       {149, "STOP"},      {150, "AX"},         {151, "UNLABELED"},
    {153, "NEXTTRACK"},  {156, "NUM ENT"},     {157, "RGT CTRL"},  {160, "MUTE"},       {161, "CALC"},
    {162, "PLAY"},       {164, "MEDIASTOP"},   {174, "VOLDOWN"},   {176, "VOLUP"},      {178, "WEBHOME"},
    {179, "NUM COMMA"},  {181, "NUM DIV"},     {183, "SYSRQ"},     {184, "RGT ALT"},    {197, "PAUSE"},
    {199, "HOME"},       {200, "UP"},          {201, "PG UP"},     {203, "LEFT"},       {205, "RIGHT"},
    {207, "END"},        {208, "DOWN"},        {209, "PG DOWN"},   {210, "INSERT"},     {211, "DELETE"},
    {219, "LT WIN"},     {220, "RT WIN"},      {221, "APPS"},      {222, "POWER"},      {223, "SLEEP"},
    {227, "WAKE"},       {229, "WEBSEARCH"},   {230, "WEBFAVORITES"}, {231, "WEBREFRESH"}, {232, "WEBSTOP"},
    {233, "WEBFORWARD"}, {234, "WEBBACK"},     {235, "MYCOMPUTER"}, {236, "MAIL"},      {237, "MEDIASELECT"},
};

const Row kFrenchRows[] = {{0, "(empty)"}, {1, "ECHAP"},   {14, "RET.ARR"}, {16, "A"},      {17, "Z"},
                           {28, "ENTREE"}, {30, "Q"},       {44, "W"},       {50, "VIRGULE"}, {57, "ESPACE"},
                           {200, "HAUT"}};
const Row kSpanishRows[] = {{0, "(VAC\xC3\x8DO)"}, {1, "ESC"},      {14, "RETRO."},
                            {28, "INTRO"},         {57, "ESPACIO"}, {200, "FLECHA ARR"}};
const Row kGermanRows[] = {{0, "(LEER)"},  {1, "ESC"}, {14, "R\xC3\x9C" "CKTASTE"}, {21, "Z"},
                           {28, "EINGABE"}, {44, "Y"}, {57, "LEERTASTE"},           {200, "PFEIL OBEN"}};
const Row kItalianRows[] = {{0, "(EMPTY)"}, {1, "ESC"},      {14, "INDIETRO"},
                            {28, "INVIO"},  {57, "SPAZIO"}, {200, "FRECCIA SU"}};
const Row kDanishRows[] = {{0, "(TOM)"},  {1, "ESC"},              {14, "TILBAGE"},
                           {28, "ENTER"}, {57, "MELLEMRUMSTAST"}, {200, "PIL OP"}};

struct Table {
    const char* names[kPcKeyNames];
};

template <int N>
void Fill(Table* t, const Row (&rows)[N], int limit) {
    for (const Row& r : rows)
        if (r.code >= 0 && r.code < limit) t->names[r.code] = r.name;
}

struct Tables {
    Table english, french, spanish, german, italian, danish;
    Tables() {
        for (const char*& n : english.names) n = "";
        Fill(&english, kEnglishRows, kPcKeyNames);
        Table* translated[] = {&french, &spanish, &german, &italian, &danish};
        for (Table* t : translated) *t = english;
        Fill(&french, kFrenchRows, kPcKeyNamesTranslated);
        Fill(&spanish, kSpanishRows, kPcKeyNamesTranslated);
        Fill(&german, kGermanRows, kPcKeyNamesTranslated);
        Fill(&italian, kItalianRows, kPcKeyNamesTranslated);
        Fill(&danish, kDanishRows, kPcKeyNamesTranslated);
    }
};

const Tables& All() {
    static const Tables tables;
    return tables;
}

const char* const* g_current = nullptr;

}  // namespace

const char* const* PcKeyNameTable(int language) {
    const Tables& t = All();
    switch (language) {
    case kFrench: return t.french.names;
    case kSpanish: return t.spanish.names;
    case kGerman: return t.german.names;
    case kItalian: return t.italian.names;
    case kDanish: return t.danish.names;
    default: return t.english.names;
    }
}

void PcControlTextsSelect() {
    g_current = PcKeyNameTable(VxGetLanguage());
    VxInputSetKeyNames(g_current, kPcKeyNames);
}

const char* PcKeyName(int code) {
    const char* const* t = g_current ? g_current : PcKeyNameTable(VxGetLanguage());
    if (code < 0 || code >= kPcKeyNames) {
        VX_WARNING("Key names: scan code %d outside the %d names", code, kPcKeyNames);
        return "";
    }
    return t[code];
}
