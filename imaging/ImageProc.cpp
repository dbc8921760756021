/*
 * Implements CImageProc. The setters edit one shared settings block under paramMutex_ and bump a
 * version counter, and the image thread copies that block only when the version has moved.
 * QueueRawBuffer counts each buffer in inFlight_ and wakes the thread. Run drains the queue
 * through ProcessBuffer, which copies the samples, hands the buffer back, converts with the
 * settings snapshot, commits to the cine and posts a notice to the UI thread. WaitIdle watches
 * inFlight_ and threadRunning_ under idleMutex_, and the cine wrappers turn CineError results into
 * message boxes.
 */
#include "imaging/ImageProc.h"

#include <chrono>
#include <cstring>
#include <system_error>

#include "common/AppFolders.h"
#include "common/DebugLog.h"
#include "imaging/ImagingStrings.h"
#include "imaging/ProcessExit.h"
#include "platform/MessageBox.h"
#include "platform/StringUtil.h"
#include "platform/UiThread.h"
#include "probe/RawBuf.h"
#include "resources/StringTable.h"

namespace {
void ShowImagingError(int stringId) {
    platform::ShowMessageBox(resources::LoadString(stringId), GetProductName(), platform::MsgIcon::Error);
}
}  // namespace

CImageProc::CImageProc() {
    ResetGamma();
}

CImageProc::~CImageProc() {
    StopImageThread();
}

// ---------------------------------------------------------------- parameters

template <typename Edit>
void CImageProc::EditParams(const Edit& edit) {
    // The edit works on a copy that SanitizeParams checks against the current values before it
    // replaces them. Only a change of depth or RAW2BITMAP can select other address caches, so only
    // then is a build ahead asked for.
    bool newPath = false;
    {
        std::lock_guard lock(paramMutex_);
        ImagingParams edited = shared_.frame.params;
        edit(edited);
        edited = SanitizeParams(edited, shared_.frame.params);
        newPath = edited.depth != shared_.frame.params.depth ||
                  edited.raw2Bitmap != shared_.frame.params.raw2Bitmap;
        shared_.frame.params = edited;
        // The new version makes RefreshThreadSettings copy the block again before the next frame.
        ++shared_.version;
    }
    // Called after the lock is released, because PrebuildTables takes paramMutex_ itself and
    // std::mutex is not recursive.
    if (newPath)
        PrebuildTables();
}

void CImageProc::PrebuildTables() {
    // Only for the live processor: the review processor converts nothing.
    if (!IsImageThreadRunning())
        return;
    // Parameters and geometry are copied together under the lock, so the build ahead sees one
    // consistent pair and the converter's work does not hold paramMutex_.
    FrameSettings ahead;
    {
        std::lock_guard lock(paramMutex_);
        ahead.params = shared_.frame.params;
        ahead.geometry = shared_.frame.geometry;
    }
    converter_.Prebuild(ahead, ahead.params.depth);
}

ImagingParams CImageProc::GetParams() const {
    std::lock_guard lock(paramMutex_);
    return shared_.frame.params;
}

void CImageProc::SetParams(const ImagingParams& params) {
    EditParams([&](ImagingParams& p) { p = params; });
}
void CImageProc::SetGain(int gain) {
    EditParams([&](ImagingParams& p) { p.gain = gain; });
}
void CImageProc::SetContrast(int contrast) {
    EditParams([&](ImagingParams& p) { p.contrast = contrast; });
}
void CImageProc::SetDepth(int depth) {
    EditParams([&](ImagingParams& p) { p.depth = depth; });
}
void CImageProc::SetFocus(int focus) {
    EditParams([&](ImagingParams& p) { p.focus = focus; });
}
void CImageProc::SetInvert(bool invert) {
    EditParams([&](ImagingParams& p) { p.invert = invert; });
}
void CImageProc::SetMLineAngle(double radians) {
    EditParams([&](ImagingParams& p) { p.mLineAngle = radians; });
}

int CImageProc::GetDepth() const {
    std::lock_guard lock(paramMutex_);
    return shared_.frame.params.depth;
}

