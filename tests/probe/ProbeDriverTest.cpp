// The 716C driver on the simulated probe: opening with the probe's stored settings, its
// setters and getters with their caches, identity and version checks, the frame callback
// filling and stamping raw frame buffers, the watch loop, and stopping from several threads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <thread>

#include "ProbeLinkFixture.h"
#include "platform/FileSystem.h"
#include "probe/ProbeDataUM716C.h"
#include "probe/RawBuf.h"

using namespace probetest;

namespace {

// The fixture builds on ProbeLinkTest, which supplies the simulated device, dir, the inhibitor and
// the Attach, Sim and WithFaults helpers.
class ProbeDriver : public ProbeLinkTest {
protected:
    void TearDown() override {
        // g_pProbe is cleared before the driver is destroyed, so nothing reaches a deleted driver
        // through the global. The base TearDown runs last.
        if (probe) {
            probe->Close();
            g_pProbe = nullptr;
            probe.reset();
        }
        ProbeLinkTest::TearDown();
    }

    // A driver opened on a probe set up as `options`, in g_pProbe, with `buffers` raw frame
    // buffers handed to it the way the main window does.
    void OpenDriver(sim::SimOptions options = Stepped(), int buffers = 3) {
        Attach(std::move(options));
        probe = std::make_unique<CProbeDataUM716C>();
        // The global is set before Open, so the driver is already reachable through g_pProbe while
        // it opens.
        g_pProbe = probe.get();
        ASSERT_TRUE(probe->Open(nullptr));
        for (int i = 0; i < buffers; ++i) {
            // Each buffer is 1024 samples by 128 lines, the driver's fixed geometry. Publishing it
            // puts it on the driver's free list, so GetFreeBufferCount starts at `buffers`.
            pool.push_back(std::make_unique<CRawBuf>(1024, 128));
            pool.back()->Clear();
            PublishRawBuf(pool.back().get());
        }
    }

    size_t SentCount(uint16_t code) {
        const auto codes = device->CommandCodes();
        // Counts how many times the device received the given command code.
        return static_cast<size_t>(std::count(codes.begin(), codes.end(), code));
    }

    // A frame as the USB module hands it on: header, then 128 lines of `value`.
    static std::vector<uint8_t> Frame(uint16_t depth, uint8_t value, float temperature = 32.5f) {
        // The whole frame is filled with `value`, and then the header is copied over its start.
        // The default temperature of 32.5 is the value expected in the stamped buffer.
        std::vector<uint8_t> frame(kProbeFrameBytes, value);
        ProbeFrameHeader h{};
        h.frameType = 1;
        h.depthMm = depth;
        h.temperature = temperature;
        std::memcpy(frame.data(), &h, sizeof(h));
        return frame;
    }

    RawFrameRouter router;  // outlives the driver
    // pool is declared before probe, so the buffers are destroyed after the driver, as the router
    // is.
    std::vector<std::unique_ptr<CRawBuf>> pool;
    std::unique_ptr<CProbeDataUM716C> probe;
};

}  // namespace

TEST_F(ProbeDriver, OpenSendsTheProbesStoredSettings) {
    ASSERT_TRUE(SetSettingInt(SettingSectionProbeConvex, SettingKeyTable::hi_frame_mode, 1));
    ASSERT_TRUE(SetSettingInt(SettingSectionProbeConvex, SettingKeyTable::auto_sleep_time, 600));
    ASSERT_TRUE(SetSettingInt(SettingSectionProbeConvex, SettingKeyTable::image_filter, 0));
    OpenDriver();
    // The register reads 0 for a stored hi frame mode of 1, while the getter reports the stored 1.
    EXPECT_EQ(Sim().ProbeRegister(kProbeRegisterHiFrameMode), 0u);
    EXPECT_EQ(Sim().ProbeRegister(kProbeRegisterAutoSleepTime), 600u);
    EXPECT_EQ(probe->GetHiFrameMode(), 1);
    EXPECT_EQ(probe->GetAutoSleepTime(), 600);
    EXPECT_EQ(probe->GetImageFilter(), 0);
    EXPECT_EQ(probe->GetFreeBufferCount(), 3u);
    EXPECT_EQ(probe->GetScanState(), ProbeScanNeverStarted);
    // A second driver cannot open a device that is already held.
    EXPECT_FALSE(CProbeDataUM716C().Open(nullptr));  // the device is taken
}

