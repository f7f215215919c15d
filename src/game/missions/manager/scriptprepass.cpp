// scriptprepass: '#' words of the level's scripts become name literals.
//
// Mission scripts name types, modules, locators, commands and options by
// words, and mission code compares only their name hashes. A script writes
// such a word with a leading '#'; after the level's AI scripts are loaded
// (the AI system's enter-level step calls this), every argument text of
// every action line of every state of the level's scripts, in list order,
// is scanned from its first character:
//   - at a '#', the keyword runs from the next character up to the first
//     blank, '=', ',', tab or the end (a blank right after the '#' gives the
//     empty keyword); the '#' becomes '@', the four bytes after it the
//     keyword's name hash, low byte first; the rest of the keyword and every
//     separator after it go, so the value, if any, starts right after the
//     hash bytes;
//   - a keyword of "0x" and eight hexadecimal digits is the hash itself
//     (base/nameliteral.h: words the game knows only by their hash);
//   - the scan goes on with the value, so a later '#' in the same argument
//     (a module name given as a value) is rewritten too.
// Condition lines are not touched: the Module condition hashes its own
// words. Texts without '#' stay as they are, and so does every character
// of a text that is not part of a '#' word.
//
// Room: a keyword shorter than four characters makes the text longer, so a
// rewritten text is written into a new block of the level's AI memory, with
// four zero bytes spare after its terminator. When that memory is full the
// text is rewritten in place if it got no longer, and otherwise left as it
// was (one warning a level): its '#' words then match nothing.
//
// A '@' that a script writes itself reads as a literal's mark to mission
// code, which takes the four bytes after it as a hash: the script is told
// once for its script and state, and the text, kept as written, goes to a
// block of its own with the spare zero bytes, so that those four bytes are
// always there to read. Only where no memory is left for that is the '@'
// dropped instead.
//
// The word "0x" and eight hexadecimal digits is the one keyword whose hash
// is not its name hash: none of the mission vocabularies has a word of
// that spelling, so no text keeps a meaning it had under the plain rule.
//
// The pass runs once under each Module Manager: a second call for the same
// level changes nothing (a literal's hash bytes may hold any value, a '#'
// among them, and are never scanned again).
#include "game/missions/manager/scriptprepass.h"

#include <cstring>

#include "ai/ailevel.h"
#include "ai/aimem.h"
#include "ai/aiscript.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/modulemanager.h"
#include "game/shell/aihooks.h"
#include "game/shell/namehash.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

constexpr int kPad = 4;  // zero bytes after a rewritten text's terminator

u32 g_doneSerial;

bool Separator(char c) { return c == ' ' || c == '=' || c == ',' || c == '\t'; }

struct Pass {
    AiLevel* level;
    bool roomWarned;
    const AiScript* rawReported;  // the last script whose own '@' was reported
};

void RewriteArgument(Pass* pass, const AiScript* script, const AiState* state, char** arg) {
    const char* text = *arg;
    if (!text || (!std::strchr(text, '#') && !std::strchr(text, NAME_LITERAL_MARK))) return;
    char out[SCRIPT_PREPASS_TEXT_MAX];
    int raw = 0;
    int n = ScriptLiteralRewrite(text, out, sizeof out, &raw);
    if (raw && pass->rawReported != script) {
        pass->rawReported = script;
        VX_WARNING("AI script %s, state %s: '@' in \"%s\" is read as a name literal's mark (write '#' for a word)",
                   script->name ? script->name : "?", state->name ? state->name : "?", text);
    }
    const int old = (int)std::strlen(text);
    if (n < 0) {
        VX_WARNING("AI script %s, state %s: \"%s\" is too long to rewrite; its '#' words stay plain",
                   script->name ? script->name : "?", state->name ? state->name : "?", text);
        // Still, a mark of its own must not be read past the text's end.
        if (raw) n = ScriptLiteralRewrite(text, out, sizeof out, nullptr, true);
        if (raw && n >= 0 && n <= old) std::memcpy(*arg, out, (size_t)n + 1);
        return;
    }
    char* fresh = static_cast<char*>(aiAlloc(&pass->level->blockCursor, &pass->level->blockEnd, (u32)(n + 1 + kPad)));
    if (fresh) {
        std::memcpy(fresh, out, (size_t)n + 1);
        *arg = fresh;
        return;
    }
    if (raw) n = ScriptLiteralRewrite(text, out, sizeof out, nullptr, true);
    if (n >= 0 && n <= old) {
        std::memcpy(*arg, out, (size_t)n + 1);
    } else if (!pass->roomWarned) {
        pass->roomWarned = true;
        VX_WARNING("AI script %s: no room left in the level's AI memory to rewrite \"%s\"; its '#' words stay plain",
                   script->name ? script->name : "?", text);
    }
}

}  // namespace

int ScriptLiteralRewrite(const char* text, char* out, int outSize, int* rawMarks, bool dropMarks) {
    int raw = 0, n = 0;
    const char* s = text ? text : "";
    while (*s) {
        if (*s == NAME_LITERAL_MARK) {
            ++raw;
            if (dropMarks) {
                ++s;
                continue;
            }
        }
        if (*s != '#') {
            if (n + 1 >= outSize) return -1;
            out[n++] = *s++;
            continue;
        }
        const char* word = ++s;
        while (*s && !Separator(*s)) ++s;
        char keyword[NAME_HASH_CHARS + 1];
        const int length = (int)(s - word) < NAME_HASH_CHARS ? (int)(s - word) : NAME_HASH_CHARS;
        std::memcpy(keyword, word, (size_t)length);
        keyword[length] = 0;
        while (*s && Separator(*s)) ++s;
        if (n + NAME_LITERAL_SIZE >= outSize) return -1;
        AtLiteralWrite(out + n, ScriptWordHash(keyword));
        n += NAME_LITERAL_SIZE;
    }
    out[n] = 0;
    if (rawMarks) *rawMarks = raw;
    return n;
}

void ScriptLiteralPrePass() {
    ModuleManager* manager = ModuleManager::Instance();
    AiLevel* level = g_shellAi.levelData ? g_shellAi.levelData() : nullptr;
    if (!manager || !level || g_doneSerial == manager->Serial()) return;
    g_doneSerial = manager->Serial();
    Pass pass = {level, false, nullptr};
    for (AiScript* script = aiFirst<AiScript>(level->scripts); script; script = aiNext(script))
        for (AiState* state = aiFirst<AiState>(script->states); state; state = aiNext(state))
            for (AiActionLine* line = aiFirst<AiActionLine>(state->actions); line; line = aiNext(line))
                for (int i = 0; line->args && i < line->argCount; ++i) RewriteArgument(&pass, script, state, &line->args[i]);
}
