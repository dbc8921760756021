/*
 * Holds the state behind the patient selection dialog: a CUserList whose search each Search method
 * begins, the rows Fill collects from that search, the sort state, the picker's date, and the
 * chosen id and name. A search replaces the rows in list order, SortByColumn reorders them in
 * place, and Choose, AddNew and DeleteRow set the choice or drop a row, showing "Data is not
 * chosen." for a row out of range.
 */
#include "archive/PatientSelectionModel.h"

#include <algorithm>

#include "archive/ArchiveStrings.h"
#include "archive/NewPatient.h"
#include "common/AppFolders.h"
#include "common/CommonUtil.h"
#include "platform/MessageBox.h"

PatientSelectionModel::PatientSelectionModel() = default;

PatientSelectionModel::PatientSelectionModel(std::string currentId)
    : m_bStartup(false), m_strCurrentId(std::move(currentId)) {}

// Must run before the rows are read: the list is loaded, the picker starts at today's date, and
// the blank id search fills the rows with every patient.
void PatientSelectionModel::Load() {
    m_userList.LoadAll();
    const platform::SystemTime today = platform::GetLocalTime();
    m_nPickYear = today.wYear;
    m_nPickMonth = today.wMonth;
    m_nPickDay = today.wDay;
    SearchById("");
}

// DeletePatient gets the address of m_strCurrentId and may empty it, which switches the caption
// from Cancel back to Exit.
int PatientSelectionModel::ExitCaptionId() const {
    return m_bStartup || m_strCurrentId.empty() ? archive_strings::kExit : archive_strings::kCancel;
}

void PatientSelectionModel::SearchById(const std::string& text) {
    m_userList.BeginSearch(text, UserSearchById);
    Fill();
}

void PatientSelectionModel::SearchByName(const std::string& text) {
    m_userList.BeginSearch(text, UserSearchByName);
    Fill();
}

platform::SystemTime PatientSelectionModel::PickerDate() const {
    platform::SystemTime date;
    date.wYear = static_cast<uint16_t>(m_nPickYear);
    date.wMonth = static_cast<uint16_t>(m_nPickMonth);
    date.wDay = static_cast<uint16_t>(m_nPickDay);
    date.wDayOfWeek = static_cast<uint16_t>(platform::DayOfWeek(m_nPickYear, m_nPickMonth, m_nPickDay));
    return date;
}

std::string PatientSelectionModel::PickerDateText() const {
    return CCommonUtil::GetDateFormatter().FormatDate(m_nPickYear, m_nPickMonth, m_nPickDay);
}

// An invalid date leaves both the rows and the picker date unchanged. The search text is always
// formatted year first, whatever the display format, because that is the stored form.
void PatientSelectionModel::SearchByBirthdate(const platform::SystemTime& picked) {
    if (!platform::IsValidDate(picked.wYear, picked.wMonth, picked.wDay))
        return;
    m_nPickYear = picked.wYear;
    m_nPickMonth = picked.wMonth;
    m_nPickDay = picked.wDay;
    m_userList.BeginSearch(
        DateFormatter(DateFormatModeYearFirst).FormatDate(m_nPickYear, m_nPickMonth, m_nPickDay),
        UserSearchByBirthdate);
    Fill();
}

// before maps each new place to an old index, so the selected row's new place is the position of
// its old index. Example: before = [2,0,1] moves selected row 0 to row 1. A selection out of range
// is left as it is.
bool PatientSelectionModel::SortByColumn(int column, int* selectedRow) {
    const int code = sort_.Click(column);
    if (code < 0)
        return false;
    const std::vector<size_t> before = SortPatientRows(rows_, code);
    if (selectedRow && HasRow(*selectedRow)) {
        const auto at = std::find(before.begin(), before.end(), static_cast<size_t>(*selectedRow));
        *selectedRow = static_cast<int>(at - before.begin());
    }
    return true;
}

bool PatientSelectionModel::Choose(int row) {
    if (!HasRow(row)) {
        ShowNotChosen();
        return false;
    }
    m_strSelId = rows_[static_cast<size_t>(row)].id;
    m_strSelName = rows_[static_cast<size_t>(row)].name;
    return true;
}

bool PatientSelectionModel::AddNew(const PatientEntry& entry) {
    const std::optional<NewPatient> created = CreateNewPatient(entry);
    if (!created)
        return false;
    m_strSelId = created->id;
    m_strSelName = created->name;
    return true;
}

bool PatientSelectionModel::DeleteRow(int row, const TrashFunction& trash) {
    if (!HasRow(row)) {
        ShowNotChosen();
        return false;
    }
    const PatientRow chosen = rows_[static_cast<size_t>(row)];
    if (!ConfirmDeletePatient(chosen.id, chosen.name))
        return false;
    if (!DeletePatient(m_userList, chosen.id, &m_strCurrentId, trash))
        return false;
    // Only this row is removed; the other rows keep their order and no new search runs.
    rows_.erase(rows_.begin() + row);
    return true;
}

// The current sort order is not reapplied, so after any search the rows are back in list order.
void PatientSelectionModel::Fill() {
    rows_ = CollectPatientRows(m_userList);
}

bool PatientSelectionModel::HasRow(int row) const {
    return row >= 0 && static_cast<size_t>(row) < rows_.size();
}

void PatientSelectionModel::ShowNotChosen() const {
    platform::ShowMessageBox(LoadArchiveText(archive_strings::kDataNotChosen), GetProductName(),
                             platform::MsgIcon::Exclamation, platform::MsgButtons::Ok);
}
