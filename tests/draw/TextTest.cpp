/*
 * Checks draw::DrawText and draw::MeasureText by drawing captions onto small Image32 canvases
 * filled with kBack. It then reads back the box of pixels that differ from kBack through
 * drawtest::InkBox. The tests cover where text lands in its rectangle for each alignment flag,
 * clipping, the end ellipsis, word wrapping and the pixel sizes FontFor gives each role. The last
 * test checks that a layout kept from earlier draws gives the same pixels as a fresh draw on a new
 * thread.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/draw/Painter.h"
#include "tests/draw/PixelTestUtil.h"

using draw::Rect;
using drawtest::InkBox;

namespace {
// Every canvas starts filled with this colour, and InkBox and InkEndsInEllipsis count any pixel
// that differs from it as ink, so it must differ from the white text colour.
constexpr uint32_t kBack = 0x00000E;
}

TEST(Text, StaysInsideItsRectangleAndFollowsTheAlignment) {
    const draw::Font font = draw::FontFor(draw::FontRole::PanelText);
    struct Case {
        unsigned format;
        bool nearLeft, nearRight;
    };
    // Each case pairs an alignment with whether the ink should start within 5 pixels of the
    // rectangle's left edge or end within 5 of its right edge; centred text in the 160-pixel-wide
    // rectangle should be near neither edge.
    for (const Case& c : {Case{draw::kTextLeft | draw::kTextVCenter, true, false},
                          Case{draw::kTextRight | draw::kTextVCenter, false, true},
                          Case{draw::kTextCenter | draw::kTextVCenter, false, false}}) {
        Image32 img(200, 60, kBack);
        const Rect rect{20, 10, 180, 50};
        draw::DrawText(img, rect, "Depth", font, 0xFFFFFF, c.format);
        const Rect ink = InkBox(img, kBack);
        ASSERT_FALSE(ink.IsEmpty());
        EXPECT_GE(ink.left, rect.left);
        EXPECT_LE(ink.right, rect.right);
        EXPECT_EQ(ink.left - rect.left < 5, c.nearLeft);
        EXPECT_EQ(rect.right - ink.right < 5, c.nearRight);
        // The rectangle spans y 10 to 50, so its middle is 30; the ink box's middle may stray 4
        // pixels either way.
        EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 30, 4);  // centred vertically
        for (size_t i = 0; i < img.size(); ++i)
            ASSERT_EQ(img.data()[i] >> 24, 0u);  // top byte stays clear
    }
}

TEST(Text, IsClippedToItsRectangle) {
    Image32 img(100, 40, kBack);
    // The caption is far wider than the 20-pixel-wide rectangle, and only the horizontal extent is
    // checked: all ink must fall between x 10 and 30.
    draw::DrawText(img, {10, 5, 30, 35}, "A long caption that does not fit",
                   draw::FontFor(draw::FontRole::ButtonCaption), 0xFFFFFF);
    const Rect ink = InkBox(img, kBack);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 30);
}

TEST(Text, ALineThatDoesNotFitEndsInAnEllipsisWhenAsked) {
    const draw::Font font = draw::FontFor(draw::FontRole::PanelText);
    const Rect rect{10, 5, 160, 35};
    // Every render starts from a fresh 200 x 40 canvas with the same rectangle and vertical
    // centring, so two results can be compared whole with ==.
    auto draw = [&](const std::string& text, unsigned format) {
        Image32 img(200, 40, kBack);
        draw::DrawText(img, rect, text, font, 0xFFFFFF, format | draw::kTextVCenter);
        return img;
    };
    const std::string name = "Name: Maximiliana Wilhelmina Josephina Hohenzollern";
    // Without kTextEndEllipsis the overflowing name is only cut, so no ellipsis may appear where
    // the ink ends.
    const Image32 cut = draw(name, draw::kTextLeft);
    EXPECT_FALSE(drawtest::InkEndsInEllipsis(cut, kBack));
    // With right alignment, too, the ellipsis must sit at the text's end and the ink must stay
    // inside the rectangle.
    for (unsigned align : {draw::kTextLeft, draw::kTextRight}) {
        const Image32 ended = draw(name, align | draw::kTextEndEllipsis);
        EXPECT_TRUE(drawtest::InkEndsInEllipsis(ended, kBack)) << align;
        const Rect ink = InkBox(ended, kBack);
        EXPECT_GE(ink.left, rect.left);
        EXPECT_LE(ink.right, rect.right);
    }
    // A text that fits is drawn as it stands.
    EXPECT_EQ(draw("Name: Max", draw::kTextLeft | draw::kTextEndEllipsis),
              draw("Name: Max", draw::kTextLeft));
}

TEST(Text, WrapsAtTheRectangleWidthWhenAsked) {
    const draw::Font font = draw::FontFor(draw::FontRole::ButtonCaption);
    const draw::TextSize one = draw::MeasureText("Camera prep", font);
    // A width of half the single-line width plus 10 cannot hold both words on one line, so the
    // wrapped measurement must come out taller than the single line.
    const draw::TextSize wrapped = draw::MeasureText("Camera prep", font, one.width / 2 + 10);
    EXPECT_GT(wrapped.height, one.height);
    EXPECT_GT(draw::MeasureText("Contrast", draw::Font{draw::kUiFace, 12, true}).width,
              draw::MeasureText("Contrast", draw::Font{draw::kUiFace, 12, false}).width);
}

TEST(Fonts, PanelAndButtonTextsTakeTheMainWindowsPointSizesAt96Dpi) {
    struct Case {
        draw::FontRole role;
        double points;
        bool bold;
    };
    for (const Case& c :
         {Case{draw::FontRole::ButtonCaption, 18, true}, Case{draw::FontRole::ButtonSubCaption, 10, false},
          Case{draw::FontRole::RecButton, 13, true}, Case{draw::FontRole::FrequencyButton, 13, true},
          Case{draw::FontRole::RecTime, 14, false}, Case{draw::FontRole::PanelText, 12, false},
          Case{draw::FontRole::PanelLetter, 12, false}, Case{draw::FontRole::ResultLabel12, 12, false},
          Case{draw::FontRole::ResultLabel10, 10, false}}) {
        const draw::Font font = draw::FontFor(c.role);
        // Points become pixels at 96 dpi as points * 96 / 72 = points * 4 / 3; for example, 12
        // points give 16 pixels and 18 points give 24. The role's integer value labels any
        // failure.
        EXPECT_DOUBLE_EQ(font.pixelSize, c.points * 4 / 3) << static_cast<int>(c.role);
        EXPECT_EQ(font.bold, c.bold) << static_cast<int>(c.role);
    }
    // 18 point bold is 24 pixels: a capital stands about 17 pixels tall.
    Image32 img(120, 40, kBack);
    draw::DrawText(img, {0, 0, 120, 40}, "H", draw::FontFor(draw::FontRole::ButtonCaption), 0xFFFFFF,
                   draw::kTextCenter | draw::kTextVCenter);
    EXPECT_NEAR(InkBox(img, kBack).Height(), 17, 1);
}

// Layouts are kept per thread and drawn again: a text drawn among others that share its
// string, font or rectangle must come out exactly as the same text drawn first on a thread
// that has kept nothing.
TEST(Text, ADrawFromAKeptLayoutMatchesAFreshOne) {
    const draw::Font regular = draw::FontFor(draw::FontRole::DepthScaleLabel);
    const draw::Font bold = draw::FontFor(draw::FontRole::DepthScaleFocus);
    const draw::Font panel = draw::FontFor(draw::FontRole::PanelText);
    const std::string longText = "Name: Maximiliana Wilhelmina Josephina Hohenzollern";
    struct Case {
        std::string text;
        draw::Font font;
        Rect rect;
        unsigned format;
    };
    const std::vector<Case> cases = {
        {"10", regular, {14, 10, 48, 28}, draw::kTextLeft | draw::kTextVCenter},
        {"10", bold, {14, 10, 48, 34}, draw::kTextLeft | draw::kTextVCenter},
        {"10", regular, {14, 10, 48, 28}, draw::kTextRight | draw::kTextVCenter},
        {longText, panel, {10, 5, 160, 35}, draw::kTextLeft},
        {longText, panel, {10, 5, 160, 35}, draw::kTextLeft | draw::kTextEndEllipsis},
        {longText, panel, {10, 5, 120, 95}, draw::kTextWordBreak},
        {longText, panel, {10, 5, 160, 95}, draw::kTextWordBreak},
        {longText, panel, {10, 5, 160, 95}, draw::kTextWordBreak | draw::kTextCenter},
    };
    // Each render gets an untouched canvas, so two renders of one case can differ only through the
    // layout that was used.
    auto render = [](const Case& c) {
        Image32 img(200, 100, kBack);
        draw::DrawText(img, c.rect, c.text, c.font, 0xFFFFFF, c.format);
        return img;
    };
    // In the second round every case has already been drawn once on this thread, so each draw here
    // may come from a kept layout; neighbouring cases share a string, font or rectangle, so a
    // layout picked up for the wrong case would show.
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < cases.size(); ++i) {
            Image32 fresh;
            // The fresh image is drawn on a new thread that has kept nothing, and join() finishes
            // before the comparison reads it.
            std::thread([&] { fresh = render(cases[i]); }).join();
            EXPECT_TRUE(render(cases[i]) == fresh) << "case " << i << " round " << round;
        }
    }
}
