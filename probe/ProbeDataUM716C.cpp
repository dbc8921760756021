/*
 * Drives a USB ultrasound probe: it opens the device, streams frames into raw buffers, and
 * publishes each completed buffer. A static frame callback reaches the driver through m_context,
 * reads each packet and passes it to ParsePacket. ParsePacket fills the current buffer from the
 * free list and publishes it with the cached depth, focus and frequency. Open, Close,
 * StartStreaming and the stop calls serialise on m_mtxStream, and Open must come before
 * StartStreaming. WatchLoop runs until RequestStop. It ends a stream when a stop has been
 * requested and keeps the system awake while scanning is live. Setters skip the device write when
 * the value matches the cache and update the cache only on success.
 */
#include "probe/ProbeDataUM716C.h"

#include <algorithm>
#include <cstring>

#include "common/SettingsStore.h"
#include "common/SupportUtil.h"
#include "platform/KeepAwake.h"
#include "probe/RawBuf.h"
#include "probe/UsbProbe.h"

namespace {

// How long a complete frame waits for the image thread to hand a buffer back.
constexpr uint32_t kBufferWaitMs = 20;
// The watch loop polls more often while scanning is live than while idle.
constexpr uint32_t kWatchLiveMs = 100;
constexpr uint32_t kWatchIdleMs = 500;
// This is the highest index SetTxFrequency accepts.
constexpr int kTxFrequencyMax = 5;
// The linear and convex defaults are returned by GetTxFrequency when the register read fails.
constexpr int kLinearDefaultTxFrequency = 4;
constexpr int kConvexDefaultTxFrequency = 0;

int ProbeTypeOf(uint32_t hardwareId) {
    // An identity not yet read, or any kind other than convex or linear, maps to ProbeTypeNone.
    if (hardwareId == kProbeIdentityUnread)
        return ProbeTypeNone;
    switch (ProbeKindWord(hardwareId)) {
        case kProbeKindConvex:
            return ProbeTypeConvex;
        case kProbeKindLinear:
            return ProbeTypeLinear;
        default:
            return ProbeTypeNone;
    }
}

const TxFrequencyTable& LinearTxFrequencies() {
    // Entries are keyed by the index SetTxFrequency takes; linear probes use 3 to 5.
    static const TxFrequencyTable table = {{3, {"6.7", 1}}, {4, {"8.0", 1}}, {5, {"10.0", 0}}};
    return table;
}

const TxFrequencyTable& ConvexTxFrequencies() {
    static const TxFrequencyTable table = {{0, {"4.0", 1}}, {1, {"3.3", 1}}, {2, {"2.8", 1}}};
    return table;
}

// The depth a frame was taken at: its own header's when that is a depth the probe images at,
// else the last depth sent.
int FrameDepth(const ProbeFrameHeader& header, int cachedDepth) {
    // A header depth outside the probe's range falls back to cachedDepth, the last depth SetDepth
    // applied.
    const int depth = header.depthMm;
    return depth >= kProbeMinDepthMm && depth <= kProbeMaxDepthMm ? depth : cachedDepth;
}

}  // namespace

CProbeDataUM716C::CProbeDataUM716C() {
    // The static OnFrameReady has no this pointer, so it finds the driver through this context.
    m_context.driver = this;
}

CProbeDataUM716C::~CProbeDataUM716C() {
    // Close stops any stream and clears the frame callback before the members holding the context
    // go away.
    Close();
}

bool CProbeDataUM716C::IsLinearProbe() {
    return ProbeTypeOf(UsbProbeGetHardwareId()) == ProbeTypeLinear;
}

int* CProbeDataUM716C::GetProbeType(int* type) {
    const int t = ProbeTypeOf(UsbProbeGetHardwareId());
    if (type)
        *type = t;
    // Returns the pointer it was given, so Open can write *GetProbeType(&type); a null argument
    // still yields null.
    return type;
}

// ---- Opening, closing and streaming

