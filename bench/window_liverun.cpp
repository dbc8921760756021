// The real main window live on the display (run under xvfb-run): the program's frame with its
// controls, panels, timers and paints, driven by the wx event loop, with the simulated convex
// probe at real pace (25 frames/s), at the start-up size and maximised. Beside it, in the same
// run and for the same span, the floor: the same probe and image thread live with no window,
// the frame notices taken by a bare queue. Reports the process's and the UI thread's share of
// one core, the other threads, frames into the cine, paints of the image view and of the other
// windows, and the window's cost as a multiple of the floor.
//   xvfb-run -a -s "-screen 0 1600x1000x24" bench/window_liverun    (run alone: about three minutes)
// Under a window manager the window is maximised by it; without one it is given the screen's
// work area the way the window tests force it.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "HeadlessMainWindow.h"
#include "ProcCpu.h"
#include "app/IdleWork.h"
#include "app/MainFrame.h"
#include "app/MainViewWindow.h"
#include "app/WxUiDispatcher.h"
#include "app/core/KALVEXDlg.h"
#include "common/AppFolders.h"
#include "common/SettingsStore.h"
#include "common/User.h"
#include "imaging/ProcessExit.h"
#include "platform/MessageBox.h"
#include "platform/usbdriver/UsbDriver.h"
#include "sim/SimBridge.h"

namespace {

using Clock = std::chrono::steady_clock;

// Message boxes the window raised (answered at once); a run that raised one is not a live run.
int g_messageBoxes = 0;
std::string g_lastMessageBox;

// The benchmark's settings, archive and logs go to a private folder, never the user's; it
// goes at the end.
const std::string& PrivateDataFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/torvik-window-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "");
    }();
    return folder;
}

void UsePrivateDataFolder() {
    setenv("ProgramData", PrivateDataFolder().c_str(), 1);
    ResetSettingsForTesting();
    ResetAppFoldersForTesting();
}

// Runs the program's event loop until `done` holds (looked at every 50 ms) or `limit` passed;
// without `done` it runs the whole span and wakes only at its end.
bool RunEventLoop(std::chrono::milliseconds limit, const std::function<bool()>& done = {}) {
    wxGUIEventLoop loop;
    const auto deadline = Clock::now() + limit;
    bool met = false;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (done && done()) {
            met = true;
            loop.Exit();
        } else if (Clock::now() >= deadline) {
            loop.Exit();
        }
    });
    watch.Start(done ? 50 : static_cast<int>(limit.count()), wxTIMER_CONTINUOUS);
    loop.Run();
    watch.Stop();
    return met;
}

// Counts what the event loop delivers: paints of the image views and of every other window
// (by class), timer events, and the passes of idle work (each time the loop runs dry).
class EventCounter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_PAINT) {
            wxObject* object = event.GetEventObject();
            if (dynamic_cast<CMainViewWindow*>(object))
                ++viewPaints;
            else
                ++otherPaints[object ? typeid(*object).name() : "?"];
        } else if (type == wxEVT_TIMER) {
            ++timers;
            ++timersById[event.GetId()];
        } else if (type == wxEVT_IDLE && event.GetEventObject() == wxTheApp) {
            ++idlePasses;
        }
        return Event_Skip;
    }
    long long OtherPaints() const {
        long long n = 0;
        for (const auto& [name, count] : otherPaints)
            n += count;
        return n;
    }
    long long viewPaints = 0;
    long long timers = 0;
    long long idlePasses = 0;
    std::map<int, long long> timersById;
    std::map<std::string, long long> otherPaints;
};

// CPU over one span: the process, the UI thread and every other thread.
struct CpuSpan {
    void Start() {
        threads_ = benchcpu::ThreadTicks();
        process_ = benchcpu::ProcessTicks();
        start_ = Clock::now();
    }
    void Stop() {
        seconds = std::chrono::duration<double>(Clock::now() - start_).count();
        processPct = benchcpu::SharePercent(benchcpu::ProcessTicks() - process_, seconds);
        others.clear();
        for (const auto& [tid, sample] : benchcpu::ThreadTicks()) {
            const auto it = threads_.find(tid);
            const double pct =
                benchcpu::SharePercent(sample.ticks - (it == threads_.end() ? 0 : it->second.ticks), seconds);
            if (tid == getpid())
                uiPct = pct;
            else
                others.emplace_back(pct, sample.name);
        }
        std::sort(others.rbegin(), others.rend());
    }
    double seconds = 0, processPct = 0, uiPct = 0;
    std::vector<std::pair<double, std::string>> others;  // busiest first

private:
    std::map<int, benchcpu::ThreadSample> threads_;
    long long process_ = 0;
    Clock::time_point start_;
};

