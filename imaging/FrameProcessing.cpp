#include "imaging/FrameProcessing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/CpuFeatures.h"
#include "imaging/Transpose16.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

struct Blender {
    bool blend;
    double w;
    double w1;
    // A raw value blended with the same value of the previous frame.
    double operator()(double r, double p) const { return blend ? (p * w + r) / w1 : r; }
};

// STC, gain and contrast on one processed sample.
struct ToneMap {
    const int* stc;
    int stcLast;
    double gainOffset;
    double contrastFactor;
    double operator()(double v, int s) const {
        if (v == 0.0)
            return v;
        if (stc)
            v += stc[std::min(s, stcLast)];
        v += gainOffset;
        v *= contrastFactor;
        return v < 0.0 ? 0.0 : (v > 255.0 ? 255.0 : v);
    }
};

// The common case, no averaging: blend, STC, gain and contrast two samples at a time. The
// operations and their order are those of the scalar code, so the values are the same.
// Returns the first sample it did not do.
int ToneMapPlainLine(const int* r, const int* p, const Blender& mix, const ToneMap& tone, int first,
                     int samples, double* out) {
    int s = first;
#if defined(__SSE2__)
    // Only with a curve covering the whole line (its index then needs no clamp).
    if (tone.stc && tone.stcLast < samples - 1)
        return s;
    const bool blend = mix.blend && mix.w != 0.0;  // with weight 0 the blend is the raw value exactly
    const __m128d w = _mm_set1_pd(mix.w);
    const __m128d w1 = _mm_set1_pd(mix.w1);
    const __m128d offset = _mm_set1_pd(tone.gainOffset);
    const __m128d factor = _mm_set1_pd(tone.contrastFactor);
    const __m128d zero = _mm_setzero_pd();
    const __m128d top = _mm_set1_pd(255.0);
    for (; s + 2 <= samples; s += 2) {
        __m128d v = _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + s)));
        if (blend) {
            const __m128d q = _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + s)));
            v = _mm_div_pd(_mm_add_pd(_mm_mul_pd(q, w), v), w1);
        }
        __m128d t = v;
        if (tone.stc) {
            t = _mm_add_pd(t,
                           _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(tone.stc + s))));
        }
        t = _mm_mul_pd(_mm_add_pd(t, offset), factor);
        t = _mm_min_pd(_mm_max_pd(t, zero), top);
        // A sample of exactly 0 stays 0.
        _mm_storeu_pd(out + s, _mm_and_pd(_mm_cmpneq_pd(v, zero), t));
    }
#else
    (void)r, (void)p, (void)mix, (void)tone, (void)samples, (void)out;
#endif
    return s;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same, four samples at a time, when the CPU has AVX2 (checked at run time): lane by lane
// the very operations above, so the values are the same.
__attribute__((target("avx2"))) int ToneMapPlainLineAvx2(const int* r, const int* p, const Blender& mix,
                                                         const ToneMap& tone, int first, int samples,
                                                         double* out) {
    int s = first;
    if (tone.stc && tone.stcLast < samples - 1)
        return s;
    const bool blend = mix.blend && mix.w != 0.0;
    const __m256d w = _mm256_set1_pd(mix.w);
    const __m256d w1 = _mm256_set1_pd(mix.w1);
    const __m256d offset = _mm256_set1_pd(tone.gainOffset);
    const __m256d factor = _mm256_set1_pd(tone.contrastFactor);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d top = _mm256_set1_pd(255.0);
    for (; s + 4 <= samples; s += 4) {
        __m256d v = _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r + s)));
        if (blend) {
            const __m256d q = _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + s)));
            v = _mm256_div_pd(_mm256_add_pd(_mm256_mul_pd(q, w), v), w1);
        }
        __m256d t = v;
        if (tone.stc)
            t = _mm256_add_pd(
                t, _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tone.stc + s))));
        t = _mm256_mul_pd(_mm256_add_pd(t, offset), factor);
        t = _mm256_min_pd(_mm256_max_pd(t, zero), top);
        _mm256_storeu_pd(out + s, _mm256_and_pd(_mm256_cmp_pd(v, zero, _CMP_NEQ_UQ), t));
    }
    return s;
}
#endif

}  // namespace

