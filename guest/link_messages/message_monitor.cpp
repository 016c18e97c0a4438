// The link message monitor of a link test screen: the four list ends, one row
// per message record (priority, sends, id, and the seen byte of the other
// cabinet's messages with the same index) and a mark for the list each
// record is on, drawn on the text layer once a frame.
#include "guest/link_messages/link_messages.h"
#include "guest/screens/screens.h"

using namespace link_messages;

namespace {

constexpr u32 kAttr = 0xF000;

[[nodiscard]] bool dec(u32 site, s32 col, s32 row, s32 value, s32 width) {
  return screens::print_dec(site, col, row, value, width, kAttr);
}
[[nodiscard]] bool hex(u32 site, s32 col, s32 row, u32 value, s32 digits) {
  return gx::call5(kPrintHex, site, u32(col), u32(row), value, u32(digits), kAttr);
}

// A mark in column `col` on the row of every record of the list from `head`.
[[nodiscard]] bool mark_list(u32 head, s32 col, u32 mark, u32 site) {
  s32 r = g::rds32(head);
  g::charge(3);
  if (r < 0) gx::skips(11);  // the pass of an empty list
  while (r >= 0) {
    if (!gx::call4(screens::kPutTile, site, u32(col), u32(r), mark, kAttr)) return false;
    r = next_of(r);
    gx::pass_end(r >= 0, 5, 11);
  }
  return true;
}

}  // namespace

// The split of the range's words between the steps is an estimate, and so
// are the call sites placed by it: the frame 2; each number or tile call its
// arguments and its jal pair; each of the two record loops' set-up 5 and its
// branch back 4; a list's head 3 and its pass's next index and branch back
// 5; the end 3.
GUEST_ROUTINE(800AA59C, 800AA768) {
  gx::frame fr(40, 32, gx::charged);
  if (!dec(0x800AA5B8u, 1, 1, g::rds32(kFreeHead), 3)) return;
  if (!dec(0x800AA5D4u, 1, 2, g::rds32(kFreeTail), 3)) return;
  if (!dec(0x800AA5F0u, 1, 4, g::rds32(kSendHead), 3)) return;
  if (!dec(0x800AA60Cu, 1, 5, g::rds32(kSendTail), 3)) return;
  g::charge(5);  // the loop's set-up
  for (s32 i = kRecordCount - 1; i >= 0; --i) {
    if (!screens::print(0x800AA638u, 5, i, kMonitorRowText, kAttr)) return;
    if (!dec(0x800AA654u, 8, i, g::rds16(record(i) + MSG_PRIORITY), 2)) return;
    if (!dec(0x800AA670u, 11, i, g::rds16(record(i) + MSG_SENT), 4)) return;
    if (!hex(0x800AA68Cu, 16, i, g::rd8(record(i) + MSG_ID), 2)) return;
    gx::pass_end(i > 0, 4, 31);
  }
  g::charge(5);  // the loop's set-up
  for (s32 i = kRecordCount - 1; i >= 0; --i) {
    if (!hex(0x800AA6CCu, 19, i, g::rd8(kSeen + u32(i)), 2)) return;
    gx::pass_end(i > 0, 4, 11);
  }
  if (!mark_list(kFreeHead, 5, 'F', 0x800AA700u)) return;
  if (!mark_list(kSendHead, 6, 'B', 0x800AA738u)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}
