// The area trace of the area tool and of HC: placement, rubber band, undo, closing, results
// and the removal of unfinished traces.
#include "app/core/MeasureTools.h"

#include <algorithm>

#include "app/core/KALVEXDlg.h"
#include "measure/MeasureText.h"
#include "measure/ResultLabels.h"
#include "measure/TraceMeasure.h"

using namespace maindlg;

// Pushes the pointer as a temporary last point (twice while the trace is still empty at state 1,
// so the band is a segment from p to p). It draws the view with that point, then cuts the trace
// back to its earlier size, so the band is painted but never stored. The resize must come after
// DrawView.
void CMeasureTools::RubberBand(int viewCode, std::vector<draw::Point>& trace, draw::Point p) {
    const size_t before = trace.size();
    trace.push_back(p);
    if (d_.MeasureClickState == 1)
        trace.push_back(p);
    d_.DrawView(viewCode);
    trace.resize(before);
    Repaint(viewCode);
}

// With more than one point, drops the last point and moves the pointer back onto it so placing
// goes on from there. With one point or none, it empties the trace and ends the click sequence and
// the trace view.
void CMeasureTools::UndoTracePoint(int viewCode, std::vector<draw::Point>& trace) {
    if (trace.size() > 1) {
        const draw::Point last = trace.back();
        trace.pop_back();
        WarpToImagePoint(viewCode, last);
    } else {
        trace.clear();
        d_.MeasureClickState = 0;
        d_.m_nTraceView = 0;
        HideLoupe();
    }
    Redraw(viewCode);
}

void CMeasureTools::TraceMouse(int viewCode, int otherViewCode, draw::Point p, bool hc) {
    CCstmPictureCtrl& v = View(viewCode);
    CCstmPictureCtrl& main = View(kViewMain);
    // Every view takes its trace slot from the main view's counter, so all views share one slot
    // numbering.
    const auto s = static_cast<size_t>(WrapSlot(main.m_nTraceSlot));
    auto& trace = hc ? v.m_vecHcTrace : v.m_avecTrace[s];
    const int state = d_.MeasureClickState;
    // A fresh press: the slot's old trace goes, and its two result labels fall back to dashes
    // until the new trace closes.
    if (state == 1) {
        trace.clear();
        if (hc) {
            v.m_nHcTraceShown = 1;
        } else {
            v.m_abTraceFlag[s] = 1;
            // The slot's readings were of the trace this one takes the place of.
            SetResultLabel(FirstResultLabel(static_cast<int>(s)), CircumDashText(), false);
            SetResultLabel(SecondResultLabel(static_cast<int>(s)), AreaDashText(), false);
        }
        RubberBand(viewCode, trace, p);
        return;
    }
    if (state == 0 || state == 3) {
        if (!hc)
            v.m_abTraceFlag[s] = 1;
        RubberBand(viewCode, trace, p);
        return;
    }
    // The first point. A counter past 3, or any HC trace, starts again at slot 0, and the slot is
    // then read a second time from the counter that may have just changed.
    if (state == 2) {
        d_.m_nTraceView = viewCode;
        if (main.m_nTraceSlot > 3 || hc) {
            main.m_nTraceSlot = 0;
            RepaintLabels();
        }
        const auto slot = static_cast<size_t>(WrapSlot(main.m_nTraceSlot));
        auto& first = hc ? v.m_vecHcTrace : v.m_avecTrace[slot];
        first.clear();
        // In BB with halves of different depths, the other half's trace in the same slot is
        // removed and its flag cleared.
        if (!hc && otherViewCode != 0 && d_.m_nDisplayMode == kDisplayBB && BbDepthsDiffer()) {
            CCstmPictureCtrl& other = View(otherViewCode);
            other.m_avecTrace[slot].clear();
            other.m_abTraceFlag[slot] = 0;
        }
        first.push_back(p);
        if (hc)
            v.m_nHcTraceShown = 1;
        else
            v.m_abTraceFlag[slot] = 1;
        Redraw(viewCode);
        return;
    }
    // state 4: a later release
    if (viewCode != d_.m_nTraceView || trace.empty())
        return;
    // A release near the first point closes the trace once it has at least two points. The first
    // point is appended to close the outline and drawn before the results are computed. The click
    // state is left as it is here.
    if (trace.size() >= 2 && ClosesTrace(trace.front(), p)) {
        trace.push_back(trace.front());
        Redraw(viewCode);
        CloseTrace(viewCode, trace, hc);
        d_.m_nTraceView = 0;
        return;
    }
    // Any other release adds a vertex and moves the sequence to state 5.
    trace.push_back(p);
    if (trace.size() > 1)
        Redraw(viewCode);
    d_.MeasureClickState = 5;
}

void CMeasureTools::CloseTrace(int viewCode, std::vector<draw::Point>& trace, bool hc) {
    // An unknown depth gives no scale. `result` is then empty: HC commits no value, and the area
    // tool's labels get whatever FormatTraceTexts makes of an empty result.
    const auto result = MeasureTrace(trace, ScaleOfPoints(viewCode, trace));
    if (hc) {
        // An HC trace belongs to the selected still, or in B mode to the current cine frame;
        // otherwise no image (-1).
        const int image = d_.m_nObSelectedImage >= 0       ? d_.m_nObSelectedImage
                          : d_.m_nDisplayMode == kDisplayB ? CurrentCineFrame()
                                                           : -1;
        StoreObSlot(ObItemHc - 1, viewCode);
        m_obValues.Commit(ObItemHc, result ? std::optional<double>(result->perimeterMm) : std::nullopt,
                          image);
        return;
    }
    CCstmPictureCtrl& main = View(kViewMain);
    const int s = WrapSlot(main.m_nTraceSlot);
    const TraceTexts texts = FormatTraceTexts(result);
    SetResultLabel(FirstResultLabel(s), texts.perimeter, true);
    SetResultLabel(SecondResultLabel(s), texts.area, true);
    // The next area trace goes to the following slot; TraceMouse wraps it back to 0 once it passes
    // 3.
    ++main.m_nTraceSlot;
    RepaintLabels();
}

// Empties every slot of the view whose trace IsUnfinishedTrace reports and clears its flag.
// Returns whether any slot was emptied.
bool CMeasureTools::ClearUnfinishedMeasures(int viewCode) {
    CCstmPictureCtrl& v = View(viewCode);
    const int s = WrapSlot(View(kViewMain).m_nTraceSlot);
    bool removed = false;
    for (size_t i = 0; i < CCstmPictureCtrl::kTraceSlotCount; ++i) {
        if (!IsUnfinishedTrace(v.m_avecTrace[i]))
            continue;
        v.m_avecTrace[i].clear();
        v.m_abTraceFlag[i] = 0;
        SetResultLabel(FirstResultLabel(s), CircumDashText(), false);
        SetResultLabel(SecondResultLabel(s), AreaDashText(), false);
        removed = true;
    }
    return removed;
}
