// The frame notice: tells the UI thread that a frame is in the cine. At most one notice waits
// for the UI thread, and when it runs it gives the newest frame, never one already given, so a
// window that draws slower than frames come skips frames instead of queueing notices ahead of
// the user's input, and the newest frame is always drawn.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

class CFrameNotice {
public:
    // The newest frame as a notice read it: its number since start in the high half, its cine
    // slot in the low half (a slot is used again after the ring wraps or restarts).
    using Frame = uint64_t;

    // Image thread: a frame went into `slot`. True when the caller must post a notice (then Run
    // on the UI thread); false when a notice already waits and will give this frame.
    bool Commit(int slot) {
        ++committed_;
        // Published before the pending flag is looked at: a notice that frees itself after this
        // look reads this frame. The two sides each write one value and then read the other's,
        // which needs sequential consistency (the atomics' default).
        newest_ = committed_ << 32 | static_cast<uint32_t>(slot);
        return !pending_.exchange(true);
    }

    // UI thread, the posted notice: Free, ReadNewest and Deliver in this order (Run does all).
    // The notice frees itself before it reads the frame: a frame that comes from here on posts
    // its own notice. Read first, a frame that came between the read and the free would have
    // no notice at all; the token makes that order the only one that compiles.
    class Freed {
        friend class CFrameNotice;
        Freed() = default;
    };
    Freed Free() {
        pending_ = false;
        return {};
    }
    Frame ReadNewest(Freed) const { return newest_.load(); }
    // The slot to draw, or nothing when that frame was already given (a frame that came between
    // an earlier notice's Free and its read was given by that notice).
    std::optional<int> Deliver(Frame newest) {
        if (newest == delivered_)
            return std::nullopt;
        delivered_ = newest;
        return static_cast<int>(newest & 0xFFFFFFFFu);
    }
    std::optional<int> Run() { return Deliver(ReadNewest(Free())); }

private:
    std::atomic<bool> pending_{false};
    std::atomic<Frame> newest_{0};
    Frame committed_ = 0;  // image thread only
    Frame delivered_ = 0;  // UI thread only
};
