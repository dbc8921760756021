// The SyncView recorder in the real main window with the simulated probe and camera: the
// SyncView and REC buttons clicked through the window system, the preview beside the image
// at (908 + enlargement, 372), 240 x 180, after every move of the window (with a window manager
// also a maximise and a drag by the title bar), hidden on freeze, a maximise undone while
// recording, REC and Stop at one place on a maximised window and at the start-up size, a window
// maximised at REC and restored during the recording, and a three-second recording decoded
// back; a clip after a change of patient filed under the new patient; the "Recording" save
// dialog with its camera list and the settings it writes back, and a "SEL" recording through
// the compressor chooser. Every REC and Stop click is seen to begin or end its recording at
// once, and a recording that runs to its 30 s limit fails the test. Artifacts: the window with
// the preview, a decoded frame, and the dialog with its camera list.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>

#include "app/CstmButton.h"
#include "app/LSideDxUnFreeze.h"
#include "app/MainLayoutTable.h"
#include "app/MaximiseBox.h"
#include "app/RSideDxUnFreeze.h"
#include "app/WxImage.h"
#include "app/WxRecorderUi.h"
#include "app/core/CaptureRecorder.h"
#include "app/core/IPatientDialogs.h"
#include "app/core/KALVEXDlg.h"
#include "app/core/RecorderPort.h"
#include "archive/export/ui/CompressorChooser.h"
#include "archive/export/ui/SaveJpegAvi.h"
#include "common/SettingsStore.h"
#include "platform/camera/SimulatedCamera.h"
#include "tests/app/DisplayReadback.h"
#include "tests/app/MainFrameFixture.h"
#include "tests/app/WxTestSupport.h"
#include "tests/export/DecodeBack.h"
#include "tests/exportui/ExportUiTestSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using wxtest::Flush;

// What the display shows of a screen rectangle, read back from the X server.
Image32 GrabScreen(const wxRect& r) {
    wxBitmap bitmap(r.width, r.height, 24);
    wxMemoryDC memory(bitmap);
    wxScreenDC screen;
    memory.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
    memory.SelectObject(wxNullBitmap);
    return FromWxImage(bitmap.ConvertToImage());
}

// Runs `script` on the first shown T once it shows and stands where it stays (inside the modal
// loop that shows it), looking every 20 ms for at most two minutes. A timer, not re-posted
// calls: those would keep the loop of a dialog that is ending busy before the next one can show.
template <typename T>
void WhenShown(std::function<void(T&)> script) {
    class Poll : public wxTimer {
    public:
        explicit Poll(std::function<void(T&)> s) : script_(std::move(s)) {}
        void Notify() override {
            T* shown = exportuitest::FindShown<T>();
            if (!shown && --left_ > 0)
                return;
            Stop();
            wxTheApp->CallAfter([this, shown] {
                if (shown) {
                    EXPECT_TRUE(wxtest::WaitUntilPlaced(shown));
                    script_(*shown);
                } else {
                    ADD_FAILURE() << "the dialog never showed";
                }
                delete this;
            });
        }

    private:
        std::function<void(T&)> script_;
        int left_ = 6000;  // two minutes of 20 ms ticks
    };
    (new Poll(std::move(script)))->Start(20);
}

