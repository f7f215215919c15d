#pragma once
// The ".rn" file of a route network, read from an image in memory
// (RouteNetwork::Load reads the file and hands it here).
//
// Little-endian: a header (its size, at least 4, and the version word), the
// descriptors of up to 10 record types (a record count, then (tag, size)
// pairs ending at tag 0, at most 30 before it), then the records: all
// splines; the points of each spline in turn; the links of each spline in
// turn; the nodes, the junctions and the markers. A record is its type's
// fields in descriptor order; tags 1 to 29 have their own encoding whatever
// size is declared, any other tag is skipped by its size, so files with
// fields this reader does not know still load.
//
// Every count is held to what its field can address (32767 splines, 255
// links a spline, 65535 of the rest), every index (a point's link, a link's
// target spline and point, a node's spline and point) is tested against the
// records it names, and every float must be a number within +-1e6. A file
// that breaks one of these, ends early, or does not fit the level memory is
// refused whole with one warning naming it, and the network stays empty.
#include "game/vehicles/base/routenetwork.h"

enum RouteFileResult { ROUTE_FILE_EMPTY = 0, ROUTE_FILE_LOADED = 1, ROUTE_FILE_REFUSED = 2 };

// Reads an image into net from the memory at *cursor (below limit, which
// the image must not lie under), then builds the grid (without keepExtra,
// when the world size is set), clears the results and sets up the
// junctions' lights. Loaded: the cursor moves past what the network took.
// Empty: a file of no splines, nothing more read. file names the file in
// the warnings.
RouteFileResult RouteFileRead(const void* image, u64 size, const char* file, RouteNetwork* net, bool keepExtra,
                              u8** cursor, u8* limit);
