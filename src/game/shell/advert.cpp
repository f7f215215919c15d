// Advertising glue.
//
// Records: 200 advert objects (one per advert surface placed in the level),
// 32 material entries (one per model and variant, each with a dynamic copy
// of the model's advert material), 32 texture slots (one per downloaded
// image, shared by every surface that shows it) and a 256-entry material
// remap table handed to the renderer before an advert surface is drawn.
//
// Flow: the first zone entry starts the socket layer and, with the adverts
// game flag, the client. Each zone entry registers the 32 texture slots;
// objects are made while the level loads. The client announces assets (the
// first free slot takes a new one; an asset already downloaded is shared)
// and delivers their bytes, which become a texture. Every 0.05 s the frame
// step ticks the client, suspending it while the game is paused or a menu is
// up, and updates the materials: an entry whose asset is downloaded switches
// to it once its surface has been out of sight (or under 20 pixels) for 3 s.
// Leaving the zone releases textures, objects and materials.
//
// Downloaded bytes are refused unless they are a DDS 2D texture of at most
// 2048 x 2048 pixels and 4 MB that the image reader accepts; only then do they
// reach the device, from a copy in engine memory.
//
// Threads: zone entry and object creation run on the loader's worker while
// the loading screen runs the frame step on the main thread; they hold the
// busy lock, which the frame step only tries.
#include "game/shell/advert.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/shellhooks.h"
#include "game/shell/specialentry.h"
#include "pc/d3dcore.h"
#include "platform/d3dx/d3dx.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxmath/vxvec.h"

#ifndef BM_ADVERT_PUBLIC_KEY
#define BM_ADVERT_PUBLIC_KEY ""
#endif

AdvertGlue g_advert;
u8 g_advertPublicKey[ADCLIENT_KEY_SIZE];

