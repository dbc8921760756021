// Time of one live frame through the image thread's conversion (processing, scan
// conversion, mark, M-line and scale) at the settings the program itself starts with: the
// headless main window sets up the simulated probe and moves the depth slider, and the
// benchmark takes the image thread's settings from it (depth preset of gain, contrast and
// STC, automatic or absolute STC, the default frame correlation). Frames are the simulated
// probe's picture at that depth.
//
// Main cases, per geometry (convex 225 and 70 mm, linear 38 and 120 mm):
//   FastPathPreset/<g>    the program's conversion; targets: median <= 0.5 ms, p99 <= 0.8 ms
//   OpenCvFixedPoint/<g>  the strong peer on the same frames and settings: tone curve by
//                         OpenCV's vector loops, cv::remap through fixed-point maps cropped to
//                         the pixels that can be drawn, the gamma table only when it is not
//                         the identity; FastPathPreset must be >= 1.5x faster
//   DepthWalk/<probe>     twelve depths in turn, each set a frame period before its first frame
//   DepthWalkNoWait/<probe>  the same, the first frame arriving before its tables could be
//                         built: it is drawn row by row without them while the worker builds
//                         them (frames_without_tables counts such frames)
//                         (changed_ p99 of thread CPU <= 1.5 ms in both)
// Extra cases with bench-only settings: FastPathWholeSamples (gain 50, contrast 50: whole
// processed samples), FastPathSmoothed (contrast 60, frame correlation 0.3), OpenCvRemapFloat
// (cv::remap with float maps) and the plain reference.
//
// Each case reports the median, 99th percentile and maximum of its frames, wall and thread
// CPU ("cpu_"); a summary with the ratios follows the run (on standard error when standard
// output carries JSON or CSV, so that it stays readable whole). Pin it (taskset) on a busy
// machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ProgramImaging.h"
#include "ReferenceImaging.h"
#include "imaging/FrameConverter.h"
#include "sim/SimPhantom.h"

#if defined(TORVIK_HAVE_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

struct Geometry {
    const char* name;
    bool linear;
    int depth;
};
constexpr Geometry kGeometries[] = {
    {"convex225", false, 225},
    {"convex70", false, 70},
    {"linear38", true, 38},
    {"linear120", true, 120},
};
constexpr int kWalk[2][12] = {
    {70, 85, 100, 115, 130, 145, 160, 175, 190, 205, 215, 225},  // convex
    {38, 45, 52, 60, 67, 75, 82, 90, 97, 105, 112, 120},         // linear
};

using Frame = std::vector<std::vector<int>>;

// The program's settings, taken once per probe: the geometries' depths and the walk's.
struct ProgramSettings {
    std::map<int, FrameSettings> byDepth[2];  // [linear]
};
const ProgramSettings& Program() {
    static const ProgramSettings settings = [] {
        char folder[] = "/tmp/torvik-bench-XXXXXX";
        if (const char* made = mkdtemp(folder))
            setenv("ProgramData", made, 1);
        ProgramSettings s;
        for (const bool linear : {false, true}) {
            coretest::ProgramImagingSession program(linear);
            // The start-up depth first, as the program has it.
            s.byDepth[linear][program.Depth()] = program.At(program.Depth());
            for (const Geometry& g : kGeometries) {
                if (g.linear == linear)
                    s.byDepth[linear][g.depth] = program.At(g.depth);
            }
            for (const int depth : kWalk[linear])
                s.byDepth[linear][depth] = program.At(depth);
        }
        return s;
    }();
    return settings;
}

FrameSettings SettingsFor(const Geometry& g) {
    return Program().byDepth[g.linear].at(g.depth);
}