bool CProbeDataUM716C::Open(void* ownerWindow) {
    std::lock_guard lock(m_mtxStream);
    // A second Open while open fails without touching the current state.
    if (m_bOpen)
        return false;
    m_hOwnerWindow = ownerWindow;
    // The current buffer is taken before the device opens. If UsbProbeOpen fails, false is
    // returned and m_bOpen stays false.
    m_pCurrentBuffer = TakeFreeBuffer();
    m_bStop = false;
    if (!UsbProbeOpen())
        return false;
    m_bOpen = true;
    // The callback is registered only after a successful open.
    UsbProbeSetFrameCallback(&CProbeDataUM716C::OnFrameReady, &m_context);
    int type = ProbeTypeNone;
    // Each open re-applies the stored settings of the section for this probe type.
    const int section = ProbeTypeToConfigSection(*GetProbeType(&type));
    SetHiFrameMode(GetSettingInt(section, SettingKeyTable::hi_frame_mode));
    SetAutoSleepTime(GetSettingInt(section, SettingKeyTable::auto_sleep_time));
    SetImageFilter(GetSettingInt(section, SettingKeyTable::image_filter));
    return true;
}

void CProbeDataUM716C::Close() {
    std::lock_guard lock(m_mtxStream);
    // The stream is also stopped if it is running without having been started here.
    if (m_bStreamStarted || UsbProbeIsRunning())
        StopStreamingLocked();
    if (m_bOpen) {
        // The stream threads are gone: no frame can reach this driver any more.
        UsbProbeClearFrameCallback();
        UsbProbeClose();
        m_bOpen = false;
    }
    // The USB log is closed even when the driver was never opened.
    CloseUsbLog();
    // The buffers go back to their owner with the free list; keep no pointer into them.
    m_lstFreeBuffers.RemoveAllLocked();
    m_pCurrentBuffer = nullptr;
}

int CProbeDataUM716C::StartStreaming() {
    std::lock_guard lock(m_mtxStream);
    // While the stream runs the current buffer belongs to the assembler thread.
    if (!m_bOpen || UsbProbeIsRunning())
        return 0;
    // Clearing the current buffer drops any partial data from an earlier stream.
    if (m_pCurrentBuffer)
        m_pCurrentBuffer->Clear();
    OpenUsbLog();
    m_bStreamStarted = true;
    const int started = UsbProbeStart();
    // m_bStartFailed records a zero return from UsbProbeStart so that IsDeviceLost reports it.
    m_bStartFailed = started == 0;
    return started;
}

bool CProbeDataUM716C::IsDeviceLost() {
    // The device counts as lost once a start has failed or the reader gave up.
    return m_bStartFailed.load() || UsbProbeGetStreamStats().readerGaveUp;
}

void CProbeDataUM716C::StopStreaming() {
    std::lock_guard lock(m_mtxStream);
    StopStreamingLocked();
}

// The stop event may be older than the stream: the user's freeze stopped the stream itself when
// this thread was late, and a new stream has started since. Only a stop still asked for ends it.
void CProbeDataUM716C::StopStreamingIfRequested() {
    std::lock_guard lock(m_mtxStream);
    if (m_nScanState.load() == ProbeScanStopRequested)
        StopStreamingLocked();
}

// The caller must hold m_mtxStream. The state becomes stopped even when no stream was started
// here.
void CProbeDataUM716C::StopStreamingLocked() {
    if (m_bStreamStarted) {
        UsbProbeStop();  // ends both stream threads whatever the probe answers
        CloseUsbLog();
        m_bStreamStarted = false;
    }
    m_nScanState = ProbeScanStopped;
}

// ---- The watch loop

bool CProbeDataUM716C::RequestStop() {
    // The flag is set before the event, so the frame path drops packets by the time WatchLoop
    // wakes.
    m_bStop = true;
    m_evStop.Set();
    return true;
}

bool CProbeDataUM716C::WatchLoop() {
    if (m_bStop)
        return false;
    bool result = true;
    int lastState = -1;
    for (;;) {
        const uint32_t timeout = m_nScanState.load() == ProbeScanLive ? kWatchLiveMs : kWatchIdleMs;
        // Result 0 is m_evStop and 1 is m_evStreamStop; any other value apart from a timeout ends
        // the loop with false.
        const int signalled = platform::WaitAny(m_evStop, m_evStreamStop, timeout);
        if (signalled == 0) {
            m_bStop = true;
            break;
        }
        if (signalled == 1) {
            StopStreamingIfRequested();
        } else if (signalled == platform::kWaitTimeout) {
            // The timeout path also checks for a stop request, so a request ends the stream within
            // one timeout even without the event.
            StopStreamingIfRequested();
            const int state = m_nScanState.load();
            // lastState starts at -1, so the first timeout always sets the keep-awake request;
            // after that it changes only with the state.
            if (state != lastState) {
                platform::KeepSystemAwake(state == ProbeScanLive);
                lastState = state;
            }
        } else {
            m_bStop = true;
            result = false;
            break;
        }
        if (m_bStop)
            break;
    }
    // The request lives with the loop, as a thread's execution state does.
    platform::KeepSystemAwake(false);
    return result;
}