int CImageProc::GetFocus() const {
    std::lock_guard lock(paramMutex_);
    return shared_.frame.params.focus;
}

void CImageProc::SetGamma(double gamma) {
    std::lock_guard lock(paramMutex_);
    // An equal gamma changes nothing and does not bump the version, so the image thread keeps its
    // snapshot.
    if (gamma == shared_.frame.gammaValue)
        return;
    // When BuildGammaTable fails, the stored value and version stay as they were, so a rejected
    // gamma leaves the old one in force.
    if (!BuildGammaTable(gamma, shared_.frame.gamma))
        return;
    shared_.frame.gammaValue = gamma;
    ++shared_.version;
}

void CImageProc::ResetGamma() {
    {
        std::lock_guard lock(paramMutex_);
        // Zeroing the stored value makes SetGamma see a change, so the identity table is rebuilt
        // even when gamma is already 1.0.
        shared_.frame.gammaValue = 0.0;
    }
    SetGamma(1.0);
}

double CImageProc::GetGamma() const {
    std::lock_guard lock(paramMutex_);
    return shared_.frame.gammaValue;
}

GammaTable CImageProc::GetGammaTable() const {
    std::lock_guard lock(paramMutex_);
    return shared_.frame.gamma;
}

FrameSettings CImageProc::GetFrameSettings() const {
    std::lock_guard lock(paramMutex_);
    return shared_.frame;
}

// ---------------------------------------------------------------- geometry

template <typename Apply>
void CImageProc::ApplyGeometry(const Apply& apply) {
    {
        std::lock_guard lock(paramMutex_);
        ScanGeometry& g = shared_.frame.geometry;
        apply(g);
        // A new probe starts with a flat STC curve until the main window builds its own.
        shared_.frame.stc.assign(static_cast<size_t>(std::max(g.samples, 0)), 0);
        shared_.stcScratch.assign(static_cast<size_t>(std::max(g.samples, 0)), 0);
        ++shared_.version;
    }
    // Outside the lock for the same reason as in EditParams: PrebuildTables takes paramMutex_.
    PrebuildTables();
}

void CImageProc::SetProbeGeometry(const LinearProbeGeometry& record) {
    ApplyGeometry([&](ScanGeometry& g) { g.Apply(record); });
}
void CImageProc::SetProbeGeometry(const ConvexProbeGeometry& record) {
    ApplyGeometry([&](ScanGeometry& g) { g.Apply(record); });
}
void CImageProc::SetProbeGeometry(const ConvexProbeGeometryEx& record) {
    ApplyGeometry([&](ScanGeometry& g) { g.Apply(record); });
}

ScanGeometry CImageProc::GetGeometry() const {
    std::lock_guard lock(paramMutex_);
    return shared_.frame.geometry;
}

int CImageProc::GetEffectiveRaw2Bitmap(int depth) const {
    std::lock_guard lock(paramMutex_);
    return shared_.frame.geometry.EffectiveRaw2Bitmap(shared_.frame.params.raw2Bitmap, depth);
}

double CImageProc::GetPixelScale(int depth) const {
    const ScanGeometry g = GetGeometry();
    return g.PixelScale(depth, GetEffectiveRaw2Bitmap(depth));
}

double CImageProc::GetUnitsPerPixel(int depth) const {
    return 1.0 / GetPixelScale(depth);
}

double CImageProc::GetTopOffset(int depth) const {
    const ScanGeometry g = GetGeometry();
    return g.TopOffset(depth, GetEffectiveRaw2Bitmap(depth));
}

int CImageProc::GetImageTop(int depth) const {
    const ScanGeometry g = GetGeometry();
    return g.ImageTop(depth, GetEffectiveRaw2Bitmap(depth));
}

double CImageProc::GetImageBottom(int depth) const {
    const ScanGeometry g = GetGeometry();
    return g.ImageBottom(depth, GetEffectiveRaw2Bitmap(depth));
}

