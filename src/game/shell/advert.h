#pragma once
// The game's side of the in-game advertising client: the client is started
// at the first zone entry (only with the next-generation-and-adverts game
// flag), told which zone (level) is played, given one advert object for
// every advert surface placed in the level, and ticked, suspended and resumed
// from the frame. Downloaded images become textures, and a surface's
// material switches to its advert only after the surface has been out of
// sight for three seconds. Each object measures how large and how squarely
// its surface is seen for the client's impression records.
#include <mutex>

#include "platform/adclient/adclient.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

struct VxMaterial;
struct SpecialEntry;

constexpr int ADVERT_OBJECTS = 200;
constexpr int ADVERT_MATERIALS = 32;
constexpr int ADVERT_TEXTURE_SLOTS = 32;
constexpr int ADVERT_REMAP_ENTRIES = 256;
constexpr u8 ADVERT_REMAP_FIRST = 200;          // remap ids from here on mark advert surfaces
constexpr f32 ADVERT_UNSEEN_TIME = 3.0f;        // out of sight this long before the switch
constexpr f32 ADVERT_TICK = 0.05f;
constexpr f32 ADVERT_SEEN_PIXELS = 20.0f;
constexpr int ADVERT_CORNERS = 3;
constexpr int ADVERT_NAME_SIZE = 64;
constexpr u32 ADVERT_FLAG_NEXTGEN = 0x200;      // the game flag that allows adverts
constexpr u8 ADVERT_MARK_MASK = 0x7C;           // bits 2 to 6 of a scene object's flag byte
constexpr int ADVERT_MARK_SHIFT = 2;
constexpr u8 ADVERT_OBJECT_DRAWN = 0x01;        // bit 0: the placed object was drawn
// Downloaded images: what is larger, or not a DDS 2D texture, is refused.
constexpr u32 ADVERT_ASSET_MAX_BYTES = 4u << 20;
constexpr u32 ADVERT_ASSET_MAX_SIDE = 2048;
constexpr u32 ADVERT_TIMEOUT_MS = 60000;

// A surface's corner points in the placed object's space.
struct AdvertCorners {
    u16 count;
    u16 stride;  // bytes from one point to the next
    const void* points;
};

struct AdvertMaterialEntry {
    u32 key;            // (model index << 16) + variant
    f32 unseenTimer;
    u8 seen;
    u8 textureStatus;   // 0 none, 1 an asset assigned and waiting, 2 the advert is on the material
    u8 textureSlot;
    VxMaterial* material;
};

struct AdvertTextureSlot {
    u32 assetId;
    u32 state;          // 0 free, 1 announced, 2 downloaded
    VxTexture description;
    VxTexId id;         // 0 when the registry was full
    u32 created;
};

class AdvertObject : public CMassiveAdObject {
public:
    AdvertObject(const char* name, u16 physicsObject, const AdvertCorners& corners, u16 materialEntry,
                 u16 sceneObject, s8 variantCount, u8 variant, s32 instance);
    bool AssetReady(u32 assetId) override;
    bool AssetDownloaded(const void* data, u32 size, u32 type, u32 assetId) override;
    void UpdateImpression() override;
    // The last measurement's surface position, size and facing.
    void Measure();

    u8 centreInView;
    f32 screenSize;
    f32 facing;
    u16 physicsObject;
    AdvertCorners corners;
    u16 materialEntry;
    u16 sceneObject;
    s8 variantCount;
    u8 variant;
    s32 instance;
};

struct AdvertGlue {
    bool firstZonePending = true;
    // Zone entry, zone exit and object creation hold it; the frame step only
    // tries it, so it never runs beside them (they run on the loader's worker).
    std::mutex busy;
    u8 suspended;
    u8 started;
    u8 zoneEntered;
    f32 tickTimer;
    f32 materialTimer;
    s32 objectCount;
    AdvertObject* objects[ADVERT_OBJECTS];
    s32 materialCount;
    AdvertMaterialEntry materials[ADVERT_MATERIALS];
    AdvertTextureSlot slots[ADVERT_TEXTURE_SLOTS];
    VxMaterial* remap[ADVERT_REMAP_ENTRIES];
    char name[ADVERT_NAME_SIZE];
};
extern AdvertGlue g_advert;

// What the glue needs of the placed objects and the scenes that carry the
// surfaces (world objects), and of the renderer's object draw. A null entry
// means the service is not there.
struct AdvertHooks {
    // The model of a level scene object: its index and the variant count of
    // its level-of-detail set; 0 when the object has none.
    int (*sceneObjectModel)(u16 sceneObject, s32* modelIndex, s8* variantCount);
    const char* (*modelName)(u16 sceneObject);               // the model's name
    s32 (*modelMaterialCount)(u16 sceneObject);              // of the set's first model
    VxMaterial* (*modelMaterial)(u16 sceneObject, s32 index);
    u8* (*sceneObjectFlags)(u16 sceneObject);                // the scene object's flag byte
    const VuMtx* (*objectMatrix)(u16 physicsObject);         // world matrix of the placed object
    // The renderer's material remap: later object draws replace each
    // material that has a remap id by the table's entry for it.
    void (*setMaterialRemap)(VxMaterial* const* table);
    // The back-buffer size in pixels; null: the device layer's screen size.
    void (*backBufferSize)(u32* width, u32* height);
};
void AdvertSetHooks(const AdvertHooks* hooks);

// The advert service's public key as the build sets it (not a secret: it
// only encrypts the client's requests).
extern u8 g_advertPublicKey[ADCLIENT_KEY_SIZE];
// Reads the key from hex text (2 x 144 digits); an empty or malformed text
// gives the zero key (with a warning when malformed). Returns 1 for a key.
int AdvertSetPublicKeyText(const char* hex);

s32 AdvertEnterZone(const char* zone);
void AdvertExitZone(const char* zone);
s32 AdvertObjectCreate(u16 physicsObject, u16 sceneObject, s32 instance, const AdvertCorners* corners);
// One advert surface of a placed physics object handed to the glue: its
// advert id, the placement's number, its area and the surface's corner
// points (a point list of the level), as AdvertObjectCreate takes them; 0
// when the glue takes no more.
s32 AdvertRegisterSurface(u32 id, u16 placement, u16 area, const SpecialEntry* surface);
void AdvertFrame(f32 frameTime, bool paused);
bool AdvertMaterialApply(s32 materialEntry);
const char* AdvertObjectName(u16 sceneObject, s8 variantCount, u8 variant);
void AdvertMaterialsUpdate(f32 elapsed);

// Back to the state at program start (tests): objects and textures released.
void AdvertReset();
// Fills the shell's advert hooks (the loading screen's and the frame's steps,
// the level set-up's zone entry).
void AdvertInstallHooks();
