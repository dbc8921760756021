/*
 * Turns one raw frame of samples by lines into the fixed-size grey image. RawFrame sizes three
 * buffers: the raw frame, the previous frame and a double working array. The caller fills the raw
 * frame, then RawToBitmap processes it by the first route that applies: whole bytes, contrast
 * steps, 8.8 fixed planes, or the working array. It then draws through the sector or upsampling
 * converter and adds the overlays. After that it swaps raw and previous so the next frame can
 * blend with this one. Prebuild uses the same path choice as RawToBitmap, so the cache it warms is
 * the one a frame will read.
 */
#include "imaging/FrameConverter.h"

#include <utility>

#include "common/DebugLog.h"
#include "imaging/FrameProcessing.h"

namespace {
// Upper bounds RawFrame accepts; a larger size gets null and allocates nothing.
constexpr int kMaxSamples = 65535;
constexpr int kMaxLines = 4096;

// Convex probes that report their top-offset factor take the sector path, the others the
// upsampling path: what a frame draws with is what is built ahead for it.
bool TakesSectorPath(const ScanGeometry& g, int raw2Bitmap) {
    return g.IsConvex() && raw2Bitmap != 1;
}
}  // namespace

// tables_ is declared before upsampled_, so it is already built when upsampled_ receives it;
// reordering the members would hand over an empty pointer.
CFrameConverter::CFrameConverter()
    : tables_(std::make_shared<CUpsampledTableCache>()),
      sectorTables_(std::make_shared<CSectorTableCache>()),
      upsampled_(tables_) {}
CFrameConverter::~CFrameConverter() = default;

int** CFrameConverter::RawFrame(int samples, int lines) {
    if (samples <= 0 || lines <= 0 || samples > kMaxSamples || lines > kMaxLines)
        return nullptr;
    // Same size and buffers present: the buffers are kept, so RawFrame(256, 128) twice returns the
    // same array and blending carries on.
    if (samples != samples_ || lines != lines_ || !raw_) {
        raw_.reset(Alloc2DInt(lines, samples));
        previous_.reset(Alloc2DInt(lines, samples));
        // One line of zeros behind the last: the upsampling converter reads it past lines x k.
        work_.reset(Alloc2DDouble(lines + 1, samples));
        // The previous buffer of a new size holds no frame yet, so the next frame is not blended.
        previousValid_ = false;
        // Any failed allocation drops all three and zeroes the size, so the next call retries and
        // RawToBitmap sees no raw frame.
        if (!raw_ || !previous_ || !work_) {
            raw_.reset();
            previous_.reset();
            work_.reset();
            samples_ = lines_ = 0;
            return nullptr;
        }
        samples_ = samples;
        lines_ = lines;
    }
    return raw_.get();
}

void CFrameConverter::Prebuild(const FrameSettings& settings, int depth) {
    const ScanGeometry& g = settings.geometry;
    const int raw2Bitmap = g.EffectiveRaw2Bitmap(settings.params.raw2Bitmap, depth);
    if (!(g.IsConvex() || g.IsLinear()) || g.samples <= 0 || g.lines <= 0)
        return;
    const DepthGeometry d = ComputeDepthGeometry(g, depth, raw2Bitmap);
    // Such a depth is not prebuilt; RawToBitmap reports CacheOverflow for it.
    if (d.CacheRowsNeeded() > kCacheRows)
        return;
    if (TakesSectorPath(g, raw2Bitmap)) {
        // The key uses the geometry's own samples and lines, so it only matches a frame of that
        // size.
        sectorTables_->Prebuild(MakeSectorKey(g, d, g.samples, g.lines, settings.params.bicubicA));
    } else {
        tables_->Prebuild(MakeUpsampledKey(g, d, g.samples, g.lines));
    }
}

void CFrameConverter::WaitPrebuilt() {
    tables_->WaitPrebuilt();
    sectorTables_->WaitPrebuilt();
}

size_t CFrameConverter::TablesBuiltInFrame() const {
    return tables_->BuiltOnDemand() + sectorTables_->BuiltOnDemand();
}

size_t CFrameConverter::DrawnPixelCount() const {
    // Falls back to the upsampling count when the sector converter was released.
    return lastWasSector_ && sector_ ? sector_->DrawnPixelCount() : upsampled_.DrawnPixelCount();
}

