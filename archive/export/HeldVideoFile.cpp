#include "archive/export/HeldVideoFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "archive/export/VideoLeftovers.h"
#include "platform/AtomicFile.h"

namespace exportfile {

namespace {

constexpr int kAttempts = 100;

// A write lock on the whole file owned by the open file description, not by the process: it
// conflicts with any other description's lock, of this process too, and it stays while other
// descriptors of the file close (the transcoder reading the AVI), also where the file system
// forwards locks to a server. 0 or an errno.
int LockWholeFile(int fd, bool wait) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    while (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

// False when a sweep of another viewer removed the file between its creation and the lock.
bool StillNamed(int fd, const std::string& path) {
    struct stat mine {};
    struct stat named {};
    return ::fstat(fd, &mine) == 0 && mine.st_nlink > 0 && ::lstat(path.c_str(), &named) == 0 &&
           mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

}  // namespace

int HeldVideoFile::CreateTemporary(std::string& tmpl) {
    Release();
    const std::unique_lock noSweep = HoldOffSweeps();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string name = tmpl;
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            return -(errno ? errno : EIO);
        // The hold keeps its own descriptor: the writer may close its one before the file is
        // placed. A file system without locks leaves only the claim.
        const int lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (lock < 0) {
            const int err = errno;
            ::close(fd);
            ::unlink(name.c_str());
            return -err;
        }
        LockWholeFile(lock, true);
        if (!StillNamed(lock, name)) {
            ::close(lock);
            ::close(fd);
            continue;
        }
        ClaimVideoFile(name);
        lock_ = lock;
        path_ = name;
        tmpl = name;
        return fd;
    }
    return -EAGAIN;
}

int HeldVideoFile::CreateExclusive(const std::string& path) {
    Release();
    const std::unique_lock noSweep = HoldOffSweeps();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              platform::kPrivateFileMode);
        if (fd < 0)
            return errno ? errno : EIO;
        LockWholeFile(fd, true);
        if (!StillNamed(fd, path)) {
            ::close(fd);  // swept before the lock: the name is free again
            continue;
        }
        ClaimVideoFile(path);
        lock_ = fd;
        path_ = path;
        return 0;
    }
    return EAGAIN;
}

void HeldVideoFile::Release() {
    if (lock_ < 0)
        return;
    ReleaseVideoFile(path_);
    ::close(lock_);
    lock_ = -1;
    path_.clear();
}

bool TryLockForSweep(int fd) {
    return LockWholeFile(fd, false) == 0;
}

}  // namespace exportfile
