#pragma once
// The frontend's back-out table: for each page that backs out along a fixed
// path, the page the back input returns to. Names are window names, matched
// without regard to case.
#include "vx2api/vxcore/vxtypes.h"

struct FrontEndBackoutRow {
    const char* page;
    const char* backPage;
    u8 immediate;
};

constexpr int kFrontEndBackoutRows = 27;
extern const FrontEndBackoutRow g_frontEndBackout[kFrontEndBackoutRows];

// The row of a page, or null.
const FrontEndBackoutRow* FrontEndBackoutFind(const char* page);
