// The address caches of the upsampling path built ahead on a worker: a frame of a new depth
// or probe finds them ready, draws the same picture as without them, and a frame that comes
// while they are still being built neither waits for nor races the worker, nor draws anything
// else.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../support/TestSupport.h"
#include "ImagingTestSupport.h"
#include "ReferenceImaging.h"
#include "ThreadStartFault.h"
#include "imaging/FrameConverter.h"
#include "imaging/TableCache.h"
#include "platform/CpuFeatures.h"

using namespace imagingtest;

namespace {

// A build that the test holds up on the worker: the first build of a run waits for the gate.
struct HeldBuild {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int started = 0;
};
HeldBuild* g_held = nullptr;

std::shared_ptr<const int> HeldBuildOf(const int& key) {
    std::unique_lock lock(g_held->mutex);
    const bool first = g_held->started++ == 0;
    g_held->changed.notify_all();
    if (first)
        g_held->changed.wait(lock, [] { return g_held->open; });
    return std::make_shared<const int>(key);
}

FrameSettings At(const ScanGeometry& geometry, int depth) {
    FrameSettings s;
    s.params.gainBase = -60.0;
    s.params.depth = depth;
    s.geometry = geometry;
    return s;
}

Image8 Expected(const FrameSettings& s, const std::vector<std::vector<int>>& frame, int count) {
    ReferenceImaging plain;
    return plain.Convert(frame, s.params.depth, count, s.params, s.geometry, s.stc, s.gamma).image;
}

// A frame whose tables are not ready is drawn row by row where the tables have their
// whole-number form (AVX2); otherwise it builds them itself.
bool DrawsWithoutTables() {
    return HaveAvx2();
}

}  // namespace

TEST(TablePrebuild, FramesOfANewDepthOrProbeFindTheirTablesReadyAndDrawTheSamePicture) {
    CFrameConverter converter;
    Image8 image;
    const auto frame = Phantom(5);
    int count = 0;
    struct Step {
        ScanGeometry geometry;
        int depth;
    };
    for (const Step& step :
         {Step{Convex(), 150}, Step{Convex(), 90}, Step{Linear(), 60}, Step{Convex(), 150}}) {
        SCOPED_TRACE(std::to_string(step.depth) + " mm");
        const FrameSettings s = At(step.geometry, step.depth);
        converter.Prebuild(s, step.depth);
        converter.WaitPrebuilt();
        Load(converter, frame);
        converter.RawToBitmap(step.depth, ++count, s, image);
        EXPECT_EQ(converter.TablesBuiltInFrame(), 0u);
        EXPECT_TRUE(image == Expected(s, frame, count));
    }

    EXPECT_EQ(converter.FramesWithoutTables(), 0u);

    // Not asked for ahead: the frame is drawn without them, builds nothing itself and has the
    // worker build them; the same picture.
    const FrameSettings deep = At(Convex(), 225);
    const size_t withoutTables = DrawsWithoutTables() ? 1u : 0u;
    Load(converter, frame);
    converter.RawToBitmap(225, ++count, deep, image);
    EXPECT_EQ(converter.TablesBuiltInFrame(), 1u - withoutTables);
    EXPECT_EQ(converter.FramesWithoutTables(), withoutTables);
    EXPECT_TRUE(image == Expected(deep, frame, count));
    converter.WaitPrebuilt();
    Load(converter, frame);
    converter.RawToBitmap(225, ++count, deep, image);
    EXPECT_EQ(converter.FramesWithoutTables(), withoutTables);
    EXPECT_TRUE(image == Expected(deep, frame, count));
}

// Frames one after another while the worker builds: the first ones drawn without the tables,
// the later ones with them once they are there.
TEST(TablePrebuild, FramesThatComeWhileTheirTablesAreBeingBuiltDrawTheSamePicture) {
    for (int depth : {70, 110, 180, 240}) {
        SCOPED_TRACE(std::to_string(depth) + " mm");
        CFrameConverter converter;
        ReferenceImaging plain;
        Image8 image;
        const FrameSettings s = At(Convex(), depth);
        converter.Prebuild(s, depth);  // no wait: the frames find the build under way or queued
        for (int count = 1; count <= 3; ++count) {
            const auto frame = Phantom(static_cast<uint32_t>(9 + count));
            Load(converter, frame);
            converter.RawToBitmap(depth, count, s, image);
            EXPECT_TRUE(image ==
                        plain.Convert(frame, depth, count, s.params, s.geometry, s.stc, s.gamma).image);
        }
    }
}