void ProcessFrame(const ProcessingInput& in, const ImagingParams& params, double* const* work) {
    const int lines = in.lines;
    const int samples = in.samples;
    const int first = std::clamp(in.firstSample, 0, samples);
    const Blender mix{in.blend, params.smooth, params.smooth + 1.0};
    const ToneMap tone{in.stcSize > 0 ? in.stc : nullptr, in.stcSize - 1, params.GainOffset(),
                       params.ContrastFactor()};
    const int* const* raw = in.raw;
    const int* const* prev = in.previous;

    for (int l = 0; l < lines; ++l) {
        double* out = work[l];
        std::fill(out, out + first, 0.0);
        const int l0 = std::max(l - 1, 0);
        const int l2 = std::min(l + 1, lines - 1);
        const int* r = raw[l];
        const int* p = prev[l];

        if (!params.ave && !params.aveY) {
#if defined(__x86_64__) && defined(__GNUC__)
            int done = HaveAvx2() ? ToneMapPlainLineAvx2(r, p, mix, tone, first, samples, out) : first;
            done = ToneMapPlainLine(r, p, mix, tone, done, samples, out);
#else
            const int done = ToneMapPlainLine(r, p, mix, tone, first, samples, out);
#endif
            for (int s = done; s < samples; ++s)
                out[s] = tone(mix(r[s], p[s]), s);
        } else if (params.ave && !params.aveY) {
            for (int s = first; s < samples; ++s) {
                const double m = (r[s] + raw[l0][s] + raw[l2][s]) / 3.0;
                const double mp = (p[s] + prev[l0][s] + prev[l2][s]) / 3.0;
                out[s] = tone(mix(m, mp), s);
            }
        } else if (!params.ave && params.aveY) {
            for (int s = first; s < samples; ++s) {
                const int s0 = std::max(s - 1, first);
                const int s2 = std::min(s + 1, samples - 1);
                const double m = (r[s] + r[s0] + r[s2]) / 3.0;
                const double mp = (p[s] + p[s0] + p[s2]) / 3.0;
                out[s] = tone(mix(m, mp), s);
            }
        } else if (params.aveMode == 9) {
            for (int s = first; s < samples; ++s) {
                const int s0 = std::max(s - 1, first);
                const int s2 = std::min(s + 1, samples - 1);
                int sum = 0;
                int sumPrev = 0;
                for (const int li : {l0, l, l2}) {
                    sum += raw[li][s0] + raw[li][s] + raw[li][s2];
                    sumPrev += prev[li][s0] + prev[li][s] + prev[li][s2];
                }
                out[s] = tone(mix(sum / 9.0, sumPrev / 9.0), s);
            }
        } else {
            for (int s = first; s < samples; ++s) {
                double v = mix(r[s], p[s]);
                if (l < lines - 1 && s < samples - 1) {
                    v += mix(r[s + 1], p[s + 1]);
                    v += mix(raw[l + 1][s + 1], prev[l + 1][s + 1]);
                    v += mix(raw[l + 1][s], prev[l + 1][s]);
                    v *= 0.25;
                }
                out[s] = tone(v, s);
            }
        }
    }
}

