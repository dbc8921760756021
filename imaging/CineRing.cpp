/*
 * Keeps the ring of converted frames, the per-side display slots and the two special frames, with
 * every member read or written under the one mutex. Commit fills the slot at the write index and
 * wraps it to 0 after the last slot. Readers reach a frame through FrameImage and Shown, so an
 * index outside the ring and the two special values gives nothing. A slot with no pixels, or not
 * marked written, shows the shared black image. Pixels for ring slots come from one block pool,
 * either on first copy or ahead of time on a thread of the ring's own.
 */
#include "imaging/CineRing.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "imaging/ScanGeometry.h"

namespace {
// Built on first call and shared by every caller by reference, so reading an unwritten frame
// allocates nothing.
const Image8& Black() {
    static const Image8 black(kImageSize, kImageSize, 0);
    return black;
}
// An image with no pixels yet (a ring slot never filled) stands in as black, so callers never get
// a zero-size image.
const Image8& OrBlack(const Image8& image) {
    return image.empty() ? Black() : image;
}
}  // namespace

// Each ring image is only bound to the pool here; it gets its pixels later, through PreparePixels
// or the resize in CopyPixels.
CCineRing::CCineRing()
    : pixels_(static_cast<size_t>(kImageSize) * kImageSize, kCineFrames),
      written_(kCineFrames, false),
      records_(kCineFrames) {
    ring_.reserve(kCineFrames);
    for (int i = 0; i < kCineFrames; ++i)
        ring_.emplace_back(&pixels_);
}

// The flag goes up before the join so the preparer stops at its next slot instead of walking all
// of them; it must end before ring_ and mutex_ are destroyed.
CCineRing::~CCineRing() {
    stopPreparing_ = true;
    if (preparer_.joinable())
        preparer_.join();
}

// A target that already has the source's size is overwritten in place with no new allocation; an
// empty source copies black.
void CCineRing::CopyPixels(const Image8& from, Image8& to) {
    const Image8& source = OrBlack(from);
    if (to.width() != source.width() || to.height() != source.height())
        to.Resize(source.width(), source.height());
    std::memcpy(to.data(), source.data(), source.size());
}

// Callers hold the lock; the returned pointer is only good while they do.
Image8* CCineRing::FrameImage(int index) {
    if (IsRingIndex(index))
        return &ring_[index];
    if (index == kSpecialFrameA)
        return &special_[0];
    if (index == kSpecialFrameB)
        return &special_[1];
    return nullptr;
}

// The written flag, not the pixels, decides: after ClearFrames a slot keeps its old pixels but
// reads black here.
const Image8& CCineRing::Shown(int index) {
    if (IsRingIndex(index))
        return written_[index] ? OrBlack(ring_[index]) : Black();
    const Image8* image = FrameImage(index);
    return image ? OrBlack(*image) : Black();
}

void CCineRing::MarkWritten(int index, bool written) {
    if (IsRingIndex(index))
        written_[index] = written;
}

FrameRecord* CCineRing::FrameRecordOf(int index) {
    if (IsRingIndex(index))
        return &records_[index];
    if (index == kSpecialFrameA)
        return &specialRecords_[0];
    if (index == kSpecialFrameB)
        return &specialRecords_[1];
    return nullptr;
}

// Not capped: once count_ is 512 after a wrap, this returns 513.
int CCineRing::CountAfterNextFrame() const {
    std::lock_guard lock(mutex_);
    return count_ + 1;
}

// Example: the commit into slot 511 raises count_ to 512, wraps write_ to 0 and sets count_ to
// 512. The next commits raise it again, up to 1023, until the next wrap resets it. firstRow
// changes only when the sample had a point.
int CCineRing::Commit(const Image8& frame, const FrameRecord& record, const MLineSample& mline,
                      double angleUsed, int depthUsed) {
    std::lock_guard lock(mutex_);
    const int slot = write_;
    records_[slot] = record;
    CopyPixels(frame, ring_[slot]);
    written_[slot] = true;
    ++count_;
    current_ = newest_ = slot;
    if (++write_ >= kCineFrames) {
        write_ = 0;
        count_ = kCineFrames;
    }
    mline_.column = mline.column;
    if (mline.hasPoint)
        mline_.firstRow = mline.firstRow;
    mline_.angleUsed = angleUsed;
    mline_.depthUsed = depthUsed;
    return slot;
}

