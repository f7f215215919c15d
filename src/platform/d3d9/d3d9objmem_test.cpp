#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "platform/d3d9/d3d9headless.h"

namespace {

int g_window;
std::set<void*> g_live;  // blocks the test allocator handed out and not yet got back
int g_allocs;

void* TestAlloc(size_t size) {
    void* p = std::malloc(size);
    g_live.insert(p);
    ++g_allocs;
    return p;
}
void TestFree(void* p) {
    EXPECT_EQ(g_live.erase(p), 1u) << "freed a block the allocator did not hand out";
    std::free(p);
}

D3d9Device* MakeDevice(D3d9* d3d) {
    D3dPresentParameters pp{};
    pp.backBufferWidth = 64;
    pp.backBufferHeight = 64;
    pp.backBufferFormat = D3DFMT_X8R8G8B8;
    pp.swapEffect = D3DSWAPEFFECT_DISCARD;
    pp.windowed = 1;
    D3d9Device* dev = nullptr;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, &g_window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev), D3D_OK);
    return dev;
}

// Objects come from the allocator set when they are made and go back to the
// one they came from, also when the allocator changes in between.
TEST(D3dObjectMemory, ObjectsReturnToTheAllocatorTheyCameFrom) {
    D3dSetObjectMemory(nullptr, nullptr);
    D3d9* d3d = D3d9Create(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3d9Device* dev = MakeDevice(d3d);
    ASSERT_NE(dev, nullptr);

    D3d9VertexBuffer* before = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &before, nullptr), D3D_OK);
    EXPECT_EQ(g_live.count(before), 0u);

    D3dSetObjectMemory(TestAlloc, TestFree);
    g_allocs = 0;
    D3d9Texture* texture = nullptr;
    ASSERT_EQ(dev->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    EXPECT_GE(g_allocs, 1);
    EXPECT_FALSE(g_live.empty());

    D3dSetObjectMemory(nullptr, nullptr);  // the texture still goes back to the test allocator
    texture->Release();
    before->Release();
    dev->Release();
    d3d->Release();
    EXPECT_TRUE(g_live.empty());
}

}  // namespace
