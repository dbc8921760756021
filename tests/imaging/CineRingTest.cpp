/*
 * Checks the cine ring of 512 frames of 480 by 480 8-bit pixels, both directly and through
 * CImageProc, which owns a ring and reports bad indices in message boxes. The tests cover wrapping
 * indices and counts, out-of-range and special frame indices (kSpecialFrameA and kSpecialFrameB),
 * the kept M-line record, and storing and recalling frames in slots on two sides. Error cases are
 * checked by the exact order of box texts and by confirming that frame 0 is left unchanged. Review
 * frames are filled in place: clearing them makes them read black while their buffers are reused,
 * which the tests show by comparing buffer addresses.
 */
#include "imaging/CineRing.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../support/TestSupport.h"
#include "imaging/ImageProc.h"

namespace {

// Each frame gets depth 100 + i % 100, and that depth is also passed as the depth used.
void CommitFrames(CCineRing& ring, int n, uint8_t fill = 9) {
    const Image8 frame(480, 480, fill);
    for (int i = 0; i < n; ++i) {
        FrameRecord r;
        r.depth = 100 + i % 100;
        ring.Commit(frame, r, MLineSample{}, 0.0, r.depth);
    }
}

// Box texts are collected in order so one comparison checks both content and sequence.
std::vector<std::string> Texts(const testsupport::MessageBoxRecorder& boxes) {
    std::vector<std::string> texts;
    for (const auto& b : boxes.shown())
        texts.push_back(b.text);
    return texts;
}

}  // namespace

TEST(CineRing, IndicesWrapAtFiveHundredAndTwelve) {
    CCineRing ring;
    CommitFrames(ring, 511);
    EXPECT_EQ(ring.GetCount(), 511);
    // After 511 commits the write index and cine position are both 511; the 512th commit wraps the
    // write index to 0.
    EXPECT_EQ(ring.GetWriteIndex(), 511);
    EXPECT_EQ(ring.GetCinePosition(), 511);
    CommitFrames(ring, 1);
    EXPECT_EQ(ring.GetWriteIndex(), 0);
    EXPECT_EQ(ring.GetCount(), 512);
    CommitFrames(ring, 1);
    // Count keeps growing past 512 while the frame count stays capped at 512; after 513 commits
    // the newest frame sits at index 0 and index 1 is the oldest.
    EXPECT_EQ(ring.GetCount(), 513);
    EXPECT_EQ(ring.GetFrameCount(), 512);
    EXPECT_EQ(ring.GetNewestIndex(), 0);
    EXPECT_EQ(ring.GetCinePosition(), 512);  // the newest frame
    ASSERT_TRUE(ring.SetCurrentIndex(1));    // the oldest frame
    EXPECT_EQ(ring.GetCinePosition(), 1);
    EXPECT_FALSE(ring.SetCurrentIndex(512));

    ring.Reset(1);
    EXPECT_EQ(ring.GetCount(), 1);
    EXPECT_EQ(ring.GetWriteIndex(), 0);
    // Reset(1) leaves one frame counted, so the next commit makes two.
    EXPECT_EQ(ring.CountAfterNextFrame(), 2);
}

TEST(CineRing, FrameIndicesOutsideTheRingAndSpecialFramesGiveNothing) {
    CCineRing ring;
    Image8 out;
    EXPECT_FALSE(ring.CopyFrame(-12, out));
    EXPECT_FALSE(ring.CopyFrame(512, out));
    EXPECT_FALSE(ring.GetFrameRecord(512).has_value());
    EXPECT_FALSE(ring.GetFrameRecord(-1).has_value());
    // Never written: black, full size.
    ASSERT_TRUE(ring.CopyFrame(kSpecialFrameB, out));
    EXPECT_EQ(out, Image8(480, 480, 0));
    ASSERT_TRUE(ring.CopyFrame(300, out));
    EXPECT_EQ(out, Image8(480, 480, 0));
}

TEST(CineRing, CommitKeepsTheMLineFirstRowOfTheLastFrameThatHadAPoint) {
    CCineRing ring;
    MLineSample with;
    with.hasPoint = true;
    with.firstRow = 12;
    with.column[0] = 77;
    ring.Commit(Image8(480, 480, 1), FrameRecord{}, with, 4.0, 120);
    ring.Commit(Image8(480, 480, 1), FrameRecord{}, MLineSample{}, 4.5, 130);
    const MLineRecord m = ring.GetMLine();
    // The row is kept from the earlier commit that had a point, the column is reset to 0, and the
    // angle and depth come from the latest commit.
    EXPECT_EQ(m.firstRow, 12);
    EXPECT_EQ(m.column[0], 0);
    EXPECT_EQ(m.angleUsed, 4.5);
    EXPECT_EQ(m.depthUsed, 130);
}

