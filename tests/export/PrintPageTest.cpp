/*
 * Tests the print export. It covers the integer geometry from ComputePrintLayout, DrawPrintPage
 * rendered through cairo into an image and into a PDF, and caption fitting by FitPrintCaption and
 * PrintCaptionShown. It also covers PrintImage and PrintToFilePath. RenderPage wraps an Image32 in
 * a cairo RGB24 surface pre-filled with kPaperless, so pixels the page never touches can be told
 * apart from white paper. ScriptedPrinter stands in for an IPrinter: it records the dialog flag
 * and job title and, when scripted to succeed, draws the page into its own 496 x 702 image, while
 * MessageBoxRecorder captures any messages the job shows.
 */
#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include "archive/export/PrintJob.h"
#include "archive/export/PrintPage.h"
#include "platform/StringUtil.h"
#include "tests/support/TestSupport.h"

using namespace exportfile;

namespace {

constexpr uint32_t kPaperless = 0x808080;  // what the test surface holds where nothing is drawn
// Grey levels of the test image's four 240-pixel quadrants, in the order top-left, top-right,
// bottom-left, bottom-right.
constexpr uint8_t kQuadrants[4] = {0, 255, 96, 176};

Image32 QuadrantImage() {
    Image32 img(480, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 480; ++x)
            img.At(x, y) = GreyPixel(kQuadrants[(y >= 240) * 2 + (x >= 240)]);
    return img;
}

// Renders the page into an RGB image of the printable size, or of `surfaceWidth` when that is
// wider (to see what would run past the page's edge).
Image32 RenderPage(int width, int height, double dpi, const std::string& caption1,
                   const std::string& caption2 = "Measurement Time:2020/08/20", int surfaceWidth = 0) {
    // The surface is never narrower than the page; any extra width on the right stays kPaperless
    // unless something is drawn past the page.
    surfaceWidth = std::max(surfaceWidth, width);
    Image32 page(surfaceWidth, height, kPaperless);
    // Cairo draws straight into page's pixels with a stride of four bytes per pixel, so page must
    // outlive both the surface and cr.
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(page.data()), CAIRO_FORMAT_RGB24,
                                            surfaceWidth, height, surfaceWidth * 4);
    cairo_t* cr = cairo_create(surface);
    DrawPrintPage(cr, ComputePrintLayout(width, height), QuadrantImage(), caption1, caption2, dpi);
    cairo_destroy(cr);
    // Flushing before the surface is destroyed puts all drawing into page's memory before the
    // pixels are read.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    // With that byte masked, pixels compare directly with plain 0xRRGGBB constants.
    for (size_t i = 0; i < page.size(); ++i)
        page.data()[i] &= 0xFFFFFF;  // cairo's unused byte
    return page;
}

}  // namespace

