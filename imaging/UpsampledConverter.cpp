#include "imaging/UpsampledConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "imaging/CpuFeatures.h"
#include "imaging/Transpose16.h"
#include "imaging/UpsampledCells.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

constexpr size_t kWholePad = 16;

// The whole-number form of the taps (see UpsampledTables): per upsampled row its first line
// and weight in 8ths. Empty when a row does not fit it.
struct WholeRows {
    int stride = 0;
    std::vector<int> first;
    std::vector<int> eighths;
    std::vector<int32_t> packed;  // first | eighths << 16, read eight at a time
};

WholeRows PrepareWholeForm(const UpsampledTables& t, int samples, int lines) {
    WholeRows w;
    const int stride = (lines + 4 + 15) / 16 * 16;  // lines L .. L + 3 exist for L up to the zero line
    if (static_cast<int64_t>(samples) * stride >= (int64_t{1} << 24))
        return w;
    const int toEighths = 8 / t.k;
    w.first.resize(static_cast<size_t>(samples));
    w.eighths.resize(static_cast<size_t>(samples));
    for (int r = 0; r < samples; ++r) {
        const UpsampledTables::UpRow& row = t.rows[r];
        const int q = static_cast<int>(row.q);
        // Row r = line L + (line L + 1 - line L) x q / k; with q = 0 the second line has no weight.
        if (row.offsetA % samples != 0 || (q != 0 && row.offsetB != row.offsetA + samples))
            return WholeRows{};
        w.first[r] = row.offsetA / samples;
        w.eighths[r] = q * toEighths;
    }
    if (lines > 0xFFFF)
        return WholeRows{};
    w.packed.resize(static_cast<size_t>(samples));
    for (int r = 0; r < samples; ++r)
        w.packed[r] = w.first[r] | w.eighths[r] << 16;
    w.stride = stride;
    return w;
}

// Where a row's taps go: the taps, and their whole-number form while it fits.
struct TapWriter {
    UpsampledTables::Tap* tap;
    uint32_t* address;
    uint32_t* weights;
    bool wholeFits;
};

// One drawn pixel.
inline void EmitOne(const UpsampledCellRow& c, const UpsampledCellRow& below, int x, const WholeRows& whole,
                    TapWriter& out) {
    const UpsampledTables::Tap tap{
        static_cast<uint16_t>(c.LineWhole()[x]), static_cast<uint16_t>(c.sampleWhole[x]),
        static_cast<uint8_t>(c.LineFrac()[x]),   static_cast<uint8_t>(below.LineFrac()[x]),
        static_cast<uint8_t>(c.sampleFrac[x]),   0};
    *out.tap++ = tap;
    if (out.wholeFits) {
        const int d = whole.first[tap.i + 1] - whole.first[tap.i];
        out.wholeFits = d == 0 || d == 1;
        *out.address++ = static_cast<uint32_t>(tap.j * whole.stride + whole.first[tap.i]) |
                         static_cast<uint32_t>(tap.fj) << 24 | static_cast<uint32_t>(d) << 31;
        *out.weights++ = static_cast<uint32_t>(tap.fi) | static_cast<uint32_t>(whole.eighths[tap.i]) << 8 |
                         static_cast<uint32_t>(tap.fiNext) << 16 |
                         static_cast<uint32_t>(whole.eighths[tap.i + 1]) << 24;
    }
}

inline bool Drawn(const UpsampledCellRow& c, int x, int samples) {
    return static_cast<unsigned>(c.LineWhole()[x]) <= static_cast<unsigned>(samples - 2) &&
           static_cast<unsigned>(c.sampleWhole[x]) <= static_cast<unsigned>(samples - 2);
}

#if defined(__x86_64__) && defined(__GNUC__)
// For each of the 256 masks of eight lanes, the lanes that are set, first.
const std::array<std::array<int, 8>, 256>& CompressOrder() {
    static const std::array<std::array<int, 8>, 256> order = [] {
        std::array<std::array<int, 8>, 256> o{};
        for (int mask = 0; mask < 256; ++mask) {
            int n = 0;
            for (int lane = 0; lane < 8; ++lane) {
                if (mask >> lane & 1)
                    o[mask][n++] = lane;
            }
            for (int lane = 0; n < 8; ++lane)
                o[mask][n++] = lane;
        }
        return o;
    }();
    return order;
}

