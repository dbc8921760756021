// The frame notice, its steps interleaved one by one: frames committed by the image thread,
// and each posted notice freeing itself, reading the newest frame and delivering it on the UI
// thread. No frame is given twice and the newest is always given; then the same with threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "imaging/FrameNotice.h"

namespace {

// One notice and the UI queue it is posted to. The UI thread runs the posted notices one at a
// time, in order: each step moves the front notice on.
class Stepper {
public:
    void Commit(int slot) {
        committed.push_back(slot);
        if (notice_.Commit(slot))
            ++posted_;
    }
    // The steps of the front notice; false when no notice waits or its step is not next.
    bool Free() {
        if (posted_ == 0 || stage_ != Stage::Free)
            return false;
        freed_ = notice_.Free();
        stage_ = Stage::Read;
        return true;
    }
    bool Read() {
        if (stage_ != Stage::Read)
            return false;
        read_ = notice_.ReadNewest(*freed_);
        stage_ = Stage::Deliver;
        return true;
    }
    bool Deliver() {
        if (stage_ != Stage::Deliver)
            return false;
        if (const std::optional<int> slot = notice_.Deliver(read_))
            delivered.push_back(*slot);
        --posted_;
        stage_ = Stage::Free;
        return true;
    }
    bool Idle() const { return posted_ == 0; }

    std::vector<int> committed;
    std::vector<int> delivered;

private:
    enum class Stage { Free, Read, Deliver };
    CFrameNotice notice_;
    int posted_ = 0;
    Stage stage_ = Stage::Free;
    std::optional<CFrameNotice::Freed> freed_;
    CFrameNotice::Frame read_ = 0;
};

// Frames are numbered by their slot in these tests: each given once means strictly increasing.
bool InOrderOnce(const std::vector<int>& delivered) {
    return std::adjacent_find(delivered.begin(), delivered.end(), [](int a, int b) { return b <= a; }) ==
           delivered.end();
}

// Runs a script: "C<slot>" commits a frame, F, R and D are the front notice's steps.
::testing::AssertionResult Play(Stepper& s, const std::string& script) {
    std::istringstream in(script);
    std::string step;
    while (in >> step) {
        bool ok = true;
        switch (step[0]) {
            case 'C':
                s.Commit(std::stoi(step.substr(1)));
                break;
            case 'F':
                ok = s.Free();
                break;
            case 'R':
                ok = s.Read();
                break;
            case 'D':
                ok = s.Deliver();
                break;
            default:
                ok = false;
        }
        if (!ok)
            return ::testing::AssertionFailure() << "step " << step << " cannot run here";
    }
    return ::testing::AssertionSuccess();
}

TEST(FrameNotice, StepsInterleavedGiveEachFrameAtMostOnceAndTheNewestAlways) {
    const struct {
        const char* what;
        const char* script;
        std::vector<int> delivered;
    } cases[] = {
        {"one frame", "C1 F R D", {1}},
        {"frames while a notice waits go with it", "C1 C2 C3 F R D", {3}},
        {"a frame between the free and the read is given once", "C1 F C2 R D F R D", {2}},
        {"a frame between the read and the delivery has its own notice", "C1 F R C2 D F R D", {1, 2}},
        {"a frame after the delivery", "C1 F R D C2 F R D", {1, 2}},
        // The ring wraps, or a new cine starts at slot 0 again.
        {"the same slot again is a new frame", "C0 F R D C0 F R D", {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Stepper s;
        ASSERT_TRUE(Play(s, c.script));
        EXPECT_TRUE(s.Idle());
        EXPECT_EQ(s.delivered, c.delivered);
    }
}

// Every order of four frames against the notices they post: at the end the last frame given is
// the newest, and a frame is given at most once.
TEST(FrameNotice, EveryInterleavingOfFourFramesEndsOnTheNewestWithoutRepeats) {
    constexpr int kFrames = 4;
    int schedules = 0;
    // A schedule: 'P' commits the next frame, 'U' runs the next notice step.
    std::function<void(std::string)> explore = [&](std::string schedule) {
        Stepper s;
        int next = 1;
        for (char c : schedule) {
            if (c == 'P') {
                s.Commit(next++);
            } else {
                ASSERT_TRUE(s.Free() || s.Read() || s.Deliver());
            }
        }
        const bool framesLeft = next <= kFrames;
        const bool noticeWaits = !s.Idle();
        if (!framesLeft && !noticeWaits) {
            ++schedules;
            SCOPED_TRACE(schedule);
            ASSERT_FALSE(s.delivered.empty());
            EXPECT_EQ(s.delivered.back(), kFrames) << "the newest frame was not given";
            EXPECT_TRUE(InOrderOnce(s.delivered))
                << "a frame given twice or out of order: " << ::testing::PrintToString(s.delivered);
            return;
        }
        if (framesLeft)
            explore(schedule + 'P');
        if (noticeWaits)
            explore(schedule + 'U');
    };
    explore("");
    EXPECT_GT(schedules, 10) << "the schedules were not explored";
}

// The image thread and the UI thread for real: a posted notice waits in a queue that a second
// thread runs. However the two meet, no frame is given twice or out of order, and once both
// have finished the newest frame has been given.
TEST(FrameNotice, TwoThreadsGiveFramesInOrderAndEndOnTheNewest) {
    constexpr int kFrames = 20000;
    CFrameNotice notice;
    std::mutex queueMutex;
    std::deque<int> queue;  // posted notices, by the frame that posted them
    std::atomic<bool> producing{true};
    std::vector<int> delivered;

    std::thread ui([&] {
        for (;;) {
            bool have = false;
            {
                std::lock_guard lock(queueMutex);
                if (!queue.empty()) {
                    queue.pop_front();
                    have = true;
                }
            }
            if (have) {
                if (const std::optional<int> slot = notice.Run())
                    delivered.push_back(*slot);
                continue;
            }
            if (!producing.load()) {
                std::lock_guard lock(queueMutex);
                if (queue.empty())
                    return;
                continue;
            }
            std::this_thread::yield();
        }
    });
    for (int slot = 1; slot <= kFrames; ++slot) {
        if (notice.Commit(slot)) {
            std::lock_guard lock(queueMutex);
            queue.push_back(slot);
        }
    }
    producing = false;
    ui.join();

    ASSERT_FALSE(delivered.empty());
    EXPECT_EQ(delivered.back(), kFrames);
    EXPECT_EQ(std::adjacent_find(delivered.begin(), delivered.end(), [](int a, int b) { return b <= a; }),
              delivered.end())
        << "a frame given twice or out of order";
}

}  // namespace