TEST_F(ProbeDriver, OpeningWithoutAProbeFails) {
    CProbeDataUM716C driver;
    // Without an attached probe, Open fails, StartStreaming returns 0, and Close on the unopened
    // driver still runs.
    EXPECT_FALSE(driver.Open(nullptr));
    EXPECT_EQ(driver.StartStreaming(), 0);
    driver.Close();
}

TEST_F(ProbeDriver, FocusDepthAndFrequencyKeepTheirLastAcceptedValues) {
    OpenDriver();
    // A refused value leaves the focus unset at -1.
    EXPECT_FALSE(probe->SetFocus(0));  // sent as 1, which the module refuses
    EXPECT_EQ(probe->GetFocus(), -1);
    EXPECT_TRUE(probe->SetFocus(300));  // clamped to 240
    EXPECT_EQ(probe->GetFocus(), 240);
    EXPECT_TRUE(probe->SetDepth(150));
    device->ClearCommands();
    EXPECT_TRUE(probe->SetDepth(150));
    EXPECT_TRUE(probe->SetFocus(240));
    // Values equal to the cached ones are answered from the cache without any command.
    EXPECT_TRUE(device->Commands().empty());  // cached: nothing sent
    // A depth of 19 is refused and the cache keeps 150.
    EXPECT_FALSE(probe->SetDepth(19));
    EXPECT_EQ(probe->GetCachedDepth(), 150);
    EXPECT_FALSE(probe->SetTxFrequency(6));
    EXPECT_FALSE(probe->SetTxFrequency(-1));
    EXPECT_FALSE(probe->SetTxFrequency(4));  // the convex probe refuses it
    // Of the refused calls after the clear, only frequency 4 reached the device. 19, 6 and -1 were
    // turned down before anything was sent.
    EXPECT_TRUE(device->Commands().size() == 1);
    EXPECT_TRUE(probe->SetTxFrequency(2));
    EXPECT_EQ(probe->GetTxFrequency(), 2);
    EXPECT_EQ(probe->GetCachedTxFrequency(), 2);
    EXPECT_EQ(probe->GetMaxFocus(), 240);
}

TEST_F(ProbeDriver, ReadsThatFailGiveTheDefaults) {
    for (bool linear : {false, true}) {
        // Each pass uses a fresh driver on a probe whose reads fail. Every getter then falls back
        // to its default, and the frequency default matches the kind's default in the table of the
        // next test.
        OpenDriver(WithFaults("reply-status command=0x200A count=0", linear));
        EXPECT_EQ(probe->GetHiFrameMode(), 0);
        EXPECT_EQ(probe->GetAutoSleepTime(), 5);
        EXPECT_EQ(probe->GetImageFilter(), 1);  // the host's own
        EXPECT_EQ(probe->GetTxFrequency(), linear ? 4 : 0);
        probe->Close();
        probe.reset();
        // Detaching here lets the next pass's OpenDriver attach a fresh device.
        usbdriver::DetachAllDevices();
    }
}

