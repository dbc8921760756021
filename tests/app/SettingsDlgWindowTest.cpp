// The settings dialog on the display over the headless main window: the Settings button
// runs it, its radio groups are independent, OK puts the values into force, Cancel and the
// window's close change nothing, Esc and Enter do not close it, and the auto-sleep edit
// explains a value out of the probe's range.
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "app/CstmEdit.h"
#include "app/SettingsDialogPort.h"
#include "app/SettingsDlg.h"
#include "common/CommonUtil.h"
#include "tests/app/DialogTestSupport.h"
#include "tests/app_core/CoreFixture.h"

using namespace maindlg;
using wxtest::Flush;

namespace {

// Runs the settings dialog for real on the display over the headless main window. SetUp shows a
// frame and builds the settings port with a callback that counts in abouts. CreateWithSettings
// attaches a probe only when asked, then gives the port to the main dialog together with its
// ports. Each test queues its steps with RunInsideModal and then presses the Settings button
// through OnButtonClicked. It then reads the values now in force, the stored settings and the
// shown message boxes.
class SettingsDlgWindowTest : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(20, 20), wxSize(900, 700));
        frame->Show();
        Flush();
        ASSERT_TRUE(wxtest::WaitUntilPlaced(frame));
        port = std::make_unique<CSettingsDialogPort>(frame, [this] { ++abouts; });
    }
    void TearDown() override {
        CoreTest::TearDown();
        frame->Destroy();
        Flush();
    }
    CKALVEXDlg& CreateWithSettings(bool probe) {
        // Without Attach there is no probe, which is the case the last test relies on to find the
        // probe options off.
        if (probe)
            Attach();
        MainDlgPorts ports = side.Ports();
        ports.settings = port.get();
        InitWith(ports);
        port->SetMainDialog(dlg.get(), ports);
        return *dlg;
    }
    static void Click(wxWindow* w) {
        // Presses 6 pixels in from the left edge at half height, then flushes so the click's
        // events are handled before the next check.
        EXPECT_TRUE(wxtest::MovePointer(w->ClientToScreen(wxPoint(6, w->GetSize().y / 2))));
        EXPECT_TRUE(wxtest::ClickPointer());
        Flush();
    }

    wxFrame* frame = nullptr;
    std::unique_ptr<CSettingsDialogPort> port;
    int abouts = 0;
};

}  // namespace