// The helpers are non-const, hence the cast. The visitor runs while the non-recursive mutex is
// held, so a call back into the ring would deadlock.
bool CCineRing::VisitFrame(int index,
                           const std::function<void(const Image8&, const FrameRecord&)>& visit) const {
    std::lock_guard lock(mutex_);
    auto* self = const_cast<CCineRing*>(this);
    if (!self->FrameImage(index))
        return false;
    visit(self->Shown(index), *self->FrameRecordOf(index));
    return true;
}

bool CCineRing::CopyFrame(int index, Image8& out) const {
    return VisitFrame(index, [&](const Image8& image, const FrameRecord&) { CopyPixels(image, out); });
}

bool CCineRing::HasFrame(int index) const {
    if (!IsRingIndex(index))
        return false;
    std::lock_guard lock(mutex_);
    return written_[index];
}

std::optional<FrameRecord> CCineRing::GetFrameRecord(int index) const {
    if (!IsRingIndex(index))
        return std::nullopt;
    std::lock_guard lock(mutex_);
    return records_[index];
}

bool CCineRing::SetFrameRecord(int index, const FrameRecord& record) {
    if (!IsRingIndex(index))
        return false;
    std::lock_guard lock(mutex_);
    records_[index] = record;
    return true;
}

MLineRecord CCineRing::GetMLine() const {
    std::lock_guard lock(mutex_);
    return mline_;
}

int CCineRing::GetFrameCount() const {
    std::lock_guard lock(mutex_);
    return std::min(count_, kCineFrames);
}

// Full ring, newest 100: current 100 gives 512, current 101 (the oldest) gives 1, current 99 gives
// 511. Not full: current 9 gives 10.
int CCineRing::GetCinePosition() const {
    std::lock_guard lock(mutex_);
    if (count_ < kCineFrames)
        return current_ + 1;
    return current_ - newest_ + (current_ <= newest_ ? kCineFrames : 0);
}

int CCineRing::GetCurrentIndex() const {
    std::lock_guard lock(mutex_);
    return current_;
}

int CCineRing::GetNewestIndex() const {
    std::lock_guard lock(mutex_);
    return newest_;
}

int CCineRing::GetWriteIndex() const {
    std::lock_guard lock(mutex_);
    return write_;
}

int CCineRing::GetCount() const {
    std::lock_guard lock(mutex_);
    return count_;
}

bool CCineRing::SetCurrentIndex(int index) {
    if (!IsRingIndex(index))
        return false;
    std::lock_guard lock(mutex_);
    current_ = index;
    return true;
}

// The written flags stay as they are. A count above the ring is clamped, for example 1000 becomes
// 512.
void CCineRing::Reset(int count) {
    std::lock_guard lock(mutex_);
    write_ = current_ = newest_ = 0;
    count_ = std::clamp(count, 0, kCineFrames);
}

void CCineRing::ClearFrames() {
    std::lock_guard lock(mutex_);
    std::fill(written_.begin(), written_.end(), false);
    write_ = current_ = 0;
    count_ = 0;
}

CineError CCineRing::StoreFrame(int index, const Image8& source) {
    if (!IsRingIndex(index))
        return CineError::FrameIndex;
    if (source.width() != kImageSize || source.height() != kImageSize)
        return CineError::Size;
    std::lock_guard lock(mutex_);
    CopyPixels(source, ring_[index]);
    written_[index] = true;
    return CineError::None;
}

// The flag is cleared first, so a fill that throws leaves the slot reading black, not
// half-written.
bool CCineRing::FillFrame(int index, const std::function<bool(Image8&)>& fill) {
    if (!IsRingIndex(index))
        return false;
    std::lock_guard lock(mutex_);
    Image8& slot = ring_[index];
    if (slot.width() != kImageSize || slot.height() != kImageSize)
        slot.Resize(kImageSize, kImageSize);
    written_[index] = false;  // black unless fill finishes its picture
    written_[index] = fill(slot);
    return written_[index];
}

