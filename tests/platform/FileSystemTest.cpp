/*
 * Exercises the platform file layer through its visible results: whole-file replacement that keeps
 * the old file when a write fails or is refused, exclusive creation and placement that never
 * overwrite an existing file, sorted directory listings, reads into a reused string, and path
 * helpers. Faults come from two process-wide hooks. SetWriteFaultHook fails or interrupts a write.
 * SetFileStepFaultForTesting fails chosen steps with an errno, so each fallback path runs on an
 * ordinary temporary folder. Many tests finish by checking the folder listing, because a temporary
 * left behind is itself a failure.
 */
#include "platform/FileSystem.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <cstring>
#include <ctime>
#include <map>

#include "tests/support/TestSupport.h"

using namespace platform;
using testsupport::ReadAll;
using testsupport::TempDir;

// The fixture gives each test a fresh TempDir, because gtest constructs a new fixture object for
// every test.
class FileSystemTest : public ::testing::Test {
protected:
    // Both hooks are set through free functions rather than on an object, so a hook installed by
    // one test would still apply in the next test unless it is cleared here.
    void TearDown() override {
        SetWriteFaultHook(nullptr);
        SetFileStepFaultForTesting(nullptr);
    }
    // Returns the names in the order ListDirectory gives them. It uses EXPECT rather than ASSERT
    // because ASSERT_* can only be used in functions that return void. A listing that fails
    // therefore still yields an empty vector.
    std::vector<std::string> Names() {
        std::vector<DirEntry> entries;
        EXPECT_TRUE(ListDirectory(dir.path(), entries));
        std::vector<std::string> names;
        for (const auto& e : entries)
            names.push_back(e.name);
        return names;
    }
    // Makes a file look as if it was last written `seconds` ago.
    static void Age(const std::string& path, int seconds) {
        // Both the access time and the modification time are set to now minus `seconds`, with zero
        // nanoseconds.
        const timespec times[2] = {{std::time(nullptr) - seconds, 0}, {std::time(nullptr) - seconds, 0}};
        // An ASSERT here only returns from this helper, not from the test, so the caller goes on
        // even if the time could not be set.
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    // Fails the given steps with their errno values, as a file system without them would.
    static void FailSteps(std::map<FileStep, int> faults) {
        // The map is captured by copy, so the hook stays valid after FailSteps returns. A step
        // that is not in the map returns 0 and runs normally. The path argument is ignored.
        SetFileStepFaultForTesting([faults](FileStep step, const std::string&) {
            const auto f = faults.find(step);
            return f == faults.end() ? 0 : f->second;
        });
    }
    TempDir dir;
};

TEST_F(FileSystemTest, AtomicWriteReplacesWholeFileWithPrivateMode) {
    const std::string path = dir / "a.xml";
    ASSERT_TRUE(WriteFileAtomic(path, "first"));
    ASSERT_TRUE(WriteFileAtomic(path, "second, longer"));
    EXPECT_EQ(ReadAll(path), "second, longer");
    // The mode is masked with 0777 so the file-type bits in st_mode do not affect the comparison.
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::vector<DirEntry> entries;
    ASSERT_TRUE(ListDirectory(dir.path(), entries));
    // A single entry shows that the file was replaced in place and that no temporary was left next
    // to it.
    EXPECT_EQ(entries.size(), 1u) << "no temporary file may stay behind";
}

TEST_F(FileSystemTest, FailedWriteLeavesOldFileIntact) {
    const std::string path = dir / "settings.xml";
    ASSERT_TRUE(WriteFileAtomic(path, "precious"));
    // Returning true fails every write from here on, for both the atomic write and the exclusive
    // create.
    SetWriteFaultHook([](const std::string&) { return true; });
    EXPECT_FALSE(WriteFileAtomic(path, "replacement"));
    EXPECT_EQ(CreateFileExclusive(dir / "new.xml", "x"), WriteResult::Failed);
    EXPECT_EQ(ReadAll(path), "precious");
    std::vector<DirEntry> entries;
    ASSERT_TRUE(ListDirectory(dir.path(), entries));
    // The one entry left is settings.xml. The failed exclusive create did not leave new.xml
    // behind, or any temporary.
    EXPECT_EQ(entries.size(), 1u);
}

TEST_F(FileSystemTest, WriteIntoMissingFolderOrOverFolderFails) {
    EXPECT_FALSE(WriteFileAtomic(dir / "missing/a.xml", "x"));
    ASSERT_TRUE(CreateDirectories(dir / "sub"));
    // A target that is an existing folder is refused rather than replaced.
    EXPECT_FALSE(WriteFileAtomic(dir / "sub", "x"));
}

TEST_F(FileSystemTest, ExclusiveCreateNeverReplaces) {
    const std::string path = dir / "20240101120000.xml";
    EXPECT_EQ(CreateFileExclusive(path, "one"), WriteResult::Ok);
    EXPECT_EQ(CreateFileExclusive(path, "two"), WriteResult::Exists);
    EXPECT_EQ(ReadAll(path), "one");
}

// Names are sorted by byte value, so "C.txt" (0x43) comes before "a.txt" (0x61). Only the top
// level of "d" is listed.
TEST_F(FileSystemTest, ListingIsSortedAndMarksFoldersAndLinks) {
    for (const char* n : {"b.txt", "a.txt", "C.txt"}) testsupport::WriteAll(dir / n, "");
    ASSERT_TRUE(CreateDirectories(dir / "d/e/f"));
    ASSERT_EQ(::symlink("/", (dir / "link").c_str()), 0);
    std::vector<DirEntry> entries;
    ASSERT_TRUE(ListDirectory(dir.path(), entries));
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"C.txt", "a.txt", "b.txt", "d", "link"}));
    EXPECT_TRUE(entries[3].isDirectory);
    // The link points at "/", yet it is reported as a link and not as a folder, so the listing
    // does not follow links.
    EXPECT_TRUE(entries[4].isSymlink);
    EXPECT_FALSE(entries[4].isDirectory);
    // A folder that does not exist makes the listing fail instead of returning an empty list.
    EXPECT_FALSE(ListDirectory(dir / "nothing", entries));
}

