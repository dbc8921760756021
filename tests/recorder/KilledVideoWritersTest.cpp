// Recordings and video exports killed (SIGKILL) at random moments in a child process: what
// they leave is patient video, private to the user, and the next recording or export in that
// folder removes every temporary, so only finished videos remain. TORVIK_KILLS sets the kills
// per kind (default 6).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "archive/export/ExportSettings.h"
#include "archive/export/VideoExport.h"
#include "archive/recorder/AviFrameSink.h"
#include "archive/recorder/RecordingSession.h"
#include "platform/FileSystem.h"
#include "platform/StringUtil.h"
#include "tests/common/ArchiveTestFixture.h"
#include "tests/support/TestSupport.h"

namespace {

// Reads TORVIK_KILLS with atoi. An unset, non-numeric, zero or negative value gives 6, so "abc"
// (atoi 0) runs 6 kills and "3" runs 3.
int Kills() {
    const char* text = std::getenv("TORVIK_KILLS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 6;
}

// Tally of one folder's entries, taken after each kill and after the next writer has run.
struct Left {
    int finished = 0;  // MP4 results
    int other = 0;     // anything else: temporaries, placeholders, AVIs
    // Stays true only while every entry's permission bits are exactly 0600.
    bool allPrivate = true;
};

// Uses lstat, so a link is judged itself and not its target. A failed lstat leaves st zeroed,
// which counts as not private and not finished. An entry counts as finished only when its name
// ends in ".mp4" and it has bytes, so an empty reserved ".mp4" counts as other.
Left Look(const std::string& folder) {
    Left left;
    std::vector<platform::DirEntry> entries;
    platform::ListDirectory(folder, entries);
    for (const auto& e : entries) {
        struct stat st {};
        ::lstat(platform::JoinPath(folder, e.name).c_str(), &st);
        if ((st.st_mode & 0777) != 0600)
            left.allPrivate = false;
        if (e.name.ends_with(".mp4") && st.st_size > 0)
            ++left.finished;
        else
            ++left.other;
    }
    return left;
}

// Runs `work` in a child and kills it after a random time up to `maxMs`; the child exits
// by itself when the work ends first.
template <typename Work>
void RunAndKill(std::mt19937& random, int maxMs, Work work) {
    // Flushes every stdio stream before the fork, so the child does not start with a copy of the
    // parent's pending output.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, which skips atexit handlers and stdio flushing, so it never
    // runs the test framework's teardown as a second process.
    if (child == 0) {
        work();
        ::_exit(0);
    }
    // Waits 0 to maxMs inclusive. If the child has already exited, it stays a zombie until
    // waitpid, so its pid cannot be reused and the kill reaches no other process.
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::uniform_int_distribution<int>(0, maxMs)(random)));
    ::kill(child, SIGKILL);
    // Reaping before returning means the folder is looked at only after the child is gone. Its
    // status is ignored, because a kill and a normal exit are both expected.
    int status = 0;
    ::waitpid(child, &status, 0);
}

// Twenty 480 x 480 frames, each one flat grey: 0, 10, … 190.
std::vector<Image8> Cine() {
    std::vector<Image8> frames;
    for (int i = 0; i < 20; ++i)
        frames.emplace_back(480, 480, static_cast<uint8_t>(i * 10));
    return frames;
}

exportfile::VideoExportResult ExportInto(const std::string& folder, const std::string& name,
                                         const std::vector<Image8>& cine) {
    // One time per frame, 100 apart: 0, 100, … 1900.
    std::vector<int64_t> times;
    for (size_t i = 0; i < cine.size(); ++i)
        times.push_back(static_cast<int64_t>(i) * 100);
    const exportfile::VideoPaths paths =
        exportfile::MakeVideoPaths(folder + "/", "0001_20200820123456_", name, 2);
    return exportfile::RunVideoExport(
        paths, times, [&](int i) -> const Image8& { return cine[static_cast<size_t>(i)]; }, {}, 1'000'000);
}

// Returns false when the session cannot open. Otherwise it polls the frame clock every 5 ms until
// it reaches `frames`, then reports success only if the stop gave a result path. The second is
// taken modulo 60 so the stamp stays a valid time, and each kill index below 60 gets its own
// stamp.
bool Record(const std::string& folder, const std::string& name, int second, int frames) {
    recorder::RecordingSession session(recorder::AviSinkFactory(), [](const recorder::WriteFailure&) {});
    const recorder::SessionSetup setup{folder, "0001", name, false, recorder::kQualityLow};
    if (!session.Open(setup, MakeTime(2020, 8, 20, 12, 34, second % 60)).ok)
        return false;
    while (session.FrameClock() < frames)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return !session.Stop(recorder::Mp4Transcoder()).resultPath.empty();
}

}  // namespace

TEST(KilledVideoWriters, TheNextRecordingRemovesWhatKilledRecordingsLeft) {
    testsupport::TempDir dir;
    // A fixed seed makes the kill delays the same on every run.
    std::mt19937 random(7);
    const int kills = Kills();
    int leaving = 0;
    for (int i = 0; i < kills; ++i) {
        // Each recording sweeps what the one killed before it left.
        RunAndKill(random, 700, [&] { Record(dir.path(), platform::Format("k%d", i), i, 4); });
        const Left left = Look(dir.path());
        // Counts the kills after which something other than a finished MP4 was found.
        leaving += left.other > 0;
        EXPECT_TRUE(left.allPrivate) << "patient video is 0600";
    }
    // Snapshot of the finished MP4s before the sweep, so the last check can tell that exactly one
    // was added.
    const Left killed = Look(dir.path());
    ASSERT_TRUE(Record(dir.path(), "next", 59, 2));
    const Left after = Look(dir.path());
    std::printf("recordings: %d kills, %d left files behind, %d files left after the next recording\n", kills,
                leaving, after.other);
    EXPECT_EQ(after.other, 0) << "only finished MP4s stay";
    // The sweep removes temporaries only, never a finished MP4, and the next recording adds
    // exactly one.
    EXPECT_EQ(after.finished, killed.finished + 1);
}

TEST(KilledVideoWriters, TheNextExportRemovesWhatKilledExportsLeft) {
    testsupport::TempDir dir;
    // A different fixed seed, and a shorter window (up to 600 ms), for the export.
    std::mt19937 random(11);
    const std::vector<Image8> cine = Cine();
    const int kills = Kills();
    int leaving = 0;
    for (int i = 0; i < kills; ++i) {
        RunAndKill(random, 600, [&] { ExportInto(dir.path(), platform::Format("k%d", i), cine); });
        const Left left = Look(dir.path());
        leaving += left.other > 0;
        EXPECT_TRUE(left.allPrivate) << "patient video is 0600";
    }
    const Left killed = Look(dir.path());
    // A full export in the parent, not killed, which has to clear what the killed exports left.
    const exportfile::VideoExportResult next = ExportInto(dir.path(), "next", cine);
    ASSERT_EQ(next.status, exportfile::VideoExportStatus::Saved) << next.outcome.message;
    const Left after = Look(dir.path());
    std::printf("exports: %d kills, %d left files behind, %d files left after the next export\n", kills,
                leaving, after.other);
    EXPECT_EQ(after.other, 0) << "only finished MP4s stay";
    EXPECT_EQ(after.finished, killed.finished + 1);
}