void CImageProc::UpdateStcCurve(const StcKnots& knots) {
    std::lock_guard lock(paramMutex_);
    const ScanGeometry& g = shared_.frame.geometry;
    std::vector<int>& scratch = shared_.stcScratch;
    if (scratch.empty())
        return;
    const int samples = static_cast<int>(scratch.size());
    // The eleven knots bound ten equal segments after the first sample, e.g. 512 samples with
    // firstSample 12 give segments of 50 samples.
    double seg = (samples - g.firstSample) / 10.0;
    if (g.spacingFlag) {
        const int depth = shared_.frame.params.depth;
        // With the spacing flag the segment is scaled by 2 / PixelScale, e.g. a scale of 4 turns
        // 50 into 25.
        seg *=
            2.0 * (1.0 / g.PixelScale(depth, g.EffectiveRaw2Bitmap(shared_.frame.params.raw2Bitmap, depth)));
    }
    if (g.splineStc) {
        MakeGainCurve(g.firstSample, scratch.data(), samples, seg, knots);
    } else {
        MakeLinearStcCurve(g.firstSample, scratch.data(), samples, seg, knots);
    }
    // The curve is built in the scratch vector and then copied whole into the settings, both under
    // the same lock.
    shared_.frame.stc = scratch;
    ++shared_.version;
}

std::vector<int> CImageProc::GetStcCurve() const {
    std::lock_guard lock(paramMutex_);
    return shared_.frame.stc;
}

// ---------------------------------------------------------------- input queue and thread

void CImageProc::QueueRawBuffer(CRawBuf* buffer) {
    // A null buffer is neither counted nor queued.
    if (!buffer)
        return;
    {
        std::lock_guard lock(idleMutex_);
        // Counted before it enters the queue, so the thread cannot finish it before it is counted,
        // and WaitIdle cannot report idle while it waits.
        ++inFlight_;
    }
    input_.AddTailLocked(buffer);
    // frameReady_ resets itself, so one wake may cover several buffers; Run therefore drains the
    // whole queue per wake.
    frameReady_.Set();
}

size_t CImageProc::ClearInputQueue() {
    const size_t removed = input_.RemoveAllLocked();
    {
        std::lock_guard lock(idleMutex_);
        // Removed buffers never reach FinishedOne, so their count is taken off here and waiters
        // re-check.
        inFlight_ -= static_cast<int>(removed);
    }
    idleCv_.notify_all();
    return removed;
}

void CImageProc::FinishedOne() {
    {
        std::lock_guard lock(idleMutex_);
        --inFlight_;
    }
    idleCv_.notify_all();
}

void CImageProc::SetFrameNotify(std::function<void(int slot)> notify) {
    std::lock_guard lock(paramMutex_);
    notify_ = std::move(notify);
}

bool CImageProc::StartImageThread() {
    {
        std::lock_guard lock(idleMutex_);
        // A thread that has ended but was not joined still blocks a restart until StopImageThread
        // joins it.
        if (threadRunning_ || thread_.joinable())
            return false;
        stop_ = false;
        quit_.ResetEvent();  // a quit left over from an earlier stop
        try {
            thread_ = std::thread([this] { ImageThreadProc(this); });
        } catch (const std::system_error& e) {
            DebugLog("image thread: %s\n", e.what());
            // On failure threadRunning_ stays false, so WaitIdle and PrebuildTables treat the
            // processor as threadless.
            return false;
        }
        threadRunning_ = true;  // the thread takes idleMutex_ before it can clear it
    }
    PrebuildTables();  // the first live frame does not wait for them
    return true;
}

void CImageProc::StopImageThread() {
    // stop_ ends the loop after the current drain, and quit_ wakes a thread that is waiting. stop_
    // stays set until the next StartImageThread clears it.
    stop_ = true;
    quit_.Set();
    if (thread_.joinable())
        thread_.join();
}

bool CImageProc::IsImageThreadRunning() const {
    std::lock_guard lock(idleMutex_);
    return threadRunning_;
}

