// A writer's hold on a video temporary or a recording's placeholder that it created: claimed
// against this process's sweeps and write-locked against the sweeps of every other viewer,
// also one that runs under another lock folder or on another machine sharing the folder.
// Held from creation until the file is final (renamed or linked into place) or removed; a
// sweep skips whatever it cannot lock.
#pragma once

#include <string>

namespace exportfile {

class HeldVideoFile {
public:
    HeldVideoFile() = default;
    ~HeldVideoFile() { Release(); }
    HeldVideoFile(const HeldVideoFile&) = delete;
    HeldVideoFile& operator=(const HeldVideoFile&) = delete;

    // Creates a file from the mkstemp template `tmpl` (".XXXXXX" at its end), 0600, and holds
    // it; `tmpl` then holds its name. The open read-write descriptor (the caller's to close:
    // the hold keeps its own), or a negative errno.
    int CreateTemporary(std::string& tmpl);
    // Creates `path` empty and exclusively, 0600, and holds it. 0, or an errno (EEXIST when a
    // file of that name exists).
    int CreateExclusive(const std::string& path);
    // Gives the file up: call it once the file is in place or removed, never before.
    void Release();

    bool held() const { return lock_ >= 0; }
    const std::string& path() const { return path_; }

private:
    int lock_ = -1;
    std::string path_;
};

// Takes a sweep's lock on the file open at `fd`: false while a writer holds it (or the lock
// cannot be taken at all). Closing `fd` gives the lock up.
bool TryLockForSweep(int fd);

}  // namespace exportfile
