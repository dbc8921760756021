#include "imaging/UpsampledTables.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/CpuFeatures.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

using Tap = UpsampledTables::Tap;
using Run = UpsampledTables::Run;

// The whole-number form of the upsampled rows: per row i its first line L, its weight and
// that of row i + 1 in 8ths, and d, where row i + 1 starts (L + d, d 0 or 1): L | q0 << 16 |
// q1 << 24 | d << 31. Empty when a size does not fit it.
std::vector<int32_t> WholeRowsOf(const UpsampledTables& t, int samples, int lines, int stride) {
    if (static_cast<int64_t>(samples) * stride >= (int64_t{1} << 24) || lines > 0xFFFF)
        return {};
    const int toEighths = 8 / t.k;
    std::vector<int> first(static_cast<size_t>(samples));
    std::vector<int> eighths(static_cast<size_t>(samples));
    for (int r = 0; r < samples; ++r) {
        const UpsampledTables::UpRow& row = t.rows[r];
        const int q = static_cast<int>(row.q);
        // Row r = line L + (line L + 1 - line L) x q / k; with q = 0 the second line has no weight.
        if (row.offsetA % samples != 0 || (q != 0 && row.offsetB != row.offsetA + samples))
            return {};
        first[r] = row.offsetA / samples;
        eighths[r] = q * toEighths;
    }
    std::vector<int32_t> packed(static_cast<size_t>(samples), 0);
    for (int r = 0; r + 1 < samples; ++r) {
        const int d = first[r + 1] - first[r];
        if (d != 0 && d != 1)
            return {};
        packed[r] = static_cast<int32_t>(
            static_cast<uint32_t>(first[r]) | static_cast<uint32_t>(eighths[r]) << 16 |
            static_cast<uint32_t>(eighths[r + 1]) << 24 | static_cast<uint32_t>(d) << 31);
    }
    return packed;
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

// Eight pixels at a time: the drawn ones' whole-number form written one after another (eight
// written each time, the pointers moved by the drawn count).
__attribute__((target("avx2"))) void EmitWholeRow(const UpsampledCellRow& c, const UpsampledCellRow& below,
                                                  int samples, int wholeStride, const int32_t* packed,
                                                  UpsampledPixelWriter& out, uint64_t* drawnBits) {
    const auto& order = CompressOrder();
    const __m256i limit = _mm256_set1_epi32(samples - 2);
    const __m256i stride = _mm256_set1_epi32(wholeStride);
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    uint32_t* address = out.address;
    uint32_t* weights = out.weights;
    const int* lineWhole = c.LineWhole();
    const int* lineFrac = c.LineFrac();
    const int* belowFrac = below.LineFrac();
    for (int x = 0; x < kImageSize; x += 8) {
        const __m256i lw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lineWhole + x));
        const __m256i sw = _mm256_load_si256(reinterpret_cast<const __m256i*>(c.sampleWhole.data() + x));
        const __m256i drawn = _mm256_and_si256(_mm256_cmpeq_epi32(_mm256_max_epu32(lw, limit), limit),
                                               _mm256_cmpeq_epi32(_mm256_max_epu32(sw, limit), limit));
        const int mask = _mm256_movemask_ps(_mm256_castsi256_ps(drawn));
        if (mask == 0)
            continue;
        drawnBits[x / 64] |= static_cast<uint64_t>(mask) << (x % 64);
        const __m256i lf = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lineFrac + x));
        const __m256i sf = _mm256_load_si256(reinterpret_cast<const __m256i*>(c.sampleFrac.data() + x));
        const __m256i fn = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(belowFrac + x));
        // Drawn lanes have 0 <= i <= samples - 2; the others read row 0.
        const __m256i rows = _mm256_i32gather_epi32(packed, _mm256_and_si256(lw, drawn), 4);
        const __m256i addr = _mm256_or_si256(
            _mm256_or_si256(_mm256_add_epi32(_mm256_mullo_epi32(sw, stride), _mm256_and_si256(rows, low16)),
                            _mm256_slli_epi32(sf, 24)),
            _mm256_and_si256(rows, _mm256_set1_epi32(static_cast<int>(0x80000000u))));
        const __m256i weight = _mm256_or_si256(
            _mm256_or_si256(lf, _mm256_and_si256(_mm256_srli_epi32(rows, 8), _mm256_set1_epi32(0x0700))),
            _mm256_or_si256(_mm256_slli_epi32(fn, 16),
                            _mm256_and_si256(rows, _mm256_set1_epi32(0x07000000))));
        const __m256i pick = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(order[mask].data()));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(address), _mm256_permutevar8x32_epi32(addr, pick));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(weights), _mm256_permutevar8x32_epi32(weight, pick));
        const int count = __builtin_popcount(static_cast<unsigned>(mask));
        address += count;
        weights += count;
    }
    out.address = address;
    out.weights = weights;
}
#endif

// The drawn pixels of a row in the tables' form, and the row's drawn pixels as bits.
void EmitRow(const UpsampledCellRow& c, const UpsampledCellRow& below, int samples, const UpsampledTables& t,
             UpsampledPixelWriter& out, uint64_t* drawnBits) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (t.wholeStride > 0) {
        EmitWholeRow(c, below, samples, t.wholeStride, t.wholeRows.data(), out, drawnBits);
        return;
    }