bool CImageProc::WaitIdle(uint32_t timeoutMs) {
    std::unique_lock lock(idleMutex_);
    // A thread that has ended counts as idle, so waiters never hang on buffers nobody will
    // process.
    auto idle = [this] { return inFlight_ <= 0 || !threadRunning_; };
    if (timeoutMs == platform::kInfinite) {
        idleCv_.wait(lock, idle);
        return true;
    }
    // wait_for gives the predicate's value at time-out, so false means buffers were still in
    // flight.
    return idleCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), idle);
}

int ImageThreadProc(CImageProc* proc) {
    if (!proc)
        return 0;
    proc->Run();
    return 1;
}

void CImageProc::Run() {
    platform::Event* events[2] = {&frameReady_, &quit_};
    for (;;) {
        const int signalled = platform::WaitAny(events, 2, platform::kInfinite);
        // Index 1 is quit_ in the events array.
        if (signalled == 1)
            break;
        if (signalled == platform::kWaitTimeout) {
            if (stop_)
                break;
            continue;
        }
        // Each buffer is finished only after it is processed, so WaitIdle also covers the frame
        // being converted.
        while (CRawBuf* buffer = input_.RemoveHeadLocked()) {
            ProcessBuffer(buffer);
            FinishedOne();
        }
        if (stop_)
            break;
    }
    {
        std::lock_guard lock(idleMutex_);
        // Cleared under idleMutex_ and followed by a notify, so WaitIdle waiters wake and see the
        // thread gone.
        threadRunning_ = false;
    }
    idleCv_.notify_all();
}

void CImageProc::HandBack(CRawBuf* buffer, int state) {
    buffer->m_nState = state;
    PublishRawBuf(buffer);
}

const FrameSettings& CImageProc::RefreshThreadSettings() {
    std::lock_guard lock(paramMutex_);
    // Copying only on a version change saves copying the STC curve and gamma table for frames with
    // no edits. The returned reference stays valid until the next call on this thread.
    if (threadVersion_ != shared_.version) {
        threadSettings_ = shared_.frame;
        threadVersion_ = shared_.version;
    }
    return threadSettings_;
}

void CImageProc::ProcessBuffer(CRawBuf* buffer) {
    // A buffer that is not complete is returned as dropped without conversion or notice.
    if (buffer->m_nState != RawBufComplete) {
        HandBack(buffer, RawBufDropped);
        return;
    }
    const int depth = buffer->m_nDepth;
    // A depth outside the probe's range would break the geometry (and hang the scale);
    // after a fatal cache error nothing more is converted.
    int** raw = nullptr;
    if (depth >= kMinFrameDepth && depth <= kMaxFrameDepth && buffer->IsUsable() && !fatal_) {
        raw = converter_.RawFrame(static_cast<int>(buffer->BytesPerLine()),
                                  static_cast<int>(buffer->LineCount()));
    }
    if (!raw) {
        DebugLog("frame refused: depth %d\n", depth);
        HandBack(buffer, RawBufConsumed);
        return;
    }
    const int lines = static_cast<int>(buffer->LineCount());
    const int samples = static_cast<int>(buffer->BytesPerLine());
    for (int l = 0; l < lines; ++l) {
        const uint8_t* in = buffer->Line(static_cast<uint32_t>(l));
        int* out = raw[l];
        for (int s = 0; s < samples; ++s)
            out[s] = in[s];
    }
    FrameRecord record;
    record.depth = depth;
    record.focus = buffer->m_nFocus;
    record.freq_mode = buffer->m_nFreqMode;
    record.temperature = buffer->m_fTemperature;
    // Back to the probe before any processing; the buffer is not touched again.
    HandBack(buffer, RawBufConsumed);

    record.time = platform::GetLocalTime();
    // The time is taken after the buffer goes back, and the settings snapshot is taken per frame.
    const FrameSettings& settings = RefreshThreadSettings();
    record.gain = settings.params.gain;
    record.contrast = settings.params.contrast;
    record.gamma = settings.gammaValue;
    DebugLog("RawToBitmap Start\n");
    const ConvertResult result = converter_.RawToBitmap(depth, cine_.CountAfterNextFrame(), settings, frame_);
    if (result.status == ConvertResult::Status::CacheOverflow) {
        // Once set, every later frame is refused by the check above, and the UI thread ends the
        // process.
        fatal_ = true;
        ReportCacheOverflow(result.depth.CacheRowsNeeded());
        return;
    }
    DebugLog("RawToBitmap End\n");
    // A frame that hits a cache overflow returns before this point and is never committed or
    // notified.
    const int slot = cine_.Commit(frame_, record, result.mline, settings.params.mLineAngle, depth);

    std::function<void(int)> notify;
    {
        std::lock_guard lock(paramMutex_);
        // Copied under the lock, so SetFrameNotify may replace the callback while frames are
        // processed.
        notify = notify_;
    }
    // A message is posted only when the notice's Commit returns true. The lambda holds its own
    // shared_ptr to the notice, so a posted message stays valid whatever happens to this
    // processor.
    if (notify && notice_->Commit(slot)) {
        platform::PostToUi([notify, notice = notice_] {
            if (const std::optional<int> newest = notice->Run())
                notify(*newest);
        });
        DebugLog("PostMessage(%d)\n", slot);
    }
}

