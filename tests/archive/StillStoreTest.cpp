/*
 * Tests the still-store path. StoreStill takes the patient, the rendered image and the shown
 * frame. It writes the patient file, then an .xml record, an .info sidecar and the .bmp image,
 * each named by a time stamp, and appends the still to the exam. The fixture's clock, write
 * recorder and fault hook let each case check the order of writes, the files left on disk, the
 * last id in the patient file and the message boxes shown. Cases cover a normal store, a second
 * store in the same second, a patient file that does not load, a fault at each write, and how the
 * next id is chosen.
 */
#include "archive/StillStore.h"

#include "archive/ArchiveMessages.h"
#include "archive/PlaybackPacer.h"
#include "archive/StoreItemList.h"
#include "common/ArchiveNames.h"
#include "common/BitmapInfo.h"
#include "common/StoreInfo.h"
#include "platform/BmpCodec.h"
#include "platform/StringUtil.h"
#include "tests/archive/StoreFixture.h"

namespace archivetest {
namespace {

using archive::StillStoreResult;
using archive::StoreStill;

// The stem that every file of the first still is expected to carry; a store in another second gets
// another stem, as the fault cases compute with MakeStamp.
constexpr const char* kStamp = "20231114221320";

// Adds a count of the items the store's list finds for the patient, so the fault cases can check
// that a half-written still is never listed.
class StillStoreTest : public StoreTest {
protected:
    int ListedItems() {
        archive::StoreItemList list;
        archive::FillRequest all;
        all.patientId = kPatient;
        all.examList = false;
        list.Fill(all, exam);
        return list.Count();
    }
};

TEST_F(StillStoreTest, WritesPatientRecordSidecarThenImage) {
    // With no failing name, the writes are only recorded, in order, into writes; the fault cases
    // pass a name that is made to fail.
    RecordWrites();
    const Image32 still = RenderedStill(1);
    StillStoreResult result;
    // result receives the stored image path, which is checked against the exam's still below.
    ASSERT_TRUE(StoreStill(who, still, ShownFrame(), exam, &result));
    EXPECT_TRUE(boxes.shown().empty());

    const std::string s = kStamp;
    // The image last: it is what the list looks for.
    EXPECT_EQ(writes, (std::vector<std::string>{"0001.xml", s + ".xml", s + ".info", s + ".bmp"}));
    // Files() lists the folder in name order, unlike the write order above.
    EXPECT_EQ(Files(), (std::vector<std::string>{"0001.xml", s + ".bmp", s + ".info", s + ".xml"}));
    // The first still of a fresh patient takes id 1, and the patient file records it.
    EXPECT_EQ(LastId(), 1u);

    Image32 back;
    ASSERT_TRUE(platform::ReadBmpFile(Folder() + "/" + s + ".bmp", back));
    EXPECT_EQ(back, still);
    CBitmapInfo info;
    ASSERT_TRUE(info.LoadXml(Folder() + "/" + s + ".info"));
    // The sidecar keeps the shown frame's time down to its milliseconds (345), and the depth 120.
    EXPECT_EQ(archive::DiffMilliseconds(info.time, ShownFrame().time), 0);
    EXPECT_EQ(info.time.wMilliseconds, 345);
    EXPECT_EQ(info.depth, 120);
    // The record is found from the image's file name and carries id 1, the still type and the
    // caller's hardware info.
    CStoreInfo record = CStoreInfo::FromUserFile(kPatient, s + ".bmp");
    EXPECT_EQ(record.id, 1u);
    EXPECT_EQ(record.store_type, StoreTypeStill);
    EXPECT_EQ(record.hw_info, who.hwInfo);

    EXPECT_EQ(exam.lastStoredName, s + ".bmp");
    EXPECT_EQ(exam.examStamp, s);  // the first still of an exam without a stamp names it
    // The exam keeps one entry for each stored still, with the same path and bitmap.
    ASSERT_EQ(exam.stills.size(), 1u);
    EXPECT_EQ(exam.stills[0].imagePath, result.imagePath);
    EXPECT_EQ(exam.stills[0].bitmap, still);
}

// Files are named by the second, so a second still in the same second would collide: it is refused
// with no message, no file and no id spent.
TEST_F(StillStoreTest, TheIdRisesByOneAndASecondStillInTheSameSecondIsRefusedSilently) {
    // A preset stamp is kept: later stills do not rename the exam.
    exam.examStamp = "20231114000000";
    ASSERT_TRUE(StoreStill(who, RenderedStill(1), ShownFrame(), exam));
    const auto filesAfterFirst = Files();
    EXPECT_FALSE(StoreStill(who, RenderedStill(2), ShownFrame(), exam));
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(Files(), filesAfterFirst);
    EXPECT_EQ(LastId(), 1u);
    // One second later the stem is new, and the id goes to 2, with no gap left by the refused
    // store.
    NextSecond();
    ASSERT_TRUE(StoreStill(who, RenderedStill(3), ShownFrame(), exam));
    EXPECT_EQ(LastId(), 2u);
    EXPECT_EQ(exam.examStamp, "20231114000000");
    EXPECT_EQ(exam.stills.size(), 2u);
}

// who now names patient 0002, whose file does not load: the store reports kMsgFileNotFound and
// creates no folder for that patient.
TEST_F(StillStoreTest, APatientFileThatDoesNotLoadIsReported) {
    who.patientId = "0002";
    EXPECT_FALSE(StoreStill(who, RenderedStill(1), ShownFrame(), exam));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{archive::kMsgFileNotFound});
    EXPECT_FALSE(platform::PathExists(PatientFolder("0002")));
}

TEST_F(StillStoreTest, AFaultAtEachWriteLeavesNoListedItemAndOneMessage) {
    // Which write fails (the patient file is named by its id), and what is left after it.
    struct Case {
        const char* failing;
        const char* message;
        // The last id in the patient file after the failed store.
        uint64_t idAfter;
        // Whether the .xml record is left on disk after the failure.
        bool recordStays;
        uint64_t nextId;  // past the id of a record left on disk too
    };
    // Traced: a failing record leaves the patient file at 1 with no record, so the retry takes 2;
    // a failing patient file leaves 0, so the retry takes 1; a failing .info or .bmp leaves record
    // 1 behind, so the retry takes 2.
    const Case cases[] = {
        // The patient file is written before the record: a record never holds an id the
        // patient file is behind.
        {".xml", archive::kMsgInfoWriteError, 1, false, 2},
        {"patient", archive::kMsgInfoWriteError, 0, false, 1},
        {".info", archive::kMsgInfoWriteError, 1, true, 2},
        {".bmp", archive::kMsgFileWriteError, 1, true, 2},
    };
    int patient = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        // Each case takes its own patient, 0010 to 0013, so its files and ids start apart from the
        // other cases.
        UsePatient(platform::Format("%04d", patient++));
        const std::string id = who.patientId;
        // The stem the failing store will use, taken from the fixture clock's current time.
        const std::string s = MakeStamp(platform::MicrosToLocal(clock.UtcMicros()));
        std::vector<std::string> files = {id + ".xml"};
        if (c.recordStays)
            files.push_back(s + ".xml");
        // Only the boxes shown from here on are checked, because earlier cases left theirs.
        const size_t shown = boxes.shown().size();
        // The patient file is matched by its id, every other file by the stem plus the failing
        // extension.
        RecordWrites(std::string(c.failing) == "patient" ? id + ".xml" : s + c.failing);
        EXPECT_FALSE(StoreStill(who, RenderedStill(1), ShownFrame(), exam));
        // The fault is removed so that the retry below writes normally.
        platform::SetWriteFaultHook(nullptr);
        EXPECT_EQ(MessageTexts(shown), std::vector<std::string>{c.message});
        EXPECT_EQ(boxes.shown().back().caption, archive::kCaptionImageStore);
        EXPECT_EQ(boxes.shown().back().icon, platform::MsgIcon::Error);
        EXPECT_EQ(Files(), files);
        EXPECT_EQ(LastId(), c.idAfter);  // the patient file still loads
        // A record or sidecar left without its image does not count as an item.
        EXPECT_EQ(ListedItems(), 0);
        EXPECT_TRUE(exam.stills.empty());
        EXPECT_TRUE(exam.storedNames.empty());
        // The next store goes on past every id given; ids are never reused.
        NextSecond();
        ASSERT_TRUE(StoreStill(who, RenderedStill(1), ShownFrame(), exam));
        EXPECT_EQ(LastId(), c.nextId);
        EXPECT_EQ(exam.stills.size(), 1u);
    }
}

