// Memory of the address caches: blocks of a few megabytes that every depth change takes and
// gives back. Freed blocks are kept (a handful) and handed out again, so that building a
// cache touches memory the process already has instead of fresh pages from the system.
#pragma once

#include <cstddef>

void* TakeTableBlock(size_t bytes);
void GiveTableBlock(void* block, size_t bytes);
