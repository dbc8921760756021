// The review ring's pixels made ahead on its own thread while a load fills the frames: every
// picture filled stays, every slot not filled reads black, and a ring that goes while the
// thread still works ends it first.
#include <gtest/gtest.h>

#include "imaging/CineRing.h"

TEST(CineRingPixelsAhead, FillsRacingThePixelsMadeAheadKeepTheirPictures) {
    CCineRing ring;
    ring.PreparePixelsAhead();
    ring.PreparePixelsAhead();  // already under way: nothing more
    for (int slot = 0; slot < kCineFrames; slot += 2) {
        ASSERT_TRUE(ring.FillFrame(slot, [slot](Image8& into) {
            into.Fill(static_cast<uint8_t>(1 + slot % 250));
            return true;
        }));
    }
    Image8 out;
    for (int slot = 0; slot < kCineFrames; ++slot) {
        ASSERT_TRUE(ring.CopyFrame(slot, out));
        const uint8_t expected = slot % 2 == 0 ? static_cast<uint8_t>(1 + slot % 250) : 0;
        ASSERT_EQ(out, Image8(480, 480, expected)) << "slot " << slot;
    }
}

TEST(CineRingPixelsAhead, ARingThatGoesWhileThePixelsAreMadeEndsTheThreadFirst) {
    for (int i = 0; i < 3; ++i) {
        CCineRing ring;
        ring.PreparePixelsAhead();
    }
}
