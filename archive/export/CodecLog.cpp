#include "archive/export/CodecLog.h"

#include <cstdarg>
#include <mutex>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "common/DebugLog.h"

namespace exportfile {

namespace {

// Runs on whichever thread logs, the encoder's own threads too: a line may come in pieces,
// so each thread gathers its own until the line ends.
void ToDebugLog(void* context, int level, const char* format, va_list args) {
    if (level > AV_LOG_INFO || !g_bDebugLog.load(std::memory_order_relaxed))
        return;
    thread_local int printPrefix = 1;
    thread_local std::string pending;
    char piece[1024];
    va_list copy;
    va_copy(copy, args);
    av_log_format_line2(context, level, format, copy, piece, sizeof piece, &printPrefix);
    va_end(copy);
    pending += piece;
    if (!pending.empty() && pending.back() == '\n') {
        DebugLog("%s", pending.c_str());
        pending.clear();
    }
}

}  // namespace

void RouteCodecLogToDebugLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(&ToDebugLog); });
}

}  // namespace exportfile
