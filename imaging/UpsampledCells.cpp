#include "imaging/UpsampledCells.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/CpuFeatures.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

CellPosition Split(double v) {
    if (!std::isfinite(v))
        return {-1, 0};  // the apex of a convex image: nothing to draw
    return {TruncToInt(v), TruncToInt((v - std::floor(v)) * 64.0)};
}

// The arcsine of z = dx / r from anchors: with s = m / 16 an anchor next to z (the nearest
// or one off) and c its cosine, asin z = asin s + asin d, d = (dx c - y s) / r, and |d|
// stays below 0.07 where the series' terms past kTerms add less than 1e-17. For |z| up to kAnchorsEnd the
// result lies well within 1e-13 of the library's arcsine (correct to an ulp); kArcsineSlack leaves a
// hundredfold margin.
constexpr int kAnchors = 10;  // m = 0 .. 9
constexpr double kAnchorsEnd = 0.55;
constexpr int kTerms = 7;
constexpr double kArcsineSlack = 1e-13;

struct Anchors {
    std::array<double, kAnchors> sine, cosine, angle;
    std::array<double, kTerms> series;  // asin d = d x sum of series[n] d^2n
};

const Anchors& TheAnchors() {
    static const Anchors anchors = [] {
        Anchors a{};
        for (int m = 0; m < kAnchors; ++m) {
            a.sine[m] = m / 16.0;
            a.cosine[m] = std::sqrt(1.0 - a.sine[m] * a.sine[m]);
            a.angle[m] = std::asin(a.sine[m]);
        }
        double c = 1.0;  // (2n)! / (4^n (n!)^2)
        for (int n = 0; n < kTerms; ++n) {
            if (n > 0)
                c *= (2.0 * n - 1.0) / (2.0 * n);
            a.series[n] = c / (2.0 * n + 1.0);
        }
        return a;
    }();
    return anchors;
}

}  // namespace

namespace {
std::shared_ptr<const ConvexLinePositions> SharedConvexLines(double fieldOfView, int samples);
}  // namespace

CUpsampledCellRows::CUpsampledCellRows(const UpsampledCellGeometry& geometry, bool sharedLines)
    : g_(geometry) {
    if (!g_.convex) {
        linearWhole_.resize(kImageSize);
        linearFrac_.resize(kImageSize);
        for (int x = 0; x < kImageSize; ++x) {
            const CellPosition line = Plain(x, 0).line;
            linearWhole_[x] = line.whole;
            linearFrac_[x] = line.frac64;
        }
        return;
    }
    // Beyond the anchors' range the arcsine exceeds asin(0.55) - 1e-9 (and mirrored): when
    // that puts the line position past the last line on the right and before line -1 on the
    // left, those pixels are never drawn.
    const double edge = std::asin(kAnchorsEnd) - 1e-9;
    const double fov = g_.fieldOfView;
    auto lineAt = [&](double a) { return (a * kDegreesPerRadian + fov / 2) / fov * g_.samples; };
    wideNotDrawn_ = fov > 0.0 && lineAt(edge) >= g_.samples - 1 && lineAt(-edge) <= -1.0;
    if (sharedLines)
        lines_ = SharedConvexLines(fov, g_.samples);
}

UpsampledCell CUpsampledCellRows::Plain(int x, int y) const {
    const double pps = g_.pixelsPerSample;
    const double top = g_.topOffset;
    if (g_.convex) {
        const double fov = g_.fieldOfView;
        const double dx = x - 240;
        const double r = std::sqrt(dx * dx + static_cast<double>(y) * y);
        const double linePos = (std::asin(dx / r) * kDegreesPerRadian + fov / 2) / fov * g_.samples;
        return {Split(linePos), Split((r - top) / pps)};
    }
    const double u = x - g_.leftMargin;
    const double linePos = (u >= 0 && u <= g_.linearWidthPx) ? u / g_.linearWidthPx * g_.samples : -1.0;
    return {Split(linePos), Split((y - top) / pps)};
}

