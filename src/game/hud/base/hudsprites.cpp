// The HUD's sprite tables (see hudsprites.h).
#include "game/hud/base/hudsprites.h"

#include "game/hud/base/hudwindow.h"
#include "gameapi/gui/guielements.h"
#include "gameapi/gui/guimanager.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vxcore/vxstr.h"

// Holds the HUD's sprite records and the steps that fill, bind and search them. HudSpritesReset
// writes names and sizes, HudSpritesBind then resolves the names through the GUI manager, and draw
// code reads the result. The tables start zeroed, so a null name in the first radar record means
// they are unfilled; binding and both searches test it and fill them first. A reset also drops the
// bound pointers, so a bind has to follow it.
HudSpriteTables g_hudSprites;
HudSpriteGlobals g_hudSpriteGlobals;

namespace {

constexpr const char* kWhite = "white128";

// The record starts zeroed, so icon, style, texture rectangle and colour stay empty until
// HudSpriteBind runs.
HudSprite Row(const char* icon, const char* style, f32 w, f32 h) {
    HudSprite s{};
    s.iconName = icon;
    s.styleName = style;
    s.width = w;
    s.height = h;
    s.pivotX = s.pivotY = 0.5f;
    s.alpha = 1.0f;
    return s;
}

struct RadarRow {
    const char* name;
    f32 w, h;
};
// All 30 rows need a name: HudRadarSprite compares each one without a null test, and the first
// also marks the tables as filled.
const RadarRow kRadarRows[kRadarSprites] = {
    {"radar_centre", 8, 8},       {"radar_centre_outlined", 8, 8}, {"radar_triangle", 12, 10},
    {"radar_triangle_outlined", 12, 10}, {"location_circle", 8, 8}, {"breakable", 30, 25},
    {"Fuzzy_Dot", 30, 25},        {"map_mask", 110, 110},          {"radar_lshield", 16, 16},
    {"radar_mshield", 16, 16},    {"radar_lshield_clamped", 16, 16}, {"radar_mshield_clamped", 16, 16},
    {"Lightning", 16, 16},        {"Lightning_Clamped", 16, 16},   {"Mast", 16, 16},
    {"Mast_Clamped", 16, 16},     {"heli_icon", 16, 16},           {"heli_icon_clamped", 16, 16},
    {"grey_circle_dot", 8, 8},    {"grey_circle", 8, 8},           {"ward9_icon", 16, 16},
    {"ward9_icon_clamped", 16, 16}, {"alarm_icon", 16, 16},        {"alarm_icon_clamped", 16, 16},
    {"flame_icon", 16, 16},       {"flame_icon_clamped", 16, 16},  {"fan_icon", 16, 16},
    {"fan_icon_clamped", 16, 16}, {"nitrogen_icon", 16, 16},       {"nitrogen_icon_clamped", 16, 16},
};

// The outlined triangle and every clamped icon draw over the rim: both
// flags of the pair; the centre marks take the second word's flag.
const char* const kRimIcons[] = {"radar_triangle_outlined", "radar_lshield_clamped", "radar_mshield_clamped",
                                 "lightning_clamped", "mast_clamped", "heli_icon_clamped", "ward9_icon_clamped",
                                 "alarm_icon_clamped", "flame_icon_clamped", "fan_icon_clamped",
                                 "nitrogen_icon_clamped"};
const char* const kCentreIcons[] = {"radar_centre", "radar_centre_outlined", "grey_circle"};

// Ignores case, which the lists rely on: the table's "Lightning_Clamped" has to match
// "lightning_clamped".
bool Listed(const char* name, const char* const* list, int n) {
    for (int i = 0; i < n; ++i)
        if (VxStrICmp(name, list[i]) == 0) return true;
    return false;
}

// Each flag is either set or cleared, so binding again gives the same result whatever the material
// held before. The flags sit on the material, not on the sprite, so they apply to whatever else
// draws with it.
void SetRadarFlags(HudSprite& s) {
    if (!s.icon || !s.icon->image || !s.icon->image->material) return;
    VxMaterial* m = s.icon->image->material;
    m->renderFlags |= 0x4000u;
    if (Listed(s.iconName, kRimIcons, (int)(sizeof kRimIcons / sizeof *kRimIcons)))
        m->renderFlags |= 0x8000u;
    else
        m->renderFlags &= ~0x8000u;
    // The count is written out here and has to follow the length of kCentreIcons.
    if (Listed(s.iconName, kCentreIcons, 3))
        m->flags2 |= 0x400u;
    else
        m->flags2 &= ~0x400u;
    VxMaterialUpdate(m);
}

// The one walk over all tables, used by both binding and HudSpriteFind. A table added to
// HudSpriteTables must be added here too, or its records are neither bound nor found. The order
// also decides which record wins when an icon name occurs twice.
template <typename F>
void EachSprite(F f) {
    HudSpriteTables& t = g_hudSprites;
    for (HudSprite& s : t.responders) f(s);
    for (HudSprite& s : t.gabiMeter) f(s);
    for (auto& row : t.gabiBlocks)
        for (HudSprite& s : row) f(s);
    f(t.gabiSlider);
    for (HudSprite& s : t.radar) f(s);
    for (HudSprite& s : t.health) f(s);
    f(t.nitro);
    f(t.allyBack);
    for (HudSprite& s : t.weapons) f(s);
    for (HudSprite& s : t.shields) f(s);
    for (HudSprite& s : t.reticle) f(s);
}

}  // namespace

