#include "imaging/UpsampledCells.h"

#include <array>
#include <cmath>

#include "imaging/CpuFeatures.h"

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

// The arcsine's series runs over |z| <= kSeriesEnd; its terms past kTerms add less than
// 1e-18 there, and evaluated in double precision it stays within 1e-14 of the library's
// arcsine (correct to an ulp). kArcsineSlack leaves a thousandfold margin.
constexpr double kSeriesEnd = 0.52;
constexpr int kTerms = 28;
constexpr double kArcsineSlack = 1e-11;

// asin z = sum of c_n z^(2n + 1), c_n = (2n)! / (4^n (n!)^2 (2n + 1)).
const std::array<double, kTerms>& SeriesCoefficients() {
    static const std::array<double, kTerms> c = [] {
        std::array<double, kTerms> out{};
        double a = 1.0;  // (2n)! / (4^n (n!)^2)
        for (int n = 0; n < kTerms; ++n) {
            if (n > 0)
                a *= (2.0 * n - 1.0) / (2.0 * n);
            out[static_cast<size_t>(n)] = a / (2.0 * n + 1.0);
        }
        return out;
    }();
    return c;
}

}  // namespace

CUpsampledCellRows::CUpsampledCellRows(const UpsampledCellGeometry& geometry) : g_(geometry) {
    if (!g_.convex) {
        linearLines_.resize(kImageSize);
        for (int x = 0; x < kImageSize; ++x)
            linearLines_[x] = Plain(x, 0).line;
        return;
    }
    // Beyond the series' range the arcsine exceeds asin(0.52) - 1e-9 (and mirrored): when
    // that puts the line position past the last line on the right and before line -1 on the
    // left, those pixels are never drawn.
    const double edge = std::asin(kSeriesEnd) - 1e-9;
    const double fov = g_.fieldOfView;
    auto lineAt = [&](double a) { return (a * kDegreesPerRadian + fov / 2) / fov * g_.samples; };
    wideNotDrawn_ = fov > 0.0 && lineAt(edge) >= g_.samples - 1 && lineAt(-edge) <= -1.0;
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

void CUpsampledCellRows::FillPlain(int y, UpsampledCell* row) const {
    for (int x = 0; x < kImageSize; ++x)
        row[x] = Plain(x, y);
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

// Lanes whose |v| is below 2^30 (NaN is not).
__attribute__((target("avx2"))) inline __m256d InRange(__m256d v) {
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
    return _mm256_cmp_pd(magnitude, _mm256_set1_pd(1073741824.0), _CMP_LT_OQ);
}

__attribute__((target("avx2"))) inline __m256d Series(__m256d z, const double* c) {
    const __m256d w = _mm256_mul_pd(z, z);
    __m256d p = _mm256_set1_pd(c[kTerms - 1]);
    for (int n = kTerms - 2; n >= 0; --n)
        p = _mm256_add_pd(_mm256_mul_pd(p, w), _mm256_set1_pd(c[n]));
    return _mm256_mul_pd(z, p);
}

struct ConvexConstants {
    double top, pps, fov, half, samples;
    bool wideNotDrawn;
};

// Line positions from arcsines: the formula's operations in its order.
__attribute__((target("avx2"))) inline __m256d LineOf(__m256d a, const ConvexConstants& k) {
    const __m256d t =
        _mm256_add_pd(_mm256_mul_pd(a, _mm256_set1_pd(kDegreesPerRadian)), _mm256_set1_pd(k.half));
    return _mm256_mul_pd(_mm256_div_pd(t, _mm256_set1_pd(k.fov)), _mm256_set1_pd(k.samples));
}

// Pixels x0 .. x0 + 3 of row y; false lanes in `plain` (bit per lane) are left for the
// plain formulas.
__attribute__((target("avx2"))) void ConvexFour(int x0, int y, const ConvexConstants& k, UpsampledCell* out,
                                                int& plain) {
    const double* c = SeriesCoefficients().data();
    const __m256d dx = _mm256_setr_pd(x0 - 240, x0 - 239, x0 - 238, x0 - 237);
    const __m256d yy = _mm256_set1_pd(static_cast<double>(y) * y);
    const __m256d r = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), yy));
    const __m256d z = _mm256_div_pd(dx, r);
    const __m256d sample = _mm256_div_pd(_mm256_sub_pd(r, _mm256_set1_pd(k.top)), _mm256_set1_pd(k.pps));

    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), z);
    const __m256d inSeries = _mm256_cmp_pd(magnitude, _mm256_set1_pd(kSeriesEnd), _CMP_LE_OQ);
    const __m256d a = Series(z, c);
    const __m256d lo = LineOf(_mm256_sub_pd(a, _mm256_set1_pd(kArcsineSlack)), k);
    const __m256d hi = LineOf(_mm256_add_pd(a, _mm256_set1_pd(kArcsineSlack)), k);
    const FourSplit low = SplitFour(lo);
    const FourSplit high = SplitFour(hi);
    const FourSplit s = SplitFour(sample);
    // The split of every position between lo and hi is the same when floor, integer part
    // and fraction agree at both ends.
    const __m128i sameInt =
        _mm_and_si128(_mm_cmpeq_epi32(low.whole, high.whole), _mm_cmpeq_epi32(low.frac64, high.frac64));
    const __m256d sameFloor = _mm256_cmp_pd(low.floor, high.floor, _CMP_EQ_OQ);
    const int known = _mm256_movemask_pd(_mm256_and_pd(_mm256_and_pd(sameFloor, inSeries),
                                                       _mm256_and_pd(InRange(lo), InRange(hi)))) &
                      _mm_movemask_ps(_mm_castsi128_ps(sameInt));
    const int outside =
        k.wideNotDrawn ? _mm256_movemask_pd(_mm256_andnot_pd(inSeries, _mm256_cmp_pd(z, z, _CMP_ORD_Q))) : 0;
    const int sampleKnown = _mm256_movemask_pd(InRange(sample));
    alignas(16) int lw[4], lf[4], sw[4], sf[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lw), low.whole);
    _mm_store_si128(reinterpret_cast<__m128i*>(lf), low.frac64);
    _mm_store_si128(reinterpret_cast<__m128i*>(sw), s.whole);
    _mm_store_si128(reinterpret_cast<__m128i*>(sf), s.frac64);
    for (int i = 0; i < 4; ++i) {
        out[i] = {{lw[i], lf[i]}, {sw[i], sf[i]}};
        if (outside >> i & 1)
            out[i].line = {-1, 0};
    }
    plain = ~((known | outside) & sampleKnown) & 0xF;
}

}  // namespace
#endif

void CUpsampledCellRows::Fill(int y, UpsampledCell* row) const {
    if (!g_.convex) {
        const double pps = g_.pixelsPerSample;
        const CellPosition sample = Split((y - g_.topOffset) / pps);
        for (int x = 0; x < kImageSize; ++x)
            row[x] = {linearLines_[x], sample};
        return;
    }
#if defined(__x86_64__) && defined(__GNUC__)
    if (HaveAvx2() && y > 0) {
        const ConvexConstants k{g_.topOffset,
                                g_.pixelsPerSample,
                                g_.fieldOfView,
                                g_.fieldOfView / 2,
                                static_cast<double>(g_.samples),
                                wideNotDrawn_};
        for (int x0 = 0; x0 < kImageSize; x0 += 4) {
            int plain = 0;
            ConvexFour(x0, y, k, row + x0, plain);
            for (; plain != 0; plain &= plain - 1) {
                const int x = x0 + __builtin_ctz(static_cast<unsigned>(plain));
                row[x] = Plain(x, y);
            }
        }
        return;
    }
#endif
    FillPlain(y, row);
}
