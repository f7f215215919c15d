// initree: the ini-tree text reader and the tree it builds.
//
// Reading is one pass over the bytes. Every byte whose value as a signed
// byte is 32 or less separates tokens (so do the bytes of 0x80 and above);
// "#" comments run to the line feed; a name is a letter or "_" followed by
// letters, digits and "_"; a number is an optional "-", digits, and an
// optional "." with more digits (no exponent, no "+"); a string runs from a
// double quote to the next one, or to the end of the text; "{", "}" and "="
// stand alone; "@" and digits or "@" and letters make a tag. Any other byte
// is skipped together with the byte after it, as the files always were.
//
// Building: the strings are interned into a 64 KB area (one copy of each,
// shared through 256 hash buckets), the nodes are appended after the bucket
// table, and at the end the node array moves down behind the last string and
// the bucket table is dropped. Offsets count from the block's start, so the
// finished block can be copied anywhere. A text whose strings overflow the
// area, or whose nodes would pass the memory limit, builds nothing.
#include "game/shell/initree.h"

#include <cstdio>
#include <cstring>

#include "game/shell/configfile.h"
#include "pc/audio.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

constexpr int kFractionDigitsKept = 18;  // more cannot change a float

u8* Align4(u8* p) { return reinterpret_cast<u8*>(((uintptr_t)p + 3) & ~(uintptr_t)3); }

enum TokenKind { TOKEN_END, TOKEN_NAME, TOKEN_NUMBER, TOKEN_STRING, TOKEN_OPEN, TOKEN_CLOSE, TOKEN_EQUALS, TOKEN_TAG };

struct Token {
    TokenKind kind;
    const u8* text;  // names and strings
    u32 length;
    f32 number;
    u32 tag;
};

// The bucket hash: the sound table's MSB-first CRC-32 (Crc32Msb).
u32 Crc32Msb(const void* bytes, u32 length) { return AudioCrc32(bytes, length); }

