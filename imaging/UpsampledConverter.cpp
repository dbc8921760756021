#include "imaging/UpsampledConverter.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/CpuFeatures.h"
#include "imaging/Transpose16.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

using Tap = UpsampledTables::Tap;
using Run = UpsampledTables::Run;

// The tables as plain pointers: the image's byte stores may alias anything, so vectors'
// data pointers would be loaded again for every pixel.
struct TableView {
    const UpsampledTables::UpRow* rows;
    const UpsampledTables::RowWeights* weights;
};

// One drawn pixel's value before the gamma table, from its samples j and j + 1 of lines a
// and b of upsampled rows i (a0, b0) and i + 1 (a1, b1), the row weights w (w0, w0, w1, w1)
// and the line fractions for samples j (fi) and j + 1 (fn) and the sample fraction fj.
inline int PixelOf(const double* a0, const double* b0, const double* a1, const double* b1, const double* w,
                   double fi, double fn, double fj) {
#if defined(__SSE2__)
    // Lanes: sample j and sample j + 1 of upsampled rows i and i + 1.
    const __m128d u0 = _mm_add_pd(_mm_loadu_pd(a0),
                                  _mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(b0), _mm_loadu_pd(a0)), _mm_load_pd(w)));
    const __m128d u1 = _mm_add_pd(
        _mm_loadu_pd(a1), _mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(b1), _mm_loadu_pd(a1)), _mm_load_pd(w + 2)));
    const __m128d f = _mm_set_pd(fn, fi);
    const __m128d a = _mm_add_pd(u0, _mm_mul_pd(f, _mm_sub_pd(u1, u0)));  // [a, b]
    const __m128d b = _mm_unpackhi_pd(a, a);
    // v = a + fj (b - a), clamped to 0..255 without branches.
    __m128d v = _mm_add_sd(a, _mm_mul_sd(_mm_set_sd(fj), _mm_sub_sd(b, a)));
    v = _mm_min_sd(_mm_max_sd(v, _mm_setzero_pd()), _mm_set_sd(255.0));
    return _mm_cvttsd_si32(v);
#else
    auto up = [](const double* va, const double* vb, double weight, int s) {
        return va[s] + (vb[s] - va[s]) * weight;
    };
    const double u00 = up(a0, b0, w[0], 0), u01 = up(a0, b0, w[0], 1), u10 = up(a1, b1, w[2], 0),
                 u11 = up(a1, b1, w[2], 1);
    const double a = u00 + fi * (u10 - u00);
    const double b = u01 + fn * (u11 - u01);
    double v = a + fj * (b - a);
    v = v < 0.0 ? 0.0 : (v > 255.0 ? 255.0 : v);
    return static_cast<int>(v);
#endif
}

inline int PixelValue(const double* work, TableView t, const Tap& tap) {
    const UpsampledTables::UpRow& r0 = t.rows[tap.i];
    const UpsampledTables::UpRow& r1 = t.rows[tap.i + 1];
    const int j = tap.j;
    // f / 64 is exact.
    return PixelOf(work + r0.offsetA + j, work + r0.offsetB + j, work + r1.offsetA + j, work + r1.offsetB + j,
                   t.weights[tap.i].w, tap.fi / 64.0, tap.fiNext / 64.0, tap.fj / 64.0);
}

// The same for a pixel in the whole-number form, from samples given one by one (line,
// sample) by `sample`, 0 past the lines. Row i reads lines L and L + 1 with weight q0 / 8,
// row i + 1 lines L + d and L + d + 1 with q1 / 8: the lines and weights of the rows (q / k
// and q0 / 8 are the same number, and a line of no weight adds nothing).
template <typename Sample>
int WholeFormValue(const Sample& sample, int stride, uint32_t address, uint32_t weights) {
    const int offset = static_cast<int>(address & 0xFFFFFF);
    const int j = offset / stride;
    const int first = offset % stride;
    const int d = static_cast<int>(address >> 31);
    const int line[4] = {first, first + 1, first + d, first + d + 1};
    double v[4][2];
    for (int k = 0; k < 4; ++k) {
        v[k][0] = sample(line[k], j);
        v[k][1] = sample(line[k], j + 1);
    }
    const double q0 = static_cast<int>(weights >> 8 & 0xFF) / 8.0;
    const double q1 = static_cast<int>(weights >> 24) / 8.0;
    alignas(16) const double w[4] = {q0, q0, q1, q1};
    return PixelOf(v[0], v[1], v[2], v[3], w, static_cast<int>(weights & 0xFF) / 64.0,
                   static_cast<int>(weights >> 16 & 0xFF) / 64.0,
                   static_cast<int>(address >> 24 & 0x3F) / 64.0);
}

