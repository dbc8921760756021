// Memory for many pictures of one size: blocks handed out from one region reserved up front,
// backed by huge pages where the system offers them, so that the 512 frames of a cine fault
// in as a few dozen pages instead of tens of thousands. Other sizes, and blocks beyond the
// count, come from the heap. The region is only reserved until a block is first written: an
// unused pool costs no memory. Thread-safe.
#pragma once

#include <cstddef>
#include <memory_resource>
#include <mutex>
#include <vector>

namespace platform {

class FixedBlockPool final : public std::pmr::memory_resource {
public:
    FixedBlockPool(size_t blockBytes, size_t blocks);
    ~FixedBlockPool() override;
    FixedBlockPool(const FixedBlockPool&) = delete;
    FixedBlockPool& operator=(const FixedBlockPool&) = delete;

    // Whether `p` lies in the pool's own region (not the heap).
    bool Holds(const void* p) const;

private:
    void* do_allocate(size_t bytes, size_t alignment) override;
    void do_deallocate(void* p, size_t bytes, size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }

    const size_t blockBytes_;
    size_t stride_ = 0;  // the block and a guard gap
    char* region_ = nullptr;
    size_t regionBytes_ = 0;
    char* mapping_ = nullptr;
    size_t mappingBytes_ = 0;
    std::mutex mutex_;
    std::vector<size_t> free_;  // block numbers, the lowest last
};

}  // namespace platform
