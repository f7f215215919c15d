// The level AI file reader.
//
// An ".ai2" file is written by the level tools: a version word (1 to 19),
// then the path network (per path its connections, nodes, next-hop table,
// routes and exits; then the path groups), the trigger areas, and, when
// there is a network, the locators, locator sets, placements and obstacles.
// There is no magic and no section size; fields come and go with the
// version. The file is read from memory (a member of the level's "ai.pak",
// or the loose file placed for the read at the top of the level heap's free
// space) into the level's private block.
//
// What it refuses: the image is outside input, so every count, name length
// and index is checked against the bytes left and against the table it
// names (connection ends and node links against the path's tables,
// next-hop entries against the links of their node, route nodes and
// gateways against the path's nodes, exits against the path groups, group
// members against the paths, locator and placement places against paths and
// connections, set members against the locators). On the first fault the
// level keeps no AI data at all and a warning names the fault; its scripts
// still load. Trigger areas beyond 64 (an AiBody marks areas in 64 bits) and
// file obstacles beyond 192 (what the avoidance pass collects) are read past
// and dropped with a warning.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "ai/aiimage.h"
#include "ai/ailevel.h"
#include "ai/aimem.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxpakfile.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

// State carried through one load: the level being filled, the read position with its fault, the
// file version and the scene used for name lookups. A fault stays in the reader, so code here can
// do several reads in a row and test in.Ok() once, before it trusts a value as an index or a size.
struct Loader {
    AiLevel* level;
    AiImageReader in;
    s32 v;
    void* scene;
};