TEST(CineRing, SlotsStoreAndRecallFramesWithTheirRecords) {
    CImageProc proc;
    CCineRing& ring = proc.Cine();
    CommitFrames(ring, 11, 40);
    FrameRecord stored;
    stored.depth = 77;
    stored.focus = 33;
    ASSERT_TRUE(ring.SetFrameRecord(4, stored));
    proc.CopyFrameSlot(4, 3, SlotDirection::Store, 2);  // side B, slot 3
    // Only side 2 slot 3 receives the record; side 1 slot 3 stays zero.
    EXPECT_EQ(ring.GetSlotRecord(2, 3)->depth, 77);
    EXPECT_EQ(ring.GetSlotRecord(1, 3)->depth, 0);

    proc.CopyFrameSlot(10, 3, SlotDirection::Recall, 2);  // into ring frame 10
    EXPECT_EQ(ring.GetFrameRecord(10)->depth, 77);
    // A recall also makes the recalled record's depth and focus the processor's current values.
    EXPECT_EQ(proc.GetDepth(), 77);
    EXPECT_EQ(proc.GetFocus(), 33);

    // Special frames: copied from the ring with their depth and focus; recalled into -10
    // they take the slot record's.
    proc.CopyFrameToSpecialSlot(4, 1);
    EXPECT_EQ(ring.GetSpecialDepth(1), 77);
    EXPECT_EQ(ring.GetSpecialFocus(1), 33);
    Image8 special;
    ASSERT_TRUE(ring.CopyFrame(kSpecialFrameB, special));
    EXPECT_EQ(special, Image8(480, 480, 40));
    proc.CopyFrameSlot(kSpecialFrameB, 0, SlotDirection::Store, 1);  // -11 always uses side B
    EXPECT_EQ(ring.GetSlotRecord(2, 0)->depth, 77);
    proc.CopyFrameSlot(kSpecialFrameA, 0, SlotDirection::Recall, 2);  // -10 uses side A: empty slot
    EXPECT_EQ(ring.GetSpecialDepth(0), 0);
}

// Negative indices used to reach memory before the arrays.
TEST(CineRing, BadIndicesShowTheirMessagesAndChangeNothing) {
    testsupport::MessageBoxRecorder boxes;
    CImageProc proc;
    CommitFrames(proc.Cine(), 2, 50);
    proc.CopyFrameSlot(-5, 0, SlotDirection::Store, 1);
    proc.CopyFrameSlot(512, 0, SlotDirection::Store, 1);
    proc.CopyFrameSlot(0, 7, SlotDirection::Store, 1);
    proc.CopyFrameSlot(0, -1, SlotDirection::Recall, 1);
    proc.CopyFrameToSpecialSlot(-4, 0);
    proc.CopyFrameToSpecialSlot(512, 0);
    proc.CopyFrameToSpecialSlot(0, 2);
    for (int ignored : {-1, -2, -3, -10, -11})
        proc.CopyFrameToSpecialSlot(ignored, 0);
    proc.SetFrameRecord(-1, FrameRecord{});
    proc.SetFrameRecord(512, FrameRecord{});
    proc.CopyFrameToReview(-1, Image8(480, 480, 1));
    proc.CopyFrameToReview(512, Image8(480, 480, 1));
    proc.CopyFrameToReview(0, Image8(240, 480, 1));
    EXPECT_EQ(Texts(boxes),
              (std::vector<std::string>{"bitmap idx Error", "bitmap idx Error", "bitmap info idx Error",
                                        "bitmap info idx Error", "bitmap idx Error", "bitmap idx Error",
                                        "bitmap info idx Error", "Size Error", "Size Error", "idx Error",
                                        "idx Error", "Size Error"}));
    for (const auto& b : boxes.shown())
        EXPECT_EQ(b.icon, platform::MsgIcon::Error);
    Image8 frame;
    ASSERT_TRUE(proc.Cine().CopyFrame(0, frame));
    // Frame 0 still holds its original fill of 50.
    EXPECT_EQ(frame, Image8(480, 480, 50));
}

