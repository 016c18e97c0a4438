// The marked-part tests' stand-in for the vector unpacker the routines call:
// three big-endian 24-bit signed values at a0 become three words at a1.
#pragma once
#include "core/guest.h"

namespace marked_parts_test {

inline void unpack_vector(u32) {
  for (u32 j = 0; j < 3; ++j) {
    const u32 at = g::r(g::A0) + 3 * j;
    u32 v = (u32(g::rd8(at)) << 16) | (u32(g::rd8(at + 1)) << 8) | g::rd8(at + 2);
    if (v & 0x800000u) v |= 0xFF000000u;
    g::wr32(g::r(g::A1) + 4 * j, v);
  }
}

}  // namespace marked_parts_test
