// The body-mark picker on the display, over the headless main window: M on a frozen exam
// image, keys, the drag and the held turn button, and where the choice lands in the views.
#include <wx/uiaction.h>

#include <cmath>

#include "app/BodyMarkPickerPort.h"
#include "app/IconLoader.h"
#include "app/SaveDlg.h"
#include "tests/app/DialogTestSupport.h"
#include "tests/app_core/CoreFixture.h"

using namespace maindlg;
using wxtest::Flush;

namespace {

// Runs the body-mark picker for real on the display over the headless main window and checks what
// it hands back to the views. SetUp shows a frame, waits until it is placed and builds the picker
// port over it. CreateWithPicker hands that port to the main dialog and loads the mark pictures
// into the main and left views. Each test first queues its steps with RunInsideModal and only then
// opens the picker, with the M key or command 81, so the steps run while the picker is shown. The
// views are checked after it closes.
class SaveDlgWindowTest : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(20, 20), wxSize(900, 700));
        frame->Show();
        Flush();
        ASSERT_TRUE(wxtest::WaitUntilPlaced(frame));
        port = std::make_unique<CBodyMarkPickerPort>(frame, [] { return false; });
    }
    void TearDown() override {
        CoreTest::TearDown();
        frame->Destroy();
        Flush();
    }
    // The headless main window with this picker behind command 81, frozen on an exam image.
    CKALVEXDlg& CreateWithPicker() {
        Attach();
        MainDlgPorts ports = side.Ports();
        ports.picker = port.get();
        InitWith(ports);
        // Comes after InitWith, so the port is given the dialog that InitWith set up.
        port->SetMainDialog(dlg.get());
        // Both views get the pictures because the first test checks the accepted mark in each of
        // them.
        for (int code : {kViewMain, kViewLeft})
            LoadBodyMarkPictures(dlg->View(code));
        return *dlg;
    }
    static void Keys(std::initializer_list<std::pair<int, int>> keys) {
        for (auto [code, mods] : keys)
            EXPECT_TRUE(wxtest::TypeKey(code, mods));
    }
    // The picker raised and holding the keyboard.
    static void Focus(CSaveDlg* picker) {
        picker->Raise();
        picker->SetFocus();
        EXPECT_TRUE(wxtest::WaitForFocusIn(picker));
    }

    wxFrame* frame = nullptr;
    std::unique_ptr<CBodyMarkPickerPort> port;
};

}  // namespace

TEST_F(SaveDlgWindowTest, KeysChooseMoveAndTurnAndEnterTakesItOver) {
    CKALVEXDlg& d = CreateWithPicker();
    // The starting position is kept so the move can be checked as a difference, whatever position
    // the view opens with.
    const int startX = d.View(kViewMain).m_nBodyMarkX;
    const int startY = d.View(kViewMain).m_nBodyMarkY;
    bool ran = false;
    wxtest::RunInsideModal([&] {
        CSaveDlg* picker = wxtest::FindShown<CSaveDlg>();
        ASSERT_NE(picker, nullptr);
        ran = true;
        EXPECT_EQ(picker->GetTitle(), "Body Mark");
        EXPECT_EQ(picker->PreviewWindow()->GetSize(), wxSize(303, 272));
        EXPECT_TRUE(d.m_bCineStoreRunning);
        Focus(picker);
        // By the checks further down, these keys end with mark 2 chosen and the angle at 55 after
        // nine Ctrl+Right turns.
        Keys({{WXK_F3, 0}});
        for (int i = 0; i < 40; ++i)
            Keys({{WXK_RIGHT, 0}});
        for (int i = 0; i < 20; ++i)
            Keys({{WXK_DOWN, 0}});
        for (int i = 0; i < 9; ++i)
            Keys({{WXK_RIGHT, wxMOD_CONTROL}});
        EXPECT_EQ(picker->Picker().m_nBodyMark, 2);
        EXPECT_EQ(picker->Picker().m_dMarkAngle, 55);
        wxtest::SaveDisplayArtifact(picker, "body_mark_picker_turned");
        Keys({{WXK_F8, 0}});  // no key for "none"
        EXPECT_EQ(picker->Picker().m_nBodyMark, 2);
        Keys({{WXK_RETURN, 0}});
    });
    // M opens the modal picker, and the queued steps run inside it; true means the main dialog
    // took the key.
    EXPECT_TRUE(d.PreTranslateKey({vk::kM, false}));
    // Handles work still pending after the modal loop returns, before the views are read.
    ui.RunPending();
    ASSERT_TRUE(ran);
    // The flag is true while the picker is open and false again once it has closed.
    EXPECT_FALSE(d.m_bCineStoreRunning);
    for (int code : {kViewMain, kViewLeft}) {
        const CCstmPictureCtrl& v = d.View(code);
        EXPECT_EQ(v.m_nBodyMark, 2);
        EXPECT_EQ(v.m_dBodyMarkAngle, 55);
        // The move is scaled from the 303×272 preview into the view: 40 × 57 / 303 ≈ 7.5 and 20 ×
        // 61 / 272 ≈ 4.5. The tolerance of 1 allows for rounding to whole pixels.
        EXPECT_NEAR(v.m_nBodyMarkX - startX, 40 * 57.0 / 303, 1.0);
        EXPECT_NEAR(v.m_nBodyMarkY - startY, 20 * 61.0 / 272, 1.0);
    }
    // The main view's body mark as the view draws it.
    Image32 shown(480, 480, MakePixel(0, 0, 0));
    d.View(kViewMain).DrawBodyMark(shown);
    const draw::Rect rc = d.View(kViewMain).m_rcBodyMark;
    // Only the bottom-right 120×120 of the 480×480 drawing is saved, starting at 360,360.
    Image32 corner(120, 120);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            corner.At(x, y) = shown.At(360 + x, 360 + y);
    // The mark's rectangle must start inside the drawn image.
    EXPECT_LT(rc.left, 480);
    wxtest::SaveArtifact(corner, "body_mark_in_main_view");

    // "none" removes it; Esc accepts like OK.
    wxtest::RunInsideModal([&] {
        CSaveDlg* picker = wxtest::FindShown<CSaveDlg>();
        ASSERT_NE(picker, nullptr);
        // Thumbnail 7 is the "none" choice; the check on mark 7 afterwards shows that Esc accepted
        // it.
        picker->ThumbnailClicked(7);
        Focus(picker);
        Keys({{WXK_ESCAPE, 0}});
    });
    d.PreTranslateKey({vk::kM, false});
    EXPECT_EQ(d.View(kViewMain).m_nBodyMark, 7);
}