TEST_F(ProbeDriver, ProbeTypeDepthRangeAndFrequenciesFollowTheHardwareId) {
    struct Case {
        bool linear;
        int type, section;
        double minDepth, maxDepth;
        int defaultFrequency;
        std::map<int, std::pair<std::string, int>> frequencies;
    };
    // For each kind, the test checks the depth range, the default frequency and the table of
    // frequencies with their labels and offered flags. Linear 10.0 is listed but not offered.
    const Case cases[] = {
        {true,
         ProbeTypeLinear,
         SettingSectionProbeLinear,
         38.0,
         120.0,
         4,
         {{3, {"6.7", 1}}, {4, {"8.0", 1}}, {5, {"10.0", 0}}}},
        {false,
         ProbeTypeConvex,
         SettingSectionProbeConvex,
         70.0,
         225.0,
         0,
         {{0, {"4.0", 1}}, {1, {"3.3", 1}}, {2, {"2.8", 1}}}},
    };
    for (const Case& c : cases) {
        // No buffers are needed because no frames are handled.
        OpenDriver(Stepped(c.linear), 0);
        int type = -1;
        // GetProbeType returns the pointer it was given.
        EXPECT_EQ(probe->GetProbeType(&type), &type);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(ProbeTypeToConfigSection(type), c.section);
        EXPECT_EQ(probe->GetMinDepth(), c.minDepth);
        EXPECT_EQ(probe->GetMaxDepth(), c.maxDepth);
        EXPECT_EQ(probe->GetDefaultTxFrequency(), c.defaultFrequency);
        std::map<int, std::pair<std::string, int>> table;
        for (const auto& [index, entry] : probe->GetTxFrequencyTable())
            table[index] = {entry.label, entry.offered};
        EXPECT_EQ(table, c.frequencies);
        probe->Close();
        probe.reset();
        usbdriver::DetachAllDevices();
    }
    EXPECT_EQ(ProbeTypeToConfigSection(ProbeTypeNone), SettingSectionNone);
}

TEST_F(ProbeDriver, TheFixedGeometryAndFeatures) {
    OpenDriver();
    EXPECT_EQ(probe->GetSamplesPerLine(), 1024);
    EXPECT_EQ(probe->GetLineCount(), 128);
    EXPECT_EQ(probe->GetScanParam(), 0);
    EXPECT_FALSE(probe->GetScanFlag());
    EXPECT_FALSE(probe->HasSamplePitch());
    EXPECT_EQ(probe->GetSamplePitch(), CProbeData::kUnset);
    EXPECT_EQ(probe->GetGeometryExtra(), CProbeData::kUnset);
    EXPECT_EQ(probe->GetConvexRadius(), 60.0);
    EXPECT_EQ(probe->GetFieldOfView(), 60.0);
    for (int f = 0; f <= 4; ++f)
        EXPECT_TRUE(probe->IsFeatureSupported(f)) << f;
    EXPECT_FALSE(probe->IsFeatureSupported(5));
    EXPECT_FALSE(probe->IsFeatureSupported(-1));
    int lo = 0, hi = 0;
    probe->GetAutoSleepTimeRange(&lo, &hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 7200);
    probe->SetLastReceiveTime(1234.5);
    EXPECT_EQ(probe->GetLastReceiveTime(), 1234.5);
    // SetViewState returns the value it was given.
    EXPECT_EQ(probe->SetViewState(2), 2);
}

TEST_F(ProbeDriver, SupportedIdentitiesAndVersions) {
    struct Case {
        uint32_t hardwareId, versionB, versionA;
        bool supported;
    };
    const Case cases[] = {
        {0x01010010, 0x18093001, 0x18091803, true},   // linear only
        {0x01010000, 0x18093001, 0x18091803, false},  // the same on a convex probe
        {0x01A10000, 0x20012901, 0x20012901, true},   // the other model word, both kinds
        {0x01010000, 0x18033001, 0x18032802, true},   // convex only
        {0x01020000, 0x20012901, 0x20012901, false},  // an unknown model
        {0x01010020, 0x20012901, 0x20012901, false},  // an unknown kind
        {0x01010000, 0x20012901, 0x19110601, false},  // versions that do not pair
    };
    for (const Case& c : cases) {
        sim::SimOptions o = Stepped();
        o.hardwareId = c.hardwareId;
        o.versionB = c.versionB;
        o.versionA = c.versionA;
        OpenDriver(o, 0);
        EXPECT_EQ(probe->IsSupportedVersion(), c.supported) << std::hex << c.hardwareId << " " << c.versionB;
        // The identity must match on all three words: adding 1 to versionA is enough to fail.
        EXPECT_TRUE(probe->MatchesIdentity(c.hardwareId, c.versionB, c.versionA));
        EXPECT_FALSE(probe->MatchesIdentity(c.hardwareId, c.versionB, c.versionA + 1));
        probe->Close();
        probe.reset();
        usbdriver::DetachAllDevices();
    }
}

