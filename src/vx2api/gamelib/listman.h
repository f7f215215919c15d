#pragma once
// Pooled lists and plain doubly linked lists.
//
// ListManList: a fixed number of equal nodes in one block, each on a free
// chain or a used chain. Callers hold data addresses (node + 16). The list
// and its nodes link through 32-bit words, so a list lives in low memory
// (VxMemAlloc blocks, low arenas and memory cursors inside them).
#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxcore/vxtypes.h"

struct ListManNode;

struct ListManList {
    VxPtr32<ListManNode> freeHead;
    VxPtr32<ListManNode> freeTail;
    VxPtr32<ListManNode> usedHead;
    VxPtr32<ListManNode> usedTail;
    u16 capacity;
    u16 dataSize;
    u16 stride;       // bytes from one node to the next
    u16 usedCount;
    u32 owner;        // the engine's thread-owner word at creation
    u32 spare;
};
static_assert(sizeof(ListManList) == 32, "list header layout");

struct ListManNode {
    VxPtr32<ListManList> list;
    VxPtr32<ListManNode> next;
    VxPtr32<ListManNode> prev;
    u16 index;
    u8 flags;         // bit 0 in use, bit 1 linked into the used chain
    u8 spare;
};
static_assert(sizeof(ListManNode) == 16, "list node layout");

constexpr u8 LISTMAN_IN_USE = 1;
constexpr u8 LISTMAN_LINKED = 2;

// The engine's current thread-owner word (stays 0 on the PC) and the hooks a
// change by another owner is bracketed with.
extern u32 ListManThreadOwner;
typedef void (*ListManHook)();
void ListManSetGuardHooks(ListManHook guard, ListManHook release);
// Calls the guard (enter) or release (leave) hook, when one is set, around a
// change of an engine list kept outside the pooled lists.
void ListManGuardEnter();
void ListManGuardLeave();

ListManList* ListManCreate(int count, int dataSize);
ListManList* ListManCreateInBuffer(int count, int dataSize, u8** cursor, const u8* limit,
                                   int alignment);
void ListManDestroy(ListManList* list);  // only lists from ListManCreate

void* ListManAlloc(ListManList* list);
void* ListManAllocTail(ListManList* list);
void* ListManAllocUnlinked(ListManList* list);
void ListManLinkTail(void* data);
void ListManFree(void* data);
void* ListManGetByIndex(ListManList* list, int index);
void* ListManNext(ListManList* list, void* data);
int ListManUsedCount(const ListManList* list);

// Plain doubly linked list over caller nodes; a node begins with {next, prev}.
struct VxDListNode {
    VxDListNode* next;
    VxDListNode* prev;
};
struct VxDList {
    VxDListNode* head;
    VxDListNode* tail;
};

void VxDListAppend(VxDList* list, VxDListNode* node);
void VxDListPrepend(VxDList* list, VxDListNode* node);
void VxDListRemove(VxDList* list, VxDListNode* node);
VxDListNode* VxDListHead(VxDList* list);
VxDListNode* VxDListTail(VxDList* list);
VxDListNode* VxDListNext(VxDList* list, VxDListNode* node);
