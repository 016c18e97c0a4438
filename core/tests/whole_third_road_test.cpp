// The stage's third road on the demonstration set: in a game started after
// five coins (more than four counted by the bookkeeping) the stage script
// brings in the third road's objects. What their records hold afterwards
// is worked out from what their handlers do.
#include "core/testing/whole_run.h"

namespace {

using namespace whole_test;

constexpr u32 kPartStateWord = 0x802F4014u;

// Record fields (from the pool record's start).
constexpr u32 kFlags = 8, kKind = 10, kRoot = 0x60, kParent = 0x62;
constexpr u32 kRelease = 0x8000;

// The first live record whose handler word is `handler`, and how many there are.
u32 record_with(const whole_run& r, u32 handler, u32* count = nullptr) {
  u32 found = 0, n = 0;
  for (u32 i = 0; i < kPoolRecords; ++i) {
    const u32 rec = kPool + kPoolRecordSize * i;
    if (r.word(rec) == handler && !(r.half(rec + kFlags) & kRelease)) {
      if (!found) found = rec;
      ++n;
    }
  }
  if (count) *count = n;
  return found;
}
u32 record_at(s16 index) { return kPool + kPoolRecordSize * u32(index); }

std::string five_coins() {
  std::string s;
  for (u32 k = 0; k < 5; ++k) s += press(kCoins, 600 + 30 * k, 6);
  return s + pulls(760, 860, 12);
}

TEST(WholeThirdRoad, FiveCoinsOpenTheThirdRoadAndItsRecordsShowWhatTheirHandlersDid) {
  const whole_run r = run_whole("third road", 2000, "VDL_PRESS=" + five_coins());
  expect_clean(r);
  ASSERT_EQ(r.sword(kTopMode), 6);     // play
  EXPECT_EQ(r.word(0x802F3D24u), 5u);  // the bookkeeping's coins

  // The switched part of the second pair: its set-up saw field B (bits
  // 29-28 of the part state word) at 2 once the script armed it, so it
  // cleared its first-call marker, took its root (a head, kind 1) as its
  // parent and handed over to the per-frame routine, whose first call set
  // field B to 1; every later call finds field B non-zero and drives the
  // part: rest angle -182, speed change 0x80, speed 0x10, drive count 0x1E,
  // swing state 2.
  u32 n = 0;
  const u32 part = record_with(r, 0x800D8F9Cu, &n);
  ASSERT_NE(part, 0u);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ((r.word(kPartStateWord) >> 28) & 3u, 1u);
  const s16 root = s16(r.half(part + kRoot));
  ASSERT_GE(root, 0);
  EXPECT_EQ(r.half(record_at(root) + kKind), 1u);
  EXPECT_EQ(r.word(record_at(root)), 0x800FE1C0u);
  EXPECT_EQ(s16(r.half(part + kParent)), root);
  EXPECT_EQ(r.half(part + 0x0E), 0xFF4Au);
  EXPECT_EQ(r.half(part + 0x10), 0x0080u);
  EXPECT_EQ(r.half(part + 0x12), 0x0010u);
  EXPECT_EQ(r.half(part + 0x14), 0x001Eu);
  EXPECT_EQ(r.word(part + 0x1E8), 2u);
  // The flags keep the part's own 0x4007 bits (none: the root's bit 0 is
  // not taken) and take the others from its root and parent (one record
  // here). The root's mode halfword +0x284 is 0, so every driven frame
  // resets the part: position words 0, the identity orientation.
  const u32 head = record_at(root);
  EXPECT_EQ(r.half(head + kFlags) & 1u, 1u);
  EXPECT_EQ(r.half(part + kFlags), r.half(head + kFlags) & 0xBFF8u);
  ASSERT_EQ(r.half(head + 0x284), 0u);
  for (u32 k = 0; k < 3; ++k) {
    EXPECT_EQ(r.word(part + 0x74 + 4 * k), 0u) << k;
    EXPECT_EQ(r.word(part + 0x80 + 4 * k), 0u) << k;
  }
  for (u32 k = 0; k < 9; ++k) EXPECT_EQ(r.half(part + 0xBC + 2 * k), k % 4 == 0 ? 0x4000u : 0u) << k;
}

}  // namespace
