/*
 * A std::pmr::memory_resource that serves requests of exactly one block size from a single
 * anonymous mapping. Inside that mapping the region starts on a 2 MiB boundary, and free block
 * numbers are kept on a stack under a mutex. Requests of other sizes, requests with stricter
 * alignment, and requests made once the stack is empty all go to the heap. Deallocation routes by
 * address through Holds. When the sizes are zero or mmap fails, region_ stays null and every
 * request goes to the heap. Under AddressSanitizer, free blocks and the guard gaps are poisoned.
 */
#include "platform/FixedBlockPool.h"

#include <sys/mman.h>

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TORVIK_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define TORVIK_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define TORVIK_POISON(p, n) ((void)(p), (void)(n))
#define TORVIK_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace platform {

namespace {
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kAlign = 64;
constexpr size_t kGuard = 64;  // between blocks, so that a write past one ends in no other

size_t RoundUp(size_t n, size_t to) {
    return (n + to - 1) / to * to;
}
}  // namespace

FixedBlockPool::FixedBlockPool(size_t blockBytes, size_t blocks) : blockBytes_(blockBytes) {
    if (blockBytes == 0 || blocks == 0)
        return;
    // For example, 1000 bytes plus the 64-byte guard gives 1064, which rounds up to a stride of
    // 1088.
    stride_ = RoundUp(blockBytes + kGuard, kAlign);
    // With 512 blocks of stride 1088 the total is 557056, which rounds up to one 2 MiB page.
    regionBytes_ = RoundUp(stride_ * blocks, kHugePage);
    // Reserved with room to start the region on a huge-page boundary.
    mappingBytes_ = regionBytes_ + kHugePage;
    void* mapping = ::mmap(nullptr, mappingBytes_, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED) {
        mappingBytes_ = 0;
        return;  // every block from the heap
    }
    mapping_ = static_cast<char*>(mapping);
    // The extra kHugePage mapped above guarantees that the rounded-up region still ends inside the
    // mapping.
    region_ = reinterpret_cast<char*>(RoundUp(reinterpret_cast<uintptr_t>(mapping_), kHugePage));
    ::madvise(region_, regionBytes_, MADV_HUGEPAGE);  // a hint: without it, ordinary pages
    free_.reserve(blocks);
    // Numbers are pushed in descending order, so block 0 is popped first and blocks go out from
    // the lowest address.
    for (size_t i = blocks; i-- > 0;)
        free_.push_back(i);
}

FixedBlockPool::~FixedBlockPool() {
    if (!mapping_)
        return;
    TORVIK_UNPOISON(region_, regionBytes_);
    ::munmap(mapping_, mappingBytes_);
}

bool FixedBlockPool::Holds(const void* p) const {
    const char* c = static_cast<const char*>(p);
    return region_ && c >= region_ && c < region_ + regionBytes_;
}

void* FixedBlockPool::do_allocate(size_t bytes, size_t alignment) {
    // Every block starts at a multiple of the stride, itself a multiple of 64, from a 2
    // MiB-aligned start, so alignments up to 64 hold.
    if (bytes == blockBytes_ && alignment <= kAlign && region_) {
        std::lock_guard lock(mutex_);
        if (!free_.empty()) {
            char* block = region_ + free_.back() * stride_;
            free_.pop_back();
            TORVIK_UNPOISON(block, bytes);
            // The guard gap after the block stays poisoned, so a write past the block is reported.
            TORVIK_POISON(block + bytes, stride_ - bytes);
            return block;
        }
    }
    return std::pmr::new_delete_resource()->allocate(bytes, alignment);
}

void FixedBlockPool::do_deallocate(void* p, size_t bytes, size_t alignment) {
    // Routing is by address, not size, so heap blocks return to the heap.
    if (!Holds(p)) {
        std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
        return;
    }
    // The block's pages stay: the next picture of this size goes where this one was.
    TORVIK_POISON(p, stride_);
    std::lock_guard lock(mutex_);
    // The block number is recovered as the offset divided by the stride.
    free_.push_back(static_cast<size_t>(static_cast<char*>(p) - region_) / stride_);
}

}  // namespace platform
