// The window side of the main window's core, as plain models: what the frame would show,
// kept so tests (and the benchmark) can read it. Sliders clamp like the real ones.
#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/core/MainDlgPorts.h"

namespace coretest {

// Records what the core asks of the frame: the last title and wait-cursor flag, a count of
// redraws, and every EndDialog result in call order, so a test can tell if the dialog was ended
// more than once.
class FakeWindow : public IMainWindow {
public:
    void SetTitle(const std::string& t) override { title = t; }
    draw::Point GetClientSize() const override { return client; }
    void Redraw() override { ++redraws; }
    void SetWaitCursor(bool wait) override { waitCursor = wait; }
    void EndDialog(int result) override { endResults.push_back(result); }

    std::string title;
    // GetClientSize reports this size until a test changes it.
    draw::Point client{900, 680};
    int redraws = 0;
    bool waitCursor = false;
    std::vector<int> endResults;
};

// Every setter bumps one shared counter and drops its arguments. Only per-id repaint counts and
// the focused id are kept. GetFocusedControl returns the last id given to SetFocusTo, or 0 if none
// was given.
class FakeControls : public IMainControls {
public:
    void ShowControl(int, bool) override { ++calls; }
    void EnableControl(int, bool) override { ++calls; }
    void SetControlText(int, const std::string&) override { ++calls; }
    void SetButtonState(int, int) override { ++calls; }
    void SetChecked(int, bool) override { ++calls; }
    void SetFaces(int, const maindlg::ButtonFaces&) override { ++calls; }
    void RepaintControl(int id, bool) override { ++repaints[id]; }
    void SetFocusTo(int id) override { focused = id; }
    int GetFocusedControl() const override { return focused; }

    int calls = 0;
    int focused = 0;
    std::map<int, int> repaints;
};

// Keeps the last show flag and a repaint count for each view code. A code that was never touched
// has no entry.
class FakeViews : public IMainViews {
public:
    void ShowView(int code, bool show) override { shown[code] = show; }
    void RepaintView(int code) override { ++repaints[code]; }
    std::map<int, bool> shown;
    std::map<int, int> repaints;
};

// Set clamps into [min, max]: with min 60 and max 120, Set(200) stores 120. Changing min or max
// does not re-clamp pos by itself, so the owners call Set(pos) after a range change. std::clamp
// needs min not above max.
struct FakeSlider {
    int min = 0;
    int max = 100;
    int pos = 0;
    void Set(int p) { pos = std::clamp(p, min, max); }
};

// Map entries are made on first access through operator[] with these defaults, so a button never
// set reads as enabled, shown, state 5 and kind 1.
struct FakeButton {
    bool enabled = true;
    int state = 5;
    int kind = 1;
    std::string caption;
    std::string sub1;
    std::string sub2;
    bool shown = true;
};

// Placement shared by the three panel fakes. PlaceAndShow keeps the rectangle and shows the panel.
// Panels start hidden.
template <typename Base>
class FakePanelBase : public Base {
public:
    void PlaceAndShow(const draw::Rect& r) override {
        rect = r;
        shown = true;
    }
    void Show(bool s) override { shown = s; }
    bool IsShown() const override { return shown; }
    // Ids with no anchor give -1. Each derived panel seeds its one anchor in its constructor.
    int AnchorRight(int id) const override {
        const auto it = anchors.find(id);
        return it == anchors.end() ? -1 : it->second;
    }
    bool shown = false;
    draw::Rect rect{};
    std::map<int, int> anchors;
};

class FakeLivePanel : public FakePanelBase<ILivePanel> {
public:
    // The gradation control's right edge is fixed at 179 for layout code that reads it.
    FakeLivePanel() { anchors[maindlg::IDC_LIVE_GRADATION] = 179; }
    void EnableButton(int id, bool e) override { buttons[id].enabled = e; }
    // Uses find, so a query adds no entry. An unknown id reads as enabled, the same as a new
    // FakeButton.
    bool IsButtonEnabled(int id) const override {
        const auto it = buttons.find(id);
        return it == buttons.end() ? true : it->second.enabled;
    }
    void SetButtonState(int id, int s) override { buttons[id].state = s; }
    void SetButtonKind(int id, int k) override { buttons[id].kind = k; }
    // The record caption goes to IDC_LIVE_REC's caption. SetButtonText writes sub1, not caption.
    void SetRecButtonText(const std::string& t) override { buttons[maindlg::IDC_LIVE_REC].caption = t; }
    void SetButtonText(int id, const std::string& t) override { buttons[id].sub1 = t; }
    void SetButtonSubText2(int id, const std::string& t) override { buttons[id].sub2 = t; }
    void SetFreezeChecked(bool c) override { freezeChecked = c; }
    bool IsFreezeChecked() const override { return freezeChecked; }
    void SetGamma(double g) override { gamma = g; }
    void SetRecTimeText(const std::string& t) override { recTime = t; }
    // Always false, whatever FocusButton was given, which only records the id.
    bool IsButtonFocused() const override { return false; }
    void FocusButton(int id) override { focused = id; }

