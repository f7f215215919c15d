// The movie player.
//
// MoviePlay reads its tag list, stops the sound (and, unless told to keep
// it, the music), opens the movie with the sound track of the engine's
// language (or the movie's first track when it has none of that language),
// and steps it until the last frame, the end of a fade or the callback's
// stop: each step sleeps 1 ms; while the window is inactive it only silences
// the movie; while the next frame is not due it paces 500 microseconds;
// otherwise it decodes the frame into the frame textures, draws them and
// moves on. Between steps the window's messages are pumped and the device is
// tested, so a lost device is reset (MovieRelease and MovieRestore take the
// textures through it). At the end the input layer starts a new frame, so a
// key pressed during the movie does not count twice.
//
// Drawing: the frame textures are drawn as pre-transformed quads over a
// cleared target, letterboxed to the display's aspect in screen mode, at
// the movie's own size in render-to-texture mode. The stage doubles texture
// x diffuse, so the vertex colour is mid grey scaled by the fade: the
// picture shows as decoded and fades to black (white would double it, and
// with blending off an alpha fade would not show).
//
// Records: one player (MoviePlayer), one movie system made at the first
// movie (and brought up to date at every open), the pacing's debt. Main
// thread only; the movie's sound runs on the video library's own thread.
// Refused: a movie the library cannot open (a warning, nothing plays), a
// name too long for the file layer.
#include "pc/dsplay_bink.h"

#include <cstdarg>
#include <cstring>

#include "pc/d3dcalls.h"
#include "pc/d3dcore.h"
#include "pc/pcapi.h"
#include "pc/pcconfig.h"
#include "pc/vxinput.h"
#include "pc/vxsound.h"
#include "platform/os/osthread.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxtime.h"