bool IsLetter(u8 c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(u8 c) { return c >= '0' && c <= '9'; }

class Lexer {
public:
    Lexer(const u8* text, u32 size) : p_(text), end_(text + size) {}

    Token Next() {
        for (;;) {
            if (p_ >= end_) return Token{TOKEN_END, nullptr, 0, 0.0f, 0};
            u8 c = *p_;
            if ((s8)c <= 32) {
                ++p_;
                continue;
            }
            if (c == '#') {
                while (p_ < end_ && *p_ != '\n') ++p_;
                if (p_ < end_) ++p_;
                continue;
            }
            if (IsLetter(c) || c == '_') return Name();
            if (c == '-' || c == '.' || IsDigit(c)) return Number();
            if (c == '"') return String();
            if (c == '{' || c == '}' || c == '=') {
                ++p_;
                return Token{c == '{' ? TOKEN_OPEN : c == '}' ? TOKEN_CLOSE : TOKEN_EQUALS, nullptr, 0, 0.0f, 0};
            }
            if (c == '@') return Tag();
            p_ += (end_ - p_) >= 2 ? 2 : 1;
        }
    }

private:
    Token Name() {
        const u8* start = p_;
        while (p_ < end_ && (IsLetter(*p_) || IsDigit(*p_) || *p_ == '_')) ++p_;
        return Token{TOKEN_NAME, start, (u32)(p_ - start), 0.0f, 0};
    }

    Token Number() {
        bool negative = false;
        if (*p_ == '-') {
            negative = true;
            ++p_;
        }
        double whole = 0.0;
        while (p_ < end_ && IsDigit(*p_)) whole = whole * 10.0 + (*p_++ - '0');
        double fraction = 0.0, scale = 1.0;
        if (p_ < end_ && *p_ == '.') {
            ++p_;
            int digits = 0;
            while (p_ < end_ && IsDigit(*p_)) {
                if (digits < kFractionDigitsKept) {
                    fraction = fraction * 10.0 + (*p_ - '0');
                    scale *= 10.0;
                    ++digits;
                }
                ++p_;
            }
        }
        double v = whole + fraction / scale;
        // Beyond the float range a value reads as infinity, never as a
        // conversion the language leaves undefined.
        f32 f = v > 3.4028234663852886e38 ? __builtin_inff() : (f32)v;
        return Token{TOKEN_NUMBER, nullptr, 0, negative ? -f : f, 0};
    }

    Token String() {
        const u8* start = ++p_;
        while (p_ < end_ && *p_ != '"') ++p_;
        Token t{TOKEN_STRING, start, (u32)(p_ - start), 0.0f, 0};
        if (p_ < end_) ++p_;
        return t;
    }

    Token Tag() {
        ++p_;
        u32 v = 0;
        if (p_ < end_ && IsDigit(*p_)) {
            while (p_ < end_ && IsDigit(*p_)) v = v * 10u + (u32)(*p_++ - '0');
            return Token{TOKEN_TAG, nullptr, 0, 0.0f, v};
        }
        int count = 0;
        while (p_ < end_ && (IsLetter(*p_) || IsDigit(*p_))) {
            v = (v << 8) | *p_++;
            ++count;
        }
        for (; count < 4; ++count) v = (v << 8) | '_';
        return Token{TOKEN_TAG, nullptr, 0, 0.0f, v};
    }

    const u8* p_;
    const u8* end_;
};

class Builder {
public:
    Builder(u8* at, u8* limit)
        : base_(at),
          strings_(at + 16),
          buckets_(at + 16 + INI_STRING_AREA),
          nodes_(at + INI_BUILD_HEADROOM),
          nodeRoom_((u32)((limit - (at + INI_BUILD_HEADROOM)) / (s64)sizeof(IniNode))) {
        std::memset(strings_, 0, INI_STRING_AREA);
        std::memset(buckets_, 0xFF, INI_BUCKETS * 2);
    }

    bool Parse(const u8* text, u32 size);
    IniTree* Finish();
    bool StringsFull() const { return stringsFull_; }

private:
    enum State { EXPECT_NAME, AFTER_NAME, AFTER_TAG, EXPECT_VALUE };

    u32 NodeOffset(u32 index) const { return (u32)(nodes_ - base_) + index * (u32)sizeof(IniNode); }
    IniNode* NodeAt(u32 offset) { return reinterpret_cast<IniNode*>(base_ + offset); }
    u16 Link(u32 offset) const {
        u16 v;
        std::memcpy(&v, strings_ + offset, 2);
        return v;
    }
    u16 Bucket(u32 h) const {
        u16 v;
        std::memcpy(&v, buckets_ + h * 2, 2);
        return v;
    }

    // The string's offset in the area, or -1 when the area is full. A
    // string reads up to its first NUL, so that is all that is kept.
    s32 Intern(const u8* s, u32 length) {
        length = (u32)strnlen(reinterpret_cast<const char*>(s), length);
        u32 h = Crc32Msb(s, length) & 0xFF;
        for (u32 o = Bucket(h); o != INI_CHAIN_END;) {
            u32 own = (u32)std::strlen(reinterpret_cast<const char*>(strings_ + o));
            if (own == length && std::memcmp(strings_ + o, s, length) == 0) return (s32)o;
            o = Link(o + ((own + 2) & ~1u));
        }
        u32 stored = (length + 2) & ~1u;  // characters, a NUL, and one more NUL to make it even
        if (next_ + stored + 2 > INI_STRING_AREA) return -1;
        u32 o = next_;
        std::memcpy(strings_ + o, s, length);
        strings_[o + length] = 0;
        u16 link = Bucket(h);
        std::memcpy(strings_ + o + stored, &link, 2);
        u16 head = (u16)o;
        std::memcpy(buckets_ + h * 2, &head, 2);
        next_ += stored + 2;
        return (s32)o;
    }

    // Appends a node; the pending tag goes with it. False when out of room.
    bool Write(u16 name, u32 kind, u32 value, u32* offset = nullptr) {
        if (count_ >= nodeRoom_) {
            return false;
        }
        u32 o = NodeOffset(count_++);
        *NodeAt(o) = IniNode{name, 0, pendingTag_, kind, value};
        pendingTag_ = 0;
        if (offset) *offset = o;
        return true;
    }

    bool Open() {
        u32 o;
        if (!Write(name_, INI_KIND_BEGIN, openBegin_, &o)) return false;
        openBegin_ = o;
        ++depth_;
        return true;
    }

    bool Close() {
        u32 endOffset;
        if (!Write(INI_NAME_SECTION_END, INI_KIND_END, openBegin_, &endOffset)) return false;
        IniNode* begin = NodeAt(openBegin_);
        u32 enclosing = begin->value;
        begin->value = endOffset + (u32)sizeof(IniNode);
        openBegin_ = enclosing;
        --depth_;
        return true;
    }

    u8* base_;
    u8* strings_;
    u8* buckets_;
    u8* nodes_;
    u32 nodeRoom_;
    u32 count_ = 0;
    u32 next_ = 2;  // the first string is stored at offset 2
    u32 pendingTag_ = 0;
    u32 openBegin_ = 0;
    u32 depth_ = 0;
    u16 name_ = 0;
    bool stringsFull_ = false;
};

bool Builder::Parse(const u8* text, u32 size) {
    Lexer lex(text, size);
    State state = EXPECT_NAME;
    for (;;) {
        Token t = lex.Next();
        if (t.kind == TOKEN_END) break;
        switch (state) {
        case EXPECT_NAME:
            if (t.kind == TOKEN_NAME) {
                s32 o = Intern(t.text, t.length);
                if (o < 0) {
                    stringsFull_ = true;
                    return false;
                }
                name_ = (u16)o;
                state = AFTER_NAME;
            } else if (t.kind == TOKEN_CLOSE && depth_ > 0) {
                if (!Close()) return false;
            }
            break;
        case AFTER_NAME:
            if (t.kind == TOKEN_OPEN) {
                if (!Open()) return false;
                state = EXPECT_NAME;
            } else if (t.kind == TOKEN_TAG) {
                pendingTag_ = t.tag;
                state = AFTER_TAG;
            } else if (t.kind == TOKEN_EQUALS) {
                state = EXPECT_VALUE;
            }
            break;
        case AFTER_TAG:
            if (t.kind == TOKEN_OPEN) {
                if (!Open()) return false;
                state = EXPECT_NAME;
            }
            break;
        case EXPECT_VALUE:
            if (t.kind == TOKEN_NUMBER) {
                u32 bits;
                std::memcpy(&bits, &t.number, 4);
                if (!Write(name_, INI_KIND_FLOAT, bits)) return false;
                state = EXPECT_NAME;
            } else if (t.kind == TOKEN_STRING) {
                s32 o = Intern(t.text, t.length);
                if (o < 0) {
                    stringsFull_ = true;
                    return false;
                }
                if (!Write(name_, INI_KIND_STRING, (u32)o)) return false;
                state = EXPECT_NAME;
            }
            break;
        }
    }
    return Write(INI_NAME_SECTION_END, INI_KIND_END, 0);
}

IniTree* Builder::Finish() {
    u8* moved = Align4(strings_ + next_);
    u32 distance = (u32)(nodes_ - moved);
    std::memmove(moved, nodes_, (size_t)count_ * sizeof(IniNode));
    IniNode* n = reinterpret_cast<IniNode*>(moved);
    for (u32 i = 0; i < count_; ++i)
        if ((n[i].kind == INI_KIND_BEGIN || n[i].kind == INI_KIND_END) && n[i].value != 0) n[i].value -= distance;
    IniTree* tree = reinterpret_cast<IniTree*>(base_);
    tree->nodeOffset = (u32)(moved - base_);
    tree->totalSize = tree->nodeOffset + count_ * (u32)sizeof(IniNode);
    tree->stringOffset = 16;
    tree->bucketOffset = 0;
    return tree;
}

IniTree* Place(IniTree* built, u8* home, u8** cursor, u8* limit, bool atTop) {
    u32 total = built->totalSize;
    if (atTop) {
        u8* top = reinterpret_cast<u8*>((uintptr_t)(limit - total) & ~(uintptr_t)3);
        std::memmove(top, built, total);
        return reinterpret_cast<IniTree*>(top);
    }
    std::memmove(home, built, total);
    *cursor = Align4(home + total);
    return reinterpret_cast<IniTree*>(home);
}

bool NameIs(const IniTree* tree, const IniNode* n, const char* name) {
    return VxStrICmp(IniTreeNodeName(tree, n), name) == 0;
}

const IniNode* NodeAtOffset(const IniTree* tree, u32 offset) {
    if (offset < tree->nodeOffset || offset > tree->totalSize - (u32)sizeof(IniNode) ||
        (offset - tree->nodeOffset) % sizeof(IniNode) != 0)
        return nullptr;
    return reinterpret_cast<const IniNode*>(reinterpret_cast<const u8*>(tree) + offset);
}

u32 OffsetOf(const IniTree* tree, const IniNode* n) {
    return (u32)(reinterpret_cast<const u8*>(n) - reinterpret_cast<const u8*>(tree));
}

const IniNode* CurrentKey(const IniTreeReader* r, const char* key) {
    if (!r || !r->tree || !r->current || !key) return nullptr;
    return IniTreeFindKey(r->tree, r->current, key);
}

}  // namespace

