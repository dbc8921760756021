/*
 * Lets the user choose a patient in a modal wxWidgets dialog whose controls sit at fixed pixel
 * positions, with a four-column report list filled from a PatientSelectionModel. The model holds
 * the rows, the sort and the chosen patient. Searches, column clicks and deletes change the model
 * first and then refill or trim the list, so list item i always shows model row i. The dialog ends
 * with kResultOk, kResultExit or kResultEscape. Enter and Escape go through a char hook, and a
 * right click or a touch opens a one-item delete menu.
 */
#include "archive/ui/StartupDlg.h"

#include <wx/menu.h>
#include <wx/utils.h>

#include "app/DialogLook.h"
#include "archive/ArchiveStrings.h"
#include "archive/ui/DateSelDlg.h"
#include "archive/ui/ExamDlg.h"
#include "archive/ui/PatientDialogPlacement.h"

namespace {

namespace S = archive_strings;

// Pixel widths of the ID, name, sex and birthdate columns, in the header order InitListColumns
// uses; they add up to 490.
constexpr int kColumnWidths[4] = {70, 180, 75, 165};

// Client pixels: the template's dialog units at 1.5 px, rows opened up for GTK's entries. The
// list is as wide as its four columns, its border and a vertical scroll bar, so no column is
// cut off; the buttons on the right keep to its right edge.
constexpr int kListWidth = 70 + 180 + 75 + 165 + 4 + 20;
// The list is 514 px wide, so kWider is 514 - 343 = 171. The client grows by that much and the
// right-hand buttons shift right by it: kNew starts at 272 + 171 = 443 and ends at 523, the list's
// right edge (9 + 514).
constexpr int kWider = kListWidth - 343;
const wxSize kClient{360 + kWider, 350};
constexpr DialogItem kIdSearch{9, 10, 100, 30};
constexpr DialogItem kId{114, 10, 150, 30};
constexpr DialogItem kNew{272 + kWider, 10, 80, 30};
constexpr DialogItem kNameSearch{9, 46, 100, 30};
constexpr DialogItem kName{114, 46, 150, 30};
constexpr DialogItem kBirthdateSearch{9, 82, 100, 30};
constexpr DialogItem kBirthdate{114, 82, 150, 30};
constexpr DialogItem kList{9, 120, kListWidth, 182};
constexpr DialogItem kOk{188 + kWider, 310, 80, 30};
constexpr DialogItem kExit{272 + kWider, 310, 80, 30};

// Loads an archive string by id and converts it from UTF-8 for wx.
wxString Text(int id) {
    return wxString::FromUTF8(LoadArchiveText(id));
}

}  // namespace

CStartupDlg::CStartupDlg() : CStartupDlg(PatientSelectionModel(), nullptr) {}

CStartupDlg::CStartupDlg(const std::string& currentId, wxWindow* parent)
    : CStartupDlg(PatientSelectionModel(currentId), parent) {}

// Build must run before InitListColumns, which needs m_lstPatients, and Load must run before the
// first fill. ChangeValue sets the edits without sending text events.
CStartupDlg::CStartupDlg(PatientSelectionModel model, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "", wxPoint(0, 0), wxDefaultSize, wxCAPTION | wxCLOSE_BOX),
      m_model(std::move(model)) {
    wxBusyCursor wait;
    Build();
    InitListColumns();
    m_model.Load();
    m_edtId->ChangeValue("");
    m_edtName->ChangeValue("");
    m_edtBirthdate->ChangeValue(wxString::FromUTF8(m_model.PickerDateText()));
    // true focuses the list and selects row 0 if there is one.
    FillPatientList(true);
    // The dialog is moved to the origin before PlacePatientDialog positions it.
    Move(0, 0);
    PlacePatientDialog(this);
}