namespace {

struct FormatCandidate {
    D3dFormat format;
    u32 code;
    u32 bytes;
    int alpha;
};
const FormatCandidate kCandidates[MOVIE_FORMAT_CANDIDATES] = {
    {D3DFMT_X8R8G8B8, BINK_COPY_X8R8G8B8, 4, 0}, {D3DFMT_R8G8B8, BINK_COPY_R8G8B8, 3, 0},
    {D3DFMT_R5G6B5, BINK_COPY_R5G6B5, 2, 0},     {D3DFMT_X1R5G5B5, BINK_COPY_X1R5G5B5, 2, 0},
    {D3DFMT_A8R8G8B8, BINK_COPY_A8R8G8B8, 4, 1}, {D3DFMT_A4R4G4B4, BINK_COPY_A4R4G4B4, 2, 1},
    {D3DFMT_A1R5G5B5, BINK_COPY_A1R5G5B5, 2, 1},
};

constexpr f32 kAspect4x3 = 4.0f / 3.0f;
constexpr f32 kAspect16x9 = 16.0f / 9.0f;
constexpr f32 kAspect16x10 = 1.6f;
constexpr u32 kOpaqueBlack = 0xFF000000u;
constexpr u32 kAlphaRef = 16;
constexpr s32 kPaceStepUs = 1000;

MoviePlayer g_player;
MovieSystem g_system;
D3d9VertexDeclaration* g_declaration;  // made with each open
MovieSleepFunc g_sleep;
s64 g_paceDebt;       // microseconds
s64 g_paceOversleep;

struct MovieVertex {
    f32 x, y, z, rhw;
    u32 diffuse;
    u32 specular;
    f32 u, v;
};
static_assert(sizeof(MovieVertex) == 32, "pre-transformed vertex of the movie quads");

const D3dVertexElement kVertexElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
    {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
    {0, 20, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 1},
    {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
    D3D_DECL_END,
};

void Sleep(u32 ms) {
    if (g_sleep) g_sleep(ms);
    else OsSleep(ms);
}

// 0 to 2 stay, then the next power of two up to 1024.
u32 RoundUpPow2(u32 v) {
    if (v <= 2) return v;
    u32 p = 4;
    while (p < v && p < 1024) p <<= 1;
    return p;
}

bool IsPow2(u32 v) { return v && !(v & (v - 1)); }

// The file table the video library reads movies through: the file layer,
// which resolves names inside the data folder (any case, either slash).
void* FileOpen(const char* name) {
    VxFileHandle h = VxFileOpenEx(name, VX_FILE_MODE_READ, nullptr);
    return h ? reinterpret_cast<void*>(static_cast<intptr_t>(h)) : nullptr;
}
int FileRead(void* file, void* buffer, int count) {
    return VxFileRead(static_cast<VxFileHandle>(reinterpret_cast<intptr_t>(file)), buffer, count);
}
int64_t FileSeek(void* file, int64_t offset, int origin) {
    return VxFileSeek(static_cast<VxFileHandle>(reinterpret_cast<intptr_t>(file)), offset, origin);
}
void FileClose(void* file) { VxFileClose(static_cast<VxFileHandle>(reinterpret_cast<intptr_t>(file))); }
const BinkFileIO kFileIO = {FileOpen, FileRead, FileSeek, FileClose};
static_assert(VX_SEEK_SET == 0 && VX_SEEK_CUR == 1 && VX_SEEK_END == 2, "the library's seek origins");

int DeviceUsable(D3dFormat format, void* user) {
    const D3dFormat* display = static_cast<const D3dFormat*>(user);
    return VxPcDev.d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, *display, 0, D3DRTYPE_TEXTURE, format) == D3D_OK;
}

// The movie system for the current device; 0 without a device or formats.
// It is looked at again at every open: a device made anew may differ.
int SystemCreate() {
    if (!VxPcDev.d3d || !VxPcDev.device) {
        VX_WARNING("MoviePlay: no Direct3D device");
        return 0;
    }
    MovieSystem s{};
    s.d3d = VxPcDev.d3d;
    s.device = VxPcDev.device;
    D3dDisplayMode mode{};
    if (s.d3d->GetAdapterDisplayMode(0, &mode) != D3D_OK) mode.format = D3DFMT_X8R8G8B8;
    if (!MovieChooseFormats(&s, DeviceUsable, &mode.format)) {
        VX_WARNING("MoviePlay: the device has no texture format for movies");
        return 0;
    }
    D3dCaps caps{};
    s.device->GetDeviceCaps(&caps);
    // Any size unless the device asks for powers of two without the conditional exception.
    s.nonPow2 = !(caps.textureCaps & D3DPTEXTURECAPS_POW2) || (caps.textureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL);
    s.initialised = 1;
    g_system = s;
    return 1;
}

void TexturesFree(MovieTextureSet* set) {
    for (u32 i = 0; i < MOVIE_MAX_TILES; ++i) d3dRelease(&set->tiles[i]);
    set->exists = 0;
}

u32 TileWidth(const MovieTextureSet* set, u32 column) {
    if (!set->tileSize) return set->width;
    return column < set->fullAcross ? set->tileSize : set->partialWidth;
}

u32 TileHeight(const MovieTextureSet* set, u32 row) {
    if (!set->tileSize) return set->height;
    return row < set->fullDown ? set->tileSize : set->partialHeight;
}

// One texture: dynamic in the default pool, else managed; cleared to zero.
D3d9Texture* TileCreate(u32 w, u32 h, D3dFormat format, u32 bytes, u8* dynamic) {
    D3d9Texture* t = nullptr;
    *dynamic = 1;
    if (d3dCreateTexture(w, h, 1, D3DUSAGE_DYNAMIC, format, D3DPOOL_DEFAULT, &t) != D3D_OK) {
        *dynamic = 0;
        t = nullptr;
        if (d3dCreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &t) != D3D_OK) return nullptr;
    }
    D3dLockedRect lr{};
    if (t->LockRect(0, &lr, nullptr, *dynamic ? D3DLOCK_DISCARD : 0) == D3D_OK) {
        for (u32 y = 0; y < h; ++y) std::memset(static_cast<u8*>(lr.bits) + (size_t)y * lr.pitch, 0, (size_t)w * bytes);
        t->UnlockRect(0);
    }
    return t;
}

