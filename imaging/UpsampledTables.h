// The address cache of the upsampling converter: for a probe, frame size and depth, where each
// drawn pixel reads the upsampled lines and with which fractions, in runs along the display
// rows. The pixels of a row come from a row emitter, which the build runs over every row and
// a frame drawn before its cache is ready runs a row at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "imaging/ScanGeometry.h"
#include "imaging/TableCache.h"
#include "imaging/TableMemory.h"
#include "imaging/UpsampledCells.h"

// What the address cache of the upsampling path depends on.
struct UpsampledKey {
    int probeType = 0;
    int samples = 0;
    int lines = 0;
    int firstSample = 0;
    bool spacingFlag = false;
    double sampleSpacing = 0.0;
    double fieldOfView = 0.0;
    DepthGeometry depth;
    friend bool operator==(const UpsampledKey&, const UpsampledKey&) = default;
};
UpsampledKey MakeUpsampledKey(const ScanGeometry& geometry, const DepthGeometry& depth, int samples,
                              int lines);
// Where the pixels of this key read the lines (the cache's positions).
UpsampledCellGeometry CellGeometryOf(const UpsampledKey& key);

// Leaves new elements uninitialised (the tables are sized for every pixel and then written)
// and keeps the memory of tables let go for the next ones.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    using value_type = T;
    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    T* allocate(size_t n) { return static_cast<T*>(TakeTableBlock(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { GiveTableBlock(p, n * sizeof(T)); }
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
template <typename T>
using TableVector = std::vector<T, UninitialisedAllocator<T>>;

// Entries past the last pixel, reading sample 0: a run's last pixels are drawn sixteen at a
// time too.
inline constexpr size_t kWholePad = 16;

// The address cache of one key. Read only once built, so threads may share it.
struct UpsampledTables {
    // One upsampled row: line a + (line b - line a) x q / k, the lines given as offsets of
    // their first sample in the work block.
    struct UpRow {
        int32_t offsetA;
        int32_t offsetB;
        double q;
    };
    // One drawn pixel: upsampled row i and sample j of its top-left neighbour, the line
    // fraction for sample j, the line fraction for sample j + 1 and the sample fraction, in 64ths.
    struct Tap {
        uint16_t i;
        uint16_t j;
        uint8_t fi;
        uint8_t fiNext;
        uint8_t fj;
        uint8_t pad;
    };
    // A run of drawn pixels on one display row, source columns x0 .. x0 + count - 1.
    struct Run {
        uint16_t row;
        uint16_t x0;
        uint32_t count;
    };

    // False when frames of this size cannot be drawn (samples / lines is not 4 or 8).
    bool valid = false;
    int k = 0;
    std::vector<UpRow> rows;
    // Per upsampled row i: q / k of rows i and i + 1, each twice (two samples a row). q / k is
    // exact (k is a power of two), so d x (q / k) is the same number as d x q / k.
    struct alignas(32) RowWeights {
        double w[4];
    };
    std::vector<RowWeights> weights;
    // Per upsampled row i: the line offsets of rows i and i + 1 (a, b, a, b), read together.
    struct RowQuad {
        int32_t offset[4];
    };
    std::vector<RowQuad> quads;

    // The drawn pixels in run order, as taps, or (wholeStride > 0) in the whole-number form.
    std::vector<Run> runs;
    size_t drawn = 0;
    TableVector<Tap> taps;

    // The whole-number form, which the integer drawings read: the samples are held as bytes
    // sample by sample (`wholeStride` bytes each, the lines, the zero line and zeros). For
    // whole-number samples every step of the arithmetic above is then exact: each upsampled
    // value is a multiple of 1/8, each pixel's value one of 1/32768, so integers scaled by
    // 32768 give the very same pixels. Per pixel, SoA: where the four lines L .. L + 3 of
    // sample j start (row i reads lines L and L + 1, row i + 1 lines L + d and L + d + 1), with
    // fj and d: offset | fj << 24 | d << 31; and fi | q0 << 8 | fn << 16 | q1 << 24, q0 and q1
    // the weights of rows i and i + 1 in 8ths. wholeStride is 0 when a size does not fit or
    // the CPU lacks AVX2: the pixels are taps then.
    int wholeStride = 0;
    TableVector<uint32_t> wholeAddress;
    TableVector<uint32_t> wholeWeights;
    // Per upsampled row i: its first line L, the weights q0 and q1 of rows i and i + 1 and d:
    // L | q0 << 16 | q1 << 24 | d << 31.
    std::vector<int32_t> wholeRows;
};

// Everything of a key's cache but its pixels and runs: quick to make.
std::shared_ptr<const UpsampledTables> BuildUpsampledLayout(const UpsampledKey& key);
std::shared_ptr<const UpsampledTables> BuildUpsampledTables(const UpsampledKey& key);
// The same cache with taps in place of the whole-number form, as a CPU without AVX2 or frames
// too large for that form have it (for tests).
std::shared_ptr<const UpsampledTables> BuildUpsampledTapTables(const UpsampledKey& key);

// The caches of the depth in force and the ones just left or ahead, built on a worker.
using CUpsampledTableCache = CTableCache<UpsampledKey, UpsampledTables, &BuildUpsampledTables, 3>;

// Where a row's drawn pixels go: taps, or the whole-number form (room for a row, and 8 more).
struct UpsampledPixelWriter {
    UpsampledTables::Tap* tap = nullptr;
    uint32_t* address = nullptr;
    uint32_t* weights = nullptr;
};

// The display rows of a key's image, top down: each row's drawn pixels and runs as the cache
// holds them. `layout` (the key's) must outlive it.
class CUpsampledRowEmitter {
public:
    CUpsampledRowEmitter(const UpsampledKey& key, const UpsampledTables& layout);
    ~CUpsampledRowEmitter();
    CUpsampledRowEmitter(const CUpsampledRowEmitter&) = delete;
    CUpsampledRowEmitter& operator=(const CUpsampledRowEmitter&) = delete;

    void Restart();
    // Writes the next display row's drawn pixels at `out` (moved past them) and appends its
    // runs to `runs`; false when no row is left. A row may have no pixels.
    bool Next(UpsampledPixelWriter& out, std::vector<UpsampledTables::Run>& runs);

private:
    const UpsampledTables& layout_;
    int samples_;
    int imageTop_;
    int yStart_;
    int yEnd_;
    int yLastAlt_;
    int y_ = 0;
    CUpsampledCellRows positions_;
    std::unique_ptr<UpsampledCellRow[]> cells_;  // the row and the one below it
    UpsampledCellRow* current_;
    UpsampledCellRow* below_;
};
