// The address cache's two forms of the drawn pixels: taps (a CPU without AVX2, frames too
// large) and the whole-number form the vector drawings read. Built for the same key, they
// must name the same pixels in the same runs, each with the same lines, rows and fractions.
#include <gtest/gtest.h>

#include <string>

#include "ImagingTestSupport.h"
#include "platform/CpuFeatures.h"
#include "imaging/UpsampledTables.h"

using namespace imagingtest;

TEST(UpsampledTables, TapsAndTheWholeNumberFormNameTheSamePixels) {
#if defined(__x86_64__) && defined(__GNUC__)
    // On x86-64 with GCC-compatible compilers, the test skips only on CPUs without AVX2; on any
    // other build it always skips.
    if (!HaveAvx2())
        GTEST_SKIP() << "the whole-number form needs AVX2";
#else
    GTEST_SKIP() << "the whole-number form needs AVX2";
#endif
    struct Case {
        ScanGeometry geometry;
        int depth;
    };
    // The cases cover convex and linear probes at shallow and deep depths, with other sample and
    // line counts mixed in.
    const Case cases[] = {{Convex(), 70},          {Convex(), 225}, {Convex(1024, 128, 3), 150},
                          {Linear(), 38},          {Linear(), 120}, {Convex(1024, 256), 180},
                          {Linear(38.0, 1030), 60}};
    for (const Case& c : cases) {
        const ScanGeometry& g = c.geometry;
        SCOPED_TRACE(std::string(g.IsConvex() ? "convex " : "linear ") + std::to_string(g.samples) + "/" +
                     std::to_string(g.lines) + " at " + std::to_string(c.depth) + " mm");
        const DepthGeometry d = ComputeDepthGeometry(g, c.depth, 1);
        const UpsampledKey key = MakeUpsampledKey(g, d, g.samples, g.lines);
        const auto whole = BuildUpsampledTables(key);
        const auto taps = BuildUpsampledTapTables(key);
        // A positive wholeStride marks the whole-number build; the tap build leaves it at zero.
        ASSERT_GT(whole->wholeStride, 0);
        ASSERT_EQ(taps->wholeStride, 0);
        ASSERT_EQ(whole->drawn, taps->drawn);
        ASSERT_EQ(taps->taps.size(), taps->drawn);
        // More than 20000 drawn pixels keeps the comparison from passing on a nearly empty table.
        ASSERT_GT(whole->drawn, 20000u);
        ASSERT_EQ(whole->runs.size(), taps->runs.size());
        for (size_t r = 0; r < whole->runs.size(); ++r) {
            const UpsampledTables::Run& a = whole->runs[r];
            const UpsampledTables::Run& b = taps->runs[r];
            ASSERT_TRUE(a.row == b.row && a.x0 == b.x0 && a.count == b.count) << "run " << r;
        }
        const int stride = whole->wholeStride;
        const int samples = g.samples;
        // This turns a row's q from units of k into eighths by integer division; for example, q 32
        // with k 64 gives 4.
        auto eighths = [&](int row) { return static_cast<int>(taps->rows[row].q) * 8 / taps->k; };
        size_t mismatches = 0;
        for (size_t n = 0; n < whole->drawn; ++n) {
            const UpsampledTables::Tap& t = taps->taps[n];
            const uint32_t address = whole->wholeAddress[n];
            const uint32_t weights = whole->wholeWeights[n];
            // The address packs the byte offset into its low 24 bits: offset / stride is the
            // sample j and the remainder is the first row, so stride 100 and offset 523 give j 5
            // and row 23. Bits 24 to 29 hold the sample fraction fj, and bit 31 adds one to reach
            // the next row.
            const int offset = static_cast<int>(address & 0xFFFFFF);
            const int first = offset % stride;
            const int d = static_cast<int>(address >> 31);
            // The rows' offsetA values are divided by samples before they are compared with the
            // packed row. The four weight bytes are, from low to high, fi, the eighths of row i,
            // fiNext and the eighths of row i + 1.
            const bool same = offset / stride == t.j && first == taps->rows[t.i].offsetA / samples &&
                              first + d == taps->rows[t.i + 1].offsetA / samples &&
                              static_cast<int>(address >> 24 & 0x3F) == t.fj &&
                              static_cast<int>(weights & 0xFF) == t.fi &&
                              static_cast<int>(weights >> 8 & 0xFF) == eighths(t.i) &&
                              static_cast<int>(weights >> 16 & 0xFF) == t.fiNext &&
                              static_cast<int>(weights >> 24) == eighths(t.i + 1);
            // At most three failures are reported per case, but every mismatch is still counted.
            if (!same && ++mismatches <= 3)
                ADD_FAILURE() << "pixel " << n << ": row " << t.i << ", sample " << t.j;
        }
        EXPECT_EQ(mismatches, 0u);
    }
}