// Returns false in each case, so a bool reader can record the fault and leave in one statement.
// Text that does not fit the 96-byte buffer is cut short by vsnprintf.
bool Fault(Loader& L, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool Fault(Loader& L, const char* format, ...) {
    char text[96];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    L.in.Fail(text);
    return false;
}

// Takes memory from the level's block, not from the heap. A zero size becomes one byte, so a null
// result means failure, never an empty table. The readers leave absent fields untouched and OR
// bits into fresh records, so they count on the block being zero beforehand.
void* Take(Loader& L, u32 size, const char* what) {
    if (!L.in.Ok()) return nullptr;
    if (size == 0) size = 1;
    void* p = aiAlloc(&L.level->blockCursor, &L.level->blockEnd, size);
    if (!p) Fault(L, "out of AI memory for %s (%u bytes)", what, size);
    return p;
}

// A table of count records of at least minSize bytes each must fit in what
// is left before anything is allocated for it.
bool Fits(Loader& L, u64 count, u32 minSize, const char* what) {
    if (!L.in.Ok()) return false;
    // The count is 64 bits wide, so the product cannot wrap for a 32-bit count. For example
    // 0x7FFFFFFF records of 44 bytes give about 94 billion, which is compared in full with the
    // bytes left.
    if (count * minSize > L.in.Left()) return Fault(L, "%llu %s do not fit in the %u bytes left",
                                                    (unsigned long long)count, what, L.in.Left());
    return true;
}

// Positions, sizes and lengths that the geometry takes: finite and within
// what any level can hold, so no test or table lookup ever sees an infinity.
constexpr f32 kCoordLimit = 1.0e7f;
// The test is written as a negated range because a NaN fails both comparisons and so ends up
// refused, as do the infinities. The limits themselves are refused too. Callers may ignore the
// result, since the fault is also kept in the reader.
bool Coords(Loader& L, const char* what, u32 index, std::initializer_list<f32> values) {
    if (!L.in.Ok()) return false;
    for (f32 v : values)
        if (!(v > -kCoordLimit && v < kCoordLimit)) return Fault(L, "%s %u holds %g", what, index, (double)v);
    return true;
}

// The find hook is optional. Without it the result is null, and callers then keep the record but
// leave it unattached.
AiSceneObject FindObject(void* scene, const char* name) {
    const AiSceneHooks* h = aiSceneHooks();
    return h->find ? h->find(scene, name) : nullptr;
}

// The stored width grew with the version: one byte up to 8, two bytes for 9 to 11, four from 12.
// The narrow forms are sign-extended, so a stored byte 0xFF becomes 0xFFFFFFFF, the same word that
// a four-byte -1 gives.
u32 ReadDirectionWord(Loader& L) {
    if (L.v > 11) return (u32)L.in.I32("connection direction");
    if (L.v >= 9) return (u32)(s32)L.in.S16("connection direction");
    return (u32)(s32)L.in.S8("connection direction");
}

// Must run before the nodes are read, because node links become pointers into this table. The ends
// can be checked already, as the node count comes earlier in the file than the nodes.
bool ReadConnections(Loader& L, AiPath* path) {
    // The fixed fields take 14 bytes (two ends, yaw, routes, cost, length) and the two direction
    // words add 8, 4 or 2, which gives 22, 18 or 16.
    u32 minSize = L.v > 11 ? 22 : (L.v >= 9 ? 18 : 16);
    if (!Fits(L, path->connectionCount, minSize, "connections")) return false;
    if (path->connectionCount == 0) return true;
    path->connections = static_cast<AiConnection*>(
        Take(L, sizeof(AiConnection) * path->connectionCount, "connections"));
    for (u32 i = 0; L.in.Ok() && i < path->connectionCount; ++i) {
        AiConnection& c = path->connections[i];
        c.a = L.in.U8("connection end");
        c.b = L.in.U8("connection end");
        c.dir[0] = ReadDirectionWord(L);
        c.dir[1] = ReadDirectionWord(L);
        c.loadedDir[0] = c.dir[0];
        c.loadedDir[1] = c.dir[1];
        c.yaw = L.in.U16("connection yaw");
        c.routes = L.in.U16("connection routes");
        c.cost = L.in.F32("connection cost");
        c.length = L.in.F32("connection length");
        // Keeps a stored length of exactly zero out of the table, so that dividing by a
        // connection's length cannot be a division by zero.
        if (c.length == 0.0f) c.length = 0.00001f;
        if (!Coords(L, "connection", i, {c.length, c.cost})) return false;
        if (L.in.Ok() && (c.a >= path->nodeCount || c.b >= path->nodeCount))
            return Fault(L, "path %u connection %u joins node %u and %u of %u", path->index, i, c.a, c.b,
                         path->nodeCount);
    }
    return L.in.Ok();
}

// Reads one variable-length node record. The connection table must be in place and
// path->connectionCount final, since both the layout of the record and its link pointers depend on
// them.
bool ReadNode(Loader& L, AiPath* path, u32 index) {
    AiNode& n = path->nodes[index];
    // The length is a signed word from the file. Checking it against the bytes left before adding
    // one for the terminator keeps the allocation size from wrapping.
    s32 nameLength = L.in.I32("node name length");
    if (!L.in.Ok()) return false;
    if (nameLength < 0 || (u32)nameLength > L.in.Left())
        return Fault(L, "path %u node %u name length %d with %u bytes left", path->index, index, nameLength,
                     L.in.Left());
    if (nameLength > 0) {
        n.name = static_cast<char*>(Take(L, (u32)nameLength + 1, "a node name"));
        if (n.name) L.in.Name(n.name, (u32)nameLength, "node name");
    }
    n.position.x = L.in.F32("node position");
    n.position.y = L.in.F32("node position");
    n.position.z = L.in.F32("node position");
    n.radius = L.in.F32("node radius");
    // Files up to version 7 store no vertical extent, so one is made around the node's height.
    // With y = 2 and a default half height of 1.5 the node spans 0.5 to 3.5.
    if (L.v > 7) {
        n.bottom = L.in.F32("node bottom");
        n.top = L.in.F32("node top");
    } else {
        f32 h = aiSettings()->defaultHalfHeight;
        n.bottom = n.position.y - h;
        n.top = n.position.y + h;
    }
    u32 links = L.in.U8("node link count");
    n.fileByte = L.in.U8("node byte");
    L.in.Skip(1, "node spare byte");
    n.flags = L.in.U8("node flags");
    n.fileWord = L.in.U16("node word");
    // The byte is present in older files too and must be consumed to keep the position right, but
    // it counts as an exit index only from version 19. Before that the node gets AI_NONE8, which
    // the exit check in ReadPath passes over.
    u8 exitByte = L.in.U8("node exit byte");
    n.exit = L.v >= 19 ? exitByte : AI_NONE8;
    u32 objectLength = L.in.U8("node object name length");
    // The length comes from one byte, so at most 255 characters and a terminator are needed.
    char object[256];
    if (objectLength) {
        L.in.Name(object, objectLength, "node object name");
        n.objectOffset.x = L.in.F32("node object offset");
        n.objectOffset.y = L.in.F32("node object offset");
        n.objectOffset.z = L.in.F32("node object offset");
    }
    // A path without connections has no link indexes in its node records. The stored link count is
    // then ignored and linkCount stays 0, so CheckHop accepts nothing but AI_NONE8 for such a
    // node.
    if (path->connectionCount > 0) {
        n.linkCount = (u8)links;
        if (links) {
            n.links = static_cast<AiConnection**>(Take(L, sizeof(AiConnection*) * links, "node links"));
            for (u32 k = 0; L.in.Ok() && k < links; ++k) {
                // The index is signed, so values from 0x8000 up arrive negative and are refused,
                // even though a path's connection count can be larger than 32767.
                s32 c = L.in.S16("node link");
                if (L.in.Ok() && (c < 0 || c >= path->connectionCount))
                    return Fault(L, "path %u node %u link %u names connection %d of %u", path->index, index, k,
                                 c, path->connectionCount);
                n.links[k] = &path->connections[c];
            }
            // Link indexes are two bytes each and the list is padded to a multiple of four: three
            // links take 6 bytes and 2 of padding.
            if (links & 1) L.in.Skip(2, "node link padding");
        }
    }
    if (L.v >= 5) {
        n.routes = L.in.U16("node routes");
        n.routeExits = L.in.U16("node route exits");
    }
    if (!Coords(L, "node", index,
                {n.position.x, n.position.y, n.position.z, n.radius, n.bottom, n.top, n.objectOffset.x,
                 n.objectOffset.y, n.objectOffset.z}))
        return false;
    // Derived only after Coords has passed, so the square is finite: a radius just under 1e7 gives
    // about 1e14. The relative heights hold the extent measured from the node's own y, so a span
    // of 0.5 to 3.5 around y = 2 becomes -1.5 to 1.5.
    n.radiusSq = n.radius * n.radius;
    n.bottomRel = n.bottom - n.position.y;
    n.topRel = n.top - n.position.y;
    n.costDest[0] = n.costDest[1] = AI_NONE8;
    // The name is looked up only once the whole record has been read without a fault. A name the
    // scene does not know is no fault: the node stays in place with attached at 0.
    if (objectLength && L.in.Ok()) {
        n.object = FindObject(L.scene, object);
        n.attached = n.object ? 1 : 0;
    }
    return L.in.Ok();
}

// A link index of a next-hop table must name one of its node's links.
bool CheckHop(Loader& L, const AiPath* path, u32 node, u8 hop, const char* table, u32 row, u32 column) {
    // AI_NONE8 marks an entry without a link and is valid for any node. Otherwise a node with
    // three links accepts 0, 1 and 2.
    if (hop == AI_NONE8 || hop < path->nodes[node].linkCount) return true;
    return Fault(L, "path %u %s [%u][%u] is link %u of a node with %u", path->index, table, row, column, hop,
                 path->nodes[node].linkCount);
}

// Reads a square table of one byte per pair of nodes. Row r holds link indexes of node r, so the
// nodes and their link counts must be read first. A path without nodes succeeds and keeps nextHop
// null.
bool ReadNextHops(Loader& L, AiPath* path) {
    u32 n = path->nodeCount;
    // When Fits has failed, Ok() is already false, so this one return serves both the fault and
    // the empty table. With 200 nodes the table needs 40000 bytes.
    if (!Fits(L, (u64)n * n, 1, "next-hop entries") || n == 0) return L.in.Ok();
    path->nextHop = static_cast<u8**>(Take(L, sizeof(u8*) * n, "the next-hop table"));
    for (u32 r = 0; L.in.Ok() && r < n; ++r) {
        path->nextHop[r] = static_cast<u8*>(Take(L, n, "a next-hop row"));
        L.in.Bytes(path->nextHop[r], n, "next-hop row");
        for (u32 c = 0; L.in.Ok() && c < n; ++c)
            if (!CheckHop(L, path, r, path->nextHop[r][c], "next hop", r, c)) return false;
    }
    return L.in.Ok();
}

// A route covers a subset of the path's nodes with its own numbering: nodes maps a local index to
// a path node, local maps back, and nextHop has one row per local node. The type list that follows
// fills the masks. Needs the link counts that ReadNode has set.
bool ReadRoute(Loader& L, AiPath* path, u32 index) {
    AiRoute& r = path->routes[index];
    u32 n = path->nodeCount;
    s32 nameLength = L.in.S8("route name length");
    if (!L.in.Ok()) return false;
    if (nameLength < 0) return Fault(L, "path %u route %u name length %d", path->index, index, nameLength);
    // A route with no name has no counts and no tables in the file; the type list follows
    // directly.
    if (nameLength > 0) {
        r.name = static_cast<char*>(Take(L, (u32)nameLength + 1, "a route name"));
        if (r.name) L.in.Name(r.name, (u32)nameLength, "route name");
        u32 a = L.in.U8("route node count");
        u32 b = L.in.U8("route gateway count");
        L.in.Skip(2, "route spare bytes");
        // With no route nodes, or in a path without nodes, neither tables nor gateways are read,
        // whatever gateway count is stored, and the counts of the route stay 0.
        if (L.in.Ok() && n > 0 && a > 0) {
            if (a > n) return Fault(L, "path %u route %u has %u nodes of %u", path->index, index, a, n);
            // The sum is the local map, the node list and one row of n bytes per route node. With
            // n = 10 and a = 4 that is 10 + 4 + 40 = 54 bytes.
            if (!Fits(L, (u64)n + a + (u64)a * n, 1, "route tables")) return false;
            r.nodeCount = (u8)a;
            // Sized by the path's nodes, not the route's. An entry of nodeCount or more passes the
            // checks below and means that the node has no local index, so test it before using it
            // as a row.
            r.local = static_cast<u8*>(Take(L, n, "a route"));
            r.nodes = static_cast<u8*>(Take(L, a, "a route"));
            r.nextHop = static_cast<u8**>(Take(L, sizeof(u8*) * a, "a route"));
            L.in.Bytes(r.local, n, "route local indexes");
            L.in.Bytes(r.nodes, a, "route nodes");
            for (u32 i = 0; L.in.Ok() && i < a; ++i) {
                r.nextHop[i] = static_cast<u8*>(Take(L, n, "a route row"));
                L.in.Bytes(r.nextHop[i], n, "route next-hop row");
            }
            // This check has to come first: the next-hop check below uses these values to index
            // path->nodes.
            for (u32 i = 0; L.in.Ok() && i < a; ++i)
                if (r.nodes[i] >= n)
                    return Fault(L, "path %u route %u node %u is %u of %u", path->index, index, i, r.nodes[i], n);
            // A node's local index must lead back to it, or its route row would
            // index another node's links.
            for (u32 k = 0; L.in.Ok() && k < n; ++k)
                if (r.local[k] < a && r.nodes[r.local[k]] != k)
                    return Fault(L, "path %u route %u node %u has local index %u of node %u", path->index, index,
                                 k, r.local[k], r.nodes[r.local[k]]);
            // Rows are stored n bytes wide, but only the first a columns are checked, because a
            // column is a local index as well. Entries from column a on are kept as read and must
            // not be used as links.
            for (u32 i = 0; L.in.Ok() && i < a; ++i)
                for (u32 d = 0; d < a; ++d)
                    if (!CheckHop(L, path, r.nodes[i], r.nextHop[i][d], "route next hop", i, d)) return false;
            if (L.in.Ok() && b > 0) {
                r.gatewayCount = (u8)b;
                r.gateways = static_cast<u8*>(Take(L, b, "route gateways"));
                L.in.Bytes(r.gateways, b, "route gateways");
                // Gateways are path node indexes, not local ones, so they are compared with the
                // path's node count.
                for (u32 i = 0; L.in.Ok() && i < b; ++i)
                    if (r.gateways[i] >= n)
                        return Fault(L, "path %u route %u gateway %u is node %u of %u", path->index, index, i,
                                     r.gateways[i], n);
            }
        }
    }
    s32 types = L.in.S8("route type count");
    if (L.in.Ok() && types < 0) return Fault(L, "path %u route %u type count %d", path->index, index, types);
    const AiGameHooks* h = aiGameHooks();
    // The names are read even when the game gives no typeIndex hook, because the next route starts
    // after them. A type the game does not know, reported as a negative index, is skipped without
    // a fault.
    for (s32 t = 0; L.in.Ok() && t < types; ++t) {
        u32 length = L.in.U8("route type name length");
        char name[256];
        L.in.Name(name, length, "route type name");
        if (!L.in.Ok() || !h->typeIndex) continue;
        int type = h->typeIndex(name);
        if (type < 0) continue;
        // Type 5 sets bit 5 in both masks. An index of 64 or more has no bit of its own, so
        // typeMask is opened to all types while typeMaskAll only gains bit 63. With 70 in the
        // list, typeMask is all ones whatever the other names are.
        if (type < 64) {
            r.typeMask |= 1ull << type;
            r.typeMaskAll |= 1ull << type;
        } else {
            r.typeMask = ~0ull;
            r.typeMaskAll |= 1ull << 63;
        }
    }
    return L.in.Ok();
}

// The order follows the file and the checks lean on it: connections before the nodes that link to
// them, nodes before the hop tables that index their links, exits last. The record is hung into
// the network before it is filled, which does no harm on a fault because the whole network is then
// dropped.
bool ReadPath(Loader& L, AiNetwork* net, u32 index) {
    AiPath* path = static_cast<AiPath*>(Take(L, sizeof(AiPath), "a path"));
    if (!path) return false;
    net->paths[index] = path;
    L.in.Name(path->name, 16, "path name");
    path->nodeCount = L.in.U8("path node count");
    path->fileByte = L.in.U8("path byte");
    // Version 1 stores this count in a single byte and makes up for it with a spare byte after the
    // connections, skipped below.
    path->connectionCount = L.v == 1 ? L.in.U8("path connection count") : L.in.U16("path connection count");
    path->index = (u8)index;
    path->stamp = 1;
    if (!ReadConnections(L, path)) return false;
    if (L.v == 1) L.in.Skip(1, "path spare byte");
    // 28 bytes is the shortest node, from the oldest layout with no names and no links: name
    // length 4, position 12, radius 4, and 8 for the small fields. Longer records are still caught
    // by the reads themselves.
    if (!Fits(L, path->nodeCount, 28, "nodes")) return false;
    if (path->nodeCount) path->nodes = static_cast<AiNode*>(Take(L, sizeof(AiNode) * path->nodeCount, "nodes"));
    for (u32 i = 0; L.in.Ok() && i < path->nodeCount; ++i)
        if (!ReadNode(L, path, i)) return false;
    // Needs the final node positions and extents, so it comes after the node loop.
    aiPathBounds(path);
    if (!ReadNextHops(L, path)) return false;
    if (L.v >= 5) {
        path->routeCount = L.in.U8("path route count");
        // The shortest route is two bytes: a name length of 0 and a type count of 0.
        if (!Fits(L, path->routeCount, 2, "routes")) return false;
        if (path->routeCount)
            path->routes = static_cast<AiRoute*>(Take(L, sizeof(AiRoute) * path->routeCount, "routes"));
        for (u32 i = 0; L.in.Ok() && i < path->routeCount; ++i)
            if (!ReadRoute(L, path, i)) return false;
    }
    if (L.v >= 19) {
        path->exitCount = L.in.U8("path exit count");
        if (!Fits(L, path->exitCount, 3, "exits")) return false;
        if (path->exitCount)
            path->exits = static_cast<AiPathExit*>(Take(L, sizeof(AiPathExit) * path->exitCount, "exits"));
        for (u32 i = 0; L.in.Ok() && i < path->exitCount; ++i) {
            path->exits[i].node = L.in.U8("exit node");
            // The group index cannot be checked here, as the groups come after the last path.
            // ReadNetwork does it once their count is known.
            path->exits[i].group = L.in.U16("exit group");
            if (L.in.Ok() && path->exits[i].node >= path->nodeCount)
                return Fault(L, "path %u exit %u is node %u of %u", index, i, path->exits[i].node, path->nodeCount);
        }
    }
    // Nodes are read before the exit count is known, so their exit indexes are checked here at the
    // end. Before version 19 each node holds AI_NONE8 and passes.
    for (u32 i = 0; L.in.Ok() && i < path->nodeCount; ++i)
        if (path->nodes[i].exit != AI_NONE8 && path->nodes[i].exit >= path->exitCount)
            return Fault(L, "path %u node %u is exit %u of %u", index, i, path->nodes[i].exit, path->exitCount);
    return L.in.Ok();
}

// A null result has two meanings: a fault, or a file without a network. Callers tell them apart by
// the reader's Ok().
AiNetwork* ReadNetwork(Loader& L) {
    // Only the low byte counts: 259 means 3 paths and 256 means none. This keeps path indexes
    // within the u8 fields that hold them.
    u32 pathCount = (u32)L.in.I32("path count") & 0xFF;
    if (!L.in.Ok() || pathCount == 0) return nullptr;
    AiNetwork* net = static_cast<AiNetwork*>(Take(L, sizeof(AiNetwork), "the network"));
    if (!net) return nullptr;
    net->pathCount = (u8)pathCount;
    net->paths = static_cast<AiPath**>(Take(L, sizeof(AiPath*) * pathCount, "the path table"));
    for (u32 i = 0; L.in.Ok() && i < pathCount; ++i)
        if (!ReadPath(L, net, i)) return nullptr;
    if (L.v >= 19) {
        net->groupCount = L.in.U16("path group count");
        if (!Fits(L, net->groupCount, 1, "path groups")) return nullptr;
        if (net->groupCount)
            net->groups = static_cast<AiPathGroup*>(Take(L, sizeof(AiPathGroup) * net->groupCount, "path groups"));
        for (u32 g = 0; L.in.Ok() && g < net->groupCount; ++g) {
            AiPathGroup& group = net->groups[g];
            group.count = L.in.U8("path group size");
            if (group.count)
                group.paths = static_cast<AiPath**>(Take(L, sizeof(AiPath*) * group.count, "a path group"));
            for (u32 k = 0; L.in.Ok() && k < group.count; ++k) {
                u32 p = L.in.U8("path group member");
                if (L.in.Ok() && p >= pathCount) {
                    Fault(L, "path group %u member %u is path %u of %u", g, k, p, pathCount);
                    return nullptr;
                }
                // Groups share the path records owned by the network; nothing is copied. An empty
                // group keeps a null table.
                group.paths[k] = net->paths[p];
            }
        }
    }
    // Before version 19 no path has exits, so this passes with a group count of 0.
    for (u32 i = 0; L.in.Ok() && i < pathCount; ++i) {
        AiPath* path = net->paths[i];
        for (u32 e = 0; e < path->exitCount; ++e)
            if (path->exits[e].group >= net->groupCount) {
                Fault(L, "path %u exit %u leads to group %u of %u", i, e, path->exits[e].group, net->groupCount);
                return nullptr;
            }
    }
    if (!L.in.Ok()) return nullptr;
    net->current = net->paths[0];
    return net;
}

// Needs no network and runs without one. The count is stored in the level only after the last
// record was read cleanly, and placements look areas up by name later, so this must come before
// them.
void ReadTriggerAreas(Loader& L) {
    s32 count = L.in.I32("trigger area count");
    if (!L.in.Ok()) return;
    if (count < 0) {
        Fault(L, "trigger area count %d", count);
        return;
    }
    // 44 bytes per area: name 16, centre 12, sizes 12, yaw 2 and spare 2.
    if (!Fits(L, (u32)count, 44, "trigger areas")) return;
    s32 kept = count;
    if (kept > AI_TRIGGER_AREAS_MAX) {
        VX_WARNING("AI data: %d trigger areas, only the first %d are kept", count, AI_TRIGGER_AREAS_MAX);
        kept = AI_TRIGGER_AREAS_MAX;
    }
    AiLevel* level = L.level;
    if (kept) level->triggerAreas = static_cast<AiTriggerArea*>(Take(L, sizeof(AiTriggerArea) * kept, "trigger areas"));
    for (s32 i = 0; L.in.Ok() && i < count; ++i) {
        AiTriggerArea scratch;
        // Areas past the kept count are still parsed, into a scratch record, because the next
        // section starts right after the last one. With 70 areas and a limit of 64, the last 6 go
        // there.
        AiTriggerArea& a = i < kept ? level->triggerAreas[i] : scratch;
        a = {};
        L.in.Name(a.name, 16, "trigger area name");
        a.centre.x = L.in.F32("trigger area centre");
        a.centre.y = L.in.F32("trigger area centre");
        a.centre.z = L.in.F32("trigger area centre");
        a.halfWidth = L.in.F32("trigger area size");
        a.height = L.in.F32("trigger area size");
        a.halfDepth = L.in.F32("trigger area size");
        a.yaw = L.in.S16("trigger area yaw");
        L.in.Skip(2, "trigger area spare bytes");
        Coords(L, "trigger area", (u32)i, {a.centre.x, a.centre.y, a.centre.z, a.halfWidth, a.height, a.halfDepth});
    }
    if (L.in.Ok()) level->triggerAreaCount = kept;
}

// A place given as path, connection and direction must lie in the tables.
bool Place(Loader& L, u32 path, u32 connection, u32 direction, const char* what, u32 index, AiPath** outPath,
           AiConnection** outConnection) {
    // Uses the level's network without a null test, so it may be called only when a network was
    // read and already stored in the level. The outputs are written only on success.
    AiNetwork* net = L.level->network;
    if (path >= net->pathCount) return Fault(L, "%s %u lies on path %u of %u", what, index, path, net->pathCount);
    AiPath* p = net->paths[path];
    if (connection >= p->connectionCount)
        return Fault(L, "%s %u lies on connection %u of %u", what, index, connection, p->connectionCount);
    if (direction > 1) return Fault(L, "%s %u has direction %u", what, index, direction);
    *outPath = p;
    *outConnection = &p->connections[connection];
    return true;
}

// Must run before the locator sets and the placements: sets are checked against locatorCount and
// placements find locators by name, and the count is stored only at the end of this function.
void ReadLocators(Loader& L) {
    s32 count = L.in.I32("locator count");
    if (!L.in.Ok()) return;
    // 42 bytes are name 16, position 12, yaw 2, path and direction 1 each, connection 2 and two
    // floats; version 15 adds four bytes for the relative yaw.
    u32 size = L.v > 14 ? 46 : 42;
    if (count < 0) {
        Fault(L, "locator count %d", count);
        return;
    }
    if (!Fits(L, (u32)count, size, "locators")) return;
    AiLevel* level = L.level;
    if (count) level->locators = static_cast<AiLocator*>(Take(L, sizeof(AiLocator) * count, "locators"));
    for (s32 i = 0; L.in.Ok() && i < count; ++i) {
        AiLocator& loc = level->locators[i];
        L.in.Name(loc.name, 16, "locator name");
        loc.position.x = L.in.F32("locator position");
        loc.position.y = L.in.F32("locator position");
        loc.position.z = L.in.F32("locator position");
        loc.yaw = L.in.S16("locator yaw");
        u32 path = L.in.U8("locator path");
        loc.direction = L.in.U8("locator direction");
        u32 connection = L.in.U16("locator connection");
        loc.t = L.in.F32("locator place");
        loc.offset = L.in.F32("locator place");
        if (L.v > 14) loc.relYaw = L.in.I32("locator relative yaw");
        Coords(L, "locator", (u32)i, {loc.position.x, loc.position.y, loc.position.z, loc.t, loc.offset});
        // The stored indexes are turned into pointers into the network's tables, so locators are
        // valid only as long as that network is.
        if (L.in.Ok()) Place(L, path, connection, loc.direction, "locator", (u32)i, &loc.path, &loc.connection);
    }
    if (L.in.Ok()) level->locatorCount = count;
}

void ReadLocatorSets(Loader& L) {
    s32 count = L.in.I32("locator set count");
    if (!L.in.Ok()) return;
    if (count < 0) {
        Fault(L, "locator set count %d", count);
        return;
    }
    if (!Fits(L, (u32)count, 20, "locator sets")) return;
    AiLevel* level = L.level;
    if (count) level->locatorSets = static_cast<AiLocatorSet*>(Take(L, sizeof(AiLocatorSet) * count, "locator sets"));
    for (s32 i = 0; L.in.Ok() && i < count; ++i) {
        AiLocatorSet& set = level->locatorSets[i];
        L.in.Name(set.name, 16, "locator set name");
        // Only the low byte of the word is used, as a signed value. 259 gives 3 members, while 200
        // becomes -56 and is refused, so a set has at most 127 members.
        set.count = (s8)(L.in.I32("locator set size") & 0xFF);
        if (!L.in.Ok()) return;
        if (set.count < 0) {
            Fault(L, "locator set %d has %d members", i, set.count);
            return;
        }
        if (set.count == 0) continue;
        set.members = static_cast<u8*>(Take(L, (u32)set.count, "a locator set"));
        // One byte per member, parallel to members. The file holds nothing for it.
        set.marks = static_cast<u8*>(Take(L, (u32)set.count, "a locator set"));
        L.in.Bytes(set.members, (u32)set.count, "locator set members");
        // A member is a single byte, so sets can name only the first 256 locators.
        for (s32 k = 0; L.in.Ok() && k < set.count; ++k)
            if (set.members[k] >= level->locatorCount) {
                Fault(L, "locator set %d member %d is locator %u of %d", i, k, set.members[k], level->locatorCount);
                return;
            }
    }
    if (L.in.Ok()) level->locatorSetCount = count;
}

// A stored zero means that the file leaves the value to the game, which gives it by type. Without
// a hook the zero is kept. ReadPlacements uses this from version 11 on.
f32 Sense(f32 stored, int typeId, f32 (*hook)(int)) {
    if (stored != 0.0f) return stored;
    return hook ? hook(typeId) : stored;
}

// Reads records whose fields depend on both the version and flags inside the record, so the order
// of the reads is the format. Names are resolved against trigger areas and locators, which must
// have been read before.
void ReadPlacements(Loader& L) {
    s32 count = L.in.I32("placement count");
    if (!L.in.Ok()) return;
    if (count < 0) {
        Fault(L, "placement count %d", count);
        return;
    }
    if (!Fits(L, (u32)count, 70, "placements")) return;
    AiLevel* level = L.level;
    const AiGameHooks* h = aiGameHooks();
    if (count) level->placements = static_cast<AiPlacement*>(Take(L, sizeof(AiPlacement) * count, "placements"));
    for (s32 i = 0; L.in.Ok() && i < count; ++i) {
        AiPlacement& p = level->placements[i];
        // One 16-character name and its terminator, reused for the area and locator names below.
        char name[17];
        L.in.Name(p.name, 16, "placement name");
        L.in.Name(p.script, 16, "placement script");
        // An empty script name is replaced here, so later code finds a script name in each
        // placement.
        if (!p.script[0]) VxStrCpy(p.script, "default");
        L.in.Name(p.typeName, L.v > 13 ? 32 : 16, "placement type");
        // Without the hook the type is -1, and that value is also what the sense hooks below
        // receive.
        p.typeId = (s16)(h->placementType ? h->placementType(p.typeName) : -1);
        p.origin.x = L.in.F32("placement origin");
        p.origin.y = L.in.F32("placement origin");
        p.origin.z = L.in.F32("placement origin");
        p.yaw = L.in.S16("placement yaw");
        Coords(L, "placement", (u32)i, {p.origin.x, p.origin.y, p.origin.z});
        if (L.v > 15) p.keptByte = L.in.U8("placement byte");
        p.kept2[0] = L.in.U8("placement bytes");
        p.kept2[1] = L.in.U8("placement bytes");
        p.keptWord = L.in.I32("placement word");
        p.keptFloats[0] = L.in.F32("placement floats");
        p.keptFloats[1] = L.in.F32("placement floats");
        p.paramFlags = L.in.I32("placement parameter flags");
        u32 path = L.in.U8("placement path");
        u32 direction = L.in.U8("placement direction");
        u32 connection = L.in.U16("placement connection");
        if (L.v > 2)
            for (f32& v : p.params) v = L.in.F32("placement parameters");
        // The version test must stay on the left: it keeps the flag word from being read in files
        // that do not have one. A nonzero flag means that a 16-character name follows. A name that
        // is not found raises no fault here, and an area dropped over the limit cannot be found
        // either.
        if (L.v >= 4 && L.in.I32("placement area flag") != 0) {
            L.in.Name(name, 16, "placement area");
            p.area = aiFindTriggerArea(level, name);
        }
        if (L.v >= 6 && L.in.I32("placement locator flag") != 0) {
            L.in.Name(name, 16, "placement locator");
            p.locator = aiFindLocator(level, name);
        }
        if (L.v > 16 && L.in.I32("placement locator flag") != 0) {
            L.in.Name(name, 16, "placement locator");
            p.locator2 = aiFindLocator(level, name);
        }
        // The value for files up to version 7, which store no mode bytes; newer files overwrite
        // it.
        p.bytes[0] = 1;
        if (L.v > 7) {
            L.in.Bytes(p.bytes, 4, "placement mode bytes");
            p.floats[0] = L.in.F32("placement floats");
            p.floats[1] = L.in.F32("placement floats");
        }
        if (L.v > 9) p.floats[2] = L.in.F32("placement floats");
        // Decides whether a second area name follows in the file. In files up to version 7 the
        // byte was never read and is still zero from the block, so nothing is consumed.
        if (p.bytes[3] == 1) {
            L.in.Name(name, 16, "placement second area");
            p.area2 = aiFindTriggerArea(level, name);
        }
        if (L.v > 10) {
            p.viewDistance = L.in.F32("placement senses");
            p.hearDistance = L.in.F32("placement senses");
            p.maxViewHeight = L.in.F32("placement senses");
            p.minViewHeight = L.in.F32("placement senses");
            p.keptLast = L.in.I32("placement spare word");
            p.viewDistance = Sense(p.viewDistance, p.typeId, h->viewDistance);
            p.hearDistance = Sense(p.hearDistance, p.typeId, h->hearDistance);
            p.maxViewHeight = Sense(p.maxViewHeight, p.typeId, h->maxViewHeight);
            p.minViewHeight = Sense(p.minViewHeight, p.typeId, h->minViewHeight);
        } else {
            // Files up to version 10 have no senses at all, so the game's value is used and 1.0
            // stands in for a missing hook, unlike the zero that Sense would keep.
            p.viewDistance = h->viewDistance ? h->viewDistance(p.typeId) : 1.0f;
            p.hearDistance = h->hearDistance ? h->hearDistance(p.typeId) : 1.0f;
            p.maxViewHeight = h->maxViewHeight ? h->maxViewHeight(p.typeId) : 1.0f;
            p.minViewHeight = h->minViewHeight ? h->minViewHeight(p.typeId) : 1.0f;
        }
        // Reached only with a clean record, since the path, connection and direction are
        // meaningless after a fault. Direction 0 starts at t = 0 and direction 1 at t = 1, the
        // opposite end of the connection.
        if (L.in.Ok() &&
            Place(L, path, connection, direction, "placement", (u32)i, &p.place.path, &p.place.connection)) {
            p.place.direction = (u8)direction;
            p.place.t = direction ? 1.0f : 0.0f;
            p.place.pathCursor = AI_NONE8;
        }
    }
    if (L.in.Ok()) level->placementCount = count;
}

void ReadObstacles(Loader& L) {
    s32 count = L.in.I32("obstacle count");
    if (!L.in.Ok()) return;
    if (count < 0) {
        Fault(L, "obstacle count %d", count);
        return;
    }
    // 29 bytes are six floats, 3 spare bytes, the flags and the name length. From version 15 yaw,
    // two extents and the shape add 13 and one spare byte goes, which gives 41.
    if (!Fits(L, (u32)count, L.v > 14 ? 41 : 29, "obstacles")) return;
    s32 kept = count;
    if (kept > AI_FILE_OBSTACLES_MAX) {
        VX_WARNING("AI data: %d obstacles, only the first %d are kept", count, AI_FILE_OBSTACLES_MAX);
        kept = AI_FILE_OBSTACLES_MAX;
    }
    AiLevel* level = L.level;
    if (kept) level->obstacles = static_cast<AiObstacle*>(Take(L, sizeof(AiObstacle) * kept, "obstacles"));
    for (s32 i = 0; L.in.Ok() && i < count; ++i) {
        AiObstacle scratch;
        // As with the trigger areas, records past the limit are parsed into scratch. They must
        // also be valid, since a bad value in a dropped obstacle still faults the load.
        AiObstacle& o = i < kept ? level->obstacles[i] : scratch;
        o = {};
        o.position.x = L.in.F32("obstacle position");
        o.position.y = L.in.F32("obstacle position");
        o.position.z = L.in.F32("obstacle position");
        o.radius = L.in.F32("obstacle radius");
        o.bottom = L.in.F32("obstacle bottom");
        o.top = L.in.F32("obstacle top");
        // Older files give only a radius, so both half extents start from it; from version 15 the
        // stored values replace them.
        o.halfX = o.halfZ = o.radius;
        if (L.v > 14) {
            o.yaw = L.in.I32("obstacle yaw");
            o.halfX = L.in.F32("obstacle extent");
            o.halfZ = L.in.F32("obstacle extent");
            o.shape = L.in.U8("obstacle shape");
        }
        L.in.Skip(L.v > 14 ? 2 : 3, "obstacle spare bytes");
        o.flags = L.in.U8("obstacle flags");
        u32 objectLength = L.in.U8("obstacle object name length");
        char object[256];
        if (objectLength) {
            L.in.Name(object, objectLength, "obstacle object name");
            o.objectOffset.x = L.in.F32("obstacle object offset");
            o.objectOffset.y = L.in.F32("obstacle object offset");
            o.objectOffset.z = L.in.F32("obstacle object offset");
            if (L.v > 14) o.yawOffset = L.in.I32("obstacle object yaw");
        }
        Coords(L, "obstacle", (u32)i,
               {o.position.x, o.position.y, o.position.z, o.radius, o.bottom, o.top, o.halfX, o.halfZ,
                o.objectOffset.x, o.objectOffset.y, o.objectOffset.z});
        o.active = 1;
        o.bottomRel = o.bottom - o.position.y;
        o.topRel = o.top - o.position.y;
        // Dropped obstacles are not looked up in the scene. As with nodes, an unknown object
        // leaves the obstacle in place but unattached.
        if (objectLength && L.in.Ok() && i < kept) {
            o.object = FindObject(L.scene, object);
            o.attached = o.object ? 1 : 0;
        }
    }
    if (L.in.Ok()) level->obstacleCount = kept;
}

// Only forgets the tables; the block cursor is not moved here. aiLoadLevelImage rewinds it after a
// fault.
void ClearData(AiLevel* level) {
    level->network = nullptr;
    level->placementCount = level->locatorCount = level->locatorSetCount = 0;
    level->triggerAreaCount = level->obstacleCount = 0;
    level->placements = nullptr;
    level->locators = nullptr;
    level->locatorSets = nullptr;
    level->triggerAreas = nullptr;
    level->obstacles = nullptr;
    level->version = 0;
}

// False when the path was cut short, so a truncated name is never opened. vsnprintf returns the
// full length without the terminator: with a 64-byte buffer 63 characters fit, and a result of 64
// is refused.
bool MakePath(char* out, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));
bool MakePath(char* out, int size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = vsnprintf(out, (size_t)size, format, args);
    va_end(args);
    return n >= 0 && n < size;
}

