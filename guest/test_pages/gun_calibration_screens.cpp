// What the gun calibration pages draw each pass: the free-aim view (border,
// centre target, instructions, shots leave marks) and the three single
// targets (centre, top, bottom) that report a shot with a usable reading.
#include "guest/test_pages/test_pages.h"

using namespace test_pages;

namespace {

constexpr u32 kTargetTiles = 0x8022A670u;  // 4 x 4 halfwords, row after row
constexpr s32 kTargetColumn = 18;

bool tile(u32 site, s32 col, s32 row, u32 code, u32 attr) {
  return screens::call4(screens::kPutTile, site, u32(col), u32(row), code, attr);
}

}  // namespace

namespace test_pages {

// A tile's pass is 15 words, a row's pass 18 (its count and branch back
// with one tile's pass).
bool gun_target(u32 site, s32 top, u32 attr) {
  for (s32 r = 0; r < 4; ++r) {
    for (s32 c = 0; c < 4; ++c) {
      const u32 code = g::rd16(kTargetTiles + 8u * u32(r) + 2u * u32(c));
      g::charge(6);
      if (!tile(site, kTargetColumn + c, top + r, code, attr)) return false;
      gx::pass_end(c + 1 < 4, 3, 15);
    }
    gx::pass_end(r + 1 < 4, 3, 18);
  }
  return true;
}

bool gun_reading_usable() {
  g::wr16(kRawGunY, u16(g::rd16(kRawGunY) & 0x3FFFu));
  g::charge(8);
  return g::rd16(kRawGunX) >= 2;
}

}  // namespace test_pages

namespace {

// One single-target step: two lines, the target, a plain gun step; v0 = 1
// when the step reported a shot whose raw horizontal reading is usable.
// The split between the steps is an estimate, and so are the call sites
// placed by it: the frame 2, each call its argument moves and its jal pair,
// the target's words, the step's answer tested in 4 words, the usable
// reading's test 8 and its answer 2.
void target_step(u32 base, s32 top) {
  gx::frame fr(32, 24, gx::charged);
  if (!print(base + 0x18u, 7, 26, 0x8011AB98u, ATTR_NORMAL)) return;
  if (!print(base + 0x30u, 7, 28, 0x802C2980u, ATTR_NORMAL)) return;
  if (!gun_target(base + 0x60u, top, ATTR_SELECTED)) return;
  if (!screens::call1(kAimStep, base + 0x84u, u32(GUN_PLAIN))) return;
  u32 v0 = 0;
  g::charge(4);
  if (g::r(g::V0) != 0) {
    v0 = gun_reading_usable() ? 1 : 0;
    g::charge(2);
  } else {
    gx::skips(8 + 2);  // the reading's test and its answer
  }
  g::r(g::V0, v0);
  g::charge(2);
  fr.pop();
  g::ret();
}

}  // namespace

// The free-aim view. The split between the steps is an estimate, and so are
// the call sites placed by it: the frame 2, each call its argument moves and
// its jal pair, the target's words, each border pass 16 (its column or row
// 1, its two tiles' calls, the count and the branch back 3), the ra's
// reload 1.
GUEST_ROUTINE(8000F51C, 8000F6C0) {
  constexpr int kBorderPass = 1 + 2 * (4 + 2) + 3;
  gx::frame fr(40, 32);
  g::charge(2);
  if (!print(0x8000F534u, 9, 20, 0x802C2958u, ATTR_DEFAULT)) return;
  if (!print(0x8000F54Cu, 9, 22, 0x802C2968u, ATTR_DEFAULT)) return;
  if (!print(0x8000F564u, 5, 26, 0x8011AB78u, ATTR_DEFAULT)) return;
  if (!print(0x8000F57Cu, 5, 28, 0x8011AAA8u, ATTR_DEFAULT)) return;
  if (!gun_target(0x8000F5ACu, 13, ATTR_DEFAULT)) return;
  if (!tile(0x8000F5DCu, 1, 1, 0x001E, ATTR_DEFAULT)) return;
  if (!tile(0x8000F5F4u, 38, 1, 0x041E, ATTR_DEFAULT)) return;
  if (!tile(0x8000F60Cu, 1, 24, 0x081E, ATTR_DEFAULT)) return;
  if (!tile(0x8000F624u, 38, 24, 0x0C1E, ATTR_DEFAULT)) return;
  for (s32 c = 2; c <= 37; ++c) {
    g::charge(1);
    if (!tile(0x8000F640u, c, 1, 0x001D, ATTR_DEFAULT)) return;
    if (!tile(0x8000F658u, c, 24, 0x081D, ATTR_DEFAULT)) return;
    gx::pass_end(c < 37, 3, kBorderPass);
  }
  for (s32 r = 2; r <= 23; ++r) {
    g::charge(1);
    if (!tile(0x8000F680u, 1, r, 0x001C, ATTR_DEFAULT)) return;
    if (!tile(0x8000F698u, 38, r, 0x041C, ATTR_DEFAULT)) return;
    gx::pass_end(r < 23, 3, kBorderPass);
  }
  if (!screens::call1(kAimStep, 0x8000F6B0u, u32(GUN_MARKING))) return;
  g::charge(1);
  fr.pop();
  g::ret();
}

// The centre target.
GUEST_ROUTINE(8000F6C4, 8000F798) { target_step(0x8000F6C4u, 13); }

// The top target.
GUEST_ROUTINE(8000F79C, 8000F870) { target_step(0x8000F79Cu, 0); }

// The bottom target.
GUEST_ROUTINE(8000F874, 8000F948) { target_step(0x8000F874u, 22); }