// Each frame at a depth new to the converter is drawn a row at a time, before its tables
// exist; each drawing the frame path has (whole samples, the presets' steps, 8.8 fixed point
// after frame correlation, averaged samples) gives the plain reference's picture that way
// and from tables built ahead.
TEST(TablePrebuild, FramesDrawnBeforeTheirTablesExistGiveTheSamePictureInEveryDrawing) {
    struct Case {
        const char* name;
        ScanGeometry geometry;
        std::vector<int> depths;
        std::function<void(ImagingParams&)> tune;
        double gamma;
    };
    const Case cases[] = {
        {"whole samples, inverted", Convex(), {225, 90, 150}, [](ImagingParams& p) { p.invert = true; }, 0.7},
        {"steps of a preset's contrast",
         Linear(),
         {38, 60, 120},
         [](ImagingParams& p) {
             p.gain = 59;
             p.contrast = 105;
         },
         1.0},
        {"fixed point after frame correlation, inverted",
         Convex(),
         {70, 180, 110},
         [](ImagingParams& p) {
             p.contrast = 85;
             p.smooth = 0.5;
             p.invert = true;
         },
         1.0},
        {"averaged",
         Linear(),
         {50, 90, 75},
         [](ImagingParams& p) {
             p.ave = p.aveY = true;
             p.aveMode = 9;
         },
         1.3},
    };
    // With gain 59 the gain offset is -101: 101 gives 0, 121 gives 20 (31 at contrast 105).
    const std::vector<int> values = {-1, 0, 1, 101, 121, 161, 201, 255};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFrameConverter early, ready;
        ReferenceImaging plain;
        Image8 image;
        int count = 0;
        for (const int depth : c.depths) {
            SCOPED_TRACE(std::to_string(depth) + " mm");
            FrameSettings s = At(c.geometry, depth);
            c.tune(s.params);
            ASSERT_TRUE(BuildGammaTable(c.gamma, s.gamma));
            const auto frame = count % 2 == 0 ? Blocks(static_cast<uint32_t>(count), values) : Phantom(count);
            ++count;
            const Image8 want =
                plain.Convert(frame, depth, count, s.params, s.geometry, s.stc, s.gamma).image;
            Load(early, frame);
            early.RawToBitmap(depth, count, s, image);
            EXPECT_EQ(early.FramesWithoutTables(), DrawsWithoutTables() ? static_cast<size_t>(count) : 0u);
            EXPECT_TRUE(image == want) << "drawn before its tables";
            ready.Prebuild(s, depth);
            ready.WaitPrebuilt();
            Load(ready, frame);
            ready.RawToBitmap(depth, count, s, image);
            EXPECT_EQ(ready.FramesWithoutTables(), 0u);
            EXPECT_TRUE(image == want) << "drawn from its tables";
        }
        EXPECT_EQ(early.TablesBuiltInFrame(), DrawsWithoutTables() ? 0u : static_cast<size_t>(count));
    }
}

// Without a worker (the system starts no thread) the frame builds its tables itself.
TEST(TablePrebuild, WithoutAWorkerTheFrameBuildsItsTables) {
    CFrameConverter converter;
    Image8 image;
    const auto frame = Phantom(4);
    const FrameSettings s = At(Convex(), 150);
    testsupport::FailNextThreadStart();
    Load(converter, frame);
    converter.RawToBitmap(150, 1, s, image);
    EXPECT_EQ(converter.TablesBuiltInFrame(), 1u);
    EXPECT_EQ(converter.FramesWithoutTables(), 0u);
    EXPECT_TRUE(image == Expected(s, frame, 1));
}

TEST(TablePrebuild, TheSectorPathsCacheIsBuiltAheadToo) {
    CFrameConverter converter;
    Image8 image;
    const auto frame = Phantom(7);
    FrameSettings s = At(ConvexEx(), 150);
    s.params.raw2Bitmap = 0;
    converter.Prebuild(s, 150);
    converter.WaitPrebuilt();
    Load(converter, frame);
    converter.RawToBitmap(150, 1, s, image);
    EXPECT_EQ(converter.TablesBuiltInFrame(), 0u);
    EXPECT_TRUE(image == Expected(s, frame, 1));

    // A frame while the next depth's cache is under way; then one not asked for ahead.
    s.params.depth = 200;
    converter.Prebuild(s, 200);
    Load(converter, frame);
    converter.RawToBitmap(200, 2, s, image);
    EXPECT_TRUE(image == Expected(s, frame, 2));
    const size_t builtInFrame = converter.TablesBuiltInFrame();  // 1 if the frame took the build over
    s.params.depth = 90;
    Load(converter, frame);
    converter.RawToBitmap(90, 3, s, image);
    EXPECT_EQ(converter.TablesBuiltInFrame(), builtInFrame + 1);
    EXPECT_TRUE(image == Expected(s, frame, 3));
}

// The worker stuck in its build (a busy machine): the frame builds the tables itself at once.
TEST(TablePrebuild, AFrameNeverWaitsForTheWorkersBuild) {
    HeldBuild held;
    g_held = &held;
    {
        CTableCache<int, int, &HeldBuildOf, 3> cache;
        cache.Prebuild(7);
        ASSERT_TRUE(testsupport::WaitUntil(
            [&] {
                std::lock_guard lock(held.mutex);
                return held.started == 1;
            },
            "the worker starting its build"));
        auto frame = std::async(std::launch::async, [&] { return cache.Get(7); });
        const bool done = frame.wait_for(testsupport::kPatience) == std::future_status::ready;
        {
            std::lock_guard lock(held.mutex);
            held.open = true;
        }
        held.changed.notify_all();
        ASSERT_TRUE(done) << "the frame waited for the worker";
        EXPECT_EQ(*frame.get(), 7);
        EXPECT_EQ(cache.BuiltOnDemand(), 1u);
    }
    g_held = nullptr;
}
