// A press released over another view, or outside every view, is no click: what the press
// wrote over is kept until its release and given back when the sequence is cancelled.
#include "app/core/MeasureTools.h"

#include "app/core/KALVEXDlg.h"
#include "measure/ResultLabels.h"

using namespace maindlg;

// Records the label's text and whether its control is shown, so RestorePressedMeasure can put both
// back.
void CMeasureTools::KeepLabel(PressedMeasure& kept, int label) const {
    kept.labels.push_back(
        {label, ResultLabelText(label), d_.m_controls.IsShown(ResultLabelControlId(label))});
}

void CMeasureTools::KeepPressedMeasure(int viewCode) {
    // Called right after a press sets state 1 or 3. When it returns early, m_pressed stays empty,
    // because OnMeasureLButton reset it before the call.
    const int state = d_.MeasureClickState;
    if (!ClickReachesTool(viewCode) || (state != 1 && state != 3))
        return;
    const CCstmPictureCtrl& v = View(viewCode);
    const int tool = d_.m_nTool;
    // Outside the OB/GY tool, item is 0, which leads to the ellipse, area or distance branches
    // below.
    const int item = tool == kToolObgy ? d_.m_nObItem : 0;
    const bool ellipse = tool == kToolEllipse || item == ObItemAc;
    // A later press of a pair or a trace only adds to what the cancel removes anyway; an
    // ellipse's later press can start one, select one or grab a handle.
    if (state == 3 && !ellipse)
        return;
    PressedMeasure kept;
    kept.viewCode = viewCode;
    kept.obItem = item;
    // The OB values are copied for any OB item, so a cancel can restore them and abandon that
    // item.
    if (item != 0)
        kept.obValues = m_obValues;
    if (ellipse) {
        kept.ellipses = PressedMeasure::Ellipses{
            v.m_aEllipse,          v.m_ellipseObgy,   v.m_nEllipseCount, v.m_nEllipseCurrent,
            v.m_nObgyEllipseShown, v.m_nEllipseFreeX, v.m_nEllipseFreeY, v.m_nActiveHandle};
        // A drag rewrites the readings of every ellipse of the view.
        if (tool == kToolEllipse) {
            for (int k = 0; k < kResultLabelCount; ++k)
                KeepLabel(kept, k);
        }
    } else if (item == ObItemHc) {
        kept.trace = PressedMeasure::Trace{-1, v.m_vecHcTrace, v.m_nHcTraceShown};
    } else if (tool == kToolArea) {
        // The area tool keeps the trace slot picked by the main view's slot counter, along with
        // both of that slot's result labels.
        const int s = WrapSlot(View(kViewMain).m_nTraceSlot);
        kept.trace = PressedMeasure::Trace{s, v.m_avecTrace[static_cast<size_t>(s)],
                                           v.m_abTraceFlag[static_cast<size_t>(s)]};
        KeepLabel(kept, FirstResultLabel(s));
        KeepLabel(kept, SecondResultLabel(s));
    } else if (item != 0) {
        // Each two-point OB item owns the point pair starting at 2 * (item - 1). For example, item
        // 3 keeps points 4 and 5.
        const auto q = static_cast<size_t>(2 * (item - 1));
        kept.pair = PressedMeasure::Pair{
            q, {v.m_aptObgy[q], v.m_aptObgy[q + 1]}, {v.m_abObgyFlag[q], v.m_abObgyFlag[q + 1]}};
    } else {
        // The pair at the current count is kept, along with its label. A count whose pair would
        // run past the array keeps nothing. For example, n = 4 keeps points 4 and 5 and the label
        // of pair 2.
        const int n = v.m_nDistanceCount;
        if (n < 0 || n + 1 >= CCstmPictureCtrl::kDistancePointCount)
            return;
        const auto i = static_cast<size_t>(n);
        kept.pair = PressedMeasure::Pair{i,
                                         {v.m_aptDistance[i], v.m_aptDistance[i + 1]},
                                         {v.m_anDistanceFlag[i], v.m_anDistanceFlag[i + 1]}};
        KeepLabel(kept, PairLabel(viewCode, n / 2));
    }
    m_pressed = std::move(kept);
}

// Writes back only the parts the snapshot holds. A pair goes to the OB or distance arrays
// depending on obItem. A trace with slot -1 goes to the HC trace, and any other trace goes to its
// area slot.
void CMeasureTools::RestorePressedMeasure(const PressedMeasure& kept) {
    CCstmPictureCtrl& v = View(kept.viewCode);
    if (const auto& pair = kept.pair) {
        for (size_t i = 0; i < 2; ++i) {
            if (kept.obItem != 0) {
                v.m_aptObgy[pair->index + i] = pair->points[i];
                v.m_abObgyFlag[pair->index + i] = static_cast<uint8_t>(pair->drawn[i]);
            } else {
                v.m_aptDistance[pair->index + i] = pair->points[i];
                v.m_anDistanceFlag[pair->index + i] = static_cast<int8_t>(pair->drawn[i]);
            }
        }
    }
    if (const auto& trace = kept.trace) {
        if (trace->slot < 0) {
            v.m_vecHcTrace = trace->points;
            v.m_nHcTraceShown = trace->drawn;
        } else {
            v.m_avecTrace[static_cast<size_t>(trace->slot)] = trace->points;
            v.m_abTraceFlag[static_cast<size_t>(trace->slot)] = static_cast<uint8_t>(trace->drawn);
        }
    }
    if (const auto& e = kept.ellipses) {
        v.m_aEllipse = e->tool;
        v.m_ellipseObgy = e->ac;
        v.m_nEllipseCount = e->count;
        v.m_nEllipseCurrent = e->current;
        v.m_nObgyEllipseShown = e->acShown;
        v.m_nEllipseFreeX = e->freeX;
        v.m_nEllipseFreeY = e->freeY;
        v.m_nActiveHandle = e->activeHandle;
        // The sizing cursor that an ellipse drag turns on is switched off again.
        d_.m_ports.measureWindows->SetSizingCursor(false);
    }
    for (const PressedMeasure::Label& l : kept.labels) {
        // Each label gets its text back without being shown, and then takes its own kept
        // visibility.
        SetResultLabel(l.label, l.text, false);
        d_.m_controls.Show(ResultLabelControlId(l.label), l.shown);
    }
    if (kept.obValues) {
        m_obValues = *kept.obValues;
        AbandonObItem(kept.obItem);
    }
}