void HudSpritesReset() {
    HudSpriteTables& t = g_hudSprites;
    const char* responders[3] = {"police", "military", "ward9"};
    for (int i = 0; i < 3; ++i) t.responders[i] = Row(responders[i], kWhite, 52, 52);
    t.gabiMeter[0] = Row("GB_meter", "GBMETER_RED", 20, 40);
    t.gabiMeter[1] = Row("GB_meter_mirror", "GBMETER_GREEN", 20, 40);
    static const char* const blockStyles[kGabiBlockRows] = {"GABIBLOCK1", "GABIBLOCK2", "GABIBLOCK3", "GABIBLOCK4",
                                                            "GABIBLOCK5"};
    // Each block is drawn from four parts: its fill across the block, a dark
    // line at each edge (the right one on the block's last unit) and the
    // glow, wider than the block and set off per block (spare words: x
    // factor and offset of the block's width, extra words: width factor and
    // offset; a block's width is 40 units at scale 1).
    static const f32 kGlowY[kGabiBlockRows] = {0.0f, -2.5f, -5.0f, -5.5f, -2.0f};
    constexpr f32 kHeight = 15.0f;
    constexpr f32 kBlockUnit = 40.0f;  // a block's width at scale 1
    constexpr f32 kGlowWidth = 49.0f / kBlockUnit;
    // Widths are passed as 0 because a part's width comes from its factor and offset. The parts
    // without an icon name take their colour from their style when bound.
    for (int r = 0; r < kGabiBlockRows; ++r) {
        HudSprite block = Row(nullptr, blockStyles[r], 0, kHeight);
        block.spare[0] = 0.0f, block.spare[1] = 0.0f, block.extra[0] = 1.0f, block.extra[1] = 0.0f;
        HudSprite left = Row(nullptr, "solidblack", 0, kHeight);
        left.spare[0] = 0.0f, left.spare[1] = 0.0f, left.extra[0] = 0.0f, left.extra[1] = 1.0f;
        HudSprite right = Row(nullptr, "solidblack", 0, kHeight);
        // For a 40 unit block this gives x = 40 - 1 = 39 and width 0 + 1 = 1, the block's last
        // unit.
        right.spare[0] = 1.0f, right.spare[1] = -1.0f, right.extra[0] = 0.0f, right.extra[1] = 1.0f;
        // The glow has an icon name, so its bound colour is the icon's; the style chosen here is
        // only kept as a pointer.
        HudSprite glow = Row("gabi_glow", r < 2 ? blockStyles[r] : kWhite, 0, kHeight);
        // A 40 unit block gets a glow of 40 x 49 / 40 = 49 units, and the factor keeps that ratio
        // at other widths.
        glow.spare[0] = 0.0f, glow.spare[1] = 0.0f, glow.extra[0] = kGlowWidth, glow.extra[1] = 0.0f;
        glow.x = -4.0f;
        glow.y = kGlowY[r];
        t.gabiBlocks[r][0] = block;
        t.gabiBlocks[r][1] = left;
        t.gabiBlocks[r][2] = right;
        t.gabiBlocks[r][3] = glow;
    }
    t.gabiSlider = Row("gabi_slider", kWhite, 13, 10);
    for (int i = 0; i < kRadarSprites; ++i) t.radar[i] = Row(kRadarRows[i].name, kWhite, kRadarRows[i].w, kRadarRows[i].h);
    t.health[0] = Row("health_bar2", kWhite, 130, 12);
    t.health[1] = Row("health_bar_back", kWhite, 80, 30);
    t.nitro = Row("nitro_bar2", kWhite, 72, 4);
    t.allyBack = Row("ally_health_bar_back", kWhite, 100, 14);
    t.weapons[0] = Row("primary_bar", kWhite, 54, 11);
    t.weapons[1] = Row("secondary_bar", kWhite, 54, 11);
    t.shields[0] = Row("lumari_shield_outline", kWhite, 80, 20);
    t.shields[1] = Row("lumari_shield", kWhite, 80, 30);
    t.shields[2] = Row("cross", kWhite, 80, 30);
    t.shields[3] = Row("morvai_shield_outline", kWhite, 80, 20);
    t.shields[4] = Row("morvai_shield", kWhite, 80, 30);
    t.reticle[0] = Row("reticle_inner", kWhite, 80, 20);
    t.reticle[1] = Row("reticle_outer", kWhite, 80, 20);
    t.reticle[2] = Row("reticle_info_left", "lumari_blue", 80, 20);
    t.reticle[3] = Row("reticle_info_right", "lumari_blue", 80, 20);
    // The single bindings go back to null together with the tables, so no pointer from an earlier
    // bind remains.
    g_hudSpriteGlobals = HudSpriteGlobals{};
}

