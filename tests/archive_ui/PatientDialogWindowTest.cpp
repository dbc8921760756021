// The patient dialogs on the display, driven with real keys and clicks: where Enter goes in
// the selection dialog and what Esc, the close box and Exit return; deleting through a fake
// trash in the change-of-patient form; the entry dialog's Esc, empty name and pasted control
// characters; the date picker's opening date and result. Screenshots of the list sorted by
// name and of the entry dialog with the picker open go to artifacts/.
#include <glib.h>
#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <memory>
#include <mutex>

#include "archive/ExamEditModel.h"
#include "archive/ui/DateSelDlg.h"
#include "archive/ui/ExamDlg.h"
#include "archive/ui/StartupDlg.h"
#include "common/AppFolders.h"
#include "common/SettingsStore.h"
#include "common/User.h"
#include "platform/Clock.h"
#include "platform/StringUtil.h"
#include "tests/app/WxTestSupport.h"
#include "tests/archive_ui/DialogScript.h"
#include "tests/support/TestSupport.h"

using namespace dialogtest;

namespace {

// Records every wx consistency check that fails while it is alive, in place of wx's dialog.
class WxCheckRecorder {
public:
    // Earlier failures are cleared before the handler is installed, so each recorder starts empty;
    // the previous handler is restored on destruction.
    WxCheckRecorder() {
        Failed().clear();
        previous_ = wxSetAssertHandler(&Record);
    }
    ~WxCheckRecorder() { wxSetAssertHandler(previous_); }
    // A function-local static, because the handler is a plain function with no object to write
    // into.
    static std::vector<std::string>& Failed() {
        static std::vector<std::string> failed;
        return failed;
    }

private:
    static void Record(const wxString& file, int line, const wxString&, const wxString& cond,
                       const wxString& msg) {
        // Each failure becomes "file:line condition message".
        Failed().push_back((file + ":" + std::to_string(line) + " " + cond + " " + msg).utf8_string());
    }
    wxAssertHandler_t previous_ = nullptr;
};

// GTK's complaints (its critical and warning lines) while one of these is alive; every line
// still goes to standard error as before. GLib takes one log writer per process.
class GtkComplaints {
public:
    // The writer is installed only for the first instance in the process; every instance clears
    // the collected text and turns collecting on.
    GtkComplaints() {
        static const bool installed = [] {
            g_log_set_writer_func(&Write, nullptr, nullptr);
            return true;
        }();
        (void)installed;
        const std::lock_guard lock(Mutex());
        Text().clear();
        Active() = true;
    }
    // Collecting stops, but the writer stays installed and keeps passing every line on.
    ~GtkComplaints() {
        const std::lock_guard lock(Mutex());
        Active() = false;
    }
    static std::string Lines() {
        const std::lock_guard lock(Mutex());
        return Text();
    }

private:
    // GLib's own threads log too.
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::string& Text() {
        static std::string lines;
        return lines;
    }
    static bool& Active() {
        static bool active = false;
        return active;
    }
    // Only critical and warning lines are read. Their domain and message fields are taken when
    // GLib gives them as NUL-terminated strings, which it marks with a negative length.
    static GLogWriterOutput Write(GLogLevelFlags level, const GLogField* fields, gsize n, gpointer data) {
        if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) {
            std::string domain, message;
            for (gsize i = 0; i < n; ++i) {
                const std::string key = fields[i].key;
                if (fields[i].length < 0 && (key == "GLIB_DOMAIN" || key == "MESSAGE"))
                    (key == "MESSAGE" ? message : domain) = static_cast<const char*>(fields[i].value);
            }
            const std::lock_guard lock(Mutex());
            // Kept only while an instance is alive, and only for domains that start with Gtk or
            // Gdk.
            if (Active() && (domain.rfind("Gtk", 0) == 0 || domain.rfind("Gdk", 0) == 0))
                Text() += domain + ": " + message + "\n";
        }
        // Every line, kept or not, goes on to GLib's default writer.
        return g_log_writer_default(level, fields, n, data);
    }
};