// The simulated probe's picture at a depth as the host shows it with its filter off.
std::vector<Frame> PhantomFrames(bool linear, int depth, int count) {
    using namespace usbdriver::sim;
    const SimScanGeometry geometry = linear ? SimScanGeometry::Linear() : SimScanGeometry::Convex();
    const SimPhantom phantom(geometry, linear ? kLinearCompression : kConvexCompression, 716);
    std::vector<float> display(static_cast<size_t>(geometry.lines) * geometry.samples);
    std::vector<Frame> frames;
    for (int n = 0; n < count; ++n) {
        phantom.RenderDisplay(static_cast<uint64_t>(n) * 5, depth, display.data());
        Frame f(geometry.lines, std::vector<int>(geometry.samples));
        for (int l = 0; l < geometry.lines; ++l) {
            for (int s = 0; s < geometry.samples; ++s)
                f[l][s] = static_cast<int>(std::clamp(display[l * geometry.samples + s], 0.0f, 255.0f));
        }
        frames.push_back(std::move(f));
    }
    return frames;
}

// Per-frame times in milliseconds: wall, and the thread's CPU time, which leaves out the time
// other processes took the core.
struct Stats {
    double median = 0, p99 = 0, max = 0;
};
struct CaseStats {
    Stats wall, cpu;
};
std::map<std::string, CaseStats>& Summary() {
    static std::map<std::string, CaseStats> summary;
    return summary;
}

class FrameTimes {
public:
    struct Sample {
        double wall;
        double cpu;
    };
    class Watch {
    public:
        Watch() : wall_(std::chrono::steady_clock::now()), cpu_(CpuMs()) {}
        Sample Stop() const {
            return {
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_).count(),
                CpuMs() - cpu_};
        }

    private:
        std::chrono::steady_clock::time_point wall_;
        double cpu_;
    };
    void Add(Sample s) {
        wall_.push_back(s.wall);
        cpu_.push_back(s.cpu);
    }
    // Counters of the case, and its line in the summary under `key`.
    void Report(benchmark::State& state, const std::string& key, const std::string& prefix = "") {
        if (wall_.empty())
            return;
        CaseStats c{Of(wall_), Of(cpu_)};
        Counters(state, prefix, c.wall);
        Counters(state, prefix + "cpu_", c.cpu);
        Summary()[key] = c;
    }

private:
    static double CpuMs() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    }
    static Stats Of(std::vector<double> ms) {
        std::sort(ms.begin(), ms.end());
        auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))]; };
        return {at(0.5), at(0.99), ms.back()};
    }
    static void Counters(benchmark::State& state, const std::string& prefix, const Stats& s) {
        state.counters[prefix + "median_ms"] = s.median;
        state.counters[prefix + "p99_ms"] = s.p99;
        state.counters[prefix + "max_ms"] = s.max;
    }
    std::vector<double> wall_;
    std::vector<double> cpu_;
};

// One frame as the image thread converts it: the samples copied in, then the conversion.
void ConvertFrame(CFrameConverter& converter, const Frame& f, int depth, int count,
                  const FrameSettings& settings, Image8& image) {
    int** raw = converter.RawFrame(static_cast<int>(f[0].size()), static_cast<int>(f.size()));
    for (size_t l = 0; l < f.size(); ++l)
        std::copy(f[l].begin(), f[l].end(), raw[l]);
    converter.RawToBitmap(depth, count, settings, image);
    benchmark::DoNotOptimize(image.data());
}

// Times the frames of one case at its depth, the tables built ahead as the image thread has
// them when it starts.
void TimeFrames(benchmark::State& state, const std::string& key, const Geometry& g,
                const FrameSettings& settings) {
    const auto frames = PhantomFrames(g.linear, g.depth, 4);
    CFrameConverter converter;
    converter.Prebuild(settings, settings.params.depth);
    converter.WaitPrebuilt();
    Image8 image;
    FrameTimes times;
    int n = 0;
    for (auto _ : state) {
        const FrameTimes::Watch watch;
        const int frame = n++;
        ConvertFrame(converter, frames[frame % frames.size()], settings.params.depth, frame + 2, settings,
                     image);
        times.Add(watch.Stop());
    }
    times.Report(state, key);
    state.counters["pixels"] = static_cast<double>(converter.DrawnPixelCount());
}

