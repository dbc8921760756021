// Asks the kernel ahead for files that will be read soon, so that a cold disk works on many
// together rather than on one after the other.
#pragma once

#include <string>
#include <thread>
#include <vector>

namespace platform {

// Asks the kernel to read each regular file of the list (at most 1 MiB of each) without
// waiting for it.
void HintFilesWillBeRead(const std::vector<std::string>& paths);

// The same on a thread of its own, so that the caller reads the first files meanwhile; waits
// for the thread when it goes. Without a thread (none could be started) it asks at once.
class FileHintsAhead {
public:
    explicit FileHintsAhead(std::vector<std::string> paths);
    ~FileHintsAhead();
    FileHintsAhead(const FileHintsAhead&) = delete;
    FileHintsAhead& operator=(const FileHintsAhead&) = delete;

private:
    const std::vector<std::string> paths_;
    std::thread thread_;
};

}  // namespace platform