void CStartupDlg::Build() {
    SetFont(DialogFont());
    SetProgramIcon(this);
    SetTitle(Text(S::kPatient));
    SetClientSize(kClient);

    m_btnIdSearch = new wxButton(this, IDC_ID_SEARCH, Text(S::kIdSearch), kIdSearch.Pos(), kIdSearch.Size());
    m_edtId = new wxTextCtrl(this, IDC_ID, "", kId.Pos(), kId.Size());
    m_btnNew = new wxButton(this, IDC_NEW, Text(S::kNew), kNew.Pos(), kNew.Size());
    m_btnNameSearch =
        new wxButton(this, IDC_NAME_SEARCH, Text(S::kNameSearch), kNameSearch.Pos(), kNameSearch.Size());
    m_edtName = new wxTextCtrl(this, IDC_NAME, "", kName.Pos(), kName.Size());
    m_btnBirthdateSearch = new wxButton(this, IDC_BIRTHDATE_SEARCH, Text(S::kBirthdateSearch),
                                        kBirthdateSearch.Pos(), kBirthdateSearch.Size());
    m_edtBirthdate =
        new wxTextCtrl(this, IDC_BIRTHDATE, "", kBirthdate.Pos(), kBirthdate.Size(), wxTE_READONLY);
    m_lstPatients = new CCstmListCtrl(this, IDC_LIST, kList.Pos(), kList.Size(),
                                      wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_SUNKEN);
    m_btnOk = new wxButton(this, IDC_OK, Text(S::kOk), kOk.Pos(), kOk.Size());
    // The Exit caption comes from the model and is reloaded after each delete.
    m_btnExit = new wxButton(this, IDC_EXIT, Text(m_model.ExitCaptionId()), kExit.Pos(), kExit.Size());
    m_btnOk->SetDefault();
    m_edtId->SetMaxLength(64);
    m_edtName->SetMaxLength(64);

    m_btnOk->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedOk(); });
    m_btnExit->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(kResultExit); });
    m_btnNew->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedNew(); });
    m_btnIdSearch->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedIdSearch(); });
    m_btnNameSearch->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedNameSearch(); });
    m_btnBirthdateSearch->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedBirthdateSearch(); });
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnDeletePatient(); }, ID_DELETE_PATIENT);
    // The close box gives the same result as the Escape key.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndModal(kResultEscape); });
    Bind(wxEVT_CHAR_HOOK, &CStartupDlg::OnCharHook, this);
}

void CStartupDlg::InitListColumns() {
    const int headers[4] = {S::kId, S::kName, S::kSex, S::kBirthdate};
    for (int column = 0; column < 4; ++column)
        m_lstPatients->AppendColumn(Text(headers[column]), wxLIST_FORMAT_LEFT, kColumnWidths[column]);
    // The columns keep their widths.
    m_lstPatients->Bind(wxEVT_LIST_COL_BEGIN_DRAG, [](wxListEvent& event) { event.Veto(); });
    m_lstPatients->Bind(wxEVT_LIST_COL_DRAGGING, [](wxListEvent& event) { event.Veto(); });
    // SortByColumn gets the selected row by pointer and may rewrite it to that patient's new
    // index. If it returns false, the list is left as it is.
    m_lstPatients->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& event) {
        wxBusyCursor wait;
        int selected = SelectedRow();
        if (!m_model.SortByColumn(event.GetColumn(), &selected))
            return;
        // false keeps FillPatientList from moving the selection to row 0, so the remapped row can
        // be selected below.
        FillPatientList(false);
        // The patient chosen before the sort stays chosen, where it can be seen.
        if (selected >= 0) {
            m_lstPatients->SetItemState(selected, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
            m_lstPatients->EnsureVisible(selected);
        }
    });
    m_lstPatients->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnBnClickedOk(); });
    // The point is converted to the list parent's client coordinates, which PopupMenu expects.
    m_lstPatients->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, [this](wxListEvent& event) {
        ShowDeleteMenu(
            m_lstPatients->GetParent()->ScreenToClient(m_lstPatients->ClientToScreen(event.GetPoint())));
    });
    // A touch on a row (the list's notification 1027): the menu at the centre of the row.
    m_lstPatients->m_pOwner = this;
    // Bound on the dialog, so the row centre is converted with the dialog's own ScreenToClient.
    Bind(EVT_LIST_GESTURE_SELECT, [this](wxCommandEvent&) {
        const int row = SelectedRow();
        wxRect rect;
        if (row < 0 || !m_lstPatients->GetItemRect(row, rect, wxLIST_RECT_LABEL))
            return;
        ShowDeleteMenu(
            ScreenToClient(m_lstPatients->ClientToScreen(rect.GetPosition() + rect.GetSize() / 2)));
    });
}