// ---- Frames

void CProbeDataUM716C::OnFrameReady(void* context) {
    auto* ctx = static_cast<FrameContext*>(context);
    // Frames are dropped once a stop has been requested.
    if (!ctx || !ctx->driver || ctx->driver->m_bStop)
        return;
    // A zero or negative count is treated as no frame.
    const int32_t count = UsbProbeGetFrame(ctx->frame, sizeof(ctx->frame));
    if (count <= 0)
        return;
    ctx->driver->SetLastReceiveTime(GetElapsedMicroseconds());
    ctx->driver->ParsePacket(ctx->frame, count);
}

void CProbeDataUM716C::ParsePacket(const uint8_t* frame, int32_t count) {
    // Every packet is logged, including those dropped below.
    WriteUsbLog(frame, static_cast<size_t>(count));
    // Packets shorter than a full frame, or arriving while not live, are ignored.
    if (m_nScanState.load() != ProbeScanLive || count < static_cast<int32_t>(kProbeFrameBytes))
        return;
    if (m_bStop)
        return;
    if (!m_pCurrentBuffer) {
        // With no buffer in hand, the wait is at most kBufferWaitMs; if none comes back, the frame
        // is counted as lost.
        m_pCurrentBuffer = TakeFreeBufferWaiting(kBufferWaitMs);
        if (!m_pCurrentBuffer) {
            ++m_nLostFrames;
            return;
        }
        m_pCurrentBuffer->Clear();
    }
    CRawBuf* buffer = m_pCurrentBuffer;
    ProbeFrameHeader header;
    // The header is copied out rather than cast, so the byte buffer's alignment does not matter.
    std::memcpy(&header, frame, sizeof(header));
    // Only frame types 1 and 2 copy image lines; any other type still publishes the cleared
    // buffer.
    if (header.frameType == 1 || header.frameType == 2) {
        // Each copy is limited to the smaller of the buffer's and the frame's sizes, while the
        // source stride stays kProbeSamplesPerLine.
        const uint32_t lines = std::min<uint32_t>(buffer->LineCount(), kProbeLinesPerFrame);
        const uint32_t bytes = std::min<uint32_t>(buffer->BytesPerLine(), kProbeSamplesPerLine);
        const uint8_t* image = frame + sizeof(ProbeFrameHeader);
        for (uint32_t l = 0; l < lines; ++l)
            std::memcpy(buffer->Line(l), image + static_cast<size_t>(l) * kProbeSamplesPerLine, bytes);
    }
    // The state is checked again because scanning may have left live during the copy; the partly
    // filled buffer is cleared and reused.
    if (m_nScanState.load() != ProbeScanLive) {
        buffer->Clear();  // stays the current buffer
        return;
    }
    buffer->m_nDepth = FrameDepth(header, m_nCachedDepth.load());
    buffer->m_nFocus = m_nCachedFocus.load();
    buffer->m_nFreqMode = m_nCachedTxFrequency.load();
    buffer->m_fTemperature = header.temperature;
    buffer->m_nState = RawBufComplete;
    // The pointer is dropped before publishing, since the buffer then belongs to the image side.
    m_pCurrentBuffer = nullptr;
    PublishRawBuf(buffer);
    // A stop requested during this frame wakes the watch loop, which ends the stream.
    if (m_nScanState.load() == ProbeScanStopRequested)
        m_evStreamStop.Set();
    // The next buffer is taken without waiting; if none is free, the next packet waits for one.
    m_pCurrentBuffer = TakeFreeBuffer();
    if (m_pCurrentBuffer)
        m_pCurrentBuffer->Clear();
}

// ---- Geometry and settings

int CProbeDataUM716C::ReadParameter(uint32_t id, int fallback) {
    uint32_t value = 0;
    // A failed register read returns fallback instead of a partial value.
    return UsbProbeGetRegister(id, &value) ? static_cast<int>(value) : fallback;
}

double CProbeDataUM716C::GetMinDepth() {
    return IsLinearProbe() ? 38.0 : 70.0;
}

double CProbeDataUM716C::GetMaxDepth() {
    return IsLinearProbe() ? 120.0 : 225.0;
}

bool CProbeDataUM716C::SetDepth(int millimetres) {
    // An unchanged depth succeeds without a device write; the cache changes only when the write
    // succeeds.
    if (millimetres == m_nCachedDepth.load())
        return true;
    if (!UsbProbeSetDepth(millimetres))
        return false;
    m_nCachedDepth = millimetres;
    return true;
}

