// Scan conversion through upsampled lines: every echo line pair is widened into k = samples
// / lines rows (4 or 8) by linear interpolation, and each display pixel interpolates those
// rows bilinearly with 6-bit fractions. Used for linear probes and, by default, for convex
// probes. The upsampled rows are never stored: each pixel computes the four values it reads
// straight from the processed lines, which gives the same numbers without an 8 MB array.
// Samples that are whole numbers, steps of the contrast factor (the depth presets) or any
// other values (8.8 fixed point) are drawn in integer arithmetic; where an error bound leaves
// a pixel's integer part open, that pixel is drawn in double precision, so every path gives
// the same image to the bit. Where each pixel reads comes from the address cache of the depth;
// a frame that comes before its cache is built works the same addresses out a row at a time.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "imaging/FrameProcessing.h"
#include "imaging/GammaTable.h"
#include "imaging/ScanGeometry.h"
#include "imaging/UpsampledTables.h"
#include "platform/Image.h"

// A pixel whose value the integer drawing leaves to double precision: its whole-number form,
// and where it goes.
struct UpsampledOpenPixel {
    uint32_t address;
    uint32_t weights;
    uint8_t* out;
};

class CUpsampledConverter {
public:
    // Caches come from `cache`, which builds them on its worker.
    explicit CUpsampledConverter(std::shared_ptr<CUpsampledTableCache> cache);
    ~CUpsampledConverter();

    // Takes the address cache of the geometry, depth and frame size when they changed since
    // the last call. A cache still under way is not waited for: the frames draw their pixels
    // row by row as the cache would hold them until it is ready (whenever the whole-number
    // form is drawn; else the frame builds the cache). False when frames of this size cannot
    // be drawn (samples / lines is not 4 or 8): the image then stays black.
    bool Prepare(const ScanGeometry& geometry, const DepthGeometry& depth, int samples, int lines);

    // Draws the processed samples into the image (top-down, 480 x 480, already black),
    // mirroring column x to 480 - x when inverted. `work` holds the lines one after another,
    // `samples` doubles each, followed by one more line of zeros.
    void Draw(const double* work, const GammaTable& gamma, bool invert, Image8& image);

    // Bytes per sample of the whole-number samples DrawWhole reads, or 0 when the current
    // tables have no whole-number form (or the CPU lacks AVX2).
    int WholeStride() const;
    // Draw for whole-number samples: `samples` holds them sample by sample, WholeStride()
    // bytes each (the lines, then zeros). Gives the very pixels Draw gives for the same values.
    void DrawWhole(const uint8_t* samples, const GammaTable& gamma, bool invert, Image8& image);

    // Draw for samples given as the steps of ProcessFrameSteps, laid out as DrawWhole's
    // samples. Gives the very pixels Draw gives for the steps' values.
    void DrawSteps(const uint8_t* samples, const ToneSteps& steps, const GammaTable& gamma, bool invert,
                   Image8& image);

    // The 8.8 fixed-point form of the samples DrawFixed reads, or null when the current tables
    // have no whole-number form: two planes laid out as DrawWhole's samples, whole parts then
    // 256ths (each floor(256 x value)), zero past the lines.
    uint8_t* FixedPlanes();
    // Draw for the samples put into FixedPlanes(); `exact` gives the true value of any sample
    // (line, sample) for the few pixels the fixed point cannot decide. Gives the very pixels
    // Draw gives for the same values.
    using ExactSample = std::function<double(int line, int sample)>;
    void DrawFixed(const ExactSample& exact, const GammaTable& gamma, bool invert, Image8& image);

    // Pixels the last frame drew (for tests and the benchmark).
    size_t DrawnPixelCount() const { return drawnPixels_; }
    // Frames drawn row by row while their cache was under way (for tests).
    size_t FramesWithoutTables() const { return framesWithoutTables_; }

private:
    // Draws the runs of the frame with `paint`, from the tables or row by row.
    template <typename Painter>
    void DrawPixels(const Painter& paint, bool invert, Image8& image);

    std::shared_ptr<CUpsampledTableCache> cache_;
    UpsampledKey key_;
    // The key's tables, or while they are under way its layout alone, with `rows_`.
    std::shared_ptr<const UpsampledTables> tables_;
    std::unique_ptr<CUpsampledRowEmitter> rows_;
    // A row's pixels in the whole-number form and its runs, drawn without tables.
    std::vector<uint32_t> rowAddress_;
    std::vector<uint32_t> rowWeights_;
    std::vector<UpsampledTables::Run> rowRuns_;
    // Per upsampled row, where its quad's four lines start in this frame's work block: frame
    // scratch of Draw, kept to spare the allocation.
    std::vector<std::array<const double*, 4>> lineStarts_;
    // The samples of Draw as 8.8 fixed point, whole parts then 256ths, each laid out as the
    // whole-number samples are; frame scratch too.
    std::vector<uint8_t> fixed_;
    int fixedLines_ = 0;
    std::vector<UpsampledOpenPixel> open_;  // pixels the integer drawing leaves to double precision
    size_t drawnPixels_ = 0;
    size_t framesWithoutTables_ = 0;
};
