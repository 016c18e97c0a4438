// Fuzz target: the device-read replay's record parser, followed by a few
// lookups through its look-ahead window.
#include <cstddef>
#include <cstdint>

#include "core/device_replay.h"
#include "core/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t n = vdl_env_load_text(reinterpret_cast<const char*>(data), size);
  // Look up the first bytes' values as addresses, then every address that a
  // short input could name, so hits, misses and the cursor all move.
  u32 v;
  for (size_t i = 0; i < size && i < 64; ++i) env_take(u32(data[i]), &v);
  for (size_t i = 0; i < 2 * n && i < 256; ++i) env_take(u32(i & 0xFF), &v);
  return 0;
}