// Returns once the window manager has handled what the window asked of it before: asked to
// keep the window above the others and then not, it answers each in turn.
::testing::AssertionResult WindowManagerCaughtUp(wxTopLevelWindow* window) {
    const auto above = [window] {
        return std::ranges::count(WindowAtoms(window, "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE") > 0;
    };
    for (const bool on : {true, false}) {
        const long style = window->GetWindowStyleFlag();
        window->SetWindowStyleFlag(on ? style | wxSTAY_ON_TOP : style & ~wxSTAY_ON_TOP);
        if (auto done =
                wxtest::PumpUntil([&] { return above() == on; }, on ? "kept above" : "no longer above");
            !done)
            return done;
    }
    return ::testing::AssertionSuccess();
}

class RecorderWindowTest : public wxtest::MainFrameFixture {
protected:
    RecorderWindowTest() {
        patientId_ = "0001";
        patientName_ = "Window Test";
    }
    void BeforeOpen() override { fs::create_directories(recordings_); }
    // The real "Recording" dialog and compressor chooser only where a test scripts them.
    void BeforeShow() override {
        if (!realDialogs_)
            frame_->RecorderUi().dialog = [this](wxWindow*, const RecordingDialogRequest& request,
                                                 RecordingDialogResult& result) {
                requests_.push_back(request);
                result.folder = recordings_ + "/";
                result.fileName = "window";
                result.camera = request.cameras.empty() ? "" : request.cameras.front();
                result.quality = 0;
                return int{kRecordingDialogOk};
            };
    }

    // Live frames, each drawn before the next is sent, until the running recording's own clock
    // has reached `samples` (13 a second).
    void RecordUntil(int samples) {
        ASSERT_NE(g_pCaptureRecorder, nullptr);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return g_pCaptureRecorder->FrameClock() >= samples; },
                                           "sample " + std::to_string(samples) + " of the recording",
                                           testsupport::kPatience, [this] { Frames(1); }));
    }
    CCstmButton* Button(int id) { return frame_->LivePanel()->GetButton(id); }
    // SyncView clicked on, its recorder watched as below.
    void SyncViewOn() {
        Click(Button(CLSideDxUnFreeze::IDC_SYNCVIEW));
        ASSERT_TRUE(wxtest::PumpUntil([] { return g_pCaptureRecorder != nullptr; }, "SyncView on"));
        FailAtTheLimit();
    }
    // A recording of the recorder there now that runs to its 30 s limit fails the test: the
    // click or command meant to end it was not taken, and the limit ended it instead.
    void FailAtTheLimit() {
        ASSERT_NE(g_pCaptureRecorder, nullptr);
        g_pCaptureRecorder->m_onLimit = [limit = std::move(g_pCaptureRecorder->m_onLimit)] {
            ADD_FAILURE() << "a recording ran to its 30 s limit: what was meant to end it was not taken";
            if (limit)
                limit();
        };
    }
    // REC clicked through the window system where the button stands: it begins (`state` 1) or
    // ends (0) the recording.
    ::testing::AssertionResult ClickRec(int state) { return ClickRecAt(RecOnScreen(), state); }
    // The same click at a point of the screen. The click's handling begins or ends the
    // recording before the click returns, so the state is read at once: no timer (the
    // recording's own limit) can have done it instead.
    ::testing::AssertionResult ClickRecAt(const wxPoint& screen, int state) {
        std::ostringstream click;
        click << (state == 1 ? "the REC click" : "the Stop click") << " at (" << screen.x << ", " << screen.y
              << ")";
        if (frame_->Recorder().State() == state)
            return ::testing::AssertionFailure() << "before " << click.str() << ", the recording "
                                                 << (state == 1 ? "ran already" : "had ended");
        if (auto moved = wxtest::MovePointer(screen); !moved)
            return moved << " for " << click.str();
        if (auto clicked = wxtest::ClickPointer(); !clicked)
            return clicked << ": " << click.str();
        if (frame_->Recorder().State() != state)
            return ::testing::AssertionFailure() << click.str() << " was not taken: the recording "
                                                 << (state == 1 ? "did not begin" : "runs on");
        return ::testing::AssertionSuccess();
    }
    // The middle of the REC button on the screen.
    wxPoint RecOnScreen() {
        wxWindow* rec = Button(CLSideDxUnFreeze::IDC_REC);
        return rec->ClientToScreen(wxPoint(rec->GetSize().x / 2, rec->GetSize().y / 2));
    }
    // The window system's notice that the window was maximised, as it comes late, or where no
    // window manager runs.
    void NoticeMaximised() {
        wxMaximizeEvent maximised(frame_->GetId());
        maximised.SetEventObject(frame_);
        frame_->ProcessWindowEvent(maximised);
    }
    std::vector<std::string> Recordings() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(recordings_))
            names.push_back(e.path().filename().string());
        return names;
    }

    std::string recordings_ = dir_.path() + "/rec";
    testsupport::ScopedEnv camera_{"TORVIK_CAMERA", "sim"};
    std::vector<RecordingDialogRequest> requests_;
    bool realDialogs_ = false;
};