// Eight pixels at a time: the drawn ones' taps and whole-number form written one after
// another (eight written each time, the pointers moved by the drawn count).
__attribute__((target("avx2"))) void EmitRowAvx2(const UpsampledCellRow& c, const UpsampledCellRow& below,
                                                 int samples, const WholeRows& whole, const int32_t* packed,
                                                 TapWriter& out, uint64_t* drawnBits) {
    const auto& order = CompressOrder();
    const __m256i limit = _mm256_set1_epi32(samples - 2);
    const __m256i stride = _mm256_set1_epi32(whole.stride);
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    bool fits = out.wholeFits;
    for (int x = 0; x < kImageSize; x += 8) {
        const __m256i lw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.LineWhole() + x));
        const __m256i sw = _mm256_load_si256(reinterpret_cast<const __m256i*>(c.sampleWhole.data() + x));
        const __m256i drawn = _mm256_and_si256(_mm256_cmpeq_epi32(_mm256_max_epu32(lw, limit), limit),
                                               _mm256_cmpeq_epi32(_mm256_max_epu32(sw, limit), limit));
        const int mask = _mm256_movemask_ps(_mm256_castsi256_ps(drawn));
        if (mask == 0)
            continue;
        drawnBits[x / 64] |= static_cast<uint64_t>(mask) << (x % 64);
        const __m256i lf = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.LineFrac() + x));
        const __m256i sf = _mm256_load_si256(reinterpret_cast<const __m256i*>(c.sampleFrac.data() + x));
        const __m256i fn = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(below.LineFrac() + x));
        const __m256i pick = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(order[mask].data()));
        const int count = __builtin_popcount(static_cast<unsigned>(mask));
        // Taps: i | j << 16, then fi | fiNext << 8 | fj << 16, interleaved.
        const __m256i tapLo =
            _mm256_permutevar8x32_epi32(_mm256_or_si256(lw, _mm256_slli_epi32(sw, 16)), pick);
        const __m256i tapHi = _mm256_permutevar8x32_epi32(
            _mm256_or_si256(_mm256_or_si256(lf, _mm256_slli_epi32(fn, 8)), _mm256_slli_epi32(sf, 16)), pick);
        const __m256i t0 = _mm256_unpacklo_epi32(tapLo, tapHi);
        const __m256i t1 = _mm256_unpackhi_epi32(tapLo, tapHi);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.tap), _mm256_permute2x128_si256(t0, t1, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.tap + 4), _mm256_permute2x128_si256(t0, t1, 0x31));
        out.tap += count;
        if (fits) {
            // Drawn lanes have 0 <= i <= samples - 2; the others read row 0.
            const __m256i i = _mm256_and_si256(lw, drawn);
            const __m256i here = _mm256_i32gather_epi32(packed, i, 4);
            const __m256i next = _mm256_i32gather_epi32(packed + 1, i, 4);
            const __m256i firstHere = _mm256_and_si256(here, low16);
            const __m256i d = _mm256_sub_epi32(_mm256_and_si256(next, low16), firstHere);
            const __m256i bad = _mm256_and_si256(
                drawn, _mm256_andnot_si256(_mm256_cmpeq_epi32(d, _mm256_setzero_si256()),
                                           _mm256_xor_si256(_mm256_cmpeq_epi32(d, _mm256_set1_epi32(1)),
                                                            _mm256_set1_epi32(-1))));
            fits = _mm256_testz_si256(bad, bad);
            const __m256i address =
                _mm256_or_si256(_mm256_or_si256(_mm256_add_epi32(_mm256_mullo_epi32(sw, stride), firstHere),
                                                _mm256_slli_epi32(sf, 24)),
                                _mm256_slli_epi32(d, 31));
            const __m256i weights =
                _mm256_or_si256(_mm256_or_si256(lf, _mm256_slli_epi32(_mm256_srli_epi32(here, 16), 8)),
                                _mm256_or_si256(_mm256_slli_epi32(fn, 16),
                                                _mm256_slli_epi32(_mm256_srli_epi32(next, 16), 24)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.address),
                                _mm256_permutevar8x32_epi32(address, pick));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.weights),
                                _mm256_permutevar8x32_epi32(weights, pick));
            out.address += count;
            out.weights += count;
        }
    }
    out.wholeFits = fits;
}
#endif

