// Writers of ".ai2" files and script texts.
//
// aiWriteAi2 writes every field the reader reads, version by version, in
// the reader's order; Ai2FinishPath derives what the level tools compute
// (links, connection yaws and lengths, the cheapest-way next-hop tables and
// the route tables) so a caller only places nodes and joins them.
// AiScriptWriter writes script text in the layout the loader reads.
#include "ai/aiwriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "vx2api/vxmath/vxtrig.h"

namespace {

// Byte buffer the binary writers append to. Multi-byte values are split by shifts, low byte first,
// so the output doesn't depend on the byte order of the machine that runs it. Nothing is aligned
// or padded here; the callers write the filler bytes the layout needs.
class Out {
public:
    std::vector<u8> bytes;
    void U8(u32 v) { bytes.push_back((u8)v); }
    void U16(u32 v) {
        U8(v & 0xFF);
        U8((v >> 8) & 0xFF);
    }
    void I32(s32 v) {
        u32 w = (u32)v;
        for (int i = 0; i < 4; ++i) U8((w >> (8 * i)) & 0xFF);
    }
    // The float's bits are copied unchanged into an integer, so the exact value survives, negative
    // zero included.
    void F32(f32 f) {
        u32 w;
        memcpy(&w, &f, 4);
        I32((s32)w);
    }
    void Vec(const VxVec& v) {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
    // A fixed-width field: shorter names are filled up with zeros, longer ones are cut. A name of
    // exactly size characters leaves no terminating zero.
    void Name(const std::string& s, size_t size) {
        for (size_t i = 0; i < size; ++i) U8(i < s.size() ? (u8)s[i] : 0);
    }
    // Writes neither length nor terminator, so the caller has to put the length in front.
    void Raw(const std::string& s) {
        for (char c : s) U8((u8)c);
    }
};

// A direction word takes 4 bytes from version 12, 2 bytes in versions 9 to 11 and 1 byte before
// that. The narrower forms keep only the low bits: 0x110 is written whole in version 10 but as
// 0x10 in version 8.
void WriteDirection(Out& o, s32 v, s32 word) {
    if (v > 11) o.I32(word);
    else if (v >= 9) o.U16((u16)(s16)word);
    else o.U8((u8)(s8)word);
}

// The order of the writes is the format, and no field carries a tag, so a field added or dropped
// here shifts everything after it. The node count goes into one byte and the tables use 255 for
// "no entry", so a path has to stay within 255 nodes.
void WritePath(Out& o, s32 v, const Ai2Path& p) {
    size_t n = p.nodes.size(), nc = p.connections.size();
    o.Name(p.name, 16);
    o.U8((u32)n);
    o.U8(p.keptByte);
    if (v == 1) o.U8((u32)nc);
    else o.U16((u32)nc);
    for (const Ai2Connection& c : p.connections) {
        o.U8(c.a);
        o.U8(c.b);
        WriteDirection(o, v, c.dir[0]);
        WriteDirection(o, v, c.dir[1]);
        o.U16(c.yaw);
        o.U16(c.routes);
        o.F32(c.cost);
        o.F32(c.length);
    }
    if (v == 1) o.U8(0);
    for (const Ai2Node& node : p.nodes) {
        o.I32((s32)node.name.size());
        o.Raw(node.name);
        o.Vec(node.position);
        o.F32(node.radius);
        // The node holds its bottom and top relative to its own height, while the file gets
        // absolute heights: with position.y 3 and bottom -1, 2 is written.
        if (v > 7) {
            o.F32(node.position.y + node.bottom);
            o.F32(node.position.y + node.top);
        }
        o.U8((u32)node.links.size());
        o.U8(node.keptByte);
        o.U8(0);
        o.U8(node.flags);
        o.U16(node.keptWord);
        // Older versions keep the byte and write it as zero, so the fields behind it don't move.
        o.U8(v >= 19 ? node.exit : 0);
        o.U8((u32)node.object.size());
        if (!node.object.empty()) {
            o.Raw(node.object);
            o.Vec(node.objectOffset);
        }
        // The link words are padded to an even number, which keeps the list a multiple of four
        // bytes: 3 links take 4 words. The link count written above stays the true one, without
        // the filler.
        if (nc > 0) {
            for (s16 l : node.links) o.U16((u16)l);
            if (node.links.size() & 1) o.U16(0);
        }
        if (v >= 5) {
            o.U16(node.routes);
            o.U16(node.routeExits);
        }
    }
    // One row of n bytes for each node. Rows or columns that nextHop doesn't have are written as
    // 255, so the table has its full n by n size even if Ai2FinishPath was not run.
    for (size_t r = 0; r < n; ++r)
        for (size_t c = 0; c < n; ++c) o.U8(r < p.nextHop.size() && c < p.nextHop[r].size() ? p.nextHop[r][c] : 255);
    if (v >= 5) {
        o.U8((u32)p.routes.size());
        for (const Ai2Route& r : p.routes) {
            o.U8((u32)r.name.size());
            // An unnamed route is only its zero length byte followed by its type list.
            if (!r.name.empty()) {
                o.Raw(r.name);
                o.U8((u32)r.nodes.size());
                o.U8((u32)r.gateways.size());
                o.U16(0);
                if (n > 0 && !r.nodes.empty()) {
                    for (size_t k = 0; k < n; ++k) o.U8(k < r.local.size() ? r.local[k] : 255);
                    for (u8 x : r.nodes) o.U8(x);
                    // One row for each route node, but each row is n wide. Ai2FinishPath numbers
                    // the columns by position within the route, so the columns past the route's
                    // node count hold 255.
                    for (size_t i = 0; i < r.nodes.size(); ++i)
                        for (size_t k = 0; k < n; ++k)
                            o.U8(i < r.nextHop.size() && k < r.nextHop[i].size() ? r.nextHop[i][k] : 255);
                    for (u8 g : r.gateways) o.U8(g);
                }
            }
            o.U8((u32)r.types.size());
            for (const std::string& t : r.types) {
                o.U8((u32)t.size());
                o.Raw(t);
            }
        }
    }
    if (v >= 19) {
        o.U8((u32)p.exits.size());
        for (const Ai2Path::Exit& e : p.exits) {
            o.U8(e.node);
            o.U16(e.group);
        }
    }
}

// Cheapest first hops from every node over the connections that pass the
// filter: hop[a][b] is the link index of a's first connection towards b.
template <typename Filter>
std::vector<std::vector<u8>> FirstHops(const Ai2Path& p, Filter use) {
    size_t n = p.nodes.size();
    std::vector<std::vector<u8>> hop(n, std::vector<u8>(n, 255));
    for (size_t src = 0; src < n; ++src) {
        std::vector<f32> dist(n, 3.4e38f);
        std::vector<int> first(n, -1);
        std::vector<bool> done(n, false);
        dist[src] = 0.0f;
        for (;;) {
            int u = -1;
            // Picks the nearest unfinished node that has been reached; on a tie the lower index
            // wins. 3.4e38 stands for "not reached".
            for (size_t i = 0; i < n; ++i)
                if (!done[i] && dist[i] < 3.4e38f && (u < 0 || dist[i] < dist[u])) u = (int)i;
            // The nodes still open can't be reached from src.
            if (u < 0) break;
            done[u] = true;
            const Ai2Node& node = p.nodes[u];
            for (size_t k = 0; k < node.links.size(); ++k) {
                const Ai2Connection& c = p.connections[node.links[k]];
                if (!use(node.links[k])) continue;
                int w = c.a == u ? c.b : c.a;
                f32 d = dist[u] + c.cost;
                // The strict comparison keeps the way found first when costs are equal. It also
                // makes a connection from a node to itself harmless, as it can't lower the cost.
                if (d < dist[w]) {
                    dist[w] = d;
                    // Leaving the source, the link index itself is the first hop; farther out the
                    // node inherits the first hop of the one it was reached from. The index
                    // therefore always refers to the source's link list.
                    first[w] = (u == (int)src) ? (int)k : first[u];
                }
            }
        }
        for (size_t b = 0; b < n; ++b)
            if (b != src && first[b] >= 0) hop[src][b] = (u8)first[b];
    }
    return hop;
}

}  // namespace

// Only appends the connection and returns its index. The nodes' link lists and the tables don't
// know it until Ai2FinishPath runs, and both ends must be existing nodes by then.
int Ai2Connect(Ai2Path* path, int a, int b, s32 dirAB, s32 dirBA, u16 routes) {
    Ai2Connection c;
    c.a = (u8)a;
    c.b = (u8)b;
    c.dir[0] = dirAB;
    c.dir[1] = dirBA;
    c.routes = routes;
    path->connections.push_back(c);
    return (int)path->connections.size() - 1;
}

// The steps build on each other: the searches need the links and costs, and the route tables need
// the node indices of the route. Run it again after adding nodes or connections; link lists and
// next-hop tables are rebuilt from scratch.
void Ai2FinishPath(Ai2Path* p) {
    for (Ai2Node& node : p->nodes) node.links.clear();
    for (size_t i = 0; i < p->connections.size(); ++i) {
        Ai2Connection& c = p->connections[i];
        const VxVec& a = p->nodes[c.a].position;
        const VxVec& b = p->nodes[c.b].position;
        f32 dx = b.x - a.x, dz = b.z - a.z;
        c.yaw = (u16)VxAngAtan2(dx, dz);
        // Zero means "not given", so lengths and costs set by the caller are kept. A length filled
        // in by an earlier call is kept too, even if a node has moved since. The distance ignores
        // height: from (0,0,0) to (0,5,20) it is 20.
        if (c.length == 0.0f) c.length = std::sqrt(dx * dx + dz * dz);
        if (c.cost == 0.0f) c.cost = c.length;
        p->nodes[c.a].links.push_back((s16)i);
        // A connection that joins a node to itself is listed once.
        if (c.b != c.a) p->nodes[c.b].links.push_back((s16)i);
    }
    p->nextHop = FirstHops(*p, [](int) { return true; });
    size_t n = p->nodes.size();
    for (size_t r = 0; r < p->routes.size(); ++r) {
        Ai2Route& route = p->routes[r];
        route.local.assign(n, 255);
        for (size_t k = 0; k < route.nodes.size(); ++k) {
            route.local[route.nodes[k]] = (u8)k;
            // Route membership is a 16-bit word, so only the first 16 routes have a bit.
            if (r < 16) p->nodes[route.nodes[k]].routes |= (u16)(1u << r);
        }
        // A route's ways use only connections that carry its bit in their routes word, so the
        // caller has to set that bit when joining the nodes.
        auto onRoute = [&](int c) { return r < 16 && (p->connections[c].routes >> r) & 1; };
        std::vector<std::vector<u8>> all = FirstHops(*p, onRoute);
        route.nextHop.assign(route.nodes.size(), std::vector<u8>(n, 255));
        for (size_t i = 0; i < route.nodes.size(); ++i)
            for (size_t d = 0; d < route.nodes.size(); ++d) route.nextHop[i][d] = all[route.nodes[i]][route.nodes[d]];
    }
}

// Nodes are named N0, N1 and so on in the order given, and the pairs in links are indices into
// that list. The result is already finished; after further changes Ai2FinishPath has to run again.
Ai2Path Ai2PathOf(const std::string& name, const std::vector<VxVec>& nodes,
                  const std::vector<std::pair<int, int>>& links, f32 radius) {
    Ai2Path p;
    p.name = name;
    for (size_t i = 0; i < nodes.size(); ++i) {
        Ai2Node n;
        char text[16];
        snprintf(text, sizeof text, "N%u", (unsigned)i);
        n.name = text;
        n.position = nodes[i];
        n.radius = radius;
        p.nodes.push_back(n);
    }
    for (const auto& l : links) Ai2Connect(&p, l.first, l.second);
    Ai2FinishPath(&p);
    return p;
}

// f.version decides which sections and fields exist and how wide some are. Values the chosen
// version has no room for are left out silently, so they don't come back when the file is read.
std::vector<u8> aiWriteAi2(const Ai2File& f) {
    Out o;
    s32 v = f.version;
    o.I32(v);
    o.I32((s32)f.paths.size());
    for (const Ai2Path& p : f.paths) WritePath(o, v, p);
    // The group table is tied to the paths and is missing altogether, count included, when there
    // are none.
    if (v >= 19 && !f.paths.empty()) {
        o.U16((u32)f.groups.size());
        for (const std::vector<u8>& g : f.groups) {
            o.U8((u32)g.size());
            for (u8 x : g) o.U8(x);
        }
    }
    if (v >= 4) {
        o.I32((s32)f.areas.size());
        for (const Ai2Area& a : f.areas) {
            o.Name(a.name, 16);
            o.Vec(a.centre);
            o.F32(a.halfWidth);
            o.F32(a.height);
            o.F32(a.halfDepth);
            o.U16((u16)a.yaw);
            o.U16(0);
        }
    }
    // Without paths the file ends after the areas; locators, sets, placements and obstacles in f
    // are not written.
    if (f.paths.empty()) return o.bytes;
    if (v >= 6) {
        o.I32((s32)f.locators.size());
        for (const Ai2Locator& l : f.locators) {
            o.Name(l.name, 16);
            o.Vec(l.position);
            o.U16((u16)l.yaw);
            o.U8(l.path);
            o.U8(l.direction);
            o.U16(l.connection);
            o.F32(l.t);
            o.F32(l.offset);
            if (v > 14) o.I32(l.relYaw);
        }
    }
    if (v > 17) {
        o.I32((s32)f.locatorSets.size());
        for (const Ai2LocatorSet& s : f.locatorSets) {
            o.Name(s.name, 16);
            o.I32((s32)s.members.size());
            for (u8 m : s.members) o.U8(m);
        }
    }
    o.I32((s32)f.placements.size());
    for (const Ai2Placement& p : f.placements) {
        o.Name(p.name, 16);
        o.Name(p.script, 16);
        // The type name's field grows from 16 to 32 bytes with version 14, so a longer name is cut
        // in older files.
        o.Name(p.type, v > 13 ? 32 : 16);
        o.Vec(p.origin);
        o.U16((u16)p.yaw);
        // The zeros up to paramFlags are fixed filler that keeps the later fields in place.
        if (v > 15) o.U8(0);
        o.U16(0);
        o.I32(0);
        o.F32(0.0f);
        o.F32(0.0f);
        o.I32(p.paramFlags);
        o.U8(p.path);
        o.U8(p.direction);
        o.U16(p.connection);
        if (v > 2)
            for (f32 x : p.params) o.F32(x);
        if (v >= 4) {
            // Optional names follow a 4-byte flag: an empty name costs 4 bytes, a present one 20.
            o.I32(p.area.empty() ? 0 : 1);
            if (!p.area.empty()) o.Name(p.area, 16);
        }
        if (v >= 6) {
            o.I32(p.locator.empty() ? 0 : 1);
            if (!p.locator.empty()) o.Name(p.locator, 16);
        }
        if (v > 16) {
            o.I32(p.locator2.empty() ? 0 : 1);
            if (!p.locator2.empty()) o.Name(p.locator2, 16);
        }
        if (v > 7) {
            for (u8 b : p.bytes) o.U8(b);
            o.F32(p.floats[0]);
            o.F32(p.floats[1]);
        }
        if (v > 9) o.F32(p.floats[2]);
        // The fourth of the bytes written above doubles as the flag for this name, so the name
        // must be there exactly when that byte is 1.
        if (v > 7 && p.bytes[3] == 1) o.Name(p.area2, 16);
        if (v > 10) {
            for (f32 s : p.senses) o.F32(s);
            o.I32(0);
        }
    }
    if (v > 12) {
        o.I32((s32)f.obstacles.size());
        for (const Ai2Obstacle& b : f.obstacles) {
            o.Vec(b.position);
            o.F32(b.radius);
            o.F32(b.bottom);
            o.F32(b.top);
            if (v > 14) {
                o.I32(b.yaw);
                o.F32(b.halfX);
                o.F32(b.halfZ);
                o.U8(b.shape);
                o.U16(0);
            } else {
                // Without yaw, half sizes and shape, three filler bytes remain, the same number
                // that shape and its filler take in the newer layout.
                o.U16(0);
                o.U8(0);
            }
            o.U8(b.flags);
            o.U8((u32)b.object.size());
            if (!b.object.empty()) {
                o.Raw(b.object);
                o.Vec(b.objectOffset);
                if (v > 14) o.I32(b.yawOffset);
            }
        }
    }
    return o.bytes;
}

// ---- scripts ----

namespace {

// Six significant digits, without trailing zeros: 0.1f gives 0.1, while 1234567 becomes
// 1.23457e+06 and loses its last digits.
std::string Number(f32 v) {
    char text[48];
    snprintf(text, sizeof text, "%g", (double)v);
    return text;
}

// Braces stand on their own lines at the keyword's indent, the content two spaces deeper. An empty
// list still gives a block with both braces.
void Block(std::string& t, const std::string& keyword, const std::vector<std::string>& lines, const char* indent) {
    t += indent + keyword + "\n" + indent + "{\n";
    for (const std::string& l : lines) t += std::string(indent) + "  " + l + "\n";
    t += std::string(indent) + "}\n";
}

}  // namespace

// Like the other methods of the writer, it appends to m_text and returns the writer, so calls can
// be chained and their order is the order in the script.
AiScriptWriter& AiScriptWriter::Param(int slot, const std::string& name, f32 value) {
    m_text += "PARAM " + std::to_string(slot) + " " + name + " " + Number(value) + "\n";
    return *this;
}

AiScriptWriter& AiScriptWriter::Const(const std::string& name, f32 value) {
    m_text += "CONST " + name + " " + Number(value) + "\n";
    return *this;
}

AiScriptWriter& AiScriptWriter::Include(const std::string& file) {
    m_text += "INCLUDE " + file + "\n";
    return *this;
}

// The Source line is left out when source is empty.
AiScriptWriter& AiScriptWriter::Derive(const std::string& base, const std::string& source) {
    m_text += "DERIVEFROMSCRIPT\n{\n  Script=" + base + "\n";
    if (!source.empty()) m_text += "  Source=" + source + "\n";
    m_text += "}\n";
    return *this;
}

AiScriptWriter& AiScriptWriter::ConditionMacro(const std::string& name, const std::vector<std::string>& lines) {
    m_text += "CONDITIONMACRO " + name + "\n{\n";
    for (const std::string& l : lines) m_text += "  " + l + "\n";
    m_text += "}\n";
    return *this;
}

AiScriptWriter& AiScriptWriter::ActionMacro(const std::string& name, const std::vector<std::string>& lines) {
    m_text += "ACTIONMACRO " + name + "\n{\n";
    for (const std::string& l : lines) m_text += "  " + l + "\n";
    m_text += "}\n";
    return *this;
}

// Return state, source and gate are each optional and leave no trace when empty. The gate becomes
// a CONDITIONS block nested inside the reference.
AiScriptWriter& AiScriptWriter::Reference(const std::string& script, const std::string& returnState,
                                          const std::vector<std::string>& gate, const std::string& source) {
    m_text += "REFERENCESCRIPT\n{\n  Script=" + script + "\n";
    if (!returnState.empty()) m_text += "  ReturnState=" + returnState + "\n";
    if (!source.empty()) m_text += "  Source=" + source + "\n";
    if (!gate.empty()) Block(m_text, "CONDITIONS", gate, "  ");
    m_text += "}\n";
    return *this;
}

// Both blocks are written even when their lists are empty, unlike the gate of Reference.
AiScriptWriter& AiScriptWriter::State(const std::string& name, const std::vector<std::string>& conditions,
                                      const std::vector<std::string>& actions) {
    m_text += "STATE " + name + "\n{\n";
    Block(m_text, "CONDITIONS", conditions, "  ");
    Block(m_text, "ACTIONS", actions, "  ");
    m_text += "}\n";
    return *this;
}

// Puts text in as it stands, for anything the other methods don't cover; only the line end is
// added.
AiScriptWriter& AiScriptWriter::Line(const std::string& text) {
    m_text += text + "\n";
    return *this;
}

// One name on each line, the last one included; an empty list gives an empty text.
std::string aiWriteScriptList(const std::vector<std::string>& names) {
    std::string t;
    for (const std::string& n : names) t += n + "\n";
    return t;
}