void CUpsampledCellRows::FillPlain(int y, UpsampledCellRow& row) const {
    row.sharedLineWhole = row.sharedLineFrac = nullptr;
    for (int x = 0; x < kImageSize; ++x)
        row.Set(x, Plain(x, y));
}

#if defined(__x86_64__) && defined(__GNUC__)
namespace {

struct FourSplit {
    __m128i whole;
    __m128i frac64;
    __m256d floor;
};

// Split of four positions, for |v| below 2^30 (the caller checks).
__attribute__((target("avx2"))) inline FourSplit SplitFour(__m256d v) {
    FourSplit s;
    s.floor = _mm256_round_pd(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    s.whole = _mm256_cvttpd_epi32(v);
    s.frac64 = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_sub_pd(v, s.floor), _mm256_set1_pd(64.0)));
    return s;
}

// Lanes whose |v| is below `bound` (NaN is not), as bits.
__attribute__((target("avx2"))) inline int InRange(__m256d v, double bound = 1073741824.0) {
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
    return _mm256_movemask_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(bound), _CMP_LT_OQ));
}

// Sample positions by a product with 1 / pps lie within two ulps of the formula's quotient:
// the margin for positions below 2^16, a hundredfold, in 64ths of a sample.
constexpr double kSampleMargin = 64.0 * 100.0 * (65536.0 * 4.5e-16 + 1e-12);

struct ConvexConstants {
    double top, ppsInverse, lineScale, lineOffset;
    double splitMargin;  // in 64ths of a line
    bool wideNotDrawn;
};

// Positions split, and as bits the lanes where every position within `margin` / 64 of them
// (and below 2^16) splits alike: 64 x the position is at least the margin away from a whole
// number.
__attribute__((target("avx2"))) inline int NearSplit(__m256d v, double margin, FourSplit& out) {
    out = SplitFour(v);
    const __m256d f = _mm256_mul_pd(_mm256_sub_pd(v, out.floor), _mm256_set1_pd(64.0));
    const __m256d g = _mm256_sub_pd(f, _mm256_cvtepi32_pd(out.frac64));
    const __m256d m = _mm256_set1_pd(margin);
    const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(g, m, _CMP_GT_OQ),
                                         _mm256_cmp_pd(g, _mm256_sub_pd(_mm256_set1_pd(1.0), m), _CMP_LT_OQ));
    return _mm256_movemask_pd(inside) & InRange(v, 65536.0);
}

// The line positions of the arcsines `a`: within the arcsine's slack, and the rounding of
// these operations against the formula's.
__attribute__((target("avx2"))) inline int LineSplit(__m256d a, const ConvexConstants& k, FourSplit& out) {
    const __m256d line =
        _mm256_add_pd(_mm256_mul_pd(a, _mm256_set1_pd(k.lineScale)), _mm256_set1_pd(k.lineOffset));
    return NearSplit(line, k.splitMargin, out);
}

