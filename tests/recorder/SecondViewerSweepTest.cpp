// Two viewers writing into one folder, as when the second does not meet the first one's
// single-instance lock (another runtime folder, or another machine sharing the home folder):
// the second one's sweep of leftovers never takes a file the first one's recording still
// holds, neither while it records nor while it transcodes, and the first one's clip arrives.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "archive/export/VideoLeftovers.h"
#include "archive/recorder/AviFrameSink.h"
#include "archive/recorder/RecordingSession.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "tests/common/ArchiveTestFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::SortedNames;

// One byte over a pipe each way: the first viewer says where it is, the second lets it go on.
struct Channel {
    int toParent[2] = {-1, -1};
    int toChild[2] = {-1, -1};

    void Say(char c) const { (void)!::write(toParent[1], &c, 1); }
    bool WaitForGo() const {
        char c = 0;
        return ::read(toChild[0], &c, 1) == 1;
    }
    void Go() const { (void)!::write(toChild[1], "g", 1); }
    // What the child said, or 0 when it said nothing within the deadline (or ended).
    char Hear() const {
        pollfd p{toParent[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(testsupport::kPatience.count())) != 1)
            return 0;
        char c = 0;
        return ::read(toParent[0], &c, 1) == 1 ? c : 0;
    }
};

// The first viewer: records until told to stop, then transcodes, pausing at the MP4's first
// write until told to go on. Exit status 0 when its clip is in place.
int FirstViewer(const std::string& folder, const Channel& channel) {
    recorder::RecordingSession session(recorder::AviSinkFactory(), [](const recorder::WriteFailure&) {});
    const recorder::SessionSetup setup{folder, "0001", "first", false, recorder::kQualityLow};
    if (!session.Open(setup, MakeTime(2020, 8, 20, 12, 34, 56)).ok)
        return 2;
    const auto deadline = std::chrono::steady_clock::now() + testsupport::kPatience;
    while (session.FrameClock() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    channel.Say('R');  // recording
    if (!channel.WaitForGo())
        return 3;
    bool paused = false;
    platform::SetWriteFaultHook([&](const std::string& target) {
        if (!paused && target.ends_with(".mp4")) {
            paused = true;
            channel.Say('T');  // transcoding
            channel.WaitForGo();
        }
        return false;
    });
    const recorder::FinishOutcome done = session.Stop(recorder::Mp4Transcoder());
    return done.problem == recorder::FinishProblem::None && done.resultPath.ends_with("_first.mp4") &&
                   platform::PathExists(done.resultPath)
               ? 0
               : 4;
}

}  // namespace

TEST(SecondViewerSweep, LeavesTheFilesOfARecordingAnotherViewerIsWritingAndTranscoding) {
    testsupport::TempDir dir;
    Channel channel;
    ASSERT_EQ(::pipe(channel.toParent), 0);
    ASSERT_EQ(::pipe(channel.toChild), 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(FirstViewer(dir.path(), channel));
    ::close(channel.toParent[1]);
    ::close(channel.toChild[0]);

    // What a killed writer left: no viewer holds it, so the sweep takes it.
    const std::string debris = dir / "0001_20200820_120000_killed_temp.avi";
    for (const char phase : {'R', 'T'}) {
        SCOPED_TRACE(phase == 'R' ? "while the other viewer records" : "while it transcodes");
        const char heard = channel.Hear();
        if (heard != phase) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            FAIL() << "the other viewer did not reach that point (heard '" << heard << "')";
        }
        const std::vector<std::string> held = SortedNames(dir.path());
        EXPECT_GE(held.size(), phase == 'R' ? 2u : 3u) << "placeholder, AVI and (transcoding) MP4";
        testsupport::WriteAll(debris, "");
        EXPECT_EQ(exportfile::SweepVideoLeftovers(dir.path()), 1);
        EXPECT_EQ(SortedNames(dir.path()), held) << "the sweep took a file the other viewer holds";
        channel.Go();
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other viewer's clip did not arrive";
    EXPECT_EQ(SortedNames(dir.path()), std::vector<std::string>{"0001_20200820_123456_first.mp4"});
}