class PatientDialogTest : public ::testing::Test {
protected:
    // The members have already pointed ProgramData at this test's temp dir; settings and folders
    // are reset here and again before they restore it.
    void SetUp() override {
        ResetSettingsForTesting();
        ResetAppFoldersForTesting();
    }
    void TearDown() override {
        ResetSettingsForTesting();
        ResetAppFoldersForTesting();
    }
    // Writes a patient file directly, without the dialogs; every such patient is Female.
    static void WritePatient(const std::string& id, const std::string& name, const std::string& birthdate) {
        CUser user;
        user.m_strId = id;
        user.m_strName = name;
        user.m_strSex = "Female";
        user.m_strBirthdate = birthdate;
        ASSERT_TRUE(user.SaveXml(CUser::GetXmlPath(id)));
    }
    // Chosen so that each sort gives a distinct order: by birthdate, descending, the order is
    // 0012, 0001, 0002.
    void ThreePatients() {
        WritePatient("0001", "Anna", "1990-03-04");
        WritePatient("0002", "Bo", "1985-11-30");
        WritePatient("0012", "Carl", "2001-01-15");
    }
    // The first column's text of each row, in display order.
    static std::vector<std::string> ListedIds(CStartupDlg& d) {
        std::vector<std::string> ids;
        for (long i = 0; i < d.m_lstPatients->GetItemCount(); ++i)
            ids.push_back(d.m_lstPatients->GetItemText(i).utf8_string());
        return ids;
    }
    // Counts the boxes whose text contains the given text anywhere.
    size_t BoxesWith(const std::string& text) const {
        size_t n = 0;
        for (const auto& b : boxes.shown())
            n += b.text.find(text) != std::string::npos;
        return n;
    }

    testsupport::TempDir dir;
    testsupport::ScopedEnv programData{"ProgramData", dir.path()};
    testsupport::MessageBoxRecorder boxes;
};

}  // namespace