int TexturesCreate(MovieTextureSet* set, u32 width, u32 height) {
    TexturesFree(set);
    MovieLayTiles(set, width, height, g_system.nonPow2);
    set->format = g_system.opaqueFormat;
    set->copyCode = g_system.opaqueCode;
    set->bytesPerPixel = g_system.opaqueBytes;
    if (set->across * set->down > MOVIE_MAX_TILES) return 0;
    for (u32 row = 0; row < set->down; ++row)
        for (u32 col = 0; col < set->across; ++col) {
            u32 i = row * set->across + col;
            set->tiles[i] = TileCreate(TileWidth(set, col), TileHeight(set, row), set->format, set->bytesPerPixel,
                                       &set->dynamic[i]);
            if (!set->tiles[i]) {
                TexturesFree(set);
                return 0;
            }
        }
    set->exists = 1;
    return 1;
}

void TargetCreate(MoviePlayer* p) {
    d3dRelease(&p->target);
    if (d3dCreateTexture(p->targetWidth, p->targetHeight, 1, D3DUSAGE_RENDERTARGET, g_system.opaqueFormat,
                         D3DPOOL_DEFAULT, &p->target) != D3D_OK)
        p->target = nullptr;
}

void Close() {
    MoviePlayer& p = g_player;
    if (g_system.initialised && VxPcDev.device) {
        d3dSetTexture(0, nullptr);
        d3dSetVertexDeclaration(nullptr);  // so that the declaration goes with its release
        VxPcBindBackBuffer();
    }
    TexturesFree(&p.textures);
    BinkClose(p.bink);
    p.bink = nullptr;
    d3dRelease(&p.target);
    d3dRelease(&g_declaration);
}

BinkMovie* OpenTrack(const char* name, s32 track) {
    BinkSetSoundTrack(1, &track);
    return BinkOpen(name, BINK_OPEN_SNDTRACK);
}

int Open(const char* name, f32 volume, int toTexture) {
    if (!SystemCreate()) {
        Close();
        return 0;
    }
    BinkSetSoundSystem(BinkOpenDirectSound, VxSoundGetDirectSound());
    BinkSetFileIO(&kFileIO);
    MoviePlayer& p = g_player;
    p = MoviePlayer{};
    p.fadeRemaining = 0.0f;
    p.fadeTotal = 1.0f;
    p.volume = volume;
    p.toTexture = toTexture;
    p.track = VxGetLanguage();
    p.bink = OpenTrack(name, p.track);
    if (p.bink && p.bink->trackCount > 0) {
        bool has = false;
        for (u32 i = 0; i < p.bink->trackCount; ++i) has |= p.bink->trackIds[i] == p.track;
        if (!has) {
            p.track = p.bink->trackIds[0];
            BinkClose(p.bink);
            p.bink = OpenTrack(name, p.track);
        }
    }
    if (!p.bink) {
        VX_WARNING("MoviePlay: cannot play \"%s\": %s", name, BinkGetError());
        return 0;
    }
    BinkSetVolume(p.bink, p.track, (s32)(p.volume * BINK_VOLUME_FULL));
    d3dCreateVertexDeclaration(kVertexElements, &g_declaration);
    if (!TexturesCreate(&p.textures, p.bink->width, p.bink->height))
        VX_WARNING("MoviePlay: no textures for \"%s\" (%u x %u): it plays without pictures", name, p.bink->width,
                   p.bink->height);
    if (toTexture) {
        p.targetWidth = p.bink->width;
        p.targetHeight = p.bink->height;
        TargetCreate(&p);
        VxPcSetRenderTarget(p.target, 0);
        p.offsetX = p.offsetY = 0.5f;
        p.scaleX = (f32)p.targetWidth / (f32)p.bink->width;
        p.scaleY = (f32)p.targetHeight / (f32)p.bink->height;
    } else {
        p.targetWidth = VxPcDev.present.backBufferWidth;
        p.targetHeight = VxPcDev.present.backBufferHeight;
        MoviePlaceOnScreen(&p, p.bink->width, p.bink->height, p.targetWidth, p.targetHeight,
                           MovieDisplayAspect(VxPcConfig.Widescreen, p.targetWidth, p.targetHeight));
    }
    p.playing = 1;
    return 1;
}

void SetIdentity(D3dMatrix* m) {
    std::memset(m, 0, sizeof *m);
    m->m[0][0] = m->m[1][1] = m->m[2][2] = m->m[3][3] = 1.0f;
}