class RecordingDialogWindowTest : public RecorderWindowTest {
protected:
    RecordingDialogWindowTest() { realDialogs_ = true; }
    void UnfreezeAndRun() {
        frame_->Core()->ExecCommand(maindlg::kCmdFreeze);
        ASSERT_TRUE(wxtest::PumpUntil([&] { return Core().m_nRunState == maindlg::kLive; }, "live"));
        Frames(3);
    }
};

// The window opens on patient 0002; F4's dialog picks 0001.
class SyncViewPatientChangeWindowTest : public RecorderWindowTest {
protected:
    SyncViewPatientChangeWindowTest() {
        patientId_ = "0002";
        patientName_ = "Second";
    }
    void BeforeShow() override {
        RecorderWindowTest::BeforeShow();
        frame_->m_pPatientDialogs = &pickFirst_;
    }
    struct PickFirst : IPatientDialogs {
        PatientChoice RunChangePatientDialog(const std::string& currentId) override {
            PatientChoice choice;
            choice.currentId = currentId;
            choice.result = 1;
            choice.selId = "0001";
            choice.selName = "Window Test";
            return choice;
        }
    } pickFirst_;
};

}  // namespace

TEST_F(RecorderWindowTest, SyncViewShowsThePreviewRecordsThreeSecondsAndFreezingHidesIt) {
    Unfreeze();
    SyncViewOn();
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].title, "Recording");
    EXPECT_EQ(requests_[0].cameras, std::vector<std::string>{camera::kSimulatedCameraName});
    CCameraPreviewHost& host = frame_->RecorderUi().Preview();
    CCameraPreviewWindow* preview = host.Window();
    ASSERT_NE(preview, nullptr);
    // Beside the image and the right panel, fully on the display, covering neither.
    const auto besideTheImage = [&] {
        const wxRect want(908 + frame_->Core()->m_nEnlargement, 372, 240, 180);
        EXPECT_TRUE(
            wxtest::PumpUntil([&] { return host.RectInClient() == want; }, "the preview beside the image"));
        const wxRect r = host.RectInClient();
        EXPECT_EQ(r, want);
        EXPECT_FALSE(r.Intersects(frame_->Controls().Find(1011)->GetRect()));
        EXPECT_FALSE(r.Intersects(frame_->RightPanel()->GetRect()));
        EXPECT_TRUE(wxDisplay(0u).GetClientArea().Contains(preview->GetScreenRect()));
        EXPECT_EQ(preview->GetClientSize(), wxSize(240, 180));
        EXPECT_TRUE(preview->IsShownOnScreen());
    };
    besideTheImage();
    EXPECT_TRUE(
        wxtest::PumpUntil([&] { return preview->PaintedPictures() > 0; }, "a camera picture painted"));
    wxtest::SaveArtifact(wxtest::ComposeWindow(frame_->ClientWindow()), "recorder-syncview-window");
    wxtest::SaveArtifact(GrabScreen(frame_->GetScreenRect().Union(preview->GetScreenRect())),
                         "recorder-syncview-preview-screen");
    // The preview follows the window's moves, and a maximised window moves it right by its
    // enlargement. The preview stands beside the image until the window system has made a
    // move: only then is its place worth checking.
    wxWindow* client = frame_->ClientWindow();
    const auto moveTo = [&](const wxPoint& to) { EXPECT_TRUE(wxtest::MoveAndWait(frame_, to)); };
    moveTo(frame_->GetPosition() + wxPoint(-20, 10));
    besideTheImage();
    // A move whose report is lost, or comes before the window system has made the move.
    {
        wxEvtHandler swallowMoves;
        swallowMoves.Bind(wxEVT_MOVE, [](wxMoveEvent&) {});
        frame_->PushEventHandler(&swallowMoves);
        moveTo(frame_->GetPosition() + wxPoint(30, -15));
        besideTheImage();
        frame_->PopEventHandler();
    }
    moveTo({0, 0});
    frame_->ForceMaximised(true);
    ASSERT_TRUE(wxtest::PumpUntil([&] { return frame_->Core()->m_nEnlargement > 0; }, "the enlarged layout"));
    besideTheImage();
    frame_->ForceMaximised(false);
    ASSERT_TRUE(wxtest::PumpUntil([&] { return frame_->Core()->m_nEnlargement == 0; }, "the normal layout"));
    besideTheImage();

    // Only a window manager maximises (Xvfb alone has none).
    const bool displayMaximises = wxtest::WindowManagerRuns();
    if (displayMaximises) {
        const wxPoint restoredAt = client->GetScreenPosition();
        frame_->Maximize(true);
        ASSERT_TRUE(
            wxtest::PumpUntil([&] { return frame_->IsMaximized() && frame_->Core()->m_nEnlargement > 0; },
                              "the window maximised"));
        besideTheImage();
        frame_->Maximize(false);
        ASSERT_TRUE(wxtest::PumpUntil(
            [&] {
                return !frame_->IsMaximized() && frame_->Core()->m_nEnlargement == 0 &&
                       client->GetScreenPosition() == restoredAt;
            },
            "the window restored"));
        besideTheImage();
        // Dragged by its title bar, as a user moves it: the window manager moves it in steps.
        // Up and left, away from the display's edges and the preview's, which hold a window back.
        moveTo({150, 100});
        const wxPoint dragFrom = client->GetScreenPosition();
        const wxPoint dragTo = dragFrom - wxPoint(40, 25);
        const wxPoint grip(dragFrom.x + 300, (frame_->GetPosition().y + dragFrom.y) / 2);
        ASSERT_TRUE(wxtest::MovePointer(grip));
        wxUIActionSimulator drag;
        drag.MouseDown();
        for (int step = 1; step <= 5; ++step)
            EXPECT_TRUE(wxtest::MovePointer(grip - wxPoint(8 * step, 5 * step)));
        drag.MouseUp();
        EXPECT_TRUE(
            wxtest::PumpUntil([&] { return client->GetScreenPosition() == dragTo; }, "the window dragged"))
            << "the client is at " << client->GetScreenPosition().x << ", " << client->GetScreenPosition().y
            << ", not " << dragTo.x << ", " << dragTo.y;
        besideTheImage();
    }
    RecordProperty("display_maximises", displayMaximises ? "yes" : "no");
    EXPECT_EQ(frame_->RecorderUi().MaximisesUndone(), 0);  // not recording: left alone
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    // The recording opens between these two readings ...
    const Clock::time_point beforeRec = Clock::now();
    ASSERT_TRUE(ClickRec(1));
    const Clock::time_point recorderOpened = Clock::now();
    EXPECT_EQ(Button(CLSideDxUnFreeze::IDC_REC)->GetCaption(), "Stop");
    // A maximise during the recording: a window manager that takes the missing box at its word
    // refuses it; one that maximises all the same (or, without a window manager, the notice as
    // the window system would send it) has it undone.
    frame_->Maximize(true);
    if (displayMaximises) {
        ASSERT_TRUE(WindowManagerCaughtUp(frame_));
    } else {
        NoticeMaximised();
        EXPECT_EQ(frame_->RecorderUi().MaximisesUndone(), 1);
    }
    EXPECT_TRUE(wxtest::PumpUntil([&] { return !frame_->IsMaximized(); }, "the maximise refused or undone"));
    EXPECT_LE(frame_->RecorderUi().MaximisesUndone(), 1);
    RecordUntil(3 * 13);
    // ... and its writer acknowledges the stop between these two.
    const Clock::time_point beforeStop = Clock::now();
    // "Encoding" is on the display while the stop runs (the stop lets drawing happen but
    // dispatches nothing else, so the window itself tells).
    const int encodingSeen = frame_->RecorderUi().EncodingWindowsSeen();
    ASSERT_TRUE(ClickRec(0));
    const Clock::time_point stopReturned = Clock::now();
    EXPECT_EQ(frame_->RecorderUi().EncodingWindowsSeen(), encodingSeen + 1);
    EXPECT_EQ(Button(CLSideDxUnFreeze::IDC_REC)->GetCaption(), "REC");
    ASSERT_NE(g_pCaptureRecorder, nullptr);  // SyncView stays on

    std::vector<std::string> mp4s;
    for (const auto& e : fs::directory_iterator(recordings_))
        mp4s.push_back(e.path().string());
    ASSERT_EQ(mp4s.size(), 1u);
    EXPECT_TRUE(mp4s[0].ends_with("_window.mp4")) << mp4s[0];
    const exporttest::DecodedVideo v = exporttest::DecodeVideo(mp4s[0], true);
    ASSERT_EQ(v.status, 0);
    EXPECT_EQ(v.width, 960);
    EXPECT_EQ(v.height, 480);
    EXPECT_EQ(v.profile & 0xFF, 66);
    // About 3 s: the clock's length, not the frames'. Its samples run from the opening to the
    // stop, the last lasting one 13th of a second; on a busy machine the last frames may be
    // written a little before the stop, never after it.
    EXPECT_LE(v.durationSeconds, seconds(stopReturned - beforeRec) + 1.0 / 13);
    EXPECT_GE(v.durationSeconds, seconds(beforeStop - recorderOpened) - 1.0);
    EXPECT_GE(v.durationSeconds, v.frames / 13.0 - 0.1);
    wxtest::SaveArtifact(v.lastColourFrame, "recorder-decoded-frame");
    const exporttest::MeanRgb camera = exporttest::MeanColour(v.lastColourFrame, 480, 0, 960, 360);
    EXPECT_GT(camera.b, camera.r + 60);  // the simulated camera's blue
    const exporttest::MeanRgb image = exporttest::MeanColour(v.lastColourFrame, 0, 60, 480, 420);
    EXPECT_GT(image.r + image.g + image.b, 15.0);  // the phantom, not a black half

    frame_->Core()->ExecCommand(maindlg::kCmdFreeze);
    EXPECT_TRUE(wxtest::PumpUntil(
        [&] { return frame_->Core()->m_nRunState == maindlg::kFrozen && !preview->IsShownOnScreen(); },
        "frozen with the preview hidden"));
    Click(Button(CLSideDxUnFreeze::IDC_SYNCVIEW));  // frozen: the panel is gone, nothing happens
    EXPECT_NE(g_pCaptureRecorder, nullptr);
    EXPECT_EQ(requests_.size(), 1u);
}