    std::map<int, FakeButton> buttons;
    bool freezeChecked = true;  // the panel starts frozen
    double gamma = 0.0;
    std::string recTime;
    int focused = 0;
};

class FakeStcPanel : public FakePanelBase<IStcPanel> {
public:
    FakeStcPanel() { anchors[maindlg::IDC_STC_ANCHOR] = 158; }
    // One range goes to all ten sliders, and each position is clamped again. A slider at 80 moved
    // to a 0..50 range ends at 50.
    void SetSliderRange(int mn, int mx) override {
        for (FakeSlider& s : sliders) {
            s.min = mn;
            s.max = mx;
            s.Set(s.pos);
        }
    }
    // at() throws std::out_of_range for any index outside 0..9, and so does SetSliderPos.
    int GetSliderPos(int i) const override { return sliders.at(static_cast<size_t>(i)).pos; }
    void SetSliderPos(int i, int p) override { sliders.at(static_cast<size_t>(i)).Set(p); }
    // The label changes only while values are shown. Otherwise it keeps its old text.
    void UpdateValueLabel(int i) override {
        if (showValues)
            labels.at(static_cast<size_t>(i)) = std::to_string(GetSliderPos(i));
    }
    void SetShowValues(bool s) override { showValues = s; }
    void SetAutoButton(const std::string& c, int s) override {
        autoCaption = c;
        autoState = s;
    }
    void EnableBackButton(bool e) override { backEnabled = e; }
    bool IsButtonFocused() const override { return false; }
    void FocusBackButton() override { backFocused = true; }

    // All ten start at the FakeSlider defaults: range 0..100, position 0.
    std::array<FakeSlider, 10> sliders{};
    std::array<std::string, 10> labels{};
    bool showValues = false;
    std::string autoCaption;
    int autoState = 5;
    bool backEnabled = true;
    bool backFocused = false;
};

class FakeRightPanel : public FakePanelBase<IRightPanel> {
public:
    FakeRightPanel() {
        // Entries are {min, max, pos}. Only these four ids exist: at() in the accessors throws for
        // any other id.
        sliders[maindlg::IDC_R_DEPTH] = {20, 240, 225};
        sliders[maindlg::IDC_R_GAIN] = {0, 100, 50};
        sliders[maindlg::IDC_R_CONTRAST] = {0, 200, 150};
        sliders[maindlg::IDC_R_GAMMA] = {60, 120, 80};
    }
    int GetSliderPos(int id) const override { return sliders.at(id).pos; }
    void SetSliderPos(int id, int p) override { sliders.at(id).Set(p); }
    int GetSliderMin(int id) const override { return sliders.at(id).min; }
    int GetSliderMax(int id) const override { return sliders.at(id).max; }
    // The trailing flag is ignored. The position is clamped again into the new range.
    void SetSliderRange(int id, int mn, int mx, bool) override {
        FakeSlider& s = sliders.at(id);
        s.min = mn;
        s.max = mx;
        s.Set(s.pos);
    }
    // Fixed by id rather than stored: gain and contrast always read as reversed.
    bool IsSliderReversed(int id) const override {
        return id == maindlg::IDC_R_GAIN || id == maindlg::IDC_R_CONTRAST;
    }
    void SetValueText(int id, const std::string& t) override { values[id] = t; }
    // The pointer is ignored. Each call is counted and reports success.
    bool RedrawSliderValues(const void*) override {
        ++sliderRedraws;
        return true;
    }
    // Frequency buttons are made on first touch with FakeButton defaults.
    void SetFreqButtonCaption(int id, const std::string& c) override { freq[id].caption = c; }
    void EnableFreqButton(int id, bool e) override { freq[id].enabled = e; }
    void ShowFreqButton(int id, bool s) override { freq[id].shown = s; }
    void SetFreqButtonState(int id, int s) override { freq[id].state = s; }
    void RedrawFreqButtons() override { ++freqRedraws; }

