#include "platform/FileHints.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <thread>

#include "tests/support/TestSupport.h"

namespace {

// The hints of a cine folder that holds what no cine should (a pipe, a folder, a file gone
// since the listing) end all the same: nothing waits for a writer that never comes.
TEST(FileHintsAhead, EndsWhateverTheListHolds) {
    testsupport::TempDir dir;
    testsupport::WriteAll(dir / "001.bmp", std::string(3000, 'x'));
    ASSERT_EQ(::mkfifo((dir / "002.bmp").c_str(), 0600), 0);
    const std::vector<std::string> paths = {dir / "001.bmp", dir / "002.bmp", dir.path(), dir / "003.bmp"};
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::thread([paths, ended] {
        { platform::FileHintsAhead hints(paths); }
        platform::HintFilesWillBeRead(paths);
        *ended = true;
    }).detach();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return ended->load(); }, "the hints to end"));
}

}  // namespace
