#include "platform/FileReadAhead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "tests/support/TestSupport.h"

namespace {

using platform::FileReadAhead;

// More files than buffers, of different sizes, with files that cannot be read among them:
// each is handed out in its place, whole, and those that do not read as nothing.
TEST(FileReadAhead, HandsOutEveryFileInOrderThroughFewBuffers) {
    testsupport::TempDir dir;
    const size_t limit = 200000;
    std::vector<std::string> paths;
    std::vector<std::string> contents;
    for (int i = 0; i < 9; ++i) {
        paths.push_back(dir / std::to_string(i));
        contents.emplace_back(static_cast<size_t>(i % 3 + 1) * 70000 - 1, static_cast<char>('a' + i));
        testsupport::WriteAll(paths.back(), contents.back());
    }
    paths[4] = dir / "missing";
    paths[6] = dir.path();  // a folder
    FileReadAhead reader(paths, paths, limit, 2);
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string* bytes = reader.Next();
        const bool unreadable = i == 4 || i == 6 || contents[i].size() > limit;  // 2, 5 and 8: too large
        if (unreadable) {
            EXPECT_EQ(bytes, nullptr) << i;
            continue;
        }
        ASSERT_NE(bytes, nullptr) << i;
        EXPECT_EQ(*bytes, contents[i]) << i;
    }
    EXPECT_EQ(reader.Next(), nullptr);
}

// A load that stops early (a message box, an exception) ends the reading at once, though the
// reader waits for a free buffer.
TEST(FileReadAhead, EndsWithFilesNotTaken) {
    testsupport::TempDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 20; ++i) {
        paths.push_back(dir / std::to_string(i));
        testsupport::WriteAll(paths.back(), std::string(1000, 'x'));
    }
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::thread([paths, ended] {
        {
            FileReadAhead reader(paths, {}, 1 << 20, 2);
            reader.Next();
        }
        *ended = true;
    }).detach();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return ended->load(); }, "the reader to end"));
}

}  // namespace