void Draw() {
    MoviePlayer& p = g_player;
    const MovieTextureSet& set = p.textures;
    if (p.toTexture) VxPcSetRenderTarget(p.target, 0);
    else VxPcBindBackBuffer();
    f32 alpha = p.fading ? p.fadeRemaining / p.fadeTotal : 1.0f;
    if (alpha < 0.0f) alpha = 0.0f;
    d3dClear(0, nullptr, D3DCLEAR_TARGET, kOpaqueBlack, 1.0f, 0);
    VxPcDev.device->BeginScene();
    d3dSetVertexShader(nullptr);
    d3dSetPixelShader(nullptr);
    d3dSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d3dSetRenderState(D3DRS_ZWRITEENABLE, 0);
    d3dSetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    d3dSetRenderState(D3DRS_LIGHTING, 0);
    d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    d3dSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d3dSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d3dSetRenderState(D3DRS_ALPHATESTENABLE, 0);
    d3dSetRenderState(D3DRS_ALPHAREF, kAlphaRef);
    d3dSetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    d3dSetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    d3dSetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    d3dSetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    d3dSetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d3dSetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    d3dSetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d3dSetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d3dSetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d3dSetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    d3dSetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d3dSetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    D3dMatrix m;
    SetIdentity(&m);
    d3dSetTransform(D3DTS_WORLD, &m);
    d3dSetTransform(D3DTS_VIEW, &m);
    // orthographic, 2 x 2, near 1, far 10
    m.m[2][2] = 1.0f / 9.0f;
    m.m[3][2] = -1.0f / 9.0f;
    d3dSetTransform(D3DTS_PROJECTION, &m);
    d3dSetVertexDeclaration(g_declaration);
    const u32 grey = (u32)(alpha * 128.0f);
    const u32 colour = (u32)(alpha * 255.0f) << 24 | grey << 16 | grey << 8 | grey;
    if (set.exists) {
        for (u32 row = 0; row < set.down; ++row)
            for (u32 col = 0; col < set.across; ++col) {
                const f32 x0 = p.offsetX + (f32)(col * MOVIE_TILE_SIZE) * p.scaleX - 0.5f;
                const f32 y0 = p.offsetY + (f32)(row * MOVIE_TILE_SIZE) * p.scaleY - 0.5f;
                const f32 x1 = x0 + (f32)TileWidth(&set, col) * p.scaleX;
                const f32 y1 = y0 + (f32)TileHeight(&set, row) * p.scaleY;
                const MovieVertex strip[4] = {
                    {x0, y0, 0.0f, 1.0f, colour, colour, 0.0f, 0.0f},
                    {x1, y0, 0.0f, 1.0f, colour, colour, 1.0f, 0.0f},
                    {x0, y1, 0.0f, 1.0f, colour, colour, 0.0f, 1.0f},
                    {x1, y1, 0.0f, 1.0f, colour, colour, 1.0f, 1.0f},
                };
                d3dSetTexture(0, set.tiles[row * set.across + col]);
                d3dDrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(MovieVertex));
            }
    }
    VxPcEndScene();
    if (!p.toTexture) VxPcPresentFrame();
    if (p.fading) {
        p.fadeRemaining -= MOVIE_FADE_STEP_MS;
        if (p.fadeRemaining <= 0.0f) {
            p.playing = 0;
            p.fading = 0;
        }
    }
}

// Copies the decoded frame into every texture of the set.
void CopyFrame() {
    MoviePlayer& p = g_player;
    MovieTextureSet& set = p.textures;
    if (!set.exists) return;
    for (u32 row = 0; row < set.down; ++row)
        for (u32 col = 0; col < set.across; ++col) {
            u32 i = row * set.across + col;
            D3dLockedRect lr{};
            if (set.tiles[i]->LockRect(0, &lr, nullptr, set.dynamic[i] ? D3DLOCK_DISCARD : 0) != D3D_OK) continue;
            const u32 x = set.tileSize ? col * set.tileSize : 0, y = set.tileSize ? row * set.tileSize : 0;
            const u32 w = set.width - x < TileWidth(&set, col) ? set.width - x : TileWidth(&set, col);
            const u32 h = set.height - y < TileHeight(&set, row) ? set.height - y : TileHeight(&set, row);
            BinkCopyToBufferRect(p.bink, lr.bits, lr.pitch, TileHeight(&set, row), 0, 0, x, y, w, h,
                                 set.copyCode | BINK_COPY_ALL);
            set.tiles[i]->UnlockRect(0);
        }
}