namespace {

constexpr u16 kSocketVersion = 0x0202;
constexpr u32 kImpressionSize = ADCLIENT_IMPRESSION_SIZE;
constexpr u32 kMaterialIdentityBytes = 64;  // a material's own pool and link fields

AdvertHooks g_hooks = {};
alignas(AdvertObject) unsigned char g_objectStore[ADVERT_OBJECTS][sizeof(AdvertObject)];
bool g_keyRead = false;

AdvertGlue& G() { return g_advert; }

// The copy keeps the target's identity, pool and link words; every other
// field, and the top four bits of the first half-word, come from the source.
void CopyAdvertMaterial(VxMaterial* to, const VxMaterial* from) {
    u8* d = reinterpret_cast<u8*>(to);
    const u8* s = reinterpret_cast<const u8*>(from);
    u16 first, source;
    std::memcpy(&first, d, 2);
    std::memcpy(&source, s, 2);
    first = (u16)((first & 0x0FFF) | (source & 0xF000));
    std::memcpy(d + kMaterialIdentityBytes, s + kMaterialIdentityBytes, sizeof(VxMaterial) - kMaterialIdentityBytes);
    std::memcpy(d, &first, 2);
}

void BackBuffer(u32* width, u32* height) {
    if (g_hooks.backBufferSize) {
        g_hooks.backBufferSize(width, height);
        return;
    }
    *width = VxPcScreenWidth();
    *height = VxPcScreenHeight();
}

AdvertMaterialEntry* EntryOf(u16 index) {
    if (index >= ADVERT_MATERIALS || (s32)index >= G().materialCount) return nullptr;
    return &G().materials[index];
}

AdvertTextureSlot* SlotOfAsset(u32 assetId) {
    for (AdvertTextureSlot& s : G().slots)
        if (s.state != 0 && s.assetId == assetId) return &s;
    return nullptr;
}

// The downloaded bytes as an image the device may be given, or a reason not to.
const char* RefuseImage(const void* data, u32 size) {
    if (size == 0) return "empty";
    if (size > ADVERT_ASSET_MAX_BYTES) return "too large";
    D3dxImageInfo info{};
    if (D3dxGetImageInfoFromFileInMemory(data, size, &info) != D3D_OK) return "not a readable DDS image";
    if (info.imageFileFormat != D3DXIFF_DDS || info.resourceType != D3DRTYPE_TEXTURE) return "not a 2D texture";
    if (info.width == 0 || info.height == 0 || info.width > ADVERT_ASSET_MAX_SIDE || info.height > ADVERT_ASSET_MAX_SIDE)
        return "too large a picture";
    return nullptr;
}

void ReleaseSlot(AdvertTextureSlot& s) {
    if (s.state == 2 && s.id)
        VxTexRelease(s.id);
    else if (s.id)
        VxTexUnregister(s.id);
    s = AdvertTextureSlot{};
}

void StartClient() {
    AdvertGlue& g = G();
    if (!(g_levelState.gameFlags & ADVERT_FLAG_NEXTGEN) || g.started) return;
    if (!g_keyRead) AdvertSetPublicKeyText(BM_ADVERT_PUBLIC_KEY);
    AdClientInitRecord record{};
    record.titleId = "mrwk_korvane_pc_na";
    record.version = "0.1";
    record.publicKey = g_advertPublicKey;
    record.timeoutMs = ADVERT_TIMEOUT_MS;
    g.suspended = 0;
    g.started = 1;
    g.zoneEntered = 0;
    CMassiveClientCore::Initialize(&record);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void TickHook(f32 frameTime) { AdvertFrame(frameTime, false); }
void FrameHook(f32 frameTime, int menu) { AdvertFrame(frameTime, menu != 0 || LevelStateIsPaused() != 0); }
void ZoneEnterHook(const char* zone) { AdvertEnterZone(zone); }
// The level being left is the zone its set-up entered, by the level's name.
void ZoneLeaveHook() { AdvertExitZone(g_currentLevel && g_currentLevel->name ? g_currentLevel->name : ""); }

}  // namespace

void AdvertSetHooks(const AdvertHooks* hooks) { g_hooks = hooks ? *hooks : AdvertHooks{}; }

void AdvertInstallHooks() {
    ShellAdvertHooks h = g_shellAdvert;
    if (!h.tick) h.tick = TickHook;
    if (!h.frame) h.frame = FrameHook;
    if (!h.zoneEnter) h.zoneEnter = ZoneEnterHook;
    if (!h.zoneLeave) h.zoneLeave = ZoneLeaveHook;
    ShellSetAdvertHooks(&h);
}

int AdvertSetPublicKeyText(const char* hex) {
    g_keyRead = true;
    std::memset(g_advertPublicKey, 0, sizeof g_advertPublicKey);
    if (!hex || !hex[0]) return 0;
    u8 key[ADCLIENT_KEY_SIZE];
    for (u32 i = 0; i < ADCLIENT_KEY_SIZE; ++i) {
        int hi = HexDigit(hex[2 * i]), lo = hi < 0 ? -1 : HexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            VX_WARNING("Adverts: the public key setting is not %u hex bytes; none is used", ADCLIENT_KEY_SIZE);
            return 0;
        }
        key[i] = (u8)(hi << 4 | lo);
    }
    if (hex[2 * ADCLIENT_KEY_SIZE]) {
        VX_WARNING("Adverts: the public key setting is longer than %u bytes; none is used", ADCLIENT_KEY_SIZE);
        return 0;
    }
    std::memcpy(g_advertPublicKey, key, sizeof key);
    return 1;
}

void AdvertReset() {
    AdvertGlue& g = G();
    for (int i = 0; i < g.objectCount; ++i)
        if (g.objects[i]) g.objects[i]->~AdvertObject();
    for (AdvertTextureSlot& s : g.slots) ReleaseSlot(s);
    for (int i = 0; i < g.materialCount; ++i)
        if (g.materials[i].material) VxMaterialRelease(g.materials[i].material);
    g.firstZonePending = true;
    g.suspended = g.started = g.zoneEntered = 0;
    g.tickTimer = g.materialTimer = 0.0f;
    g.objectCount = g.materialCount = 0;
    for (AdvertObject*& o : g.objects) o = nullptr;
    for (AdvertMaterialEntry& m : g.materials) m = AdvertMaterialEntry{};
    for (VxMaterial*& m : g.remap) m = nullptr;
    g.name[0] = 0;
    g_keyRead = false;
}

// ---- zones --------------------------------------------------------------------------------

s32 AdvertEnterZone(const char* zone) {
    AdvertGlue& g = G();
    std::lock_guard<std::mutex> busy(g.busy);
    if (g.firstZonePending) {
        WsaData data{};
        if (WSAStartup(kSocketVersion, &data) == 0 && data.version != kSocketVersion) WSACleanup();
        StartClient();
        g.firstZonePending = false;
    }
    for (AdvertTextureSlot& s : g.slots) {
        // A zone entered again without leaving gives its slots back first.
        ReleaseSlot(s);
        s.id = VxTexRegister(&s.description, 0);
    }
    g.materialCount = 0;
    g.zoneEntered = 0;
    s32 result = 0;
    if (g.started) {
        result = CMassiveClientCore::EnterZone(zone);
        g.zoneEntered = 1;
    }
    return result;
}