template <typename Value>
void DrawRuns(const UpsampledTables& t, const GammaTable& gamma, bool invert, Image8& image,
              const Value& value) {
    const Tap* tap = t.taps.data();
    for (const Run& run : t.runs) {
        uint8_t* dst = image.Row(run.row);
        const Tap* end = tap + run.count;
        if (!invert) {
            uint8_t* out = dst + run.x0;
            for (; tap < end; ++tap)
                *out++ = gamma[value(*tap)];
        } else {
            // Column x goes to 480 - x; source column 0 has no place.
            uint8_t* out = dst + (kImageSize - run.x0);
            if (run.x0 == 0) {
                ++tap;
                --out;
            }
            for (; tap < end; ++tap)
                *out-- = gamma[value(*tap)];
        }
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define TORVIK_HAVE_AVX2_DRAW 1

static_assert(sizeof(Tap) == 8, "the vector path reads four taps as 32 bytes");

using LineStarts = std::array<const double*, 4>;  // a and b of row i, a and b of row i + 1

// A run's pixel values through the gamma table (unless it is the identity), written left to
// right (step 1) or mirrored (step -1).
template <int Step>
inline void WriteRun(const uint8_t* values, int count, const uint8_t* g, bool identity, uint8_t* out) {
    if (identity) {
        if constexpr (Step == 1) {
            if (count > 0)
                std::memcpy(out, values, static_cast<size_t>(count));
            return;
        }
        for (int n = 0; n < count; ++n, out += Step)
            *out = values[n];
        return;
    }
    for (int n = 0; n < count; ++n, out += Step)
        *out = g[values[n]];
}

__attribute__((target("avx2"))) inline void Transposed(const double* const* p, __m256d& j0, __m256d& j1) {
    const __m256d x = _mm256_loadu2_m128d(p[2], p[0]);
    const __m256d y = _mm256_loadu2_m128d(p[3], p[1]);
    j0 = _mm256_unpacklo_pd(x, y);  // sample j of pixels 0 1 2 3
    j1 = _mm256_unpackhi_pd(x, y);  // sample j + 1
}

// Four pixels of a run at a time, each lane the very operations of PixelValue in the same
// order (no fused multiply-add), so the values are the same to the last bit.
__attribute__((target("avx2"))) inline __m128i FourValues(const LineStarts* starts,
                                                          const UpsampledTables::RowWeights* weights,
                                                          const Tap* tap) {
    const double* p[4][4];  // [line of the quad][pixel]
    for (int n = 0; n < 4; ++n) {
        const LineStarts& s = starts[tap[n].i];
        const int j = tap[n].j;
        for (int k = 0; k < 4; ++k)
            p[k][n] = s[k] + j;
    }
    __m256d a0j, a0n, b0j, b0n, a1j, a1n, b1j, b1n;
    Transposed(p[0], a0j, a0n);
    Transposed(p[1], b0j, b0n);
    Transposed(p[2], a1j, a1n);
    Transposed(p[3], b1j, b1n);
    // Weights [w0 w0 w1 w1] of each pixel into w0 and w1 of the four.
    const __m256d wa =
        _mm256_unpacklo_pd(_mm256_load_pd(weights[tap[0].i].w), _mm256_load_pd(weights[tap[1].i].w));
    const __m256d wb =
        _mm256_unpacklo_pd(_mm256_load_pd(weights[tap[2].i].w), _mm256_load_pd(weights[tap[3].i].w));
    const __m256d w0 = _mm256_permute2f128_pd(wa, wb, 0x20);
    const __m256d w1 = _mm256_permute2f128_pd(wa, wb, 0x31);
    // The fractions in 64ths, taken from the four taps at once: f / 64 is exact.
    const __m256i taps = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tap));
    const __m256i lanes = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
    const __m256i fiFn = _mm256_permutevar8x32_epi32(
        _mm256_shuffle_epi8(
            taps, _mm256_setr_epi8(4, -1, -1, -1, 12, -1, -1, -1, 5, -1, -1, -1, 13, -1, -1, -1, 4, -1, -1,
                                   -1, 12, -1, -1, -1, 5, -1, -1, -1, 13, -1, -1, -1)),
        lanes);
    const __m256i fjs = _mm256_permutevar8x32_epi32(
        _mm256_shuffle_epi8(
            taps, _mm256_setr_epi8(6, -1, -1, -1, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 6, -1, -1,
                                   -1, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
        lanes);
    const __m256d sixtyFourth = _mm256_set1_pd(1.0 / 64.0);
    const __m256d fi = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(fiFn)), sixtyFourth);
    const __m256d fn = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(fiFn, 1)), sixtyFourth);
    const __m256d fj = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(fjs)), sixtyFourth);

    const __m256d u00 = _mm256_add_pd(a0j, _mm256_mul_pd(_mm256_sub_pd(b0j, a0j), w0));
    const __m256d u01 = _mm256_add_pd(a0n, _mm256_mul_pd(_mm256_sub_pd(b0n, a0n), w0));
    const __m256d u10 = _mm256_add_pd(a1j, _mm256_mul_pd(_mm256_sub_pd(b1j, a1j), w1));
    const __m256d u11 = _mm256_add_pd(a1n, _mm256_mul_pd(_mm256_sub_pd(b1n, a1n), w1));
    const __m256d a = _mm256_add_pd(u00, _mm256_mul_pd(fi, _mm256_sub_pd(u10, u00)));
    const __m256d b = _mm256_add_pd(u01, _mm256_mul_pd(fn, _mm256_sub_pd(u11, u01)));
    __m256d v = _mm256_add_pd(a, _mm256_mul_pd(fj, _mm256_sub_pd(b, a)));
    v = _mm256_min_pd(_mm256_max_pd(v, _mm256_setzero_pd()), _mm256_set1_pd(255.0));
    return _mm256_cvttpd_epi32(v);
}

