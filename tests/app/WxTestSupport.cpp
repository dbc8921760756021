#include "tests/app/WxTestSupport.h"

#include <dlfcn.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/settings.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "app/CameraPreviewWindow.h"
#include "app/DrawnControl.h"
#include "app/GdkWindow.h"
#include "app/IdleWork.h"
#include "app/MainViewWindow.h"
#include "app/PictureWindow.h"
#include "app/ThumbnailListBox.h"
#include "app/WxImage.h"
#include "platform/FileSystem.h"
#include "platform/draw/Blit.h"
#include "platform/draw/Raster.h"

namespace wxtest {

namespace {

wxDialog* InnermostModal() {
    wxDialog* found = nullptr;
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog && dialog->IsModal() && dialog->IsShown())
            found = dialog;  // the list runs oldest first
    }
    return found;
}

// Cancels a modal dialog that has stayed open for the patience, with a failure: a test that a
// regression brings an unexpected dialog fails instead of waiting in the dialog's loop for ever.
// A timer, so it runs inside every modal loop.
class ModalWatchdog : public wxTimer {
public:
    void Notify() override {
        wxDialog* dialog = InnermostModal();
        const auto now = std::chrono::steady_clock::now();
        if (dialog != open_.get()) {
            open_ = dialog;
            since_ = now;
            return;
        }
        if (dialog && now - since_ > testsupport::kPatience) {
            ADD_FAILURE() << "the modal dialog \"" << dialog->GetTitle().utf8_string()
                          << "\" stayed open for "
                          << std::chrono::duration_cast<std::chrono::seconds>(now - since_).count()
                          << " s: cancelled";
            open_ = nullptr;
            dialog->EndModal(wxID_CANCEL);
        }
    }

private:
    wxWeakRef<wxDialog> open_;
    std::chrono::steady_clock::time_point since_;
};

class WxEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static char arg0[] = "window_tests";
        static char* argv[] = {arg0, nullptr};
        int argc = 1;
        wxApp::SetInstance(new wxApp);
        if (!wxEntryStart(argc, argv)) {
            // A failed global set-up would count every test as skipped, and a skip passes: a
            // window test that cannot reach its display has failed.
            const char* display = std::getenv("DISPLAY");
            std::fprintf(stderr, "window tests: no display at DISPLAY=\"%s\" (run them under xvfb-run)\n",
                         display ? display : "");
            std::fflush(stderr);
            std::_Exit(EXIT_FAILURE);
        }
        wxTheApp->CallOnInit();
        wxInitAllImageHandlers();
        LimitIdleWork();  // as the viewer runs its event loop
        watchdog_ = std::make_unique<ModalWatchdog>();
        watchdog_->Start(250);
    }
    void TearDown() override {
        watchdog_.reset();
        Flush();
        wxTheApp->OnExit();
        wxEntryCleanup();
    }

private:
    std::unique_ptr<ModalWatchdog> watchdog_;
};

// Sends input and runs events until `count` events that `match` picks have been processed.
::testing::AssertionResult SendAndWait(const std::function<void(wxUIActionSimulator&)>& send,
                                       std::function<bool(wxEvent&)> match, int count,
                                       const std::string& what) {
    EventWatch watch(std::move(match));
    wxUIActionSimulator sim;
    send(sim);
    return PumpUntil([&] { return watch.seen >= count; }, what + " to reach the application");
}

std::string KeyName(int key) {
    if (key > ' ' && key < 127)
        return std::string("the key '") + static_cast<char>(key) + "'";
    return "the key " + std::to_string(key);
}

std::string PointText(const wxPoint& p) {
    std::ostringstream text;
    text << "(" << p.x << ", " << p.y << ")";
    return text.str();
}

bool IsButtonEvent(const wxEvent& event, int button, bool down) {
    const wxEventType type = event.GetEventType();
    switch (button) {
        case wxMOUSE_BTN_RIGHT:
            return down ? type == wxEVT_RIGHT_DOWN || type == wxEVT_RIGHT_DCLICK : type == wxEVT_RIGHT_UP;
        case wxMOUSE_BTN_MIDDLE:
            return down ? type == wxEVT_MIDDLE_DOWN || type == wxEVT_MIDDLE_DCLICK : type == wxEVT_MIDDLE_UP;
        default:
            return down ? type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK : type == wxEVT_LEFT_UP;
    }
}

[[maybe_unused]] const auto* const g_env = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

