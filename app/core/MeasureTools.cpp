// The click sequence, the scale of each view, the result labels, the distance and M-mode
// calipers, and the mouse move and right button of every tool.
#include "app/core/MeasureTools.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/core/KALVEXDlg.h"
#include "measure/EllipseMeasure.h"
#include "measure/MeasureText.h"
#include "measure/ResultLabels.h"
#include "measure/TraceMeasure.h"

using namespace maindlg;

namespace {

// Command codes passed to ExecCommand for a mouse message in the main, left and right view.
constexpr int kCmdMouseMain = 46;
constexpr int kCmdMouseLeft = 50;
constexpr int kCmdMouseRight = 54;

using LabelColourSet = std::array<CKALVEXDlg::CtlColours, kResultLabelCount>;

// The colours of each result label, compared before and after a click to find the labels that need
// repainting.
LabelColourSet ResultLabelColours(const CKALVEXDlg& d) {
    LabelColourSet colours{};
    for (int k = 0; k < kResultLabelCount; ++k)
        colours[static_cast<size_t>(k)] = d.OnCtlColor(ResultLabelControlId(k));
    return colours;
}

}  // namespace

CMeasureTools::CMeasureTools(CKALVEXDlg& dlg) : d_(dlg) {}

CCstmPictureCtrl& CMeasureTools::View(int viewCode) const {
    return d_.View(viewCode);
}

// The last client point is multiplied by the view scale and truncated. For example, (101, 50) at
// scale 1.5 gives (151, 75).
draw::Point CMeasureTools::Scaled(int viewCode) const {
    const double s = View(viewCode).m_dViewScale;
    return {static_cast<int>(m_ptMouse.x * s), static_cast<int>(m_ptMouse.y * s)};
}

bool CMeasureTools::BbDepthsDiffer() const {
    const CImageProc* proc = d_.m_pLiveProc.get();
    return proc && proc->Cine().GetSpecialDepth(0) != proc->Cine().GetSpecialDepth(1);
}

// Returns how many views a distance spans: 1 for OB/GY or kDisplayB, 1 or 2 for kDisplayBB
// depending on BbDepthsDiffer, and 3 for any other mode. DistanceMouse moves the other half in
// step for 2 and hands over the strip for 3.
int CMeasureTools::Span() const {
    if (d_.m_nTool == kToolObgy || d_.m_nDisplayMode == kDisplayB)
        return 1;
    if (d_.m_nDisplayMode == kDisplayBB)
        return BbDepthsDiffer() ? 2 : 1;
    return 3;
}

// Returns -1 without a live processor.
int CMeasureTools::CurrentCineFrame() const {
    const CImageProc* proc = d_.m_pLiveProc.get();
    return proc ? proc->Cine().GetCurrentIndex() : -1;
}