namespace {

// Raw values are brought within +-2^26 first and the offsets per sample (STC and gain, or a
// large negative before the first sample) are kept within +-2^24, so the integer sums cannot
// overflow and still fall on the same side of 0..255 as the exact ones.
constexpr int32_t kRawBound = 1 << 26;
constexpr int32_t kOffsetBound = 1 << 24;
constexpr int32_t kBeforeFirst = -(1 << 28);

inline uint8_t WholeByte(int r, int32_t add, int cap) {
    if (r == 0)
        return 0;
    const int32_t v = std::clamp(r, -kRawBound, kRawBound) + add;
    return static_cast<uint8_t>(std::clamp(v, 0, cap));
}

#if defined(__x86_64__) && defined(__GNUC__)
// Sixteen samples of one line as bytes, in order.
__attribute__((target("avx2"))) inline __m128i SixteenWhole(const int* r, const int32_t* add, __m256i cap) {
    const __m256i lo = _mm256_set1_epi32(-kRawBound);
    const __m256i hi = _mm256_set1_epi32(kRawBound);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i r0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r));
    const __m256i r1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r + 8));
    __m256i v0 = _mm256_add_epi32(_mm256_min_epi32(_mm256_max_epi32(r0, lo), hi),
                                  _mm256_loadu_si256(reinterpret_cast<const __m256i*>(add)));
    __m256i v1 = _mm256_add_epi32(_mm256_min_epi32(_mm256_max_epi32(r1, lo), hi),
                                  _mm256_loadu_si256(reinterpret_cast<const __m256i*>(add + 8)));
    v0 = _mm256_min_epi32(_mm256_andnot_si256(_mm256_cmpeq_epi32(r0, zero), v0), cap);  // a raw 0 stays 0
    v1 = _mm256_min_epi32(_mm256_andnot_si256(_mm256_cmpeq_epi32(r1, zero), v1), cap);
    // Saturation to 16 bits, then to 0..255, is the clamp.
    const __m256i words = _mm256_packs_epi32(v0, v1);
    const __m256i bytes = _mm256_packus_epi16(words, words);
    return _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
}

__attribute__((target("avx2"))) void WholeTiles(const int* const* raw, const int32_t* add, int lines,
                                                int samples, uint8_t* out, int stride, int cap) {
    const __m256i capv = _mm256_set1_epi32(cap);
    int lb = 0;
    for (; lb + 16 <= lines; lb += 16) {
        int sb = 0;
        for (; sb + 16 <= samples; sb += 16) {
            __m128i rows[16];
            for (int m = 0; m < 16; ++m)
                rows[m] = SixteenWhole(raw[lb + m] + sb, add + sb, capv);
            Transpose16(rows);
            for (int i = 0; i < 16; ++i)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (sb + kBitReversed[i]) * stride + lb),
                                 rows[i]);
        }
        for (; sb < samples; ++sb) {
            for (int m = 0; m < 16; ++m)
                out[sb * stride + lb + m] = WholeByte(raw[lb + m][sb], add[sb], cap);
        }
    }
    for (; lb < lines; ++lb) {
        for (int s = 0; s < samples; ++s)
            out[s * stride + lb] = WholeByte(raw[lb][s], add[s], cap);
    }
}
#endif

}  // namespace

namespace {

// The gain and STC offset of each sample as a whole number (a large negative before the first
// sample); false when the settings leave samples that are not the raw value plus a whole
// number, or offsets too large for the integer sums.
bool WholeOffsets(const ProcessingInput& in, const ImagingParams& params, std::vector<int32_t>& add) {
    // With a blend weight of 0 the blend gives the raw value itself.
    if (params.ave || params.aveY || (in.blend && params.smooth != 0.0))
        return false;
    const double offset = params.GainOffset();
    if (!(std::abs(offset) <= kOffsetBound / 2) || offset != std::trunc(offset))
        return false;
    const int samples = in.samples;
    const int first = std::clamp(in.firstSample, 0, samples);
    const bool haveStc = in.stc && in.stcSize > 0;
    add.resize(static_cast<size_t>(samples));
    for (int s = 0; s < samples; ++s) {
        const int stc = haveStc ? in.stc[std::min(s, in.stcSize - 1)] : 0;
        if (std::abs(static_cast<int64_t>(stc)) > kOffsetBound / 2)
            return false;
        add[s] = s < first ? kBeforeFirst : stc + static_cast<int32_t>(offset);
    }
    return true;
}

}  // namespace

