// The real main window's mouse, keys, menu and resize with the simulated probe in stepped
// mode: pointer clicks through the window system reach the core's routing, a press released
// on another view abandons, a click split between the image and the background places nothing,
// the BB indicator, the M-line and the depth-scale focus follow clicks, the tool buttons switch
// the screen, the label of the distance under way is lit behind its text, keys keep working
// when a layout hides the control that had them, a forced maximised size enlarges the views,
// and the header's menu opens the version box. Screenshots of the layouts go to artifacts/.
#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "app/AboutDlg.h"
#include "app/ColorLabel.h"
#include "app/MainFrame.h"
#include "app/core/KALVEXDlg.h"
#include "app/core/LabelColours.h"
#include "app/core/MainArchive.h"
#include "app/core/MainGlobals.h"
#include "common/AppFolders.h"
#include "common/User.h"
#include "measure/ObItems.h"
#include "platform/StringUtil.h"
#include "tests/app/DisplayReadback.h"
#include "tests/app/MainFrameFixture.h"
#include "tests/app/WxTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using wxtest::Flush;
using wxtest::PumpUntil;
using namespace maindlg;

class MainInputTest : public wxtest::MainFrameFixture {
protected:
    wxPoint OnScreen(wxWindow* w, int x, int y) { return w->ClientToScreen(wxPoint(x, y)); }
    void Click(const wxPoint& screen) {
        ASSERT_TRUE(wxtest::MovePointer(screen));
        ASSERT_TRUE(wxtest::PressPointer());
        ASSERT_TRUE(wxtest::ReleasePointer());
        Flush();
    }
    void ClickControl(int id) {
        wxWindow* w = frame_->Controls().Find(id);
        ASSERT_NE(w, nullptr);
        Click(OnScreen(w, w->GetSize().x / 2, w->GetSize().y / 2));
    }
    void Live() {
        ClickControl(IDC_FREEZE);
        ASSERT_EQ(Core().m_nRunState, kLive);
        Frames(3);
    }
    void Freeze() {
        Key(WXK_SPACE);
        ASSERT_EQ(Core().m_nRunState, kFrozen);
    }
    bool HasFocus(wxWindow* window) const { return window && wxWindow::FindFocus() == window; }
};

}  // namespace

TEST_F(MainInputTest, APressOnTheLeftViewReleasedOnTheRightAbandons) {
    Live();
    Key(WXK_F3);
    Frames(3);
    Freeze();
    ASSERT_EQ(Core().m_nScreenLayout, 7);
    wxWindow* left = frame_->ViewWindow(kViewLeft);
    wxWindow* right = frame_->ViewWindow(kViewRight);
    ASSERT_TRUE(wxtest::MovePointer(OnScreen(left, 120, 200)));
    ASSERT_TRUE(wxtest::PressPointer());
    ASSERT_EQ(Core().MeasureClickState, 1);
    ASSERT_EQ(Core().m_nPressView, kViewLeft);
    Core().m_viewLeft.m_nDistanceCount = 1;  // the open point the press placed
    Core().m_viewLeft.m_anDistanceFlag[0] = 1;
    ASSERT_TRUE(wxtest::MovePointer(OnScreen(right, 120, 200)));
    ASSERT_TRUE(wxtest::ReleasePointer());
    Flush();
    EXPECT_EQ(Core().MeasureClickState, 0);
    EXPECT_EQ(Core().m_viewLeft.m_nDistanceCount, 0);
    EXPECT_EQ(Core().m_viewLeft.m_anDistanceFlag[0], 0);
}

