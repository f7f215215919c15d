#pragma once
// Memory below 4 GB. Loaded images and several fixed records hold 32-bit
// pointer words, so every arena the engine places records in comes from here.
#include <cstddef>

// Reserves size bytes (rounded up to whole pages), zero-filled, readable and
// writable, wholly below 4 GB. Pages are committed on first touch. Returns
// null when no such range is left.
void* OsLowMemReserve(size_t size);
// Gives back a range got from OsLowMemReserve with the same size.
void OsLowMemRelease(void* base, size_t size);
// Hands the whole pages inside [base, base + size), which lie in a range got
// from OsLowMemReserve, back to the kernel: they stay reserved and read as
// zero again, committed anew at their next touch. Partial pages at either
// end keep their bytes.
void OsLowMemDiscard(void* base, size_t size);
// The page size used for rounding.
size_t OsLowMemPageSize();
