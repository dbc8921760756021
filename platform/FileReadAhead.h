// Reads a list of files in order on a thread of its own, a few files ahead of the one who
// takes them, so the disk and the kernel's copying go on while the taker works on the file
// before. The kernel is first asked to read every file of a hint list (a folder's files read
// from a cold cache together rather than one after the other). Each file is read into one of
// a few buffers kept for the whole list. Without a thread (none could be started) the files
// are read when taken.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class FileReadAhead {
public:
    // `read`: the files handed out by Next, in this order, each read as ReadFile does with
    // `maxBytes`. `hint`: files the kernel is asked to read ahead (at most 1 MiB of each).
    FileReadAhead(std::vector<std::string> read, std::vector<std::string> hint, size_t maxBytes,
                  size_t depth = 4);
    ~FileReadAhead();  // stops the reading and waits for its thread
    FileReadAhead(const FileReadAhead&) = delete;
    FileReadAhead& operator=(const FileReadAhead&) = delete;

    // The next file's bytes; null when it could not be read or every file was taken. The
    // bytes stay valid until the next call.
    const std::string* Next();

private:
    struct Slot {
        std::string bytes;
        bool ok = false;
        bool filled = false;
    };

    void Run();
    bool ReadInto(size_t file, Slot& slot) const;

    const std::vector<std::string> read_;
    const std::vector<std::string> hint_;
    const size_t maxBytes_;
    std::vector<Slot> slots_;
    size_t taken_ = 0;  // files handed out by Next

    std::mutex mutex_;
    std::condition_variable changed_;
    bool stop_ = false;
    std::thread thread_;
};

// Asks the kernel to read each regular file of the list (at most 1 MiB of each) without
// waiting for it.
void HintFilesWillBeRead(const std::vector<std::string>& paths);

}  // namespace platform