// One run's pixels: the values first, eight at a time, packed to bytes, then written out.
// Apart, the vector loop keeps more pixels in flight than with the lookups in it.
template <int Step>
__attribute__((target("avx2"))) inline void RunAvx2(const LineStarts* starts,
                                                    const UpsampledTables::RowWeights* weights,
                                                    const double* work, TableView view, const uint8_t* g,
                                                    bool identity, const Tap* tap, const Tap* end,
                                                    uint8_t* out) {
    alignas(32) uint8_t values[kImageSize + 8];
    const int count = static_cast<int>(end - tap);
    int n = 0;
    for (; n + 8 <= count; n += 8) {
        const __m128i v = FourValues(starts, weights, tap + n);
        const __m128i w = FourValues(starts, weights, tap + n + 4);
        const __m128i words = _mm_packus_epi32(v, w);  // values are 0..255
        _mm_storel_epi64(reinterpret_cast<__m128i*>(values + n), _mm_packus_epi16(words, words));
    }
    for (; n < count; ++n)
        values[n] = static_cast<uint8_t>(PixelValue(work, view, tap[n]));
    WriteRun<Step>(values, count, g, identity, out);
}

__attribute__((target("avx2"))) void DrawRunsAvx2(const double* work, const UpsampledTables& t,
                                                  const GammaTable& gamma, bool invert, Image8& image,
                                                  std::vector<LineStarts>& starts) {
    starts.resize(t.quads.size());
    for (size_t r = 0; r < t.quads.size(); ++r) {
        for (int k = 0; k < 4; ++k)
            starts[r][k] = work + t.quads[r].offset[k];
    }
    const LineStarts* s = starts.data();
    const UpsampledTables::RowWeights* weights = t.weights.data();
    const TableView view{t.rows.data(), weights};
    const uint8_t* g = gamma.data();
    const bool identity = gamma == IdentityGammaTable();
    const Tap* tap = t.taps.data();
    for (const Run& run : t.runs) {
        uint8_t* dst = image.Row(run.row);
        const Tap* end = tap + run.count;
        if (!invert) {
            RunAvx2<1>(s, weights, work, view, g, identity, tap, end, dst + run.x0);
        } else if (run.x0 == 0) {
            // Column x goes to 480 - x; source column 0 has no place.
            RunAvx2<-1>(s, weights, work, view, g, identity, tap + 1, end, dst + kImageSize - 1);
        } else {
            RunAvx2<-1>(s, weights, work, view, g, identity, tap, end, dst + (kImageSize - run.x0));
        }
        tap = end;
    }
}

// ---- whole-number samples: the same pixels in exact integer arithmetic

// One pixel: the upsampled values x 8, the line direction x 64, the sample direction x 64.
inline int WholeValue(const uint8_t* samples, int stride, uint32_t address, uint32_t weights) {
    const uint8_t* x = samples + (address & 0xFFFFFF);
    const uint8_t* y = x + stride;
    const int d = static_cast<int>(address >> 31);
    const int fj = static_cast<int>(address >> 24 & 0x3F);
    const int fi = static_cast<int>(weights & 0xFF);
    const int q0 = static_cast<int>(weights >> 8 & 0xFF);
    const int fn = static_cast<int>(weights >> 16 & 0xFF);
    const int q1 = static_cast<int>(weights >> 24);
    const int u00 = x[0] * (8 - q0) + x[1] * q0;
    const int u10 = x[d] * (8 - q1) + x[d + 1] * q1;
    const int u01 = y[0] * (8 - q0) + y[1] * q0;
    const int u11 = y[d] * (8 - q1) + y[d + 1] * q1;
    const int a = u00 * (64 - fi) + u10 * fi;
    const int b = u01 * (64 - fn) + u11 * fn;
    return (a * 64 + (b - a) * fj) >> 15;
}

// What eight taps share whatever plane is read: where their lines start, the byte shuffle
// that picks lines L, L + 1, L + d, L + d + 1, and the weights of rows, lines and samples.
struct EightTaps {
    __m256i offsets;
    __m256i pick;
    __m256i rowWeights;
    __m256i fi;
    __m256i fn;
    __m256i fj;
};

__attribute__((target("avx2"))) inline EightTaps LoadEightTaps(const uint32_t* address,
                                                               const uint32_t* weights) {
    const __m256i a32 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(address));
    const __m256i w32 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights));
    EightTaps t;
    t.offsets = _mm256_and_si256(a32, _mm256_set1_epi32(0xFFFFFF));
    // Bytes L, L + 1, L + d, L + d + 1 of each pixel.
    t.pick = _mm256_add_epi8(_mm256_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13, 0, 1, 0, 1,
                                              4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13),
                             _mm256_and_si256(_mm256_srai_epi32(a32, 31), _mm256_set1_epi32(0x01010000)));
    // Byte weights 8 - q0, q0, 8 - q1, q1.
    const __m256i q = _mm256_and_si256(w32, _mm256_set1_epi32(static_cast<int>(0xFF00FF00u)));
    t.rowWeights =
        _mm256_add_epi32(_mm256_sub_epi32(_mm256_set1_epi32(0x00080008), _mm256_srli_epi32(q, 8)), q);
    // Word weights 64 - fi, fi and 64 - fn, fn.
    const __m256i f = _mm256_and_si256(w32, _mm256_set1_epi32(0x00FF00FF));
    const __m256i sixtyFour = _mm256_set1_epi32(64);
    t.fi = _mm256_sub_epi32(_mm256_add_epi32(_mm256_slli_epi32(f, 16), sixtyFour),
                            _mm256_and_si256(f, _mm256_set1_epi32(0xFFFF)));
    t.fn = _mm256_sub_epi32(
        _mm256_add_epi32(_mm256_and_si256(f, _mm256_set1_epi32(static_cast<int>(0xFFFF0000u))), sixtyFour),
        _mm256_srli_epi32(f, 16));
    t.fj = _mm256_and_si256(_mm256_srli_epi32(a32, 24), _mm256_set1_epi32(0x3F));
    return t;
}