    std::map<int, FakeSlider> sliders;
    std::map<int, std::string> values;
    std::map<int, FakeButton> freq;
    int sliderRedraws = 0;
    int freqRedraws = 0;
};

class FakeTimers : public ITimerHost {
public:
    // tickPeriod 0 means no tick is running. Starting a timer id again replaces its period, and
    // killing an unknown id does nothing.
    void StartTick(int ms) override { tickPeriod = ms; }
    void StopTick() override { tickPeriod = 0; }
    void StartTimer(int id, int ms) override { timers[id] = ms; }
    void KillTimer(int id) override { timers.erase(id); }
    int tickPeriod = 0;
    std::map<int, int> timers;
};

class FakeKeyboard : public IKeyboardState {
public:
    ModifierKeys Read() const override { return keys; }
    // Starts with the first ModifierKeys field set and the other two clear. Tests assign keys to
    // change what Read returns.
    ModifierKeys keys{true, false, false};
};

class FakeLoupe : public IFingerLoupe {
public:
    bool IsShown() const override { return shown; }
    void Hide() override { shown = false; }
    void FollowCursor() override { ++follows; }
    // Visibility follows the argument. FollowCursor only counts calls and does not show the loupe.
    void ShowAtWindowCorner(bool show) override { shown = show; }
    bool shown = false;
    int follows = 0;
};

// The change-of-patient dialog, answered by picking one patient.
class PickPatient : public IPatientDialogs {
public:
    PickPatient(std::string id, std::string name) : id_(std::move(id)), name_(std::move(name)) {}
    // Every run answers with result 1 and the patient given to the constructor. It echoes the
    // current id back unchanged.
    PatientChoice RunChangePatientDialog(const std::string& currentId) override {
        PatientChoice choice;
        choice.currentId = currentId;
        choice.result = 1;
        choice.selId = id_;
        choice.selName = name_;
        return choice;
    }

private:
    std::string id_;
    std::string name_;
};

// Every window-side fake and the ports that point at them.
struct FakeWindowSide {
    FakeWindow window;
    FakeControls controls;
    FakeViews views;
    FakeLivePanel live;
    FakeStcPanel stc;
    FakeRightPanel right;
    FakeTimers timers;
    FakeKeyboard keyboard;
    FakeLoupe loupe;

    // The ports point into this struct, so they are valid only while it lives at the same address.
    // Ports not set here stay at MainDlgPorts defaults, and a test that needs patients, thumbnails
    // or review assigns them on the returned copy.
    MainDlgPorts Ports() {
        MainDlgPorts p;
        p.window = &window;
        p.controls = &controls;
        p.views = &views;
        p.livePanel = &live;
        p.stcPanel = &stc;
        p.rightPanel = &right;
        p.timers = &timers;
        p.keyboard = &keyboard;
        p.loupe = &loupe;
        return p;
    }
};

}  // namespace coretest
