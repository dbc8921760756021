// The settings the live image thread converts with, taken from the program itself: the
// headless main window has set up the simulated probe (the probe section's defaults, its
// geometry, automatic or absolute STC with the depth preset), and the user moves the depth
// slider as a drag ends. Shared by tests and the imaging benchmark, so neither re-types the
// presets.
#pragma once

#include <memory>
#include <string>

#include "CoreFakes.h"
#include "app/core/KALVEXDlg.h"
#include "app/core/MainGlobals.h"
#include "common/AppFolders.h"
#include "common/GainCurve.h"
#include "common/SettingsStore.h"
#include "platform/KeepAwake.h"
#include "platform/MessageBox.h"
#include "platform/UiThread.h"
#include "platform/usbdriver/UsbDriver.h"
#include "probe/OpenProbe.h"
#include "probe/UsbProbe.h"
#include "sim/SimBridge.h"

namespace coretest {

// The depth slider moved to `depth` and let go; the frame settings the image thread then
// takes. The start-up depth leaves the settings as the probe set-up made them.
inline FrameSettings SettingsAfterDepthMove(CKALVEXDlg& dlg, IRightPanel& right, int depth) {
    if (depth != dlg.m_pLiveProc->GetDepth()) {
        right.SetSliderPos(maindlg::IDC_R_DEPTH, depth);
        int code = maindlg::SB_THUMBPOSITION;
        dlg.ExecCommand(maindlg::kCmdApplyDepth, &code, nullptr);
    }
    return dlg.m_pLiveProc->GetFrameSettings();
}

// A whole headless program on the stepped simulated probe, for code outside a test fixture
// (the benchmark): its settings and logs stay in the folder ProgramData names.
class ProgramImagingSession {
public:
    explicit ProgramImagingSession(bool linear) {
        ResetSettingsForTesting();
        ResetAppFoldersForTesting();
        std::fill(g_anStcValue, g_anStcValue + kStcKnotCount, 0);
        std::fill(g_anStcOffset, g_anStcOffset + kStcKnotCount, 0);
        platform::SetUiDispatcher(&ui_);
        platform::SetPowerInhibitor(&inhibitor_);
        platform::SetMessageBoxHandler(
            [](const platform::MessageBoxRequest&) { return platform::MsgAnswer::Ok; });
        usbdriver::sim::SimOptions options;
        options.linear = linear;
        options.pacing = usbdriver::sim::SimPacing::Stepped;
        usbdriver::AttachDevice(std::make_shared<usbdriver::sim::SimBridge>(options));
        dlg_ = std::make_unique<CKALVEXDlg>(side_.Ports());
        dlg_->m_fnSleep = [](int) {};
        dlg_->m_strPatientId = "IMAGING";
        dlg_->OnInitDialog();
        ui_.RunPending();
    }
    ~ProgramImagingSession() {
        if (!dlg_->m_bClosed)
            dlg_->OnClose();
        dlg_.reset();
        ui_.RunPending();
        ShutdownProbe(nullptr);
        UsbProbeClose();
        usbdriver::DetachAllDevices();
        platform::SetMessageBoxHandler({});
        platform::SetPowerInhibitor(nullptr);
        platform::SetUiDispatcher(nullptr);
        ResetSettingsForTesting();
        ResetAppFoldersForTesting();
    }
    ProgramImagingSession(const ProgramImagingSession&) = delete;
    ProgramImagingSession& operator=(const ProgramImagingSession&) = delete;

    int Depth() const { return dlg_->m_pLiveProc->GetDepth(); }
    FrameSettings At(int depth) {
        FrameSettings s = SettingsAfterDepthMove(*dlg_, side_.right, depth);
        ui_.RunPending();
        return s;
    }

private:
    class QuietInhibitor : public platform::IPowerInhibitor {
    public:
        void Inhibit(const std::string&) override {}
        void Release() override {}
    };
    platform::QueuedUiDispatcher ui_;
    QuietInhibitor inhibitor_;
    FakeWindowSide side_;
    std::unique_ptr<CKALVEXDlg> dlg_;
};

}  // namespace coretest