TEST(PrintPage, IntegerLayout) {
    struct Case {
        int h, v;
        int half, m, s;
        draw::Point caption;
    };
    // Worked example: for 4960 x 7016, half is 7016 / 2 = 3508, and margin + side + margin = 233 +
    // 3042 + 233 = 3508, so the image square fills the top half's height. The caption then sits at
    // (margin, margin / 2) = (233, 116).
    const Case cases[] = {
        {4960, 7016, 3508, 233, 3042, {233, 116}},  // A4 at 600 dpi
        {7016, 4960, 2480, 165, 2150, {165, 82}},   // landscape: the square follows the height
        {100, 701, 350, 23, 304, {23, 11}},         // odd height
        {3, 3, 1, 0, 1, {0, 0}},                    // tiny page
        {0, 0, 0, 0, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        const PrintLayout l = ComputePrintLayout(c.h, c.v);
        EXPECT_EQ(l.half, c.half) << c.h << "x" << c.v;
        EXPECT_EQ(l.margin, c.m) << c.h << "x" << c.v;
        EXPECT_EQ(l.side, c.s) << c.h << "x" << c.v;
        EXPECT_EQ(l.caption, c.caption) << c.h << "x" << c.v;
        EXPECT_EQ(l.image, draw::RectOfSize(c.m, c.m, c.s, c.s));
        // The frame is inset one pixel from the left and top and ends two short of the width and
        // of half; for 4960 x 7016 it is {1, 1, 4958, 3506}.
        EXPECT_EQ(l.frame, (draw::Rect{1, 1, c.h - 2, c.half - 2}));
    }
    // PrintCaptionLine joins the two captions with three spaces.
    EXPECT_EQ(PrintCaptionLine("0001 Test", "Measurement Time:x"), "0001 Test   Measurement Time:x");
}

TEST(PrintPage, RenderedIntoAnImage) {
    const Image32 page = RenderPage(496, 702, 60, "0001 Test");
    const PrintLayout l = ComputePrintLayout(496, 702);  // half 351, m 23, s 305
    // The frame: a black outline on (1, 1)-(493, 348); outside it nothing is drawn.
    for (const draw::Point p : {draw::Point{1, 1}, draw::Point{493, 1}, draw::Point{1, 348},
                                draw::Point{493, 348}, draw::Point{250, 1}, draw::Point{1, 200}})
        EXPECT_EQ(page.At(p.x, p.y), 0x000000u) << p.x << "," << p.y;
    // The pixels just past the outline's right and bottom edges, and the page's lower half, must
    // stay kPaperless, because DrawPrintPage paints nothing there.
    for (const draw::Point p :
         {draw::Point{0, 0}, draw::Point{494, 200}, draw::Point{200, 349}, draw::Point{200, 500}})
        EXPECT_EQ(page.At(p.x, p.y), kPaperless) << p.x << "," << p.y;
    // White inside, beside the image.
    EXPECT_EQ(page.At(10, 200), 0xFFFFFFu);
    EXPECT_EQ(page.At(400, 200), 0xFFFFFFu);
    // The quadrants in place.
    const int q = l.side / 4;
    const int centres[4][2] = {{l.margin + q, l.margin + q},
                               {l.margin + 3 * q, l.margin + q},
                               {l.margin + q, l.margin + 3 * q},
                               {l.margin + 3 * q, l.margin + 3 * q}};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(PixelG(page.At(centres[i][0], centres[i][1])), kQuadrants[i], 2) << i;
    // Caption ink starts near (m, m / 2), above the image.
    int inkLeft = 1000, inkTop = 1000;
    // Scans the band above the image, from row 2 to just above the margin, between columns 2 and
    // 489. This keeps the frame's outline out of the scan, so only the caption's dark ink counts.
    for (int y = 2; y < l.margin; ++y)
        for (int x = 2; x < 490; ++x)
            if (PixelG(page.At(x, y)) < 0x80) {
                inkLeft = std::min(inkLeft, x);
                inkTop = std::min(inkTop, y);
            }
    EXPECT_NEAR(inkLeft, l.caption.x, 3);
    EXPECT_NEAR(inkTop, l.caption.y, 5);
}

TEST(PrintPage, ALongCaptionShortensTheNameAndKeepsTheTimeWhole) {
    // Ten pixels a character, a room of 60.
    const auto measure = [](const std::string& text) { return 10.0 * platform::CountCodePoints(text); };
    const std::string time = "Measurement Time:2020/08/20 12:34:56";  // 36 characters
    const struct {
        std::string caption1;
        std::string shown;
    } cases[] = {
        {"0001 Test", "0001 Test   " + time},
        {"0001 " + std::string(64, 'A'), "0001 AAAAAAAAAAAAA...   " + time},
        {"0001 Ann Berg Smithson", "0001 Ann Berg...   " + time},  // cut back to a word's end
        {std::string(64, '7') + " Ann", std::string(18, '7') + "...   " + time},
        {"\u5c71\u7530\u82b1\u5b50" + std::string(30, 'x'),
         "\u5c71\u7530\u82b1\u5b50" + std::string(14, 'x') + "...   " + time},
    };
    // With 600 pixels at ten per character, the time plus three spaces take 39 characters, leaving
    // 21 for the name. A cut name therefore keeps 18 characters and adds "...": "0001 " plus 13
    // A's, or 4 CJK code points plus 14 x's, since each code point counts once.
    for (const auto& c : cases) {
        EXPECT_EQ(FitPrintCaption(c.caption1, time, 600, measure), c.shown);
        EXPECT_LE(measure(c.shown), 600);
    }
    // No room for the name at all: the time alone.
    EXPECT_EQ(FitPrintCaption("0001 Test", time, 400, measure), time);
}

TEST(PrintPage, TheTimeStaysOnThePageAtEveryNameLength) {
    // A4 at 60 dpi: a caption of 450 pixels between the margins. The surface is twice as wide as
    // the page, so ink past the page's right margin would show.
    const int width = 496, height = 702;
    // For 496 x 702 the margin is 23, so 496 - 2 * 23 = 450 pixels lie between the margins.
    const PrintLayout l = ComputePrintLayout(width, height);
    const std::string time = "Measurement Time:2020/08/20 12:34:56";
    std::string kana;
    for (int i = 0; i < 64; ++i)
        kana += "\u3042";
    const std::string names[] = {"Test", std::string(32, 'W'), std::string(64, 'W'),
                                 "Maria Josefina Fernandez de la Cruz Montenegro y Valderrama", kana};
    // Both a short id and a 64-digit id are tried, with names ranging from short to far too long,
    // including 64 kana of three bytes each.
    for (const std::string& id : {std::string("0001"), std::string(64, '8')}) {
        for (const std::string& name : names) {
            const std::string caption1 = id + " " + name;
            SCOPED_TRACE(caption1);
            // The 1 x 1 surface only gives PrintCaptionShown a cairo context to work with; nothing
            // is read back from it.
            cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
            cairo_t* cr = cairo_create(probe);
            const std::string shown = PrintCaptionShown(cr, l, caption1, time, 60);
            cairo_destroy(cr);
            cairo_surface_destroy(probe);
            ASSERT_TRUE(shown.ends_with("   " + time)) << shown;
            // When the caption had to shrink, the id's first four characters must survive and the
            // cut must show as "..." right before the three spaces.
            if (shown != PrintCaptionLine(caption1, time)) {
                EXPECT_TRUE(shown.starts_with(id.substr(0, 4))) << shown;
                EXPECT_NE(shown.find("...   "), std::string::npos) << shown;
            }
            // The surface is twice the page's width, so ink running past width - margin lands in
            // pixels the scan below can reach.
            const Image32 page = RenderPage(width, height, 60, caption1, time, 2 * width);
            int inkRight = -1;
            for (int y = 2; y < l.margin; ++y)
                for (int x = 2; x < page.width(); ++x)
                    if (x != l.frame.right - 1 && PixelG(page.At(x, y)) < 0x80)  // not the frame's edge
                        inkRight = std::max(inkRight, x);
            EXPECT_GT(inkRight, l.caption.x);
            EXPECT_LE(inkRight, width - l.margin) << "the caption runs past the page's margin";
        }
    }
}

TEST(PrintPage, PdfHasOneA4PageTitledCaptionOne) {
    testsupport::TempDir dir;
    const std::string path = dir / "page.pdf";
    // 595.28 x 841.89 points is A4 in PDF units; the layout takes 595 x 841 and 72 dpi, which
    // makes one pixel per point.
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 595.28, 841.89);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "0001 Test");
    cairo_t* cr = cairo_create(surface);
    DrawPrintPage(cr, ComputePrintLayout(595, 841), QuadrantImage(), "0001 Test", "Measurement Time:x", 72);
    cairo_show_page(cr);
    cairo_destroy(cr);
    // Finishing writes the file out, and the status read after it reports any error raised while
    // writing.
    cairo_surface_finish(surface);
    ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);

    const std::string pdf = testsupport::ReadAll(path);
    int pages = 0;
    // Every "/Type /Page" found counts as a page unless its first 12 characters read "/Type
    // /Pages", which is the page-tree node.
    for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
        if (pdf.compare(at, 12, "/Type /Pages") != 0)
            ++pages;
    EXPECT_EQ(pages, 1);
    EXPECT_NE(pdf.find("/MediaBox [ 0 0 595.28 841.89 ]"), std::string::npos);
    EXPECT_NE(pdf.find("/Title (0001 Test)"), std::string::npos);
}

