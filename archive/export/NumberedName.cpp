/*
 * Numbered name of a stem: "scan" for 1 or less, "scan_3" for 3.
 */
#include "archive/export/NumberedName.h"

namespace exportfile {

std::string NumberedName(const std::string& stem, int number) {
    return number > 1 ? stem + "_" + std::to_string(number) : stem;
}

}  // namespace exportfile
