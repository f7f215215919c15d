#pragma once
// Bars and icons over creatures, vehicles and mission objects: any game code
// queues one for this frame with AddBar; the queue is drawn and emptied in
// the display-draw pass. Bars fade in and out with distance and keep a
// readable size. Main thread only.
#include "game/shell/thing.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

struct VxMaterial;
class GuiIcon;
class GuiStyle;

enum StatBarKind : s32 {
    STAT_BAR_SEGMENTS = 0,
    STAT_BAR_ICON = 1,
    STAT_BAR_MARKER = 2,
    STAT_BAR_HEALTH = 3,
};
constexpr s32 kStatBarMaxSegments = 16;

struct StatBar {
    f32 position[3];  // y raised by 0.8 x the height given
    f32 fraction;
    s32 kind;
    s32 segments;
    f32 extra;  // the alpha factor
};

// One quad of a bar in billboard units about the bar's point, facing the
// camera: its corners, its texture span, its colour word and which of the
// module's materials it takes.
enum StatQuadMaterial : s32 { STAT_MAT_INNER = 0, STAT_MAT_OUTER, STAT_MAT_ICONS, STAT_MAT_PLAIN };
struct StatQuad {
    f32 x0, y0, x1, y1;
    f32 u0, v0, u1, v1;
    u32 colour;
    s32 material;
};
constexpr int kStatQuadsMax = kStatBarMaxSegments;
// World units of one billboard unit: a health bar is 20 units across.
constexpr f32 kStatBillboardUnit = 0.05f;

// The quads of a bar at a view depth, the count (0: not drawn).
int StatBarQuads(const StatBar& bar, f32 depth, StatQuad* out);

// The module of the level's set (thing type 0): one, reachable through
// g_statMan while it exists.
class StatMan : public thing {
public:
    StatMan() = default;
    explicit StatMan(s32 capacity);
    ~StatMan() override;
    // The two bar materials with their textures, the icon sheet's.
    void EnterLevel(LevelRecord* record, u8** cursor, u8** end) override;
    void DrawDisplay() override;
    void SetUpDrawing(u8** cursor, u8** end);

    // The queue, capacity bars from the level heap (none when refused).
    void Init(s32 capacity);
    // False, and nothing queued, when the queue is full.
    bool AddBar(const VuVec& position, f32 height, f32 fraction, s32 segments, s32 kind, f32 extra, u8 squareRoot);
    void Reset() override { count = 0; }

    VxMaterial* inner = nullptr;
    VxMaterial* outer = nullptr;
    VxMaterial* icons = nullptr;
    VxMaterial* plain = nullptr;
    s32 innerTexture = 0, outerTexture = 0;
    GuiIcon* sheet = nullptr;        // "hit_point_bar"
    GuiIcon* healthIcon = nullptr;   // "hit_pointbar_health"
    GuiStyle* red = nullptr;         // "lumari_red"
    GuiStyle* blue = nullptr;        // "lumari_blue2"
    f32 cell[2] = {0.0f, 0.0f};      // the icon sheet's cell size
    u32 colours[2] = {0x80ffffffu, 0x80ffffffu};  // outer, inner
    StatBar* queue = nullptr;
    s32 capacity = 0;
    s32 count = 0;
};

extern StatMan* g_statMan;
void StatManRegister();  // the module's factory

// The bar's alpha (0 to 128) at a view depth, times its factor.
f32 StatBarAlpha(f32 depth, f32 extra);
// The quads' scale at a view depth: near bars shrink, far ones keep their size.
f32 StatBarSizeFactor(f32 depth);
// A queued fraction: its square root when asked, at least 0.1 when positive,
// within 0 to 1.
f32 StatBarFraction(f32 fraction, bool squareRoot);
