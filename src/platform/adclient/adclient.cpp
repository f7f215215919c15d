// The offline advertising client.
//
// State: the initialisation record's values, the current zone, the suspended
// switch, a table of the live advert objects (registered by their
// constructor, removed by their destructor) and a table of offered assets.
// An offer walks each object it names through two ticks: the first asks
// AssetReady, the second hands the bytes to AssetDownloaded when the object
// said yes. Ticks do nothing before initialisation, outside a zone and while
// suspended. Leaving a zone drops its offers.
#include "platform/adclient/adclient.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Delivery {
    CMassiveAdObject* object;
    int stage;  // 0 to announce, 1 to deliver, 2 done
};

struct Offer {
    bool used;
    bool everyObject;
    char objectName[ADCLIENT_NAME_SIZE];
    uint32_t assetId;
    uint32_t type;
    std::vector<uint8_t> bytes;
    std::vector<Delivery> deliveries;
};

struct Client {
    AdClientStatus status;
    CMassiveAdObject* objects[ADCLIENT_MAX_OBJECTS];
    Offer offers[ADCLIENT_MAX_OFFERS];
};

Client& C() {
    static Client client;
    return client;
}

void CopyName(char* out, const char* in) { std::snprintf(out, ADCLIENT_NAME_SIZE, "%s", in ? in : ""); }

bool Matches(const Offer& o, const CMassiveAdObject* object) {
    return o.everyObject || std::strcmp(o.objectName, object->Name()) == 0;
}

void DropObject(CMassiveAdObject* object) {
    for (Offer& o : C().offers)
        for (Delivery& d : o.deliveries)
            if (d.object == object) d.object = nullptr;
}

// New objects of the offer's name join it.
void GatherDeliveries(Offer& o) {
    for (CMassiveAdObject* object : C().objects) {
        if (!object || !Matches(o, object)) continue;
        bool known = false;
        for (const Delivery& d : o.deliveries) known = known || d.object == object;
        if (!known) o.deliveries.push_back(Delivery{object, 0});
    }
}

}  // namespace

int CMassiveClientCore::Initialize(const AdClientInitRecord* record) {
    AdClientStatus& s = C().status;
    if (s.initialised) return 1;
    if (!record) return 0;
    CopyName(s.titleId, record->titleId);
    CopyName(s.version, record->version);
    if (record->publicKey)
        std::memcpy(s.publicKey, record->publicKey, ADCLIENT_KEY_SIZE);
    else
        std::memset(s.publicKey, 0, ADCLIENT_KEY_SIZE);
    s.timeoutMs = record->timeoutMs;
    s.initialised = 1;
    return 1;
}

int CMassiveClientCore::EnterZone(const char* name) {
    AdClientStatus& s = C().status;
    if (!s.initialised || !name) return 0;
    CopyName(s.zone, name);
    return 1;
}

int CMassiveClientCore::ExitZone(const char* name) {
    AdClientStatus& s = C().status;
    if (!s.initialised || !s.zone[0] || !name || std::strcmp(name, s.zone) != 0) return 0;
    s.zone[0] = 0;
    for (Offer& o : C().offers) o = Offer{};
    return 1;
}

void CMassiveClientCore::SuspendAll() { C().status.suspended = 1; }
void CMassiveClientCore::ResumeAll() { C().status.suspended = 0; }

void CMassiveClientCore::Tick(int) {
    Client& c = C();
    AdClientStatus& s = c.status;
    if (!s.initialised || !s.zone[0] || s.suspended) return;
    ++s.ticks;
    for (Offer& o : c.offers) {
        if (!o.used) continue;
        GatherDeliveries(o);
        // Indexes, not iterators: a callback may create or destroy objects.
        for (size_t i = 0; i < o.deliveries.size(); ++i) {
            Delivery& d = o.deliveries[i];
            if (!d.object || d.stage == 2) continue;
            CMassiveAdObject* object = d.object;
            if (d.stage == 0) {
                d.stage = object->AssetReady(o.assetId) ? 1 : 2;
            } else {
                d.stage = 2;
                object->AssetDownloaded(o.bytes.data(), (uint32_t)o.bytes.size(), o.type, o.assetId);
            }
        }
    }
    for (CMassiveAdObject* object : c.objects)
        if (object) object->UpdateImpression();
}

CMassiveAdObject::CMassiveAdObject(const char* name) : impressions_(0) {
    CopyName(name_, name);
    std::memset(impression_, 0, sizeof impression_);
    for (CMassiveAdObject*& slot : C().objects) {
        if (!slot) {
            slot = this;
            ++C().status.objects;
            return;
        }
    }
    // A full table: the object exists but the client does not see it.
}

CMassiveAdObject::~CMassiveAdObject() {
    DropObject(this);
    for (CMassiveAdObject*& slot : C().objects) {
        if (slot == this) {
            slot = nullptr;
            --C().status.objects;
        }
    }
}

bool CMassiveAdObject::AssetReady(uint32_t) { return false; }
bool CMassiveAdObject::AssetDownloaded(const void*, uint32_t, uint32_t, uint32_t) { return false; }
void CMassiveAdObject::UpdateImpression() {}

void CMassiveAdObject::SetImpression(const uint8_t* record) {
    std::memset(impression_, 0, sizeof impression_);
    if (record) std::memcpy(impression_, record, sizeof impression_);
    ++impressions_;
}

int WSAStartup(uint16_t version, WsaData* data) {
    if (data) *data = WsaData{version, version};
    ++C().status.socketsStarted;
    return 0;
}

int WSACleanup() {
    if (C().status.socketsStarted > 0) --C().status.socketsStarted;
    return 0;
}

void AdClientGetStatus(AdClientStatus* out) {
    if (out) *out = C().status;
}

int AdClientOfferAsset(const char* objectName, uint32_t assetId, const void* data, uint32_t size, uint32_t type) {
    if (size > ADCLIENT_MAX_ASSET_BYTES || (size && !data)) return 0;
    for (Offer& o : C().offers) {
        if (o.used) continue;
        o = Offer{};
        o.used = true;
        o.everyObject = objectName == nullptr;
        CopyName(o.objectName, objectName);
        o.assetId = assetId;
        o.type = type;
        if (size) o.bytes.assign((const uint8_t*)data, (const uint8_t*)data + size);
        return 1;
    }
    return 0;
}

CMassiveAdObject* AdClientFindObject(const char* name) {
    for (CMassiveAdObject* object : C().objects)
        if (object && name && std::strcmp(object->Name(), name) == 0) return object;
    return nullptr;
}

void AdClientReset() {
    Client& c = C();
    const int objects = c.status.objects;
    c.status = AdClientStatus{};
    c.status.objects = objects;  // live objects stay registered until destroyed
    for (Offer& o : c.offers) o = Offer{};
}