// Eight pixels of one byte plane, exact, x 32768: one gather of lines L .. L + 3 for sample j
// and one for j + 1, the lines of row i + 1 shuffled beside those of row i, then
// multiply-adds of bytes and of words.
__attribute__((target("avx2"))) inline __m256i EightScaled(const uint8_t* plane, int stride,
                                                           const EightTaps& t) {
    const __m256i x = _mm256_i32gather_epi32(reinterpret_cast<const int*>(plane), t.offsets, 1);
    const __m256i y = _mm256_i32gather_epi32(reinterpret_cast<const int*>(plane + stride), t.offsets, 1);
    const __m256i ux = _mm256_maddubs_epi16(_mm256_shuffle_epi8(x, t.pick), t.rowWeights);  // u00, u10
    const __m256i uy = _mm256_maddubs_epi16(_mm256_shuffle_epi8(y, t.pick), t.rowWeights);  // u01, u11
    const __m256i a = _mm256_madd_epi16(ux, t.fi);
    const __m256i b = _mm256_madd_epi16(uy, t.fn);
    return _mm256_add_epi32(_mm256_slli_epi32(a, 6), _mm256_mullo_epi32(_mm256_sub_epi32(b, a), t.fj));
}

__attribute__((target("avx2"))) inline __m256i EightWhole(const uint8_t* samples, int stride,
                                                          const uint32_t* address, const uint32_t* weights) {
    return _mm256_srli_epi32(EightScaled(samples, stride, LoadEightTaps(address, weights)), 15);
}

// ---- the steps of the depth presets: value = step x c, exact where it decides the pixel

// Eight pixels for samples given as steps n with value min(n x c, 255). N, the exact
// interpolation of the steps (x 32768), times c / 32768 in single precision lies within
// 2^-15 of c N / 32768, and where no sample of the pixel is clamped that differs from the
// double-precision value by less than 2^-39: the pixel is known where the interval of
// +-2^-14 has one integer part (toward zero, as the drawing's clamp to 0 and truncation).
// Where every sample with a weight is clamped (N = last x 32768) the value is exactly 255.
// `unsure` gets the other lanes.
__attribute__((target("avx2"))) inline __m256i EightSteps(const uint8_t* plane, int stride,
                                                          const uint32_t* address, const uint32_t* weights,
                                                          __m256 factor, __m256i last, __m256i allLast,
                                                          int& unsure) {
    const EightTaps t = LoadEightTaps(address, weights);
    const __m256i x = _mm256_shuffle_epi8(
        _mm256_i32gather_epi32(reinterpret_cast<const int*>(plane), t.offsets, 1), t.pick);
    const __m256i y = _mm256_shuffle_epi8(
        _mm256_i32gather_epi32(reinterpret_cast<const int*>(plane + stride), t.offsets, 1), t.pick);
    const __m256i a = _mm256_madd_epi16(_mm256_maddubs_epi16(x, t.rowWeights), t.fi);
    const __m256i b = _mm256_madd_epi16(_mm256_maddubs_epi16(y, t.rowWeights), t.fn);
    const __m256i n =
        _mm256_add_epi32(_mm256_slli_epi32(a, 6), _mm256_mullo_epi32(_mm256_sub_epi32(b, a), t.fj));
    // Pixels with a clamped sample among their eight.
    const __m256i clamped = _mm256_xor_si256(
        _mm256_cmpeq_epi32(_mm256_or_si256(_mm256_cmpeq_epi8(x, last), _mm256_cmpeq_epi8(y, last)),
                           _mm256_setzero_si256()),
        _mm256_set1_epi32(-1));
    const __m256i allClamped = _mm256_cmpeq_epi32(n, allLast);
    const __m256 p = _mm256_mul_ps(_mm256_cvtepi32_ps(n), factor);
    const __m256 slack = _mm256_set1_ps(1.0f / 16384.0f);
    const __m256i below = _mm256_cvttps_epi32(_mm256_sub_ps(p, slack));
    const __m256i v = _mm256_cvttps_epi32(_mm256_add_ps(p, slack));
    const __m256i open = _mm256_andnot_si256(
        allClamped,
        _mm256_or_si256(clamped, _mm256_xor_si256(_mm256_cmpeq_epi32(below, v), _mm256_set1_epi32(-1))));
    unsure = _mm256_movemask_ps(_mm256_castsi256_ps(open));
    return _mm256_blendv_epi8(v, _mm256_set1_epi32(255), allClamped);
}

