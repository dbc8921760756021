#include "tests/archive_ui/DialogScript.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include "platform/FileSystem.h"
#include "tests/app/WxTestSupport.h"

namespace dialogtest {

namespace {

bool FocusInside(wxWindow* window) {
    for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent()) {
        if (w == window)
            return true;
    }
    return false;
}

}  // namespace

wxDialog* InnermostModal() {
    wxDialog* found = nullptr;
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog && dialog->IsModal() && dialog->IsShown())
            found = dialog;
    }
    return found;
}

DialogScript::DialogScript() {
    timer_.Bind(wxEVT_TIMER, &DialogScript::OnTimer, this);
    timer_.Start(20);
}

DialogScript::~DialogScript() {
    timer_.Stop();
}

void DialogScript::OnTimer(wxTimerEvent&) {
    wxDialog* dialog = InnermostModal();
    // A dialog that nothing ends (a step that never matches, or a key that went astray) is
    // ended, so a failing test does not hang.
    if (!dialog || ++idleTicks_ > timeoutSeconds * 50) {
        if (dialog) {
            timedOut = true;
            steps_.clear();
            dialog->EndModal(-99);  // the next tick ends the one below it
        }
        idleTicks_ = 0;
        return;
    }
    if (steps_.empty() || !steps_.front().matches(dialog) || !dialog->IsShownOnScreen()) {
        seen_ = nullptr;
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (dialog != seen_) {
        seen_ = dialog;
        seenAt_ = now;
    }
    // A dialog a nested one returned to may wait in vain for the focus (with no window manager
    // to give it back): the steps' input then goes where the pointer is.
    if (!FocusInside(dialog) && now - seenAt_ < std::chrono::seconds(2))
        return;
    Step step = std::move(steps_.front());
    steps_.pop_front();
    idleTicks_ = 0;
    seen_ = nullptr;
    // The act runs from a timer of its own: a dialog it opens runs a modal loop in which this
    // polling timer, no longer dispatching, keeps ticking for the next step.
    auto shot = std::make_unique<wxTimer>();
    // A window manager may still move the dialog: a click aimed before that lands beside it,
    // on the desktop, whose menu would then take the input of every later step.
    shot->Bind(wxEVT_TIMER, [act = std::move(step.act), dialog](wxTimerEvent&) {
        EXPECT_TRUE(wxtest::WaitUntilStill(dialog));
        act(dialog);
    });
    shot->StartOnce(1);
    shots_.push_back(std::move(shot));
}

void ClickOn(wxWindow* window, int button) {
    EXPECT_TRUE(wxtest::MovePointer(window->GetScreenPosition() + window->GetSize() / 2));
    EXPECT_TRUE(wxtest::ClickPointer(button == 1 ? wxMOUSE_BTN_LEFT : wxMOUSE_BTN_RIGHT));
    wxtest::Flush();
}

void TypeText(wxWindow* edit, const std::string& text) {
    EXPECT_TRUE(wxtest::MovePointer(edit->GetScreenPosition() + edit->GetSize() / 2));
    edit->SetFocus();
    WaitForFocus(edit);
    EXPECT_TRUE(wxtest::TypeText(text));
    wxtest::Flush();
}

void Key(int key, wxWindow* over) {
    EXPECT_TRUE(wxtest::MovePointer(over->GetScreenPosition() + over->GetSize() / 2));
    EXPECT_TRUE(wxtest::TypeKey(key));
    wxtest::Flush();
}

void WaitForFocus(wxWindow* window) {
    EXPECT_TRUE(wxtest::WaitForFocusIn(window));
}

void ScreenArtifact(wxWindow* window, const std::string& name) {
    ScreenArtifact(window->GetScreenRect(), name);
}

void ScreenArtifact(const wxRect& rect, const std::string& name) {
    wxBitmap bitmap(rect.GetSize());
    {
        wxScreenDC screen;
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    platform::CreateDirectories("artifacts");
    bitmap.ConvertToImage().SaveFile(wxString::FromUTF8("artifacts/" + name + ".png"), wxBITMAP_TYPE_PNG);
}

}  // namespace dialogtest