TEST_F(SettingsDlgWindowTest, OkPutsTheChosenValuesIntoForce) {
    CKALVEXDlg& d = CreateWithSettings(true);
    // A known starting value, so the 300 typed later shows up as a change.
    d.m_nAutoStopTime = 7200;
    bool ran = false;
    wxtest::RunInsideModal([&] {
        auto* s = wxtest::FindShown<CSettingsDlg>();
        ASSERT_NE(s, nullptr);
        ran = true;
        s->Raise();
        Flush();
        EXPECT_EQ(s->GetTitle(), "Settings");
        EXPECT_TRUE(s->Radio(1049)->GetValue());  // OFF
        EXPECT_TRUE(s->Radio(1053)->GetValue());  // USA, the default
        EXPECT_TRUE(s->Radio(1216)->IsEnabled());
        EXPECT_TRUE(s->AutoSleepEdit()->IsEnabled());
        // The groups are independent: a click in one leaves the others' choice.
        Click(s->Radio(1051));
        Click(s->Radio(1131));
        Click(s->Radio(1199));
        Click(s->Radio(1054));
        EXPECT_TRUE(s->Radio(1051)->GetValue());
        EXPECT_TRUE(s->Radio(1131)->GetValue());
        EXPECT_TRUE(s->Radio(1199)->GetValue());
        EXPECT_TRUE(s->Radio(1054)->GetValue());
        // Clicking 1051 cleared 1049, so those two share a group.
        EXPECT_FALSE(s->Radio(1049)->GetValue());
        s->AutoStopEdit()->SetValue("300");
        s->DateFormatChoice()->SetSelection(1);
        // Esc and Enter do not close it.
        s->AutoStopEdit()->SetFocus();
        EXPECT_TRUE(wxtest::PumpUntil([&] { return wxWindow::FindFocus() == s->AutoStopEdit(); },
                                      "the focus on the edit"));
        EXPECT_TRUE(wxtest::TypeKey(WXK_ESCAPE));
        EXPECT_TRUE(wxtest::TypeKey(WXK_RETURN));
        Flush();
        EXPECT_TRUE(s->IsShown());
        EXPECT_TRUE(s->IsModal());
        wxtest::SaveDisplayArtifact(s, "settings_dialog_probe");
        Click(static_cast<wxWindow*>(s->FindWindow(wxID_OK)));
    });
    d.OnButtonClicked(IDC_SETTINGS);
    ASSERT_TRUE(ran);
    // These values come from the clicks, the typed 300 and the date-format choice, taken over on
    // OK.
    EXPECT_DOUBLE_EQ(Proc().GetParams().smooth, 0.5);
    EXPECT_TRUE(Proc().m_bMScroll);
    EXPECT_TRUE(Proc().GetParams().invert);
    EXPECT_EQ(d.m_nObGaModel, 1);
    EXPECT_EQ(d.m_nAutoStopTime, 300);
    EXPECT_EQ(CCommonUtil::GetDateFormatter().GetMode(), DateFormatModeYearFirst);
    // The choices are also stored in the settings, not just held in memory.
    EXPECT_EQ(GetSettingInt(SettingSectionApp, SettingKeyTable::ob_gamodel), 1);
    EXPECT_EQ(GetSettingInt(SettingSectionProbeConvex, SettingKeyTable::mscroll), 1);
    // No message box was shown on the way.
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(SettingsDlgWindowTest, CancelAndTheWindowsCloseChangeNothing) {
    CKALVEXDlg& d = CreateWithSettings(true);
    d.m_nAutoStopTime = 7200;
    // The same edits are made twice, first ending with Cancel and then with the window's close.
    for (bool viaClose : {false, true}) {
        wxtest::RunInsideModal([&] {
            auto* s = wxtest::FindShown<CSettingsDlg>();
            ASSERT_NE(s, nullptr);
            s->Radio(1052)->SetValue(true);
            s->AutoStopEdit()->SetValue("5");
            if (viaClose)
                s->Close();
            else
                Click(static_cast<wxWindow*>(s->FindWindow(wxID_CANCEL)));
        });
        d.OnButtonClicked(IDC_SETTINGS);
        // Smoothing stays at 0.0 although radio 1052 was set, and the auto-stop time stays 7200
        // although 5 was typed.
        EXPECT_DOUBLE_EQ(Proc().GetParams().smooth, 0.0);
        EXPECT_EQ(d.m_nAutoStopTime, 7200);
    }
}

TEST_F(SettingsDlgWindowTest, AnAutoSleepOutOfTheProbesRangeIsExplained) {
    CKALVEXDlg& d = CreateWithSettings(true);
    std::vector<std::string> balloons;
    CstmEdit::SetBalloonShower(
        [&](CstmEdit&, const std::string&, const std::string& text) { balloons.push_back(text); });
    wxtest::RunInsideModal([&] {
        auto* s = wxtest::FindShown<CSettingsDlg>();
        ASSERT_NE(s, nullptr);
        // The allowed range is 1 to 7200.
        EXPECT_EQ(s->AutoSleepEdit()->m_nMin, 1);
        EXPECT_EQ(s->AutoSleepEdit()->m_nMax, 7200);
        // 9000 is over the 7200 maximum, so a balloon naming 7200 is expected.
        s->AutoSleepEdit()->SetValue("9000");
        Flush();
        s->AutoSleepEdit()->SetValue("");  // emptied: the last accepted value stays
        Flush();
        Click(static_cast<wxWindow*>(s->FindWindow(wxID_OK)));
    });
    d.OnButtonClicked(IDC_SETTINGS);
    CstmEdit::SetBalloonShower({});
    ASSERT_FALSE(balloons.empty());
    EXPECT_NE(balloons[0].find("7200"), std::string::npos);
    // After OK, the probe's auto-sleep time is inside the range, whatever was typed.
    EXPECT_GE(g_pProbe.load()->GetAutoSleepTime(), 1);
    EXPECT_LE(g_pProbe.load()->GetAutoSleepTime(), 7200);
}

TEST_F(SettingsDlgWindowTest, WithoutAProbeTheProbeOptionsAreOff) {
    CKALVEXDlg& d = CreateWithSettings(false);
    d.m_bObAvailable = false;  // as after a linear probe's set-up
    d.m_bPcMode = false;       // "PCMODE" not 1: the top edge of the work area, centred
    wxtest::RunInsideModal([&] {
        auto* s = wxtest::FindShown<CSettingsDlg>();
        ASSERT_NE(s, nullptr);
        const wxRect work = wxDisplay(0u).GetClientArea();
        // Centred at the top of the work area: with a 1920-wide area at x 0 and a 400-wide dialog,
        // the dialog sits at (760, work.y).
        EXPECT_EQ(s->GetPosition(), wxPoint((work.width - s->GetSize().x) / 2 + work.x, work.y));
        s->Raise();
        Flush();
        EXPECT_FALSE(s->Radio(1215)->IsEnabled());
        EXPECT_FALSE(s->Radio(1218)->IsEnabled());
        EXPECT_FALSE(s->AutoSleepEdit()->IsEnabled());
        EXPECT_FALSE(s->Radio(1053)->IsEnabled());
        EXPECT_FALSE(s->EfwChoice()->IsEnabled());
        wxtest::SaveDisplayArtifact(s, "settings_dialog_no_probe");
        // Cancel, so nothing is taken over.
        s->EndModal(wxID_CANCEL);
    });
    d.OnButtonClicked(IDC_SETTINGS);
}
