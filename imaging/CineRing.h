// The cine: the last 512 converted frames with their records, the seven display slots of
// each side (A and B) used by the dual view and the OB/GY items, the two special frames
// (frame indices -10 and -11) and the M-line record of the newest frame. One lock guards all
// of it: the image thread commits a frame, its record, the indices and the M-line in one
// step, and readers (drawing, stores) take the same lock per frame. Frame images are made
// on first use, so an unused ring costs no pixel memory; a frame never written reads black.
// Clearing keeps the pixels: the next stored cine is decoded into memory already mapped.
// The ring's frames share one pool of pixel memory, so that filling all 512 faults in a few
// dozen huge pages rather than tens of thousands of small ones.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "imaging/FrameOverlays.h"
#include "imaging/FrameRecord.h"
#include "platform/FixedBlockPool.h"
#include "platform/Image.h"

inline constexpr int kCineFrames = 512;
inline constexpr int kSlotsPerSide = 7;
inline constexpr int kSpecialFrameA = -10;  // special frame 0
inline constexpr int kSpecialFrameB = -11;  // special frame 1

// The M-mode sample line of the newest frame.
struct MLineRecord {
    std::array<uint8_t, 480> column{};
    uint8_t firstRow = 0;  // kept from the last frame whose line had a point in the image
    double angleUsed = 0.0;
    int depthUsed = 0;
};

enum class SlotDirection { Store, Recall };
enum class CineError { None, FrameIndex, SlotIndex, Size };

class CCineRing {
public:
    CCineRing();
    ~CCineRing();  // stops the pixels made ahead
    CCineRing(const CCineRing&) = delete;
    CCineRing& operator=(const CCineRing&) = delete;

    // --- the image thread
    // The count the ring will hold once the next frame is in (frame correlation uses it).
    int CountAfterNextFrame() const;
    // Writes the frame into the slot at the write index with its record and M-line, and
    // advances the indices. Returns the slot written.
    int Commit(const Image8& frame, const FrameRecord& record, const MLineSample& mline, double angleUsed,
               int depthUsed);

    // --- readers (any thread)
    // Calls visit with the frame's image and record under the lock: ring slots 0..511 and the
    // special frames -10 and -11. False (visit not called) for any other index. The visitor
    // must not call back into the ring.
    bool VisitFrame(int index, const std::function<void(const Image8&, const FrameRecord&)>& visit) const;
    bool CopyFrame(int index, Image8& out) const;
    // A picture was written into ring slot `index` since the ring was last cleared.
    bool HasFrame(int index) const;
    std::optional<FrameRecord> GetFrameRecord(int index) const;  // ring slots only
    bool SetFrameRecord(int index, const FrameRecord& record);   // ring slots only
    MLineRecord GetMLine() const;

    // Frames taken, capped at 512.
    int GetFrameCount() const;
    // 1-based position of the current frame counted from the oldest (the newest is 512 once
    // the ring is full).
    int GetCinePosition() const;
    int GetCurrentIndex() const;
    int GetNewestIndex() const;
    int GetWriteIndex() const;
    int GetCount() const;  // not capped
    // The cine step of the user; false for an index outside 0..511.
    bool SetCurrentIndex(int index);
    // Restarts the ring: write, current and newest index 0 and the given count (0, or 1
    // where a single frame is kept).
    void Reset(int count = 0);

    // --- review: stored cines loaded frame by frame
    // Every ring frame reads black again, indices and count 0. The pixels stay allocated.
    void ClearFrames();
    CineError StoreFrame(int index, const Image8& source);
    // Lets `fill` write ring slot `index` in place, under the lock: it gets the slot's
    // 480 x 480 image with undefined pixels and says whether it wrote a picture; when it did
    // not, the frame reads black. `fill` must not call back into the ring. False for an index
    // outside 0..511 (fill not called) or when fill gave false.
    bool FillFrame(int index, const std::function<bool(Image8&)>& fill);
    // Gives ring slot `index` its pixels ahead of a fill, made outside the lock: the page
    // faults of new pixels are most of a first load's time, and another thread can take them
    // on. The frame still reads black. Nothing for a slot that has its pixels.
    void PreparePixels(int index);
    // Gives every ring slot its pixels, in slot order, on a thread of the ring's own, and
    // returns at once: a review that will load a cine soon starts it, so the load finds the
    // pixels made. Once started, later calls do nothing.
    void PreparePixelsAhead();

    // --- display slots and special frames
    // Store copies a frame and its record into slot `slot` of its side, Recall the other way.
    // Side A for frame -10, B for -11, and for a ring frame B when side is 2, else A. A recall
    // hands back the record it put into the frame.
    CineError CopyFrameSlot(int frameIndex, int slot, SlotDirection direction, int side,
                            FrameRecord* recalled = nullptr);
    // Copies a ring frame and its record into special frame 0 or 1 and keeps its depth and focus.
    CineError CopyFrameToSpecialSlot(int frameIndex, int special);
    int GetSpecialDepth(int special) const;
    int GetSpecialFocus(int special) const;
    void SetSpecialDepthFocus(int special, int depth, int focus);
    std::optional<FrameRecord> GetSlotRecord(int side, int slot) const;

private:
    static bool IsRingIndex(int index) { return index >= 0 && index < kCineFrames; }
    // The image and record behind a frame index (ring or special); null for any other.
    Image8* FrameImage(int index);
    // What a frame shows: black for a ring slot not written since the last clear.
    const Image8& Shown(int index);
    // Marks a ring slot as holding a picture (true) or reading black (false).
    void MarkWritten(int index, bool written);
    FrameRecord* FrameRecordOf(int index);
    static void CopyPixels(const Image8& from, Image8& to);

    mutable std::mutex mutex_;
    platform::FixedBlockPool pixels_;  // before ring_: outlives the frames that use it
    std::vector<Image8> ring_;
    std::vector<bool> written_;  // per ring slot: a picture since the last clear
    std::vector<FrameRecord> records_;
    std::array<std::array<Image8, kSlotsPerSide>, 2> slots_;
    std::array<std::array<FrameRecord, kSlotsPerSide>, 2> slotRecords_{};
    std::array<Image8, 2> special_;
    std::array<FrameRecord, 2> specialRecords_{};
    std::array<int, 2> specialDepth_{};
    std::array<int, 2> specialFocus_{};
    std::atomic<bool> stopPreparing_{false};
    std::thread preparer_;  // joined first thing in the destructor
    int write_ = 0;
    int current_ = 0;
    int newest_ = 0;
    int count_ = 0;
    MLineRecord mline_;
};
