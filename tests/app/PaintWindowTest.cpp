// What reaches the display: the image view and a label put their rendered pixels on the
// screen exactly, and a label asked to repaint paints only when its look changed.
#include <gtest/gtest.h>
#include <wx/eventfilter.h>

#include <memory>

#include "app/ColorLabel.h"
#include "app/MainControlsWx.h"
#include "app/MainViewWindow.h"
#include "app/core/CstmPictureCtrl.h"
#include "tests/app/DisplayReadback.h"
#include "tests/app/WxTestSupport.h"

using wxtest::Flush;

namespace {

class PaintWindowTest : public wxtest::WindowTest {};

// Every channel different and changing at its own rate, so that a swapped channel, a row out
// of step or a shifted origin shows.
void FillPattern(Image32& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.At(x, y) = MakePixel(static_cast<uint8_t>(x * 3), static_cast<uint8_t>(y * 5),
                                       static_cast<uint8_t>((x + y) * 7 + 40));
    }
}

// Counts the paints one window gets.
class PaintCounter : public wxEventFilter {
public:
    explicit PaintCounter(wxWindow* window) : window_(window) { wxEvtHandler::AddFilter(this); }
    ~PaintCounter() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_PAINT && event.GetEventObject() == window_)
            ++paints;
        return Event_Skip;
    }
    int paints = 0;

private:
    wxWindow* window_;
};

// What the display shows of the window once it has painted again.
Image32 ShownAfterAPaint(wxWindow* window) {
    PaintCounter counter(window);
    window->Refresh();
    EXPECT_TRUE(wxtest::PumpUntil([&] { return counter.paints > 0; }, "a paint"));
    Flush();  // what the paint drew has reached the display
    const wxPoint at = window->ClientToScreen(wxPoint(0, 0));
    const wxSize size = window->GetClientSize();
    return ReadDisplay(at.x, at.y, size.x, size.y);
}

}  // namespace

TEST_F(PaintWindowTest, TheDisplayShowsTheRenderedPixels) {
    CCstmPictureCtrl model;
    model.AttachBackBuffer(480, 480);
    FillPattern(model.BackBuffer());
    auto* view = new CMainViewWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(480, 480));
    view->BindModel(&model);
    // Pixel for pixel at the start-up size; stretched over a larger client.
    for (int side : {480, 530}) {
        view->SetSize(side, side);
        model.m_dViewScale = 480.0 / side;
        const Image32 shown = ShownAfterAPaint(view);
        const Image32 rendered = view->Render();
        ASSERT_EQ(rendered.width(), side);
        EXPECT_TRUE(shown == rendered) << "view at " << side;
    }

    auto* label = new CColorLabel(frame, wxID_ANY, "512 / 512", wxPoint(560, 10), wxSize(120, 30),
                                  draw::kTextRight | draw::kTextVCenter);
    label->SetColourSource([] {
        return LabelColours{Colorref::FromRgb(255, 200, 0), Colorref::FromRgb(0, 40, 90)};
    });
    EXPECT_TRUE(ShownAfterAPaint(label) == label->Render());
}

TEST_F(PaintWindowTest, ALabelIsRepaintedOnlyWhenItsLookChanged) {
    Colorref text = Colorref::FromRgb(255, 255, 255);
    auto* label = new CColorLabel(frame, 7, "512 / 512", wxPoint(10, 10), wxSize(120, 30),
                                  draw::kTextRight | draw::kTextVCenter);
    label->SetColourSource([&] { return LabelColours{text, Colorref::FromRgb(0, 0, 14)}; });
    CMainControlsWx controls;
    controls.Register(7, label);
    label->Refresh();
    ASSERT_TRUE(wxtest::PumpUntil([&] { return label->ShowsCurrentLook(); }, "the label painted whole"));

    PaintCounter counter(label);
    // The counter set to the text it shows, at every live frame.
    controls.SetControlText(7, "512 / 512");
    controls.RepaintControl(7, false);
    Flush();
    EXPECT_EQ(counter.paints, 0);

    // New colours (a measurement under way) or a new text reach the screen at once.
    text = Colorref::FromRgb(0, 167, 227);
    controls.RepaintControl(7, true);
    EXPECT_EQ(counter.paints, 1);
    controls.SetControlText(7, "511 / 512");
    controls.RepaintControl(7, false);
    EXPECT_EQ(counter.paints, 2);

    // After a paint of only part of it the rest may show an older look: the next repaint is whole.
    label->RefreshRect(wxRect(0, 0, 10, 10));
    label->Update();
    EXPECT_EQ(counter.paints, 3);
    EXPECT_FALSE(label->ShowsCurrentLook());
    controls.RepaintControl(7, false);
    EXPECT_EQ(counter.paints, 4);
    EXPECT_TRUE(label->ShowsCurrentLook());
}