TEST_F(PatientDialogTest, EnterGoesByTheFocusAndEscCloseAndExitGiveTheirResults) {
    ThreePatients();
    struct Case {
        const char* what;
        std::function<void(CStartupDlg&)> act;
        int result;
        std::vector<std::string> listed;  // after the act
    };
    // The ID search for 0002 lists only 0002. The name search "ar" matches only Carl, 0012. The
    // close box gives the same result as Esc.
    const Case cases[] = {
        {"Enter in the ID edit searches by id",
         [](CStartupDlg& d) {
             TypeText(d.m_edtId, "0002");
             Key(WXK_RETURN, d.m_edtId);
             // Enter in an edit only searches, so the dialog is still open and is ended here with
             // -1.
             ASSERT_TRUE(d.IsModal());
             d.EndModal(-1);
         },
         -1,
         {"0002"}},
        {"Enter in the name edit searches by name",
         [](CStartupDlg& d) {
             TypeText(d.m_edtName, "ar");
             Key(WXK_RETURN, d.m_edtName);
             ASSERT_TRUE(d.IsModal());
             d.EndModal(-1);
         },
         -1,
         {"0012"}},
        {"Enter in the list presses OK on the first row",
         [](CStartupDlg& d) {
             // The list takes the focus first, because Enter acts by where the focus is.
             d.m_lstPatients->SetFocus();
             WaitForFocus(d.m_lstPatients);
             Key(WXK_RETURN, d.m_lstPatients);
         },
         CStartupDlg::kResultOk,
         {"0001", "0002", "0012"}},
        {"Esc",
         [](CStartupDlg& d) { Key(WXK_ESCAPE, &d); },
         CStartupDlg::kResultEscape,
         {"0001", "0002", "0012"}},
        {"the close box",
         [](CStartupDlg& d) { d.Close(); },
         CStartupDlg::kResultEscape,
         {"0001", "0002", "0012"}},
        {"Exit",
         [](CStartupDlg& d) { ClickOn(d.m_btnExit); },
         CStartupDlg::kResultExit,
         {"0001", "0002", "0012"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CStartupDlg dialog;
        // A dialog opened with no current patient labels the button Exit; with a current patient
        // it reads Cancel.
        EXPECT_EQ(dialog.m_btnExit->GetLabel(), "Exit");
        DialogScript script;
        std::vector<std::string> listed;
        // The ids are read inside the step, after the act, while the dialog still holds its list.
        script.Then<CStartupDlg>([&](CStartupDlg& d) {
            c.act(d);
            listed = ListedIds(d);
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_FALSE(script.timedOut);
        EXPECT_EQ(listed, c.listed);
        // OK on the first row picks 0001, Anna.
        if (c.result == CStartupDlg::kResultOk) {
            EXPECT_EQ(dialog.SelId(), "0001");
            EXPECT_EQ(dialog.SelName(), "Anna");
        }
    }
    // None of these paths shows a message box.
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(PatientDialogTest, OkWithoutARowSaysSoAndTheFirstNameClickSortsDescendingKeepingTheChosenPatient) {
    ThreePatients();
    CStartupDlg dialog;
    DialogScript script;
    script.Then<CStartupDlg>([&](CStartupDlg& d) {
        // Row 0 is deselected so that OK has no row to take.
        d.m_lstPatients->SetItemState(0, 0, wxLIST_STATE_SELECTED);
        ClickOn(d.m_btnOk);
        EXPECT_TRUE(d.IsModal());
        EXPECT_EQ(BoxesWith("Data is not chosen."), 1u);
        // Row 1 is 0002.
        d.m_lstPatients->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);  // 0002
        // A column click made in code and sent to the list's handler, so no header needs to be hit
        // on screen.
        wxListEvent click(wxEVT_LIST_COL_CLICK, d.m_lstPatients->GetId());
        click.SetEventObject(d.m_lstPatients);
        // Column 1 is the name; the first click sorts descending: Carl, Bo, Anna.
        click.m_col = 1;
        d.m_lstPatients->GetEventHandler()->ProcessEvent(click);
        wxtest::Flush();
        EXPECT_EQ(ListedIds(d), (std::vector<std::string>{"0012", "0002", "0001"}));
        // The sort moved every row; the chosen patient is still the one chosen.
        EXPECT_EQ(d.m_lstPatients->GetSelectedItemCount(), 1);
        // 0002 stays selected and sits at row 1, the middle, in both orders.
        EXPECT_EQ(d.SelectedRow(), 1);
        click.m_col = 0;  // id, descending
        d.m_lstPatients->GetEventHandler()->ProcessEvent(click);
        wxtest::Flush();
        // Descending by id gives the same order as descending by name here.
        EXPECT_EQ(ListedIds(d), (std::vector<std::string>{"0012", "0002", "0001"}));
        click.m_col = 3;  // birthdate, descending: 0012, 0001, 0002
        d.m_lstPatients->GetEventHandler()->ProcessEvent(click);
        wxtest::Flush();
        ASSERT_EQ(ListedIds(d), (std::vector<std::string>{"0012", "0001", "0002"}));
        EXPECT_EQ(d.m_lstPatients->GetSelectedItemCount(), 1);
        // 0002 has moved to row 2 and is still the only selected row.
        EXPECT_EQ(d.SelectedRow(), 2);
        ScreenArtifact(&d, "patient_list_sorted_by_name");
        d.EndModal(-1);
    });
    dialog.DoModal();
    EXPECT_FALSE(script.timedOut);
}

TEST_F(PatientDialogTest, DeletingTheCurrentPatientTurnsCancelIntoExitOnlyWhenTheTrashTookIt) {
    ThreePatients();
    for (const bool trashWorks : {false, true}) {
        SCOPED_TRACE(trashWorks ? "trash works" : "trash fails");
        // Opened with 0002 as the current patient, so the button reads Cancel.
        CStartupDlg dialog("0002", nullptr);
        EXPECT_EQ(dialog.m_btnExit->GetLabel(), "Cancel");
        std::vector<std::string> trashed;
        // m_fnTrash replaces the move to the trash: it records the path, then returns 0 for
        // success, or 1 with an error text.
        dialog.m_fnTrash = [&](const std::string& path, std::string* error) -> int32_t {
            trashed.push_back(path);
            if (trashWorks)
                return 0;
            if (error)
                *error = "Read-only file system";
            return 1;
        };
        DialogScript script;
        script.Then<CStartupDlg>([&](CStartupDlg& d) {
            d.m_lstPatients->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            // Deletes row 1, 0002, the current patient, by calling the handler directly.
            d.OnDeletePatient();
            // Exit is clicked in both cases, and the result is kResultExit whether the label reads
            // Exit or Cancel.
            ClickOn(d.m_btnExit);
        });
        const size_t before = boxes.shown().size();
        EXPECT_EQ(dialog.DoModal(), CStartupDlg::kResultExit);
        ASSERT_EQ(trashed.size(), 1u);
        // The trashed path starts with the patient's data folder.
        EXPECT_EQ(trashed[0].find(GetDataFolder() + "0002"), 0u);
        if (trashWorks) {
            EXPECT_EQ(ListedIds(dialog), (std::vector<std::string>{"0001", "0012"}));
            EXPECT_EQ(dialog.m_btnExit->GetLabel(), "Exit");
            // With the patient gone, no current patient remains.
            EXPECT_EQ(dialog.CurrentId(), "");
            EXPECT_EQ(boxes.shown().size(), before + 1);  // the question only
        } else {
            EXPECT_EQ(ListedIds(dialog), (std::vector<std::string>{"0001", "0002", "0012"}));
            EXPECT_EQ(dialog.m_btnExit->GetLabel(), "Cancel");
            EXPECT_EQ(dialog.CurrentId(), "0002");
            ASSERT_EQ(boxes.shown().size(), before + 2);  // the question and why it failed
            EXPECT_NE(boxes.shown().back().text.find("Read-only file system"), std::string::npos);
        }
    }
}

TEST_F(PatientDialogTest, TheRightClickPopupDeletesTheRowWithNoWxCheckFailing) {
    ThreePatients();
    // Made before the dialog, so checks that fail during its creation count too.
    WxCheckRecorder checks;
    CStartupDlg dialog;
    std::vector<std::string> trashed;
    dialog.m_fnTrash = [&](const std::string& path, std::string*) -> int32_t {
        trashed.push_back(path);
        return 0;
    };
    // The popup runs its own loop, which a pump cannot enter: once it is up, a timer's ticks
    // send DOWN, and once the menu shows its first item, Delete, chosen, RETURN.
    bool menuOpened = false;
    bool sentDown = false;
    bool picked = false;
    // Skip lets the dialog's own handling of the event still run.
    dialog.Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        menuOpened = true;
        event.Skip();
    });
    // Counts highlight events, so RETURN waits until the menu shows an item chosen.
    wxtest::EventWatch highlighted([](wxEvent& e) { return e.GetEventType() == wxEVT_MENU_HIGHLIGHT; });
    wxTimer picker;
    // Ticks before the menu opens or after the pick do nothing. The first tick after opening sends
    // DOWN once; a later tick with a highlight seen sends RETURN once.
    picker.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!menuOpened || picked)
            return;
        wxUIActionSimulator sim;
        if (!sentDown) {
            sentDown = true;
            sim.Char(WXK_DOWN);
        } else if (highlighted.seen > 0) {
            picked = true;
            sim.Char(WXK_RETURN);
        }
    });
    DialogScript script;
    script.timeoutSeconds = 40;  // beyond the act's own wait for Delete
    script.Then<CStartupDlg>([&](CStartupDlg& d) {
        wxRect row;
        // Row 1 is 0002; the pointer goes to the centre of the row, in screen coordinates.
        ASSERT_TRUE(d.m_lstPatients->GetItemRect(1, row));
        const wxPoint at = d.m_lstPatients->ClientToScreen(row.GetPosition() + row.GetSize() / 2);
        EXPECT_TRUE(wxtest::MovePointer(at));
        EXPECT_TRUE(wxtest::ClickPointer());  // selects the row
        picker.Start(20);
        // The right click at the same spot opens the popup, whose own loop runs until RETURN picks
        // Delete.
        wxUIActionSimulator().MouseClick(wxMOUSE_BTN_RIGHT);
        EXPECT_TRUE(wxtest::PumpUntil([&] { return !trashed.empty(); }, "Delete chosen in the popup"));
        picker.Stop();
        d.EndModal(-1);
    });
    dialog.DoModal();
    EXPECT_FALSE(script.timedOut);
    EXPECT_TRUE(menuOpened) << "the popup never opened";
    ASSERT_EQ(trashed.size(), 1u) << "Delete was not reached through the popup";
    EXPECT_EQ(trashed[0].find(GetDataFolder() + "0002"), 0u);
    EXPECT_EQ(ListedIds(dialog), (std::vector<std::string>{"0001", "0012"}));
    // The delete question is asked exactly once.
    EXPECT_EQ(BoxesWith("May I delete it?"), 1u);
    std::string failed;
    for (const std::string& f : WxCheckRecorder::Failed())
        failed += f + "\n";
    EXPECT_TRUE(WxCheckRecorder::Failed().empty()) << failed;
}

