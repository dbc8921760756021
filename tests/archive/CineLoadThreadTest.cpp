// The review ring is read by other threads while a cine loads into it: each frame they see
// is black or a whole picture, never half of one cine and half of the next. The reader keeps
// to the frame the load is at. The load's own threads read the sidecars and make the pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "archive/CineFolderLoader.h"
#include "common/BitmapInfo.h"
#include "imaging/CineRing.h"
#include "platform/BmpCodec.h"
#include "platform/FileSystem.h"
#include "platform/StringUtil.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kFrames = 24;

void WriteCine(const std::string& folder, int greyBase) {
    for (int n = 1; n <= kFrames; ++n) {
        testsupport::WriteAll(platform::JoinPath(folder, platform::Format("%03d.bmp", n)),
                              platform::EncodeBmpGrey8(Image8(480, 480, static_cast<uint8_t>(greyBase + n))));
        const std::string sidecar = platform::JoinPath(folder, platform::Format("%03d.info", n));
        ::unlink(sidecar.c_str());  // a sidecar is never written over
        CBitmapInfo info(sidecar, platform::SystemTime(), greyBase + n, 40, 0, 50, 50, 1.0);
        ASSERT_TRUE(info.Save());
    }
}

TEST(CineLoadThreads, ReadersSeeWholeFramesWhileACineLoadsAndReloads) {
    testsupport::TempDir dir;
    CCineRing ring;
    std::atomic<bool> loading{true};
    std::atomic<int> current{0};  // the frame the load is at
    std::atomic<int> torn{-1};
    std::thread reader([&] {
        Image8 frame;
        while (loading) {
            const int i = current;
            ring.HasFrame(i);
            ring.GetFrameRecord(i);
            if (!ring.CopyFrame(i, frame)) {
                torn = i;
                continue;
            }
            const uint8_t first = frame.At(0, 0);
            const bool known = first == 0 || first == 1 + i || first == 101 + i;
            if (!known || std::count(frame.data(), frame.data() + frame.size(), first) !=
                              static_cast<std::ptrdiff_t>(frame.size()))
                torn = i;
        }
    });
    archive::CineLoadSink sink;
    sink.progress = [&](int done, int) { current = (done - 1) / 2; };  // two entries per frame
    WriteCine(dir.path(), 0);
    const int first = archive::LoadCineIntoRing(dir.path(), ring, sink).count;
    WriteCine(dir.path(), 100);
    const int second = archive::LoadCineIntoRing(dir.path(), ring, sink).count;
    loading = false;
    reader.join();
    EXPECT_EQ(first, kFrames);
    EXPECT_EQ(second, kFrames);
    EXPECT_EQ(torn.load(), -1) << "a frame was seen half written";
    Image8 frame;
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_TRUE(ring.CopyFrame(i, frame));
        EXPECT_EQ(frame, Image8(480, 480, static_cast<uint8_t>(101 + i))) << i;
        EXPECT_EQ(ring.GetFrameRecord(i)->depth, 101 + i) << i;
    }
}

}  // namespace