// The last press sent through the helpers below. Another press of the same button at the same
// place of the same window within the display's double-click time is the second press of a
// double click: a drawn button takes it as no click, the views as a double click.
struct LastPress {
    bool known = false;
    int button = 0;
    wxPoint screen;
    // The window under it and the point in that window: a window moved since carries the place
    // along.
    wxWeakRef<wxWindow> window;
    wxPoint inWindow;
    std::chrono::steady_clock::time_point handled;  // the application had it by then
};
LastPress g_lastPress;

// The display's double-click time and distance as the viewer reads them.
std::chrono::milliseconds DoubleClickTime() {
    const int ms = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
    return std::chrono::milliseconds(ms > 0 ? ms : 500);
}

bool WithinDoubleClickReach(const wxPoint& d) {
    // The metric is twice the window system's reach, so this errs on the side of waiting.
    const int reach = std::max(
        {wxSystemSettings::GetMetric(wxSYS_DCLICK_X), wxSystemSettings::GetMetric(wxSYS_DCLICK_Y), 10});
    return std::abs(d.x) <= reach && std::abs(d.y) <= reach;
}

void NotePress(int button) {
    const wxPoint screen = wxGetMousePosition();
    wxWindow* window = wxFindWindowAtPoint(screen);
    g_lastPress.known = true;
    g_lastPress.button = button;
    g_lastPress.screen = screen;
    g_lastPress.window = window;
    g_lastPress.inWindow = window ? window->ScreenToClient(screen) : wxPoint();
    g_lastPress.handled = std::chrono::steady_clock::now();
}

// Before a press where the pointer stands: a press that would complete a double click with
// the last one waits until the double-click time has passed since it, so that it is a press of
// its own however quick the machine.
::testing::AssertionResult WaitOutDoubleClick(int button) {
    if (!g_lastPress.known || button != g_lastPress.button)
        return ::testing::AssertionSuccess();
    const wxPoint screen = wxGetMousePosition();
    wxWindow* window = wxFindWindowAtPoint(screen);
    const bool samePlace = WithinDoubleClickReach(screen - g_lastPress.screen) ||
                           (window && window == g_lastPress.window.get() &&
                            WithinDoubleClickReach(window->ScreenToClient(screen) - g_lastPress.inWindow));
    if (!samePlace)
        return ::testing::AssertionSuccess();
    // A little beyond the time: the display stamps its events in whole milliseconds.
    const auto apart = DoubleClickTime() + std::chrono::milliseconds(50);
    return PumpUntil([&] { return std::chrono::steady_clock::now() >= g_lastPress.handled + apart; },
                     "the double-click time (" + std::to_string(DoubleClickTime().count()) +
                         " ms) to pass since the last press at " + PointText(g_lastPress.screen) +
                         " before the press at " + PointText(screen));
}

// Sends a press (and what follows it) once it cannot complete a double click with the last
// one, and notes it as the last.
::testing::AssertionResult SendPress(int button, const std::function<void(wxUIActionSimulator&)>& send,
                                     std::function<bool(wxEvent&)> match, int count,
                                     const std::string& what) {
    if (auto apart = WaitOutDoubleClick(button); !apart)
        return apart;
    auto sent = SendAndWait(send, std::move(match), count, what);
    NotePress(button);
    return sent;
}

void ComposeInto(wxWindow* window, Image32& out, wxPoint origin) {
    for (wxWindow* child : window->GetChildren()) {
        if (!child->IsShown() || child->IsTopLevel())
            continue;
        const wxPoint at = origin + child->GetPosition();
        Image32 pixels;
        if (auto* drawn = dynamic_cast<CDrawnControl*>(child)) {
            pixels = drawn->Render();
        } else if (auto* preview = dynamic_cast<CCameraPreviewWindow*>(child)) {
            pixels = preview->Render();
        } else if (auto* list = dynamic_cast<CThumbnailListBox*>(child)) {
            pixels = list->Render();
        } else if (auto* view = dynamic_cast<CPictureWindow*>(child)) {
            pixels = view->Render();
        } else if (auto* mainView = dynamic_cast<CMainViewWindow*>(child);
                   mainView && mainView->Render().width()) {
            pixels = mainView->Render();
        } else {
            const wxColour bg = child->GetBackgroundColour();
            const wxSize s = child->GetSize();
            draw::FillRect(out, draw::RectOfSize(at.x, at.y, s.x, s.y),
                           MakePixel(bg.Red(), bg.Green(), bg.Blue()));
            ComposeInto(child, out, at);
            continue;
        }
        draw::CopyRect(pixels, {0, 0, pixels.width(), pixels.height()}, out, {at.x, at.y});
    }
}

}  // namespace

