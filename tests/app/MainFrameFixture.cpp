/*
 * Gives each main-window test a fresh setup. SetUp resets settings and folders, attaches a stepped
 * simulated probe, installs the wx UI dispatcher and records exit codes, then calls the BeforeOpen
 * hook and opens the window. TearDown undoes these steps in reverse. The helpers drive the window
 * through real input and then pump events until the effect is visible. Frames steps the simulator
 * one frame at a time and waits for the cine and the image thread to catch up, so tests see
 * deterministic frame counts.
 */
#include "tests/app/MainFrameFixture.h"

#include <wx/uiaction.h>

#include <chrono>
#include <thread>

#include "app/WxUiDispatcher.h"
#include "app/core/KALVEXDlg.h"
#include "common/AppFolders.h"
#include "common/SettingsStore.h"
#include "imaging/ProcessExit.h"
#include "platform/usbdriver/UsbDriver.h"
#include "probe/OpenProbe.h"
#include "probe/ProbeDataUM716C.h"
#include "tests/app/WxTestSupport.h"

namespace wxtest {

void MainFrameFixture::SetUp() {
    ResetSettingsForTesting();
    ResetAppFoldersForTesting();
    usbdriver::sim::SimOptions options;
    options.pacing = usbdriver::sim::SimPacing::Stepped;
    sim_ = std::make_shared<usbdriver::sim::SimBridge>(options);
    usbdriver::AttachDevice(sim_);
    InstallWxUiDispatcher();
    // Stores the code in exitCode_ so a test can check what exit was asked for.
    SetProcessExitHandler([this](int code) { exitCode_ = code; });
    BeforeOpen();
    // An ASSERT failing in BeforeOpen stops here, before any window exists. TearDown still runs,
    // and CloseWindow then finds frame_ null.
    if (HasFatalFailure())
        return;
    OpenWindow();
}

void MainFrameFixture::TearDown() {
    CloseWindow();
    SetProcessExitHandler(nullptr);
    UninstallWxUiDispatcher();
    usbdriver::DetachDevice(sim_);
    ResetSettingsForTesting();
    ResetAppFoldersForTesting();
}

void MainFrameFixture::OpenWindow() {
    frame_ = new CMainFrame();
    frame_->onEndDialog = [this](int) { ended_ = true; };
    BeforeShow();
    frame_->Show();
    Flush();
    // Uses patientId_ and patientName_, which BeforeOpen may have changed. A failed start returns
    // early, leaving the window shown for TearDown to close.
    ASSERT_TRUE(frame_->Start(patientId_, patientName_));
    frame_->Raise();
    frame_->SetFocus();
    Flush();
    ASSERT_TRUE(WaitUntilPlaced(frame_));
}

void MainFrameFixture::CloseWindow() {
    if (frame_)  // the close handler runs and the window destroys itself
        frame_->Close(true);
    Flush();
    // frame_ is a weak reference that becomes null once the window is destroyed, so this checks
    // that the destruction happened during the Flush.
    EXPECT_FALSE(frame_);
}

CKALVEXDlg& MainFrameFixture::Core() {
    // Dereferences frame_ without a check, so the window must be open.
    return *frame_->Core();
}

void MainFrameFixture::Settle(int rounds) {
    for (int k = 0; k < rounds; ++k) {
        // The sleep gives other threads time to post work before Flush runs it.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Flush();
    }
}

namespace {

// Frames the probe driver dropped for want of a free raw buffer, as a busy machine drops live
// frames.
uint64_t LostFrames() {
    auto* probe = dynamic_cast<CProbeDataUM716C*>(g_pProbe.load());
    // Returns 0 when no probe is loaded or it is not a CProbeDataUM716C, so drop tracking then
    // does nothing.
    return probe ? probe->GetLostFrameCount() : 0;
}

}  // namespace

void MainFrameFixture::Frames(int n) {
    for (int i = 0; i < n; ++i) {
        // Read before stepping: when frozen, the frame is stepped but nothing is awaited.
        const bool live = Core().m_nRunState == maindlg::kLive;
        // Waits for one more cine frame than there is now; for example, with 10 frames held it
        // waits for 11.
        const int want = Core().m_pLiveProc->Cine().GetCount() + 1;
        uint64_t lost = LostFrames();
        sim_->StepFrames(1);
        // Live, each frame reaches the cine (another is sent for one dropped); frozen, the probe
        // sends none.
        if (live) {
            EXPECT_TRUE(PumpUntil(
                [&] {
                    // A rise in the lost count means the driver dropped the frame, so another is
                    // stepped to take its place.
                    if (LostFrames() != lost) {
                        lost = LostFrames();
                        sim_->StepFrames(1);
                    }
                    return Core().m_pLiveProc->Cine().GetCount() >= want;
                },
                "cine frame " + std::to_string(want)));
        }
    }
    // The window draws what came: the image thread has posted its notices once it is idle.
    EXPECT_TRUE(PumpUntil([this] { return Core().m_pLiveProc->WaitIdle(0); }, "the image thread to finish"));
    // Once the image thread is idle, its notices are posted, and this Flush lets the window run
    // and paint them.
    Flush();
}

void MainFrameFixture::Key(int key, int modifiers) {
    EXPECT_TRUE(TypeKey(key, modifiers));
    Flush();
}

void MainFrameFixture::Shot(const std::string& name) {
    SaveArtifact(ComposeWindow(frame_->ClientWindow()), name);
}

void MainFrameFixture::Click(wxWindow* window) {
    // Aims at the centre, taken from GetSize and turned into screen coordinates.
    EXPECT_TRUE(
        MovePointer(window->ClientToScreen(wxPoint(window->GetSize().x / 2, window->GetSize().y / 2))));
    EXPECT_TRUE(ClickPointer());
    Flush();
}

void MainFrameFixture::Unfreeze() {
    Click(frame_->Controls().Find(1001));
    // A window that never goes live ends the test here, before Frames waits on a cine that cannot
    // grow.
    ASSERT_TRUE(
        PumpUntil([this] { return Core().m_nRunState == maindlg::kLive; }, "the window to image live"));
    Frames(3);
}

}  // namespace wxtest