bool ProcessFrameWhole(const ProcessingInput& in, const ImagingParams& params, uint8_t* out, int stride,
                       std::vector<int32_t>& scratch) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (!HaveAvx2() || in.lines <= 0 || in.samples <= 0 || stride < in.lines)
        return false;
    // A whole number times exactly 1 is whole and exact.
    if (params.ContrastFactor() != 1.0 || !WholeOffsets(in, params, scratch))
        return false;
    WholeTiles(in.raw, scratch.data(), in.lines, in.samples, out, stride, 255);
    return true;
#else
    (void)in, (void)params, (void)out, (void)stride, (void)scratch;
    return false;
#endif
}

int ProcessFrameSteps(const ProcessingInput& in, const ImagingParams& params, uint8_t* out, int stride,
                      std::vector<int32_t>& scratch, ToneSteps& steps) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (!HaveAvx2() || in.lines <= 0 || in.samples <= 0 || stride < in.lines)
        return 0;
    const double factor = params.ContrastFactor();
    if (!(factor > 1.0 && factor < 2.0) || !WholeOffsets(in, params, scratch))
        return 0;
    // Step n is the value of the whole number n, as the tone map computes it; the last one
    // stands for every number whose product is clamped to 255.
    steps.factor = factor;
    steps.last = 0;
    for (int n = 0; n < 256; ++n) {
        const double v = n * factor;
        steps.value[n] = v > 255.0 ? 255.0 : v;
        steps.last = n;
        if (v > 255.0)
            break;
    }
    WholeTiles(in.raw, scratch.data(), in.lines, in.samples, out, stride, steps.last);
    return steps.last;
#else
    (void)in, (void)params, (void)out, (void)stride, (void)scratch, (void)steps;
    return 0;
#endif
}

double ProcessedSample(const ProcessingInput& in, const ImagingParams& params, int line, int sample) {
    if (sample < std::clamp(in.firstSample, 0, in.samples))
        return 0.0;
    const Blender mix{in.blend, params.smooth, params.smooth + 1.0};
    const ToneMap tone{in.stcSize > 0 ? in.stc : nullptr, in.stcSize - 1, params.GainOffset(),
                       params.ContrastFactor()};
    return tone(mix(in.raw[line][sample], in.previous[line][sample]), sample);
}

#if defined(__x86_64__) && defined(__GNUC__)
namespace {

struct FixedTone {
    bool blend;
    bool stc;
    __m256d w, w1, offset, factor, zero, top, scale;
};

// Four samples as ToneMapPlainLineAvx2 computes them (the same operations in the same
// order), then x 256 and floored.
__attribute__((target("avx2"))) inline __m128i FourFixed(const int* r, const int* p, const int* stc,
                                                         const FixedTone& c) {
    __m256d v = _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r)));
    if (c.blend) {
        const __m256d q = _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        v = _mm256_div_pd(_mm256_add_pd(_mm256_mul_pd(q, c.w), v), c.w1);
    }
    __m256d t = v;
    if (c.stc)
        t = _mm256_add_pd(t, _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(stc))));
    t = _mm256_mul_pd(_mm256_add_pd(t, c.offset), c.factor);
    t = _mm256_min_pd(_mm256_max_pd(t, c.zero), c.top);
    t = _mm256_and_pd(_mm256_cmp_pd(v, c.zero, _CMP_NEQ_UQ), t);
    return _mm256_cvttpd_epi32(_mm256_mul_pd(t, c.scale));
}

