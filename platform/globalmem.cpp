// Global memory blocks on the heap, with a table of live handles so a stale or doubly freed
// handle is refused instead of touching freed memory.
#include "platform/globalmem.h"
#include "platform/messages.h"

#include <cstdlib>
#include <cstring>
#include <unordered_set>

struct GlobalBlock {
    void* bytes = nullptr;
    DWORD size = 0;
    int locks = 0;
};

namespace {
std::unordered_set<GlobalBlock*> liveBlocks;
bool valid(HGLOBAL b) { return b && liveBlocks.count(b); }
} // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
    void* mem = (flags & GMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1)
                                        : std::malloc(bytes ? bytes : 1);
    if (!mem) return nullptr;
    auto* b = new GlobalBlock{mem, bytes, 0};
    liveBlocks.insert(b);
    return b;
}

void* GlobalLock(HGLOBAL block) {
    if (!valid(block)) return nullptr;
    ++block->locks;
    return block->bytes;
}

BOOL GlobalUnlock(HGLOBAL block) {
    if (!valid(block) || block->locks == 0) return FALSE;
    --block->locks;
    return block->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL block) {
    if (!valid(block)) return block;
    liveBlocks.erase(block);
    std::free(block->bytes);
    delete block;
    return nullptr;
}

DWORD GlobalSize(HGLOBAL block) { return valid(block) ? block->size : 0; }
