// The archive's speed targets: the cine store from the frozen cine to the renamed folder on
// the local disk (512 frames, three depth changes, the final flush included; target under
// 2 s), its compose and write cost per frame, the list of a patient with 1,000 items (700
// stills, 300 cines; under 1 s, no picture decoded), the open of a 512-frame cine for
// review (a re-open under 0.3 s, and the first open of a process from a cold cache within
// 1.15 x the floor of reading the same files into kept memory, measured beside it, by the
// median of the pairs), and a still store beside 10 to 10,000 items (the window is frozen
// meanwhile). The data root is a temporary folder on the local disk.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "archive/CineFolderLoader.h"
#include "archive/CineStore.h"
#include "archive/StillStore.h"
#include "archive/StoreItemList.h"
#include "archive/ThumbnailCache.h"
#include "common/AppFolders.h"
#include "common/ArchiveNames.h"
#include "common/SupportUtil.h"
#include "common/User.h"
#include "imaging/CineRing.h"
#include "platform/BmpCodec.h"
#include "platform/Clock.h"
#include "platform/FileHints.h"
#include "platform/FileSystem.h"
#include "platform/StringUtil.h"
#ifdef TORVIK_HAVE_APP
#include "app/core/CstmPictureCtrl.h"
#endif

namespace {

// A private data root and a wall clock that moves one second per store.
class BenchArchive : public platform::IClock {
public:
    BenchArchive() {
        std::string tmpl = "/tmp/torvik-bench-XXXXXX";
        root_ = ::mkdtemp(tmpl.data());
        ::setenv("ProgramData", root_.c_str(), 1);
        ResetAppFoldersForTesting();
        platform::SetClock(this);
        CUser user;
        user.m_strId = "0001";
        user.m_strName = "Bench";
        user.Save();
    }
    ~BenchArchive() override {
        platform::SetClock(nullptr);
        DeleteFolderRecursive(root_);
    }
    int64_t UtcMicros() override { return utc_; }
    int64_t MonotonicMicros() override { return utc_; }
    void NextSecond() { utc_ += 1'000'000; }
    std::string Folder() const { return GetDataFolder() + "0001"; }

private:
    std::string root_;
    int64_t utc_ = 1'700'000'000'000'000;
};

// Speckle-like frames and records 50 ms apart; the depth changes three times.
class BenchCine : public archive::ICineSource {
public:
    BenchCine() {
        uint32_t seed = 12345;
        frames_.resize(kCineFrames);
        for (Image8& f : frames_) {
            f.Resize(480, 480);
            for (size_t i = 0; i < f.size(); ++i) {
                seed = seed * 1664525u + 1013904223u;
                f.data()[i] = static_cast<uint8_t>(seed >> 24);
            }
        }
    }
    int FrameCount() const override { return kCineFrames; }
    int NewestIndex() const override { return 200; }
    bool GetFrame(int slot, Image8& out) const override {
        out = frames_[static_cast<size_t>(slot)];
        return true;
    }
    std::optional<FrameRecord> GetRecord(int slot) const override {
        FrameRecord r;
        const int ms = slot * 50;
        r.time = {2023,
                  11,
                  2,
                  14,
                  10,
                  static_cast<uint16_t>(ms / 60000),
                  static_cast<uint16_t>(ms / 1000 % 60),
                  static_cast<uint16_t>(ms % 1000)};
        r.depth = slot < 128 ? 60 : slot < 256 ? 100 : slot < 384 ? 150 : 225;
        r.focus = 40;
        r.gain = 50;
        r.contrast = 50;
        r.gamma = 1.0;
        return r;
    }

private:
    std::vector<Image8> frames_;
};

archive::OverlayPainter MakePainter() {
#ifdef TORVIK_HAVE_APP
    auto view = std::make_shared<CCstmPictureCtrl>();
    view->SetBodyPicture(1, Image32(302, 271, GreyPixel(40)));
    view->SetProbeMarker(Image32(64, 64, MakePixel(0, 200, 255)));
    return [view](Image32& layer, int depth, int focus) {
        view->DrawDepthScale(layer, focus, 470.0 / depth);
        view->DrawBodyMark(layer);
    };
#else
    return [](Image32& layer, int depth, int) {
        for (int y = 10; y < 470; y += 47)
            for (int x = 5; x < 11 + depth % 3; ++x)
                layer.At(x, y) = 0xFFFFFF;
    };
#endif
}

void BM_CineStore512(benchmark::State& state) {
    BenchArchive archiveRoot;
    const BenchCine cine;
    archive::StoreIdentity who{"0001", 1, "bench", "1.4.2.0"};
    archive::CineStoreHooks hooks;
    hooks.drawOverlay = MakePainter();
    for (auto _ : state) {
        archive::ExamState exam;
        archive::CineStoreResult result;
        if (!archive::StoreCine(who, cine, exam, hooks, &result)) {
            state.SkipWithError("the cine store failed");
            break;
        }
        state.PauseTiming();
        DeleteFolderRecursive(result.folder);
        archiveRoot.NextSecond();
        state.ResumeTiming();
    }
    // Seconds per stored frame, everything included.
    state.counters["per_frame"] =
        benchmark::Counter(512, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CineStore512)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// One frame's compose (copy, overlay) and encode, without the disk.
void BM_ComposeFrame(benchmark::State& state) {
    const BenchCine cine;
    archive::OverlayLayer layer;
    layer.Build(MakePainter(), 480, 480, 100, 40);
    Image8 frame;
    for (auto _ : state) {
        cine.GetFrame(7, frame);
        layer.Apply(frame);
        benchmark::DoNotOptimize(platform::EncodeBmpGrey8(frame));
    }
    state.counters["overlay_pixels"] = static_cast<double>(layer.TouchedPixels());
}
BENCHMARK(BM_ComposeFrame)->Unit(benchmark::kMicrosecond);

// One frame's two files into a folder, unsynced.
void BM_WriteFrameFiles(benchmark::State& state) {
    BenchArchive archiveRoot;
    const std::string folder = archiveRoot.Folder() + "/frames";
    platform::CreateDirectories(folder);
    const std::string bmp = platform::EncodeBmpGrey8(Image8(480, 480, 7));
    const std::string info(420, 'x');
    int n = 0;
    for (auto _ : state) {
        ++n;
        platform::CreateFileUnsynced(platform::Format("%s/%06d.bmp", folder.c_str(), n), bmp);
        platform::CreateFileUnsynced(platform::Format("%s/%06d.info", folder.c_str(), n), info);
    }
}
BENCHMARK(BM_WriteFrameFiles)->Unit(benchmark::kMicrosecond)->Iterations(512);

// Plants `count` items (seven stills in ten, the rest cines) in the patient's folder, copies of
// one stored cine's record, sidecar and frame, with the ids 1 to `count` in stamp order and
// the patient file's last id at `count`, as a patient's own stores leave them.
void PlantItems(BenchArchive& archiveRoot, int count) {
    const BenchCine cine;
    archive::StoreIdentity who{"0001", 1, "bench", "1.4.2.0"};
    // One stored still and one stored cine give the bytes every planted item copies.
    const std::string folder = archiveRoot.Folder();
    {
        archive::ExamState exam;
        archive::CineStoreResult result;
        archive::StoreCine(who, cine, exam, {}, &result);
    }
    std::vector<platform::DirEntry> entries;
    platform::ListDirectory(folder, entries);
    std::string cineRecord, sidecar, frame;
    for (const auto& e : entries) {
        if (e.name.ends_with(".xml") && e.name != "0001.xml")
            platform::ReadFile(platform::JoinPath(folder, e.name), cineRecord);
        if (e.name.ends_with(".cine")) {
            platform::ReadFile(platform::JoinPath(folder, e.name + "/001.info"), sidecar);
            platform::ReadFile(platform::JoinPath(folder, e.name + "/001.bmp"), frame);
        }
        DeleteFolderRecursive(platform::JoinPath(folder, e.name));
        ::unlink(platform::JoinPath(folder, e.name).c_str());
    }
    CUser user;
    user.m_strId = "0001";
    user.m_strName = "Bench";
    user.m_nLastStoreInfoId = static_cast<uint64_t>(count);
    user.Save();
    std::string stillRecord = cineRecord;
    const size_t type = stillRecord.find("<store_type>2<");
    if (type != std::string::npos)
        stillRecord.replace(type, 14, "<store_type>1<");
    const size_t idAt = cineRecord.find(" id=\"");
    const size_t idEnd = idAt == std::string::npos ? idAt : cineRecord.find('"', idAt + 5);
    for (int i = 0; i < count; ++i) {
        // One item a second from midnight on.
        const std::string stamp = platform::Format("20220101%02d%02d%02d", i / 3600, i / 60 % 60, i % 60);
        const bool isCine = i % 10 >= 7;
        std::string record = isCine ? cineRecord : stillRecord;
        if (idEnd != std::string::npos)
            record.replace(idAt, idEnd + 1 - idAt, platform::Format(" id=\"%d\"", i + 1));
        platform::CreateFileUnsynced(folder + "/" + stamp + ".xml", record);
        const std::string base = isCine ? folder + "/" + stamp + ".cine/001" : folder + "/" + stamp;
        if (isCine)
            platform::CreateDirectories(folder + "/" + stamp + ".cine");
        platform::CreateFileUnsynced(base + ".bmp", frame);
        platform::CreateFileUnsynced(base + ".info", sidecar);
    }
}

void BM_Fill1000Items(benchmark::State& state) {
    BenchArchive archiveRoot;
    PlantItems(archiveRoot, 1000);
    const uint64_t decodes = platform::BmpDecodeCount();
    archive::ExamState exam;
    int listed = 0;
    for (auto _ : state) {
        archive::StoreItemList list;
        archive::FillRequest all;
        all.patientId = "0001";
        all.examList = false;
        list.Fill(all, exam);
        listed = list.Count();
    }
    state.counters["items"] = listed;
    state.counters["decodes"] = static_cast<double>(platform::BmpDecodeCount() - decodes);
}
BENCHMARK(BM_Fill1000Items)->Unit(benchmark::kMillisecond);

// A still stored for a patient with 10, 1,000 and 10,000 items (the argument), from the warm
// cache the planting left: the records, the patient file and the picture written and synced.
// The window is frozen for this long at each I.
void BM_StoreStillBesideItems(benchmark::State& state) {
    BenchArchive archiveRoot;
    PlantItems(archiveRoot, static_cast<int>(state.range(0)));
    archive::StoreIdentity who{"0001", 1, "bench", "1.4.2.0"};
    const Image32 rendered(480, 480, GreyPixel(90));
    FrameRecord shown;
    shown.depth = 100;
    for (auto _ : state) {
        state.PauseTiming();
        archiveRoot.NextSecond();
        archive::ExamState exam;
        state.ResumeTiming();
        if (!archive::StoreStill(who, rendered, shown, exam)) {
            state.SkipWithError("the still store failed");
            break;
        }
    }
}
BENCHMARK(BM_StoreStillBesideItems)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);

// A 512-frame cine stored in the bench's archive: its folder.
std::string StoreBenchCine() {
    const BenchCine cine;
    archive::StoreIdentity who{"0001", 1, "bench", "1.4.2.0"};
    archive::ExamState exam;
    archive::CineStoreResult stored;
    archive::StoreCine(who, cine, exam, {}, &stored);
    return stored.folder;
}

// Page faults of this process so far.
struct Faults {
    long minor = 0;
    long major = 0;
};
Faults FaultsNow() {
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    return {ru.ru_minflt, ru.ru_majflt};
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Drops the page cache of every file in a folder, as after a restart: clean pages go, so
// the next read comes from the disk.
void EvictFolder(const std::string& folder) {
    std::vector<platform::DirEntry> entries;
    platform::ListDirectory(folder, entries);
    for (const auto& e : entries) {
        const int fd = ::open(platform::JoinPath(folder, e.name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// The floor of an open: the cine folder's files read, with the read-ahead the load asks for,
// into memory that is kept: one mapping, touched before the first read and not shared with
// the forked opens (whose copy-on-write faults would otherwise land on the floor).
class ReadFloor {
public:
    explicit ReadFloor(const std::string& folder) : folder_(folder) {
        std::vector<platform::DirEntry> entries;
        platform::ListDirectory(folder, entries);
        for (const auto& e : entries) {
            const std::string path = platform::JoinPath(folder, e.name);
            struct stat st {};
            if (e.isDirectory || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            files_.push_back({path, bytes_, static_cast<size_t>(st.st_size)});
            paths_.push_back(path);
            bytes_ += static_cast<size_t>(st.st_size);
        }
        void* kept = ::mmap(nullptr, std::max<size_t>(bytes_, 1), PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (kept == MAP_FAILED)
            return;
        ::madvise(kept, std::max<size_t>(bytes_, 1), MADV_DONTFORK);
        memory_ = static_cast<char*>(kept);
        std::memset(memory_, 1, bytes_);
    }
    ~ReadFloor() {
        if (memory_)
            ::munmap(memory_, std::max<size_t>(bytes_, 1));
    }
    ReadFloor(const ReadFloor&) = delete;
    ReadFloor& operator=(const ReadFloor&) = delete;

    // Bytes read.
    size_t Run() {
        if (!memory_)
            return 0;
        std::vector<platform::DirEntry> entries;
        platform::ListDirectory(folder_, entries);  // the open lists the folder too
        platform::HintFilesWillBeRead(paths_);
        size_t read = 0;
        for (const File& f : files_) {
            const int fd = ::open(f.path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            for (size_t got = 0; got < f.size;) {
                const ssize_t n = ::read(fd, memory_ + f.offset + got, f.size - got);
                if (n <= 0)
                    break;
                got += static_cast<size_t>(n);
                read += static_cast<size_t>(n);
            }
            ::close(fd);
        }
        return read;
    }

private:
    struct File {
        std::string path;
        size_t offset;
        size_t size;
    };
    std::string folder_;
    std::vector<File> files_;
    std::vector<std::string> paths_;
    size_t bytes_ = 0;
    char* memory_ = nullptr;
};

struct OpenFigures {
    double seconds = 0;
    long minorFaults = 0;
    long majorFaults = 0;
    int frames = 0;
};

// Opens a stored cine into a review ring as the review does.
OpenFigures OpenCine(const std::string& folder, CCineRing& review) {
    const Faults before = FaultsNow();
    const auto start = std::chrono::steady_clock::now();
    const archive::LoadedCine loaded = archive::LoadCineIntoRing(folder, review, {});
    OpenFigures f;
    f.seconds = SecondsSince(start);
    const Faults after = FaultsNow();
    f.minorFaults = after.minor - before.minor;
    f.majorFaults = after.major - before.major;
    f.frames = loaded.count;
    return f;
}

// The first open of a process that never opened a cine: a forked child with a new review ring.
// `chosenFirst`: as in the viewer, the cine was chosen in the list first (the first click of
// the double click that opens it), which starts the ring's pixels; the open follows 200 ms
// later, about the time between the two clicks.
OpenFigures OpenCineInFreshProcess(const std::string& folder, bool chosenFirst) {
    OpenFigures f;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return f;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        CCineRing review;
        if (chosenFirst) {
            review.PreparePixelsAhead();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        const OpenFigures child = OpenCine(folder, review);
        const ssize_t written = ::write(pipeFds[1], &child, sizeof child);
        ::_exit(written == sizeof child ? 0 : 1);
    }
    ::close(pipeFds[1]);
    if (pid > 0) {
        if (::read(pipeFds[0], &f, sizeof f) != sizeof f)
            f = OpenFigures{};
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    ::close(pipeFds[0]);
    return f;
}

// Totals of open and floor over the iterations, as counters, and the median of the ratio of
// each open to the floor read just before it: a cold disk in a virtual machine now and then
// takes twice as long for either, and a pair shares the moment.
struct OpenTally {
    double openSeconds = 0;
    double floorSeconds = 0;
    double minorFaults = 0;
    double majorFaults = 0;
    double floorMinorFaults = 0;
    std::vector<double> ratios;

    void Add(const OpenFigures& open, double floorSeconds_, long floorMinor) {
        openSeconds += open.seconds;
        floorSeconds += floorSeconds_;
        minorFaults += static_cast<double>(open.minorFaults);
        majorFaults += static_cast<double>(open.majorFaults);
        floorMinorFaults += static_cast<double>(floorMinor);
        if (floorSeconds_ > 0)
            ratios.push_back(open.seconds / floorSeconds_);
    }
    void Report(benchmark::State& state) {
        const double runs = static_cast<double>(ratios.size());
        if (ratios.empty())
            return;
        state.counters["open_ms"] = 1000.0 * openSeconds / runs;
        state.counters["floor_ms"] = 1000.0 * floorSeconds / runs;
        state.counters["x_floor"] = openSeconds / floorSeconds;
        std::sort(ratios.begin(), ratios.end());
        const size_t n = ratios.size();
        state.counters["x_floor_median"] = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
        state.counters["minflt"] = minorFaults / runs;
        state.counters["majflt"] = majorFaults / runs;
        state.counters["floor_minflt"] = floorMinorFaults / runs;
    }
};

// Each run reads the floor and opens, the two in turn first: a pair sees the machine at the
// same moment, and neither always comes second.
template <typename Open>
void RunOpenBeside(benchmark::State& state, const std::string& folder, bool cold, Open open) {
    ReadFloor floor(folder);
    floor.Run();  // touches nothing new from here on
    OpenTally tally;
    bool floorFirst = true;
    for (auto _ : state) {
        double floorSeconds = 0;
        long floorMinor = 0;
        const auto readFloor = [&] {
            if (cold)
                EvictFolder(folder);
            const Faults before = FaultsNow();
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(floor.Run());
            floorSeconds = SecondsSince(start);
            floorMinor = FaultsNow().minor - before.minor;
        };
        if (floorFirst)
            readFloor();
        if (cold)
            EvictFolder(folder);
        const OpenFigures f = open();
        if (!floorFirst)
            readFloor();
        floorFirst = !floorFirst;
        if (f.frames != kCineFrames) {
            state.SkipWithError("the cine did not open");
            break;
        }
        state.SetIterationTime(f.seconds);
        tally.Add(f, floorSeconds, floorMinor);
    }
    tally.Report(state);
}

// A re-open of the cine in the same process, from the page cache (target under 0.3 s).
void BM_OpenCine512Warm(benchmark::State& state) {
    BenchArchive archiveRoot;
    const std::string folder = StoreBenchCine();
    CCineRing review;
    OpenCine(folder, review);  // the first open
    RunOpenBeside(state, folder, false, [&] { return OpenCine(folder, review); });
}
BENCHMARK(BM_OpenCine512Warm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The first open of a process, of a cine stored in an earlier session: the files come from
// the disk (target within 1.15 x the floor). The cine was chosen before it was opened, as in
// the viewer.
void BM_OpenCine512Cold(benchmark::State& state) {
    BenchArchive archiveRoot;
    const std::string folder = StoreBenchCine();
    RunOpenBeside(state, folder, true, [&] { return OpenCineInFreshProcess(folder, true); });
}
BENCHMARK(BM_OpenCine512Cold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);

// Extra case: the same open with nothing chosen first, so the ring's new pixels are made
// during the open.
void BM_OpenCine512ColdNotChosen(benchmark::State& state) {
    BenchArchive archiveRoot;
    const std::string folder = StoreBenchCine();
    RunOpenBeside(state, folder, true, [&] { return OpenCineInFreshProcess(folder, false); });
}
BENCHMARK(BM_OpenCine512ColdNotChosen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);

// One thumbnail of a stored frame composed from its file (target under 3 ms), and the
// memory the cache holds after the rows of 1,000 items were drawn (bounded near 32 MB).
void BM_ComposeThumbnail(benchmark::State& state) {
    BenchArchive archiveRoot;
    const std::string path = archiveRoot.Folder() + "/frame.bmp";
    platform::CreateFileUnsynced(path, platform::EncodeBmp32(Image32(480, 480, GreyPixel(90))));
    const Image32 mark(38, 38, MakePixel(255, 0, 0));
    archive::StoreItemRecord item;
    item.imagePath = path;
    item.isCine = 1;
    int n = 0;
    for (auto _ : state) {
        archive::ThumbnailCache cache;
        cache.SetCineMark(mark);
        item.number = ++n;
        benchmark::DoNotOptimize(cache.Get(item, "BPD"));
    }
}
BENCHMARK(BM_ComposeThumbnail)->Unit(benchmark::kMillisecond);

void BM_ThumbnailCacheBound(benchmark::State& state) {
    BenchArchive archiveRoot;
    const std::string path = archiveRoot.Folder() + "/frame.bmp";
    platform::CreateFileUnsynced(path, platform::EncodeBmpGrey8(Image8(480, 480, 90)));
    archive::StoreItemRecord item;
    item.imagePath = path;
    size_t bytes = 0;
    for (auto _ : state) {
        archive::ThumbnailCache cache;
        for (int i = 1; i <= 1000; ++i) {
            item.number = i;
            cache.Get(item, "");
        }
        bytes = cache.Bytes();
    }
    state.counters["cache_MB"] = static_cast<double>(bytes) / (1 << 20);
}
BENCHMARK(BM_ThumbnailCacheBound)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