int CMeasureTools::DepthOfView(int viewCode) const {
    return DepthOfColumns(viewCode, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

// For OB/GY on the main view, a shown still depth other than -2 comes first. Otherwise the
// selected still's depth over xFrom..xTo is used, or -1 when no still is selected. The live cases
// each read their own depth, and a frame without a record gives -1.
int CMeasureTools::DepthOfColumns(int viewCode, int xFrom, int xTo) const {
    const CImageProc* proc = d_.m_pLiveProc.get();
    if (d_.m_nTool == kToolObgy && viewCode == kViewMain) {
        if (m_nShownStillDepth != -2)
            return m_nShownStillDepth;
        if (d_.m_nObSelectedImage >= 0)
            return d_.m_ports.obStills->StillDepthOver(d_.m_nObSelectedImage, xFrom, xTo);
        return -1;
    }
    if (!proc)
        return -1;
    const CCineRing& cine = proc->Cine();
    if (d_.m_nDisplayMode == kDisplayBB) {
        if (viewCode == kViewRight)
            return cine.GetSpecialDepth(1);
        return cine.GetSpecialDepth(0);  // the left half, or both halves merged at one depth
    }
    if (d_.m_nDisplayMode == kDisplayBM && viewCode == kViewRight)
        return d_.m_nMStripDepth;
    const auto record = cine.GetFrameRecord(cine.GetCurrentIndex());
    return record ? record->depth : -1;
}

MeasureScale CMeasureTools::ScaleOfView(int viewCode) const {
    return ScaleOfColumns(viewCode, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

// Without a live processor the scale is empty, even for an OB/GY still.
MeasureScale CMeasureTools::ScaleOfColumns(int viewCode, int xFrom, int xTo) const {
    const CImageProc* proc = d_.m_pLiveProc.get();
    if (!proc)
        return {};
    return MeasureScale::ForDepth(*proc, DepthOfColumns(viewCode, xFrom, xTo));
}

// The depth comes from the columns the points cover. For example, points at x 40, 300 and 120 ask
// for columns 40..300. With no points, the whole view is used.
MeasureScale CMeasureTools::ScaleOfPoints(int viewCode, const std::vector<draw::Point>& points) const {
    if (points.empty())
        return ScaleOfView(viewCode);
    const auto [lo, hi] = std::minmax_element(points.begin(), points.end(),
                                              [](draw::Point p, draw::Point q) { return p.x < q.x; });
    return ScaleOfColumns(viewCode, lo->x, hi->x);
}

// A label with a negative control id is ignored. With show false only the text changes, and the
// label keeps its visibility.
void CMeasureTools::SetResultLabel(int label, const std::string& text, bool show) {
    const int id = ResultLabelControlId(label);
    if (id < 0)
        return;
    d_.m_controls.SetText(id, text);
    if (show)
        d_.m_controls.Show(id, true);
}

// A label without a control gets a static empty string, so the returned reference stays valid.
const std::string& CMeasureTools::ResultLabelText(int label) const {
    static const std::string none;
    const int id = ResultLabelControlId(label);
    return id < 0 ? none : d_.m_controls.Text(id);
}

void CMeasureTools::RepaintLabels() {
    for (int id : kResultLabelControlIds)
        d_.m_controls.Repaint(id, true);
}

// The main view is drawn on its own. A left or right view redraws all the images.
void CMeasureTools::Redraw(int viewCode) {
    if (viewCode == kViewMain)
        d_.DrawView(kViewMain);
    else
        d_.RedrawImages();
}

void CMeasureTools::Repaint(int viewCode) {
    d_.m_ports.views->RepaintView(viewCode);
}

// This is Scaled in reverse, with rounding: (151, 75) at scale 1.5 gives client (101, 50).
// m_ptMouse is set too, so the next Scaled call matches the pointer.
void CMeasureTools::WarpToImagePoint(int viewCode, draw::Point p) {
    const double s = View(viewCode).m_dViewScale;
    const draw::Point client{static_cast<int>(p.x / s + 0.5), static_cast<int>(p.y / s + 0.5)};
    m_ptMouse = client;
    d_.m_ports.measureWindows->WarpPointer(viewCode, client);
}

void CMeasureTools::ShowLoupe() {
    d_.m_ports.loupe->Show();
}

void CMeasureTools::HideLoupe() {
    if (d_.m_ports.loupe->IsShown())
        d_.m_ports.loupe->Hide();
}

bool CMeasureTools::IsMeasureMode() const {
    return d_.m_nRunState == kFrozen && (d_.m_nObSelItem != 0 || d_.m_ports.obPanel->GetState() == 1);
}

// ---- click sequence

void CMeasureTools::OnMeasureLButton(int viewCode, const MeasurePointer& pointer) {
    if (!pointer.inside)
        return;
    m_ptMouse = pointer.point;
    d_.m_nLastClickView = viewCode;
    // MeasureClickState goes 0, then 1 at the first press, 2 at its release, 3 at the second press
    // and 4 at its release. EndClickSequence returns it to 0, and a press in a negative state also
    // resets it to 0. state is a reference, so changes made by the command below are seen.
    int& state = d_.MeasureClickState;
    // While a sequence runs, clicks in any view other than the pressed one are ignored.
    if (state != 0 && viewCode != d_.m_nPressView)
        return;
    // OB/GY measuring needs at least one thumbnail in the list.
    if (d_.m_nTool == kToolObgy && d_.m_ports.thumbnails->GetItemCount() == 0)
        return;
    const LabelColourSet coloursBefore = ResultLabelColours(d_);
    const bool frozen = d_.m_nRunState == kFrozen;
    if (pointer.message == kMsgLButtonDown) {
        // Each press drops the last snapshot. KeepPressedMeasure below may take a new one.
        m_pressed.reset();
        if (state == 0) {
            state = 1;
            d_.m_nPressView = viewCode;
            const int tool = d_.m_nTool;
            const bool stripArea =
                tool == kToolArea && viewCode == kViewRight && d_.m_nDisplayMode == kDisplayBM;
            if (frozen && (tool == kToolObgy || tool == kToolDistance || (tool == kToolArea && !stripArea)))
                ShowLoupe();
            if (tool == kToolObgy)
                RemoveLoneObPoints();
            if (tool == kToolDistance) {
                CCstmPictureCtrl& v = View(viewCode);
                // An odd count means a pair was left open, so its free point is dropped first. For
                // example, count 5 becomes 4 and flag 5 is cleared. The new count is copied to the
                // main view (except in kDisplayBM) and to the other half.
                if (v.m_nDistanceCount % 2 == 1) {
                    v.m_anDistanceFlag[static_cast<size_t>(v.m_nDistanceCount)] = 0;
                    --v.m_nDistanceCount;
                    if (d_.m_nDisplayMode != kDisplayBM)
                        View(kViewMain).m_nDistanceCount = v.m_nDistanceCount;
                    if (viewCode == kViewLeft)
                        View(kViewRight).m_nDistanceCount = v.m_nDistanceCount;
                    else if (viewCode == kViewRight)
                        View(kViewLeft).m_nDistanceCount = v.m_nDistanceCount;
                }
            }
        } else if (state > 0) {
            state = 3;
        } else {
            state = 0;
            HideLoupe();
        }
        KeepPressedMeasure(viewCode);
    } else {
        if (state < 1) {
            // No press of this view went before (it fell outside, on a panel, or a command
            // ended its sequence): a release alone is no click and places nothing.
            state = 0;
            HideLoupe();
            return;
        }
        // A release leaves nothing to restore.
        m_pressed.reset();
        state = state == 1 ? 2 : 4;
    }
    int message = pointer.message;
    const int command = viewCode == kViewLeft    ? kCmdMouseLeft
                        : viewCode == kViewRight ? kCmdMouseRight
                                                 : kCmdMouseMain;
    d_.ExecCommand(command, &message);
    // A click that reaches no tool (live, no tool, zoom) is whole at its release: left
    // half-way, the next tool's first click would count as its second.
    if (state == 4 || (state == 2 && !ClickReachesTool(viewCode)))
        EndClickSequence();
    // A label lights up while its measurement is under way; one whose colours the click
    // changed paints again, as its text may have stayed the same.
    const LabelColourSet coloursAfter = ResultLabelColours(d_);
    for (int k = 0; k < kResultLabelCount; ++k) {
        if (coloursAfter[static_cast<size_t>(k)] != coloursBefore[static_cast<size_t>(k)])
            d_.m_controls.Repaint(ResultLabelControlId(k), false);
    }
}

// Only a frozen image takes tool clicks. Area and ellipse refuse the right view in kDisplayBM.
// OB/GY needs a selected still and an AC, HC or two-point item.
bool CMeasureTools::ClickReachesTool(int viewCode) const {
    if (d_.m_nRunState != kFrozen)
        return false;
    const bool strip = viewCode == kViewRight && d_.m_nDisplayMode == kDisplayBM;
    const int item = d_.m_nObItem;
    switch (d_.m_nTool) {
        case kToolDistance:
            return true;
        case kToolArea:
        case kToolEllipse:
            return !strip;
        case kToolObgy:
            return d_.m_nObSelectedImage >= 0 &&
                   (item == ObItemAc || item == ObItemHc || IsTwoPointObItem(item));
        default:
            return false;
    }
}

void CMeasureTools::EndClickSequence() {
    d_.MeasureClickState = 0;
    d_.m_nPressView = 0;
    m_pressed.reset();
    HideLoupe();
}

void CMeasureTools::CancelMeasureSequence() {
    const int state = d_.MeasureClickState;
    // The snapshot exists only in states 1 and 3, between a press and its release. It is taken
    // before EndClickSequence discards it.
    const std::optional<PressedMeasure> pressed =
        state == 1 || state == 3 ? std::move(m_pressed) : std::optional<PressedMeasure>{};
    EndClickSequence();
    if (pressed)
        RestorePressedMeasure(*pressed);
    // Every view drops its open distance pair with a dash shown, then loses its unfinished
    // measures and OB results.
    for (int vc : {kViewMain, kViewLeft, kViewRight})
        DropOpenPair(vc, true);
    for (int vc : {kViewMain, kViewLeft, kViewRight}) {
        ClearUnfinishedMeasures(vc);
        ResetObMeasureResults(vc);
    }
    d_.m_nTraceView = 0;
    // What was dropped leaves the picture as well.
    if (d_.m_nRunState == kFrozen)
        d_.RedrawImages();
}

void CMeasureTools::DropOpenPair(int viewCode, bool showDash) {
    CCstmPictureCtrl& v = View(viewCode);
    // An odd count means a pair holds only its first point. For example, count 3 is pair 1: flags
    // 3 and 2 are cleared and the count becomes 2.
    if (v.m_nDistanceCount % 2 == 0)
        return;
    const int pair = (v.m_nDistanceCount - 1) / 2;
    v.m_anDistanceFlag[static_cast<size_t>(v.m_nDistanceCount)] = 0;
    v.m_anDistanceFlag[static_cast<size_t>(v.m_nDistanceCount - 1)] = 0;
    --v.m_nDistanceCount;
    if (!showDash)
        return;
    if (viewCode == kViewRight && d_.m_nDisplayMode == kDisplayBM)
        SetResultLabel(SecondResultLabel(pair), kMModeDashText, true);
    else
        SetResultLabel(FirstResultLabel(pair), kDistanceDashText, true);
}

// Runs only while frozen and passes the click to the current tool. The depth and message arguments
// are ignored.
void CMeasureTools::OnMeasureMouse(int viewCode, int otherViewCode, int /*depth*/, int /*message*/) {
    if (d_.m_nRunState != kFrozen)
        return;
    const draw::Point p = Scaled(viewCode);
    switch (d_.m_nTool) {
        case kToolZoom: {
            CCstmPictureCtrl& v = View(viewCode);
            // Zoom moves the magnifier to the unscaled client point.
            v.m_nMagnifierX = m_ptMouse.x;
            v.m_nMagnifierY = m_ptMouse.y;
            Redraw(viewCode);
            break;
        }
        case kToolArea:
            TraceMouse(viewCode, otherViewCode, p, false);
            break;
        case kToolEllipse:
            EllipseToolMouse(viewCode, p);
            break;
        case kToolDistance:
            DistanceMouse(viewCode, otherViewCode, p);
            break;
        case kToolObgy:
            if (d_.m_nObSelectedImage < 0)
                break;
            if (d_.m_nObItem == ObItemAc)
                AcMouse(viewCode, p);
            else if (d_.m_nObItem == ObItemHc)
                TraceMouse(viewCode, otherViewCode, p, true);
            else if (IsTwoPointObItem(d_.m_nObItem))
                ObPairMouse(viewCode, p);
            break;
        default:
            break;
    }
}

// ---- distance and M-mode calipers

void CMeasureTools::ShowDistanceText(int viewCode, int pointIndex, int label) {
    const CCstmPictureCtrl& v = View(viewCode);
    // A point index with no following point is ignored.
    if (pointIndex < 0 || pointIndex + 1 >= CCstmPictureCtrl::kDistancePointCount)
        return;
    const auto i = static_cast<size_t>(pointIndex);
    SetResultLabel(label, DistanceText(v.m_aptDistance[i], v.m_aptDistance[i + 1], ScaleOfView(viewCode)),
                   true);
}

void CMeasureTools::ShowMModeMeasureText(int pointIndex, int pair) {
    const CCstmPictureCtrl& v = View(kViewRight);
    if (pointIndex < 0 || pointIndex + 1 >= CCstmPictureCtrl::kDistancePointCount)
        return;
    const auto i = static_cast<size_t>(pointIndex);
    SetResultLabel(SecondResultLabel(pair),
                   MModeText(v.m_aptDistance[i], v.m_aptDistance[i + 1], d_.m_nMColumnsPerSecond,
                             ScaleOfView(kViewRight)),
                   true);
}

// On the right view in kDisplayBM a pair reports in its second label. Everywhere else it reports
// in its first.
int CMeasureTools::PairLabel(int viewCode, int pair) const {
    return viewCode == kViewRight && d_.m_nDisplayMode == kDisplayBM ? SecondResultLabel(pair)
                                                                     : FirstResultLabel(pair);
}

void CMeasureTools::ShowPairText(int viewCode, int pointIndex, int pair) {
    if (viewCode == kViewRight && d_.m_nDisplayMode == kDisplayBM)
        ShowMModeMeasureText(pointIndex, pair);
    else
        ShowDistanceText(viewCode, pointIndex, FirstResultLabel(pair));
}

void CMeasureTools::DistanceMouse(int viewCode, int otherViewCode, draw::Point p) {
    CCstmPictureCtrl& v = View(viewCode);
    CCstmPictureCtrl& main = View(kViewMain);
    const int span = Span();
    const int state = d_.MeasureClickState;
    auto& count = v.m_nDistanceCount;
    const auto n = static_cast<size_t>(count);
    // On the first press, both points of the next pair are placed at p, but only the first is
    // drawn, and the text shows at once.
    if (state == 1) {
        v.m_aptDistance[n] = p;
        v.m_aptDistance[n + 1] = p;
        v.m_anDistanceFlag[n] = 1;
        v.m_anDistanceFlag[n + 1] = 0;
        ShowPairText(viewCode, count, count / 2);
        Redraw(viewCode);
        return;
    }
    // On the second press, the point moves without being counted; the release counts it.
    if (state == 3) {
        v.m_aptDistance[n] = p;
        v.m_anDistanceFlag[n] = 1;
        return;
    }
    // In a two-view span, a release in a half other than the pressed one is ignored.
    if (span == 2 && viewCode != d_.m_nPressView && d_.m_nPressView != 0)
        return;
    CCstmPictureCtrl* other = (span == 2 && otherViewCode != 0) ? &View(otherViewCode) : nullptr;
    // In a three-view span, a left-view release over an undrawn point moves the strip's count on
    // by one, modulo kDistancePointCount, when the strip has a drawn point there. It then ends the
    // sequence.
    if (span == 3 && state == 4 && viewCode == kViewLeft && v.m_anDistanceFlag[n] == 0) {
        CCstmPictureCtrl& strip = View(kViewRight);
        if (strip.m_anDistanceFlag[static_cast<size_t>(strip.m_nDistanceCount)] != 0) {
            strip.m_nDistanceCount = (strip.m_nDistanceCount + 1) % CCstmPictureCtrl::kDistancePointCount;
            d_.MeasureClickState = 0;
            return;
        }
    }
    // The release places and counts the point. For example, count 2 becomes 3, and because 3 is
    // odd, free point 3 starts at p for the rubber band.
    v.m_aptDistance[n] = p;
    v.m_anDistanceFlag[n] = 1;
    ++count;
    // The other half moves in step; its count never runs past the last point.
    if (other && other->m_nDistanceCount < CCstmPictureCtrl::kDistancePointCount) {
        other->m_anDistanceFlag[static_cast<size_t>(other->m_nDistanceCount)] = 0;
        ++other->m_nDistanceCount;
    }
    // In spans of 2 or 3, a point placed off the main view is copied into the main view, and the
    // main view's count follows.
    if (span >= 2 && &v != &main) {
        if (main.m_nDistanceCount < CCstmPictureCtrl::kDistancePointCount)
            main.m_aptDistance[static_cast<size_t>(main.m_nDistanceCount)] = p;
        main.m_nDistanceCount = count;
    }
    if (count % 2 == 1) {
        const auto free = static_cast<size_t>(count);
        v.m_aptDistance[free] = p;
        v.m_anDistanceFlag[free] = 1;
        if (other && other->m_nDistanceCount < CCstmPictureCtrl::kDistancePointCount)
            other->m_anDistanceFlag[static_cast<size_t>(other->m_nDistanceCount)] = 0;
        if (span >= 2 && &v != &main && main.m_nDistanceCount < CCstmPictureCtrl::kDistancePointCount)
            main.m_aptDistance[static_cast<size_t>(main.m_nDistanceCount)] = p;
    }
    // The placed point goes into the picture before the view shows it again.
    Redraw(viewCode);
    // An even, nonzero count closes a pair. For example, count 4 shows the text of points 2 and 3
    // as pair 1.
    if (count % 2 == 0 && count != 0)
        ShowPairText(viewCode, count - 2, count / 2 - 1);
    // When the count reaches the array size, every count wraps to 0, so later pairs reuse the
    // points from 0.
    if (count >= CCstmPictureCtrl::kDistancePointCount) {
        count = 0;
        if (other)
            other->m_nDistanceCount = 0;
        if (span >= 2)
            main.m_nDistanceCount = 0;
        RepaintLabels();
    }
}

// ---- mouse move and right button

void CMeasureTools::OnMeasureMouseMove(int viewCode, const MeasurePointer& pointer) {
    if (d_.m_nRunState != kFrozen || !pointer.inside)
        return;
    const int state = d_.MeasureClickState;
    if (state != 0 && viewCode != d_.m_nPressView)
        return;
    m_ptMouse = pointer.point;
    const draw::Point p = Scaled(viewCode);
    CCstmPictureCtrl& v = View(viewCode);
    const int tool = d_.m_nTool;
    const int item = d_.m_nObItem;
    const bool obImage = tool == kToolObgy && d_.m_nObSelectedImage >= 0;
    // With an odd count the free point follows the pointer. With an even count during the first
    // press, both points of the next pair follow. For example, n = 3 moves point 3 and shows pair
    // 1.
    if (tool == kToolDistance && state != 0) {
        const int n = v.m_nDistanceCount;
        if (n % 2 == 1) {
            v.m_aptDistance[static_cast<size_t>(n)] = p;
            ShowPairText(viewCode, n - 1, (n + 1) / 2 - 1);
        } else if (state == 1) {
            v.m_aptDistance[static_cast<size_t>(n)] = p;
            v.m_aptDistance[static_cast<size_t>(n + 1)] = p;
            ShowPairText(viewCode, n, (n + 2) / 2 - 1);
        }
        Redraw(viewCode);
        return;
    }
    if ((tool == kToolArea || (obImage && item == ObItemHc)) && state != 0) {
        // Area traces skip the right view except in kDisplayBB. The band is drawn in the trace's
        // view, or in any view during a first press.
        const bool areaView = viewCode != kViewRight || d_.m_nDisplayMode == kDisplayBB;
        if (tool == kToolArea && !areaView)
            return;
        auto& trace = tool == kToolArea
                          ? v.m_avecTrace[static_cast<size_t>(WrapSlot(View(kViewMain).m_nTraceSlot))]
                          : v.m_vecHcTrace;
        if (viewCode == d_.m_nTraceView || state == 1)
            RubberBand(viewCode, trace, p);
        return;
    }
    if (tool == kToolEllipse || (obImage && item == ObItemAc)) {
        CEllipseCaliper& e =
            tool == kToolEllipse ? v.m_aEllipse[static_cast<size_t>(v.m_nEllipseCurrent)] : v.m_ellipseObgy;
        // While placing, the pointer is stored as the free point. While dragging, the active
        // handle moves, and a centre drag adds the offset held in the free-point fields.
        if (e.state == EllipseStatePlacing) {
            v.m_nEllipseFreeX = p.x;
            v.m_nEllipseFreeY = p.y;
        } else if (e.state == EllipseStateDragging) {
            d_.m_ports.measureWindows->SetSizingCursor(true);
            draw::Point q = p;
            if (v.m_nActiveHandle == CEllipseCaliper::kCentre)
                q = {p.x + v.m_nEllipseFreeX, p.y + v.m_nEllipseFreeY};
            e.SetPoint(q, v.m_nActiveHandle, 2);
            if (tool == kToolEllipse)
                UpdateEllipseResults(viewCode);
            else
                UpdateAcResult();
        }
        Redraw(viewCode);
        return;
    }
    if (obImage && IsTwoPointObItem(item) && state != 0) {
        const int k = item - 1;
        // At step 1, the second point of a two-point OB item follows the pointer, except for
        // ObItemSl.
        if (v.m_anObgyStep[static_cast<size_t>(k)] == 1 && item != ObItemSl) {
            v.m_aptObgy[static_cast<size_t>(2 * k + 1)] = p;
            UpdateObCaliper(viewCode, item, false, 2 * k + 1, p);
        }
        Redraw(viewCode);
    }
}

void CMeasureTools::OnMeasureRButtonUp(int viewCode, const MeasurePointer& pointer) {
    if (!pointer.inside || d_.m_nRunState != kFrozen)
        return;
    m_ptMouse = pointer.point;
    const draw::Point p = Scaled(viewCode);
    CCstmPictureCtrl& v = View(viewCode);
    const int tool = d_.m_nTool;
    const int state = d_.MeasureClickState;
    // For an open pair, the fixed first point moves to the pointer and the pointer warps to the
    // old first point, which becomes the free end.
    if (tool == kToolDistance) {
        const int n = v.m_nDistanceCount;
        if (n % 2 == 0)
            return;
        const auto first = static_cast<size_t>(n - 1);
        const draw::Point old = v.m_aptDistance[first];
        v.m_aptDistance[first] = p;
        v.m_aptDistance[first + 1] = old;
        WarpToImagePoint(viewCode, old);
        ShowPairText(viewCode, n - 1, (n + 1) / 2 - 1);
        Redraw(viewCode);
        return;
    }
    // The other tools act only during a sequence. Area and HC traces lose their last point, and AC
    // only redraws.
    if (state == 0)
        return;
    if (tool == kToolArea) {
        UndoTracePoint(viewCode, v.m_avecTrace[static_cast<size_t>(WrapSlot(View(kViewMain).m_nTraceSlot))]);
        return;
    }
    if (tool != kToolObgy)
        return;
    const int item = d_.m_nObItem;
    if (item == ObItemHc) {
        UndoTracePoint(viewCode, v.m_vecHcTrace);
    } else if (item == ObItemAc) {
        Redraw(viewCode);
    } else if (IsTwoPointObItem(item) && v.m_anObgyStep[static_cast<size_t>(item - 1)] == 1) {
        const auto q = static_cast<size_t>(2 * (item - 1));
        const draw::Point old = v.m_aptObgy[q];
        v.m_aptObgy[q] = p;
        v.m_aptObgy[q + 1] = old;
        v.m_abObgyFlag[q + 1] = 1;
        WarpToImagePoint(viewCode, old);
        UpdateObCaliper(viewCode, item, false, static_cast<int>(q) + 1, old);
        Redraw(viewCode);
    }
}