__attribute__((target("avx2"))) inline void Store(int* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Pixels 240 + dx0 .. 243 + dx0 and their mirror images 240 - dx0 .. 237 - dx0 of row y;
// bits of `plainRight` and `plainLeft` (lane i: dx0 + i) are left for the plain formulas.
__attribute__((target("avx2"), always_inline)) inline void ConvexEight(int dx0, int y,
                                                                       const ConvexConstants& k,
                                                                       UpsampledCellRow& row, int& plainRight,
                                                                       int& plainLeft) {
    const Anchors& an = TheAnchors();
    const __m256d dx = _mm256_setr_pd(dx0, dx0 + 1, dx0 + 2, dx0 + 3);
    const __m256d yv = _mm256_set1_pd(static_cast<double>(y));
    const __m256d r =
        _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_set1_pd(static_cast<double>(y) * y)));
    // The sample position by a product with 1 / pps: within two ulps of the quotient.
    const __m256d sample =
        _mm256_mul_pd(_mm256_sub_pd(r, _mm256_set1_pd(k.top)), _mm256_set1_pd(k.ppsInverse));
    const __m256d rinv = _mm256_div_pd(_mm256_set1_pd(1.0), r);
    const __m256d z = _mm256_mul_pd(dx, rinv);
    const int inAnchors = _mm256_movemask_pd(_mm256_cmp_pd(z, _mm256_set1_pd(kAnchorsEnd), _CMP_LE_OQ));
    // The anchor from a single-precision estimate of z (an anchor off by one still keeps |d|
    // below 0.04), ready before the square root and the division.
    const __m128 dxf = _mm256_cvtpd_ps(dx);
    const __m128 zf = _mm_mul_ps(
        dxf, _mm_rsqrt_ps(_mm_add_ps(_mm_mul_ps(dxf, dxf), _mm_set1_ps(static_cast<float>(y) * y))));
    const __m128i m =
        _mm_min_epi32(_mm_cvtps_epi32(_mm_mul_ps(zf, _mm_set1_ps(16.0f))), _mm_set1_epi32(kAnchors - 1));
    const __m256d s = _mm256_mul_pd(_mm256_cvtepi32_pd(m), _mm256_set1_pd(1.0 / 16.0));
    const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    const __m256d c = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), an.cosine.data(), m, all, 8);
    const __m256d angle = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), an.angle.data(), m, all, 8);
    const __m256d d = _mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(dx, c), _mm256_mul_pd(yv, s)), rinv);
    // The series in d^2 by pairs of terms (a shorter chain than Horner's).
    const __m256d d2 = _mm256_mul_pd(d, d);
    const __m256d d4 = _mm256_mul_pd(d2, d2);
    const double* c0 = an.series.data();
    const __m256d p01 = _mm256_add_pd(_mm256_set1_pd(c0[0]), _mm256_mul_pd(_mm256_set1_pd(c0[1]), d2));
    const __m256d p23 = _mm256_add_pd(_mm256_set1_pd(c0[2]), _mm256_mul_pd(_mm256_set1_pd(c0[3]), d2));
    const __m256d p45 = _mm256_add_pd(_mm256_set1_pd(c0[4]), _mm256_mul_pd(_mm256_set1_pd(c0[5]), d2));
    const __m256d p6 = _mm256_set1_pd(c0[6]);
    const __m256d p =
        _mm256_add_pd(_mm256_add_pd(p01, _mm256_mul_pd(d4, p23)),
                      _mm256_mul_pd(_mm256_mul_pd(d4, d4), _mm256_add_pd(p45, _mm256_mul_pd(d4, p6))));
    const __m256d a = _mm256_add_pd(angle, _mm256_mul_pd(d, p));

    FourSplit right, left;
    const int knownRight = LineSplit(a, k, right);
    const int knownLeft = LineSplit(_mm256_sub_pd(_mm256_setzero_pd(), a), k, left);
    FourSplit sp;
    const int sampleKnown = NearSplit(sample, kSampleMargin, sp);
    const int outside = k.wideNotDrawn ? ~inAnchors & 0xF : 0;

    // Beyond the anchors the line is -1 (certainly outside) or left to the plain formulas.
    const __m128i bit = _mm_setr_epi32(1, 2, 4, 8);
    const __m128i beyond = _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(~inAnchors), bit), bit);
    const __m128i minusOne = _mm_set1_epi32(-1);
    const __m128i rightWhole = _mm_blendv_epi8(right.whole, minusOne, beyond);
    const __m128i leftWhole = _mm_blendv_epi8(left.whole, minusOne, beyond);
    const __m128i rightFrac = _mm_andnot_si128(beyond, right.frac64);
    const __m128i leftFrac = _mm_andnot_si128(beyond, left.frac64);
    const int x = 240 + dx0;
    Store(row.lineWhole.data() + x, rightWhole);
    Store(row.lineFrac.data() + x, rightFrac);
    Store(row.sampleWhole.data() + x, sp.whole);
    Store(row.sampleFrac.data() + x, sp.frac64);
    auto mirrored = [](__m128i v) { return _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3)); };
    const int xl = 237 - dx0;  // pixels 240 - dx0 - 3 .. 240 - dx0
    Store(row.lineWhole.data() + xl, mirrored(leftWhole));
    Store(row.lineFrac.data() + xl, mirrored(leftFrac));
    Store(row.sampleWhole.data() + xl, mirrored(sp.whole));
    Store(row.sampleFrac.data() + xl, mirrored(sp.frac64));
    const int settled = (inAnchors | outside) & sampleKnown;
    plainRight = ~(settled & (knownRight | outside)) & 0xF;
    plainLeft = ~(settled & (knownLeft | outside)) & 0xF;
}

