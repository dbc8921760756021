// Reads the frame records of a stored cine's sidecars in order on a thread of its own, ahead
// of the load that takes them, so that the load's thread decodes pictures meanwhile instead of
// reading and parsing small files between them. Without a thread (none could be started) each
// record is read when taken.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "imaging/FrameRecord.h"

namespace archive {

class RecordReadAhead {
public:
    explicit RecordReadAhead(std::vector<std::string> sidecars);
    ~RecordReadAhead();  // stops the reading and waits for its thread
    RecordReadAhead(const RecordReadAhead&) = delete;
    RecordReadAhead& operator=(const RecordReadAhead&) = delete;

    // The next sidecar's record in the order given; nothing when it did not read or every
    // sidecar was taken.
    std::optional<FrameRecord> Next();

private:
    void Run();

    const std::vector<std::string> sidecars_;
    std::vector<std::optional<FrameRecord>> records_;
    size_t taken_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    size_t ready_ = 0;  // records the thread has read
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace archive