TEST_F(PatientDialogTest, EntryDialogEscAnEmptyNameAndPastedControlCharacters) {
    {
        ExamEditModel model;
        CExamDlg dialog(model);
        DialogScript script;
        script.Then<CExamDlg>([](CExamDlg& d) {
            TypeText(d.m_edtName, "Changed");
            Key(WXK_ESCAPE, d.m_edtName);  // ends without the question
        });
        // Esc gives 2 and shows no box, even though the name was changed.
        EXPECT_EQ(dialog.DoModal(), 2);
        EXPECT_TRUE(boxes.shown().empty());
    }
    {
        ExamEditModel model;
        CExamDlg dialog(model);
        // A new entry starts with Female chosen.
        EXPECT_TRUE(dialog.m_rdoFemale->GetValue());
        DialogScript script;
        script.Then<CExamDlg>([&](CExamDlg& d) {
            d.m_edtName->SetFocus();
            Key(WXK_RETURN, d.m_edtName);  // Enter presses OK: no name yet
            EXPECT_TRUE(d.IsModal());
            EXPECT_EQ(BoxesWith("Name is not input."), 1u);
            // ChangeValue puts the text in as if pasted. The tab becomes a space and "\r\n" a
            // single space, giving "Eva Lund X"; the note's "\n" becomes a space too.
            d.m_edtName->ChangeValue(wxString::FromUTF8("Eva\tLund\r\nX"));
            d.m_edtNote->ChangeValue(wxString::FromUTF8("line one\nline two"));
            ClickOn(d.m_btnOk);
        });
        // OK gives 1, with the cleaned text in the model.
        EXPECT_EQ(dialog.DoModal(), 1);
        EXPECT_EQ(model.m_strEditName, "Eva Lund X");
        EXPECT_EQ(model.m_strEditNote, "line one line two");
        EXPECT_EQ(model.m_strEditSex, "Female");
    }
}