void FastPathPreset(benchmark::State& state, Geometry g) {
    TimeFrames(state, std::string("FastPathPreset/") + g.name, g, SettingsFor(g));
}

// Whole processed samples (the integer drawing): gain 50, contrast 50, as no preset has.
void FastPathWholeSamples(benchmark::State& state, Geometry g) {
    FrameSettings s = SettingsFor(g);
    s.params.gain = 50;
    s.params.contrast = 50;
    TimeFrames(state, std::string("FastPathWholeSamples/") + g.name, g, s);
}

// Contrast 60 and frame correlation 0.3.
void FastPathSmoothed(benchmark::State& state, Geometry g) {
    FrameSettings s = SettingsFor(g);
    s.params.contrast = 60;
    s.params.smooth = 0.3;
    TimeFrames(state, std::string("FastPathSmoothed/") + g.name, g, s);
}

// Twelve depths of the probe in turn, five frames each, with the settings the program has at
// each (a preset row crossed brings its gain, contrast and STC). With `ahead`, the new depth
// is set a frame period before its first frame arrives (the probe answers the command
// first) and its tables are built ahead, untimed; without, the first frame comes before any
// table was built (as when it arrives while the worker is still building, which it does not
// wait for): it is drawn without them and has the worker build them. Frames right after a
// change are reported apart ("changed_").
void DepthWalk(benchmark::State& state, bool linear, bool ahead) {
    const std::string name =
        std::string(ahead ? "DepthWalk/" : "DepthWalkNoWait/") + (linear ? "linear" : "convex");
    std::vector<FrameSettings> settings;
    std::vector<std::vector<Frame>> frames;
    for (const int depth : kWalk[linear]) {
        settings.push_back(Program().byDepth[linear].at(depth));
        frames.push_back(PhantomFrames(linear, depth, 2));
    }
    CFrameConverter converter;
    Image8 image;
    FrameTimes times;
    FrameTimes changed;
    int n = 0;
    constexpr int kFramesPerDepth = 5;
    for (auto _ : state) {
        const size_t at = static_cast<size_t>(n / kFramesPerDepth) % settings.size();
        const FrameSettings& s = settings[at];
        const bool first = n % kFramesPerDepth == 0;
        if (first && ahead) {
            state.PauseTiming();
            converter.Prebuild(s, s.params.depth);
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            state.ResumeTiming();
        }
        const FrameTimes::Watch watch;
        const int frame = n++;
        ConvertFrame(converter, frames[at][frame % 2], s.params.depth, frame + 2, s, image);
        const FrameTimes::Sample took = watch.Stop();
        times.Add(took);
        if (first)
            changed.Add(took);
    }
    times.Report(state, name);
    changed.Report(state, name + " changed", "changed_");
    state.counters["frames_without_tables"] = static_cast<double>(converter.FramesWithoutTables());
}

// The address tables of one depth built from nothing, as the worker builds them for a new
// depth.
void TableBuild(benchmark::State& state, Geometry g) {
    const FrameSettings s = SettingsFor(g);
    const ScanGeometry& geometry = s.geometry;
    const DepthGeometry d = ComputeDepthGeometry(geometry, g.depth, geometry.EffectiveRaw2Bitmap(1, g.depth));
    const UpsampledKey key = MakeUpsampledKey(geometry, d, geometry.samples, geometry.lines);
    FrameTimes times;
    for (auto _ : state) {
        const FrameTimes::Watch watch;
        auto tables = BuildUpsampledTables(key);
        benchmark::DoNotOptimize(tables.get());
        times.Add(watch.Stop());
    }
    times.Report(state, std::string("TableBuild/") + g.name);
}

