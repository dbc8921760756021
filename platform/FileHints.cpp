#include "platform/FileHints.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace platform {

namespace {
// Far more than an archive picture or sidecar: a huge file is not pulled into the cache ahead
// of the read that refuses it.
constexpr off_t kHintBytes = 1 << 20;
}  // namespace

void HintFilesWillBeRead(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        // Non-blocking: opening a FIFO for reading would otherwise wait for a writer for ever.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
            ::posix_fadvise(fd, 0, std::min(st.st_size, kHintBytes), POSIX_FADV_WILLNEED);
        ::close(fd);
    }
}

FileHintsAhead::FileHintsAhead(std::vector<std::string> paths) : paths_(std::move(paths)) {
    if (paths_.empty())
        return;
    try {
        thread_ = std::thread([this] { HintFilesWillBeRead(paths_); });
    } catch (const std::system_error&) {
        HintFilesWillBeRead(paths_);
    }
}

FileHintsAhead::~FileHintsAhead() {
    if (thread_.joinable())
        thread_.join();
}

}  // namespace platform
