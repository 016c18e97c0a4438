// The bookkeeping page of running totals: coins, service credits, the
// running time, two switch counts, and the play times and play counts of
// the three kinds of game (new games and their continuations).
#include "guest/bookkeeping/bookkeeping.h"

using namespace bookkeeping;

namespace {

s32 w(u32 offset) { return g::rds32(word(offset)); }

}  // namespace

GUEST_ROUTINE(80010EC8, 80011864) {
  gx::frame fr(40, 32);
  if (!print_label(0x80010EE4u, 16, 2, 0x802C2A00u)) return;
  if (!print_label(0x80010EF8u, 35, 2, 0x802C2A0Cu)) return;
  if (!print_label(0x80010F0Cu, 6, 5, 0x802C2A10u)) return;
  if (!print_count(0x80010F2Cu, 26, 5, w(0x04), 8)) return;
  if (!print_label(0x80010F40u, 6, 6, 0x802C2A1Cu)) return;
  if (!print_count(0x80010F60u, 26, 6, w(0x08), 8)) return;
  if (!print_label(0x80010F74u, 6, 7, 0x802C2A2Cu)) return;
  if (!print_hours_seconds(0x80010FA4u, 22, 7, w(0x14), 5)) return;
  if (!print_label(0x800110B8u, 6, 8, 0x802C2A3Cu)) return;
  if (!print_count(0x800110D8u, 24, 8, w(0x18), 10)) return;
  if (!print_label(0x800110ECu, 6, 9, 0x802C2A50u)) return;
  if (!print_count(0x8001110Cu, 24, 9, w(0x1C), 10)) return;
  if (!print_label(0x80011120u, 17, 12, 0x802C2A60u)) return;
  if (!print_label(0x80011134u, 2, 13, 0x802C2A78u)) return;
  for (u32 k = 0; k < 3; ++k) {
    // The second word's load and the add: the first word's load is the time
    // field's own, as on the rows below.
    g::charge(2);
    const s32 sum = s32(u32(w(0x20 + 4 * k)) + u32(w(0x2C + 4 * k)));
    if (!print_hours_minutes(0x80011150u + 0x60u * k, 13 + 9 * s32(k), 13, sum, 4)) return;
  }
  if (!print_label(0x80011280u, 2, 14, 0x802C2A84u)) return;
  for (u32 k = 0; k < 3; ++k)
    if (!print_hours_minutes(0x80011294u + 0x60u * k, 13 + 9 * s32(k), 14, w(0x20 + 4 * k), 4)) return;
  if (!print_label(0x800113C4u, 2, 15, 0x802C2A90u)) return;
  for (u32 k = 0; k < 3; ++k)
    if (!print_hours_minutes(0x800113D8u + 0x60u * k, 13 + 9 * s32(k), 15, w(0x2C + 4 * k), 4)) return;
  if (!print_label(0x80011700u, 2, 17, 0x802C2A9Cu)) return;
  for (u32 k = 0; k < 3; ++k)
    if (!print_count(0x80011720u + 0x20u * k, 13 + 9 * s32(k), 17, w(0x38 + 4 * k), 8)) return;
  if (!print_label(0x80011794u, 2, 18, 0x802C2AA4u)) return;
  for (u32 k = 0; k < 3; ++k)
    if (!print_count(0x800117B4u + 0x20u * k, 13 + 9 * s32(k), 18, w(0x44 + 4 * k), 8)) return;
  g::charge(5);
  fr.pop();
  g::ret();
}
