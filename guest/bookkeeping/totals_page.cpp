// The bookkeeping page of running totals: coins, service credits, the
// running time, two switch counts, and the play times and play counts of
// the three kinds of game (new games and their continuations).
#include "guest/bookkeeping/bookkeeping.h"

using namespace bookkeeping;

namespace {

s32 w(u32 offset) { return g::rds32(word(offset)); }

}  // namespace

// The page's steps follow one another in the order written here, each
// print's calls where its words lay them.
GUEST_ROUTINE(80010EC8, 80011864) {
  gx::frame fr(40, 32);
  u32 at = 0x80010EC8u;
  const auto label = [&](s32 col, s32 row, u32 text) {
    const bool ok = print_label(at + 4 * 3, col, row, text);
    at += 4 * kLabelWords;
    return ok;
  };
  const auto count = [&](s32 col, s32 row, s32 v, s32 width) {
    const bool ok = print_count(at + 4 * (4 + 3), col, row, v, width);
    at += 4 * kCountWords;
    return ok;
  };
  const auto hours_minutes = [&](s32 col, s32 row, s32 frames) {
    const bool ok = print_hours_minutes(at + 4 * kFirstPrintWords, col, row, frames, 4);
    at += 4 * kHoursMinutesWords;
    return ok;
  };
  if (!label(16, 2, 0x802C2A00u)) return;
  if (!label(35, 2, 0x802C2A0Cu)) return;
  if (!label(6, 5, 0x802C2A10u)) return;
  if (!count(26, 5, w(0x04), 8)) return;
  if (!label(6, 6, 0x802C2A1Cu)) return;
  if (!count(26, 6, w(0x08), 8)) return;
  if (!label(6, 7, 0x802C2A2Cu)) return;
  if (!print_hours_seconds(at + 4 * kFirstPrintWords, 22, 7, w(0x14), 5)) return;
  at += 4 * kHoursSecondsWords;
  if (!label(6, 8, 0x802C2A3Cu)) return;
  if (!count(24, 8, w(0x18), 10)) return;
  if (!label(6, 9, 0x802C2A50u)) return;
  if (!count(24, 9, w(0x1C), 10)) return;
  if (!label(17, 12, 0x802C2A60u)) return;
  if (!label(2, 13, 0x802C2A78u)) return;
  for (u32 k = 0; k < 3; ++k) {
    // The second word's load and the add: the first word's load is the time
    // field's own, as on the rows below.
    g::charge(2);
    at += 4 * 2;
    const s32 sum = s32(u32(w(0x20 + 4 * k)) + u32(w(0x2C + 4 * k)));
    if (!hours_minutes(13 + 9 * s32(k), 13, sum)) return;
  }
  if (!label(2, 14, 0x802C2A84u)) return;
  for (u32 k = 0; k < 3; ++k)
    if (!hours_minutes(13 + 9 * s32(k), 14, w(0x20 + 4 * k))) return;
  if (!label(2, 15, 0x802C2A90u)) return;
  for (u32 k = 0; k < 3; ++k)
    if (!hours_minutes(13 + 9 * s32(k), 15, w(0x2C + 4 * k))) return;
  if (!label(2, 17, 0x802C2A9Cu)) return;
  for (u32 k = 0; k < 3; ++k)
    if (!count(13 + 9 * s32(k), 17, w(0x38 + 4 * k), 8)) return;
  if (!label(2, 18, 0x802C2AA4u)) return;
  for (u32 k = 0; k < 3; ++k)
    if (!count(13 + 9 * s32(k), 18, w(0x44 + 4 * k), 8)) return;
  g::charge(5);
  fr.pop();
  g::ret();
}