void AdvertExitZone(const char* zone) {
    AdvertGlue& g = G();
    std::lock_guard<std::mutex> busy(g.busy);
    if (g.started && g.zoneEntered) CMassiveClientCore::ExitZone(zone);
    g.zoneEntered = 0;
    for (AdvertTextureSlot& s : g.slots) ReleaseSlot(s);
    for (int i = 0; i < g.objectCount; ++i) {
        if (g.objects[i]) g.objects[i]->~AdvertObject();
        g.objects[i] = nullptr;
    }
    g.objectCount = 0;
    for (int i = 0; i < g.materialCount; ++i)
        if (g.materials[i].material) VxMaterialRelease(g.materials[i].material);
    for (AdvertMaterialEntry& m : g.materials) m = AdvertMaterialEntry{};
    g.materialCount = 0;
    // The table pointed at the materials just released.
    for (VxMaterial*& m : g.remap) m = nullptr;
}

// ---- objects ------------------------------------------------------------------------------

const char* AdvertObjectName(u16 sceneObject, s8 variantCount, u8 variant) {
    const char* model = g_hooks.modelName ? g_hooks.modelName(sceneObject) : nullptr;
    if (!model) model = "";
    if (variantCount > 1)
        std::snprintf(G().name, sizeof G().name, "%s%d", model, variant + 1);
    else
        std::snprintf(G().name, sizeof G().name, "%s", model);
    return G().name;
}

s32 AdvertRegisterSurface(u32 id, u16 placement, u16 area, const SpecialEntry* surface) {
    if (!surface) return 1;  // nothing to show: the next may still be taken
    const AdvertCorners corners{surface->pointCount, surface->stride, surface->points.Get()};
    return AdvertObjectCreate((u16)id, placement, (s32)area, &corners);
}

s32 AdvertObjectCreate(u16 physicsObject, u16 sceneObject, s32 instance, const AdvertCorners* corners) {
    AdvertGlue& g = G();
    if (!g.started || g.objectCount >= ADVERT_OBJECTS) return 0;
    std::lock_guard<std::mutex> busy(g.busy);
    s32 modelIndex = 0;
    s8 variantCount = 0;
    if (!g_hooks.sceneObjectModel || !g_hooks.sceneObjectModel(sceneObject, &modelIndex, &variantCount)) return 1;

    // The advert material is the first with a remap id of 200 or more; a
    // model with another remapped material before it carries no advert.
    VxMaterial* advert = nullptr;
    int remapped = 0;
    const s32 count = g_hooks.modelMaterialCount ? g_hooks.modelMaterialCount(sceneObject) : 0;
    for (s32 i = 0; i < count && g_hooks.modelMaterial; ++i) {
        VxMaterial* m = g_hooks.modelMaterial(sceneObject, i);
        if (!m || m->remap == 0) continue;
        ++remapped;
        if (m->remap >= ADVERT_REMAP_FIRST) {
            advert = m;
            break;
        }
    }
    if (!advert || remapped >= 2) return 1;

    const u8 variant = variantCount > 1 ? (u8)(((instance % variantCount) + variantCount) % variantCount) : 0;
    const u32 key = ((u32)modelIndex << 16) + variant;
    int entry = -1;
    for (int i = 0; i < g.materialCount; ++i)
        if (g.materials[i].key == key) entry = i;
    if (entry < 0) {
        if (g.materialCount >= ADVERT_MATERIALS) return 1;
        VxMaterial* copy = VxMaterialAllocDynamic(1);
        if (!copy) return 1;
        CopyAdvertMaterial(copy, advert);
        VxMaterialUpdate(copy);
        entry = g.materialCount++;
        g.materials[entry] = AdvertMaterialEntry{key, ADVERT_UNSEEN_TIME, 1, 0, 0, copy};
    }

    const AdvertCorners none{};
    AdvertObject* object = new (g_objectStore[g.objectCount])
        AdvertObject(AdvertObjectName(sceneObject, variantCount, variant), physicsObject, corners ? *corners : none,
                     (u16)entry, sceneObject, variantCount, variant, instance);
    g.objects[g.objectCount] = object;

    // Five bits hold entries 0 to 30 as 1 to 31; the 32nd entry's objects carry no mark.
    if (u8* flags = g_hooks.sceneObjectFlags ? g_hooks.sceneObjectFlags(sceneObject) : nullptr)
        *flags = (u8)((*flags & ~ADVERT_MARK_MASK) | (((entry + 1) << ADVERT_MARK_SHIFT) & ADVERT_MARK_MASK));
    return ++g.objectCount;
}

