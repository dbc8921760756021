// CPU time of this process and of each of its threads, and its resident memory, read from
// /proc: what the live runs report as shares of one core over a span of wall time.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

namespace benchcpu {

// CPU ticks (user + system) of one /proc stat file.
inline long long CpuTicks(const std::string& statPath) {
    std::ifstream in(statPath);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');  // the name may hold spaces and brackets
    if (close == std::string::npos)
        return 0;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14)
            utime = std::stoll(field);
        if (i == 15)
            stime = std::stoll(field);
    }
    return utime + stime;
}

inline long long ProcessTicks() {
    return CpuTicks("/proc/self/stat");
}

struct ThreadSample {
    std::string name;
    long long ticks = 0;
};

// Every thread of the process by id, with its name.
inline std::map<int, ThreadSample> ThreadTicks() {
    std::map<int, ThreadSample> threads;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.')
                continue;
            const std::string task = std::string("/proc/self/task/") + e->d_name;
            ThreadSample sample;
            sample.ticks = CpuTicks(task + "/stat");
            std::ifstream(task + "/comm") >> sample.name;
            threads[std::atoi(e->d_name)] = sample;
        }
        closedir(dir);
    }
    return threads;
}

// Ticks as a percentage of one core over `seconds` of wall time.
inline double SharePercent(long long ticks, double seconds) {
    return seconds > 0
               ? 100.0 * static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds
               : 0.0;
}

inline long ResidentKiB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

}  // namespace benchcpu
