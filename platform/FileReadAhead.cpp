#include "platform/FileReadAhead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <system_error>

#include "platform/FileSystem.h"

namespace platform {

namespace {
// Far more than an archive picture or sidecar: a huge file is not pulled into the cache ahead
// of the read that refuses it.
constexpr off_t kHintBytes = 1 << 20;
}  // namespace

void HintFilesWillBeRead(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
            ::posix_fadvise(fd, 0, std::min(st.st_size, kHintBytes), POSIX_FADV_WILLNEED);
        ::close(fd);
    }
}

FileReadAhead::FileReadAhead(std::vector<std::string> read, std::vector<std::string> hint, size_t maxBytes,
                             size_t depth)
    : read_(std::move(read)),
      hint_(std::move(hint)),
      maxBytes_(maxBytes),
      slots_(std::max<size_t>(depth, 1)) {
    if (read_.empty() && hint_.empty())
        return;
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        HintFilesWillBeRead(hint_);  // no thread: Next reads each file itself
    }
}

FileReadAhead::~FileReadAhead() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

bool FileReadAhead::ReadInto(size_t file, Slot& slot) const {
    try {
        return ReadFile(read_[file], slot.bytes, maxBytes_);
    } catch (const std::exception&) {  // no memory for the file
        slot.bytes = std::string();
        return false;
    }
}

void FileReadAhead::Run() {
    HintFilesWillBeRead(hint_);
    for (size_t file = 0; file < read_.size(); ++file) {
        Slot& slot = slots_[file % slots_.size()];
        {
            std::unique_lock lock(mutex_);
            // The slot is free once the taker has moved past the file it held.
            changed_.wait(lock, [&] { return stop_ || !slot.filled; });
            if (stop_)
                return;
        }
        // The slot is this thread's alone until it is marked filled.
        const bool ok = ReadInto(file, slot);
        {
            std::lock_guard lock(mutex_);
            slot.ok = ok;
            slot.filled = true;
        }
        changed_.notify_all();
    }
}

const std::string* FileReadAhead::Next() {
    if (taken_ > 0) {
        // The file handed out before is done with: its slot may take the next file.
        Slot& previous = slots_[(taken_ - 1) % slots_.size()];
        {
            std::lock_guard lock(mutex_);
            previous.filled = false;
        }
        changed_.notify_all();
    }
    if (taken_ >= read_.size())
        return nullptr;
    const size_t file = taken_++;
    Slot& slot = slots_[file % slots_.size()];
    if (!thread_.joinable()) {
        slot.ok = ReadInto(file, slot);
        return slot.ok ? &slot.bytes : nullptr;
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return slot.filled; });
    return slot.ok ? &slot.bytes : nullptr;
}

}  // namespace platform