// Freeze and Thaw wrap the rebuild so the list repaints once. Items are inserted at index i for
// model row i, and OnDeletePatient and the column-click handler rely on that.
void CStartupDlg::FillPatientList(bool selectFirst) {
    m_lstPatients->Freeze();
    m_lstPatients->DeleteAllItems();
    const std::vector<PatientRow>& rows = m_model.Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const long item = m_lstPatients->InsertItem(static_cast<long>(i), wxString::FromUTF8(rows[i].id));
        for (int column = 1; column < 4; ++column)
            m_lstPatients->SetItem(item, column, wxString::FromUTF8(rows[i].ColumnText(column)));
    }
    m_lstPatients->Thaw();
    if (selectFirst) {
        m_lstPatients->SetFocus();
        if (!rows.empty()) {
            m_lstPatients->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        }
    }
}

// Returns -1 when no row is selected, because the search starts before item 0.
int CStartupDlg::SelectedRow() const {
    return static_cast<int>(m_lstPatients->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

// The dialog stays open when Choose rejects the row, including -1.
void CStartupDlg::OnBnClickedOk() {
    if (m_model.Choose(SelectedRow()))
        EndModal(kResultOk);
}

void CStartupDlg::OnBnClickedNew() {
    ExamEditModel entry;
    CExamDlg dialog(entry, this);
    // Only a result of 1 from the exam dialog counts as confirmed.
    if (dialog.DoModal() != 1)
        return;
    wxBusyCursor wait;
    // A new patient closes the dialog only if the model accepts it; otherwise the dialog stays
    // open.
    if (m_model.AddNew(entry.Entry()))
        EndModal(kResultOk);
}

void CStartupDlg::OnBnClickedIdSearch() {
    wxBusyCursor wait;
    // The model filters by the edit's text, and the list is refilled from the filtered rows with
    // the first one selected.
    m_model.SearchById(m_edtId->GetValue().utf8_string());
    FillPatientList(true);
}

void CStartupDlg::OnBnClickedNameSearch() {
    wxBusyCursor wait;
    m_model.SearchByName(m_edtName->GetValue().utf8_string());
    FillPatientList(true);
}

void CStartupDlg::OnBnClickedBirthdateSearch() {
    // If the picker is cancelled, the birthdate search and the edit are left as they were.
    CDateSelDlg picker(this);
    picker.m_strTitle = LoadArchiveText(archive_strings::kBirthdate);
    picker.m_stDateIn = m_model.PickerDate();
    if (picker.DoModal() != CDateSelDlg::IDC_OK)
        return;
    wxBusyCursor wait;
    m_model.SearchByBirthdate(picker.m_stDateOut);
    // The read-only edit shows the model's text for the date just searched.
    m_edtBirthdate->ChangeValue(wxString::FromUTF8(m_model.PickerDateText()));
    FillPatientList(true);
}

void CStartupDlg::ShowDeleteMenu(const wxPoint& at) {
    // No menu opens without a selection. Its one item raises ID_DELETE_PATIENT, which is handled
    // by the wxEVT_MENU binding in Build.
    if (SelectedRow() < 0)
        return;
    wxMenu menu;
    menu.Append(ID_DELETE_PATIENT, "Delete");
    PopupMenu(&menu, at);
}

void CStartupDlg::OnDeletePatient() {
    const int row = SelectedRow();
    bool deleted = false;
    {
        wxBusyCursor wait;
        // The busy cursor covers only the model call. m_fnTrash is passed through to DeleteRow.
        deleted = m_model.DeleteRow(row, m_fnTrash);
    }
    if (deleted) {
        // Only this item is removed instead of refilling the list, so later items shift down by
        // one, as they do in the model.
        m_lstPatients->DeleteItem(row);
        m_lstPatients->Refresh();
    }
    // Refreshed whether or not the delete succeeded.
    m_btnExit->SetLabel(Text(m_model.ExitCaptionId()));
}

// A return consumes the key; a break reaches Skip, which lets normal handling see it.
void CStartupDlg::OnCharHook(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
        case WXK_ESCAPE:
            EndModal(kResultEscape);
            return;
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER: {
            // Enter searches in the search edits; in the list and anywhere else it presses OK,
            // unless a button has the focus, which Enter presses.
            wxWindow* focus = FindFocus();
            if (focus == m_edtId)
                OnBnClickedIdSearch();
            else if (focus == m_edtName)
                OnBnClickedNameSearch();
            else if (dynamic_cast<wxButton*>(focus) && focus != m_btnOk)
                break;
            else
                OnBnClickedOk();
            return;
        }
        default:
            break;
    }
    event.Skip();
}