TEST_F(FileSystemTest, AWriteCheckSeesTheBytesReadBackAndCanRefuse) {
    const std::string path = dir / "a.xml";
    ASSERT_TRUE(WriteFileAtomic(path, "old"));
    std::string seen;
    // The check receives the bytes read back after writing. Returning false refuses the write, and
    // the old content stays.
    EXPECT_FALSE(WriteFileAtomic(path, "new", kPrivateFileMode, [&](const std::string& back) {
        seen = back;
        return false;
    }));
    EXPECT_EQ(seen, "new");
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(
        CreateFileExclusive(dir / "r.xml", "rec", kPrivateFileMode, [](const std::string&) { return false; }),
        WriteResult::Failed);
    // Neither refused write left anything: no r.xml and no temporary.
    EXPECT_EQ(Names(), std::vector<std::string>{"a.xml"});
}

// A save killed while it writes leaves no temporary copy where the file system has unnamed
// files; where it has none, the copy is swept at the next save once it is a minute old.
TEST_F(FileSystemTest, ASaveKilledWhileWritingLeavesNoTemporaryBehind) {
    const std::string path = dir / "0001.xml";
    ASSERT_TRUE(WriteFileAtomic(path, "whole"));
    // The hook kills the process in the middle of the save. EXPECT_EXIT runs this lambda in a
    // child process, so the parent can then inspect what the killed save left in the folder.
    const auto killedSave = [&] {
        SetWriteFaultHook([](const std::string&) {
            std::raise(SIGKILL);
            return true;
        });
        WriteFileAtomic(path, "new");
    };
    EXPECT_EXIT(killedSave(), testing::KilledBySignal(SIGKILL), "");
    // Only the target is left and its content is unchanged. This depends on the save having used
    // an unnamed temporary, which disappears together with the process.
    EXPECT_EQ(Names(), std::vector<std::string>{"0001.xml"});
    EXPECT_EQ(ReadAll(path), "whole");
}