struct WindowRun {
    bool ok = false;
    std::string error;
    CpuSpan cpu;
    double framesPerS = 0, viewPaintsPerS = 0, otherPaintsPerS = 0, timersPerS = 0, idlePassesPerS = 0;
    int viewWidth = 0;
    ImagingParams params;
    EventCounter counter;
};

std::shared_ptr<usbdriver::sim::SimBridge> AttachRealTimeProbe() {
    usbdriver::sim::SimOptions options;
    options.pacing = usbdriver::sim::SimPacing::RealTime;
    auto sim = std::make_shared<usbdriver::sim::SimBridge>(options);
    usbdriver::AttachDevice(sim);
    return sim;
}

// Past the first 512 frames every cine slot exists: nothing is allocated any more.
constexpr int kWarmFrames = 520;

void MaximiseWindow(CMainFrame& frame) {
    frame.Maximize();
    if (RunEventLoop(std::chrono::seconds(3), [&] { return frame.IsMaximized(); }))
        return;
    // No window manager: the work area, as a maximised window would get it.
    frame.ForceMaximised(true, wxDisplay(&frame).GetClientArea().GetSize());
}

void RunWindow(double seconds, bool maximised, WindowRun& run) {
    UsePrivateDataFolder();
    const int boxesBefore = g_messageBoxes;
    CUser patient;
    patient.m_strId = "0001";
    patient.m_strName = "Bench";
    if (!patient.Save()) {
        run.error = "the patient could not be written";
        return;
    }
    auto sim = AttachRealTimeProbe();
    wxWeakRef<CMainFrame> frame = new CMainFrame();
    frame->onEndDialog = [](int) {};
    frame->Show();
    RunEventLoop(std::chrono::seconds(5), [&] { return frame->IsShownOnScreen(); });
    if (!frame->Start(patient.m_strId, patient.m_strName)) {
        run.error = "the main window did not start";
    } else {
        if (maximised)
            MaximiseWindow(*frame);
        RunEventLoop(std::chrono::milliseconds(500));  // the layout settles
        CKALVEXDlg& core = *frame->Core();
        core.ExecCommand(maindlg::kCmdFreeze);  // live, as the UnFreeze button makes it
        if (!RunEventLoop(std::chrono::seconds(120),
                          [&] { return core.m_pLiveProc->Cine().GetCount() >= kWarmFrames; })) {
            run.error = "the cine did not fill";
        } else {
            wxEvtHandler::AddFilter(&run.counter);
            const int framesStart = core.m_pLiveProc->Cine().GetCount();
            run.cpu.Start();
            RunEventLoop(std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
            run.cpu.Stop();
            wxEvtHandler::RemoveFilter(&run.counter);
            const double s = run.cpu.seconds;
            run.framesPerS = (core.m_pLiveProc->Cine().GetCount() - framesStart) / s;
            run.viewPaintsPerS = static_cast<double>(run.counter.viewPaints) / s;
            run.otherPaintsPerS = static_cast<double>(run.counter.OtherPaints()) / s;
            run.timersPerS = static_cast<double>(run.counter.timers) / s;
            run.idlePassesPerS = static_cast<double>(run.counter.idlePasses) / s;
            run.viewWidth = frame->ViewWindow(maindlg::kViewMain)->GetClientSize().x;
            run.params = core.m_pLiveProc->GetParams();
            run.ok = true;
        }
        core.ExecCommand(maindlg::kCmdFreeze);
    }
    frame->Close(true);  // the close handler runs and the window destroys itself
    RunEventLoop(std::chrono::seconds(10), [&] { return !frame; });
    usbdriver::DetachDevice(sim);
    if (run.ok && g_messageBoxes != boxesBefore) {
        run.ok = false;
        run.error = "the window showed a message: " + g_lastMessageBox;
    }
}

// The probe and the image thread live with the window's imaging settings, and a UI thread
// that only takes the frame notices.
bool RunFloor(double seconds, const ImagingParams& params, CpuSpan& cpu, double& framesPerS) {
    UsePrivateDataFolder();
    auto sim = AttachRealTimeProbe();
    bool ok = false;
    {
        probetest::HeadlessMainWindow main;
        main.depth = params.depth;
        platform::SetUiDispatcher(&main.ui);
        main.proc.StartImageThread();
        if (OpenProbe(&main)) {
            main.proc.SetParams(params);
            main.Unfreeze();
            if (main.ui.RunUntil([&] { return main.notices >= kWarmFrames; }, std::chrono::seconds(120))) {
                const size_t first = main.notices;
                cpu.Start();
                const auto end = Clock::now() + std::chrono::duration<double>(seconds);
                main.ui.RunUntil([&] { return Clock::now() >= end; }, std::chrono::seconds(3600));
                cpu.Stop();
                framesPerS = static_cast<double>(main.notices - first) / cpu.seconds;
                ok = true;
            }
            main.Freeze();
        }
        ShutdownProbe(&main);
        main.proc.StopImageThread();
    }
    InstallWxUiDispatcher();
    usbdriver::DetachDevice(sim);
    return ok;
}

void ReportThreads(benchmark::State& state, const std::string& prefix, const CpuSpan& cpu) {
    for (size_t i = 0; i < cpu.others.size() && i < 6; ++i)
        state.counters[prefix + "thread" + std::to_string(i) + "_%"] = cpu.others[i].first;
}

void BM_LiveWindow(benchmark::State& state) {
    const double seconds = static_cast<double>(state.range(0));
    const bool maximised = state.range(1) != 0;
    for (auto _ : state) {
        WindowRun window;
        RunWindow(seconds, maximised, window);
        if (!window.ok) {
            state.SkipWithError(window.error.c_str());
            return;
        }
        CpuSpan floor;
        double floorFrames = 0;
        if (!RunFloor(seconds, window.params, floor, floorFrames)) {
            state.SkipWithError("the floor's probe did not go live");
            return;
        }
        state.counters["view_px"] = window.viewWidth;
        state.counters["process_%"] = window.cpu.processPct;
        state.counters["ui_thread_%"] = window.cpu.uiPct;
        state.counters["floor_%"] = floor.processPct;
        state.counters["floor_ui_thread_%"] = floor.uiPct;
        state.counters["x_floor"] = floor.processPct > 0 ? window.cpu.processPct / floor.processPct : 0;
        state.counters["frames_per_s"] = window.framesPerS;
        state.counters["floor_frames_per_s"] = floorFrames;
        state.counters["view_paints_per_s"] = window.viewPaintsPerS;
        state.counters["other_paints_per_s"] = window.otherPaintsPerS;
        state.counters["timers_per_s"] = window.timersPerS;
        state.counters["idle_passes_per_s"] = window.idlePassesPerS;
        ReportThreads(state, "", window.cpu);
        ReportThreads(state, "floor_", floor);
        // The names of the threads and of the windows that painted, for the reader.
        std::fprintf(stderr, "%s window threads:", maximised ? "maximised" : "480 px");
        for (const auto& [pct, name] : window.cpu.others)
            std::fprintf(stderr, " %s %.1f%%", name.c_str(), pct);
        std::fprintf(stderr, "\n  floor threads:");
        for (const auto& [pct, name] : floor.others)
            std::fprintf(stderr, " %s %.1f%%", name.c_str(), pct);
        std::fprintf(stderr, "\n  other paints per second:");
        for (const auto& [name, count] : window.counter.otherPaints)
            std::fprintf(stderr, " %s %.1f", name.c_str(), count / window.cpu.seconds);
        std::fprintf(stderr, "\n  timers per second by id:");
        for (const auto& [id, count] : window.counter.timersById)
            std::fprintf(stderr, " %d %.1f", id, count / window.cpu.seconds);
        std::fprintf(stderr, "\n");
    }
}
BENCHMARK(BM_LiveWindow)
    ->ArgNames({"s", "max"})
    ->Args({20, 0})
    ->Args({20, 1})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("GDK_BACKEND", "x11", 0);
    setenv("NO_AT_BRIDGE", "1", 0);
    if (PrivateDataFolder().empty()) {
        std::fprintf(stderr, "no private data folder could be made in /tmp\n");
        return 1;
    }
    UsePrivateDataFolder();
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(wxArgc, wxArgv)) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    // The program's own start-up of the event loop.
    InstallWxUiDispatcher();
    LimitIdleWork();
    // The window's close ends the process in the program; here the next run follows.
    SetProcessExitHandler([](int) {});
    // Nothing may wait on a dialog.
    platform::SetMessageBoxHandler([](const platform::MessageBoxRequest& request) {
        ++g_messageBoxes;
        g_lastMessageBox = request.text;
        return platform::MsgAnswer::Ok;
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    platform::SetMessageBoxHandler({});
    UninstallWxUiDispatcher();
    wxTheApp->OnExit();
    wxEntryCleanup();
    if (!PrivateDataFolder().empty())
        std::filesystem::remove_all(PrivateDataFolder());
    return 0;
}