TEST_F(ProbeDriver, AnUnreadableIdentityIsNoProbeTypeWithConvexLimits) {
    OpenDriver(WithFaults("identity-unreadable"), 0);
    int type = -1;
    probe->GetProbeType(&type);
    EXPECT_EQ(type, ProbeTypeNone);
    // With no readable identity, the type is None but the depth limits are the convex ones.
    EXPECT_EQ(probe->GetMinDepth(), 70.0);
    EXPECT_EQ(probe->GetMaxDepth(), 225.0);
    EXPECT_FALSE(probe->IsSupportedVersion());
    EXPECT_EQ(probe->GetHardwareId(), kProbeIdentityUnread);
}

// ---- Buffers

TEST_F(ProbeDriver, BuffersTakenFromTheFreeListAreCheckedFirst) {
    // No buffers are published, so the free list holds only the ones returned here.
    OpenDriver(Stepped(), 0);
    router.recordStates = true;
    CRawBuf stale(1024, 128), good(1024, 128), rowless(0, 0);
    ASSERT_FALSE(rowless.IsUsable());
    // Null and 0×0 buffers are ignored, so the list stays empty.
    probe->ReturnBuffer(&rowless);  // never listed
    probe->ReturnBuffer(nullptr);
    EXPECT_EQ(probe->GetFreeBufferCount(), 0u);
    stale.m_nState = RawBufComplete;
    good.m_nState = RawBufConsumed;
    probe->ReturnBuffer(&stale);
    probe->ReturnBuffer(&good);
    // Buffers are checked in the order they were returned. The stale Complete buffer is dropped
    // and the router hears of it, and the Consumed one is taken.
    EXPECT_EQ(probe->TakeFreeBuffer(), &good);
    EXPECT_EQ(stale.m_nState, RawBufDropped);
    EXPECT_EQ(good.m_nState, RawBufTaken);
    EXPECT_EQ(router.States(), (std::vector<int>{RawBufDropped, RawBufTaken}));
    EXPECT_EQ(probe->TakeFreeBuffer(), nullptr);
}

TEST_F(ProbeDriver, AFrameIsCopiedStampedAndPublishedComplete) {
    OpenDriver();
    ASSERT_TRUE(probe->SetDepth(150));
    ASSERT_TRUE(probe->SetFocus(60));
    ASSERT_TRUE(probe->SetTxFrequency(1));
    probe->SetScanState(ProbeScanLive);
    std::vector<uint8_t> frame = Frame(180, 0);
    for (size_t l = 0; l < 128; ++l)
        std::memset(frame.data() + 48 + l * 1024, static_cast<int>(l), 1024);
    probe->ParsePacket(frame.data(), static_cast<int32_t>(frame.size()));
    CRawBuf* b = router.WaitComplete();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_nState, RawBufComplete);
    EXPECT_EQ(b->m_nDepth, 180);  // the frame's own depth, not the last one sent
    // Focus and frequency come from the last accepted settings.
    EXPECT_EQ(b->m_nFocus, 60);
    EXPECT_EQ(b->m_nFreqMode, 1);
    EXPECT_EQ(b->m_fTemperature, 32.5f);
    for (uint32_t l = 0; l < 128; ++l)
        ASSERT_EQ(b->Line(l)[1023], l);
    // The next buffer is already taken and cleared.
    EXPECT_NE(probe->GetCurrentBuffer(), nullptr);
    EXPECT_EQ(probe->GetCurrentBuffer()->m_nState, RawBufCleared);
    // With three buffers, one is complete, one is current and cleared, and one is still free.
    EXPECT_EQ(probe->GetFreeBufferCount(), 1u);
}

