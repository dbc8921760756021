#include "platform/FileHints.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <system_error>

#include "platform/FileSystem.h"

namespace platform {

namespace {
// Far more than an archive picture or sidecar: a huge file is not pulled into the cache ahead
// of the read that refuses it.
constexpr size_t kHintBytes = size_t{1} << 20;
}  // namespace

void HintFilesWillBeRead(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        size_t size = 0;
        const int fd = OpenRegularFileToRead(path, SIZE_MAX, size);
        if (fd < 0)
            continue;
        if (size > 0)
            ::posix_fadvise(fd, 0, static_cast<off_t>(std::min(size, kHintBytes)), POSIX_FADV_WILLNEED);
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