namespace {

// A printer that answers as scripted and prints onto a 496 x 702 image.
class ScriptedPrinter : public IPrinter {
public:
    explicit ScriptedPrinter(PrintStatus answer) : answer_(answer) {}
    // Records showDialog and title on every call, even when scripted to fail. Only the Printed
    // answer draws, onto a white 496 x 702 page at 60 dpi.
    PrintStatus PrintOnePage(bool showDialog, const std::string& title, const PageDrawer& draw) override {
        dialogShown = showDialog;
        jobTitle = title;
        if (answer_ != PrintStatus::Printed)
            return answer_;
        page = Image32(496, 702, 0xFFFFFF);
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(page.data()), CAIRO_FORMAT_RGB24, 496, 702, 496 * 4);
        cairo_t* cr = cairo_create(surface);
        draw(cr, 496, 702, 60);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        return answer_;
    }
    // Left public so the tests can read what the job asked of the printer.
    bool dialogShown = false;
    std::string jobTitle;
    Image32 page;

private:
    PrintStatus answer_;
};

}  // namespace

// Four scripted outcomes: printed, cancelled, a printer error and an empty image, each with its
// own recorder of message boxes.
TEST(PrintJob, ThroughThePrinterSeam) {
    {
        testsupport::MessageBoxRecorder boxes;
        ScriptedPrinter printer(PrintStatus::Printed);
        EXPECT_TRUE(PrintImage(printer, false, "0001 Test", "Measurement Time:x", QuadrantImage()));
        EXPECT_FALSE(printer.dialogShown);  // SELPRINTER 0: straight to the default printer
        EXPECT_EQ(printer.jobTitle, "0001 Test");
        // Pixel (1, 1) lies on the frame's outline and is black once the page has been drawn.
        EXPECT_EQ(printer.page.At(1, 1) & 0xFFFFFF, 0u);  // the frame was drawn
        EXPECT_TRUE(boxes.shown().empty());
    }
    {
        testsupport::MessageBoxRecorder boxes;
        ScriptedPrinter printer(PrintStatus::Cancelled);
        EXPECT_FALSE(PrintImage(printer, true, "0001 Test", "x", QuadrantImage()));
        EXPECT_TRUE(printer.dialogShown);
        EXPECT_TRUE(boxes.shown().empty());  // cancelling says nothing
    }
    {
        testsupport::MessageBoxRecorder boxes;
        ScriptedPrinter printer(PrintStatus::Error);
        EXPECT_FALSE(PrintImage(printer, true, "0001 Test", "x", QuadrantImage()));
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::Error);
    }
    {
        testsupport::MessageBoxRecorder boxes;
        ScriptedPrinter printer(PrintStatus::Printed);
        // An empty Image32 is refused before the printer is called, which the empty jobTitle
        // shows.
        EXPECT_FALSE(PrintImage(printer, true, "0001 Test", "x", Image32()));
        EXPECT_TRUE(printer.jobTitle.empty());  // nothing reached the printer
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "Bitmap Load Error.");
    }
}