// A null pointer must not reach %s, where the behaviour is undefined.
const char* OrEmpty(const char* s) { return s ? s : ""; }

}  // namespace

// Works on a copy of the reader and writes it back at the end, so the caller continues at the byte
// after the network and sees a fault. Block memory taken before a fault is not given back here;
// aiLoadLevelImage does that.
AiNetwork* aiLoadNetwork(AiImageReader* in, s32 version, void* scene, AiLevel* level) {
    if (!in || !level) return nullptr;
    Loader L;
    L.level = level;
    L.in = *in;
    L.v = version;
    L.scene = scene;
    AiNetwork* net = ReadNetwork(L);
    *in = L.in;
    return net;
}

// Returns 1 with the level filled, or 0 with its AI data empty and the block cursor where it was.
// A file without a network still succeeds, with trigger areas at most. The section order is that
// of the file, and each section uses the tables stored by the ones before it.
int aiLoadLevelImage(AiLevel* level, const u8* data, u32 size) {
    if (!level) return 0;
    // Remembered so that a fault at any later point can give back what the load took from the
    // block.
    u8* mark = level->blockCursor;
    ClearData(level);
    Loader L;
    L.level = level;
    L.in = aiImageReader(data, size);
    L.scene = level->scene;
    L.v = L.in.I32("version");
    if (L.in.Ok() && (L.v < 1 || L.v > AI_AI2_VERSION_MAX)) Fault(L, "version %d is not read", L.v);
    if (L.in.Ok()) level->network = aiLoadNetwork(&L.in, L.v, L.scene, level);
    if (L.in.Ok() && L.v >= 4) ReadTriggerAreas(L);
    if (L.in.Ok() && level->network) {
        if (L.v >= 6) ReadLocators(L);
        if (L.in.Ok() && L.v > 17) ReadLocatorSets(L);
        if (L.in.Ok()) ReadPlacements(L);
        if (L.in.Ok() && L.v > 12) ReadObstacles(L);
    }
    if (!L.in.Ok()) {
        VX_SPAN_REFUSE(&L.in.span, "%s at byte %u; the level has no AI data", L.in.fault, L.in.pos);
        ClearData(level);
        level->blockCursor = mark;
        // Zeroes the rest of the block after the rewind, because half-read records lie there and
        // the next user, the script loading, would otherwise be given dirty memory.
        if (mark) memset(mark, 0, (size_t)(level->blockEnd - mark));
        return 0;
    }
    level->version = L.v;
    return 1;
}

