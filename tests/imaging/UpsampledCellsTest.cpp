// The address cache's pixel positions, filled four (and their mirror images) at a time with
// an arcsine series, against the plain formulas: the same split everywhere a pixel can be
// drawn or is read as a drawn pixel's neighbour below, over the probes' depth ranges.
#include <gtest/gtest.h>

#include <string>

#include "ImagingTestSupport.h"
#include "imaging/UpsampledConverter.h"

using namespace imagingtest;

namespace {

void ExpectPlainPositions(const ScanGeometry& geometry, int depth) {
    SCOPED_TRACE(std::string(geometry.IsConvex() ? "convex " : "linear ") + std::to_string(depth) + " mm");
    const DepthGeometry d = ComputeDepthGeometry(geometry, depth, 1);
    const UpsampledCellGeometry cells =
        CellGeometryOf(MakeUpsampledKey(geometry, d, geometry.samples, geometry.lines));
    const CUpsampledCellRows rows(cells);
    const int samples = geometry.samples;
    auto drawn = [&](const UpsampledCell& c) {
        return c.line.whole >= 0 && c.line.whole <= samples - 2 && c.sample.whole >= 0 &&
               c.sample.whole <= samples - 2;
    };
    UpsampledCellRow fast, next;
    size_t mismatches = 0;
    const int yEnd = static_cast<int>(std::ceil(d.imageBottom));
    rows.Fill(d.imageTop + 1, fast);
    for (int y = d.imageTop + 1; y < yEnd; ++y) {
        rows.Fill(y + 1, next);
        for (int x = 0; x < kImageSize; ++x) {
            const UpsampledCell plain = rows.Plain(x, y);
            const UpsampledCell got = fast.At(x);
            // A pixel certainly outside the lines may say -1 for its line.
            const bool outside = got.line == CellPosition{-1, 0} &&
                                 (plain.line.whole <= -1 || plain.line.whole >= samples - 1);
            const bool same = got.sample == plain.sample && (got.line == plain.line || outside);
            // A drawn pixel reads the line fraction of the pixel below.
            const bool belowSame = !drawn(plain) || next.At(x).line == rows.Plain(x, y + 1).line;
            if (!same || !belowSame) {
                if (++mismatches <= 5)
                    ADD_FAILURE() << "x " << x << " y " << y << ": line " << got.line.whole << "+"
                                  << got.line.frac64 << "/64, plain " << plain.line.whole << "+"
                                  << plain.line.frac64 << "/64";
            }
        }
        std::swap(fast, next);
    }
    EXPECT_EQ(mismatches, 0u);
}

}  // namespace

TEST(UpsampledCells, FourAtATimeGiveThePlainFormulasPositions) {
    for (int depth = 70; depth <= 240; depth += 3)
        ExpectPlainPositions(Convex(), depth);
    ExpectPlainPositions(Convex(1024, 128, 3), 150);
    ExpectPlainPositions(Convex(2048, 256), 120);
    for (int depth = 38; depth <= 120; depth += 9)
        ExpectPlainPositions(Linear(), depth);
}
