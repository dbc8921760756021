/*
 * Turns an OB measurement input into the display texts of a results page, and fills an HTML
 * template with them. EvaluateOb starts every result cell from its default text, then overwrites
 * the patient header, today's date, the LMP and BBT date rows, the value and age of each present
 * growth item, and the fetal weight. Along the way it collects report images for items whose save
 * flag is set. FillResultsPage then replaces each {{id}} placeholder whose id matches a result
 * element with that cell's text, HTML-escaped. The ids, the defaults and ObEvaluationResult::texts
 * share the ObResultElement index order.
 */
#include "measure/ObEvaluation.h"

#include <cmath>
#include <optional>

#include "common/CommonUtil.h"
#include "measure/FetalWeight.h"
#include "measure/MeasureText.h"
#include "measure/PregnancyDates.h"
#include "platform/StringUtil.h"

// Placeholder names FillResultsPage looks for; entry e names texts[e], so this order must follow
// the ObResultElement enumeration.
const std::array<const char*, kObResultElementCount> kObResultElementIds = {
    "ID_RES_IDNAME", "ID_RES_DATE", "ID_RES_LMP1", "ID_RES_LMP2",    "ID_RES_LMP3",
    "ID_RES_BBT1",   "ID_RES_BBT2", "ID_RES_BBT3", "ID_RES_BBTmode", "ID_RES_BPD1",
    "ID_RES_BPD3",   "ID_RES_CRL1", "ID_RES_CRL3", "ID_RES_FL1",     "ID_RES_FL3",
    "ID_RES_AC1",    "ID_RES_AC3",  "ID_RES_GS1",  "ID_RES_GS3",     "ID_RES_WEIGHT"};

const std::array<const char*, kObResultElementCount> kObResultElementDefaults = {"ID: xxxx  name: ssss ssss",
                                                                                 "yyyy-mm-dd",
                                                                                 "-",
                                                                                 "-",
                                                                                 "-",
                                                                                 "-",
                                                                                 "-",
                                                                                 "-",
                                                                                 "(auto)",
                                                                                 "-",
                                                                                 "-",
                                                                                 "-",
                                                                                 "-",
                                                                                 "-",
                                                                                 "-",
                                                                                 "-",
                                                                                 "-",
                                                                                 "-",
                                                                                 "-",
                                                                                 "(not calculated yet)"};