// Each case seeds the patient file's last id and some records, then stores one still and checks
// the id it got.
TEST_F(StillStoreTest, TheNextIdFollowsThePatientFileUnlessItIsMissingOrBehindTheNewestRecord) {
    struct Record {
        const char* stamp;
        uint64_t id;
    };
    struct Case {
        const char* what;
        uint64_t lastId;  // in the patient file
        std::vector<Record> records;
        uint64_t stored;  // the new still's id
    };
    // Traced: 7 is ahead of the newest record's 5, so 8; with the file at 0, the records up to 2
    // give 3; 4 is behind the newest 5, so 6; in the last case the newest record by stamp holds 3,
    // and 5 is ahead of it, so 6, although the older record holds 9.
    const Case cases[] = {
        {"ahead of every record", 7, {{"20230101000001", 1}, {"20230101000002", 5}}, 8},
        {"no record yet", 3, {}, 4},
        {"missing", 0, {{"20230101000001", 1}, {"20230101000002", 2}}, 3},
        {"behind the newest record (written record-first, stopped before the patient file)",
         4,
         {{"20230101000001", 4}, {"20230101000002", 5}},
         6},
        // Trusted once it is ahead of the newest record: the older records are not read one
        // by one (at 10,000 items that froze the window at each store).
        {"ahead of the newest record", 5, {{"20230101000001", 9}, {"20230101000002", 3}}, 6},
    };
    int patient = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UsePatient(platform::Format("%04d", patient++));
        CUser user;
        ASSERT_TRUE(user.Load(who.patientId));
        // A lastId of 0 is the "missing" case.
        user.m_nLastStoreInfoId = c.lastId;
        ASSERT_TRUE(user.Save());
        for (const Record& r : c.records) {
            // Records are saved directly, named by their stamp, with no image behind them.
            CStoreInfo record(r.id, StoreTypeStill, 1, who.patientId, "", "", "");
            record.name = r.stamp;
            ASSERT_TRUE(record.Save());
        }
        ASSERT_TRUE(StoreStill(who, RenderedStill(1), ShownFrame(), exam));
        EXPECT_EQ(LastId(), c.stored);
        // The new still's record is read back through the file name of its image.
        CStoreInfo stored =
            CStoreInfo::FromUserFile(who.patientId, platform::FileNamePart(exam.stills[0].imagePath));
        EXPECT_EQ(stored.id, c.stored);
    }
    // No case shows a message box.
    EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
}  // namespace archivetest