// REC leaves the window's size as it is. Maximised, the window stays maximised and Stop stands
// where REC was, so a second click at the same place ends the recording; the maximise box is
// away only while it records. The same at the start-up size. A window maximised at REC that the
// window manager restores all the same records on, has a maximise after that undone, and Stop
// ends the recording where it then stands.
TEST_F(RecorderWindowTest, RecKeepsTheWindowsSizeAndStopWhereRecWas) {
    Unfreeze();
    SyncViewOn();
    // Only a window manager maximises (Xvfb alone has none): without one the size is forced.
    const bool displayMaximises = wxtest::WindowManagerRuns();
    const auto maximise = [&](bool on) {
        if (displayMaximises)
            frame_->Maximize(on);
        else
            frame_->ForceMaximised(on);
        return wxtest::PumpUntil(
            [&] {
                return (frame_->Core()->m_nEnlargement > 0) == on &&
                       (!displayMaximises || frame_->IsMaximized() == on);
            },
            on ? "the window maximised" : "the window at its start-up size");
    };
    CCstmButton* rec = Button(CLSideDxUnFreeze::IDC_REC);
    for (const bool maximised : {true, false}) {
        SCOPED_TRACE(maximised ? "maximised" : "at the start-up size");
        ASSERT_TRUE(maximise(maximised));
        EXPECT_TRUE(MaximiseBoxShown(frame_));
        const wxRect window = frame_->GetScreenRect();
        const wxPoint recAt = RecOnScreen();
        ASSERT_TRUE(ClickRecAt(recAt, 1));
        EXPECT_EQ(rec->GetCaption(), "Stop");
        EXPECT_FALSE(MaximiseBoxShown(frame_));
        RecordUntil(13);  // a second: the window manager has long done what the click asked
        EXPECT_EQ(frame_->GetScreenRect(), window);
        if (displayMaximises) {
            EXPECT_EQ(frame_->IsMaximized(), maximised);
        }
        ASSERT_EQ(RecOnScreen(), recAt);
        ASSERT_TRUE(ClickRecAt(recAt, 0));
        EXPECT_EQ(rec->GetCaption(), "REC");
        EXPECT_TRUE(MaximiseBoxShown(frame_));
    }

    // What a window manager does to the window; where none runs, the test says the window is
    // maximised or not, as one would, and sizes it.
    const auto sayMaximised = [&](bool on) {
        SetWindowAtoms(
            frame_, "_NET_WM_STATE",
            on ? std::vector<std::string>{"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}
               : std::vector<std::string>{});
        return wxtest::PumpUntil([&] { return frame_->IsMaximized() == on; },
                                 on ? "the window told it is maximised" : "the window told it is restored");
    };
    const auto managerMaximises = [&](bool on) {
        if (displayMaximises) {
            frame_->Maximize(on);
        } else {
            if (auto said = sayMaximised(on); !said)
                return said;
            if (on)
                frame_->SetSize(wxDisplay(0u).GetClientArea());
            else
                frame_->SetClientSize(kMainClientWidth, kMainClientHeight);
        }
        return wxtest::PumpUntil(
            [&] { return frame_->IsMaximized() == on && (frame_->Core()->m_nEnlargement > 0) == on; },
            on ? "the window maximised by the window manager" : "the window restored by the window manager");
    };
    // Maximised at REC, the late notice of that maximise leaves it maximised. Restored all the
    // same during the recording, it records on, and a maximise from then on is undone (or
    // refused); Stop ends the recording where it then stands.
    ASSERT_TRUE(managerMaximises(true));
    ASSERT_TRUE(ClickRec(1));
    RecordUntil(5);
    const int undone = frame_->RecorderUi().MaximisesUndone();
    NoticeMaximised();
    Flush();
    EXPECT_EQ(frame_->RecorderUi().MaximisesUndone(), undone)
        << "the late notice of the maximise made before REC";
    ASSERT_TRUE(managerMaximises(false));
    if (displayMaximises) {
        frame_->Maximize(true);
        // The window manager has refused, or maximised and then restored as the window asked.
        ASSERT_TRUE(WindowManagerCaughtUp(frame_));
        ASSERT_TRUE(WindowManagerCaughtUp(frame_));
        ASSERT_FALSE(frame_->IsMaximized())
            << "the maximise after the restore was neither refused nor undone";
        EXPECT_LE(frame_->RecorderUi().MaximisesUndone(), undone + 1);
    } else {
        ASSERT_TRUE(sayMaximised(true));
        EXPECT_EQ(frame_->RecorderUi().MaximisesUndone(), undone + 1) << "the maximise after the restore";
        ASSERT_TRUE(sayMaximised(false));  // as the window manager does when asked to undo it
    }
    ASSERT_TRUE(
        wxtest::PumpUntil([&] { return frame_->Core()->m_nEnlargement == 0; }, "the start-up layout"));
    const int clock = g_pCaptureRecorder->FrameClock();
    RecordUntil(clock + 13);
    ASSERT_TRUE(ClickRec(0));
    EXPECT_EQ(Recordings().size(), 3u);
}

// Patient 0002 live, SyncView on, freeze, F4 to patient 0001, live again, REC: the clip is
// filed under 0001, whose scan it holds; SyncView and its preview stayed on throughout.
TEST_F(SyncViewPatientChangeWindowTest, AClipRecordedAfterAPatientChangeCarriesTheNewPatientsId) {
    Unfreeze();
    SyncViewOn();
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].patientId, "0002");

    const auto runState = [&] { return frame_->Core()->m_nRunState; };
    ASSERT_TRUE(wxtest::TypeKey(WXK_SPACE));
    ASSERT_TRUE(wxtest::PumpUntil([&] { return runState() == maindlg::kFrozen; }, "frozen by SPACE"));
    ASSERT_TRUE(wxtest::TypeKey(WXK_F4));
    ASSERT_TRUE(
        wxtest::PumpUntil([&] { return Core().m_strPatientId == "0001"; }, "patient 0001's exam by F4"));
    ASSERT_TRUE(wxtest::TypeKey(WXK_SPACE));
    ASSERT_TRUE(wxtest::PumpUntil([&] { return runState() == maindlg::kLive; }, "live again by SPACE"));
    ASSERT_NE(g_pCaptureRecorder, nullptr);
    ASSERT_NE(frame_->RecorderUi().Preview().Window(), nullptr);
    Frames(3);
    ASSERT_TRUE(ClickRec(1));
    RecordUntil(13);
    ASSERT_TRUE(ClickRec(0));

    const std::vector<std::string> files = Recordings();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].starts_with("0001_")) << files[0];
    EXPECT_TRUE(files[0].ends_with("_window.mp4")) << files[0];
}

