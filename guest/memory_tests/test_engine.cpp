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
// The split of the other words is an estimate (only the range is given):
// the frame with its kept registers 10, the fields' reads 25, the walking
// tests' clears 2 and 4 and their set-ups 10 each after their reads, the
// address test's 6 before the division, 3 for the field's clear and 5 after
// the read, the closing 21. The 22 words the steps leave of the range are
// shared out over those steps by their words (the calls, the gate, the
// passes and the division take none).
constexpr int kFailed = 8, kOnes = 20 + kFailed, kZeros = 21 + kFailed, kLines = 26 + kFailed;
constexpr gx::step kEngineSteps[] = {
    {.name = "frame", .fixed = 10},  // sp, ra, s0-s7
    {.name = "fields", .words = 25},       {.name = "begin_call", .fixed = 2},    {.name = "ones_clear", .words = 2},
    {.name = "gate", .fixed = 14},         {.name = "ones_reads", .fixed = 4},    {.name = "ones_setup", .words = 10},
    {.name = "ones", .fixed = kOnes},      {.name = "ones_restore", .fixed = 4},  {.name = "zeros_clear", .words = 4},
    {.name = "zeros_reads", .fixed = 4},   {.name = "zeros_setup", .words = 10},  {.name = "zeros", .fixed = kZeros},
    {.name = "zeros_restore", .fixed = 4}, {.name = "lines_setup", .words = 6},   {.name = "division", .fixed = 7},
    {.name = "address_clear", .words = 3}, {.name = "address_read", .fixed = 2},  {.name = "address_setup", .words = 5},
    {.name = "lines", .fixed = kLines},    {.name = "lines_restore", .fixed = 2}, {.name = "end_call", .fixed = 2},
    {.name = "closing", .words = 21},      {.name = "return", .fixed = 2},
};
constexpr gx::layout kEngineLayout = gx::lay_out({.first = 0x80115580u, .last = 0x80115974u}, kEngineSteps);

GUEST_ROUTINE(80115580, 80115974) {
  constexpr gx::laid<kEngineLayout> lay;
  gx::frame fr(168, 164);
  const u32 i = g::r(g::A0);
  lay.run("frame");
  g::pc(lay.at("fields"));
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
  lay.run("fields");

  g::pc(lay.at("begin_call"));
  if (!g::call_ptr(acc.begin)) return;

  // Walking one.
  g::pc(lay.at("ones_clear"));
  g::wr16(res + RESULT_ONES, 0);
  lay.run("ones_clear");
  if (!raster_gate({lay.at("gate"), lay.at("gate") + 0x14u, lay.at("gate") + 0x20u})) return;
  u32 s0 = 0, s1 = 0;
  if (!read_unit(acc, lay.at("ones_reads"), base, &s0)) return;
  if (!read_unit(acc, lay.at("ones_reads") + 8, base + u32(step), &s1)) return;
  lay.run("ones_setup");
  if (width <= 0) lay.skip("ones");  // the walking one, not entered
  for (s32 b = 0; b < width; ++b) {
    const u32 bit = 1u << (u32(b) & 31u);
    if (!write_unit(acc, lay.at("ones"), base, bit & 0xFFFFu)) return;
    if (!write_unit(acc, lay.at("ones") + 8, base + u32(step), ~bit & 0xFFFFu)) return;
    u32 v = 0;
    if (!read_unit(acc, lay.at("ones") + 16, base, &v)) return;
    g::pc(lay.at("ones") + 24);
    if ((v & bit & 0xFFFFu) != (bit & 0xFFFFu)) {
      ++failures;
      g::wr16(res + RESULT_ONES, u16(g::rd16(res + RESULT_ONES) | bit));
      g::charge(kFailed);
    } else {
      gx::skips(kFailed);  // the failure's count and mark
    }
    gx::pass_end(b + 1 < width, 14, kOnes);
  }
  if (!write_unit(acc, lay.at("ones_restore"), base, s0)) return;
  if (!write_unit(acc, lay.at("ones_restore") + 8, base + u32(step), s1)) return;

  // Walking zero.
  g::pc(lay.at("zeros_clear"));
  g::wr16(res + RESULT_ZEROS, 0);
  lay.run("zeros_clear");
  if (!read_unit(acc, lay.at("zeros_reads"), base, &s0)) return;
  if (!read_unit(acc, lay.at("zeros_reads") + 8, base + u32(step), &s1)) return;
  lay.run("zeros_setup");
  if (width <= 0) lay.skip("zeros");  // the walking zero, not entered
  for (s32 b = 0; b < width; ++b) {
    const u32 bit = 1u << (u32(b) & 31u);
    if (!write_unit(acc, lay.at("zeros"), base, ~bit & 0xFFFFu)) return;
    if (!write_unit(acc, lay.at("zeros") + 8, base + u32(step), bit & 0xFFFFu)) return;
    u32 v = 0;
    if (!read_unit(acc, lay.at("zeros") + 16, base, &v)) return;
    g::pc(lay.at("zeros") + 24);
    if (((v | ~bit) & 0xFFFFu) != (~bit & 0xFFFFu)) {
      ++failures;
      g::wr16(res + RESULT_ZEROS, u16(g::rd16(res + RESULT_ZEROS) | bit));
      g::charge(kFailed);
    } else {
      gx::skips(kFailed);  // the failure's count and mark
    }
    gx::pass_end(b + 1 < width, 15, kZeros);
  }
  if (!write_unit(acc, lay.at("zeros_restore"), base, s0)) return;
  if (!write_unit(acc, lay.at("zeros_restore") + 8, base + u32(step), s1)) return;

  // Address lines.
  lay.run("lines_setup");
  const s32 count = divide(size, step, lay.at("division"));
  g::pc(lay.at("address_clear"));
  g::wr32(res + RESULT_ADDRESS, 0);
  lay.run("address_clear");
  if (!read_unit(acc, lay.at("address_read"), base, &s0)) return;
  lay.run("address_setup");
  if (count <= 1) lay.skip("lines");  // the address lines, not entered
  for (s32 k = 1; k < count; k = s32(u32(k) << 1)) {
    // The offset's multiply and the unit's address, 3 words.
    const u32 offset = u32(k) * u32(step);
    gx::host_multiplies(1);
    g::charge(3 + 3);
    const u32 u = base + offset;
    u32 su = 0, v = 0;
    if (!read_unit(acc, lay.at("lines") + 12, u, &su)) return;
    if (!write_unit(acc, lay.at("lines") + 20, u, 0)) return;
    if (!write_unit(acc, lay.at("lines") + 28, base, 0xFFFFu)) return;
    if (!read_unit(acc, lay.at("lines") + 36, u, &v)) return;
    g::pc(lay.at("lines") + 44);
    if ((v & mask & 0xFFFFu) != 0) {
      ++failures;
      g::wr32(res + RESULT_ADDRESS, g::rd32(res + RESULT_ADDRESS) | offset);
      g::charge(kFailed);
    } else {
      gx::skips(kFailed);  // the failure's count and mark
    }
    if (!write_unit(acc, lay.at("lines") + 76, u, su & 0xFFFFu)) return;
    gx::pass_end(s32(u32(k) << 1) < count, 13, kLines);
  }
  if (!write_unit(acc, lay.at("lines_restore"), base, s0)) return;
  g::pc(lay.at("end_call"));
  if (!g::call_ptr(acc.end)) return;
  g::pc(lay.at("closing"));
  g::r(g::V0, failures);
  lay.run("closing");
  fr.pop();
  g::ret();
}