// Checks, allocates without the lock, then checks again. If another thread gave the slot pixels,
// or wrote it, in the meantime, the fresh image is dropped.
void CCineRing::PreparePixels(int index) {
    if (!IsRingIndex(index))
        return;
    const auto hasPixels = [this, index] {
        return ring_[index].width() == kImageSize && ring_[index].height() == kImageSize;
    };
    {
        std::lock_guard lock(mutex_);
        if (hasPixels())
            return;
    }
    Image8 fresh(kImageSize, kImageSize, 0, &pixels_);
    std::lock_guard lock(mutex_);
    if (!hasPixels() && !written_[index])
        ring_[index] = std::move(fresh);
}

// The lock keeps two callers from starting two threads. A finished thread stays joinable until the
// destructor, so the work never restarts.
void CCineRing::PreparePixelsAhead() {
    std::lock_guard lock(mutex_);
    if (preparer_.joinable())
        return;
    try {
        preparer_ = std::thread([this] {
            for (int index = 0; index < kCineFrames && !stopPreparing_; ++index)
                PreparePixels(index);
        });
    } catch (const std::system_error&) {
        // No thread: each slot gets its pixels when it is first filled.
    }
}

// Side choice: frame -10 uses array 0 and -11 uses 1. For ring frame 5, side 2 uses array 1 and
// any other side uses 0. A recall marks the frame written and, for a special frame, takes its
// depth and focus from the recalled record.
CineError CCineRing::CopyFrameSlot(int frameIndex, int slot, SlotDirection direction, int side,
                                   FrameRecord* recalled) {
    std::lock_guard lock(mutex_);
    Image8* frame = FrameImage(frameIndex);
    if (!frame)
        return CineError::FrameIndex;
    if (slot < 0 || slot >= kSlotsPerSide)
        return CineError::SlotIndex;
    const int s = frameIndex == kSpecialFrameA ? 0 : frameIndex == kSpecialFrameB ? 1 : (side == 2 ? 1 : 0);
    FrameRecord* record = FrameRecordOf(frameIndex);
    if (direction == SlotDirection::Store) {
        CopyPixels(Shown(frameIndex), slots_[s][slot]);
        slotRecords_[s][slot] = *record;
        return CineError::None;
    }
    CopyPixels(slots_[s][slot], *frame);
    MarkWritten(frameIndex, true);
    *record = slotRecords_[s][slot];
    if (frameIndex == kSpecialFrameA || frameIndex == kSpecialFrameB) {
        const int special = frameIndex == kSpecialFrameA ? 0 : 1;
        specialDepth_[special] = record->depth;
        specialFocus_[special] = record->focus;
    }
    if (recalled)
        *recalled = *record;
    return CineError::None;
}

// The ring frame is copied as shown, so an unwritten slot stores black pixels with its record.
CineError CCineRing::CopyFrameToSpecialSlot(int frameIndex, int special) {
    if (!IsRingIndex(frameIndex))
        return CineError::FrameIndex;
    if (special < 0 || special > 1)
        return CineError::SlotIndex;
    std::lock_guard lock(mutex_);
    CopyPixels(Shown(frameIndex), special_[special]);
    specialRecords_[special] = records_[frameIndex];
    specialDepth_[special] = records_[frameIndex].depth;
    specialFocus_[special] = records_[frameIndex].focus;
    return CineError::None;
}

// An index other than 0 or 1 reads 0.
int CCineRing::GetSpecialDepth(int special) const {
    std::lock_guard lock(mutex_);
    return special >= 0 && special < 2 ? specialDepth_[special] : 0;
}

int CCineRing::GetSpecialFocus(int special) const {
    std::lock_guard lock(mutex_);
    return special >= 0 && special < 2 ? specialFocus_[special] : 0;
}

void CCineRing::SetSpecialDepthFocus(int special, int depth, int focus) {
    if (special < 0 || special > 1)
        return;
    std::lock_guard lock(mutex_);
    specialDepth_[special] = depth;
    specialFocus_[special] = focus;
}

// Side is 1-based here (1 = A, 2 = B) and maps to array 0 or 1.
std::optional<FrameRecord> CCineRing::GetSlotRecord(int side, int slot) const {
    if (side < 1 || side > 2 || slot < 0 || slot >= kSlotsPerSide)
        return std::nullopt;
    std::lock_guard lock(mutex_);
    return slotRecords_[side - 1][slot];
}