TEST_F(SaveDlgWindowTest, TheMarkerIsDraggedWithTheMouse) {
    CKALVEXDlg& d = CreateWithPicker();
    d.View(kViewMain).m_nBodyMarkX = 20;
    d.View(kViewMain).m_nBodyMarkY = 20;
    // The picker as it will open from this view gives the marker's position in preview
    // coordinates, so the pointer can be aimed at it.
    const CBodyMarkPicker opened = PickerFromView(d.View(kViewMain));
    wxtest::RunInsideModal([&] {
        CSaveDlg* picker = wxtest::FindShown<CSaveDlg>();
        ASSERT_NE(picker, nullptr);
        picker->Raise();
        Flush();
        wxWindow* preview = picker->PreviewWindow();
        // The pointer is aimed 16 pixels right and down from the marker's position so the press
        // lands on the mark.
        const wxPoint grab = preview->ClientToScreen(wxPoint(opened.m_nMarkX + 16, opened.m_nMarkY + 16));
        ASSERT_TRUE(wxtest::MovePointer(grab));
        ASSERT_TRUE(wxtest::PressPointer());
        EXPECT_TRUE(picker->Picker().IsDragging());
        // Five steps of (8, 6) add up to the (40, 30) move checked after the release.
        for (int step = 1; step <= 5; ++step)
            ASSERT_TRUE(wxtest::MovePointer(grab + wxPoint(8 * step, 6 * step)));
        ASSERT_TRUE(wxtest::ReleasePointer());
        EXPECT_FALSE(picker->Picker().IsDragging());
        EXPECT_EQ(picker->Picker().m_nMarkX, opened.m_nMarkX + 40);
        EXPECT_EQ(picker->Picker().m_nMarkY, opened.m_nMarkY + 30);
        ASSERT_TRUE(wxtest::MovePointer(wxPoint(0, 0)));
        picker->Close();  // the window manager's close: nothing is taken over
    });
    // Command 81 opens the picker. Because it was closed, the view keeps 20,20.
    d.ExecCommand(81);
    EXPECT_EQ(d.View(kViewMain).m_nBodyMarkX, 20);
    EXPECT_EQ(d.View(kViewMain).m_nBodyMarkY, 20);
}

TEST_F(SaveDlgWindowTest, AHeldTurnButtonRepeatsUntilReleasedOutsideTheDialog) {
    CKALVEXDlg& d = CreateWithPicker();
    d.View(kViewMain).m_dBodyMarkAngle = 0;
    double afterTicks = -1;
    double afterRelease = -1;
    bool sunken = false;
    wxtest::RunInsideModal([&] {
        CSaveDlg* picker = wxtest::FindShown<CSaveDlg>();
        ASSERT_NE(picker, nullptr);
        picker->Raise();
        Flush();
        picker->RepeatTimer().Stop();  // the test gives the ticks
        wxWindow* button = picker->TurnButton(true);
        // Presses 28,28 inside the right turn button.
        ASSERT_TRUE(wxtest::MovePointer(button->ClientToScreen(wxPoint(28, 28))));
        ASSERT_TRUE(wxtest::PressPointer());
        // The held state is read at once, while the button is still down.
        sunken = picker->Picker().IsTurnRightHeld();
        for (int i = 0; i < 10; ++i)
            picker->RepeatTick();
        afterTicks = picker->Picker().m_dMarkAngle;
        // Held, the pointer stays with the button: its window hears the move outside.
        ASSERT_TRUE(wxtest::MovePointer(picker->GetScreenRect().GetBottomRight() + wxPoint(60, 60)));
        ASSERT_TRUE(wxtest::ReleasePointer());
        // Ten more ticks after the release must leave the angle where it was.
        for (int i = 0; i < 10; ++i)
            picker->RepeatTick();
        afterRelease = picker->Picker().m_dMarkAngle;
        ASSERT_TRUE(wxtest::MovePointer(wxPoint(0, 0)));
        // Ending with 1 accepts, so the turned angle reaches the view.
        picker->EndModal(1);
    });
    d.ExecCommand(81);
    EXPECT_TRUE(sunken);
    // From 0, the five turns reach 25, which makes 5 per turn.
    EXPECT_EQ(afterTicks, 25);  // one turn at the press, four on ticks 7 to 10
    EXPECT_EQ(afterRelease, 25);
    EXPECT_EQ(d.View(kViewMain).m_dBodyMarkAngle, 25);
}