TEST(PrintJob, PrintToFileIsNumberedPastTheFilesThereAndFitsAFileName) {
    testsupport::TempDir dir;
    const std::string folder = dir / "";
    // An empty title falls back to "output", and a slash in the title becomes an underscore so the
    // name stays a single file name.
    EXPECT_EQ(PrintToFilePath(folder, "", ".pdf"), folder + "output.pdf");
    EXPECT_EQ(PrintToFilePath(folder, "0001 A/B", ".pdf"), folder + "0001 A_B.pdf");
    for (const char* taken : {"0001 A_B.pdf", "0001 A_B_2.pdf"})
        testsupport::WriteAll(folder + taken, "%PDF");
    // With "0001 A_B.pdf" and "0001 A_B_2.pdf" already present, the path returned is "0001
    // A_B_3.pdf".
    EXPECT_EQ(PrintToFilePath(folder, "0001 A/B", ".pdf"), folder + "0001 A_B_3.pdf");

    // A long id and a name in Japanese run over the 255 bytes of a file name: the name is cut at
    // a character's start, and cut again where a number needs the room.
    std::string title = std::string(63, '7') + " ";
    for (int i = 0; i < 64; ++i)
        title += "\u3042";
    const std::string first = PrintToFilePath(folder, title, ".pdf");
    // Worked example: the title is 64 bytes of id and space plus 64 kana of 3 bytes, 256 bytes in
    // all. With ".pdf" a name may hold 251 bytes of title, and cutting at a character's start
    // keeps 64 + 3 * 62 = 250.
    EXPECT_EQ(first, folder + title.substr(0, 64 + 3 * 62) + ".pdf");
    testsupport::WriteAll(first, "%PDF");
    const std::string second = PrintToFilePath(folder, title, ".pdf");
    // "_2" needs two more bytes: 250 + 2 + 4 = 256 is over 255, so one more kana goes, leaving 64
    // + 3 * 61 = 247.
    EXPECT_EQ(second, folder + title.substr(0, 64 + 3 * 61) + "_2.pdf");
    EXPECT_TRUE(platform::IsValidUtf8(second));
}
