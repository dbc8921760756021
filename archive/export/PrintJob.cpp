/*
 * Finds a free name for GTK's print-to-file output. Prints the image on one page through the
 * IPrinter seam, and tells the user by message box when the image is missing or printing fails.
 */
#include "archive/export/PrintJob.h"

#include <algorithm>

#include "archive/export/NumberedName.h"
#include "archive/export/PrintPage.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"

namespace exportfile {

namespace {

constexpr size_t kMaxFileNameBytes = 255;

// The first `bytes` of a UTF-8 text, less a character that would be cut in two.
std::string CutToBytes(const std::string& text, size_t bytes) {
    if (text.size() <= bytes)
        return text;
    size_t cut = bytes;
    // Backs up over UTF-8 continuation bytes (10xxxxxx) so the cut falls on a character's first
    // byte: cutting "aé" at 2 keeps "a".
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

}  // namespace

std::string PrintToFilePath(const std::string& folder, const std::string& title,
                            const std::string& extension) {
    std::string stem = title.empty() ? std::string("output") : title;
    std::replace(stem.begin(), stem.end(), '/', '_');
    std::string first;
    for (int number = 1; number <= kMaxFileNumber; ++number) {
        // The suffix's length: 0 for number 1, 2 for "_2", 5 for "_1000".
        const size_t numberBytes = NumberedName("", number).size();
        // The room left for the title after the extension and suffix, never below zero: with
        // ".pdf" and number 2, 255 - 6 = 249 bytes.
        const size_t room = kMaxFileNameBytes - std::min(kMaxFileNameBytes, extension.size() + numberBytes);
        const std::string path = folder + NumberedName(CutToBytes(stem, room), number) + extension;
        if (number == 1)
            first = path;
        if (!platform::PathExists(path))
            return path;
    }
    return first;  // every number taken: the print dialog asks before it replaces the first
}

bool PrintImage(IPrinter& printer, bool selectPrinter, const std::string& caption1,
                const std::string& caption2, const Image32& image) {
    if (image.empty()) {
        platform::ShowMessageBox("Bitmap Load Error.", "", platform::MsgIcon::Exclamation);
        return false;
    }
    const PrintStatus status =
        printer.PrintOnePage(selectPrinter, caption1, [&](cairo_t* cr, int width, int height, double dpi) {
            DrawPrintPage(cr, ComputePrintLayout(width, height), image, caption1, caption2, dpi);
        });
    if (status == PrintStatus::Error)
        platform::ShowMessageBox("The page could not be printed.\nPlease check the printer.", "",
                                 platform::MsgIcon::Error);
    return status == PrintStatus::Printed;
}

}  // namespace exportfile