// A round trip to the X server on GDK's connection: what the server has done before it
// (input a test sent, a window manager's moves) has reached our event queue when it returns.
static void SyncWithDisplay() {
    using DefaultDisplay = void* (*)();
    using Sync = void (*)(void*);
    static const auto display =
        reinterpret_cast<DefaultDisplay>(dlsym(RTLD_DEFAULT, "gdk_display_get_default"));
    static const auto sync = reinterpret_cast<Sync>(dlsym(RTLD_DEFAULT, "gdk_display_sync"));
    if (void* d = display && sync ? display() : nullptr)
        sync(d);
}

void Flush() {
    SyncWithDisplay();
    for (int i = 0; i < 20; ++i) {
        // A full yield even inside another: a wait in a script's step runs from a timer that an
        // outer wait's yield dispatched, and "only if needed" would run nothing there, leaving
        // the input it waits for unread for good.
        wxTheApp->Yield(false);
        if (!wxTheApp->HasPendingEvents())
            break;
    }
}

::testing::AssertionResult PumpUntil(const std::function<bool()>& done, const std::string& what,
                                     std::chrono::milliseconds timeout) {
    return testsupport::WaitUntil(done, what, timeout, [] {
        wxMilliSleep(2);
        Flush();
    });
}

EventWatch::EventWatch(std::function<bool(wxEvent&)> match) : match_(std::move(match)) {
    wxEvtHandler::AddFilter(this);
}

EventWatch::~EventWatch() {
    wxEvtHandler::RemoveFilter(this);
}

int EventWatch::FilterEvent(wxEvent& event) {
    if (match_(event))
        ++seen;
    return Event_Skip;
}

::testing::AssertionResult TypeKey(int key, int modifiers) {
    // A letter's key events carry the upper-case code, whatever the case typed. The press
    // counts (a hook that handles it ends it there): the release may go to another window when
    // the press closed a dialog.
    const int code = key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
    return SendAndWait([&](wxUIActionSimulator& sim) { sim.Char(key, modifiers); },
                       [code](wxEvent& e) {
                           const wxEventType type = e.GetEventType();
                           return (type == wxEVT_CHAR_HOOK || type == wxEVT_KEY_DOWN) &&
                                  static_cast<wxKeyEvent&>(e).GetKeyCode() == code;
                       },
                       1, KeyName(key));
}

::testing::AssertionResult TypeText(const std::string& text) {
    return SendAndWait(
        [&](wxUIActionSimulator& sim) { sim.Text(text.c_str()); },
        [](wxEvent& e) {
            const int code =
                e.GetEventType() == wxEVT_CHAR_HOOK ? static_cast<wxKeyEvent&>(e).GetKeyCode() : WXK_NONE;
            return code != WXK_NONE && code != WXK_SHIFT && code != WXK_CONTROL && code != WXK_ALT;
        },
        static_cast<int>(text.size()), "the text \"" + text + "\"");
}

::testing::AssertionResult MovePointer(const wxPoint& screen) {
    wxUIActionSimulator().MouseMove(screen);
    // The display tells where its pointer is only after it has made the move, and whatever the
    // move sent us came before that answer: the next round of events runs it.
    auto moved = PumpUntil([&] { return wxGetMousePosition() == screen; },
                           "the pointer's move to " + PointText(screen));
    if (!moved)
        moved << " (the pointer is at " << PointText(wxGetMousePosition()) << ")";
    Flush();
    return moved;
}

::testing::AssertionResult PressPointer(int button) {
    return SendPress(
        button, [&](wxUIActionSimulator& sim) { sim.MouseDown(button); },
        [button](wxEvent& e) { return IsButtonEvent(e, button, true); }, 1,
        "the press of mouse button " + std::to_string(button));
}

::testing::AssertionResult ReleasePointer(int button) {
    return SendAndWait([&](wxUIActionSimulator& sim) { sim.MouseUp(button); },
                       [button](wxEvent& e) { return IsButtonEvent(e, button, false); }, 1,
                       "the release of mouse button " + std::to_string(button));
}

::testing::AssertionResult ClickPointer(int button) {
    return SendPress(
        button, [&](wxUIActionSimulator& sim) { sim.MouseClick(button); },
        [button](wxEvent& e) { return IsButtonEvent(e, button, false); }, 1,
        "the click of mouse button " + std::to_string(button));
}

::testing::AssertionResult DoubleClickPointer() {
    return SendPress(
        wxMOUSE_BTN_LEFT, [](wxUIActionSimulator& sim) { sim.MouseDblClick(); },
        [](wxEvent& e) { return IsButtonEvent(e, wxMOUSE_BTN_LEFT, false); }, 2, "the double click");
}