TEST(CineRing, ReviewFramesAreCopiedInAndClearedToBlack) {
    CImageProc review;
    review.CopyFrameToReview(5, Image8(480, 480, 99));
    Image8 out;
    ASSERT_TRUE(review.Cine().CopyFrame(5, out));
    EXPECT_EQ(out, Image8(480, 480, 99));
    review.ClearReviewFrames();
    ASSERT_TRUE(review.Cine().CopyFrame(5, out));
    EXPECT_EQ(out, Image8(480, 480, 0));
    EXPECT_EQ(review.Cine().GetCount(), 0);
}

// Review frames are filled in place; a clear makes them read black but keeps their pixels, so
// the next cine decodes into memory that is already there.
TEST(CineRing, ClearedReviewFramesReadBlackAndKeepTheirPixels) {
    CCineRing ring;
    const uint8_t* filled = nullptr;
    // Each filler checks the buffer size and records its address, so later fills can show the same
    // memory being reused.
    const auto fillWith = [&](uint8_t grey) {
        return [&filled, grey](Image8& into) {
            EXPECT_EQ(into.width(), 480);
            EXPECT_EQ(into.height(), 480);
            std::fill(into.data(), into.data() + into.size(), grey);
            filled = into.data();
            return true;
        };
    };
    ASSERT_TRUE(ring.FillFrame(5, fillWith(99)));
    const uint8_t* first = filled;
    EXPECT_TRUE(ring.HasFrame(5));
    Image8 out;
    ASSERT_TRUE(ring.CopyFrame(5, out));
    EXPECT_EQ(out, Image8(480, 480, 99));

    ring.ClearFrames();
    EXPECT_FALSE(ring.HasFrame(5));
    // Every way of reading the frame sees black, not the kept pixels.
    ASSERT_TRUE(ring.CopyFrame(5, out));
    EXPECT_EQ(out, Image8(480, 480, 0));
    ASSERT_EQ(ring.CopyFrameToSpecialSlot(5, 0), CineError::None);
    ASSERT_TRUE(ring.CopyFrame(kSpecialFrameA, out));
    EXPECT_EQ(out, Image8(480, 480, 0));
    ASSERT_EQ(ring.CopyFrameSlot(5, 0, SlotDirection::Store, 1), CineError::None);
    ASSERT_EQ(ring.CopyFrameSlot(kSpecialFrameA, 0, SlotDirection::Recall, 1), CineError::None);
    ASSERT_TRUE(ring.CopyFrame(kSpecialFrameA, out));
    EXPECT_EQ(out, Image8(480, 480, 0));

    ASSERT_TRUE(ring.FillFrame(5, fillWith(7)));
    EXPECT_EQ(filled, first) << "the cleared frame's pixels were made anew";
    ASSERT_TRUE(ring.CopyFrame(5, out));
    EXPECT_EQ(out, Image8(480, 480, 7));

    // A fill that gives up leaves the frame black, whatever it wrote.
    EXPECT_FALSE(ring.FillFrame(5, [](Image8& into) {
        into.Fill(200);
        return false;
    }));
    EXPECT_FALSE(ring.HasFrame(5));
    ASSERT_TRUE(ring.CopyFrame(5, out));
    EXPECT_EQ(out, Image8(480, 480, 0));
    bool called = false;
    // Out-of-range indices are refused before the filler is called.
    EXPECT_FALSE(ring.FillFrame(512, [&](Image8&) { return called = true; }));
    EXPECT_FALSE(ring.FillFrame(-1, [&](Image8&) { return called = true; }));
    EXPECT_FALSE(called);
}

TEST(CineRing, PixelsMadeAheadReadBlackAndNeverReplaceAPicture) {
    CCineRing ring;
    // Preparing allocates pixels without marking the frame present, so it still reads black; index
    // 512 is out of range and does nothing.
    ring.PreparePixels(3);
    ring.PreparePixels(512);  // ignored
    EXPECT_FALSE(ring.HasFrame(3));
    Image8 out;
    ASSERT_TRUE(ring.CopyFrame(3, out));
    EXPECT_EQ(out, Image8(480, 480, 0));

    const uint8_t* prepared = nullptr;
    ASSERT_TRUE(ring.FillFrame(3, [&](Image8& into) {
        prepared = into.data();
        into.Fill(55);
        return true;
    }));
    // Preparing a filled frame leaves its picture in place.
    ring.PreparePixels(3);
    ASSERT_TRUE(ring.CopyFrame(3, out));
    EXPECT_EQ(out, Image8(480, 480, 55));
    ring.ClearFrames();
    ring.PreparePixels(3);
    // After a clear, a second prepare hands the filler the same buffer as before.
    ASSERT_TRUE(ring.FillFrame(3, [&](Image8& into) {
        EXPECT_EQ(into.data(), prepared);
        return true;
    }));
}