TEST_F(PatientDialogTest, ThePickerSetsTheBirthdateAndAFileThatDoesNotLoadLeavesOkDisabled) {
    // Patient 0001 is written with an empty birthdate.
    WritePatient("0001", "Anna", "");
    ExamEditModel model;
    model.m_strEditId = "0001";
    // Constructing with an id loads that patient's file into the model.
    CExamDlg dialog(model);
    EXPECT_EQ(model.m_strEditName, "Anna");
    EXPECT_EQ(model.m_strEditBirthdateText, "");
    EXPECT_EQ(dialog.m_edtBirthdate->GetValue(), "");  // no birthdate stays empty
    DialogScript script;
    // The picker opens as a nested modal, so the next step matches it while the entry dialog waits
    // below.
    script.Then<CExamDlg>([](CExamDlg& d) { ClickOn(d.m_btnBirthdate); });
    script.Then<CDateSelDlg>([](CDateSelDlg& picker) {
        // Without a birthdate the picker opens on today.
        const platform::SystemTime today = platform::GetLocalTime();
        EXPECT_EQ(picker.m_calendar->GetDate().GetYear(), today.wYear);
        // 17 May 1946.
        picker.SelectDate(wxDateTime(17, wxDateTime::May, 1946));
        // A window manager makes the moves when it gets to them: OK is aimed where they end.
        EXPECT_TRUE(wxtest::MoveAndWait(dynamic_cast<wxTopLevelWindow*>(picker.GetParent()), {20, 20}));
        EXPECT_TRUE(wxtest::MoveAndWait(&picker, {180, 120}));
        picker.GetParent()->Update();
        picker.Update();
        wxtest::Flush();
        // The shot covers both the picker and the entry dialog beneath it.
        ScreenArtifact(picker.GetScreenRect().Union(picker.GetParent()->GetScreenRect()),
                       "patient_entry_with_birthdate_picker");
        ClickOn(picker.m_btnOk);
    });
    // Once the picker has ended, the entry dialog is innermost again and its OK is clicked.
    script.Then<CExamDlg>([](CExamDlg& d) { ClickOn(d.m_btnOk); });
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_FALSE(script.timedOut);
    // The model holds the date as year-month-day and shows it as day-month-year.
    EXPECT_EQ(model.m_strEditBirthdate, "1946-05-17");
    EXPECT_EQ(model.m_strEditBirthdateText, "17-05-1946");

    // 0009 has no file: the constructor shows "File is not found." and disables OK, before any
    // modal run.
    ExamEditModel missing;
    missing.m_strEditId = "0009";
    CExamDlg broken(missing);
    EXPECT_FALSE(broken.m_btnOk->IsEnabled());
    EXPECT_EQ(BoxesWith("File is not found."), 1u);
}

