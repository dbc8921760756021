/*
 * Checks how recording names are built and reserved. MakeRecordingPaths joins folder, patient id,
 * a date_time stamp and the typed name. An MP4 recording gets a "_temp.avi" to write into and a
 * ".mp4" result, while a select recording gets a plain ".avi" and no MP4. CreateRecordingFile
 * moves to suffix _2, _3 when the AVI or the MP4 of a name is already taken. Mp4RowFor maps camera
 * and quality to a row.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "archive/recorder/RecordingFiles.h"
#include "platform/FileSystem.h"
#include "tests/support/TestSupport.h"

using recorder::RecordingName;
using recorder::RecordingPaths;

namespace {

// The stamp 2020-08-20 12:34:56 is what yields "20200820_123456" in every expected name.
RecordingName Name(const std::string& folder, bool select = false) {
    RecordingName n;
    n.folder = folder;
    n.patientId = "0001";
    n.fileName = "knee";
    n.stamp.wYear = 2020;
    n.stamp.wMonth = 8;
    n.stamp.wDay = 20;
    n.stamp.wHour = 12;
    n.stamp.wMinute = 34;
    n.stamp.wSecond = 56;
    n.select = select;
    return n;
}

}  // namespace

// A trailing slash on the folder does not double it. A suffix goes before the extension
// ("_3.mp4"). Slashes in the typed name become underscores, so "../etc/x" stays inside the folder
// as ".._etc_x".
TEST(RecordingFiles, NamesCarryIdStampAndTypedName) {
    const RecordingPaths mp4 = recorder::MakeRecordingPaths(Name("/rec"));
    EXPECT_EQ(mp4.avi, "/rec/0001_20200820_123456_knee_temp.avi");
    EXPECT_EQ(mp4.mp4, "/rec/0001_20200820_123456_knee.mp4");
    const RecordingPaths sel = recorder::MakeRecordingPaths(Name("/rec/", true));
    EXPECT_EQ(sel.avi, "/rec/0001_20200820_123456_knee.avi");
    EXPECT_EQ(sel.mp4, "");
    EXPECT_EQ(recorder::MakeRecordingPaths(Name("/rec"), 3).mp4, "/rec/0001_20200820_123456_knee_3.mp4");
    RecordingName slash = Name("/rec");
    slash.fileName = "../etc/x";
    EXPECT_EQ(recorder::MakeRecordingPaths(slash).avi, "/rec/0001_20200820_123456_.._etc_x_temp.avi");
}

TEST(RecordingFiles, RecordingsInTheSameSecondGetASuffixInsteadOfOverwriting) {
    testsupport::TempDir dir;
    RecordingPaths first, second, third, select;
    exportfile::HeldVideoFile holds[4];
    std::string error;
    ASSERT_TRUE(recorder::CreateRecordingFile(Name(dir.path()), first, holds[0], error)) << error;
    EXPECT_EQ(platform::FileNamePart(first.avi), "0001_20200820_123456_knee_temp.avi");
    // Gives the first file content, so the check below shows that reserving the second name did
    // not touch it.
    testsupport::WriteAll(first.avi, "frames");
    ASSERT_TRUE(recorder::CreateRecordingFile(Name(dir.path()), second, holds[1], error)) << error;
    EXPECT_EQ(platform::FileNamePart(second.avi), "0001_20200820_123456_knee_2_temp.avi");
    EXPECT_EQ(platform::FileNamePart(second.mp4), "0001_20200820_123456_knee_2.mp4");
    EXPECT_EQ(testsupport::ReadAll(first.avi), "frames");
    // The first recording's AVI is gone after its transcode: its MP4 still holds the name.
    ::unlink(second.avi.c_str());
    // Name _2 is now held by its MP4 alone, which is still enough to push the third recording to
    // _3.
    testsupport::WriteAll(second.mp4, "movie");
    ASSERT_TRUE(recorder::CreateRecordingFile(Name(dir.path()), third, holds[2], error)) << error;
    EXPECT_EQ(platform::FileNamePart(third.avi), "0001_20200820_123456_knee_3_temp.avi");
    // The select name carries no "_temp" and is still free, so it takes no suffix.
    ASSERT_TRUE(recorder::CreateRecordingFile(Name(dir.path(), true), select, holds[3], error)) << error;
    EXPECT_EQ(platform::FileNamePart(select.avi), "0001_20200820_123456_knee.avi");
}

TEST(RecordingFiles, AFolderThatCannotTakeTheFileIsAnErrorWithThePath) {
    testsupport::TempDir dir;
    // Creating a file under a regular file fails whatever the permissions, and the error must name
    // the full path that was tried.
    testsupport::WriteAll(dir / "notafolder", "");  // even root cannot create files under a file
    RecordingPaths paths;
    exportfile::HeldVideoFile hold;
    std::string error;
    EXPECT_FALSE(recorder::CreateRecordingFile(Name(dir / "notafolder"), paths, hold, error));
    EXPECT_NE(error.find("notafolder/0001_20200820_123456_knee_temp.avi"), std::string::npos) << error;
}

TEST(RecordingFiles, Mp4RowByCameraAndQuality) {
    struct Case {
        int quality;
        std::optional<int> withCamera, viewOnly;
    };
    // Camera rows are 0 to 2 and view-only rows 3 to 5 for qualities 0 to 2. Quality 3 has no row,
    // and -1 maps the same as 2.
    for (const Case& c :
         {Case{0, 0, 3}, Case{1, 1, 4}, Case{2, 2, 5}, Case{3, std::nullopt, std::nullopt}, Case{-1, 2, 5}}) {
        EXPECT_EQ(recorder::Mp4RowFor(true, c.quality), c.withCamera) << c.quality;
        EXPECT_EQ(recorder::Mp4RowFor(false, c.quality), c.viewOnly) << c.quality;
    }
}
