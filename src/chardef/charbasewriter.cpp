// Definition texts from code and from defined sets.
#include "chardef/charbasewriter.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "chardef/charbase.h"

// Six decimals are written and then trimmed: 0.5 becomes 0.500000 and then 0.5, while 10 becomes
// 10.000000, then 10. with its point, then 10. The point stops the trimming, so zeros of the whole
// part stay. Values under half a millionth come out as 0.
std::string CharDefWriter::Number(double v) {
    // Wide enough for any finite float: FLT_MAX takes 39 digits, a point and six decimals, 46
    // characters.
    char text[64];
    int n = std::snprintf(text, sizeof text, "%.6f", v);
    if (n <= 0 || n >= (int)sizeof text) return "0";
    // Trailing zeros and a bare point go; "-0" is 0.
    while (n > 0 && text[n - 1] == '0') --n;
    if (n > 0 && text[n - 1] == '.') --n;
    text[n] = 0;
    if (n == 0 || (n == 2 && text[0] == '-' && text[1] == '0')) return "0";
    return std::string(text, (size_t)n);
}

// A space, tab, comma or semicolon would split the word, so such words are quoted. An empty word
// becomes a pair of quotes and so keeps its place in the line.
std::string CharDefWriter::Word(const std::string& w) {
    if (!w.empty() && w.find_first_of(" \t,;") == std::string::npos) return w;
    std::string quoted = "\"";
    quoted.append(w);
    quoted.push_back('"');
    return quoted;
}

// Indents by two spaces per open block. The text is taken as it is, so callers that build their
// own line must quote names with Word first.
CharDefWriter& CharDefWriter::Raw(const std::string& line) {
    m_text.append((size_t)m_depth * 2, ' ');
    m_text.append(line);
    m_text.push_back('\n');
    return *this;
}

// Quotes the words but not the keyword.
CharDefWriter& CharDefWriter::Line(const std::string& keyword, std::initializer_list<std::string> words) {
    std::string line = keyword;
    for (const std::string& w : words) {
        line.push_back(' ');
        line.append(Word(w));
    }
    return Raw(line);
}

// The depth grows after the line is written, so the opening line stays at the outer level and only
// what follows is indented.
CharDefWriter& CharDefWriter::Character(const std::string& name) {
    Line("CHARACTER", {name});
    ++m_depth;
    return *this;
}
// The depth drops before the line is written, which puts the closing word under its opening one.
// The test keeps an unmatched close at depth 0.
CharDefWriter& CharDefWriter::EndCharacter() {
    if (m_depth) --m_depth;
    return Line("ENDCHARACTER");
}
CharDefWriter& CharDefWriter::AnimGroup(const std::string& name) {
    Line("ANIMGROUP", {name});
    ++m_depth;
    return *this;
}
CharDefWriter& CharDefWriter::EndAnimGroup() {
    if (m_depth) --m_depth;
    return Line("ENDANIMGROUP");
}
// The entry name is written even when empty, as quotes, while an empty animation name is left out.
CharDefWriter& CharDefWriter::AnimEntry(const std::string& name, const std::string& anim, const std::string& anim2,
                                        bool noload) {
    std::string line = "ANIMENTRY";
    // Pointers are used so that the name is told from the others by address. An animation with the
    // same text as the entry is still treated as an animation.
    for (const std::string* w : {&name, &anim, &anim2}) {
        if (w != &name && w->empty()) continue;
        line.push_back(' ');
        line.append(Word(*w));
    }
    if (noload) line.append(" noload");
    Raw(line);
    ++m_depth;
    return *this;
}
CharDefWriter& CharDefWriter::EndAnimEntry() {
    if (m_depth) --m_depth;
    return Line("ENDANIMENTRY");
}

