#pragma once
// The in-game advertising client, as the game's advert glue drives it: one
// client core (initialise once, enter and leave zones, tick each frame,
// suspend and resume), advert objects that the game derives from and whose
// callbacks the client calls (an asset is ready to download, an asset was
// downloaded, measure an impression), and the socket layer's start and stop.
//
// The advert service this client talked to no longer exists, so the client
// is offline: it never contacts anything and never serves an advert of its
// own. Tests (and tools) can hand it an asset (AdClientOfferAsset); it then
// behaves as the service would have: on the next ticks it announces the asset
// to the objects it was offered for and delivers the bytes to those that
// asked for it. Ticks also ask every object of the current zone for its
// impression. Callbacks run inside Tick, on the caller's thread.
#include <cstdint>

constexpr uint32_t ADCLIENT_IMPRESSION_SIZE = 32;
constexpr int ADCLIENT_MAX_OBJECTS = 256;
constexpr int ADCLIENT_MAX_OFFERS = 64;
constexpr uint32_t ADCLIENT_MAX_ASSET_BYTES = 16u << 20;  // larger offers are refused
constexpr int ADCLIENT_NAME_SIZE = 64;
constexpr uint32_t ADCLIENT_KEY_SIZE = 144;

// The initialisation record, fields in order; zero fields take the client's defaults.
struct AdClientInitRecord {
    const char* titleId;
    const char* version;
    const uint8_t* publicKey;  // ADCLIENT_KEY_SIZE bytes
    const void* reserved[3];
    uint32_t timeoutMs;
    const void* reserved2[2];
};

class CMassiveClientCore {
public:
    // 1 once initialised; a second call keeps the first record and returns 1.
    static int Initialize(const AdClientInitRecord* record);
    // 1 when the zone was entered; 0 before initialisation or for a null name.
    static int EnterZone(const char* name);
    static int ExitZone(const char* name);
    static void SuspendAll();
    static void ResumeAll();
    static void Tick(int reserved);
};

class CMassiveAdObject {
public:
    explicit CMassiveAdObject(const char* name);
    virtual ~CMassiveAdObject();
    // Whether the game wants the announced asset downloaded.
    virtual bool AssetReady(uint32_t assetId);
    // The downloaded bytes; true when the game took them.
    virtual bool AssetDownloaded(const void* data, uint32_t size, uint32_t type, uint32_t assetId);
    // The game measures the object and stores its impression record.
    virtual void UpdateImpression();
    // Clears the object's record and copies the 32 bytes in.
    void SetImpression(const uint8_t* record);

    const char* Name() const { return name_; }
    const uint8_t* Impression() const { return impression_; }
    uint32_t ImpressionCount() const { return impressions_; }

    CMassiveAdObject(const CMassiveAdObject&) = delete;
    CMassiveAdObject& operator=(const CMassiveAdObject&) = delete;

private:
    char name_[ADCLIENT_NAME_SIZE];
    uint8_t impression_[ADCLIENT_IMPRESSION_SIZE];
    uint32_t impressions_;
};

// The socket layer: nothing to start here; the version asked for is granted.
struct WsaData {
    uint16_t version;
    uint16_t highVersion;
};
int WSAStartup(uint16_t version, WsaData* data);  // 0 on success
int WSACleanup();

// ---- what tests and tools see of the client ---------------------------------------------
struct AdClientStatus {
    int initialised;
    char titleId[ADCLIENT_NAME_SIZE];
    char version[ADCLIENT_NAME_SIZE];
    uint8_t publicKey[ADCLIENT_KEY_SIZE];
    uint32_t timeoutMs;
    char zone[ADCLIENT_NAME_SIZE];  // empty outside a zone
    int suspended;
    uint32_t ticks;
    int objects;                    // live advert objects
    int socketsStarted;             // WSAStartup calls not yet matched by WSACleanup
};
void AdClientGetStatus(AdClientStatus* out);
// Offers an asset to the objects of that name (every object when name is
// null). The bytes are copied. Returns 0 when the offer table is full or the
// asset is larger than ADCLIENT_MAX_ASSET_BYTES.
int AdClientOfferAsset(const char* objectName, uint32_t assetId, const void* data, uint32_t size, uint32_t type);
// The live object of that name (the first one), or null.
CMassiveAdObject* AdClientFindObject(const char* name);
// Back to the state at program start: not initialised, no zone, no offers.
void AdClientReset();