TEST_F(RecordingDialogWindowTest, SyncViewAsksTheSaveDialogWithTheCameraListAndWritesItsChoicesBack) {
    ASSERT_TRUE(SetSettingText(SettingSectionApp, SettingKeyTable::camera_outputfolder, recordings_));
    UnfreezeAndRun();
    bool scripted = false;
    WhenShown<CSaveJpegAvi>([&](CSaveJpegAvi& d) {
        scripted = true;
        EXPECT_EQ(d.GetTitle(), "Recording");
        EXPECT_EQ(d.m_edtId->GetValue(), "0001");
        EXPECT_EQ(d.m_edtName->GetValue(), "Window Test");
        EXPECT_FALSE(d.m_edtTime->IsShown());
        EXPECT_FALSE(d.m_grpQuality->IsShown());
        ASSERT_TRUE(d.m_cmbCamera->IsShown());
        ASSERT_EQ(d.m_cmbCamera->GetCount(), 1u);
        EXPECT_EQ(d.m_cmbCamera->GetStringSelection(), camera::kSimulatedCameraName);
        EXPECT_EQ(d.m_edtFolder->GetValue(), recordings_ + "/");
        EXPECT_EQ(d.m_edtPrefix->GetValue(), "date_time_");
        EXPECT_EQ(d.m_edtExt->GetValue(), ".mp4");
        exportuitest::SaveDisplayArtifact(&d, "recorder-dialog-camera-list");
        d.m_edtFileName->ChangeValue("knee");
        exportuitest::Click(d.m_btnOk);
    });
    frame_->Recorder().ToggleCamera();
    ASSERT_TRUE(scripted);
    ASSERT_NE(g_pCaptureRecorder, nullptr);
    EXPECT_EQ(g_pCaptureRecorder->m_strCameraName, camera::kSimulatedCameraName);
    EXPECT_EQ(g_pCaptureRecorder->m_strRecFileName, "knee");
    EXPECT_NE(frame_->RecorderUi().Preview().Window(), nullptr);
    EXPECT_EQ(GetSettingText(SettingSectionApp, SettingKeyTable::camera_outputfolder, ""), recordings_ + "/");
    EXPECT_EQ(GetSettingText(SettingSectionApp, SettingKeyTable::camera, ""), camera::kSimulatedCameraName);
    EXPECT_EQ(GetSettingText(SettingSectionApp, SettingKeyTable::camera_quality, ""), "LOW");

    // Cancel: SyncView goes off again and nothing is written.
    frame_->Recorder().ToggleCamera();
    ASSERT_EQ(g_pCaptureRecorder, nullptr);
    SetSettingText(SettingSectionApp, SettingKeyTable::camera, "elsewhere");
    WhenShown<CSaveJpegAvi>([](CSaveJpegAvi& d) { exportuitest::Click(d.m_btnCancel); });
    frame_->Recorder().ToggleCamera();
    EXPECT_EQ(g_pCaptureRecorder, nullptr);
    EXPECT_FALSE(frame_->Core()->m_bSyncView);
    EXPECT_EQ(GetSettingText(SettingSectionApp, SettingKeyTable::camera, ""), "elsewhere");
}