// The runs of set bits of a row of pixels.
void AppendRuns(const uint64_t* bits, int displayRow, std::vector<UpsampledTables::Run>& runs) {
    constexpr int kWords = (kImageSize + 63) / 64;
    auto nextBit = [&](int from, bool set) {
        for (int w = from / 64; w < kWords; ++w) {
            uint64_t word = set ? bits[w] : ~bits[w];
            if (w == from / 64)
                word &= ~uint64_t{0} << (from % 64);
            if (word != 0)
                return std::min(w * 64 + __builtin_ctzll(word), kImageSize);
        }
        return kImageSize;
    };
    for (int x = nextBit(0, true); x < kImageSize;) {
        const int end = nextBit(x, false);
        runs.push_back(
            {static_cast<uint16_t>(displayRow), static_cast<uint16_t>(x), static_cast<uint32_t>(end - x)});
        x = end < kImageSize ? nextBit(end, true) : kImageSize;
    }
}

// The drawn pixels of a row: their taps in order, and the row's drawn pixels as bits.
void EmitRow(const UpsampledCellRow& c, const UpsampledCellRow& below, int samples, const WholeRows& whole,
             TapWriter& out, uint64_t* drawnBits) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (HaveAvx2() && (!out.wholeFits || !whole.packed.empty())) {
        EmitRowAvx2(c, below, samples, whole, whole.packed.data(), out, drawnBits);
        return;
    }
#endif
    for (int x = 0; x < kImageSize; ++x) {
        if (Drawn(c, x, samples)) {
            drawnBits[x / 64] |= uint64_t{1} << (x % 64);
            EmitOne(c, below, x, whole, out);
        }
    }
}

}  // namespace

UpsampledKey MakeUpsampledKey(const ScanGeometry& geometry, const DepthGeometry& depth, int samples,
                              int lines) {
    return UpsampledKey{geometry.probeType,
                        samples,
                        lines,
                        geometry.firstSample,
                        geometry.spacingFlag,
                        geometry.sampleSpacing,
                        geometry.fieldOfView,
                        depth};
}

UpsampledCellGeometry CellGeometryOf(const UpsampledKey& key) {
    UpsampledCellGeometry cells;
    const DepthGeometry& depth = key.depth;
    cells.convex = key.probeType == ProbeTypeConvex;
    cells.samples = key.samples;
    cells.fieldOfView = key.fieldOfView;
    const double ppm = depth.pixelsPerMm;
    cells.pixelsPerSample = key.spacingFlag ? key.sampleSpacing * ppm : depth.depth * ppm / key.samples;
    cells.topOffset = depth.topOffset;
    cells.linearWidthPx = depth.linearWidthPx;
    cells.leftMargin = depth.leftMargin;
    return cells;
}