// Takes the level record and its block from the heap, fills the block with the AI data and then
// with the scripts. The result is null only when the heap pointers are missing or the room is too
// small; a missing or faulty AI file still gives a level. *limit is not changed.
AiLevel* aiLoadLevelFile(VxPakFile* pack, u8** cursor, u8** limit, u32 budget, void* scene,
                         const char* levelFolder, const char* fileName, const char* aiFolder,
                         const char* dataFolder) {
    if (!cursor || !limit || !*cursor || !*limit) return nullptr;
    const AiSettings* settings = aiSettings();
    // Everything taken from the heap stays below the bundle while it is used.
    u8* top = (pack && pack > *cursor && pack < *limit) ? pack : *limit;
    // Kept so that the level record can be given back when there is no room for the block.
    u8* start = *cursor;
    AiLevel* level = static_cast<AiLevel*>(aiAlloc(cursor, &top, sizeof(AiLevel)));
    if (!level) return nullptr;
    // With a budget of 0 a small allocation is still made, but blockEnd below equals the start, so
    // the block has nothing to hand out.
    u8* block = static_cast<u8*>(aiAlloc(cursor, &top, budget ? budget : 16));
    if (!block) {
        VX_WARNING("No room for the level's AI block (%u bytes)", budget);
        *cursor = start;
        return nullptr;
    }
    level->blockStart = level->blockCursor = block;
    level->blockSize = budget;
    level->blockEnd = block + budget;
    level->scene = scene;

    char name[VX_FILE_NAME_MAX];
    const u8* data = nullptr;
    u32 size = 0;
    // The bundle member comes first; the loose file is tried only when this finds no data. A name
    // too long for the buffer counts as not found.
    if (pack && MakePath(name, sizeof name, "%s.ai2", OrEmpty(fileName))) {
        int n = VxPakFileFindEntry(pack, name);
        void* member = nullptr;
        if (n > 0 && VxPakFileGetEntry(pack, n, &member, &size)) data = static_cast<const u8*>(member);
    }
    char loose[VX_FILE_NAME_MAX];
    // Note the folder: the loose AI file lies under dataFolder, while the script list further down
    // uses levelFolder.
    if (!data && MakePath(loose, sizeof loose, "%sLevels\\%s\\%s\\%s.ai2", settings->dataRoot, OrEmpty(dataFolder),
                          OrEmpty(aiFolder), OrEmpty(fileName))) {
        s64 fileSize = VxFileSize(loose);
        if (fileSize > 0) {
            // The file is read at the top of the free space, above the block.
            uintptr_t need = ((uintptr_t)fileSize + 16) & ~(uintptr_t)15;
            // The size is rounded to a multiple of 16 that is above the file size: 100 bytes need
            // 112, and 96 also need 112. With top at 0x1000 the buffer then starts at 0xF90.
            uintptr_t at = ((uintptr_t)top - need) & ~(uintptr_t)15;
            // The first test discards the case where the subtraction above wrapped below zero. The
            // second keeps the buffer clear of the block, which ends at or before the cursor.
            if ((uintptr_t)top > need && at >= (uintptr_t)*cursor) {
                // Nothing is reserved for this buffer: neither top nor the cursor moves. The
                // readers copy names and tables into the block, so the space is free again once
                // the image has been read.
                u8* buffer = reinterpret_cast<u8*>(at);
                int got = VxFileLoadBuffer(loose, buffer, (int)need);
                if (got > 0) {
                    data = buffer;
                    size = (u32)got;
                }
            } else {
                VX_WARNING("%s (%lld bytes) does not fit in the level heap", loose, (long long)fileSize);
            }
        }
    }
    if (data) aiLoadLevelImage(level, data, size);

    char folder[VX_FILE_NAME_MAX];
    // The scripts use what the AI data left of the block, so a budget has to cover both.
    if (MakePath(folder, sizeof folder, "%sLevels\\%s\\%s", settings->dataRoot, OrEmpty(levelFolder),
                 OrEmpty(aiFolder)))
        aiLoadScriptList(pack, folder, &level->blockCursor, &level->blockEnd, level);
    if (level->network && level->network->pathCount > 0) level->network->current = level->network->paths[0];
    return level;
}