// ---- any samples: 8.8 fixed point, exact where it decides the pixel

// Eight samples (0..255) x 256, floored.
__attribute__((target("avx2"))) inline __m256i EightFloored(const double* p, __m256d scale) {
    return _mm256_setr_m128i(_mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_loadu_pd(p), scale)),
                             _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_loadu_pd(p + 4), scale)));
}

// The processed samples floored to 8.8 fixed point, sample by sample: the whole parts into
// `hi`, the 256ths into `lo`, `stride` bytes a sample. Lines from `lines` on are not written.
__attribute__((target("avx2"))) void QuantizeSamples(const double* work, int lines, int samples, uint8_t* hi,
                                                     uint8_t* lo, int stride) {
    const __m256d scale = _mm256_set1_pd(256.0);
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int lb = 0;
    for (; lb + 16 <= lines; lb += 16) {
        int sb = 0;
        for (; sb + 16 <= samples; sb += 16) {
            __m128i rowsHi[16];
            __m128i rowsLo[16];
            for (int m = 0; m < 16; ++m) {
                const double* p = work + static_cast<size_t>(lb + m) * samples + sb;
                const __m256i q0 = EightFloored(p, scale);
                const __m256i q1 = EightFloored(p + 8, scale);
                const __m256i h = _mm256_packus_epi32(_mm256_srli_epi32(q0, 8), _mm256_srli_epi32(q1, 8));
                const __m256i l = _mm256_packus_epi32(_mm256_and_si256(q0, byte), _mm256_and_si256(q1, byte));
                const __m256i both = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(h, l), order);
                rowsHi[m] = _mm256_castsi256_si128(both);
                rowsLo[m] = _mm256_extracti128_si256(both, 1);
            }
            StoreTransposedPlanes(rowsHi, rowsLo, hi, lo, stride, sb, lb);
        }
        for (; sb < samples; ++sb) {
            for (int m = 0; m < 16; ++m) {
                const int q = static_cast<int>(work[static_cast<size_t>(lb + m) * samples + sb] * 256.0);
                hi[static_cast<size_t>(sb) * stride + lb + m] = static_cast<uint8_t>(q >> 8);
                lo[static_cast<size_t>(sb) * stride + lb + m] = static_cast<uint8_t>(q);
            }
        }
    }
    for (; lb < lines; ++lb) {
        for (int sb = 0; sb < samples; ++sb) {
            const int q = static_cast<int>(work[static_cast<size_t>(lb) * samples + sb] * 256.0);
            hi[static_cast<size_t>(sb) * stride + lb] = static_cast<uint8_t>(q >> 8);
            lo[static_cast<size_t>(sb) * stride + lb] = static_cast<uint8_t>(q);
        }
    }
}

// Eight pixels from the fixed-point planes, in 2^-23: exact for the floored samples, so at
// most 2^-8 below the exact value of the true samples, which in turn differs from the
// double-precision value by less than 2^-40. The pixel is known where that whole interval
// has one integer part; `unsure` gets the lanes where it has two (they are drawn in double
// precision). Eight samples of 255 give exactly 255 in both.
__attribute__((target("avx2"))) inline __m256i EightFixed(const uint8_t* hi, const uint8_t* lo, int stride,
                                                          const uint32_t* address, const uint32_t* weights,
                                                          int& unsure) {
    constexpr int kOne = 1 << 23;
    constexpr int kSlack = (1 << 15) + 1;  // the floor's 2^-8 and the double's rounding, in 2^-23
    const EightTaps t = LoadEightTaps(address, weights);
    const __m256i v =
        _mm256_add_epi32(_mm256_slli_epi32(EightScaled(hi, stride, t), 8), EightScaled(lo, stride, t));
    const __m256i frac = _mm256_and_si256(v, _mm256_set1_epi32(kOne - 1));
    const __m256i straddles = _mm256_or_si256(_mm256_cmpeq_epi32(frac, _mm256_setzero_si256()),
                                              _mm256_cmpgt_epi32(frac, _mm256_set1_epi32(kOne - kSlack - 1)));
    const __m256i certain = _mm256_or_si256(_mm256_cmpeq_epi32(v, _mm256_set1_epi32(255 * kOne)),
                                            _mm256_cmpgt_epi32(_mm256_set1_epi32(kOne - kSlack), v));
    unsure = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_andnot_si256(certain, straddles)));
    return _mm256_srli_epi32(v, 23);
}

// ---- the whole-number form's drawings: the runs of a frame, from the tables or a row at a time

// Each drawing (a "paint") draws runs whose pixels' whole-number form starts at `address` and
// `weights`; run by run through a function whose loop keeps everything in registers.

// The open pixels in double precision, once the frame is through: in the vector loops they
// would spill its registers.
template <typename Value>
void PaintOpen(const std::vector<UpsampledOpenPixel>& open, const GammaTable& gamma, const Value& value) {
    for (const UpsampledOpenPixel& p : open)
        *p.out = gamma[value(p.address, p.weights)];
}

// A run's lanes whose bits are set in `unsure` (sixteen a block) are left open.
template <int Step>
void KeepOpen(const uint16_t* unsure, int count, const uint32_t* address, const uint32_t* weights,
              uint8_t* out, std::vector<UpsampledOpenPixel>& open) {
    for (int block = 0; block * 16 < count; ++block) {
        for (unsigned bits = unsure[block]; bits != 0; bits &= bits - 1) {
            const int at = block * 16 + __builtin_ctz(bits);
            open.push_back({address[at], weights[at], out + at * Step});
        }
    }
}