namespace {

// The value and age cells of each evaluated item, order BPD, CRL, FL, AC, GS.
constexpr ObResultElement kValueCell[kObEvalItemCount] = {ObResBpd1, ObResCrl1, ObResFl1, ObResAc1, ObResGs1};
// Both tables are indexed by the position k in kObEvalItems, so their order must match that list.
constexpr ObResultElement kAgeCell[kObEvalItemCount] = {ObResBpd3, ObResCrl3, ObResFl3, ObResAc3, ObResGs3};

std::string AgeText(const platform::SystemTime& date) {
    // The call gets the address of a local copy, so the caller's date is left untouched whatever
    // the callee does with it.
    platform::SystemTime copy = date;
    const GestationalAge age = CCommonUtil::CalcGestationalAge(&copy);
    return age.valid ? platform::Format("%d W %d D", age.weeks, age.days) : std::string("-");
}

std::string DateText(const DateFormatter& format, const std::optional<CivilDate>& date) {
    return date ? format.FormatDate(date->year, date->month, date->day) : std::string("-");
}

// Only the year, month, day and day of week are filled in; the other fields keep their
// default-constructed values.
platform::SystemTime ToSystemTime(const CivilDate& d) {
    platform::SystemTime t;
    t.wYear = static_cast<uint16_t>(d.year);
    t.wMonth = static_cast<uint16_t>(d.month);
    t.wDay = static_cast<uint16_t>(d.day);
    t.wDayOfWeek = static_cast<uint16_t>(platform::DayOfWeek(d.year, d.month, d.day));
    return t;
}

// A stamp counts only when it is exactly 14 ASCII digits; the empty string given when there is no
// index or no stillStamp fails, so no image is recorded.
bool IsStamp(const std::string& s) {
    if (s.size() != 14)
        return false;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// An empty folder stays empty, so the paths built from it are then relative: just the stamp, or
// the name, stamp and ".bmp".
std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// The LMP rows are written only when LMP text was entered. If that date does not convert, the
// due-date and age cells show "-". With no BBT entered, the BBT date is derived from the LMP and
// shown, and the BBT mode cell keeps its default text.
void DateRows(const ObEvaluationInput& in, ObEvaluationResult& out) {
    const DateFormatter& fmt = in.dateFormat;
    const bool bbtEntered = !in.bbtText.empty();
    std::string bbtText = in.bbtText;
    std::optional<CivilDate> bbt = bbtEntered ? ToCivilDate(in.bbtDate) : std::nullopt;

    if (!in.lmpText.empty()) {
        const std::optional<CivilDate> lmp = ToCivilDate(in.lmpDate);
        out.texts[ObResLmp1] = in.lmpText;
        out.texts[ObResLmp2] = DateText(fmt, lmp ? AddCivilDays(*lmp, kDueDaysFromLmp) : std::nullopt);
        out.texts[ObResLmp3] = lmp ? AgeText(ToSystemTime(*lmp)) : "-";
        if (!bbtEntered && lmp) {
            bbt = AddCivilDays(*lmp, kBbtDaysFromLmp);
            // If the shifted date cannot be formed, bbtText stays empty and the BBT rows keep
            // their defaults.
            if (bbt)
                bbtText = fmt.FormatDate(bbt->year, bbt->month, bbt->day);
        }
    }
    if (!bbtText.empty()) {
        out.texts[ObResBbt1] = bbtText;
        out.texts[ObResBbt2] = DateText(fmt, bbt ? AddCivilDays(*bbt, kDueDaysFromBbt) : std::nullopt);
        out.texts[ObResBbt3] = bbt ? AgeText(ToSystemTime(*bbt)) : "-";
        // Only a BBT the user typed clears the mode cell; a derived one leaves the default in
        // place.
        if (bbtEntered)
            out.texts[ObResBbtMode].clear();
    }
}

}  // namespace

ObEvaluationResult EvaluateOb(const ObEvaluationInput& in) {
    ObEvaluationResult out;
    for (int e = 0; e < kObResultElementCount; ++e)
        out.texts[e] = kObResultElementDefaults[e];
    out.saveImage = in.saveImage;

    out.texts[ObResIdName] = platform::ShortenWithEllipsis(in.patientHeader, kPatientHeaderMaxCodePoints);
    const platform::SystemTime today = platform::GetLocalTime();
    out.texts[ObResDate] = in.dateFormat.FormatDate(today.wYear, today.wMonth, today.wDay);

    DateRows(in, out);

    // Items are numbered from 1, so values and imageIndices are read at item - 1. A model index
    // outside the table range makes every item count as absent.
    const bool modelKnown = in.gaModel >= 0 && in.gaModel < kGrowthModelCount;
    // A caller-supplied loader takes precedence; otherwise the global growth table loader is used.
    const GrowthTableLoader& load = in.loadTable ? in.loadTable : GrowthTableLoader(LoadGrowthTable);
    auto present = [&](ObItem item) {
        const double v = in.values[item - 1];
        return modelKnown && std::isfinite(v) && v > 0.0;
    };

    for (int k = 0; k < kObEvalItemCount; ++k) {
        const ObItem item = kObEvalItems[k];
        if (!present(item))
            continue;
        const double mm = in.values[item - 1];
        out.texts[kValueCell[k]] = FormatLengthMm(mm);

        std::string age = "-";
        // With no table path for this model and item, the age cell shows "-".
        if (const std::optional<std::string> path = GrowthTablePath(in.tableRoot, in.gaModel, item))
            age = LookupAgeText(load(*path), mm);
        out.texts[kAgeCell[k]] = age;

        // The flag is cleared whether or not an image is added. Flags of items skipped as absent
        // stay as the input gave them.
        if (out.saveImage[k]) {
            out.saveImage[k] = false;
            const int index = in.imageIndices[item - 1];
            const std::string stamp = index >= 0 && in.stillStamp ? in.stillStamp(index) : std::string();
            if (IsStamp(stamp)) {
                const std::string folder = WithSlash(in.patientFolder);
                // Example: folder "p" and stamp "12345678901234" give the record path
                // "p/12345678901234", plus a bitmap path of the item name and stamp under "p/".
                out.reportImages.push_back(
                    {item, index, stamp, folder + stamp, folder + ObItemName(item) + stamp + ".bmp"});
            }
        }
    }

    // The weight needs all three of BPD, FL and AC to be present. A missing or non-finite estimate
    // leaves the "(not calculated yet)" default.
    if (present(ObItemBpd) && present(ObItemFl) && present(ObItemAc)) {
        const std::optional<double> grams = EstimateFetalWeight(
            in.efwEquation, in.values[ObItemBpd - 1], in.values[ObItemFl - 1], in.values[ObItemAc - 1]);
        if (grams && std::isfinite(*grams))
            out.texts[ObResWeight] = FormatFetalWeight(*grams);
    }
    return out;
}

// Only these five characters are replaced; all other bytes, including multibyte UTF-8, are copied
// unchanged.
std::string HtmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The template is scanned left to right, and each "{{" is paired with the first "}}" after it. For
// example, "a{{ID_RES_DATE}}b" becomes "a", then the escaped date text, then "b".
std::string FillResultsPage(const std::string& pageTemplate, const ObEvaluationResult& result) {
    std::string page;
    page.reserve(pageTemplate.size() + 512);
    size_t pos = 0;
    while (pos < pageTemplate.size()) {
        const size_t open = pageTemplate.find("{{", pos);
        // A "{{" with no closing "}}" ends the scan, and the rest of the template is appended
        // verbatim below.
        if (open == std::string::npos)
            break;
        const size_t close = pageTemplate.find("}}", open + 2);
        if (close == std::string::npos)
            break;
        // The name is taken exactly, with no trimming: "{{ ID_RES_DATE }}" does not match. In
        // "{{x{{ID_RES_DATE}}", the name is "x{{ID_RES_DATE", which is unknown.
        const std::string name = pageTemplate.substr(open + 2, close - open - 2);
        page.append(pageTemplate, pos, open - pos);
        bool known = false;
        for (int e = 0; e < kObResultElementCount; ++e) {
            if (name == kObResultElementIds[e]) {
                page += HtmlEscape(result.texts[e]);
                known = true;
                break;
            }
        }
        // An unknown placeholder is copied verbatim, braces included, rather than dropped.
        if (!known)
            page.append(pageTemplate, open, close + 2 - open);
        pos = close + 2;
    }
    page.append(pageTemplate, pos, std::string::npos);
    return page;
}