AdvertObject::AdvertObject(const char* name, u16 physicsObject_, const AdvertCorners& corners_, u16 materialEntry_,
                           u16 sceneObject_, s8 variantCount_, u8 variant_, s32 instance_)
    : CMassiveAdObject(name),
      centreInView(0),
      screenSize(0.0f),
      facing(0.0f),
      physicsObject(physicsObject_),
      corners(corners_),
      materialEntry(materialEntry_),
      sceneObject(sceneObject_),
      variantCount(variantCount_),
      variant(variant_),
      instance(instance_) {}

bool AdvertObject::AssetReady(u32 assetId) {
    AdvertMaterialEntry* entry = EntryOf(materialEntry);
    AdvertTextureSlot* slot = SlotOfAsset(assetId);
    if (!slot) {
        for (AdvertTextureSlot& s : G().slots) {
            if (s.state == 0) {
                slot = &s;
                break;
            }
        }
        if (!slot) return false;  // 32 assets at once: no more
        slot->assetId = assetId;
        slot->state = 1;
        if (entry) {
            entry->textureStatus = 1;
            entry->textureSlot = (u8)(slot - G().slots);
        }
        return true;
    }
    if (entry) {
        entry->textureStatus = 1;
        entry->textureSlot = (u8)(slot - G().slots);
    }
    // An asset already downloaded is shared, not fetched again.
    return slot->state == 1;
}

bool AdvertObject::AssetDownloaded(const void* data, u32 size, u32, u32 assetId) {
    if (!data) return false;
    AdvertTextureSlot* slot = SlotOfAsset(assetId);
    if (!slot) return false;
    if (slot->state == 2) return true;
    if (!slot->created) {
        if (!slot->id) return false;  // no registry slot: a texture nobody could name or release
        if (const char* why = RefuseImage(data, size)) {
            VX_WARNING("Adverts: asset %u of %u bytes refused (%s)", assetId, size, why);
            return false;
        }
        // The device takes the bytes from engine memory, where a record may point.
        u8* copy = static_cast<u8*>(VX_MEM_ALLOC(size));
        if (!copy) return false;
        std::memcpy(copy, data, size);
        slot->description.data = copy;
        slot->description.size = size;
        const int made = VxTexCreateDevice(&slot->description);
        slot->description.data = nullptr;
        slot->description.size = 0;
        VX_MEM_FREE(copy);
        if (!made) return false;
        slot->created = 1;
    }
    slot->state = 2;
    return true;
}

void AdvertObject::Measure() {
    centreInView = 0;
    screenSize = 0.0f;
    facing = 0.0f;
    const u8* flags = g_hooks.sceneObjectFlags ? g_hooks.sceneObjectFlags(sceneObject) : nullptr;
    if (!flags || !(*flags & ADVERT_OBJECT_DRAWN)) return;
    const VuMtx* placed = g_hooks.objectMatrix ? g_hooks.objectMatrix(physicsObject) : nullptr;
    const int n = corners.count < ADVERT_CORNERS ? corners.count : ADVERT_CORNERS;
    // Centre and normal need three corners.
    if (!placed || !corners.points || n < ADVERT_CORNERS || corners.stride < sizeof(VxVec)) return;
    VxVec c[ADVERT_CORNERS];
    for (int i = 0; i < n; ++i) {
        VxVec local;
        std::memcpy(&local, static_cast<const u8*>(corners.points) + (size_t)i * corners.stride, sizeof local);
        VxVecMtxTransform(&c[i], &local, placed);
    }
    const VuMtx* viewProj = VxCameraGetViewProjMatrix();
    VxVec centre = {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f, (c[0].z + c[2].z) * 0.5f};
    VxVec4 clip;
    VxVecMtxTransform4(&clip, &centre, viewProj);

    VxVec eye, toCentre, e1, e2, normal;
    VxCameraGetPosition(&eye);
    VxVecSub(&toCentre, &centre, &eye);
    VxVecNormalise(&toCentre, &toCentre);
    VxVecSub(&e1, &c[0], &c[1]);
    VxVecSub(&e2, &c[0], &c[2]);
    VxVecCross(&normal, &e1, &e2);
    VxVecNormalise(&normal, &normal);
    facing = VxVecDot(&toCentre, &normal);
    if (!(facing > 0.0f)) return;

    bool visible = false;
    const f32 w = clip.w;
    if (-w < clip.x && clip.x < w && -w < clip.y && clip.y < w && clip.z > 0.0f) {
        centreInView = 1;
        visible = true;
    }
    u32 bits = 0;
    f32 px[ADVERT_CORNERS], py[ADVERT_CORNERS];
    for (int i = 0; i < n; ++i) {
        VxVec4 p;
        VxVecMtxTransform4(&p, &c[i], viewProj);
        px[i] = p.w != 0.0f ? p.x / p.w : 0.0f;
        py[i] = p.w != 0.0f ? p.y / p.w : 0.0f;
        if (!centreInView && p.z > 0.0f) {
            bits |= px[i] < -1.0f ? 1u : px[i] > 1.0f ? 2u : 4u;
            bits |= py[i] < -1.0f ? 8u : py[i] > 1.0f ? 16u : 32u;
        }
        px[i] = px[i] < -1.0f ? -1.0f : px[i] > 1.0f ? 1.0f : px[i];
        py[i] = py[i] < -1.0f ? -1.0f : py[i] > 1.0f ? 1.0f : py[i];
    }
    // Corners on both sides of the middle, or over it, in each direction.
    if (bits > 23 && (bits & 7) > 2) visible = true;
    u32 width = 0, height = 0;
    BackBuffer(&width, &height);
    const f32 dx = (px[0] - px[2]) * (f32)width * 0.5f;
    const f32 dy = (py[0] - py[2]) * (f32)height * 0.5f;
    screenSize = std::sqrt(dx * dx + dy * dy);
    if (screenSize > ADVERT_SEEN_PIXELS && visible) {
        if (AdvertMaterialEntry* entry = EntryOf(materialEntry)) {
            entry->seen = 1;
            entry->unseenTimer = ADVERT_UNSEEN_TIME;
        }
    }
    if (!centreInView) screenSize = 0.0f;
}