// The pixels a kilobyte ahead: the hardware fetches ahead within a page only, and a frame's
// first draw with new tables finds them in memory, not in the caches. (Past the tables' end a
// fetch is harmless; the address is worked out as a number.)
inline void PrefetchAhead(const uint32_t* address, const uint32_t* weights) {
    constexpr uintptr_t kAhead = 1024;
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(address) + kAhead));
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(weights) + kAhead));
}

template <int Step>
__attribute__((target("avx2"))) inline void RunWhole(const uint8_t* samples, int stride,
                                                     const uint32_t* address, const uint32_t* weights,
                                                     int count, const uint8_t* g, bool identity,
                                                     uint8_t* out) {
    alignas(32) uint8_t values[kImageSize + 16];
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int n = 0;
    for (; n + 16 <= count; n += 16) {
        PrefetchAhead(address + n, weights + n);
        const __m256i v = EightWhole(samples, stride, address + n, weights + n);
        const __m256i w = EightWhole(samples, stride, address + n + 8, weights + n + 8);
        const __m256i words = _mm256_packus_epi32(v, w);
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, words), order);
        _mm_store_si128(reinterpret_cast<__m128i*>(values + n), _mm256_castsi256_si128(bytes));
    }
    for (; n < count; ++n)
        values[n] = static_cast<uint8_t>(WholeValue(samples, stride, address[n], weights[n]));
    WriteRun<Step>(values, count, g, identity, out);
}

struct WholePaint {
    const uint8_t* samples;
    int stride;
    const uint8_t* g;
    bool identity;

    __attribute__((target("avx2"))) void Runs(const Run* run, const Run* end, const uint32_t* address,
                                              const uint32_t* weights, bool invert, Image8& image) const {
        for (; run != end; ++run) {
            uint8_t* dst = image.Row(run->row);
            const int count = static_cast<int>(run->count);
            if (!invert) {
                RunWhole<1>(samples, stride, address, weights, count, g, identity, dst + run->x0);
            } else if (run->x0 == 0) {
                // Column x goes to 480 - x; source column 0 has no place.
                RunWhole<-1>(samples, stride, address + 1, weights + 1, count - 1, g, identity,
                             dst + kImageSize - 1);
            } else {
                RunWhole<-1>(samples, stride, address, weights, count, g, identity,
                             dst + (kImageSize - run->x0));
            }
            address += count;
            weights += count;
        }
    }
};

template <int Step>
__attribute__((target("avx2"))) inline void RunSteps(const uint8_t* plane, int stride,
                                                     const uint32_t* address, const uint32_t* weights,
                                                     __m256 factor, __m256i last, __m256i allLast, int count,
                                                     const uint8_t* g, bool identity, uint8_t* out,
                                                     std::vector<UpsampledOpenPixel>& open) {
    if (count <= 0)
        return;
    alignas(32) uint8_t values[kImageSize + 16];
    uint16_t unsure[kImageSize / 16 + 1];
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int any = 0;
    // Past the run, the lanes read the next run's pixels (or the padding): their values are
    // not written and their doubts not counted.
    for (int n = 0; n < count; n += 16) {
        int unsure0 = 0;
        int unsure1 = 0;
        PrefetchAhead(address + n, weights + n);
        const __m256i v = EightSteps(plane, stride, address + n, weights + n, factor, last, allLast, unsure0);
        const __m256i w =
            EightSteps(plane, stride, address + n + 8, weights + n + 8, factor, last, allLast, unsure1);
        const __m256i words = _mm256_packus_epi32(v, w);
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, words), order);
        _mm_store_si128(reinterpret_cast<__m128i*>(values + n), _mm256_castsi256_si128(bytes));
        const int valid = count - n >= 16 ? 0xFFFF : (1 << (count - n)) - 1;
        unsure[n / 16] = static_cast<uint16_t>((unsure0 | unsure1 << 8) & valid);
        any |= unsure[n / 16];
    }
    WriteRun<Step>(values, count, g, identity, out);
    if (any != 0)
        KeepOpen<Step>(unsure, count, address, weights, out, open);
}

struct StepsPaint {
    const uint8_t* plane;
    int stride;
    double c;  // the contrast factor
    int last;  // the step clamped to 255
    const uint8_t* g;
    bool identity;
    std::vector<UpsampledOpenPixel>& open;

    __attribute__((target("avx2"))) void Runs(const Run* run, const Run* end, const uint32_t* address,
                                              const uint32_t* weights, bool invert, Image8& image) const {
        const __m256 factor = _mm256_set1_ps(static_cast<float>(c / 32768.0));
        const __m256i top = _mm256_set1_epi8(static_cast<char>(last));
        const __m256i allTop = _mm256_set1_epi32(last * 32768);
        for (; run != end; ++run) {
            uint8_t* dst = image.Row(run->row);
            const int count = static_cast<int>(run->count);
            if (!invert) {
                RunSteps<1>(plane, stride, address, weights, factor, top, allTop, count, g, identity,
                            dst + run->x0, open);
            } else if (run->x0 == 0) {
                // Column x goes to 480 - x; source column 0 has no place.
                RunSteps<-1>(plane, stride, address + 1, weights + 1, factor, top, allTop, count - 1, g,
                             identity, dst + kImageSize - 1, open);
            } else {
                RunSteps<-1>(plane, stride, address, weights, factor, top, allTop, count, g, identity,
                             dst + (kImageSize - run->x0), open);
            }
            address += count;
            weights += count;
        }
    }
};