TEST_F(ProbeDriver, AFrameWithoutADepthOfItsOwnTakesTheLastOneSent) {
    OpenDriver();
    probe->SetScanState(ProbeScanLive);
    // 0, 19 and 241 are all treated as the frame having no depth of its own. With no depth sent
    // yet, the stamp is -1.
    for (uint16_t depth : {0, 19, 241}) {
        probe->ParsePacket(Frame(depth, 1).data(), static_cast<int32_t>(kProbeFrameBytes));
        CRawBuf* b = router.WaitComplete();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->m_nDepth, -1) << depth;  // never sent: the image thread refuses it
        // Handing the buffer back leaves a buffer for the next frame.
        RawFrameRouter::Consume(b);
    }
    ASSERT_TRUE(probe->SetDepth(90));
    probe->ParsePacket(Frame(0, 1).data(), static_cast<int32_t>(kProbeFrameBytes));
    CRawBuf* b = router.WaitComplete();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_nDepth, 90);
}

TEST_F(ProbeDriver, FramesOutsideLiveImagingAreDropped) {
    OpenDriver();
    const std::vector<uint8_t> frame = Frame(150, 7);
    probe->ParsePacket(frame.data(), static_cast<int32_t>(frame.size()));  // never started
    probe->SetScanState(ProbeScanStopRequested);
    probe->ParsePacket(frame.data(), static_cast<int32_t>(frame.size()));
    probe->SetScanState(ProbeScanLive);
    // A length of just the header is too short to hold image lines.
    probe->ParsePacket(frame.data(), static_cast<int32_t>(sizeof(ProbeFrameHeader)));  // header only
    EXPECT_EQ(router.WaitComplete(std::chrono::milliseconds(0)), nullptr);
    // None of the three packets took a buffer.
    EXPECT_EQ(probe->GetFreeBufferCount(), 3u);
}

TEST_F(ProbeDriver, AFrameWithNoFreeBufferIsLostAfterAShortWait) {
    OpenDriver(Stepped(), 1);
    probe->SetScanState(ProbeScanLive);
    const std::vector<uint8_t> frame = Frame(150, 7);
    probe->ParsePacket(frame.data(), static_cast<int32_t>(frame.size()));
    CRawBuf* only = router.WaitComplete();
    ASSERT_NE(only, nullptr);
    // The only buffer has not been handed back yet, so this frame waits briefly and is then
    // counted as lost.
    probe->ParsePacket(frame.data(), static_cast<int32_t>(frame.size()));  // the one buffer is away
    EXPECT_EQ(probe->GetLostFrameCount(), 1u);
    // Handed back while the next frame waits for it: that frame is not lost.
    std::thread imageThread([&] { RawFrameRouter::Consume(only); });
    // Consume in the other thread may return the buffer while this parse is waiting for one.
    probe->ParsePacket(frame.data(), static_cast<int32_t>(frame.size()));
    imageThread.join();
    if (probe->GetLostFrameCount() == 1u) {
        EXPECT_EQ(router.WaitComplete(), only);
    } else {
        // The hand-back came after the wait: only on a machine slower than 20 ms per thread start.
        EXPECT_EQ(probe->GetLostFrameCount(), 2u);
    }
}

// ---- Streaming, the watch loop and stopping

