// The draw order of a build: the kept keys (with the depth jitter when it
// is asked for) sorted back to front.
#include <cstring>

#include "video/build_steps.h"
#include "video/builder.h"
#include "video/builder_settings.h"

namespace pbld {

s32 poly_keys[BUILT_MAX_POLYS];

void sort_polys(built_frame* f) {
  const s32 n = f->poly_count;
  if (settings.zjitter >= 1) {
    const u32 span = 2 * u32(settings.zjitter) + 1;
    for (s32 i = 0; i < n; ++i) {
      built_poly& p = f->polys[i];
      const u32 h = u32(p.entry) * 0x9E3779B1u;
      const s64 r = s64((h ^ (h >> 15)) % span) - settings.zjitter;
      const s64 depth = clamp_s64(s64(p.zkey & s32(MAX_DEPTH)) + r, 0, MAX_DEPTH);
      p.zkey = (p.zkey & ~s32(MAX_DEPTH)) | s32(depth);
      poly_keys[i] = p.zkey;
    }
  }
  // The order of cmp_poly (larger key first, equal keys in the order made)
  // by a stable radix sort of the inverted 25-bit keys in two passes (13
  // and 12 bits): the polygons are already in the order made, and a stable
  // sort keeps equal keys so.
  static u32 inv[BUILT_MAX_POLYS], tmp_idx[BUILT_MAX_POLYS], tmp_inv[BUILT_MAX_POLYS];
  static u32 low_start[1 << 13], high_start[1 << 12];
  std::memset(low_start, 0, sizeof low_start);
  std::memset(high_start, 0, sizeof high_start);
  for (s32 i = 0; i < n; ++i) {
    const u32 key = 0x1FFFFFFu - (u32(poly_keys[i]) & 0x1FFFFFFu);
    inv[i] = key;
    ++low_start[key & 0x1FFF];
    ++high_start[key >> 13];
  }
  u32 sum = 0;
  for (u32& start : low_start) {
    const u32 c = start;
    start = sum;
    sum += c;
  }
  sum = 0;
  for (u32& start : high_start) {
    const u32 c = start;
    start = sum;
    sum += c;
  }
  for (s32 i = 0; i < n; ++i) {
    const u32 at = low_start[inv[i] & 0x1FFF]++;
    tmp_idx[at] = u32(i);
    tmp_inv[at] = inv[i];
  }
  u32* idx = f->order;
  for (s32 i = 0; i < n; ++i) idx[high_start[tmp_inv[i] >> 13]++] = tmp_idx[i];
}

}  // namespace pbld

bool cmp_poly(const built_poly& a, const built_poly& b) {
  if (a.zkey != b.zkey) return a.zkey > b.zkey;
  return a.seq < b.seq;
}