template <int Step>
__attribute__((target("avx2"))) inline void RunFixed(const uint8_t* hi, const uint8_t* lo, int stride,
                                                     const uint32_t* address, const uint32_t* weights,
                                                     int count, const uint8_t* g, bool identity, uint8_t* out,
                                                     std::vector<UpsampledOpenPixel>& open) {
    if (count <= 0)
        return;
    alignas(32) uint8_t values[kImageSize + 16];
    uint16_t unsure[kImageSize / 16 + 1];
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int any = 0;
    // Past the run, the lanes read the next run's pixels (or the padding): their values are
    // not written and their doubts not counted.
    for (int n = 0; n < count; n += 16) {
        int unsure0 = 0;
        int unsure1 = 0;
        PrefetchAhead(address + n, weights + n);
        const __m256i v = EightFixed(hi, lo, stride, address + n, weights + n, unsure0);
        const __m256i w = EightFixed(hi, lo, stride, address + n + 8, weights + n + 8, unsure1);
        const __m256i words = _mm256_packus_epi32(v, w);
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, words), order);
        _mm_store_si128(reinterpret_cast<__m128i*>(values + n), _mm256_castsi256_si128(bytes));
        const int valid = count - n >= 16 ? 0xFFFF : (1 << (count - n)) - 1;
        unsure[n / 16] = static_cast<uint16_t>((unsure0 | unsure1 << 8) & valid);
        any |= unsure[n / 16];
    }
    WriteRun<Step>(values, count, g, identity, out);
    if (any != 0)
        KeepOpen<Step>(unsure, count, address, weights, out, open);
}

struct FixedPaint {
    const uint8_t* hi;
    const uint8_t* lo;
    int stride;
    const uint8_t* g;
    bool identity;
    std::vector<UpsampledOpenPixel>& open;

    __attribute__((target("avx2"))) void Runs(const Run* run, const Run* end, const uint32_t* address,
                                              const uint32_t* weights, bool invert, Image8& image) const {
        for (; run != end; ++run) {
            uint8_t* dst = image.Row(run->row);
            const int count = static_cast<int>(run->count);
            if (!invert) {
                RunFixed<1>(hi, lo, stride, address, weights, count, g, identity, dst + run->x0, open);
            } else if (run->x0 == 0) {
                // Column x goes to 480 - x; source column 0 has no place.
                RunFixed<-1>(hi, lo, stride, address + 1, weights + 1, count - 1, g, identity,
                             dst + kImageSize - 1, open);
            } else {
                RunFixed<-1>(hi, lo, stride, address, weights, count, g, identity,
                             dst + (kImageSize - run->x0), open);
            }
            address += count;
            weights += count;
        }
    }
};
#endif

}  // namespace

CUpsampledConverter::CUpsampledConverter(std::shared_ptr<CUpsampledTableCache> cache)
    : cache_(std::move(cache)) {}

CUpsampledConverter::~CUpsampledConverter() = default;

bool CUpsampledConverter::Prepare(const ScanGeometry& geometry, const DepthGeometry& depth, int samples,
                                  int lines) {
    const UpsampledKey key = MakeUpsampledKey(geometry, depth, samples, lines);
    if (!tables_ || !(key_ == key)) {
        key_ = key;
        rows_.reset();
        drawnPixels_ = 0;
        tables_ = cache_->Find(key);
        if (!tables_) {
            // Until the worker has built them, frames in the whole-number form are drawn a row
            // at a time.
            auto layout = BuildUpsampledLayout(key);
            if (layout->valid && layout->wholeStride > 0 && cache_->Prebuild(key)) {
                tables_ = std::move(layout);
                rows_ = std::make_unique<CUpsampledRowEmitter>(key, *tables_);
            } else {
                tables_ = cache_->Get(key);
            }
        }
    } else if (rows_) {
        auto ready = cache_->Find(key);
        // Asked for again when the cache let them go before they were taken; built here when
        // no worker can.
        if (!ready && !cache_->Prebuild(key))
            ready = cache_->Get(key);
        if (ready) {
            rows_.reset();
            tables_ = std::move(ready);
        }
    }
    return tables_->valid;
}

