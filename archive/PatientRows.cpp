/*
 * Builds the patient list's rows from a search of the user list and orders them by a sort code.
 * CollectPatientRows drains the search into rows, ComparePatientItems splits a code into column
 * and direction, SortPatientRows applies the code with a stable sort and reports where each row
 * came from, and PatientSortState turns header clicks into codes.
 */
#include "archive/PatientRows.h"

#include <algorithm>
#include <numeric>

PatientRow PatientRow::FromUser(const CUser& user) {
    return PatientRow{user.m_strId, user.m_strName, user.m_strSexText, user.m_strBirthdateText,
                      user.m_strBirthdate};
}

const std::string& PatientRow::ColumnText(int column) const {
    static const std::string none;
    switch (column) {
        case 0:
            return id;
        case 1:
            return name;
        case 2:
            return sexText;
        case 3:
            return birthdateText;
        default:
            return none;
    }
}

// Each match is copied from the slot at m_nCursor, and the cursor is then stepped past it before
// FindNext looks again.
std::vector<PatientRow> CollectPatientRows(CUserList& users) {
    std::vector<PatientRow> rows;
    while (users.FindNext()) {
        rows.push_back(PatientRow::FromUser(users.m_lstUsers[static_cast<size_t>(users.m_nCursor)]));
        ++users.m_nCursor;
    }
    return rows;
}

// Example: code 301 is column 3 ascending and compares birthdateKey. Code 100 is column 1
// descending, so "Ann" against "Bob" gives -1, which is negated to 1. Code 102 has direction 2 and
// compares equal, as does any negative code.
int ComparePatientItems(const PatientRow& a, const PatientRow& b, int sortCode) {
    const int column = sortCode / 100;
    const int direction = sortCode % 100;
    if (sortCode < 0 || column > 3 || direction > 1)
        return 0;
    // Byte order of UTF-8 is code-point order: ordinal and case-sensitive.
    const int order = column == 3 ? a.birthdateKey.compare(b.birthdateKey)
                                  : a.ColumnText(column).compare(b.ColumnText(column));
    const int sign = order < 0 ? -1 : order > 0 ? 1 : 0;
    return direction == 1 ? sign : -sign;
}

// Indices are sorted instead of rows so the permutation can be returned. Example: names ["B","A"]
// with code 101 give before = [1,0], and rows become ["A","B"].
std::vector<size_t> SortPatientRows(std::vector<PatientRow>& rows, int sortCode) {
    std::vector<size_t> before(rows.size());
    std::iota(before.begin(), before.end(), size_t{0});
    std::stable_sort(before.begin(), before.end(), [&rows, sortCode](size_t a, size_t b) {
        return ComparePatientItems(rows[a], rows[b], sortCode) < 0;
    });
    std::vector<PatientRow> sorted;
    sorted.reserve(rows.size());
    for (const size_t i : before)
        sorted.push_back(std::move(rows[i]));
    rows = std::move(sorted);
    return before;
}

// Every column starts at 1, so the first click flips it to 0. A first click on column 2 gives 200;
// the next click gives 201.
int PatientSortState::Click(int column) {
    if (column < 0 || column > 3)
        return -1;
    int32_t& ascending = m_anSortAscending[static_cast<size_t>(column)];
    ascending = ascending == 1 ? 0 : 1;
    return column * 100 + ascending;
}