// Only 0001.xml.tmp.Ab12Cd is removed by the save. It belongs to the same target, has the
// temporary-name form and is 61 s old, just past the minute. Xy34Zw is fresh and could belong to a
// save under way. notmine does not have the temporary-name form. The 0002 temporary belongs to a
// different target.
TEST_F(FileSystemTest, StaleTemporariesOfTheSameTargetAreSweptAtTheNextSave) {
    const std::string path = dir / "0001.xml";
    testsupport::WriteAll(path + ".tmp.Ab12Cd", "left by a kill");
    testsupport::WriteAll(path + ".tmp.Xy34Zw", "a save under way");
    testsupport::WriteAll(dir / "0002.xml.tmp.Ab12Cd", "another target");
    testsupport::WriteAll(path + ".tmp.notmine", "not a temporary name");
    Age(path + ".tmp.Ab12Cd", 61);
    Age(dir / "0002.xml.tmp.Ab12Cd", 61);
    Age(path + ".tmp.notmine", 61);
    // Failing the unnamed temporary forces the save onto a named temporary, and that path is the
    // one that sweeps.
    FailSteps({{FileStep::UnnamedTemporary, EOPNOTSUPP}});
    ASSERT_TRUE(WriteFileAtomic(path, "x"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"0001.xml", "0001.xml.tmp.Xy34Zw", "0001.xml.tmp.notmine",
                                                 "0002.xml.tmp.Ab12Cd"}));
    // A sweep of the whole folder also removes the aged temporary of the other target. The fresh
    // temporary and the non-matching name are still kept.
    SweepStaleTemporariesIn(dir.path());
    EXPECT_EQ(Names(), (std::vector<std::string>{"0001.xml", "0001.xml.tmp.Xy34Zw", "0001.xml.tmp.notmine"}));
}