void PlainReference(benchmark::State& state, Geometry g) {
    const FrameSettings settings = SettingsFor(g);
    const auto frame = PhantomFrames(g.linear, g.depth, 1)[0];
    ReferenceImaging reference;
    int n = 0;
    for (auto _ : state) {
        auto result = reference.Convert(frame, settings.params.depth, ++n + 1, settings.params,
                                        settings.geometry, settings.stc, settings.gamma);
        benchmark::DoNotOptimize(result.image.data());
    }
}

#if defined(TORVIK_HAVE_OPENCV)
// The source position (sample, line) of each pixel of the 480 x 480 image, for cv::remap.
void RemapMaps(const FrameSettings& settings, cv::Mat& mapX, cv::Mat& mapY) {
    const ScanGeometry& geometry = settings.geometry;
    const DepthGeometry d = ComputeDepthGeometry(geometry, settings.params.depth, 1);
    const int samples = geometry.samples;
    const int lines = geometry.lines;
    mapX.create(480, 480, CV_32F);
    mapY.create(480, 480, CV_32F);
    const double pps = d.depth * d.pixelsPerMm / samples;
    for (int row = 0; row < 480; ++row) {
        const int y = row + d.imageTop + 1;
        for (int x = 0; x < 480; ++x) {
            double line, sample;
            if (geometry.IsConvex()) {
                const double dx = x - 240, r = std::sqrt(dx * dx + double(y) * y);
                const double fov = geometry.fieldOfView;
                line = (std::asin(dx / r) * 57.29577951308232 + fov / 2) / fov * lines - 0.5;
                sample = (r - d.topOffset) / pps;
            } else {
                line = (x - d.leftMargin) / d.linearWidthPx * lines - 0.5;
                sample = (y - d.topOffset) / pps;
            }
            mapX.at<float>(row, x) = static_cast<float>(sample);
            mapY.at<float>(row, x) = static_cast<float>(line);
        }
    }
}