TEST_F(ProbeDriver, TheSimulatedProbesFramesArriveStampedWithTheirDepth) {
    // The probe takes the new depth but its reply is lost: the host's cache still says 150.
    OpenDriver(WithFaults("reply-code command=0x1003 occurrence=2"));
    // The second depth command's reply is lost, so SetDepth(100) reports failure although the
    // probe took 100. The frame carries its own depth, so the stamp is 100.
    ASSERT_TRUE(probe->SetDepth(150));
    EXPECT_FALSE(probe->SetDepth(100));
    ASSERT_EQ(probe->StartStreaming(), 1);
    probe->SetScanState(ProbeScanLive);
    // Setting -1 first shows that it was the frame that updated the receive time.
    probe->SetLastReceiveTime(-1.0);
    Sim().StepFrames(1);
    CRawBuf* b = router.WaitComplete();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_nDepth, 100);
    EXPECT_GT(b->m_fTemperature, 29.9f);
    EXPECT_GE(probe->GetLastReceiveTime(), 0.0);  // the frame re-armed the main window's watchdog
    probe->StopStreaming();
    EXPECT_EQ(probe->GetScanState(), ProbeScanStopped);
}

TEST_F(ProbeDriver, StartingWhileStreamingLeavesTheStreamAlone) {
    OpenDriver();
    ASSERT_EQ(probe->StartStreaming(), 1);
    CRawBuf* current = probe->GetCurrentBuffer();
    // A start while streaming returns 0 and does not take another buffer.
    EXPECT_EQ(probe->StartStreaming(), 0);
    EXPECT_EQ(probe->GetCurrentBuffer(), current);
    EXPECT_TRUE(UsbProbeIsRunning());
}

TEST_F(ProbeDriver, StopsFromSeveralThreadsStopTheStreamOnce) {
    OpenDriver();
    ASSERT_EQ(probe->StartStreaming(), 1);
    probe->SetScanState(ProbeScanLive);
    device->ClearCommands();
    std::vector<std::thread> stoppers;
    for (int i = 0; i < 3; ++i)
        stoppers.emplace_back([&] { probe->StopStreaming(); });
    for (std::thread& t : stoppers)
        t.join();
    EXPECT_EQ(SentCount(kProbeCommandStopStreaming), 1u);
    EXPECT_EQ(probe->GetScanState(), ProbeScanStopped);
    EXPECT_FALSE(UsbProbeIsRunning());
    probe->StopStreaming();
    EXPECT_EQ(SentCount(kProbeCommandStopStreaming), 1u);
}

TEST_F(ProbeDriver, AStopTheProbeDoesNotAnswerStillEndsTheStream) {
    OpenDriver(WithFaults("no-reply command=0x0002"));
    ASSERT_EQ(probe->StartStreaming(), 1);
    // Even when the stop gets no reply, the stream ends and no read is left pending.
    probe->StopStreaming();
    EXPECT_FALSE(UsbProbeIsRunning());
    EXPECT_EQ(probe->GetScanState(), ProbeScanStopped);
    EXPECT_EQ(Sim().State().pendingReads, 0u);
}

TEST_F(ProbeDriver, ClosingWhileStreamingStopsFirst) {
    OpenDriver();
    ASSERT_EQ(probe->StartStreaming(), 1);
    probe->SetScanState(ProbeScanLive);
    Sim().StepFrames(1);
    ASSERT_NE(router.WaitComplete(), nullptr);
    // Close stops the stream, empties the free list and closes the device file. A StartStreaming
    // after Close returns 0.
    probe->Close();
    EXPECT_FALSE(UsbProbeIsRunning());
    EXPECT_FALSE(UsbProbeIsOpen());
    EXPECT_EQ(probe->GetFreeBufferCount(), 0u);
    EXPECT_FALSE(Sim().State().fileOpen);
    probe->Close();  // twice is harmless
    ASSERT_EQ(probe->StartStreaming(), 0);
}

TEST_F(ProbeDriver, DeletingAStreamingDriverStopsItsThreadsFirst) {
    OpenDriver();
    ASSERT_EQ(probe->StartStreaming(), 1);
    probe->SetScanState(ProbeScanLive);
    // As in TearDown, the global is cleared before the driver is destroyed. The destructor stops
    // the reading threads, so the later frames reach nothing.
    g_pProbe = nullptr;
    probe.reset();
    EXPECT_FALSE(UsbProbeIsRunning());
    Sim().StepFrames(2);  // nobody reads any more; nothing calls into the deleted driver
    EXPECT_FALSE(UsbProbeIsOpen());
}