bool CProbeDataUM716C::SetFocus(int millimetres) {
    // Focus is clamped first, so 0 becomes 1 and is written as 1.
    millimetres = std::clamp(millimetres, 1, static_cast<int>(kProbeMaxFocusMm));
    if (millimetres == m_nCachedFocus.load())
        return true;
    if (!UsbProbeSetFocus(millimetres))
        return false;
    m_nCachedFocus = millimetres;
    return true;
}

bool CProbeDataUM716C::SetHiFrameMode(int on) {
    // These register setters succeed only when the call returns exactly 1.
    return UsbProbeSetRegister(kProbeParamHiFrameMode, static_cast<uint32_t>(on)) == 1;
}

int CProbeDataUM716C::GetHiFrameMode() {
    return ReadParameter(kProbeParamHiFrameMode, 0);
}

bool CProbeDataUM716C::SetAutoSleepTime(int seconds) {
    return UsbProbeSetRegister(kProbeParamAutoSleepTime, static_cast<uint32_t>(seconds)) == 1;
}

int CProbeDataUM716C::GetAutoSleepTime() {
    // If the register read fails, the auto-sleep time defaults to 5.
    return ReadParameter(kProbeParamAutoSleepTime, 5);
}

void CProbeDataUM716C::GetAutoSleepTimeRange(int* lowest, int* highest) {
    // The auto-sleep range is 1 to 7200; either pointer may be null.
    if (lowest)
        *lowest = 1;
    if (highest)
        *highest = 7200;
}

bool CProbeDataUM716C::SetImageFilter(int on) {
    return UsbProbeSetRegister(kProbeParamImageFilter, static_cast<uint32_t>(on)) == 1;
}

int CProbeDataUM716C::GetImageFilter() {
    return ReadParameter(kProbeParamImageFilter, 1);
}

// ---- Identity

uint32_t CProbeDataUM716C::GetVersionB() {
    return UsbProbeGetVersionB();
}

uint32_t CProbeDataUM716C::GetVersionA() {
    return UsbProbeGetVersionA();
}

uint32_t CProbeDataUM716C::GetHardwareId() {
    return UsbProbeGetHardwareId();
}

bool CProbeDataUM716C::IsSupportedVersion() {
    const uint32_t hardwareId = GetHardwareId();
    const uint32_t versionB = GetVersionB();
    const uint32_t versionA = GetVersionA();
    return IsSupportedProbeIdentity(hardwareId, versionB, versionA);
}

bool CProbeDataUM716C::MatchesIdentity(uint32_t hardwareId, uint32_t versionB, uint32_t versionA) {
    // The probe's current identity is read and compared with all three given values.
    const uint32_t id = GetHardwareId();
    const uint32_t b = GetVersionB();
    const uint32_t a = GetVersionA();
    return id == hardwareId && b == versionB && a == versionA;
}

// ---- Transmit frequency and features

bool CProbeDataUM716C::SetTxFrequency(int index) {
    // Indices outside 0 to kTxFrequencyMax fail, so 6 returns false; any nonzero return from the
    // register write counts as success.
    if (index < 0 || index > kTxFrequencyMax)
        return false;
    if (index == m_nCachedTxFrequency.load())
        return true;
    if (!UsbProbeSetRegister(kProbeParamTxFrequency, static_cast<uint32_t>(index)))
        return false;
    m_nCachedTxFrequency = index;
    return true;
}

int CProbeDataUM716C::GetTxFrequency() {
    uint32_t value = 0;
    if (UsbProbeGetRegister(kProbeParamTxFrequency, &value))
        return static_cast<int>(value);
    return GetDefaultTxFrequency();  // asked only when the read failed
}

int CProbeDataUM716C::GetDefaultTxFrequency() {
    return IsLinearProbe() ? kLinearDefaultTxFrequency : kConvexDefaultTxFrequency;
}

TxFrequencyTable CProbeDataUM716C::GetTxFrequencyTable() {
    // Returns a copy of the static table for the current probe type.
    return IsLinearProbe() ? LinearTxFrequencies() : ConvexTxFrequencies();
}

bool CProbeDataUM716C::IsFeatureSupported(int feature) {
    // Every feature value from ProbeFeatureFocus to ProbeFeatureTxFrequency inclusive is
    // supported.
    return feature >= ProbeFeatureFocus && feature <= ProbeFeatureTxFrequency;
}