namespace {

using W = CharDefWriter;
std::string N(double v) { return W::Number(v); }

// A line built word by word.
struct Words {
    std::string s;
    Words& operator<<(const std::string& w) {
        // The space goes before a word, so the line has none at its start or end.
        if (!s.empty()) s.push_back(' ');
        s.append(w);
        return *this;
    }
};

// Masks become lists of bit numbers: a set mask of 5 over 0 to 1 gives "0 1 set 0 2". A zero mask
// leaves out its keyword too.
std::string LayerWords(const LayerRange& r) {
    Words w;
    w << N(r.start) << N(r.end);
    if (r.set) {
        w << "set";
        for (int i = 0; i < 16; ++i)
            if (r.set & (1u << i)) w << std::to_string(i);
    }
    if (r.clear) {
        w << "clear";
        for (int i = 0; i < 16; ++i)
            if (r.clear & (1u << i)) w << std::to_string(i);
    }
    return w.s;
}

// A negative index stands for no point and is written as NONE. Other values must be valid indices
// into poiDefs, as they are not checked here.
std::string PoiName(const AnimSet* set, s8 poi) { return poi < 0 ? "NONE" : AnimSetName(set, set->poiDefs[poi].name); }

// Optional words appear only when the field differs from its unset value, which is 0 for from and
// after, -1 for blend and lock, and negative for the names.
void WriteRule(W& w, const AnimSet* set, const NextAnimRule& r) {
    Words line;
    line << ((r.flags & CB_RULE_UNPROMPTED) ? "NEXTANIMAUTO" : "NEXTANIM") << W::Word(AnimSetName(set, r.target));
    // One flag covers the window and the start position, so both keywords take their frame form
    // together.
    const bool frames = r.flags & CB_RULE_FRAMES;
    line << (frames ? "BETWEENFRAME" : "BETWEEN") << N(r.windowStart) << N(r.windowEnd);
    if (r.from != 0.0f) line << (frames ? "FROMFRAME" : "FROM") << N(r.from);
    if (r.flags & CB_RULE_MATCHCYCLE) line << "MATCHCYCLE";
    // Only -1 means unset. A blend of 0 has to be written, because charbaseSetAnim then replaces
    // the current playback at once.
    if (r.blend != -1.0f) line << "BLEND" << N(r.blend);
    // Tested by flag and not by value, since a rule may override the entry's velocity with zeros.
    if (r.flags & CB_RULE_BLENDVEL) line << "BLENDVEL" << N(r.blendVel[0]) << N(r.blendVel[1]) << N(r.blendVel[2]);
    if (r.groupName >= 0) line << "GROUP" << W::Word(AnimSetName(set, (u16)r.groupName));
    if (r.groupEntryName >= 0) line << "GROUPENTRY" << W::Word(AnimSetName(set, (u16)r.groupEntryName));
    if (r.flags & CB_RULE_FREEZE) line << "FREEZE";
    if (r.lock != -1.0f) line << "LOCKBEFORE" << N(r.lock);
    if (r.after) line << "AFTER" << std::to_string(r.after);
    if (r.flags & CB_RULE_ALWAYS) line << "ALWAYS";
    if (r.flags & CB_RULE_HOLD) line << "HOLD";
    w.Raw(line.s);
}

// Writes one entry from its header line to its close. Its lists are runs in arrays shared by the
// set, found by first and count for each kind.
void WriteEntry(W& w, const AnimSet* set, const AnimEntry& e, CharDefSoundName soundName, CharDefHandlerName handlerName) {
    // A negative index gives an empty name, which AnimEntry then leaves out.
    auto file = [&](s16 i) { return i >= 0 ? std::string(AnimSetName(set, set->files[i].name)) : std::string(); };
    // The mark is kept on the files and not on the entry, so one marked file is enough to put
    // noload on the line.
    bool noload = (e.anim >= 0 && (set->files[e.anim].flags & CB_FILE_NOLOAD)) ||
                  (e.anim2 >= 0 && (set->files[e.anim2].flags & CB_FILE_NOLOAD));
    w.AnimEntry(AnimSetName(set, e.name), file(e.anim), file(e.anim2), noload);
    // Reversal is held as a flag beside the rate, so the sign is put back here: a rate of 0.5 with
    // the flag is written as -0.5.
    w.Line("RATE", {N((e.flags2 & CB_ENTRY_REVERSED) ? -e.frameRate : e.frameRate)});
    w.Line("BLEND", {N(e.blendIn)});
    // A blend-out of 0 is written because charbaseSetAnim lets any value from 0 up override the
    // blend-in of the next entry.
    if (e.blendOut != -1.0f) w.Line("BLENDOUT", {N(e.blendOut)});
    if (e.flags & CB_ENTRY_TRACK_ROOT) w.Line("TRACKROOT");
    if (e.flags & CB_ENTRY_HOLD) w.Line("HOLD");
    if (e.flags2 & CB_ENTRY_STORE) w.Line("STOREANIM");
    if (e.frameDistance != 0.0f) w.Line((e.flags & CB_ENTRY_PER_CYCLE) ? "CYCLEDISTANCE" : "FRAMEDISTANCE", {N(e.frameDistance)});
    if (e.rateInput >= 0) {
        Words line;
        line << "RATECONTROL" << std::to_string(e.rateInput) << N(e.rateScale);
        // The extreme float values mean that the side has no bound, so nothing is written for it.
        if (e.rateMin != -FLT_MAX) line << "MIN" << N(e.rateMin);
        if (e.rateMax != FLT_MAX) line << "MAX" << N(e.rateMax);
        if (e.flags & CB_ENTRY_RATE_ANIM) line << "ANIM";
        if (e.flags & CB_ENTRY_RATE_X) line << "X";
        if (e.flags & CB_ENTRY_RATE_Y) line << "Y";
        if (e.flags & CB_ENTRY_RATE_Z) line << "Z";
        w.Raw(line.s);
    }
    w.Line("BLENDVEL", {N(e.blendVel[0]), N(e.blendVel[1]), N(e.blendVel[2])});
    {
        Words line;
        line << "VEL";
        // FLT_MAX marks an axis that takes over the velocity of the current playback, as TakeEntry
        // does, and is written as the word current.
        for (f32 v : e.velocity) line << (v == FLT_MAX ? std::string("current") : N(v));
        if (e.sinA != 0.0f || e.sinAxes) {
            std::string axes;
            // The axis bits join into one word: 5 gives XZ.
            if (e.sinAxes & 1) axes.push_back('X');
            if (e.sinAxes & 2) axes.push_back('Y');
            if (e.sinAxes & 4) axes.push_back('Z');
            if (axes.empty()) axes.push_back('X');
            line << "SIN" << axes << N(e.sinA) << N(e.sinB);
        }
        line << "FROM" << N(e.velStart) << "TO" << N(e.velEnd);
        w.Raw(line.s);
    }
    w.Line("TERRINFO", {N(e.terrainA), N(e.terrainB), N(e.terrainVec[0]), N(e.terrainVec[1]), N(e.terrainVec[2])});
    if (e.blendPriority) w.Line("BLENDPRIORITY", {std::to_string(e.blendPriority)});
    if (e.lock != -1.0f) w.Line("LOCKBEFORE", {N(e.lock)});
    // Frame 0 is a real frame, so only negative values count as absent.
    if (e.exitFrame >= 0) w.Line("EXITFRAME", {std::to_string(e.exitFrame)});
    if (e.loopFrame >= 0) w.Line("LOOPFRAME", {std::to_string(e.loopFrame)});
    if (e.tbrScale[2] != 0.0f || e.tbrScale[0] != 0.0f || e.tbrScale[1] != 0.0f)
        w.Line("TBRSCALE", {N(e.tbrScale[0]), N(e.tbrScale[1]), N(e.tbrScale[2])});
    for (int k = 0; k < e.count[CB_LIST_FLAGS]; ++k) {
        const AnimFlagRange& r = set->flagRanges[e.first[CB_LIST_FLAGS] + k];
        Words line;
        line << "SETANIMFLAG" << N(r.start) << N(r.end);
        // Bits without a name have no word to write and are passed over.
        for (int b = 0; b < 32; ++b)
            if ((r.mask & (1u << b)) && charbaseAnimFlagName(b)) line << W::Word(charbaseAnimFlagName(b));
        w.Raw(line.s);
    }
    for (int k = 0; k < e.count[CB_LIST_POIS]; ++k) {
        const ActivePoi& a = set->pois[e.first[CB_LIST_POIS] + k];
        Words line;
        // The written values are used because loading turns start and end from frames into phases,
        // where 10 may have become 10 / 19.
        line << ((a.flags & CB_POI_ONE_SHOT) ? "ACTIVATEPOIONCE" : "ACTIVATEPOI") << W::Word(PoiName(set, a.poi))
             << N(a.startWritten);
        if (!(a.flags & CB_POI_ONE_SHOT)) line << N(a.endWritten);
        // Without the callback, or when it knows no name for the index, the line is written
        // without a handler.
        if (a.handler >= 0 && handlerName && handlerName(a.handler)) line << W::Word(handlerName(a.handler));
        w.Raw(line.s);
    }
    // Sounds are stored as numbers, so without the callback none are written, and a sound it
    // cannot name is dropped.
    for (int k = 0; k < e.count[CB_LIST_SOUNDS] && soundName; ++k) {
        const SoundEvent& s = set->sounds[e.first[CB_LIST_SOUNDS] + k];
        if (const char* name = soundName(s.sound)) w.Line("PLAYSFX", {name, N(s.phase)});
    }
    // The order of the words must match the three layer lists that start at CB_LIST_LAYERS.
    static const char* const kLayerWords[3] = {"ACTIVELAYERS", "ACTIVELAYERSMASKON", "ACTIVELAYERSMASKOFF"};
    for (int l = 0; l < 3; ++l)
        for (int k = 0; k < e.count[CB_LIST_LAYERS + l]; ++k)
            w.Raw((Words() << kLayerWords[l] << LayerWords(set->layers[e.first[CB_LIST_LAYERS + l] + k])).s);
    // The order must be kept, since charbaseFindRule returns the first rule that matches.
    for (int k = 0; k < e.count[CB_LIST_RULES]; ++k) WriteRule(w, set, set->rules[e.first[CB_LIST_RULES] + k]);
    w.EndAnimEntry();
}

}  // namespace

