// A wx application for window tests (one per test process, on the Xvfb display), a shown
// frame to put controls on, event pumping without sleeps, real input that waits until the
// application has it, a guard against modal dialogs that would block a test, and PNG
// artifacts of what the windows render.
#pragma once

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/Image.h"
#include "tests/support/TestSupport.h"

namespace wxtest {

// Runs waiting window-system and posted events until none are left (bounded), after a round
// trip to the display so that what the X server sent before it is among them.
void Flush();

// Runs events until `done` holds; fails naming `what` after `timeout`. What the window system
// does (a move, a maximise, the focus) arrives when it arrives, later with a window manager.
::testing::AssertionResult PumpUntil(const std::function<bool()>& done, const std::string& what,
                                     std::chrono::milliseconds timeout = testsupport::kPatience);

// Counts the events the application processes that `match` picks, while it lives.
class EventWatch : public wxEventFilter {
public:
    explicit EventWatch(std::function<bool(wxEvent&)> match);
    ~EventWatch() override;
    EventWatch(const EventWatch&) = delete;
    EventWatch& operator=(const EventWatch&) = delete;
    int FilterEvent(wxEvent& event) override;
    int seen = 0;

private:
    std::function<bool(wxEvent&)> match_;
};

// Real input through the window system (the X server's test extension). Each call returns once
// the application has processed the event the input makes, so what the event's handlers do at
// once is done; when the event never arrives (no window of ours has the keyboard, say) the
// result is a failure naming the input. An event whose handler runs a modal loop is processed
// when that loop ends.
::testing::AssertionResult TypeKey(int key, int modifiers = wxMOD_NONE);
// Types the text into the focused window, each character's key handled in turn.
::testing::AssertionResult TypeText(const std::string& text);
// The pointer to a point of the screen, and what the move sends the application handled.
::testing::AssertionResult MovePointer(const wxPoint& screen);
// A press that would complete a double click with the last press sent here (the same button at
// the same place of the same window within the display's double-click time) first waits until
// that time has passed, so that every press is one of its own; DoubleClickPointer's second
// press alone completes one.
::testing::AssertionResult PressPointer(int button = wxMOUSE_BTN_LEFT);
::testing::AssertionResult ReleasePointer(int button = wxMOUSE_BTN_LEFT);
::testing::AssertionResult ClickPointer(int button = wxMOUSE_BTN_LEFT);
::testing::AssertionResult DoubleClickPointer();

// Runs events until the keyboard focus is in the window or one of its children.
::testing::AssertionResult WaitForFocusIn(wxWindow* window);

// While it lives, a modal dialog that shows is a test failure naming `during`, and is
// cancelled at once: a step that must not ask anything fails instead of waiting in the
// dialog's loop for an answer that never comes.
class NoModalDialog {
public:
    explicit NoModalDialog(std::string during);
    ~NoModalDialog();
    NoModalDialog(const NoModalDialog&) = delete;
    NoModalDialog& operator=(const NoModalDialog&) = delete;

private:
    std::string during_;
    wxTimer timer_;
};

// Whether a window manager runs on the display: it places, decorates and focuses the windows.
bool WindowManagerRuns();

// Without a window manager nobody hands a new window the keyboard; GTK asks for it with the time
// of the last input, which the display ignores once the focus has moved since (a dialog the
// program ended). Gives the window the focus at once, as a window manager would; does nothing
// under a window manager.
void FocusWithoutWindowManager(wxTopLevelWindow* window);

// Waits until a shown top-level window is on the display where it will stay: mapped and, with
// a window manager, placed by it and given the focus.
::testing::AssertionResult WaitUntilPlaced(wxTopLevelWindow* window);

// Waits until a shown window's place on the display stops changing (a window manager's late
// move lands there); for a window that may not get the focus back.
::testing::AssertionResult WaitUntilStill(wxTopLevelWindow* window);

// Moves a shown top-level window to `to` (its frame's corner) and waits until the display shows
// it there: a window manager makes the move when it gets to it, and input aimed before lands
// where the window was.
::testing::AssertionResult MoveAndWait(wxTopLevelWindow* window, const wxPoint& to);

// The innermost shown modal dialog, placed as above before a script clicks or types into it;
// null when none is shown.
wxDialog* PlacedModal();

// Everything the window shows, composed from the renders of our own drawn controls and
// views over the windows' background colours.
Image32 ComposeWindow(wxWindow* window);

// Writes the image as artifacts/<name>.png in the test's build folder; returns the path.
std::string SaveArtifact(const Image32& image, const std::string& name);

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    wxFrame* frame = nullptr;
};

}  // namespace wxtest