ConvertResult CFrameConverter::RawToBitmap(int depth, int frameCount, const FrameSettings& settings,
                                           Image8& image) {
    ConvertResult result;
    if (image.width() != kImageSize || image.height() != kImageSize)
        image.Resize(kImageSize, kImageSize);
    image.Fill(0);
    // Before any successful RawFrame the result is a cleared image with status Converted.
    if (!raw_)
        return result;

    const ImagingParams& p = settings.params;
    const ScanGeometry& g = settings.geometry;
    ProcessingInput in;
    in.raw = raw_.get();
    in.previous = previous_.get();
    // Blending needs both a cine of two frames and a previous frame of this size.
    in.blend = frameCount >= 2 && previousValid_;
    in.lines = lines_;
    in.samples = samples_;
    in.firstSample = g.firstSample;
    in.stc = settings.stc.empty() ? nullptr : settings.stc.data();
    in.stcSize = static_cast<int>(settings.stc.size());

    const int raw2Bitmap = g.EffectiveRaw2Bitmap(p.raw2Bitmap, depth);
    result.depth = ComputeDepthGeometry(g, depth, raw2Bitmap);
    const bool drawable = g.IsConvex() || g.IsLinear();
    const bool sectorPath = TakesSectorPath(g, raw2Bitmap);
    // Prepare runs only when the conditions before it hold, by short-circuit.
    const bool upsampledPath = drawable && !sectorPath && result.depth.CacheRowsNeeded() <= kCacheRows &&
                               upsampled_.Prepare(g, result.depth, samples_, lines_);
    // Most frames' samples are whole numbers: then they go to the drawing as bytes.
    bool whole = false;
    if (upsampledPath && upsampled_.WholeStride() > 0) {
        const int stride = upsampled_.WholeStride();
        const size_t size = static_cast<size_t>(samples_) * static_cast<size_t>(stride);
        // whole_ is refilled with zeros only when stride or size changes; for example, 512 samples
        // at stride 129 need 66048 bytes.
        if (wholeStride_ != stride || whole_.size() != size) {
            whole_.assign(size, 0);  // the zero line and the padding stay 0
            wholeStride_ = stride;
        }
        whole = ProcessFrameWhole(in, p, whole_.data(), stride, wholeScratch_);
    }
    // The depth presets' samples as steps of the contrast factor.
    bool steps = false;
    // Steps reuse the whole_ buffer, so at most one of these two routes writes it per frame.
    if (upsampledPath && !whole && upsampled_.WholeStride() > 0)
        steps = ProcessFrameSteps(in, p, whole_.data(), upsampled_.WholeStride(), wholeScratch_, steps_) > 0;
    // The others, without averaging, in 8.8 fixed point.
    bool fixed = false;
    if (upsampledPath && !whole && !steps) {
        if (uint8_t* hi = upsampled_.FixedPlanes()) {
            const size_t plane =
                static_cast<size_t>(samples_) * static_cast<size_t>(upsampled_.WholeStride());
            // Both planes sit in one buffer: the whole parts first, the 256ths one plane later.
            fixed = ProcessFrameFixed(in, p, hi, hi + plane, upsampled_.WholeStride());
        }
    }
    // The sector path always lands here, since upsampledPath is false for it.
    if (!whole && !steps && !fixed)
        ProcessFrame(in, p, work_.get());
    DebugLog("RawToBitmap Gain / Contrast\n");

    // Returning here skips the swap, so previous_ and previousValid_ keep their earlier values.
    if (result.depth.CacheRowsNeeded() > kCacheRows) {
        result.status = ConvertResult::Status::CacheOverflow;
        return result;
    }

    if (drawable) {
        if (sectorPath) {
            if (!sector_)
                sector_ = std::make_unique<CSectorConverter>(sectorTables_);
            sector_->Prepare(g, result.depth, samples_, lines_, p.bicubicA);
            sector_->Draw(work_.get(), settings.gamma, p.invert, p.bicubic, image);
        } else {
            if (sector_) {
                // About 25 MB a depth that the upsampling path does not need.
                sector_.reset();
                sectorTables_->Drop();
            }
            if (whole) {
                upsampled_.DrawWhole(whole_.data(), settings.gamma, p.invert, image);
            } else if (steps) {
                upsampled_.DrawSteps(whole_.data(), steps_, settings.gamma, p.invert, image);
            } else if (fixed) {
                // The callback reads in.raw and in.previous, so it must run before the swap below.
                upsampled_.DrawFixed(
                    [&](int line, int sample) { return ProcessedSample(in, p, line, sample); },
                    settings.gamma, p.invert, image);
            } else if (upsampledPath) {
                upsampled_.Draw(work_.get()[0], settings.gamma, p.invert, image);
            }
        }
        // Only drawable frames update this.
        lastWasSector_ = sectorPath;
        DebugLog("RawToBitmap Main\n");
        DrawOrientationMark(image, OrientationMarkColumn(g, result.depth, p.invert));
        result.mline = SampleMLine(image, p.mLineAngle, result.depth);
        DrawScale(image, result.depth.pixelsPerMm);
    }

    // The frame just converted is the previous one of the next frame.
    std::swap(raw_, previous_);
    // raw_ now holds the older buffer, which RawFrame returns for the caller to overwrite.
    previousValid_ = true;
    if (p.rawDisp)
        DrawRawDisplay(image, previous_.get(), samples_, lines_);
    return result;
}