TEST_F(PatientDialogTest, ThePickerOpensOnTodayForNoDateAndHandsOutAZeroTime) {
    struct Case {
        platform::SystemTime in;
        bool opensOnIn;
    };
    // 29 Feb 2024 is a real date (leap year), and its hour 13 must not reach the result; 30 Feb
    // 2023 is not, and the default SystemTime is the no-date case.
    platform::SystemTime valid;
    valid.wYear = 2024;
    valid.wMonth = 2;
    valid.wDay = 29;
    valid.wHour = 13;
    platform::SystemTime impossible;
    impossible.wYear = 2023;
    impossible.wMonth = 2;
    impossible.wDay = 30;
    for (const Case& c : {Case{valid, true}, Case{impossible, false}, Case{platform::SystemTime(), false}}) {
        CDateSelDlg picker;
        picker.m_strTitle = "LMP";
        picker.m_stDateIn = c.in;
        platform::SystemTime out;
        DialogScript script;
        script.Then<CDateSelDlg>([&](CDateSelDlg& d) {
            const wxDateTime shown = d.m_calendar->GetDate();
            const wxDateTime expected =
                c.opensOnIn ? wxDateTime(29, wxDateTime::Feb, 2024) : wxDateTime::Today();
            EXPECT_TRUE(shown.IsSameDate(expected));
            ClickOn(d.m_btnOk);
        });
        ASSERT_EQ(picker.DoModal(), CDateSelDlg::IDC_OK);
        out = picker.m_stDateOut;
        // The result has no time of day, even from an input at 13:00.
        EXPECT_EQ(out.wHour + out.wMinute + out.wSecond + out.wMilliseconds, 0);
        // Its weekday is the one computed from the date.
        EXPECT_EQ(out.wDayOfWeek, platform::DayOfWeek(out.wYear, out.wMonth, out.wDay));
    }
    // Cancel leaves m_stDateOut as it was: 1999 here.
    CDateSelDlg cancelled;
    cancelled.m_stDateOut.wYear = 1999;
    DialogScript script;
    script.Then<CDateSelDlg>([](CDateSelDlg& d) { ClickOn(d.m_btnCancel); });
    EXPECT_EQ(cancelled.DoModal(), CDateSelDlg::IDC_CANCEL);
    EXPECT_EQ(cancelled.m_stDateOut.wYear, 1999);
}