void CImageProc::ReportCacheOverflow(int rowsNeeded) {
    // Workers show no message boxes: the UI thread shows both and ends the process.
    platform::PostToUi([rowsNeeded] {
        // The second box appends the rows the cache would need, and the process then ends with
        // code 0.
        ShowImagingError(IDS_IMG_RAWADDRCACHE_ERROR);
        platform::ShowMessageBox(
            resources::LoadString(IDS_IMG_ADDR_CACHE_YMAX) + platform::Format("%d", rowsNeeded),
            GetProductName());
        EndProcess(0);
    });
}

// ---------------------------------------------------------------- cine operations with messages

void CImageProc::SetFrameRecord(int index, const FrameRecord& record) {
    if (!cine_.SetFrameRecord(index, record))
        ShowImagingError(IDS_IMG_SIZE_ERROR);
}

void CImageProc::ClearReviewFrames() {
    cine_.ClearFrames();
}

void CImageProc::CopyFrameToReview(int index, const Image8& source) {
    // A size error has its own message; every other error shows the index message.
    switch (cine_.StoreFrame(index, source)) {
        case CineError::None:
            break;
        case CineError::Size:
            ShowImagingError(IDS_IMG_SIZE_ERROR);
            break;
        default:
            ShowImagingError(IDS_IMG_IDX_ERROR);
            break;
    }
}

void CImageProc::CopyFrameSlot(int frameIndex, int slot, SlotDirection direction, int side) {
    FrameRecord recalled;
    const CineError error = cine_.CopyFrameSlot(frameIndex, slot, direction, side, &recalled);
    if (error == CineError::FrameIndex) {
        ShowImagingError(IDS_IMG_BITMAP_IDX_ERROR);
    } else if (error == CineError::SlotIndex) {
        ShowImagingError(IDS_IMG_BITMAP_INFO_IDX_ERROR);
    } else if (direction == SlotDirection::Recall && frameIndex >= 0) {
        // A ring frame brought back from a slot takes the processor to its depth and focus.
        EditParams([&](ImagingParams& p) {
            p.depth = recalled.depth;
            p.focus = recalled.focus;
        });
    }
}

void CImageProc::CopyFrameToSpecialSlot(int frameIndex, int special) {
    // The views' "no frame" indices.
    if (frameIndex == -1 || frameIndex == -2 || frameIndex == -3 || frameIndex == kSpecialFrameA ||
        frameIndex == kSpecialFrameB) {
        return;
    }
    const CineError error = cine_.CopyFrameToSpecialSlot(frameIndex, special);
    if (error == CineError::FrameIndex) {
        ShowImagingError(IDS_IMG_BITMAP_IDX_ERROR);
    } else if (error == CineError::SlotIndex) {
        ShowImagingError(IDS_IMG_BITMAP_INFO_IDX_ERROR);
    }
}
