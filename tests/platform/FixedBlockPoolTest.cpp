/*
 * Tests a pool of fixed-size blocks and how Image8 behaves when its pixels live in that pool.
 * Requests of exactly the block size are served from one region until the configured count is used
 * up. Further requests, and requests of any other size, are served from elsewhere, and Holds tells
 * the two apart. Image8 copies always take new memory outside the pool. A move between two images
 * on the same pool keeps the pixel pointer.
 */
#include "platform/FixedBlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "platform/Image.h"

namespace {

// kBlock is 480*480 = 230400 bytes, the pixel size of the 480×480 Image8 objects below. That is
// why those images are held by the pool.
constexpr size_t kBlock = 480 * 480;

TEST(FixedBlockPool, BlocksOfItsSizeComeFromTheRegionApartAndAreUsedAgain) {
    platform::FixedBlockPool pool(kBlock, 3);
    std::vector<void*> blocks;
    for (int i = 0; i < 3; ++i)
        blocks.push_back(pool.allocate(kBlock, 1));
    std::set<uintptr_t> starts;
    for (void* b : blocks) {
        EXPECT_TRUE(pool.Holds(b));
        // Blocks start on 64-byte boundaries even though the requests ask for an alignment of 1.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 64, 0u);
        starts.insert(reinterpret_cast<uintptr_t>(b));
    }
    ASSERT_EQ(starts.size(), 3u);
    for (auto it = starts.begin(); std::next(it) != starts.end(); ++it)
        EXPECT_GT(*std::next(it), *it + kBlock) << "blocks touch: a write past one lands in the next";

    // A fourth block, and any other size, come from the heap.
    void* extra = pool.allocate(kBlock, 1);
    void* small = pool.allocate(100, 1);
    EXPECT_FALSE(pool.Holds(extra));
    EXPECT_FALSE(pool.Holds(small));
    pool.deallocate(extra, kBlock, 1);
    pool.deallocate(small, 100, 1);

    // With blocks[1] freed, it is the only free slot, so the next block-size request gets that
    // same address back.
    pool.deallocate(blocks[1], kBlock, 1);
    EXPECT_EQ(pool.allocate(kBlock, 1), blocks[1]);
    // The pointer returned at the reuse step is blocks[1], so this loop frees every pool block
    // exactly once.
    for (void* b : blocks)
        pool.deallocate(b, kBlock, 1);
}

// Copy construction and copy assignment from a pool image both take memory outside the pool. A
// move into an image whose memory is outside the pool copies the pixels. The copies keep their
// value 77 after the pool is destroyed.
TEST(FixedBlockPool, AnImageCopiedOutOfThePoolKeepsItsPixelsWhenThePoolIsGone) {
    Image8 copied;
    Image8 assigned(480, 480, 1);
    {
        platform::FixedBlockPool pool(kBlock, 2);
        Image8 kept(480, 480, 77, &pool);
        ASSERT_TRUE(pool.Holds(kept.data()));
        copied = kept;
        Image8 constructed(kept);
        EXPECT_FALSE(pool.Holds(constructed.data()));
        assigned = std::move(kept);  // another owner's memory: the pixels are copied over
        EXPECT_FALSE(pool.Holds(assigned.data()));

        // Within the pool a picture moves without a copy.
        Image8 slot(&pool);
        Image8 fresh(480, 480, 5, &pool);
        const uint8_t* pixels = fresh.data();
        slot = std::move(fresh);
        EXPECT_EQ(slot.data(), pixels);
    }
    EXPECT_FALSE(copied.empty());
    EXPECT_EQ(copied, Image8(480, 480, 77));
    EXPECT_EQ(assigned, Image8(480, 480, 77));
}

}  // namespace
