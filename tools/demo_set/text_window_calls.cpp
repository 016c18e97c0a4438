// The text window's road: objects brought in by the handlers' gate in a game
// started after exactly fourteen coins, whose scripts call the text
// windows' cursor and attribute routines that only a routine address in the
// program's data reaches (the script's routine-call commands, with the
// object body in a0 and, in the long form, words 2 and 3 in a1 and a2).
//
// - The cursor setters (ids 761 and 763): the direct window's cursor from
//   a0 (the body's address, whose low half is the column) and a1 (the row,
//   30 for the first, past the last row, and 0 for the second). The setter answers nothing, so
//   each caller waits on the command after its call (or on the call, when
//   v0 was 0, and sets the cursor again each frame); the controller ends
//   each one after kSetFrames frames.
// - The reader (id 762): the buffered window's attribute set to a0 (its
//   body's address; the answer, the previous attribute, moves the script
//   on when not 0), then the direct window's cursor row and column
//   getters, each moving the script on when its answer is not 0, then a
//   wait.
// - The late readers (ids 764 and 765), brought in after the second
//   setter: the row getter and the column getter, each followed by a wait.
// - The writer (id 766), brought in with the late readers: the buffered
//   window's hexadecimal printer of a0 (its body's address) eight times
//   with a count of 9 (more than 8: eight digits; the cursor wraps to the
//   next row past the last column, so rows 0-3 fill) and once with 1, then
//   the buffer's scroll, then a wait. None of these
//   answers anything, so v0 stays as the command's condition test left it
//   (not 0: the condition held) and the script goes on after each call.
//   The printers take their digits from the digit table the writer stores.
// - The controller (id 760): brings in the first setter, ends it, copies
//   the cursor word (column in the upper half, row in the lower) into its
//   register R0, brings in the reader, then the second setter, ends it,
//   copies the cursor word into R1, and brings in the late readers and the
//   writer.
#include <vector>

#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {

constexpr u32 kSetCursor = 0x800CFC90u;    // direct window: column a0, row a1, limited to the last ones
constexpr u32 kCursorRow = 0x800CFCE4u;    // direct window: v0 = the cursor row
constexpr u32 kCursorCol = 0x800CFCF0u;    // direct window: v0 = the cursor column
constexpr u32 kBufSetAttr = 0x800D01F8u;   // buffered window: attribute := a0, v0 = the previous one
constexpr u32 kCursorWord = 0x802CEC5Cu;   // the direct window's cursor column and row halfwords
constexpr u32 kBufPrintHex = 0x800D045Cu;  // buffered window: the a1 lowest hexadecimal digits of a0
constexpr u32 kBufScroll = 0x800D0208u;    // buffered window: the buffer's rows moved up one
constexpr u32 kDigitTable = 0x802C3EB0u;   // the windows' sixteen digit characters

constexpr u16 kControllerId = 760, kFirstSetterId = 761, kReaderId = 762, kSecondSetterId = 763, kLateRowId = 764,
              kLateColId = 765, kWriterId = 766;
constexpr u32 kFirstRow = 30, kSecondRow = 0;
constexpr u32 kSetFrames = 4;   // frames each setter lives
constexpr u32 kFullPrints = 8;  // the writer's prints of eight digits: buffer rows 0-3

u32 put_setter(guest_image& img, u16 id, u32 row) {
  const u32 s = img.alloc(4 + 16 + 4);
  img.w32(s + 0, (u32(id) << 16) | command(img, kNoOp));
  call_long(img, s + 4, kSetCursor, row, 0);
  img.w32(s + 20, wait_here());
  return key_list(img, {s});
}

u32 put_writer(guest_image& img) {
  // The digit table is stored by the writer's script in its own game only:
  // held in every image, it would change what the linked runs print.
  const char digits[] = "0123456789ABCDEF";
  const u32 s = img.alloc(4 + 12 * 4 + 16 * (kFullPrints + 1) + 8 + 4);
  img.w32(s + 0, (u32(kWriterId) << 16) | command(img, kNoOp));
  u32 at = s + 4;
  for (u32 w = 0; w < 4; ++w, at += 12) {
    u32 word = 0;
    for (u32 k = 0; k < 4; ++k) word = (word << 8) | u8(digits[4 * w + k]);
    img.w32(at + 0, command(img, kStoreWord));
    img.w32(at + 4, word);
    img.w32(at + 8, kDigitTable + 4 * w);
  }
  for (u32 i = 0; i < kFullPrints; ++i, at += 16) call_long(img, at, kBufPrintHex, 9, 0);
  call_long(img, at, kBufPrintHex, 1, 0);
  call_short(img, at + 16, kBufScroll);
  img.w32(at + 24, wait_here());
  return s;
}

// Brings in the setter `list`, waits, ends it and copies the cursor word
// into register `reg`; returns the next free word.
u32 set_and_copy(guest_image& img, u32 at, u32 list, u32 reg) {
  img.w32(at + 0, command(img, kCreateList));
  img.w32(at + 4, list);
  img.w32(at + 8, command(img, kWaitFrames, kSetFrames << 16));
  img.w32(at + 12, command(img, kEndObject));
  img.w32(at + 16, img.r32(list));
  img.w32(at + 20, command(img, kLoadWord, reg << 12));
  img.w32(at + 24, kCursorWord);
  return at + 28;
}

}  // namespace

u32 put_text_window_calls(guest_image& img) {
  const u32 first = put_setter(img, kFirstSetterId, kFirstRow);
  const u32 second = put_setter(img, kSecondSetterId, kSecondRow);
  const u32 reader = calling_script(img, kReaderId, {kBufSetAttr, kCursorRow, kCursorCol});
  const u32 late = key_list(img, {calling_script(img, kLateRowId, {kCursorRow}),
                                  calling_script(img, kLateColId, {kCursorCol}), put_writer(img)});
  const u32 s = img.alloc(4 + 28 + 8 + 4 + 28 + 8 + 4);
  img.w32(s + 0, (u32(kControllerId) << 16) | command(img, kNoOp));
  u32 at = set_and_copy(img, s + 4, first, 0);
  img.w32(at + 0, command(img, kCreateList));
  img.w32(at + 4, key_list(img, {reader}));
  img.w32(at + 8, command(img, kWaitFrames, kSetFrames << 16));
  at = set_and_copy(img, at + 12, second, 1);
  img.w32(at + 0, command(img, kCreateList));
  img.w32(at + 4, late);
  img.w32(at + 8, wait_here());
  return key_list(img, {s});
}

}  // namespace demo