void HudSpritesBind() {
    if (!g_guiManager) return;
    // Tables already filled are kept, so a second bind only looks the names up again.
    if (!g_hudSprites.radar[0].iconName) HudSpritesReset();
    EachSprite([](HudSprite& s) { HudSpriteBind(&s); });
    // Runs after the walk above because it needs the icons that walk has bound.
    for (HudSprite& s : g_hudSprites.radar) SetRadarFlags(s);
    HudSpriteGlobals& g = g_hudSpriteGlobals;
    g.aldrixHead = HudFindIcon("aldrixHead");
    g.redOnClear = HudFindStyle("REDONCLEAR");
    g.greenOnClear = HudFindStyle("GREENONCLEAR");
    g.blueOnClear = HudFindStyle("BLUEONCLEAR");
    g.tintSolidRed = HudFindStyle("TINTSOLIDRED");
    g.tintSolidGreen = HudFindStyle("TINTSOLIDGREEN");
    g.greenOnClear2 = HudFindStyle("GREENONCLEAR");
    g.lumariBlue = HudFindStyle("lumari_blue");
    g.lumariRed = HudFindStyle("lumari_red");
    g.lumariAmber = HudFindStyle("lumari_amber");
    // Each bind puts the reticle back to blue, whatever colour was current before.
    g.reticleColour = g.lumariBlue;
    g.named[0] = g.greenOnClear;
    g.named[1] = g.redOnClear;
    g.named[2] = g.blueOnClear;
}

// Works before binding as well, but the record's icon and style are then still null.
HudSprite* HudSpriteFind(const char* name) {
    if (!name) return nullptr;
    if (!g_hudSprites.radar[0].iconName) HudSpritesReset();
    HudSprite* found = nullptr;
    EachSprite([&](HudSprite& s) {
        // Skips the block parts that have no icon name and keeps the first match: "gabi_glow"
        // occurs in all five rows and yields the one of row 0.
        if (!found && s.iconName && VxStrICmp(s.iconName, name) == 0) found = &s;
    });
    return found;
}

// Searches the radar table alone, so names from the other tables give null here.
HudSprite* HudRadarSprite(const char* name) {
    if (!name) return nullptr;
    if (!g_hudSprites.radar[0].iconName) HudSpritesReset();
    for (HudSprite& s : g_hudSprites.radar)
        if (VxStrICmp(s.iconName, name) == 0) return &s;
    return nullptr;
}

u32 HudSpriteColour(const HudSprite& s, f32 alpha) {
    f32 a = alpha * 128.0f;
    // Clamped before the cast, since converting a negative float to an unsigned value is
    // undefined. An alpha of 0.5 gives 64, and 1.5 gives 128.
    a = a < 0.0f ? 0.0f : (a > 128.0f ? 128.0f : a);
    return (s.colour & 0x00ffffffu) | ((u32)a << 24);
}