// A row of a convex image: dx = 0 .. 239 and their mirror images; pixel 0 (dx = -240) has
// none. Pixels left to the plain formulas get their bit in `plain`.
__attribute__((target("avx2"))) void ConvexRow(int y, const ConvexConstants& k, UpsampledCellRow& row,
                                               uint64_t* plain) {
    for (int dx0 = 0; dx0 < 240; dx0 += 4) {
        int plainRight = 0;
        int plainLeft = 0;
        ConvexEight(dx0, y, k, row, plainRight, plainLeft);
        for (; plainRight != 0; plainRight &= plainRight - 1) {
            const int x = 240 + dx0 + __builtin_ctz(static_cast<unsigned>(plainRight));
            plain[x / 64] |= uint64_t{1} << (x % 64);
        }
        for (; plainLeft != 0; plainLeft &= plainLeft - 1) {
            const int x = 240 - dx0 - __builtin_ctz(static_cast<unsigned>(plainLeft));
            plain[x / 64] |= uint64_t{1} << (x % 64);
        }
    }
    plain[0] |= 1;
}

// The sample positions of a row of a convex image by a product with 1 / pps, the line
// positions left alone. Pixels whose split the product leaves open, or out of the split's
// range, get their bit in `plain`; so does pixel 0 (dx = -240), which has no mirror image.
__attribute__((target("avx2"))) void ConvexSampleRow(int y, double top, double ppsInverse,
                                                     UpsampledCellRow& row, uint64_t* plain) {
    const __m256d y2 = _mm256_set1_pd(static_cast<double>(y) * y);
    auto mirrored = [](__m128i v) { return _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3)); };
    __m256d dx = _mm256_setr_pd(0.0, 1.0, 2.0, 3.0);
    for (int dx0 = 0; dx0 < 240; dx0 += 4) {
        const __m256d r = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), y2));
        dx = _mm256_add_pd(dx, _mm256_set1_pd(4.0));
        const __m256d sample =
            _mm256_mul_pd(_mm256_sub_pd(r, _mm256_set1_pd(top)), _mm256_set1_pd(ppsInverse));
        FourSplit sp;
        const int known = NearSplit(sample, kSampleMargin, sp);
        Store(row.sampleWhole.data() + 240 + dx0, sp.whole);
        Store(row.sampleFrac.data() + 240 + dx0, sp.frac64);
        Store(row.sampleWhole.data() + 237 - dx0, mirrored(sp.whole));
        Store(row.sampleFrac.data() + 237 - dx0, mirrored(sp.frac64));
        for (int open = ~known & 0xF; open != 0; open &= open - 1) {
            const int lane = __builtin_ctz(static_cast<unsigned>(open));
            for (const int x : {240 + dx0 + lane, 240 - dx0 - lane})
                plain[x / 64] |= uint64_t{1} << (x % 64);
        }
    }
    plain[0] |= 1;
}

}  // namespace
#endif