TEST_F(FileSystemTest, ExclusiveCreateFallsBackWhereTheFileSystemHasNoHardLinks) {
    struct Case {
        std::map<FileStep, int> faults;
        WriteResult result;
        std::string failedSteps;
    };
    // The expected texts are built with strerror on this platform, in the same "step: message"
    // form the function reports.
    const std::string noLink = std::string("hard link: ") + std::strerror(EPERM);
    const std::string noRename = std::string("rename without replace: ") + std::strerror(EINVAL);
    const std::string noOpen = std::string("exclusive open: ") + std::strerror(EACCES);
    // Each case fails one more step than the previous one. A failed unnamed temporary is not
    // reported in the failed-steps text (case two expects ""). Only when all three placing steps
    // fail is the result Failed.
    const Case cases[] = {
        {{}, WriteResult::Ok, ""},
        {{{FileStep::UnnamedTemporary, EOPNOTSUPP}}, WriteResult::Ok, ""},
        {{{FileStep::HardLink, EPERM}}, WriteResult::Ok, noLink},
        {{{FileStep::HardLink, EPERM}, {FileStep::RenameNoReplace, EINVAL}},
         WriteResult::Ok,
         noLink + "; " + noRename},
        {{{FileStep::HardLink, EPERM},
          {FileStep::RenameNoReplace, EINVAL},
          {FileStep::ExclusiveOpen, EACCES}},
         WriteResult::Failed,
         noLink + "; " + noRename + "; " + noOpen},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own name, rec0 to rec4, so a case never finds the file of an earlier
        // one.
        const std::string name = "rec" + std::to_string(n++) + ".xml";
        FailSteps(c.faults);
        std::string failed;
        // An empty check means the written bytes are not checked. The fifth argument collects the
        // failed steps, joined by "; ".
        EXPECT_EQ(CreateFileExclusive(dir / name, "record", kPrivateFileMode, {}, &failed), c.result) << name;
        EXPECT_EQ(failed, c.failedSteps) << name;
        if (c.result == WriteResult::Ok) {
            EXPECT_EQ(ReadAll(dir / name), "record") << name;
            struct stat st {};
            ASSERT_EQ(::stat((dir / name).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
        for (const std::string& left : Names())
            EXPECT_EQ(left.find(".tmp."), std::string::npos) << left;
    }
    // rec4 is the name used by the case where every step fails, so that file must not have been
    // created.
    EXPECT_FALSE(PathExists(dir / "rec4.xml"));
}

TEST_F(FileSystemTest, EachFallbackRefusesARecordThatAppearedMeanwhile) {
    // Another writer creates the record just before the step runs.
    for (const FileStep step : {FileStep::HardLink, FileStep::RenameNoReplace, FileStep::ExclusiveOpen}) {
        // The name includes the step's enum value, so each pass gets a file of its own.
        const std::string path = dir / ("rec" + std::to_string(static_cast<int>(step)) + ".xml");
        // Every step that comes before the chosen one fails with EPERM, so the chosen step is the
        // one that runs. Just as it runs, the hook writes another writer's file. This relies on
        // the enum values rising in the order the steps are tried.
        SetFileStepFaultForTesting([step, path](FileStep at, const std::string&) {
            if (at == step)
                testsupport::WriteAll(path, "theirs");
            return at < step ? EPERM : 0;
        });
        // Every fallback must notice the file that appeared meanwhile, report Exists, and keep the
        // other writer's bytes.
        EXPECT_EQ(CreateFileExclusive(path, "mine"), WriteResult::Exists) << path;
        EXPECT_EQ(ReadAll(path), "theirs") << path;
    }
    for (const std::string& left : Names())
        EXPECT_EQ(left.find(".tmp."), std::string::npos) << left;
}

TEST_F(FileSystemTest, AFinishedFileIsPlacedByTheSameFallbacks) {
    // Larger than one copy chunk, so the last fallback copies in several pieces.
    std::string video(3 * 1024 * 1024 + 17, '\0');
    // The pattern i*7/5 (for example i=5 gives 7 and i=10 gives 14) varies from byte to byte, so a
    // chunk copied to the wrong place would be detected. The extra 17 bytes leave a partial last
    // piece.
    for (size_t i = 0; i < video.size(); ++i)
        video[i] = static_cast<char>(i * 7 / 5);
    struct Case {
        std::map<FileStep, int> faults;
        int result;
    };
    // PlaceFileExclusive returns 0 on success and otherwise an errno. Here that is the EACCES of
    // the exclusive open, the last step to fail.
    const Case cases[] = {
        {{}, 0},
        {{{FileStep::HardLink, EPERM}}, 0},
        {{{FileStep::HardLink, EPERM}, {FileStep::RenameNoReplace, EINVAL}}, 0},
        {{{FileStep::HardLink, EPERM},
          {FileStep::RenameNoReplace, EINVAL},
          {FileStep::ExclusiveOpen, EACCES}},
         EACCES},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string target = dir / ("v" + std::to_string(n++) + ".avi");
        testsupport::WriteAll(target + ".tmp.abcdef", video);
        FailSteps(c.faults);
        EXPECT_EQ(PlaceFileExclusive(target + ".tmp.abcdef", target), c.result) << target;
        if (c.result == 0) {
            EXPECT_TRUE(ReadAll(target) == video) << target;
            struct stat st {};
            ASSERT_EQ(::stat(target.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u) << target;
        } else {
            // On failure the target must not exist. The listing check below also shows that the
            // source temporary was removed in every case.
            EXPECT_FALSE(PathExists(target));
        }
        for (const std::string& left : Names())
            EXPECT_EQ(left.find(".tmp."), std::string::npos) << left;
    }

    // A file of the name is never replaced, at whichever step it shows up.
    SetFileStepFaultForTesting(nullptr);
    testsupport::WriteAll(dir / "old.avi", "theirs");
    testsupport::WriteAll(dir / "old.avi.tmp.abcdef", video);
    // An existing target is never replaced: the result is EEXIST and the source temporary is still
    // cleaned up.
    EXPECT_EQ(PlaceFileExclusive(dir / "old.avi.tmp.abcdef", dir / "old.avi"), EEXIST);
    for (const FileStep step : {FileStep::RenameNoReplace, FileStep::ExclusiveOpen}) {
        const std::string path = dir / ("late" + std::to_string(static_cast<int>(step)) + ".avi");
        testsupport::WriteAll(path + ".tmp.abcdef", video);
        // As in the record test, steps before the chosen one fail and the file appears when the
        // chosen step runs. The hard-link step is not covered in this loop.
        SetFileStepFaultForTesting([step, path](FileStep at, const std::string&) {
            if (at == step)
                testsupport::WriteAll(path, "theirs");
            return at < step ? EPERM : 0;
        });
        EXPECT_EQ(PlaceFileExclusive(path + ".tmp.abcdef", path), EEXIST) << path;
        EXPECT_EQ(ReadAll(path), "theirs") << path;
    }
    EXPECT_EQ(ReadAll(dir / "old.avi"), "theirs");
    for (const std::string& left : Names())
        EXPECT_EQ(left.find(".tmp."), std::string::npos) << left;
}

// One string read into again and again, as a loader does: each read gives exactly its file.
TEST_F(FileSystemTest, ReadFileGivesExactlyTheFileWhateverTheStringHeld) {
    const std::string big = dir.path() + "/big";
    const std::string small = dir.path() + "/small";
    // The single 'x' in the middle would reveal a read that lands at the wrong offset.
    std::string bigBytes(300000, 'b');
    bigBytes[123456] = 'x';
    testsupport::WriteAll(big, bigBytes);
    testsupport::WriteAll(small, "tiny");
    testsupport::WriteAll(dir.path() + "/empty", "");
    ASSERT_EQ(::mkfifo((dir.path() + "/fifo").c_str(), 0600), 0);

    // The string starts with other content and is then read big, small, big, empty, so it must
    // both shrink and grow to match each file exactly.
    std::string bytes = "left over";
    ASSERT_TRUE(ReadFile(big, bytes));
    EXPECT_EQ(bytes, bigBytes);
    ASSERT_TRUE(ReadFile(small, bytes));
    EXPECT_EQ(bytes, "tiny");
    ASSERT_TRUE(ReadFile(big, bytes));
    EXPECT_EQ(bytes, bigBytes);
    ASSERT_TRUE(ReadFile(dir.path() + "/empty", bytes));
    EXPECT_EQ(bytes, "");
    // A pipe, a missing file and a folder are each refused, and each refusal empties the string.
    for (const std::string& refused : {dir.path() + "/fifo", dir.path() + "/missing", dir.path()}) {
        bytes = "left over";
        EXPECT_FALSE(ReadFile(refused, bytes)) << refused;
        EXPECT_EQ(bytes, "") << refused;
    }
    bytes = "left over";
    // The limit is inclusive: one byte under the file size is refused and the string emptied,
    // while exactly the file size is accepted.
    EXPECT_FALSE(ReadFile(big, bytes, bigBytes.size() - 1));
    EXPECT_EQ(bytes, "");
    EXPECT_TRUE(ReadFile(big, bytes, bigBytes.size()));
}

TEST(PathParts, JoinAndSplit) {
    EXPECT_EQ(JoinPath("/a/b/", "c"), "/a/b/c");
    // A second part that starts with a slash is still joined under the first part rather than
    // replacing it.
    EXPECT_EQ(JoinPath("/a", "/c"), "/a/c");
    EXPECT_EQ(JoinPath("/", "c"), "/c");
    EXPECT_EQ(ParentFolder("/a/b/c.xml"), "/a/b");
    // A bare file name has an empty parent.
    EXPECT_EQ(ParentFolder("c.xml"), "");
    EXPECT_EQ(FileNamePart("/a/b/c.xml"), "c.xml");
}