int Step() {
    MoviePlayer& p = g_player;
    if (!VxPcWindowActive()) {
        BinkSetVolume(p.bink, p.track, 0);
        p.muted = 1;
        return p.playing;
    }
    if (p.muted) {
        BinkSetVolume(p.bink, p.track, (s32)(p.volume * BINK_VOLUME_FULL));
        p.muted = 0;
    }
    if (BinkWait(p.bink)) {
        MoviePace(MOVIE_WAIT_US);
        return p.playing;
    }
    BinkDoFrame(p.bink);
    CopyFrame();
    Draw();
    if (p.bink->frameNum == p.bink->frames) p.playing = 0;
    else BinkNextFrame(p.bink);
    return p.playing;
}

}  // namespace

int MovieMakeFileName(char* out, int size, const char* name) {
    if (!out || size <= 0) return 0;
    out[0] = 0;
    if (!name) return 0;
    int n = 0;
    while (name[n] && !(n > 0 && name[n] == '.')) ++n;
    static const char kExtension[] = ".bik";
    if (n + (int)sizeof kExtension > size) return 0;
    std::memcpy(out, name, (size_t)n);
    std::memcpy(out + n, kExtension, sizeof kExtension);
    return 1;
}

int MovieChooseFormats(MovieSystem* s, MovieFormatUsable usable, void* user) {
    int opaque = -1, alpha = -1;
    for (int i = 0; i < MOVIE_FORMAT_CANDIDATES && (opaque < 0 || alpha < 0); ++i) {
        if (!usable(kCandidates[i].format, user)) continue;
        if (opaque < 0) opaque = i;
        if (alpha < 0 && kCandidates[i].alpha) alpha = i;
    }
    if (opaque < 0 || alpha < 0) return 0;
    s->opaqueFormat = kCandidates[opaque].format;
    s->opaqueCode = kCandidates[opaque].code;
    s->opaqueBytes = kCandidates[opaque].bytes;
    s->alphaFormat = kCandidates[alpha].format;
    s->alphaCode = kCandidates[alpha].code;
    s->alphaBytes = kCandidates[alpha].bytes;
    return 1;
}

void MovieLayTiles(MovieTextureSet* set, u32 width, u32 height, int nonPow2) {
    set->width = width;
    set->height = height;
    if ((IsPow2(width) && IsPow2(height)) || nonPow2) {
        set->tileSize = 0;
        set->fullAcross = set->fullDown = 1;
        set->partialWidth = set->partialHeight = 0;
        set->across = set->down = 1;
        return;
    }
    const u32 t = MOVIE_TILE_SIZE;
    set->tileSize = t;
    set->fullAcross = width / t;
    set->fullDown = height / t;
    set->partialWidth = RoundUpPow2(width % t);
    set->partialHeight = RoundUpPow2(height % t);
    set->across = (width + t - 1) / t;
    set->down = (height + t - 1) / t;
}

f32 MovieDisplayAspect(int widescreen, u32 backWidth, u32 backHeight) {
    switch (widescreen) {
    case 0: return kAspect4x3;
    case 1: return kAspect16x9;
    case 2: return kAspect16x10;
    default: return backHeight ? (f32)backWidth / (f32)backHeight : kAspect4x3;
    }
}

void MoviePlaceOnScreen(MoviePlayer* p, u32 movieWidth, u32 movieHeight, u32 targetWidth, u32 targetHeight,
                        f32 aspect) {
    if (!movieWidth || !movieHeight || !(aspect > 0.0f)) return;
    const f32 mw = (f32)movieWidth, mh = (f32)movieHeight;
    const f32 r = mw / mh;
    const f32 fx = r / aspect < 1.0f ? r / aspect : 1.0f;
    const f32 fy = aspect / r < 1.0f ? aspect / r : 1.0f;
    p->scaleX = (f32)targetWidth / mw * fx;
    p->scaleY = (f32)targetHeight / mh * fy;
    p->offsetX = (((f32)targetWidth - mw * p->scaleX) + 1.0f) * 0.5f;
    p->offsetY = (((f32)targetHeight - mh * p->scaleY) + 1.0f) * 0.5f;
}

