#pragma once
// Shared by the display-list tests: a handler table that records what a
// walk calls, a batch over a small static list, and a command stream in low
// memory.
#include <gtest/gtest.h>

#include <new>
#include <utility>
#include <vector>

#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxdlist.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxstream.h"

// One call a walk made: the opcode and its data.
struct VxWalkCall {
    int opcode;
    void* data;
    bool operator==(const VxWalkCall& o) const { return opcode == o.opcode && data == o.data; }
};

// A table whose every entry records its call (all 44 opcodes).
class VxRecordingTable {
public:
    VxRecordingTable() { Fill(std::make_index_sequence<VX_OP_COUNT>{}); }
    const VxDListHandler* Table() const { return table_; }
    static std::vector<VxWalkCall>& Calls() {
        static std::vector<VxWalkCall> calls;
        return calls;
    }
    static std::vector<int> Opcodes() {
        std::vector<int> ops;
        for (const VxWalkCall& c : Calls()) ops.push_back(c.opcode);
        return ops;
    }
    // Only the opcodes given keep their entries.
    void Keep(std::initializer_list<int> opcodes) {
        VxDListHandler kept[VX_OP_COUNT] = {};
        for (int op : opcodes) kept[op - VX_OP_FIRST] = table_[op - VX_OP_FIRST];
        for (int i = 0; i < VX_OP_COUNT; ++i) table_[i] = kept[i];
    }

private:
    template <int Op>
    static void Record(void* data) {
        Calls().push_back({Op + VX_OP_FIRST, data});
    }
    template <size_t... I>
    void Fill(std::index_sequence<I...>) {
        ((table_[I] = &Record<(int)I>), ...);
    }
    VxDListHandler table_[VX_OP_COUNT];
};

// A static list of four items with a batch over it: a skip item, the chain
// end (a jump to the end item), the return item and the end item. Chunks
// linked to the chain end come back to the end item.
struct VxTestBatch {
    VxDListItem items[4];
    VxRenderRevisions sent;
    VxDisplayBatch batch;
    void Build() {
        VxDListItemSet(&items[0], VX_OP_DUMMY, VX_DLIST_SKIP, nullptr);
        VxDListItemSet(&items[1], VX_OP_NEXT, VX_DLIST_JUMP, &items[3]);
        VxDListItemSet(&items[2], VX_OP_DUMMY, VX_DLIST_SKIP, nullptr);
        VxDListItemSet(&items[3], VX_OP_TERMINATE, VX_DLIST_END, nullptr);
        batch = VxDisplayBatch{};
        batch.head = &items[0];
        batch.staticTail = &items[1];
        batch.currentTail = &items[1];
        batch.returnItem = &items[2];
        batch.stateCache = &sent;
        batch.currentTexture = -1;
        VxRenderStateResetSent(&sent);
    }
};

// Reports captured, a command stream of streamBytes in low memory, the
// render state reset and the recording table's calls cleared.
class VxStreamTest : public VxReportTest {
protected:
    explicit VxStreamTest(u32 streamBytes = 256 * 1024) : memory_(streamBytes * 2 + (1u << 20)), bytes_(streamBytes) {}
    void SetUp() override {
        VxReportTest::SetUp();
        ASSERT_EQ(VxStreamInit(bytes_, &memory_.cursor, memory_.End()), 1);
        VxRenderStateInit();
        VxRecordingTable::Calls().clear();
    }
    void TearDown() override {
        VxStreamShutdown();
        VxReportTest::TearDown();
    }
    // Low memory for a test's own records.
    // (Pointer words hold only addresses below 4 GB: whatever an item or a
    // record points at lives here, never on the stack.)
    template <class T>
    T* Low(u32 count = 1) {
        return memory_.Take<T>(count);
    }
    VxLowArena memory_;
    u32 bytes_;
};