// Writes the character-wide lines first and the groups last, so points of interest are defined
// ahead of the lines that name them. A null set gives an empty text, and a given name replaces the
// set's own.
std::string CharDefWriteSet(const AnimSet* set, const char* name, CharDefSoundName soundName,
                            CharDefHandlerName handlerName) {
    if (!set) return std::string();
    W w;
    w.Character(name ? name : AnimSetName(set, set->name));
    // Offset 0 counts as no path here, unlike the other name fields, where 0 is accepted.
    if (set->path > 0) w.Line("PATH", {AnimSetName(set, (u16)set->path)});
    for (int i = 0; i < set->lodCount; ++i) {
        // The distance is stored squared, so its root is written: 400 becomes 20. FLT_MAX means no
        // limit, and the number is left out.
        const AnimLod& l = set->lods[i];
        if (l.distSq == FLT_MAX) w.Line("OBJECT", {AnimSetName(set, l.scene)});
        else w.Line("OBJECT", {AnimSetName(set, l.scene), N(std::sqrt(l.distSq))});
    }
    w.Line("FRICTION", {N(set->friction)});
    w.Line("TBRSCALE", {N(set->tbrScale[0]), N(set->tbrScale[1]), N(set->tbrScale[2])});
    w.Line("TERRINFO", {N(set->terrainA), N(set->terrainB), N(set->terrainVec[0]), N(set->terrainVec[1]), N(set->terrainVec[2])});
    // Unused slots are negative and are skipped wherever they stand.
    for (s16 d : set->depends)
        if (d >= 0) w.Line("DEPENDS", {AnimSetName(set, (u16)d)});
    for (int i = 0; i < set->poiDefCount; ++i)
        w.Line("DEFINEPOI", {AnimSetName(set, set->poiDefs[i].name), std::to_string(set->poiDefs[i].number)});
    for (int i = 0; i < set->jointDefCount; ++i)
        w.Line("DEFINEJOINT", {AnimSetName(set, set->jointDefs[i].name), std::to_string(set->jointDefs[i].number)});
    // The global activations occupy the front of the same array that holds those of the entries.
    for (int i = 0; i < set->globalPoiCount; ++i) {
        const ActivePoi& a = set->pois[i];
        Words line;
        line << "ACTIVATEGLOBALPOI" << W::Word(PoiName(set, a.poi));
        if (a.handler >= 0 && handlerName && handlerName(a.handler)) line << W::Word(handlerName(a.handler));
        w.Raw(line.s);
    }
    for (int g = 0; g < set->groupCount; ++g) {
        const ::AnimGroup& group = set->groups[g];
        w.AnimGroup(AnimSetName(set, group.name));
        // A group's entries lie side by side from firstEntry, and an empty group still gets its
        // opening and closing lines.
        for (int e = 0; e < group.entryCount; ++e) WriteEntry(w, set, set->entries[group.firstEntry + e], soundName, handlerName);
        w.EndAnimGroup();
    }
    w.EndCharacter();
    return w.Text();
}
