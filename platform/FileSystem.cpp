/*
 * POSIX-backed file and path helpers. ReadFile relies on OpenRegularFileToRead for the open, the
 * type check and the size limit, then reads until end of file, coping with a file whose size
 * changes while it is read. ParentFolder, FileNamePart and JoinPath work on the string alone
 * without touching the disk. CreateDirectories recurses through ParentFolder. ListDirectory builds
 * each entry's path with JoinPath and looks it up, while ListNames skips that lookup.
 */
#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <string_view>

namespace platform {

int OpenRegularFileToRead(const std::string& path, size_t maxBytes, size_t& size) {
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st{};
    // fstat on the open descriptor checks the very file that was opened, not whatever the path
    // names a moment later. With maxBytes = SIZE_MAX only the regular-file test can refuse.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uintmax_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return -1;
    }
    size = static_cast<size_t>(st.st_size);
    return fd;
}

bool ReadFile(const std::string& path, std::string& bytes, size_t maxBytes) {
    size_t size = 0;
    const int fd = OpenRegularFileToRead(path, maxBytes, size);
    if (fd < 0) {
        bytes.clear();
        return false;
    }
    const auto fail = [&] {
        ::close(fd);
        bytes.clear();
        return false;
    };
    // Read straight into the string: one kept for files of one size is neither filled nor grown.
    bytes.resize(size);
    size_t got = 0;
    char more[4096];
    // Until the size seen at open is filled, reads go straight into the string. After that they go
    // into `more` and are appended, so a file that grew is still read to its end. For example, a
    // file of 10 bytes at open that grows to 12 gives one read of 10, one of 2 and then 0.
    for (;;) {
        const bool inPlace = got < bytes.size();
        const ssize_t n =
            inPlace ? ::read(fd, bytes.data() + got, bytes.size() - got) : ::read(fd, more, sizeof more);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail();
        }
        if (n == 0)
            break;
        // The total is checked on every read, so growth past maxBytes fails however it arrives.
        if (got + static_cast<size_t>(n) > maxBytes)  // grew while being read
            return fail();
        if (!inPlace)
            bytes.append(more, static_cast<size_t>(n));
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    // A file of 10 bytes at open that shrank to 6 gives 6 then 0; this drops the 4 unfilled bytes.
    bytes.resize(got);  // shrank while being read
    return true;
}

bool PathExists(const std::string& path) {
    struct stat st{};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat st{};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat st{};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool CreateDirectories(const std::string& path, mode_t mode) {
    if (path.empty()) return false;
    if (IsDirectory(path)) return true;
    std::string parent = ParentFolder(path);
    while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
    // ParentFolder("/") is "/" itself, so this comparison ends the recursion at the root. A
    // relative name such as "a" has an empty parent and creates only itself.
    if (!parent.empty() && parent != path && !CreateDirectories(parent, mode)) return false;
    // EEXIST is accepted whether the name is a folder or not; the IsDirectory below decides.
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST) return false;
    return IsDirectory(path);
}

std::string ParentFolder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    // "/x" gives "/" rather than an empty string, so the root stays a path.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string FileNamePart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    std::string out = folder;
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    size_t start = 0;
    while (start < name.size() && name[start] == '/') ++start;
    // The root keeps its single slash, so "/" and "/x" join to "/x" while "a/" and "b" join to
    // "a/b".
    if (out != "/") out += '/';
    return out + name.substr(start);
}

bool ListDirectory(const std::string& folder, std::vector<DirEntry>& entries) {
    entries.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        DirEntry entry;
        entry.name = name;
        struct stat st{};
        const std::string full = JoinPath(folder, name);
        // lstat reports a link as a link rather than as its target. When lstat fails, both flags
        // stay false.
        if (::lstat(full.c_str(), &st) == 0) {
            entry.isSymlink = S_ISLNK(st.st_mode);
            entry.isDirectory = S_ISDIR(st.st_mode);
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    // readdir gives no order, so the sort makes the listing repeatable.
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return true;
}

bool ListNames(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    while (const dirent* e = ::readdir(dir)) {
        // A string_view is used so that "." and ".." are never copied.
        const std::string_view name = e->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    return true;
}

}  // namespace platform