IniTree* IniTreeBuild(const void* text, u32 size, u8* at, u8* limit) {
    if (!text || !at || !limit) return nullptr;
    at = Align4(at);
    if (at >= limit || (u64)(limit - at) < (u64)INI_BUILD_HEADROOM + 2 * sizeof(IniNode)) {
        VX_WARNING("ini tree: no room to build (%lld bytes free)", (long long)(limit - at));
        return nullptr;
    }
    Builder b(at, limit);
    if (!b.Parse(static_cast<const u8*>(text), size)) {
        VX_WARNING("ini tree: %s", b.StringsFull() ? "its strings pass the 64 KB string area"
                                                   : "its nodes pass the end of the memory it was given");
        return nullptr;
    }
    return b.Finish();
}

IniTree* IniTreeFromText(const void* text, u32 size, u8** cursor, u8* limit, bool atTop) {
    if (!cursor || !*cursor || !limit) return nullptr;
    u8* home = Align4(*cursor);
    IniTree* built = IniTreeBuild(text, size, home, limit);
    return built ? Place(built, home, cursor, limit, atTop) : nullptr;
}

IniTree* IniTreeLoad(const char* name, u8** cursor, u8* limit, bool atTop) {
    if (!name || !cursor || !*cursor || !limit) return nullptr;
    char file[VX_FILE_NAME_MAX];
    int n = std::snprintf(file, sizeof file, "%s.ini", name);
    if (n <= 0 || n >= (int)sizeof file) return nullptr;
    u8* home = Align4(*cursor);
    s64 size = VxFileSize(file);
    if (size < 1 || home >= limit || size >= limit - home) return nullptr;
    if (VxFileLoadBuffer(file, home, (int)size) != (int)size) return nullptr;
    IniTree* built = IniTreeBuild(home, (u32)size, home + size, limit);
    return built ? Place(built, home, cursor, limit, atTop) : nullptr;
}