void AdvertObject::UpdateImpression() {
    Measure();
    u8 record[kImpressionSize] = {};
    u32 width = 0, height = 0;
    BackBuffer(&width, &height);
    const u16 w16 = (u16)width, h16 = (u16)height;
    const s32 size = (s32)screenSize;
    record[8] = centreInView ? 1 : 0;
    std::memcpy(record + 10, &w16, 2);
    std::memcpy(record + 12, &h16, 2);
    std::memcpy(record + 16, &size, 4);
    std::memcpy(record + 20, &facing, 4);
    SetImpression(record);
}

// ---- the frame ----------------------------------------------------------------------------

bool AdvertMaterialApply(s32 materialEntry) {
    AdvertGlue& g = G();
    if (materialEntry < 0 || materialEntry >= g.materialCount) {
        VX_WARNING("Adverts: material entry %d is not one of the %d", materialEntry, g.materialCount);
        return false;
    }
    AdvertMaterialEntry& e = g.materials[materialEntry];
    if (e.textureStatus != 2 || !e.material) return false;
    g.remap[e.material->remap] = e.material;
    if (g_hooks.setMaterialRemap) g_hooks.setMaterialRemap(g.remap);
    return true;
}

void AdvertMaterialsUpdate(f32 elapsed) {
    AdvertGlue& g = G();
    for (AdvertMaterialEntry& e : g.materials) {
        if (e.textureStatus != 1) continue;
        if (e.seen) {
            e.unseenTimer = ADVERT_UNSEEN_TIME;
            continue;
        }
        e.unseenTimer -= elapsed;
        const AdvertTextureSlot& slot = g.slots[e.textureSlot % ADVERT_TEXTURE_SLOTS];
        if (e.unseenTimer <= 0.0f && slot.state == 2 && e.material) {
            e.material->texture = (s16)slot.id;
            e.material->attributes.param36 = -1.0f;
            VxMaterialUpdate(e.material);
            e.textureStatus = 2;
        }
    }
    for (AdvertMaterialEntry& e : g.materials) e.seen = 0;
}

void AdvertFrame(f32 frameTime, bool paused) {
    AdvertGlue& g = G();
    std::unique_lock<std::mutex> busy(g.busy, std::try_to_lock);
    if (!busy.owns_lock()) return;
    g.materialTimer += frameTime;
    g.tickTimer += frameTime;
    if (g.tickTimer < ADVERT_TICK) return;
    g.tickTimer = 0.0f;
    if (!g.started) return;
    if (paused && !g.suspended) {
        g.suspended = 1;
        CMassiveClientCore::SuspendAll();
    } else if (!paused && g.suspended) {
        g.suspended = 0;
        CMassiveClientCore::ResumeAll();
    }
    CMassiveClientCore::Tick(0);
    AdvertMaterialsUpdate(g.materialTimer);
    g.materialTimer = 0.0f;
}
