/*
 * Implements a write-only AVIO target over a held temporary file. Open checks the target against
 * the mode, creates the temporary and a context whose WritePacket and Seek callbacks track a
 * position and the largest size reached. Close flushes and syncs the file, and Place renames it
 * over the target or places it exclusively. Discard clears whatever state is left; it runs from
 * the destructor, from Open, on a failed Commit and after every Place, so an object can be opened
 * again.
 */
#include "archive/export/ExclusiveAvioFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"

namespace exportfile {

namespace {
constexpr int kBufferSize = 1 << 16;
}

ExclusiveAvioFile::~ExclusiveAvioFile() {
    Discard();
}

// lstat does not follow links, so a symlink at the target is not a regular file and is refused by
// both replace modes.
int ExclusiveAvioFile::Open(const std::string& target, TargetMode mode) {
    Discard();
    target_ = target;
    mode_ = mode;
    struct stat st {};
    const bool exists = ::lstat(target.c_str(), &st) == 0;
    if (mode == TargetMode::ReplaceReserved) {
        // Only the empty placeholder of a reserved name may be replaced, never a recording.
        if (!exists || !S_ISREG(st.st_mode) || st.st_size != 0)
            return AVERROR(EEXIST);
    } else if (mode == TargetMode::ReplaceLeftover) {
        if (exists && !S_ISREG(st.st_mode))
            return AVERROR(EEXIST);
    } else if (platform::PathExists(target)) {
        return AVERROR(EEXIST);
    }
    // The template's XXXXXX is filled in with the created name, and a failure comes back as a
    // negative errno.
    std::string tmpl = target + ".tmp.XXXXXX";
    const int fd = hold_.CreateTemporary(tmpl);
    if (fd < 0)
        return AVERROR(-fd);
    fd_ = fd;
    temp_ = tmpl;
    ::fchmod(fd_, platform::kPrivateFileMode);
    // When av_malloc fails, avio_ stays null, av_free gets null, and Discard removes the temporary
    // just created.
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (buffer)
        avio_ = avio_alloc_context(buffer, kBufferSize, 1, this, nullptr, &WritePacket, &Seek);
    if (!avio_) {
        av_free(buffer);
        Discard();
        return AVERROR(ENOMEM);
    }
    return 0;
}

// Writes go to pos_ with pwrite, so Seek only has to move pos_. The loop retries short writes and
// EINTR. Example: pos_ 100 and size 50 write bytes 100 to 149, leave pos_ at 150, and raise size_
// to 150 if it was smaller.
int ExclusiveAvioFile::WritePacket(void* opaque, uint8_t* buf, int size) {
    auto* self = static_cast<ExclusiveAvioFile*>(opaque);
    if (platform::IsWriteFaultInjected(self->target_))
        return AVERROR(ENOSPC);
    int done = 0;
    while (done < size) {
        const ssize_t n =
            ::pwrite(self->fd_, buf + done, static_cast<size_t>(size - done), self->pos_ + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return AVERROR(errno);
        }
        done += static_cast<int>(n);
    }
    self->pos_ += size;
    if (self->pos_ > self->size_)
        self->size_ = self->pos_;
    return size;
}

// The AVSEEK_FORCE bit is masked off. AVSEEK_SIZE reports size_ without moving, and no seek
// touches the file itself.
int64_t ExclusiveAvioFile::Seek(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<ExclusiveAvioFile*>(opaque);
    switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return self->size_;
        case SEEK_SET:
            self->pos_ = offset;
            break;
        case SEEK_CUR:
            self->pos_ += offset;
            break;
        case SEEK_END:
            self->pos_ = self->size_ + offset;
            break;
        default:
            return AVERROR(EINVAL);
    }
    return self->pos_;
}

void ExclusiveAvioFile::CloseContext() {
    if (avio_) {
        av_freep(&avio_->buffer);
        avio_context_free(&avio_);
    }
}

int ExclusiveAvioFile::Commit() {
    const int rc = Close();
    if (rc < 0) {
        Discard();
        return rc;
    }
    return Place();
}

// avio_->error carries a write failure from WritePacket, and fsync runs only when there was none.
// closed_ is set only on success, so Place refuses a file whose writing failed.
int ExclusiveAvioFile::Close() {
    if (fd_ < 0 || !avio_)
        return AVERROR(EINVAL);
    avio_flush(avio_);
    int rc = avio_->error;
    if (rc >= 0 && ::fsync(fd_) != 0)
        rc = AVERROR(errno);
    CloseContext();
    ::close(fd_);
    fd_ = -1;
    closed_ = rc >= 0;
    return rc < 0 ? rc : 0;
}

// ReplaceLeftover with nothing at the target takes the exclusive path. ReplaceReserved checks
// again that the placeholder is still an empty regular file before renaming over it.
int ExclusiveAvioFile::Place() {
    if (!closed_ || temp_.empty())
        return AVERROR(EINVAL);
    int rc = 0;
    struct stat st {};
    const bool replacing = mode_ == TargetMode::ReplaceReserved ||
                           (mode_ == TargetMode::ReplaceLeftover && ::lstat(target_.c_str(), &st) == 0);
    if (replacing) {
        if (mode_ == TargetMode::ReplaceReserved &&
            (::lstat(target_.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0))
            rc = AVERROR(EEXIST);  // the placeholder is not what it was
        else if (::rename(temp_.c_str(), target_.c_str()) != 0)
            rc = AVERROR(errno);
        else
            ForgetTemporary();  // renamed into place: nothing left to remove
    } else {
        // The same steps as every record that must not replace a file, so a file system
        // without hard links still gets the video.
        const int err = platform::PlaceFileExclusive(temp_, target_, platform::kPrivateFileMode);
        ForgetTemporary();  // gone either way
        if (err != 0)
            rc = AVERROR(err);
    }
    // After a successful placement temp_ is already empty, so this only resets the counters. After
    // a failed rename the temporary is still there and is unlinked here.
    Discard();
    return rc;
}

void ExclusiveAvioFile::ForgetTemporary() {
    hold_.Release();
    temp_.clear();
}

void ExclusiveAvioFile::Discard() {
    CloseContext();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        ForgetTemporary();
    }
    closed_ = false;
    pos_ = size_ = 0;
}

// An empty folder means the current directory, and the count is clamped to INT64_MAX so it fits
// the signed result.
int64_t FreeBytesIn(const std::string& folder) {
    uint64_t bytes = 0;
    if (!platform::FreeDiskBytes(folder.empty() ? "." : folder, bytes))
        return -1;
    return static_cast<int64_t>(std::min<uint64_t>(bytes, INT64_MAX));
}

}  // namespace exportfile
