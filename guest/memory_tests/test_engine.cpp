// The short test of one memory-test item, run at power-on for every item:
// walking one and walking zero on the data lines at the item's first unit,
// then the address lines at power-of-two unit offsets, each value put back.
// Failing bits and offsets go to the item's result record.
#include "guest/memory_tests/memory_tests.h"

using namespace memory_tests;

namespace {

// The item's access routines, read once at the start.
struct access_set {
  u32 begin, read, write, end;
};

// read(a): the low 16 bits of what the item's read routine returns.
[[nodiscard]] bool read_unit(const access_set& acc, u32 site, u32 a, u32* v) {
  if (!call_ptr_with(acc.read, site, a)) return false;
  *v = g::r(g::V0) & 0xFFFFu;
  return true;
}
[[nodiscard]] bool write_unit(const access_set& acc, u32 site, u32 a, u32 v) {
  return call_ptr_with(acc.write, site, a, v);
}

}  // namespace

// A pass's words: the walking one's 20 and the walking zero's 21 with their
// three calls, the address line's 26 with its five; 8 more where it fails.
// The split of the other words between the steps is an estimate: the frame
// 10, the fields' reads 45, the walking tests' set-ups 10 each after their
// reads, the address test's 6 before the division, 3 for the field's clear
// and 5 after the read, the closing 21; these steps hold their share of the
// range's words no step names. The step addresses and call sites lie where
// these words put them.
GUEST_ROUTINE(80115580, 80115974) {
  constexpr int kFailed = 8, kOnes = 20 + kFailed, kZeros = 21 + kFailed, kLines = 26 + kFailed;
  gx::frame fr(168, 164);
  const u32 i = g::r(g::A0);
  g::charge(10);  // the frame
  g::pc(0x801155A8u);
  const u32 rec = item(i);
  const u32 base = g::rd32(rec + ITEM_BASE);
  const s32 size = g::rds32(rec + ITEM_SIZE);
  const s32 width = g::rds32(rec + ITEM_WIDTH);
  const s32 step = g::rds32(rec + ITEM_STEP);
  const u32 access = g::rd32(rec + ITEM_ACCESS);
  const access_set acc{g::rd32(access + ACCESS_BEGIN), g::rd32(access + ACCESS_READ), g::rd32(access + ACCESS_WRITE),
                       g::rd32(access + ACCESS_END)};
  const u32 mask = width_mask(width) & 0xFFFFu;
  const u32 res = result(i);
  u32 failures = 0;
  g::charge(45);

  g::pc(0x8011565Cu);
  if (!g::call_ptr(acc.begin)) return;

  // Walking one.
  g::pc(0x80115664u);
  g::wr16(res + RESULT_ONES, 0);
  g::charge(2);
  if (!raster_gate({0x8011566Cu, 0x80115680u, 0x8011568Cu})) return;
  u32 s0 = 0, s1 = 0;
  if (!read_unit(acc, 0x801156A4u, base, &s0)) return;
  if (!read_unit(acc, 0x801156ACu, base + u32(step), &s1)) return;
  g::charge(10);
  if (width <= 0) gx::skips(kOnes);  // the walking one, not entered
  for (s32 b = 0; b < width; ++b) {
    const u32 bit = 1u << (u32(b) & 31u);
    if (!write_unit(acc, 0x801156DCu, base, bit & 0xFFFFu)) return;
    if (!write_unit(acc, 0x801156E4u, base + u32(step), ~bit & 0xFFFFu)) return;
    u32 v = 0;
    if (!read_unit(acc, 0x801156ECu, base, &v)) return;
    g::pc(0x801156F4u);
    if ((v & bit & 0xFFFFu) != (bit & 0xFFFFu)) {
      ++failures;
      g::wr16(res + RESULT_ONES, u16(g::rd16(res + RESULT_ONES) | bit));
      g::charge(kFailed);
    } else {
      gx::skips(kFailed);  // the failure's count and mark
    }
    gx::pass_end(b + 1 < width, 14, kOnes);
  }
  if (!write_unit(acc, 0x8011574Cu, base, s0)) return;
  if (!write_unit(acc, 0x80115754u, base + u32(step), s1)) return;

  // Walking zero.
  g::pc(0x8011575Cu);
  g::wr16(res + RESULT_ZEROS, 0);
  g::charge(4);
  if (!read_unit(acc, 0x8011576Cu, base, &s0)) return;
  if (!read_unit(acc, 0x80115774u, base + u32(step), &s1)) return;
  g::charge(10);
  if (width <= 0) gx::skips(kZeros);  // the walking zero, not entered
  for (s32 b = 0; b < width; ++b) {
    const u32 bit = 1u << (u32(b) & 31u);
    if (!write_unit(acc, 0x801157A4u, base, ~bit & 0xFFFFu)) return;
    if (!write_unit(acc, 0x801157ACu, base + u32(step), bit & 0xFFFFu)) return;
    u32 v = 0;
    if (!read_unit(acc, 0x801157B4u, base, &v)) return;
    g::pc(0x801157BCu);
    if (((v | ~bit) & 0xFFFFu) != (~bit & 0xFFFFu)) {
      ++failures;
      g::wr16(res + RESULT_ZEROS, u16(g::rd16(res + RESULT_ZEROS) | bit));
      g::charge(kFailed);
    } else {
      gx::skips(kFailed);  // the failure's count and mark
    }
    gx::pass_end(b + 1 < width, 15, kZeros);
  }
  if (!write_unit(acc, 0x80115818u, base, s0)) return;
  if (!write_unit(acc, 0x80115820u, base + u32(step), s1)) return;

  // Address lines.
  g::charge(6);
  const s32 count = divide(size, step, 0x80115840u);
  g::pc(0x8011585Cu);
  g::wr32(res + RESULT_ADDRESS, 0);
  g::charge(3);
  if (!read_unit(acc, 0x80115868u, base, &s0)) return;
  g::charge(5);
  if (count <= 1) gx::skips(kLines);  // the address lines, not entered
  for (s32 k = 1; k < count; k = s32(u32(k) << 1)) {
    // The offset's multiply and the unit's address, 3 words.
    const u32 offset = u32(k) * u32(step);
    gx::host_multiplies(1);
    g::charge(3 + 3);
    const u32 u = base + offset;
    u32 su = 0, v = 0;
    if (!read_unit(acc, 0x80115890u, u, &su)) return;
    if (!write_unit(acc, 0x80115898u, u, 0)) return;
    if (!write_unit(acc, 0x801158A0u, base, 0xFFFFu)) return;
    if (!read_unit(acc, 0x801158A8u, u, &v)) return;
    g::pc(0x801158B0u);
    if ((v & mask & 0xFFFFu) != 0) {
      ++failures;
      g::wr32(res + RESULT_ADDRESS, g::rd32(res + RESULT_ADDRESS) | offset);
      g::charge(kFailed);
    } else {
      gx::skips(kFailed);  // the failure's count and mark
    }
    if (!write_unit(acc, 0x801158D0u, u, su & 0xFFFFu)) return;
    gx::pass_end(s32(u32(k) << 1) < count, 13, kLines);
  }
  if (!write_unit(acc, 0x8011590Cu, base, s0)) return;
  g::pc(0x80115914u);
  if (!g::call_ptr(acc.end)) return;
  g::pc(0x8011591Cu);
  g::r(g::V0, failures);
  g::charge(21);
  fr.pop();
  g::ret();
}