void IniTreeInit(IniTreeReader* reader) {
    if (reader) *reader = IniTreeReader{nullptr, nullptr};
}

bool IniTreeOpen(IniTreeReader* reader, const char* name, u8** cursor, u8* limit) {
    if (!reader) return false;
    reader->tree = IniTreeLoad(name, cursor, limit, true);
    reader->current = nullptr;
    return reader->tree != nullptr;
}

const IniNode* IniTreeFirstNode(const IniTree* tree) {
    return tree ? reinterpret_cast<const IniNode*>(reinterpret_cast<const u8*>(tree) + tree->nodeOffset) : nullptr;
}

u32 IniTreeNodeCount(const IniTree* tree) {
    return tree ? (tree->totalSize - tree->nodeOffset) / (u32)sizeof(IniNode) : 0;
}

const char* IniTreeString(const IniTree* tree, u32 offset) {
    if (!tree || offset >= tree->nodeOffset - tree->stringOffset) return "";
    return reinterpret_cast<const char*>(tree) + tree->stringOffset + offset;
}

const char* IniTreeNodeName(const IniTree* tree, const IniNode* node) {
    return node ? IniTreeString(tree, node->name) : "";
}

f32 IniNodeFloat(const IniNode* node) {
    f32 v = 0.0f;
    if (node) std::memcpy(&v, &node->value, 4);
    return v;
}

bool IniTreeNextSection(IniTreeReader* reader, const char* name) {
    if (!reader || !reader->tree || !name) return false;
    const IniNode* first = IniTreeFirstNode(reader->tree);
    const IniNode* end = first + IniTreeNodeCount(reader->tree);
    for (const IniNode* n = reader->current ? reader->current + 1 : first; n < end; ++n) {
        if (n->kind == INI_KIND_END) {
            if (n->value == 0) break;
            continue;
        }
        if (NameIs(reader->tree, n, name)) {
            reader->current = n;
            return true;
        }
    }
    reader->current = nullptr;
    return false;
}

const IniNode* IniTreeFindKey(const IniTree* tree, const IniNode* section, const char* key) {
    if (!tree || !section || !key) return nullptr;
    const IniNode* end = IniTreeFirstNode(tree) + IniTreeNodeCount(tree);
    const IniNode* n = section + 1;
    while (n < end) {
        if (n->kind == INI_KIND_END) return nullptr;
        if (NameIs(tree, n, key)) return n;
        if (n->kind == INI_KIND_BEGIN) {
            // A child section left open runs to the end of the text: nothing
            // after it belongs to this section.
            const IniNode* after = n->value > OffsetOf(tree, n) ? NodeAtOffset(tree, n->value) : nullptr;
            if (!after) return nullptr;
            n = after;
            continue;
        }
        ++n;
    }
    return nullptr;
}

const char* IniTreeGetString(const IniTreeReader* reader, const char* key) {
    const IniNode* n = CurrentKey(reader, key);
    return n && n->kind == INI_KIND_STRING ? IniTreeString(reader->tree, n->value) : "";
}

s32 IniTreeGetInt(const IniTreeReader* reader, const char* key) {
    const IniNode* n = CurrentKey(reader, key);
    return n && n->kind == INI_KIND_FLOAT ? ConfigTruncate(IniNodeFloat(n)) : 0;
}

f32 IniTreeGetFloat(const IniTreeReader* reader, const char* key) {
    const IniNode* n = CurrentKey(reader, key);
    return n && n->kind == INI_KIND_FLOAT ? IniNodeFloat(n) : 0.0f;
}

s32 IniTreeKeyType(const IniTreeReader* reader, const char* key) {
    const IniNode* n = CurrentKey(reader, key);
    return n ? (s32)n->kind : -1;
}
