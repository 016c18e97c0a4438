// Device-read replay: device reads answered from a text recording made on
// another run. Records are "tag address unused value extra" (the tag at most
// 7 characters, the numbers hexadecimal, separated by white space); reading
// stops at the first record that is not complete.
#pragma once
#include <cstddef>

#include "core/types.h"

// Parses records from a text buffer and makes the kept ones (reads of
// addresses the host does not model itself) the replay's entries, in place
// of any before; the cursor goes back to the first entry. The file named by
// "VDL_ENV" is not read after this. Returns the number of entries kept.
size_t vdl_env_load_text(const char* text, size_t len);

// Device-read replay ("VDL_ENV"): 1 with the recorded value for this read
// (counted in vdl_env_hits, a read the recording does not hold in
// vdl_env_miss). The board lends it to the memory map as its replay region.
int env_take(u32 phys, u32* value);