#if defined(TORVIK_HAVE_AVX2_DRAW)
template <typename Painter>
void CUpsampledConverter::DrawPixels(const Painter& paint, bool invert, Image8& image) {
    if (!rows_) {
        const UpsampledTables& t = *tables_;
        paint.Runs(t.runs.data(), t.runs.data() + t.runs.size(), t.wholeAddress.data(), t.wholeWeights.data(),
                   invert, image);
        drawnPixels_ = t.drawn;
        return;
    }
    // A row's pixels, eight more written past them and sixteen read.
    rowAddress_.resize(kImageSize + 8 + kWholePad);
    rowWeights_.resize(kImageSize + 8 + kWholePad);
    size_t drawn = 0;
    rows_->Restart();
    for (;;) {
        rowRuns_.clear();
        UpsampledPixelWriter out{nullptr, rowAddress_.data(), rowWeights_.data()};
        if (!rows_->Next(out, rowRuns_))
            break;
        std::fill_n(out.address, kWholePad, 0u);  // sample 0
        std::fill_n(out.weights, kWholePad, 0u);
        paint.Runs(rowRuns_.data(), rowRuns_.data() + rowRuns_.size(), rowAddress_.data(), rowWeights_.data(),
                   invert, image);
        drawn += static_cast<size_t>(out.address - rowAddress_.data());
    }
    drawnPixels_ = drawn;
    ++framesWithoutTables_;
}
#endif

int CUpsampledConverter::WholeStride() const {
    return tables_ && tables_->valid ? tables_->wholeStride : 0;
}

void CUpsampledConverter::DrawWhole(const uint8_t* samples, const GammaTable& gamma, bool invert,
                                    Image8& image) {
#if defined(TORVIK_HAVE_AVX2_DRAW)
    if (WholeStride() == 0)
        return;
    WholePaint paint{samples, tables_->wholeStride, gamma.data(), gamma == IdentityGammaTable()};
    DrawPixels(paint, invert, image);
#else
    (void)samples, (void)gamma, (void)invert, (void)image;
#endif
}

void CUpsampledConverter::DrawSteps(const uint8_t* samples, const ToneSteps& steps, const GammaTable& gamma,
                                    bool invert, Image8& image) {
#if defined(TORVIK_HAVE_AVX2_DRAW)
    if (WholeStride() == 0)
        return;
    const int stride = tables_->wholeStride;
    open_.clear();
    StepsPaint paint{samples, stride, steps.factor, steps.last, gamma.data(), gamma == IdentityGammaTable(),
                     open_};
    DrawPixels(paint, invert, image);
    const int lines = key_.lines;
    auto sample = [&](int line, int s) {
        return line < lines ? steps.value[samples[static_cast<size_t>(s) * stride + line]] : 0.0;
    };
    PaintOpen(open_, gamma, [&](uint32_t a, uint32_t w) { return WholeFormValue(sample, stride, a, w); });
#else
    (void)samples, (void)steps, (void)gamma, (void)invert, (void)image;
#endif
}

uint8_t* CUpsampledConverter::FixedPlanes() {
    if (WholeStride() == 0)
        return nullptr;
    const size_t plane = static_cast<size_t>(key_.samples) * static_cast<size_t>(tables_->wholeStride);
    if (fixedLines_ != key_.lines || fixed_.size() != 2 * plane) {
        fixed_.assign(2 * plane, 0);  // the zero line and the padding stay 0
        fixedLines_ = key_.lines;
    }
    return fixed_.data();
}

void CUpsampledConverter::DrawFixed(const ExactSample& exact, const GammaTable& gamma, bool invert,
                                    Image8& image) {
#if defined(TORVIK_HAVE_AVX2_DRAW)
    if (WholeStride() == 0 || fixed_.empty())
        return;
    const int stride = tables_->wholeStride;
    const uint8_t* hi = fixed_.data();
    open_.clear();
    FixedPaint paint{hi, hi + fixed_.size() / 2, stride, gamma.data(), gamma == IdentityGammaTable(), open_};
    DrawPixels(paint, invert, image);
    const int lines = key_.lines;
    auto sample = [&](int line, int s) { return line < lines ? exact(line, s) : 0.0; };
    PaintOpen(open_, gamma, [&](uint32_t a, uint32_t w) { return WholeFormValue(sample, stride, a, w); });
#else
    (void)exact, (void)gamma, (void)invert, (void)image;
#endif
}

void CUpsampledConverter::Draw(const double* work, const GammaTable& gamma, bool invert, Image8& image) {
    if (!tables_ || !tables_->valid)
        return;
    const UpsampledTables& t = *tables_;
#if defined(TORVIK_HAVE_AVX2_DRAW)
    if (uint8_t* hi = FixedPlanes()) {
        // The samples as 8.8 fixed point: integer arithmetic decides almost every pixel.
        const int stride = t.wholeStride;
        const int lines = key_.lines;
        const int samples = key_.samples;
        uint8_t* lo = hi + fixed_.size() / 2;
        QuantizeSamples(work, lines, samples, hi, lo, stride);
        open_.clear();
        FixedPaint paint{hi, lo, stride, gamma.data(), gamma == IdentityGammaTable(), open_};
        DrawPixels(paint, invert, image);
        auto sample = [&](int line, int s) {
            return line < lines ? work[static_cast<size_t>(line) * samples + s] : 0.0;
        };
        PaintOpen(open_, gamma, [&](uint32_t a, uint32_t w) { return WholeFormValue(sample, stride, a, w); });
        return;
    }
    if (HaveAvx2()) {
        DrawRunsAvx2(work, t, gamma, invert, image, lineStarts_);
        drawnPixels_ = t.drawn;
        return;
    }
#endif
    const TableView view{t.rows.data(), t.weights.data()};
    DrawRuns(t, gamma, invert, image, [&](const Tap& tap) { return PixelValue(work, view, tap); });
    drawnPixels_ = t.drawn;
}