std::shared_ptr<const UpsampledTables> BuildUpsampledTables(const UpsampledKey& key) {
    using UpRow = UpsampledTables::UpRow;
    using Tap = UpsampledTables::Tap;
    auto built = std::make_shared<UpsampledTables>();
    UpsampledTables& t = *built;
    const int samples = key.samples;
    const int lines = key.lines;
    const DepthGeometry& depth = key.depth;
    t.rows.assign(1, UpRow{0, 0, 0.0});
    t.k = lines > 0 ? samples / lines : 0;
    const bool convex = key.probeType == ProbeTypeConvex;
    if ((t.k != 4 && t.k != 8) || samples > 65535 || !(convex || key.probeType == ProbeTypeLinear))
        return built;
    const int k = t.k;

    // Upsampled row r: line l centred on row l x k + k/2; the first and last k/2 rows repeat
    // the end lines; rows past lines x k (when samples is larger) read the zero line behind
    // the last line.
    const int half = k / 2;
    const int upRows = lines * k;
    auto at = [samples](int line) { return line * samples; };
    t.rows.resize(static_cast<size_t>(samples));
    for (int r = 0; r < samples; ++r) {
        if (r < half) {
            t.rows[r] = {at(0), at(0), 0.0};
        } else if (r < upRows - half) {
            const int l = (r - half) / k;
            t.rows[r] = {at(l), at(l + 1), static_cast<double>((r - half) % k)};
        } else if (r < upRows) {
            t.rows[r] = {at(lines - 1), at(lines - 1), 0.0};
        } else {
            t.rows[r] = {at(lines), at(lines), 0.0};
        }
    }

    t.weights.resize(static_cast<size_t>(samples));
    for (int r = 0; r < samples; ++r) {
        const double w0 = t.rows[r].q / k;
        const double w1 = r + 1 < samples ? t.rows[r + 1].q / k : 0.0;
        t.weights[r] = {{w0, w0, w1, w1}};
    }
    t.quads.resize(static_cast<size_t>(samples));
    for (int r = 0; r < samples; ++r) {
        const UpRow& next = t.rows[std::min(r + 1, samples - 1)];
        t.quads[r] = {{t.rows[r].offsetA, t.rows[r].offsetB, next.offsetA, next.offsetB}};
    }

    const CUpsampledCellRows positions(CellGeometryOf(key));

    WholeRows whole = PrepareWholeForm(t, samples, lines);
    bool wholeFits = whole.stride > 0;

    // Rows y of the apex coordinates with y < image bottom; row y shows on display row
    // y - image top - 1. The line fraction for sample j + 1 comes from the row below (the
    // last row uses row trunc(image bottom - 1)).
    const int yEnd = std::clamp(TruncToInt(std::ceil(depth.imageBottom)), 0, kCacheRows);
    const int yStart = std::max(0, depth.imageTop + 1);
    const int yLastAlt = TruncToInt(depth.imageBottom - 1.0);
    auto rows = std::make_unique<UpsampledCellRow[]>(2);
    UpsampledCellRow* current = &rows[0];
    UpsampledCellRow* below = &rows[1];
    // Sized for every pixel first (and a row's worth more for whole vectors written past the
    // end) and cut to the drawn ones at the end.
    const size_t most = static_cast<size_t>(kImageSize) * static_cast<size_t>(std::max(yEnd - yStart, 0));
    t.taps.resize(most + kWholePad);
    t.wholeAddress.resize(wholeFits ? most + kWholePad : 0);
    t.wholeWeights.resize(wholeFits ? most + kWholePad : 0);
    TapWriter out{t.taps.data(), t.wholeAddress.data(), t.wholeWeights.data(), wholeFits};
    if (yStart < yEnd)
        positions.Fill(yStart, *current);
    for (int y = yStart; y < yEnd; ++y) {
        // The last row's neighbour lies above it: all its pixels as the formulas give them.
        if (y + 1 < yEnd) {
            positions.Fill(y + 1, *below);
        } else {
            positions.FillPlain(yLastAlt, *below);
        }
        const int displayRow = y - depth.imageTop - 1;
        if (displayRow >= 0 && displayRow < kImageSize) {
            uint64_t drawnBits[(kImageSize + 63) / 64] = {};
            EmitRow(*current, *below, samples, whole, out, drawnBits);
            // The row's runs of drawn pixels.
            AppendRuns(drawnBits, displayRow, t.runs);
        }
        std::swap(current, below);
    }
    wholeFits = out.wholeFits;
    Tap* tapOut = out.tap;
    t.valid = true;
    const size_t drawn = static_cast<size_t>(tapOut - t.taps.data());
    t.taps.resize(drawn);
    if (wholeFits) {
        // Sixteen taps more, reading sample 0: a run's last pixels are drawn sixteen at a time too.
        t.wholeAddress.resize(drawn + kWholePad);
        t.wholeWeights.resize(drawn + kWholePad);
        std::fill(t.wholeAddress.begin() + static_cast<ptrdiff_t>(drawn), t.wholeAddress.end(), 0u);
        std::fill(t.wholeWeights.begin() + static_cast<ptrdiff_t>(drawn), t.wholeWeights.end(), 0u);
        t.wholeStride = whole.stride;
    } else {
        t.wholeAddress = {};
        t.wholeWeights = {};
    }
    return built;
}

