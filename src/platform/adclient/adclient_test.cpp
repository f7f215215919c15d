/*
 * Drives the offline advert client through its public calls and watches what reaches the advert
 * objects. Offers need an initialised client, an entered zone and ticks: one tick asks AssetReady,
 * a later one calls AssetDownloaded on objects that said yes. The client's state is shared by the
 * whole process, so the fixture resets it around each test, and the Wanting objects register and
 * unregister themselves through their base class.
 */
#include "platform/adclient/adclient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An object that says yes to every asset and keeps what it was given.
class Wanting : public CMassiveAdObject {
public:
    explicit Wanting(const char* name, bool wants = true) : CMassiveAdObject(name), wants_(wants) {}
    bool AssetReady(uint32_t id) override {
        ready.push_back(id);
        return wants_;
    }
    bool AssetDownloaded(const void* data, uint32_t size, uint32_t, uint32_t id) override {
        downloaded.push_back(id);
        bytes.assign((const char*)data, size);
        return true;
    }
    // Stores a record on every call, so ImpressionCount equals the number of active ticks the
    // object has lived through.
    void UpdateImpression() override {
        uint8_t r[ADCLIENT_IMPRESSION_SIZE] = {};
        r[8] = 1;
        SetImpression(r);
    }
    std::vector<uint32_t> ready, downloaded;
    std::string bytes;

private:
    bool wants_;
};

class AdClientTest : public ::testing::Test {
protected:
    // The reset drops offers, zone and initialisation but keeps live objects registered; those
    // leave through their destructors.
    void SetUp() override { AdClientReset(); }
    void TearDown() override { AdClientReset(); }
    static void Start() {
        AdClientInitRecord r{};
        r.titleId = "title";
        r.version = "1";
        r.timeoutMs = 5;
        ASSERT_EQ(CMassiveClientCore::Initialize(&r), 1);
    }
};

TEST_F(AdClientTest, OfflineNothingIsServedAndNothingTicksOutsideAZone) {
    Wanting a("board");
    CMassiveClientCore::Tick(0);
    EXPECT_EQ(CMassiveClientCore::EnterZone("city"), 0);  // not initialised
    Start();
    // Initialised but outside a zone, so this tick returns before it reaches any object.
    CMassiveClientCore::Tick(0);
    EXPECT_EQ(a.ImpressionCount(), 0u);
    ASSERT_EQ(CMassiveClientCore::EnterZone("city"), 1);
    for (int i = 0; i < 10; ++i) CMassiveClientCore::Tick(0);
    EXPECT_TRUE(a.ready.empty());  // no advert of its own, ever
    EXPECT_EQ(a.ImpressionCount(), 10u);
    EXPECT_EQ(a.Impression()[8], 1);
}

TEST_F(AdClientTest, AnOfferIsAnnouncedThenDeliveredToThoseThatWantIt) {
    Start();
    CMassiveClientCore::EnterZone("city");
    Wanting a("board"), b("board", false), c("other");
    ASSERT_EQ(AdClientOfferAsset("board", 9, "DDS bytes", 9, 1), 1);
    CMassiveClientCore::Tick(0);
    EXPECT_EQ(a.ready, (std::vector<uint32_t>{9}));
    // Asked like a, but its refusal finishes the delivery at once, so the second tick has nothing
    // for it.
    EXPECT_EQ(b.ready, (std::vector<uint32_t>{9}));
    EXPECT_TRUE(c.ready.empty());
    EXPECT_TRUE(a.downloaded.empty());
    CMassiveClientCore::Tick(0);
    EXPECT_EQ(a.downloaded, (std::vector<uint32_t>{9}));
    EXPECT_EQ(a.bytes, "DDS bytes");
    EXPECT_TRUE(b.downloaded.empty());
    CMassiveClientCore::Tick(0);
    EXPECT_EQ(a.ready.size(), 1u);  // once only
    // Suspended, nothing happens; an offer to every object reaches c too.
    AdClientOfferAsset(nullptr, 10, "x", 1, 1);
    CMassiveClientCore::SuspendAll();
    CMassiveClientCore::Tick(0);
    EXPECT_TRUE(c.ready.empty());
    CMassiveClientCore::ResumeAll();
    CMassiveClientCore::Tick(0);
    // Only the question has been asked so far; the bytes would follow on the next tick, which is
    // why leaving the zone now can show that the offer is lost.
    EXPECT_EQ(c.ready, (std::vector<uint32_t>{10}));
    // Leaving the zone drops its offers.
    CMassiveClientCore::ExitZone("city");
    CMassiveClientCore::EnterZone("qatar");
    CMassiveClientCore::Tick(0);
    EXPECT_TRUE(c.downloaded.empty());
}

TEST_F(AdClientTest, ObjectsLeaveTheClientWhenDestroyedAndLargeOffersAreRefused) {
    Start();
    CMassiveClientCore::EnterZone("city");
    {
        Wanting a("gone");
        AdClientOfferAsset("gone", 1, "x", 1, 1);
        // Moves the delivery to its second stage, so the next tick would call AssetDownloaded on
        // the object if its destructor had not cleared the pointer.
        CMassiveClientCore::Tick(0);
        AdClientStatus s;
        AdClientGetStatus(&s);
        EXPECT_EQ(s.objects, 1);
        EXPECT_EQ(AdClientFindObject("gone"), &a);
    }
    CMassiveClientCore::Tick(0);  // the delivery to the destroyed object is dropped
    AdClientStatus s;
    AdClientGetStatus(&s);
    EXPECT_EQ(s.objects, 0);
    EXPECT_EQ(AdClientFindObject("gone"), nullptr);
    // One byte over the 16 MiB limit, refused before anything is copied.
    std::vector<uint8_t> big(ADCLIENT_MAX_ASSET_BYTES + 1);
    EXPECT_EQ(AdClientOfferAsset(nullptr, 2, big.data(), (uint32_t)big.size(), 1), 0);
    WsaData d{};
    EXPECT_EQ(WSAStartup(0x0202, &d), 0);
    EXPECT_EQ(d.version, 0x0202);
    WSACleanup();
}

}  // namespace