::testing::AssertionResult WaitForFocusIn(wxWindow* window) {
    return PumpUntil(
        [window] {
            for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent()) {
                if (w == window)
                    return true;
            }
            return false;
        },
        "the keyboard focus in the window");
}

NoModalDialog::NoModalDialog(std::string during) : during_(std::move(during)) {
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (wxDialog* dialog = InnermostModal()) {
            ADD_FAILURE() << "the modal dialog \"" << dialog->GetTitle().utf8_string() << "\" showed during "
                          << during_ << ": cancelled";
            dialog->EndModal(wxID_CANCEL);
        }
    });
    timer_.Start(20);
}

NoModalDialog::~NoModalDialog() {
    timer_.Stop();
}

bool WindowManagerRuns() {
    // GDK asks the display for the window manager's check window (GDK is loaded through wx;
    // window tests run on X11).
    using DefaultScreen = void* (*)();
    using ManagerName = const char* (*)(void*);
    static const auto screen = reinterpret_cast<DefaultScreen>(dlsym(RTLD_DEFAULT, "gdk_screen_get_default"));
    static const auto name =
        reinterpret_cast<ManagerName>(dlsym(RTLD_DEFAULT, "gdk_x11_screen_get_window_manager_name"));
    void* s = screen ? screen() : nullptr;
    const char* wm = s && name ? name(s) : nullptr;
    return wm && std::string(wm) != "unknown";
}

void FocusWithoutWindowManager(wxTopLevelWindow* window) {
    if (WindowManagerRuns())
        return;
    using Focus = void (*)(void*, uint32_t);
    static const auto focus = reinterpret_cast<Focus>(GdkFunction("gdk_window_focus"));
    if (void* w = focus ? GdkWindowOf(window) : nullptr)
        focus(w, 0);  // the current time: no later focus change can overrule it
}

::testing::AssertionResult WaitUntilPlaced(wxTopLevelWindow* window) {
    if (auto shown = PumpUntil([window] { return window->IsShownOnScreen(); }, "the window mapped"); !shown)
        return shown;
    if (!WindowManagerRuns())
        return ::testing::AssertionSuccess();
    // The window manager maps a new window where it places it and then gives it the focus; a
    // move it still makes shows in the window's origin on the display.
    if (auto active =
            PumpUntil([window] { return window->IsActive(); }, "the window manager to focus the window");
        !active)
        return active;
    return WaitUntilStill(window);
}

::testing::AssertionResult WaitUntilStill(wxTopLevelWindow* window) {
    wxPoint last = window->ClientToScreen(wxPoint(0, 0));
    int same = 0;
    return PumpUntil(
        [&] {
            const wxPoint now = window->ClientToScreen(wxPoint(0, 0));
            same = now == last ? same + 1 : 0;
            last = now;
            return same >= 25;
        },
        "the window to stay where the window manager put it");
}

::testing::AssertionResult MoveAndWait(wxTopLevelWindow* window, const wxPoint& to) {
    // The frame's decorations stay as they are: the client area moves by the frame's move.
    const wxPoint clientAfter = window->ClientToScreen(wxPoint(0, 0)) + to - window->GetPosition();
    window->Move(to);
    return PumpUntil([&] { return window->ClientToScreen(wxPoint(0, 0)) == clientAfter; },
                     "the window system to make the move");
}

wxDialog* PlacedModal() {
    wxDialog* found = InnermostModal();
    if (found) {
        EXPECT_TRUE(WaitUntilPlaced(found));
    }
    return found;
}

Image32 ComposeWindow(wxWindow* window) {
    const wxSize s = window->GetClientSize();
    const wxColour bg = window->GetBackgroundColour();
    Image32 out(s.x, s.y, MakePixel(bg.Red(), bg.Green(), bg.Blue()));
    ComposeInto(window, out, {0, 0});
    return out;
}

std::string SaveArtifact(const Image32& image, const std::string& name) {
    platform::CreateDirectories("artifacts");
    const std::string path = "artifacts/" + name + ".png";
    ToWxImage(image).SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
    return path;
}

void WindowTest::SetUp() {
    frame = new wxFrame(nullptr, wxID_ANY, "test", wxPoint(20, 20), wxSize(800, 600));
    frame->SetBackgroundColour(wxColour(0, 0, 14));
    frame->Show();
    frame->Raise();
    Flush();
    ASSERT_TRUE(WaitUntilPlaced(frame));
}

void WindowTest::TearDown() {
    frame->Destroy();
    Flush();
}

}  // namespace wxtest