// ---------------------------------------------------------------- drawing

CUpsampledConverter::CUpsampledConverter(std::shared_ptr<CUpsampledTableCache> cache)
    : cache_(std::move(cache)) {}

bool CUpsampledConverter::Prepare(const ScanGeometry& geometry, const DepthGeometry& depth, int samples,
                                  int lines) {
    const UpsampledKey key = MakeUpsampledKey(geometry, depth, samples, lines);
    if (!tables_ || !(key_ == key)) {
        key_ = key;
        tables_ = cache_ ? cache_->Get(key) : BuildUpsampledTables(key);
    }
    return tables_->valid;
}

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
// and b of upsampled rows i (a0, b0) and i + 1 (a1, b1).
inline int PixelOf(const double* a0, const double* b0, const double* a1, const double* b1, const double* w,
                   const Tap& tap, const double* frac) {
#if defined(__SSE2__)
    // Lanes: sample j and sample j + 1 of upsampled rows i and i + 1.
    const __m128d u0 = _mm_add_pd(_mm_loadu_pd(a0),
                                  _mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(b0), _mm_loadu_pd(a0)), _mm_load_pd(w)));
    const __m128d u1 = _mm_add_pd(
        _mm_loadu_pd(a1), _mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(b1), _mm_loadu_pd(a1)), _mm_load_pd(w + 2)));
    const __m128d f = _mm_set_pd(frac[tap.fiNext], frac[tap.fi]);
    const __m128d a = _mm_add_pd(u0, _mm_mul_pd(f, _mm_sub_pd(u1, u0)));  // [a, b]
    const __m128d b = _mm_unpackhi_pd(a, a);
    // v = a + fj (b - a), clamped to 0..255 without branches.
    __m128d v = _mm_add_sd(a, _mm_mul_sd(_mm_set_sd(frac[tap.fj]), _mm_sub_sd(b, a)));
    v = _mm_min_sd(_mm_max_sd(v, _mm_setzero_pd()), _mm_set_sd(255.0));
    return _mm_cvttsd_si32(v);
#else
    auto up = [](const double* va, const double* vb, double weight, int s) {
        return va[s] + (vb[s] - va[s]) * weight;
    };
    const double u00 = up(a0, b0, w[0], 0), u01 = up(a0, b0, w[0], 1), u10 = up(a1, b1, w[2], 0),
                 u11 = up(a1, b1, w[2], 1);
    const double a = u00 + frac[tap.fi] * (u10 - u00);
    const double b = u01 + frac[tap.fiNext] * (u11 - u01);
    double v = a + frac[tap.fj] * (b - a);
    v = v < 0.0 ? 0.0 : (v > 255.0 ? 255.0 : v);
    return static_cast<int>(v);
#endif
}

inline int PixelValue(const double* work, TableView t, const Tap& tap, const double* frac) {
    const UpsampledTables::UpRow& r0 = t.rows[tap.i];
    const UpsampledTables::UpRow& r1 = t.rows[tap.i + 1];
    const int j = tap.j;
    return PixelOf(work + r0.offsetA + j, work + r0.offsetB + j, work + r1.offsetA + j, work + r1.offsetB + j,
                   t.weights[tap.i].w, tap, frac);
}

// The same from samples given one by one (line, sample) by `exact`; a line's offset in the
// work block is line x samples.
template <typename Exact>
int PixelValueOf(const Exact& exact, int samples, TableView t, const Tap& tap, const double* frac) {
    const UpsampledTables::UpRow& r0 = t.rows[tap.i];
    const UpsampledTables::UpRow& r1 = t.rows[tap.i + 1];
    const int j = tap.j;
    double v[4][2];
    const int32_t offsets[4] = {r0.offsetA, r0.offsetB, r1.offsetA, r1.offsetB};
    for (int k = 0; k < 4; ++k) {
        v[k][0] = exact(offsets[k] / samples, j);
        v[k][1] = exact(offsets[k] / samples, j + 1);
    }
    return PixelOf(v[0], v[1], v[2], v[3], t.weights[tap.i].w, tap, frac);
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
                                                    const double* work, TableView view, const double* frac,
                                                    const uint8_t* g, bool identity, const Tap* tap,
                                                    const Tap* end, uint8_t* out) {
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
        values[n] = static_cast<uint8_t>(PixelValue(work, view, tap[n], frac));
    WriteRun<Step>(values, count, g, identity, out);
}

