/*
 * Reads sidecar records in order on a background thread while Next hands them out one by one,
 * waiting until the thread has published the one it needs. The mutex guards ready_ and stop_. An
 * entry of records_ is written only by the thread and read only after ready_ has passed it. If no
 * thread starts, Next reads each record itself on the caller's thread.
 */
#include "archive/RecordReadAhead.h"

#include <system_error>

#include "archive/StoreItemList.h"

namespace archive {

namespace {
std::optional<FrameRecord> ReadRecord(const std::string& sidecar) {
    FrameRecord record;
    if (!ReadStoreInfo(sidecar, record))
        return std::nullopt;
    return record;
}
}  // namespace

RecordReadAhead::RecordReadAhead(std::vector<std::string> sidecars)
    : sidecars_(std::move(sidecars)), records_(sidecars_.size()) {
    if (sidecars_.empty())
        return;
    try {
        // The thread is started in the body, after every member is initialized, because Run reads
        // sidecars_ and records_ at once.
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // No thread: Next reads each record itself.
    }
}

// stop_ makes Run return before its next sidecar; a read already under way finishes before join
// returns.
RecordReadAhead::~RecordReadAhead() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    if (thread_.joinable())
        thread_.join();
}

void RecordReadAhead::Run() {
    for (size_t i = 0; i < sidecars_.size(); ++i) {
        {
            std::lock_guard lock(mutex_);
            if (stop_)
                return;
        }
        // The entry is this thread's alone until ready_ passes it.
        records_[i] = ReadRecord(sidecars_[i]);
        {
            std::lock_guard lock(mutex_);
            ready_ = i + 1;
        }
        changed_.notify_all();
    }
}

std::optional<FrameRecord> RecordReadAhead::Next() {
    if (taken_ >= sidecars_.size())
        return std::nullopt;
    const size_t i = taken_++;
    // No joinable thread means the start failed: an empty list has already returned above.
    if (!thread_.joinable())
        return ReadRecord(sidecars_[i]);
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return ready_ > i; });
    return records_[i];
}

}  // namespace archive
