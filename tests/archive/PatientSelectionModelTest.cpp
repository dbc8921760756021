// The selection dialog's model: searches, sorting, the choice, New and Delete.
#include "archive/PatientSelectionModel.h"

#include <gtest/gtest.h>

#include "tests/archive/PatientFixture.h"

namespace {

class PatientSelectionModelTest : public PatientTest {
protected:
    // Two patients share a birthdate so a birthdate search finds two, and two names differ in
    // letter case so sorting shows byte order.
    void SetUp() override {
        PatientTest::SetUp();
        clock.SetUtcMicros(kAugust20At010203Utc);
        AddPatient("0001", "Anna Berg", "1990-05-04");
        AddPatient("0002", "Ben", "2001-12-31", "Male");
        AddPatient("0003", "anna", "1990-05-04");
    }

    static std::vector<std::string> Ids(const PatientSelectionModel& model) {
        std::vector<std::string> ids;
        for (const PatientRow& r : model.Rows())
            ids.push_back(r.id);
        return ids;
    }

    // Touches no file, leaves the error text unset and returns 0.
    const TrashFunction fakeTrash = [](const std::string&, std::string*) { return 0; };
};

}  // namespace

TEST_F(PatientSelectionModelTest, SearchesListTheMatchingPatientsInListOrder) {
    SetDateFormat("MM-DD-YYYY");
    PatientSelectionModel model;
    model.Load();
    EXPECT_EQ(Ids(model), (std::vector<std::string>{"0001", "0002", "0003"}));
    EXPECT_EQ(model.PickerDateText(), "08-20-2020");

    // Surrounding spaces are ignored, and each search replaces the previous filter instead of
    // narrowing it.
    model.SearchById(" 0002 ");
    EXPECT_EQ(Ids(model), (std::vector<std::string>{"0002"}));
    model.SearchByName("anna");  // case matters
    EXPECT_EQ(Ids(model), (std::vector<std::string>{"0003"}));
    // A birthdate search also moves the picker to that date, shown in the configured format.
    model.SearchByBirthdate(MakeTime(1990, 5, 4));
    EXPECT_EQ(Ids(model), (std::vector<std::string>{"0001", "0003"}));
    EXPECT_EQ(model.PickerDateText(), "05-04-1990");
    EXPECT_EQ(model.PickerDate().wYear, 1990);
    model.SearchById("");
    EXPECT_EQ(Ids(model).size(), 3u);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(PatientSelectionModelTest, HeaderClicksSortTheShownRows) {
    PatientSelectionModel model;
    model.Load();
    // Ties keep their earlier order: 0001 and 0003 share a birthdate and stay as listed.
    EXPECT_TRUE(model.SortByColumn(3));  // birthdate, descending first
    EXPECT_EQ(Ids(model), (std::vector<std::string>{"0002", "0001", "0003"}));
    // Byte order puts lowercase after capitals, so descending gives anna, Ben, Anna Berg.
    EXPECT_TRUE(model.SortByColumn(1));  // name descending: small letters after capitals
    EXPECT_EQ(Ids(model), (std::vector<std::string>{"0003", "0002", "0001"}));
    // Column 4 cannot be sorted, so the call returns false.
    EXPECT_FALSE(model.SortByColumn(4));
}

TEST_F(PatientSelectionModelTest, TheSelectedPatientFollowsItsRowThroughASort) {
    PatientSelectionModel model;
    model.Load();
    int selected = 2;                               // 0003
    ASSERT_TRUE(model.SortByColumn(1, &selected));  // name descending: 0003, 0002, 0001
    // The selected index is rewritten to its row's new position: 0003 moves from 2 to 0, and later
    // to 1.
    EXPECT_EQ(selected, 0);
    ASSERT_TRUE(
        model.SortByColumn(3, &selected));  // birthdate descending: 0002, then 0003 and 0001 as they stood
    EXPECT_EQ(Ids(model), (std::vector<std::string>{"0002", "0003", "0001"}));
    EXPECT_EQ(selected, 1);
    EXPECT_FALSE(model.SortByColumn(4, &selected));
    // A refused sort leaves the index untouched, and -1 for no selection stays -1.
    EXPECT_EQ(selected, 1);
    int none = -1;
    ASSERT_TRUE(model.SortByColumn(0, &none));
    EXPECT_EQ(none, -1);
}

TEST_F(PatientSelectionModelTest, OkNeedsASelectedRow) {
    PatientSelectionModel model;
    model.Load();
    // Both -1 and 3, past the last of three rows, are refused with a warning box each, hence two
    // boxes.
    EXPECT_FALSE(model.Choose(-1));
    EXPECT_FALSE(model.Choose(3));
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].text, "Data is not chosen.");
    EXPECT_EQ(boxes.shown()[0].icon, platform::MsgIcon::Exclamation);
    // A valid row copies that patient's id and name into the public choice fields.
    EXPECT_TRUE(model.Choose(1));
    EXPECT_EQ(model.m_strSelId, "0002");
    EXPECT_EQ(model.m_strSelName, "Ben");
}

TEST_F(PatientSelectionModelTest, NewMakesTheCreatedPatientTheChoice) {
    PatientSelectionModel model;
    model.Load();
    // The new patient takes the next id after 0003 and becomes the choice at once.
    ASSERT_TRUE(model.AddNew(PatientEntry{"Cleo", "Female", "2020-08-20", ""}));
    EXPECT_EQ(model.m_strSelId, "0004");
    EXPECT_EQ(model.m_strSelName, "Cleo");
}

TEST_F(PatientSelectionModelTest, DeletingTheCurrentPatientTurnsCancelIntoExit) {
    // With a current patient the other exit caption shows; deleting another patient keeps it, and
    // only deleting the current one clears CurrentId and switches to the start-up caption.
    PatientSelectionModel model("0002");
    model.Load();
    EXPECT_EQ(model.ExitCaptionId(), 210);

    boxes.SetAnswer(platform::MsgAnswer::Cancel);
    // A Cancel answer declines the deletion and every row stays.
    EXPECT_FALSE(model.DeleteRow(1, fakeTrash));  // No to the question
    EXPECT_EQ(Ids(model).size(), 3u);

    boxes.SetAnswer(platform::MsgAnswer::Ok);
    EXPECT_TRUE(model.DeleteRow(0, fakeTrash));
    EXPECT_EQ(model.ExitCaptionId(), 210);
    EXPECT_TRUE(model.DeleteRow(0, fakeTrash));  // 0002, now the first row
    EXPECT_EQ(model.CurrentId(), "");
    EXPECT_EQ(model.ExitCaptionId(), 136);
    EXPECT_EQ(Ids(model), (std::vector<std::string>{"0003"}));
    model.SearchById("");  // the deleted patients are not listed again
    EXPECT_EQ(Ids(model), (std::vector<std::string>{"0003"}));

    // An index of -1 is refused with the same warning Choose shows.
    EXPECT_FALSE(model.DeleteRow(-1, fakeTrash));
    EXPECT_EQ(boxes.shown().back().text, "Data is not chosen.");
}

TEST(PatientSelectionModelFormTest, TheStartUpFormShowsExit) {
    // A model built without a current patient is the start-up form.
    EXPECT_EQ(PatientSelectionModel().ExitCaptionId(), 136);
    EXPECT_TRUE(PatientSelectionModel().IsStartup());
    EXPECT_FALSE(PatientSelectionModel("0001").IsStartup());
}