TEST_F(PatientDialogTest, ThePickerGivesItsControlsTheirRoomAndKeepsOkAndCancelUnderTheCalendar) {
    // Made before the picker, so complaints raised while it is created and laid out are caught.
    GtkComplaints gtk;
    CDateSelDlg picker;
    picker.m_strTitle = "Birthdate";
    picker.m_stDateIn.wYear = 1946;
    picker.m_stDateIn.wMonth = 5;
    picker.m_stDateIn.wDay = 17;
    DialogScript script;
    script.Then<CDateSelDlg>([](CDateSelDlg& d) {
        wxtest::Flush();
        // The month choice and the year spin each get at least their best size and end inside the
        // client area.
        for (wxWindow* control :
             {static_cast<wxWindow*>(d.m_choMonth), static_cast<wxWindow*>(d.m_spnYear)}) {
            EXPECT_GE(control->GetSize().x, control->GetBestSize().x);
            EXPECT_GE(control->GetSize().y, control->GetBestSize().y);
            EXPECT_LE(control->GetRect().GetRight(), d.GetClientSize().x);
        }
        // The calendar's box is what it draws (its rows at its font), and the buttons follow
        // right under it.
        const wxRect calendar = d.m_calendar->GetRect();
        // Once its min size and cached best size are cleared, GetBestSize gives the calendar's
        // natural size, which the laid-out box must equal.
        d.m_calendar->SetMinSize(wxDefaultSize);
        d.m_calendar->InvalidateBestSize();
        EXPECT_EQ(calendar.GetSize(), d.m_calendar->GetBestSize());
        EXPECT_LE(calendar.GetRight(), d.GetClientSize().x);
        // GetBottom is the calendar's last pixel row, hence the -1; the gap down to OK must be 4
        // to 14 pixels.
        const int gap = d.m_btnOk->GetPosition().y - calendar.GetBottom() - 1;
        EXPECT_GE(gap, 4);
        EXPECT_LE(gap, 14);
        // At most 14 pixels are left below OK.
        EXPECT_LE(d.GetClientSize().y - d.m_btnOk->GetRect().GetBottom() - 1, 14);
        ScreenArtifact(&d, "date_picker");
        ClickOn(d.m_btnOk);
    });
    EXPECT_EQ(picker.DoModal(), CDateSelDlg::IDC_OK);
    EXPECT_FALSE(script.timedOut);
    EXPECT_EQ(picker.m_stDateOut.wYear, 1946);
    EXPECT_EQ(picker.m_stDateOut.wMonth, 5);
    // No Gtk or Gdk critical or warning line was logged.
    EXPECT_EQ(GtkComplaints::Lines(), "");
}

TEST_F(PatientDialogTest, TheListShowsItsFourColumnsWholeBesideAScrollBar) {
    for (int i = 1; i <= 30; ++i)  // more rows than the list shows: the vertical bar is up
        WritePatient(platform::Format("%04d", i), "Patient " + std::to_string(i), "1990-03-04");
    CStartupDlg dialog;
    DialogScript script;
    script.Then<CStartupDlg>([](CStartupDlg& d) {
        // The list lays its rows out when idle: its vertical bar comes up then.
        EXPECT_TRUE(wxtest::PumpUntil([&] { return d.m_lstPatients->GetScrollRange(wxVERTICAL) > 0; },
                                      "the list's vertical scroll bar"));
        // The widths add up to 70+180+75+165 = 490 pixels, which the list's client width, without
        // its scroll bar, must hold.
        int columns = 0;
        for (int c = 0; c < d.m_lstPatients->GetColumnCount(); ++c)
            columns += d.m_lstPatients->GetColumnWidth(c);
        EXPECT_EQ(columns, 70 + 180 + 75 + 165);
        EXPECT_GE(d.m_lstPatients->GetClientSize().x, columns);
        const wxRect list = d.m_lstPatients->GetRect();
        EXPECT_LE(list.GetRight(), d.GetClientSize().x);
        // New and Exit line up with the list's right edge.
        for (wxWindow* right : {static_cast<wxWindow*>(d.m_btnNew), static_cast<wxWindow*>(d.m_btnExit)})
            EXPECT_EQ(right->GetRect().GetRight(), list.GetRight());
        ScreenArtifact(&d, "patient_list_thirty_rows");
        d.EndModal(-1);
    });
    dialog.DoModal();
    EXPECT_FALSE(script.timedOut);
}