namespace {

std::shared_ptr<const ConvexLinePositions> BuildConvexLines(double fieldOfView, int samples) {
    auto lines = std::make_shared<ConvexLinePositions>();
    lines->fieldOfView = fieldOfView;
    lines->samples = samples;
    lines->whole.resize(static_cast<size_t>(kCacheRows) * kImageSize);
    lines->frac64.resize(static_cast<size_t>(kCacheRows) * kImageSize);
    UpsampledCellGeometry g;
    g.convex = true;
    g.samples = samples;
    g.fieldOfView = fieldOfView;
    g.pixelsPerSample = 1.0;
    const CUpsampledCellRows rows(g, false);
    auto row = std::make_unique<UpsampledCellRow>();
    for (int y = 0; y < kCacheRows; ++y) {
        rows.Fill(y, *row);
        std::copy_n(row->LineWhole(), kImageSize, lines->whole.begin() + y * kImageSize);
        std::copy_n(row->LineFrac(), kImageSize, lines->frac64.begin() + y * kImageSize);
    }
    return lines;
}

// The table of the probe in use; a table of another probe is replaced.
std::shared_ptr<const ConvexLinePositions> SharedConvexLines(double fieldOfView, int samples) {
    static std::mutex mutex;
    static std::shared_ptr<const ConvexLinePositions> kept;
    {
        std::lock_guard lock(mutex);
        if (kept && kept->fieldOfView == fieldOfView && kept->samples == samples)
            return kept;
    }
    auto built = BuildConvexLines(fieldOfView, samples);
    std::lock_guard lock(mutex);
    kept = built;
    return built;
}

}  // namespace

void CUpsampledCellRows::Fill(int y, UpsampledCellRow& row) const {
    row.sharedLineWhole = row.sharedLineFrac = nullptr;
    if (!g_.convex) {
        const double pps = g_.pixelsPerSample;
        const CellPosition sample = Split((y - g_.topOffset) / pps);
        row.sharedLineWhole = linearWhole_.data();
        row.sharedLineFrac = linearFrac_.data();
        std::fill(row.sampleWhole.begin(), row.sampleWhole.end(), sample.whole);
        std::fill(row.sampleFrac.begin(), row.sampleFrac.end(), sample.frac64);
        return;
    }
#if defined(__x86_64__) && defined(__GNUC__)
    if (lines_ && HaveAvx2() && y > 0 && y < kCacheRows) {
        const size_t at = static_cast<size_t>(y) * kImageSize;
        row.sharedLineWhole = lines_->whole.data() + at;
        row.sharedLineFrac = lines_->frac64.data() + at;
        uint64_t plain[(kImageSize + 63) / 64] = {};
        ConvexSampleRow(y, g_.topOffset, 1.0 / g_.pixelsPerSample, row, plain);
        for (int w = 0; w < (kImageSize + 63) / 64; ++w) {
            for (uint64_t bits = plain[w]; bits != 0; bits &= bits - 1) {
                const int x = w * 64 + __builtin_ctzll(bits);
                row.Set(x, Plain(x, y));
            }
        }
        return;
    }
    if (HaveAvx2() && y > 0) {
        const double fov = g_.fieldOfView;
        const double samples = g_.samples;
        // The arcsine's slack over the line scale, and the rounding of the line positions
        // against the formula's (a few ulps of positions below 2^16), with a hundredfold margin.
        const double lineScale = kDegreesPerRadian / fov * samples;
        const double margin = 64.0 * 100.0 * (kArcsineSlack * std::abs(lineScale) + 1e-10);
        const ConvexConstants k{g_.topOffset, 1.0 / g_.pixelsPerSample,
                                lineScale,    fov / 2 / fov * samples,
                                margin,       wideNotDrawn_};
        uint64_t plain[(kImageSize + 63) / 64] = {};
        ConvexRow(y, k, row, plain);
        for (int w = 0; w < (kImageSize + 63) / 64; ++w) {
            for (uint64_t bits = plain[w]; bits != 0; bits &= bits - 1) {
                const int x = w * 64 + __builtin_ctzll(bits);
                row.Set(x, Plain(x, y));
            }
        }
        return;
    }
#endif
    FillPlain(y, row);
}
