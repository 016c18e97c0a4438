// The sound interface's tables: one 10-byte record per sound code (channel,
// sound number, parameter base, kind, second-word value) and the kind
// routine table (start and update routine of each kind). Their contents
// come with a ROM set; this set gives every code the plain start routine, a
// channel of its own among 3-26, its own sound number and eight parameter
// words, and spreads the codes over the update routines the program has.
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {
constexpr u32 kSoundRecords = 0x8023E7A0u;  // 10 bytes a code
constexpr u32 kSoundKinds = 0x8023F38Cu;    // 12 bytes a kind
constexpr u32 kCodes = (kSoundKinds - kSoundRecords) / 10;
constexpr u32 kPlainStart = 0x8009E1DCu;
constexpr u32 kUpdates[] = {0x8009E5C0u, 0x8009E630u, 0x8009E6A0u, 0x8009E710u, 0x8009E79Cu, 0x8009E844u,
                            0x8009E8D0u, 0x8009E9A0u, 0x8009EA30u, 0x8009EAC0u, 0x8009EC04u, 0x8009ED44u};
constexpr u32 kKinds = sizeof kUpdates / sizeof kUpdates[0];
}  // namespace

void put_sound_tables(guest_image& img) {
  for (u32 k = 0; k < kKinds; ++k) {
    img.w32(kSoundKinds + 12 * k, kPlainStart);
    img.w32(kSoundKinds + 12 * k + 4, kUpdates[k]);
  }
  for (u32 code = 0; code < kCodes; ++code) {
    const u32 r = kSoundRecords + 10 * code;
    img.w16(r + 0, u16(3 + code % 24));         // channel
    img.w16(r + 2, u16(code));                  // sound number
    img.w16(r + 4, u16(8 * (code % 32)));       // parameter base
    img.w16(r + 6, u16(code % kKinds));         // kind
    img.w16(r + 8, u16(0x1000 + 0x10 * code));  // second-word value
  }
}

}  // namespace demo