TEST_F(RecordingDialogWindowTest, SelRecordsThroughTheChosenCompressorAndKeepsOnlyTheAvi) {
    ASSERT_TRUE(SetSettingText(SettingSectionApp, SettingKeyTable::camera_outputfolder, recordings_));
    ASSERT_TRUE(SetSettingText(SettingSectionApp, SettingKeyTable::camera_quality, "SEL"));
    UnfreezeAndRun();
    bool chose = false;
    WhenShown<CSaveJpegAvi>([&](CSaveJpegAvi& d) {
        EXPECT_FALSE(d.m_cmbCamera->IsShown());  // view-only: no camera list
        EXPECT_FALSE(d.m_grpQuality->IsShown());
        d.m_edtFileName->ChangeValue("sel");
        WhenShown<CCompressorChooser>([&](CCompressorChooser& c) {
            const auto all = exportfile::AviCompressors();
            const auto mjpeg =
                std::find_if(all.begin(), all.end(), [](const auto& e) { return e.encoder == "mjpeg"; });
            ASSERT_NE(mjpeg, all.end());
            c.m_cmbCompressor->SetSelection(static_cast<int>(mjpeg - all.begin()));
            chose = true;
            exportuitest::Click(static_cast<wxButton*>(c.FindWindow(wxID_OK)));
        });
        exportuitest::Click(d.m_btnOk);
    });
    frame_->Core()->ExecCommand(maindlg::kCmdPrintRecord);  // REC without SyncView
    ASSERT_TRUE(chose);
    ASSERT_EQ(frame_->Recorder().State(), 1);
    FailAtTheLimit();
    RecordUntil(20);
    frame_->Core()->ExecCommand(maindlg::kCmdPrintRecord);
    EXPECT_EQ(frame_->Recorder().State(), 0) << "REC did not end the recording";
    EXPECT_TRUE(wxtest::PumpUntil([] { return g_pCaptureRecorder == nullptr; }, "the recorder gone"));
    EXPECT_EQ(GetSettingText(SettingSectionApp, SettingKeyTable::camera_quality, ""), "SEL");

    const std::vector<std::string> files = Recordings();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].starts_with("0001_")) << files[0];
    EXPECT_TRUE(files[0].ends_with("_sel.avi")) << files[0];
    const exporttest::DecodedVideo v = exporttest::DecodeVideo(recordings_ + "/" + files[0], false);
    ASSERT_EQ(v.status, 0);
    EXPECT_EQ(v.codec, "mjpeg");
    EXPECT_EQ(v.width, 480);
    EXPECT_EQ(v.height, 480);
    EXPECT_GT(v.frames, 10);
}