// What both OpenCV peers start from: one thread, the case's settings and frames, the remap
// maps of its geometry cropped to the box of the pixels that can be non-zero (those a frame
// of 255 everywhere lights), and its gamma as a lookup table unless it is the identity.
struct OpenCvCase {
    explicit OpenCvCase(const Geometry& g)
        : settings(SettingsFor(g)), frames(PhantomFrames(g.linear, g.depth, 4)) {
        cv::setNumThreads(1);
        RemapMaps(settings, mapX, mapY);
        const cv::Mat bright(settings.geometry.lines, settings.geometry.samples, CV_8U, cv::Scalar(255));
        cv::Mat lit;
        cv::remap(bright, lit, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
        box = cv::boundingRect(lit);
        mapX = mapX(box).clone();
        mapY = mapY(box).clone();
        identity = settings.gamma == IdentityGammaTable();
        for (int i = 0; i < 256; ++i)
            lut.at<uint8_t>(i) = settings.gamma[i];
    }
    // The 480 x 480 image: the box drawn into an image that is 0 around it.
    cv::Mat Image() const { return cv::Mat::zeros(480, 480, CV_8U); }
    FrameSettings settings;
    std::vector<Frame> frames;
    cv::Mat mapX, mapY;
    cv::Rect box;
    bool identity = true;
    cv::Mat lut = cv::Mat(1, 256, CV_8U);
};

// Through the cropped maps and through the whole ones the peer draws the same image.
bool SameAsUncropped(const cv::Mat& tone, const cv::Mat& out, const FrameSettings& settings) {
    cv::Mat mapX, mapY, full;
    RemapMaps(settings, mapX, mapY);
    cv::Mat map1, map2;
    cv::convertMaps(mapX, mapY, map1, map2, CV_16SC2);
    cv::remap(tone, full, map1, map2, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
    return cv::countNonZero(full != out) == 0;
}

// cv::remap (bilinear) with float maps of the processed lines as floats, then the gamma table.
void OpenCvRemapFloat(benchmark::State& state, Geometry g) {
    const OpenCvCase c(g);
    const FrameSettings& settings = c.settings;
    const int lines = settings.geometry.lines, samples = settings.geometry.samples;
    cv::Mat work(lines, samples, CV_32F), out32, out8, out = c.Image();
    cv::Mat dst = out(c.box);
    const double offset = settings.params.GainOffset(), factor = settings.params.ContrastFactor();
    FrameTimes times;
    int n = 0;
    for (auto _ : state) {
        const FrameTimes::Watch watch;
        const Frame& frame = c.frames[n++ % c.frames.size()];
        for (int l = 0; l < lines; ++l) {
            float* w = work.ptr<float>(l);
            for (int s = 0; s < samples; ++s) {
                const double v = frame[l][s];
                w[s] =
                    v == 0
                        ? 0.0f
                        : static_cast<float>(std::clamp((v + settings.stc[s] + offset) * factor, 0.0, 255.0));
            }
        }
        cv::remap(work, out32, c.mapX, c.mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
        if (c.identity) {
            out32.convertTo(dst, CV_8U);
        } else {
            out32.convertTo(out8, CV_8U);
            cv::LUT(out8, c.lut, dst);
        }
        benchmark::DoNotOptimize(out.data);
        times.Add(watch.Stop());
    }
    times.Report(state, std::string("OpenCvRemapFloat/") + g.name);
}

// The strong peer, given what FastPathPreset is given: the same frames copied in, the tone
// curve (STC, gain, contrast, 0 kept 0) by OpenCV's vector loops into 8 bits, cv::remap
// through fixed-point maps (cv::convertMaps, made once per geometry) and cv::LUT for a gamma
// other than the identity.
void OpenCvFixedPoint(benchmark::State& state, Geometry g) {
    const OpenCvCase c(g);
    const FrameSettings& settings = c.settings;
    const int lines = settings.geometry.lines, samples = settings.geometry.samples;
    cv::Mat map1, map2;
    cv::convertMaps(c.mapX, c.mapY, map1, map2, CV_16SC2);
    cv::Mat stc(lines, samples, CV_32S);
    for (int l = 0; l < lines; ++l)
        std::copy(settings.stc.begin(), settings.stc.end(), stc.ptr<int>(l));
    const double offset = settings.params.GainOffset(), factor = settings.params.ContrastFactor();
    cv::Mat raw(lines, samples, CV_32S), sum, tone, empty, remapped, out = c.Image();
    cv::Mat dst = out(c.box);
    FrameTimes times;
    int n = 0;
    for (auto _ : state) {
        const FrameTimes::Watch watch;
        const Frame& f = c.frames[n++ % c.frames.size()];
        for (int l = 0; l < lines; ++l)
            std::copy(f[l].begin(), f[l].end(), raw.ptr<int>(l));
        cv::add(raw, stc, sum);
        sum.convertTo(tone, CV_8U, factor, offset * factor);
        cv::compare(raw, 0, empty, cv::CMP_EQ);
        tone.setTo(0, empty);
        if (c.identity) {
            cv::remap(tone, dst, map1, map2, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
        } else {
            cv::remap(tone, remapped, map1, map2, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
            cv::LUT(remapped, c.lut, dst);
        }
        benchmark::DoNotOptimize(out.data);
        times.Add(watch.Stop());
        if (n == 1 && c.identity && !SameAsUncropped(tone, out, settings))
            state.SkipWithError("the cropped maps draw another image than the whole ones");
    }
    times.Report(state, std::string("OpenCvFixedPoint/") + g.name);
    state.counters["box_pixels"] = static_cast<double>(c.box.area());
}
#endif

// Where the summary goes: after the console table, or beside another format on standard output.
FILE* g_summary = stdout;

// The format standard output carries: the flag's, else the variable's, else the console's.
bool OutputIsConsole(int argc, char** argv) {
    const std::string flag = "--benchmark_format=";
    const char* fromEnv = std::getenv("BENCHMARK_FORMAT");
    std::string format = fromEnv ? fromEnv : "console";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.starts_with(flag))
            format = arg.substr(flag.size());
    }
    return format == "console";
}

void PrintLine(const char* name, const CaseStats* c) {
    if (!c) {
        std::fprintf(g_summary, "  %-34s (not run)\n", name);
        return;
    }
    std::fprintf(g_summary,
                 "  %-34s median %6.3f p99 %6.3f max %7.3f | cpu median %6.3f p99 %6.3f max %7.3f\n", name,
                 c->wall.median, c->wall.p99, c->wall.max, c->cpu.median, c->cpu.p99, c->cpu.max);
}

const CaseStats* Find(const std::string& key) {
    const auto it = Summary().find(key);
    return it == Summary().end() ? nullptr : &it->second;
}

// The figures the targets are checked on, in milliseconds per frame.
void PrintSummary() {
    std::fprintf(g_summary, "\nSummary (ms per frame; ratio = peer / FastPathPreset, thread CPU medians)\n");
    for (const Geometry& g : kGeometries) {
        std::fprintf(g_summary, "%s\n", g.name);
        const CaseStats* ours = Find(std::string("FastPathPreset/") + g.name);
        const CaseStats* peer = Find(std::string("OpenCvFixedPoint/") + g.name);
        PrintLine("FastPathPreset", ours);
        PrintLine("OpenCvFixedPoint (cropped)", peer);
        if (ours && peer)
            std::fprintf(g_summary, "  ratio %.2f (wall medians %.2f)\n", peer->cpu.median / ours->cpu.median,
                         peer->wall.median / ours->wall.median);
    }
    for (const char* probe : {"convex", "linear"}) {
        for (const char* kind : {"DepthWalk/", "DepthWalkNoWait/"}) {
            const std::string key = std::string(kind) + probe;
            std::fprintf(g_summary, "%s\n", key.c_str());
            PrintLine("all frames", Find(key));
            PrintLine("frame after a change", Find(key + " changed"));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    g_summary = OutputIsConsole(argc, argv) ? stdout : stderr;
    for (const Geometry& g : kGeometries) {
        const std::string name = g.name;
        benchmark::RegisterBenchmark(("FastPathPreset/" + name).c_str(), FastPathPreset, g)
            ->Unit(benchmark::kMillisecond);
#if defined(TORVIK_HAVE_OPENCV)
        benchmark::RegisterBenchmark(("OpenCvFixedPoint/" + name).c_str(), OpenCvFixedPoint, g)
            ->Unit(benchmark::kMillisecond);
#endif
    }
    for (const bool linear : {false, true}) {
        const std::string probe = linear ? "linear" : "convex";
        benchmark::RegisterBenchmark(("DepthWalk/" + probe).c_str(), DepthWalk, linear, true)
            ->Iterations(12 * 5 * 10)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("DepthWalkNoWait/" + probe).c_str(), DepthWalk, linear, false)
            ->Iterations(12 * 5 * 25)
            ->Unit(benchmark::kMillisecond);
    }
    for (const Geometry& g : kGeometries) {
        const std::string name = g.name;
        benchmark::RegisterBenchmark(("FastPathWholeSamples/" + name).c_str(), FastPathWholeSamples, g)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("FastPathSmoothed/" + name).c_str(), FastPathSmoothed, g)
            ->Unit(benchmark::kMillisecond);
#if defined(TORVIK_HAVE_OPENCV)
        benchmark::RegisterBenchmark(("OpenCvRemapFloat/" + name).c_str(), OpenCvRemapFloat, g)
            ->Unit(benchmark::kMillisecond);
#endif
        benchmark::RegisterBenchmark(("TableBuild/" + name).c_str(), TableBuild, g)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("PlainReference/" + name).c_str(), PlainReference, g)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Program();  // the settings first: the headless program's threads are gone before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