TEST_F(ProbeDriver, TheWatchLoopEndsAtOnceWhenAStopWasRequestedBefore) {
    OpenDriver();
    probe->RequestStop();
    EXPECT_TRUE(probe->IsStopRequested());
    // A stop requested before the loop makes WatchLoop return false at once, and ProbeThreadProc
    // of nullptr returns 0.
    EXPECT_FALSE(probe->WatchLoop());
    EXPECT_EQ(ProbeThreadProc(nullptr), 0);
}

TEST_F(ProbeDriver, TheWatchLoopStopsARequestedStopAndKeepsTheMachineAwakeWhileLive) {
    OpenDriver();
    // The thread procedure returns 1 when a running loop is ended by RequestStop.
    std::thread watch([&] { EXPECT_EQ(ProbeThreadProc(probe.get()), 1); });
    ASSERT_EQ(probe->StartStreaming(), 1);
    probe->SetScanState(ProbeScanLive);
    // The keep-awake hold is taken once while imaging is live.
    ASSERT_TRUE(WaitUntil([&] { return inhibitor.inhibits.load() == 1; }));
    EXPECT_TRUE(platform::IsKeptAwake());
    // A frame after the stop request is dropped; the watch loop stops the stream.
    probe->SetScanState(ProbeScanStopRequested);
    Sim().StepFrames(1);
    ASSERT_TRUE(WaitUntil([&] { return probe->GetScanState() == ProbeScanStopped; }));
    EXPECT_FALSE(UsbProbeIsRunning());
    EXPECT_EQ(router.WaitComplete(std::chrono::milliseconds(0)), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !platform::IsKeptAwake(); }));
    EXPECT_TRUE(probe->RequestStop());
    watch.join();
    EXPECT_FALSE(platform::IsKeptAwake());
    // After the stop, the hold is released, and it was taken only once in total.
    EXPECT_EQ(inhibitor.inhibits.load(), 1);
}

// A freeze asked for as a frame was handed on leaves the watch loop a stop event. When the
// loop is late, the freeze stops the stream itself and an unfreeze starts a new one: the old
// event must not end the new stream (the window would stay live with no image).
TEST_F(ProbeDriver, AStopEventOlderThanTheStreamLeavesTheNewStreamRunning) {
    OpenDriver();
    ASSERT_EQ(probe->StartStreaming(), 1);
    probe->SetScanState(ProbeScanLive);
    // Asking for a stop from inside the hand-on mimics a freeze that arrives just as a frame is
    // completed. This leaves a stop event behind for the watch loop.
    router.onComplete = [&](CRawBuf*) { probe->SetScanState(ProbeScanStopRequested); };
    const std::vector<uint8_t> frame = Frame(150, 7);
    probe->ParsePacket(frame.data(), static_cast<int32_t>(frame.size()));
    router.onComplete = nullptr;
    ASSERT_EQ(probe->GetScanState(), ProbeScanStopRequested);
    // The freeze stops the stream itself, and the restart stands in for the unfreeze.
    probe->StopStreaming();
    ASSERT_EQ(probe->StartStreaming(), 1);
    probe->SetScanState(ProbeScanLive);

    std::thread watch([&] { EXPECT_EQ(ProbeThreadProc(probe.get()), 1); });
    // The loop takes the old event first; its first quiet wait then keeps the machine awake.
    EXPECT_TRUE(WaitUntil([&] { return inhibitor.inhibits.load() == 1 || !UsbProbeIsRunning(); }));
    EXPECT_TRUE(UsbProbeIsRunning());
    EXPECT_EQ(probe->GetScanState(), ProbeScanLive);
    EXPECT_TRUE(Sim().State().streaming);
    EXPECT_TRUE(probe->RequestStop());
    watch.join();
}