// Through the window system a click split between the window's background and the image is
// no click: a first press dragged off the image leaves nothing, and a press on the background
// dragged onto the image places nothing.
TEST_F(MainInputTest, APressAndItsReleaseOnTheImageAndTheBackgroundPlaceNothing) {
    Live();
    Freeze();
    ClickControl(IDC_DIST);
    ASSERT_EQ(Core().m_nTool, kToolDistance);
    wxWindow* image = frame_->ViewWindow(kViewMain);
    wxWindow* client = frame_->ClientWindow();
    // A point of the background: no control lies over it.
    wxPoint background;
    for (int y = client->GetSize().y - 2; y > 0 && background == wxPoint(); y -= 7) {
        for (int x = 2; x < client->GetSize().x; x += 7) {
            const wxPoint p = OnScreen(client, x, y);
            if (wxFindWindowAtPoint(p) == client) {
                background = p;
                break;
            }
        }
    }
    ASSERT_NE(background, wxPoint()) << "no bare background in the window";
    const std::string label = Core().Controls().Text(kResultLabels[0]);
    const bool shown = Core().Controls().IsShown(kResultLabels[0]);
    struct Case {
        const char* what;
        wxPoint press, release;
    } cases[] = {
        {"a press on the image released on the background", OnScreen(image, 100, 100), background},
        {"a press on the background released on the image", background, OnScreen(image, 100, 100)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(wxtest::MovePointer(c.press)) << c.what;
        ASSERT_TRUE(wxtest::PressPointer()) << c.what;
        ASSERT_TRUE(wxtest::MovePointer(c.release)) << c.what;
        ASSERT_TRUE(wxtest::ReleasePointer()) << c.what;
        ASSERT_TRUE(wxtest::MovePointer(OnScreen(image, 150, 200))) << c.what;
        const CCstmPictureCtrl& v = Core().m_viewMain;
        EXPECT_EQ(Core().MeasureClickState, 0) << c.what;
        EXPECT_EQ(v.m_nDistanceCount, 0) << c.what;
        EXPECT_EQ(std::count(v.m_anDistanceFlag.begin(), v.m_anDistanceFlag.end(), 0), 8) << c.what;
        EXPECT_EQ(Core().Controls().Text(kResultLabels[0]), label) << c.what;
        EXPECT_EQ(Core().Controls().IsShown(kResultLabels[0]), shown) << c.what;
    }
}

TEST_F(MainInputTest, TheInactiveBbIndicatorSwitchesSidesOutsidePcMode) {
    Live();
    Key(WXK_F2);
    Frames(3);
    ASSERT_EQ(Core().m_nDisplayMode, kDisplayBB);
    ASSERT_EQ(Core().m_nBbSide, 2);
    wxWindow* left = frame_->ViewWindow(kViewLeft);
    // PC mode (the default): the indicators are pictures only.
    Click(OnScreen(left, 15, 15));
    Frames(2);
    EXPECT_EQ(Core().m_nBbSide, 2);
    // Outside PC mode the indicators are drawn from the entry into BB on.
    Key(WXK_F2);
    ASSERT_EQ(Core().m_nDisplayMode, kDisplayB);
    Core().m_bPcMode = false;
    Key(WXK_F2);
    Frames(3);
    ASSERT_EQ(Core().m_nBbSide, 2);
    Click(OnScreen(left, 15, 15));
    Frames(2);
    EXPECT_EQ(Core().m_nBbSide, 1);
    Shot("live_bb_left_active");
}

TEST_F(MainInputTest, AClickInLiveBmAimsTheMLine) {
    Live();
    Key(WXK_F3);
    Frames(2);
    ASSERT_EQ(Core().m_nDisplayMode, kDisplayBM);
    const double pi = std::numbers::pi;
    EXPECT_DOUBLE_EQ(Core().m_pLiveProc->GetParams().mLineAngle, 3 * pi / 2);
    Click(OnScreen(frame_->ViewWindow(kViewLeft), 80, 300));
    const double angle = Core().m_pLiveProc->GetParams().mLineAngle;
    EXPECT_GT(angle, pi);
    EXPECT_LT(angle, 3 * pi / 2);
    Frames(12);
    Shot("live_bm_mline_aimed");
}

TEST_F(MainInputTest, ReleasingOnTheDepthScaleSetsTheProbesFocus) {
    Live();
    const std::vector<int> rows = Core().m_viewMain.m_vecTickBoundaries;
    ASSERT_GE(rows.size(), 5u);
    const int step = Core().m_viewMain.m_nTickStep;
    const int k = 4;
    Click(OnScreen(frame_->ViewWindow(kViewMain), 10, rows[k] - 1));
    EXPECT_EQ(Core().m_pLiveProc->GetParams().focus, k * step);
    EXPECT_EQ(sim_->State().focusMm, k * step);
}

TEST_F(MainInputTest, ToolButtonsSwitchTheFrozenScreen) {
    Shot("layout00_frozen_empty");
    Live();
    Freeze();
    EXPECT_EQ(Core().m_nScreenLayout, 5);
    Shot("layout05_frozen_b");
    struct Step {
        int button;
        int layout;
        const char* shot;
    } steps[] = {
        {IDC_DIST, 8, "layout08_distance"},
        {IDC_AREA, 11, "layout11_area"},
        {IDC_ELLIPSE, 14, "layout14_ellipse"},
        {IDC_ELLIPSE, 5, nullptr},
    };
    for (const Step& s : steps) {
        ClickControl(s.button);
        EXPECT_EQ(Core().m_nScreenLayout, s.layout) << s.button;
        if (s.shot)
            Shot(s.shot);
    }
    Core().ExecCommand(kCmdZoom);
    EXPECT_EQ(Core().m_nScreenLayout, 17);
    Shot("layout17_zoom");
}

TEST_F(MainInputTest, FrozenHalfScreensMergedAndNot) {
    Live();
    Key(WXK_F2);
    Frames(3);
    Freeze();
    EXPECT_EQ(Core().m_nScreenLayout, 6);
    Shot("layout06_frozen_bb_merged");
    // The live half shallower: the two halves now hold frames of two depths.
    Key(WXK_SPACE);
    ASSERT_EQ(Core().m_nRunState, kLive);
    Key(WXK_UP);
    Key(WXK_UP);
    Frames(4);
    Freeze();
    CCineRing& cine = Core().m_pLiveProc->Cine();
    EXPECT_NE(cine.GetSpecialDepth(0), cine.GetSpecialDepth(1));
    Shot("layout06_frozen_bb_two_depths");
    Key(WXK_SPACE);  // live again
    Key(WXK_F2);     // B
    Key(WXK_F3);
    Frames(20);
    Freeze();
    EXPECT_EQ(Core().m_nScreenLayout, 7);
    Shot("layout07_frozen_bm");
}

TEST_F(MainInputTest, AForcedMaximisedSizeEnlargesTheViewsAndRestoringBringsThemBack) {
    Live();
    wxWindow* main = frame_->ViewWindow(kViewMain);
    const wxRect before = main->GetRect();
    frame_->ForceMaximised(true);
    Frames(2);
    EXPECT_EQ(Core().m_nEnlargement, 260);
    EXPECT_EQ(main->GetSize(), wxSize(740, 740));
    EXPECT_DOUBLE_EQ(Core().m_viewMain.m_dViewScale, 480.0 / 740.0);
    Shot("maximised_live_b");
    Freeze();
    Key(WXK_SPACE);
    Key(WXK_F3);
    Frames(20);
    Freeze();
    EXPECT_EQ(frame_->ViewWindow(kViewLeft)->GetSize(), wxSize(370, 740));
    Shot("maximised_frozen_bm");
    frame_->ForceMaximised(false);
    EXPECT_TRUE(PumpUntil([&] { return Core().m_nEnlargement == 0; }, "the start-up size"));
    Key(WXK_SPACE);
    Key(WXK_F3);  // back to B
    Frames(2);
    EXPECT_EQ(main->GetRect(), before);
    EXPECT_DOUBLE_EQ(Core().m_viewMain.m_dViewScale, 1.0);
}

TEST_F(MainInputTest, TheHeadersMenuOpensTheVersionBox) {
    std::string hardware;
    std::string caption;
    frame_->popupMenuHook = [&](wxMenu& menu) {
        wxMenuItem* item = menu.FindItem(CMainFrame::ID_VERSION_INFORMATION);
        EXPECT_NE(item, nullptr);
        if (item)
            caption = item->GetItemLabelText().utf8_string();
        frame_->CallAfter([&] {
            for (wxWindow* w : wxTopLevelWindows) {
                if (auto* about = dynamic_cast<CAboutDlg*>(w); about && about->IsModal()) {
                    hardware = about->m_ctlHardware->GetLabelText().utf8_string();
                    about->EndModal(wxID_OK);
                }
            }
        });
        return static_cast<int>(CMainFrame::ID_VERSION_INFORMATION);
    };
    wxWindow* header = frame_->Controls().Find(IDC_HEADER);
    ASSERT_TRUE(wxtest::MovePointer(OnScreen(header, 20, 10)));
    ASSERT_TRUE(wxtest::ClickPointer(wxMOUSE_BTN_RIGHT));
    Flush();
    EXPECT_EQ(caption, "Version Information " + GetProductName());
    IProbeData* probe = g_pProbe.load();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(hardware, "H/W: " + platform::Format("%08X-%08X-%08X", probe->GetHardwareId(),
                                                   probe->GetVersionB(), probe->GetVersionA()));
    EXPECT_FALSE(Core().m_bBusy);
}

TEST_F(MainInputTest, TheLabelOfTheDistanceUnderWayIsLitBehindItsTextOnly) {
    Live();
    Freeze();
    ClickControl(IDC_DIST);
    Click(OnScreen(frame_->ViewWindow(kViewMain), 100, 100));
    ASSERT_EQ(Core().m_viewMain.m_nDistanceCount, 1);
    auto* label = dynamic_cast<CColorLabel*>(frame_->Controls().Find(kResultLabels[0]));
    ASSERT_NE(label, nullptr);
    const Image32 pixels = label->Render();
    const uint32_t lit = MeasureLabelHighlight(Core().m_crBack).ToPixel();
    const auto litPixels = [lit](const Image32& image) {
        return std::count(image.data(), image.data() + static_cast<size_t>(image.width()) * image.height(),
                          lit);
    };
    EXPECT_NE(litPixels(pixels), 0);
    EXPECT_EQ(pixels.At(pixels.width() - 2, pixels.height() / 2), Core().m_crBack.ToPixel());

    // What the display shows of result label k: lit while its pair is drawn, and no longer
    // once the pair is finished, though the finishing click leaves its text as it was.
    const auto shownLit = [&](int k) {
        wxWindow* w = frame_->Controls().Find(kResultLabels[static_cast<size_t>(k)]);
        const wxPoint at = w->GetScreenPosition();
        return litPixels(ReadDisplay(at.x, at.y, w->GetSize().x, w->GetSize().y)) != 0;
    };
    EXPECT_TRUE(PumpUntil([&] { return shownLit(0); }, "the first pair's label lit on the display"));
    Click(OnScreen(frame_->ViewWindow(kViewMain), 200, 150));
    ASSERT_EQ(Core().m_viewMain.m_nDistanceCount, 2);
    EXPECT_TRUE(PumpUntil([&] { return !shownLit(0); }, "the finished pair's label unlit on the display"));
    Click(OnScreen(frame_->ViewWindow(kViewMain), 150, 300));
    ASSERT_EQ(Core().m_viewMain.m_nDistanceCount, 3);
    EXPECT_TRUE(
        PumpUntil([&] { return shownLit(1) && !shownLit(0); }, "the next pair's label lit, the first's not"));
}

namespace {

class HiddenFocusTest;

// A step that hides the control holding the keyboard: the next key still reaches the window's
// key map.
struct HiddenFocusCase {
    const char* name;
    // Brings the focus onto a control and runs what hides it.
    std::function<void(HiddenFocusTest&)> hide;
    int key;
    int obItem;  // the OB/GY item the key selects
};

class HiddenFocusTest : public MainInputTest, public ::testing::WithParamInterface<HiddenFocusCase> {
public:
    // The fixture's steps for the cases.
    void FrozenWithAStill() {
        Live();
        Freeze();
        CUser patient;  // stills are stored for a patient on file
        patient.m_strId = patientId_;
        patient.m_strName = patientName_;
        ASSERT_TRUE(patient.Save());
        Key('i');
        ASSERT_EQ(frame_->Archive()->GetItemCount(), 1);
    }
    void PressKey(int key) { Key(key); }
    void ClickOn(wxWindow* window) {
        ASSERT_NE(window, nullptr);
        Click(OnScreen(window, window->GetSize().x / 2, window->GetSize().y / 2));
    }
    bool Focused(wxWindow* window) const { return HasFocus(window); }
    CMainFrame& Frame() { return *frame_; }
    CKALVEXDlg& Dlg() { return Core(); }
};

}  // namespace

TEST_P(HiddenFocusTest, TheNextKeyReachesTheWindow) {
    ASSERT_NO_FATAL_FAILURE(GetParam().hide(*this));
    Key(GetParam().key);
    EXPECT_EQ(Core().m_nObSelItem, GetParam().obItem);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, HiddenFocusTest,
    ::testing::Values(HiddenFocusCase{"UnFreezeHiddenByO",
                                      [](HiddenFocusTest& t) {
                                          ASSERT_NO_FATAL_FAILURE(t.FrozenWithAStill());
                                          ASSERT_TRUE(t.Focused(t.Frame().Controls().Find(IDC_FREEZE)));
                                          t.PressKey('O');
                                          ASSERT_EQ(t.Dlg().m_nScreenLayout, 18);
                                          ASSERT_FALSE(t.Frame().Controls().Find(IDC_FREEZE)->IsShown());
                                      },
                                      WXK_F5, ObItemBpd},
                      HiddenFocusCase{"ObgyButtonHiddenByItsClick",
                                      [](HiddenFocusTest& t) {
                                          ASSERT_NO_FATAL_FAILURE(t.FrozenWithAStill());
                                          t.ClickOn(t.Frame().Controls().Find(IDC_BTN6));
                                          ASSERT_EQ(t.Dlg().m_nScreenLayout, 18);
                                          ASSERT_FALSE(t.Frame().Controls().Find(IDC_BTN6)->IsShown());
                                      },
                                      WXK_F6, ObItemCrl}),
    [](const ::testing::TestParamInfo<HiddenFocusCase>& info) { return std::string(info.param.name); });
