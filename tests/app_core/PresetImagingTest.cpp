// The image thread's conversion at the settings the program sets each probe up with (its
// depth preset of gain, contrast and STC, automatic or absolute STC, the default frame
// correlation) against the plain reference, frame after frame: the fast paths those settings
// take must give the same image to the bit.
#include "CoreFixture.h"
#include "ImagingTestSupport.h"
#include "ProgramImaging.h"
#include "ReferenceImaging.h"

using namespace coretest;

namespace {

// Five frames in a row at `settings`: speckle with zeros and bright points, then blocks of
// equal samples (clamped, unclamped and on whole-number values, for each preset's offset).
void ExpectSameAsReference(const FrameSettings& settings) {
    ASSERT_EQ(settings.geometry.samples, 1024);
    ASSERT_EQ(settings.geometry.lines, 128);
    const int depth = settings.params.depth;
    // Raw values whose processed value is 0, a whole number or clamped at each preset.
    const std::vector<int> values = {-1, -1, 0, 1, 101, 121, 141, 161, 190, 230, 255, 71, 91};
    const std::vector<std::vector<std::vector<int>>> frames = {
        imagingtest::Phantom(3), imagingtest::Blocks(4, values), imagingtest::Phantom(5),
        imagingtest::Blocks(6, values), imagingtest::Blocks(7, values)};
    CFrameConverter fast;
    ReferenceImaging plain;
    Image8 image;
    for (size_t n = 0; n < frames.size(); ++n) {
        SCOPED_TRACE("frame " + std::to_string(n + 1));
        const int count = static_cast<int>(n) + 1;
        imagingtest::Load(fast, frames[n]);
        fast.RawToBitmap(depth, count, settings, image);
        const ReferenceResult want = plain.Convert(frames[n], depth, count, settings.params,
                                                   settings.geometry, settings.stc, settings.gamma);
        size_t differing = 0;
        for (size_t i = 0; i < image.size(); ++i)
            differing += image.data()[i] != want.image.data()[i];
        EXPECT_EQ(differing, 0u);
    }
}

}  // namespace

TEST_F(CoreTest, ConvexFramesAtTheStartUpSettingsMatchThePlainReference) {
    Attach();
    Create();
    for (const int depth : {225, 70}) {
        SCOPED_TRACE(depth);
        const FrameSettings settings = SettingsAfterDepthMove(*dlg, side.right, depth);
        EXPECT_EQ(settings.params.depth, depth);
        EXPECT_EQ(settings.params.contrast, depth > 150 ? 105 : 85);  // the preset is in force
        ExpectSameAsReference(settings);
    }
}

TEST_F(CoreTest, LinearFramesAtTheStartUpSettingsMatchThePlainReference) {
    Attach(true);
    Create();
    for (const int depth : {120, 38}) {
        SCOPED_TRACE(depth);
        const FrameSettings settings = SettingsAfterDepthMove(*dlg, side.right, depth);
        EXPECT_EQ(settings.params.depth, depth);
        EXPECT_EQ(settings.params.contrast, depth > 100 ? 95 : 85);
        ExpectSameAsReference(settings);
    }
}