// Sixteen samples of one line as whole parts (low half) and 256ths (high half).
__attribute__((target("avx2"))) inline __m256i SixteenFixed(const int* r, const int* p, const int* stc,
                                                            const FixedTone& c) {
    const __m256i q0 = _mm256_setr_m128i(FourFixed(r, p, stc, c), FourFixed(r + 4, p + 4, stc + 4, c));
    const __m256i q1 =
        _mm256_setr_m128i(FourFixed(r + 8, p + 8, stc + 8, c), FourFixed(r + 12, p + 12, stc + 12, c));
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i h = _mm256_packus_epi32(_mm256_srli_epi32(q0, 8), _mm256_srli_epi32(q1, 8));
    const __m256i l = _mm256_packus_epi32(_mm256_and_si256(q0, byte), _mm256_and_si256(q1, byte));
    return _mm256_permutevar8x32_epi32(_mm256_packus_epi16(h, l), _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

__attribute__((target("avx2"))) void FixedTiles(const ProcessingInput& in, const ImagingParams& params,
                                                uint8_t* hi, uint8_t* lo, int stride) {
    FixedTone c;
    c.blend = in.blend && params.smooth != 0.0;  // with weight 0 the blend is the raw value exactly
    c.stc = in.stc && in.stcSize > 0;
    c.w = _mm256_set1_pd(params.smooth);
    c.w1 = _mm256_set1_pd(params.smooth + 1.0);
    c.offset = _mm256_set1_pd(params.GainOffset());
    c.factor = _mm256_set1_pd(params.ContrastFactor());
    c.zero = _mm256_setzero_pd();
    c.top = _mm256_set1_pd(255.0);
    c.scale = _mm256_set1_pd(256.0);
    const int lines = in.lines;
    const int samples = in.samples;
    const int first = std::clamp(in.firstSample, 0, samples);
    static const int kNoStc[16] = {};
    auto one = [&](int l, int s) {
        const int q = static_cast<int>(ProcessedSample(in, params, l, s) * 256.0);
        hi[static_cast<size_t>(s) * stride + l] = static_cast<uint8_t>(q >> 8);
        lo[static_cast<size_t>(s) * stride + l] = static_cast<uint8_t>(q);
    };
    int lb = 0;
    for (; lb + 16 <= lines; lb += 16) {
        int sb = 0;
        for (; sb + 16 <= samples; sb += 16) {
            if (sb < first) {  // the tile holds samples before the first: they are 0
                for (int m = 0; m < 16; ++m) {
                    for (int s = sb; s < sb + 16; ++s)
                        one(lb + m, s);
                }
                continue;
            }
            const int* stc = c.stc ? in.stc + sb : kNoStc;
            __m128i rowsHi[16];
            __m128i rowsLo[16];
            for (int m = 0; m < 16; ++m) {
                const __m256i both = SixteenFixed(in.raw[lb + m] + sb, in.previous[lb + m] + sb, stc, c);
                rowsHi[m] = _mm256_castsi256_si128(both);
                rowsLo[m] = _mm256_extracti128_si256(both, 1);
            }
            StoreTransposedPlanes(rowsHi, rowsLo, hi, lo, stride, sb, lb);
        }
        for (; sb < samples; ++sb) {
            for (int m = 0; m < 16; ++m)
                one(lb + m, sb);
        }
    }
    for (; lb < lines; ++lb) {
        for (int s = 0; s < samples; ++s)
            one(lb, s);
    }
}

}  // namespace
#endif

bool ProcessFrameFixed(const ProcessingInput& in, const ImagingParams& params, uint8_t* hi, uint8_t* lo,
                       int stride) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (!HaveAvx2() || in.lines <= 0 || in.samples <= 0 || stride < in.lines || params.ave || params.aveY)
        return false;
    if (in.stc && in.stcSize > 0 && in.stcSize < in.samples)
        return false;  // the curve's index would need its clamp
    FixedTiles(in, params, hi, lo, stride);
    return true;
#else
    (void)in, (void)params, (void)hi, (void)lo, (void)stride;
    return false;
#endif
}