#endif
    for (int x = 0; x < kImageSize; ++x) {
        if (Drawn(c, x, samples)) {
            drawnBits[x / 64] |= uint64_t{1} << (x % 64);
            *out.tap++ =
                Tap{static_cast<uint16_t>(c.LineWhole()[x]), static_cast<uint16_t>(c.sampleWhole[x]),
                    static_cast<uint8_t>(c.LineFrac()[x]),   static_cast<uint8_t>(below.LineFrac()[x]),
                    static_cast<uint8_t>(c.sampleFrac[x]),   0};
        }
    }
}

// The runs of set bits of a row of pixels.
void AppendRuns(const uint64_t* bits, int displayRow, std::vector<Run>& runs) {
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

// Rows y of the apex coordinates with y < image bottom; row y shows on display row y - image
// top - 1.
int FirstRow(const DepthGeometry& depth) {
    return std::max(0, depth.imageTop + 1);
}
int EndRow(const DepthGeometry& depth) {
    return std::clamp(TruncToInt(std::ceil(depth.imageBottom)), 0, kCacheRows);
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

namespace {

std::shared_ptr<UpsampledTables> Layout(const UpsampledKey& key, bool wholeForm) {
    using UpRow = UpsampledTables::UpRow;
    auto built = std::make_shared<UpsampledTables>();
    UpsampledTables& t = *built;
    const int samples = key.samples;
    const int lines = key.lines;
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

#if defined(__x86_64__) && defined(__GNUC__)
    if (wholeForm && HaveAvx2()) {
        const int stride = (lines + 4 + 15) / 16 * 16;  // lines L .. L + 3 exist for L up to the zero line
        t.wholeRows = WholeRowsOf(t, samples, lines, stride);
        if (!t.wholeRows.empty())
            t.wholeStride = stride;
    }
#endif
    t.valid = true;
    return built;
}

std::shared_ptr<const UpsampledTables> Tables(const UpsampledKey& key, bool wholeForm) {
    auto built = Layout(key, wholeForm);
    if (!built->valid)
        return built;
    UpsampledTables& t = *built;
    CUpsampledRowEmitter rows(key, t);

    // Sized for every pixel first (and a row's worth more for whole vectors written past the
    // end) and cut to the drawn ones at the end.
    const size_t most = static_cast<size_t>(kImageSize) *
                        static_cast<size_t>(std::max(EndRow(key.depth) - FirstRow(key.depth), 0));
    const bool whole = t.wholeStride > 0;
    UpsampledPixelWriter out;
    if (whole) {
        t.wholeAddress.resize(most + kWholePad);
        t.wholeWeights.resize(most + kWholePad);
        out.address = t.wholeAddress.data();
        out.weights = t.wholeWeights.data();
    } else {
        t.taps.resize(most + kWholePad);
        out.tap = t.taps.data();
    }
    while (rows.Next(out, t.runs)) {
    }
    if (whole) {
        t.drawn = static_cast<size_t>(out.address - t.wholeAddress.data());
        t.wholeAddress.resize(t.drawn + kWholePad);
        t.wholeWeights.resize(t.drawn + kWholePad);
        std::fill(t.wholeAddress.begin() + static_cast<ptrdiff_t>(t.drawn), t.wholeAddress.end(), 0u);
        std::fill(t.wholeWeights.begin() + static_cast<ptrdiff_t>(t.drawn), t.wholeWeights.end(), 0u);
    } else {
        t.drawn = static_cast<size_t>(out.tap - t.taps.data());
        t.taps.resize(t.drawn);
    }
    return built;
}

}  // namespace

std::shared_ptr<const UpsampledTables> BuildUpsampledLayout(const UpsampledKey& key) {
    return Layout(key, true);
}

std::shared_ptr<const UpsampledTables> BuildUpsampledTables(const UpsampledKey& key) {
    return Tables(key, true);
}

std::shared_ptr<const UpsampledTables> BuildUpsampledTapTables(const UpsampledKey& key) {
    return Tables(key, false);
}

CUpsampledRowEmitter::CUpsampledRowEmitter(const UpsampledKey& key, const UpsampledTables& layout)
    : layout_(layout),
      samples_(key.samples),
      imageTop_(key.depth.imageTop),
      yStart_(FirstRow(key.depth)),
      yEnd_(EndRow(key.depth)),
      yLastAlt_(TruncToInt(key.depth.imageBottom - 1.0)),
      positions_(CellGeometryOf(key)),
      cells_(std::make_unique<UpsampledCellRow[]>(2)),
      current_(&cells_[0]),
      below_(&cells_[1]) {
    Restart();
}

CUpsampledRowEmitter::~CUpsampledRowEmitter() = default;

void CUpsampledRowEmitter::Restart() {
    y_ = yStart_;
    if (y_ < yEnd_)
        positions_.Fill(y_, *current_);
}

bool CUpsampledRowEmitter::Next(UpsampledPixelWriter& out, std::vector<Run>& runs) {
    while (y_ < yEnd_) {
        const int y = y_++;
        // The line fraction for sample j + 1 comes from the row below; the last row's
        // neighbour lies above it (row trunc(image bottom - 1)), all its pixels as the formulas
        // give them.
        if (y + 1 < yEnd_) {
            positions_.Fill(y + 1, *below_);
        } else {
            positions_.FillPlain(yLastAlt_, *below_);
        }
        const int displayRow = y - imageTop_ - 1;
        const bool shown = displayRow >= 0 && displayRow < kImageSize;
        if (shown) {
            uint64_t drawnBits[(kImageSize + 63) / 64] = {};
            EmitRow(*current_, *below_, samples_, layout_, out, drawnBits);
            AppendRuns(drawnBits, displayRow, runs);
        }
        std::swap(current_, below_);
        if (shown)
            return true;
    }
    return false;
}