void MoviePace(u32 microseconds) {
    g_paceDebt += microseconds;
    if (g_paceDebt - g_paceOversleep <= kPaceStepUs) return;
    g_paceDebt -= g_paceOversleep;
    const u64 freq = OsPerfFrequency();
    const u64 start = OsPerfCounter();
    const u32 ms = (u32)(g_paceDebt / kPaceStepUs);
    Sleep(ms);
    const u64 ticks = OsPerfCounter() - start;
    const s64 slept = (s64)((unsigned __int128)ticks * 1000000u / freq);
    // Measured against the whole milliseconds asked for: the part below a
    // millisecond stays in the debt and must not be counted twice.
    g_paceOversleep = slept - (s64)ms * kPaceStepUs;
    g_paceDebt %= kPaceStepUs;
}

void MoviePaceReset() {
    g_paceDebt = 0;
    g_paceOversleep = 0;
}

void MoviePlay(int tag, ...) {
    const char* name = nullptr;
    int mode = 0;
    MovieCallback callback = nullptr;
    int keepMusic = 0;
    f32 volume = 1.0f;
    va_list ap;
    va_start(ap, tag);
    for (; tag != MOVIE_TAG_END; tag = va_arg(ap, int)) {
        switch (tag) {
        case MOVIE_TAG_NAME: name = va_arg(ap, const char*); break;
        case MOVIE_TAG_MODE: mode = va_arg(ap, int); break;
        case MOVIE_TAG_CALLBACK: callback = va_arg(ap, MovieCallback); break;
        case MOVIE_TAG_KEEP_MUSIC: keepMusic = 1; break;
        case MOVIE_TAG_VOLUME: {
            const f32* v = va_arg(ap, const f32*);
            if (v) volume = *v;
            break;
        }
        case 5: case 6: case 10: case 11: case 12: case 15: (void)va_arg(ap, int); break;
        case 8: (void)va_arg(ap, int); (void)va_arg(ap, int); break;
        default: break;  // a tag not listed takes no value
        }
    }
    va_end(ap);
    if (name) {
        VxSoundStopAll(keepMusic ? 0 : 1);
        char fileName[VX_FILE_NAME_MAX];
        if (!MovieMakeFileName(fileName, sizeof fileName, name)) {
            VX_WARNING("MoviePlay: the name \"%.64s...\" is too long", name);
        } else if (Open(fileName, volume, mode == MOVIE_MODE_TEXTURE)) {
            MoviePlayer& p = g_player;
            VxPcPumpMessages();
            VxPcTestDevice();
            Sleep(MOVIE_STEP_SLEEP_MS);
            while (Step()) {
                if (callback) {
                    int answer = callback();
                    if (answer == MOVIE_CALLBACK_STOP) break;
                    // A held skip key answers 2 on every step: the fade runs on.
                    if (answer == MOVIE_CALLBACK_FADE && !p.fading) {
                        p.fading = 1;
                        p.fadeTotal = MOVIE_FADE_MS;
                        p.fadeRemaining = MOVIE_FADE_MS;
                    }
                }
                VxPcPumpMessages();
                VxPcTestDevice();
                Sleep(MOVIE_STEP_SLEEP_MS);
            }
            Close();
        }
    }
    VxInputNewFrame();
}

void MovieRelease() {
    if (!g_system.initialised) return;
    TexturesFree(&g_player.textures);
    d3dRelease(&g_player.target);
}

void MovieRestore() {
    if (!g_system.initialised || !g_player.bink) return;
    TexturesCreate(&g_player.textures, g_player.bink->width, g_player.bink->height);
    if (g_player.toTexture) TargetCreate(&g_player);
}

const MoviePlayer* MovieGetPlayer() { return &g_player; }
const MovieSystem* MovieGetSystem() { return &g_system; }
void MovieSetSleep(MovieSleepFunc sleep) { g_sleep = sleep; }
