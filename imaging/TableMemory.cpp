#include "imaging/TableMemory.h"

#include <cstdlib>
#include <mutex>
#include <new>

namespace {

// Smaller blocks go to the heap as usual. Under AddressSanitizer every block does, so that a
// table used after its release is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kSmallest = ~size_t{0};
#else
constexpr size_t kSmallest = 256 * 1024;
#endif
constexpr int kKept = 8;

struct Block {
    void* memory = nullptr;
    size_t bytes = 0;
};

struct Pool {
    std::mutex mutex;
    Block blocks[kKept];
};

Pool& ThePool() {
    static Pool* pool = new Pool;  // never destroyed: blocks may come back during exit
    return *pool;
}

}  // namespace

void* TakeTableBlock(size_t bytes) {
    if (bytes >= kSmallest) {
        Pool& pool = ThePool();
        std::lock_guard lock(pool.mutex);
        // The smallest kept block that holds the request, if it is not much larger.
        Block* best = nullptr;
        for (Block& b : pool.blocks) {
            if (b.memory && b.bytes >= bytes && b.bytes <= bytes + bytes / 4 &&
                (!best || b.bytes < best->bytes))
                best = &b;
        }
        if (best) {
            void* memory = best->memory;
            *best = Block{};
            return memory;
        }
    }
    void* memory = std::malloc(bytes);
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

void GiveTableBlock(void* block, size_t bytes) {
    if (!block)
        return;
    if (bytes >= kSmallest) {
        Pool& pool = ThePool();
        std::lock_guard lock(pool.mutex);
        for (Block& b : pool.blocks) {
            if (!b.memory) {
                b = Block{block, bytes};
                return;
            }
        }
    }
    std::free(block);
}