__attribute__((target("avx2"))) void DrawRunsAvx2(const double* work, const UpsampledTables& t,
                                                  const GammaTable& gamma, bool invert, Image8& image,
                                                  const double* frac, std::vector<LineStarts>& starts) {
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
            RunAvx2<1>(s, weights, work, view, frac, g, identity, tap, end, dst + run.x0);
        } else if (run.x0 == 0) {
            // Column x goes to 480 - x; source column 0 has no place.
            RunAvx2<-1>(s, weights, work, view, frac, g, identity, tap + 1, end, dst + kImageSize - 1);
        } else {
            RunAvx2<-1>(s, weights, work, view, frac, g, identity, tap, end, dst + (kImageSize - run.x0));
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

template <int Step>
__attribute__((target("avx2"))) inline void RunWhole(const uint8_t* samples, int stride,
                                                     const uint32_t* address, const uint32_t* weights,
                                                     int count, const uint8_t* g, bool identity,
                                                     uint8_t* out) {
    alignas(32) uint8_t values[kImageSize + 16];
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int n = 0;
    for (; n + 16 <= count; n += 16) {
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

__attribute__((target("avx2"))) void DrawRunsWhole(const uint8_t* samples, const UpsampledTables& t,
                                                   const GammaTable& gamma, bool invert, Image8& image) {
    const int stride = t.wholeStride;
    const uint8_t* g = gamma.data();
    const bool identity = gamma == IdentityGammaTable();
    const uint32_t* address = t.wholeAddress.data();
    const uint32_t* weights = t.wholeWeights.data();
    size_t n = 0;
    for (const Run& run : t.runs) {
        uint8_t* dst = image.Row(run.row);
        const int count = static_cast<int>(run.count);
        if (!invert) {
            RunWhole<1>(samples, stride, address + n, weights + n, count, g, identity, dst + run.x0);
        } else if (run.x0 == 0) {
            // Column x goes to 480 - x; source column 0 has no place.
            RunWhole<-1>(samples, stride, address + n + 1, weights + n + 1, count - 1, g, identity,
                         dst + kImageSize - 1);
        } else {
            RunWhole<-1>(samples, stride, address + n, weights + n, count, g, identity,
                         dst + (kImageSize - run.x0));
        }
        n += run.count;
    }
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

template <int Step>
__attribute__((target("avx2"))) inline void RunSteps(const uint8_t* plane, int stride,
                                                     const uint32_t* address, const uint32_t* weights,
                                                     __m256 factor, __m256i last, __m256i allLast,
                                                     const Tap* tap, int count, const uint8_t* g,
                                                     bool identity, uint8_t* out,
                                                     std::vector<UpsampledOpenPixel>& open) {
    if (count <= 0)
        return;
    alignas(32) uint8_t values[kImageSize + 16];
    uint16_t unsure[kImageSize / 16 + 1];
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int any = 0;
    // Past the run, the lanes read the next run's taps (or the padding): their values are not
    // written and their doubts not counted.
    for (int n = 0; n < count; n += 16) {
        int unsure0 = 0;
        int unsure1 = 0;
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
    if (any != 0) {
        for (int block = 0; block * 16 < count; ++block) {
            for (unsigned bits = unsure[block]; bits != 0; bits &= bits - 1) {
                const int at = block * 16 + __builtin_ctz(bits);
                open.push_back({tap + at, out + at * Step});
            }
        }
    }
}

template <typename OpenValue>
__attribute__((target("avx2"))) void DrawRunsSteps(const uint8_t* plane, const UpsampledTables& t, double c,
                                                   int last, const GammaTable& gamma, bool invert,
                                                   Image8& image, std::vector<UpsampledOpenPixel>& open,
                                                   const OpenValue& value) {
    open.clear();
    const int stride = t.wholeStride;
    const uint8_t* g = gamma.data();
    const bool identity = gamma == IdentityGammaTable();
    const uint32_t* address = t.wholeAddress.data();
    const uint32_t* weights = t.wholeWeights.data();
    const Tap* taps = t.taps.data();
    const __m256 factor = _mm256_set1_ps(static_cast<float>(c / 32768.0));
    const __m256i top = _mm256_set1_epi8(static_cast<char>(last));
    const __m256i allTop = _mm256_set1_epi32(last * 32768);
    size_t n = 0;
    for (const Run& run : t.runs) {
        uint8_t* dst = image.Row(run.row);
        const int count = static_cast<int>(run.count);
        if (!invert) {
            RunSteps<1>(plane, stride, address + n, weights + n, factor, top, allTop, taps + n, count, g,
                        identity, dst + run.x0, open);
        } else if (run.x0 == 0) {
            // Column x goes to 480 - x; source column 0 has no place.
            RunSteps<-1>(plane, stride, address + n + 1, weights + n + 1, factor, top, allTop, taps + n + 1,
                         count - 1, g, identity, dst + kImageSize - 1, open);
        } else {
            RunSteps<-1>(plane, stride, address + n, weights + n, factor, top, allTop, taps + n, count, g,
                         identity, dst + (kImageSize - run.x0), open);
        }
        n += run.count;
    }
    for (const UpsampledOpenPixel& p : open)
        *p.out = g[value(*p.tap)];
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
            Transpose16(rowsHi);
            Transpose16(rowsLo);
            for (int i = 0; i < 16; ++i) {
                const size_t at = static_cast<size_t>(sb + kBitReversed[i]) * stride + lb;
                _mm_storeu_si128(reinterpret_cast<__m128i*>(hi + at), rowsHi[i]);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(lo + at), rowsLo[i]);
            }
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

template <int Step>
__attribute__((target("avx2"))) inline void RunFixed(const uint8_t* hi, const uint8_t* lo, int stride,
                                                     const uint32_t* address, const uint32_t* weights,
                                                     const Tap* tap, int count, const uint8_t* g,
                                                     bool identity, uint8_t* out,
                                                     std::vector<UpsampledOpenPixel>& open) {
    if (count <= 0)
        return;
    alignas(32) uint8_t values[kImageSize + 16];
    uint16_t unsure[kImageSize / 16 + 1];
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int n = 0;
    int any = 0;
    // Past the run, the lanes read the next run's taps (or the padding): their values are not
    // written and their doubts not counted.
    for (; n < count; n += 16) {
        int unsure0 = 0;
        int unsure1 = 0;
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
    // The pixels the fixed point leaves open are drawn in double precision once the frame is
    // through: in the loop above they would spill its registers.
    if (any != 0) {
        for (int block = 0; block * 16 < count; ++block) {
            for (unsigned bits = unsure[block]; bits != 0; bits &= bits - 1) {
                const int at = block * 16 + __builtin_ctz(bits);
                open.push_back({tap + at, out + at * Step});
            }
        }
    }
}

// `value` gives an open pixel's value in double precision.
template <typename OpenValue>
__attribute__((target("avx2"))) void DrawRunsFixed(const uint8_t* hi, const uint8_t* lo,
                                                   const UpsampledTables& t, const GammaTable& gamma,
                                                   bool invert, Image8& image,
                                                   std::vector<UpsampledOpenPixel>& open,
                                                   const OpenValue& value) {
    open.clear();
    const int stride = t.wholeStride;
    const uint8_t* g = gamma.data();
    const bool identity = gamma == IdentityGammaTable();
    const uint32_t* address = t.wholeAddress.data();
    const uint32_t* weights = t.wholeWeights.data();
    const Tap* taps = t.taps.data();
    size_t n = 0;
    for (const Run& run : t.runs) {
        uint8_t* dst = image.Row(run.row);
        const int count = static_cast<int>(run.count);
        if (!invert) {
            RunFixed<1>(hi, lo, stride, address + n, weights + n, taps + n, count, g, identity, dst + run.x0,
                        open);
        } else if (run.x0 == 0) {
            // Column x goes to 480 - x; source column 0 has no place.
            RunFixed<-1>(hi, lo, stride, address + n + 1, weights + n + 1, taps + n + 1, count - 1, g,
                         identity, dst + kImageSize - 1, open);
        } else {
            RunFixed<-1>(hi, lo, stride, address + n, weights + n, taps + n, count, g, identity,
                         dst + (kImageSize - run.x0), open);
        }
        n += run.count;
    }
    for (const UpsampledOpenPixel& p : open)
        *p.out = g[value(*p.tap)];
}
#endif

}  // namespace

int CUpsampledConverter::WholeStride() const {
#if defined(TORVIK_HAVE_AVX2_DRAW)
    if (tables_ && tables_->valid && HaveAvx2())
        return tables_->wholeStride;
#endif
    return 0;
}

void CUpsampledConverter::DrawWhole(const uint8_t* samples, const GammaTable& gamma, bool invert,
                                    Image8& image) const {
#if defined(TORVIK_HAVE_AVX2_DRAW)
    if (WholeStride() > 0)
        DrawRunsWhole(samples, *tables_, gamma, invert, image);
#else
    (void)samples, (void)gamma, (void)invert, (void)image;
#endif
}

void CUpsampledConverter::DrawSteps(const uint8_t* samples, const ToneSteps& steps, const GammaTable& gamma,
                                    bool invert, Image8& image) const {
#if defined(TORVIK_HAVE_AVX2_DRAW)
    if (WholeStride() == 0)
        return;
    const UpsampledTables& t = *tables_;
    double frac[64];
    for (int f = 0; f < 64; ++f)
        frac[f] = f / 64.0;
    const TableView view{t.rows.data(), t.weights.data()};
    const int stride = t.wholeStride;
    const int lines = key_.lines;
    auto sample = [&](int line, int s) {
        return line < lines ? steps.value[samples[static_cast<size_t>(s) * stride + line]] : 0.0;
    };
    DrawRunsSteps(samples, t, steps.factor, steps.last, gamma, invert, image, open_,
                  [&](const Tap& tap) { return PixelValueOf(sample, key_.samples, view, tap, frac); });
#else
    (void)samples, (void)steps, (void)gamma, (void)invert, (void)image;
#endif
}

uint8_t* CUpsampledConverter::FixedPlanes() const {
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
                                    Image8& image) const {
#if defined(TORVIK_HAVE_AVX2_DRAW)
    if (WholeStride() == 0 || fixed_.empty())
        return;
    const UpsampledTables& t = *tables_;
    const uint8_t* hi = fixed_.data();
    const uint8_t* lo = hi + fixed_.size() / 2;
    double frac[64];
    for (int f = 0; f < 64; ++f)
        frac[f] = f / 64.0;
    const TableView view{t.rows.data(), t.weights.data()};
    const int samples = key_.samples;
    const int lines = key_.lines;
    auto sample = [&](int line, int s) { return line < lines ? exact(line, s) : 0.0; };
    DrawRunsFixed(hi, lo, t, gamma, invert, image, open_,
                  [&](const Tap& tap) { return PixelValueOf(sample, samples, view, tap, frac); });
#else
    (void)exact, (void)gamma, (void)invert, (void)image;
#endif
}

void CUpsampledConverter::Draw(const double* work, const GammaTable& gamma, bool invert,
                               Image8& image) const {
    if (!tables_ || !tables_->valid)
        return;
    const UpsampledTables& t = *tables_;
    double frac[64];
    for (int f = 0; f < 64; ++f)
        frac[f] = f / 64.0;
    const TableView view{t.rows.data(), t.weights.data()};
#if defined(TORVIK_HAVE_AVX2_DRAW)
    if (uint8_t* hi = FixedPlanes()) {
        // The samples as 8.8 fixed point: integer arithmetic decides almost every pixel.
        uint8_t* lo = hi + fixed_.size() / 2;
        QuantizeSamples(work, key_.lines, key_.samples, hi, lo, t.wholeStride);
        DrawRunsFixed(hi, lo, t, gamma, invert, image, open_,
                      [&](const Tap& tap) { return PixelValue(work, view, tap, frac); });
        return;
    }
    if (HaveAvx2()) {
        DrawRunsAvx2(work, t, gamma, invert, image, frac, lineStarts_);
        return;
    }
#endif
    DrawRuns(t, gamma, invert, image, [&](const Tap& tap) { return PixelValue(work, view, tap, frac); });
}