TEST_F(ProbeDriver, TheUsbLogHoldsEveryFrameAsBytesAndAsAHexDump) {
    // With USB logging on, logs are written to ../Log relative to the working directory, so
    // running from dir/run puts them in dir/Log.
    ASSERT_TRUE(SetSettingInt(SettingSectionApp, SettingKeyTable::USB_LOG, 1));
    ASSERT_TRUE(platform::CreateDirectories(dir / "Log"));
    ASSERT_TRUE(platform::CreateDirectories(dir / "run"));
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(chdir((dir / "run").c_str()), 0);
    OpenDriver(WithFaults("header-only frame=2"));
    ASSERT_TRUE(probe->IsUsbLogEnabled());
    ASSERT_EQ(probe->StartStreaming(), 1);
    probe->SetScanState(ProbeScanLive);
    Sim().StepFrames(1);
    CRawBuf* b = router.WaitComplete();
    ASSERT_NE(b, nullptr);
    RawFrameRouter::Consume(b);
    Sim().StepFrames(1);  // header only: logged, not imaged
    ASSERT_TRUE(WaitUntil([] { return UsbProbeGetStreamStats().framesProduced == 2; }));
    probe->StopStreaming();
    // The working directory is restored before the log files are read.
    ASSERT_EQ(chdir(cwd), 0);

    std::vector<platform::DirEntry> files;
    ASSERT_TRUE(platform::ListDirectory(dir / "Log", files));
    // There are two files, the text dump and the raw bytes. They are listed in byte order, so the
    // .log file comes before the .raw file.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].name.size(), std::string("20231114221320.123.log").size());
    const std::string text = testsupport::ReadAll(dir / "Log/" + files[0].name);
    const std::string raw = testsupport::ReadAll(dir / "Log/" + files[1].name);
    // The raw file holds the whole image frame followed by the header-only frame.
    ASSERT_EQ(raw.size(), kProbeFrameBytes + sizeof(ProbeFrameHeader));
    EXPECT_EQ(raw[0], 1);                 // the image frame's type
    EXPECT_EQ(raw[kProbeFrameBytes], 0);  // the header-only frame's
    EXPECT_EQ(text.rfind("Time : ", 0), 0u);
    const std::string firstLine =
        text.substr(text.find('\n') + 1, text.find('\n', text.find('\n') + 1) - text.find('\n') - 1);
    EXPECT_EQ(firstLine.substr(0, 7), "0000 : ");
    // Each dump line is the 7-character offset prefix followed by 16 bytes of 3 characters each.
    EXPECT_EQ(firstLine.size(), 7u + 16 * 3);
    EXPECT_NE(text.find("\n20020 : "), std::string::npos);   // the last line of the image frame
    EXPECT_NE(text.find("\n\nTime : "), std::string::npos);  // an empty line between frames
}

TEST_F(ProbeDriver, ALogThatCannotBeOpenedIsReportedAndStreamingGoesOn) {
    ASSERT_TRUE(SetSettingInt(SettingSectionApp, SettingKeyTable::USB_LOG, 1));
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_TRUE(platform::CreateDirectories(dir / "run"));
    // There is no Log folder next to run, so both logs fail to open.
    ASSERT_EQ(chdir((dir / "run").c_str()), 0);  // no ../Log
    testsupport::MessageBoxRecorder boxes;
    OpenDriver();
    ASSERT_EQ(probe->StartStreaming(), 1);
    // The logs are opened when streaming starts, so the working directory can be restored right
    // after that.
    ASSERT_EQ(chdir(cwd), 0);
    // There is one exclamation box per log, first the .log and then the .raw, each naming its
    // ../Log/ path. Frames still arrive.
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_NE(boxes.shown()[0].text.find(".log Log File Open Error"), std::string::npos);
    EXPECT_EQ(boxes.shown()[0].text.rfind("../Log/", 0), 0u);
    EXPECT_NE(boxes.shown()[1].text.find(".raw Log File Open Error"), std::string::npos);
    EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::Exclamation);
    probe->SetScanState(ProbeScanLive);
    Sim().StepFrames(1);
    EXPECT_NE(router.WaitComplete(), nullptr);
}