// Tries to place the level's ai.pak at the top of the heap and then loads through aiLoadLevelFile,
// with a null pack when packs are switched off or the bundle is absent, too large or invalid. The
// bundle's space is not taken off *limit, so the heap does not count it as used.
AiLevel* aiLoadLevel(u8** cursor, u8** limit, u32 budget, void* scene, const char* levelFolder,
                     const char* fileName, const char* aiFolder, const char* dataFolder) {
    if (!cursor || !limit || !*cursor || !*limit) return nullptr;
    const AiSettings* settings = aiSettings();
    VxPakFile* pack = nullptr;
    char name[VX_FILE_NAME_MAX];
    if (settings->useAiPacks && MakePath(name, sizeof name, "%sLevels\\%s\\%s\\ai.pak", settings->dataRoot,
                                         OrEmpty(levelFolder), OrEmpty(aiFolder))) {
        s64 size = VxFileSize(name);
        if (size > 0) {
            // Below the limit, and above the cursor plus the record and block
            // the load takes first; otherwise the loose files are read.
            uintptr_t need = ((uintptr_t)size + 16) & ~(uintptr_t)15;
            // The lowest address the bundle may have: past the level record and the block, with 32
            // bytes to spare for the two allocations. Without this test a large bundle could leave
            // no room for the block, and the load would fail instead of reading loose files.
            uintptr_t floor = (uintptr_t)*cursor + sizeof(AiLevel) + budget + 32;
            uintptr_t at = ((uintptr_t)*limit - need) & ~(uintptr_t)15;
            if ((uintptr_t)*limit > need && at >= floor) {
                // A local pointer is passed, so loading the bundle leaves the caller's cursor
                // alone.
                u8* place = reinterpret_cast<u8*>(at);
                pack = VxPakFileLoad(name, &place, *limit, 16);
                if (!pack) VX_WARNING("%s is not a valid bundle (error %d)", name, VxPakFileGetError());
            } else {
                VX_WARNING("%s (%lld bytes) does not fit above the AI block; loose files are read", name,
                           (long long)size);
            }
        }
    }
    return aiLoadLevelFile(pack, cursor, limit, budget, scene, levelFolder, fileName, aiFolder, dataFolder);
}
