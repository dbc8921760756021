// The codec library's own messages (an encoder's statistics, a muxer's warnings) go to the
// debug log beside the program's messages, never to standard error.
#pragma once

namespace exportfile {

// Installs the route once; any thread may call it any number of times. Messages of the
// library's informational level and above are kept, its verbose and debug chatter is not.
void RouteCodecLogToDebugLog();

}  // namespace exportfile
