// Closing the outgoing link frame: the send pass writes every queued link
// message that fits into the frame's command stream, ends those that were
// sent often enough, acknowledged or may not go out, and moves urgent ones
// forward; then the stream is terminated and its length and type set.
#include "guest/link_messages/link_messages.h"

using namespace link_messages;

namespace {

// Message record r written at p as a 0xFE (acknowledgement wanted) or 0xFF
// record; returns the address past it. Its words (an estimate): the fields'
// loads 6, the 0xFE record's head 4 with its jump past the other 2, the 0xFF
// record's 3, the length's stores and the copy's set-up 9, a byte's pass 5,
// the end 2.
constexpr int kAckedHead = 4 + 2, kPlainHead = 3, kBytePass = 5;
constexpr int kRecordWords = 6 + kAckedHead + kPlainHead + 9 + kBytePass + 2;
u32 write_record(s32 r, u32 p) {
  const u32 rec = record(r);
  const u32 flags = g::rd8(rec + MSG_FLAGS);
  const u32 id = g::rd8(rec + MSG_ID);
  const u32 length = g::rd16(rec + MSG_LENGTH);
  g::charge(6);
  if (flags & FLAG_ACK_WANTED) {
    g::wr8(p, u8(CODE_ACKED_MESSAGE));
    g::wr8(p + 1, u8(flags));
    g::wr8(p + 2, u8(id));
    p += 3;
    g::charge(kAckedHead);
    gx::skips(kPlainHead);  // the 0xFF record's head
  } else {
    g::wr8(p, u8(CODE_MESSAGE));
    g::wr8(p + 1, u8(id));
    p += 2;
    g::charge(kPlainHead);
    gx::skips(kAckedHead);  // the 0xFE record's head
  }
  g::wr8(p, u8(length >> 8));
  g::wr8(p + 1, u8(length));
  p += 2;
  g::charge(9);
  if (length == 0) gx::skips(kBytePass);  // the copy, not entered
  for (u32 k = 0; k < length; ++k) {
    g::wr8(p + k, g::rd8(rec + MSG_PAYLOAD + k));
    gx::counted_pass(k, length, kBytePass);
  }
  g::charge(2);
  return p + length;
}

}  // namespace

// The send pass, once per outgoing frame.
// The split between the steps is an estimate (only the range is given): the
// frame 2 and 6 more before the loop; a pass's words: the record's fields
// and the limit's test 10, the acknowledgement's test 4, the first send's 5,
// the removal's call with its two arguments and the branch back 2, the
// room's test 5, the record's writing, the count 4, the priority's test 4,
// the swap with its jump past the other side 2 or the highest priority's
// move 1, the branch back 4; 3 after it and the return 2. The 40 words the
// steps leave of the range's 155 are shared out over them by their words
// (the frame and the call's and return's pairs take none), the pass's steps
// among them, so that an empty list charges only the shares of the steps
// outside the loop and each pass those of the steps it runs. The removal's
// call site stands where that layout puts it.
constexpr gx::step kSendSteps[] = {
    {.name = "frame", .fixed = 2},  // sp, ra
    {.name = "head", .words = 6},
    {.name = "fields", .words = 10},
    {.name = "ack_test", .words = 4},
    {.name = "first_send", .words = 5},
    {.name = "removal", .words = 2},  // its two argument moves
    {.name = "removal_call", .fixed = 2},
    {.name = "removal_back", .words = 2},
    {.name = "room", .words = 5},
    {.name = "write", .words = kRecordWords},
    {.name = "count", .words = 4},
    {.name = "priority", .words = 4},
    {.name = "swap", .words = kSwapWords + 2},
    {.name = "most", .words = 1},
    {.name = "back", .words = 4},
    {.name = "tail", .words = 3},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kSend = gx::lay_out({.first = 0x800AA330u, .last = 0x800AA598u}, kSendSteps);

GUEST_ROUTINE(800AA330, 800AA598) {
  constexpr gx::laid<kSend> lay;
  constexpr int kPass = lay.steps("fields", "back");
  gx::frame fr(40, 36);
  lay.run("frame");
  u32 p = g::rd32(kStreamPtr);
  s32 most = 0;  // the highest priority met so far
  s32 r = g::rds32(kSendHead);
  lay.run("head");
  if (r < 0) lay.skip("fields", "back");  // the loop, not entered
  while (r >= 0) {
    const u32 rec = record(r);
    const s32 n = next_of(r);
    const s32 sent = g::rds16(rec + MSG_SENT);
    u32 reasons = sent >= g::rds16(rec + MSG_LIMIT) ? REASON_LIMIT : 0u;
    lay.run("fields");
    if (g::rd8(rec + MSG_FLAGS) & FLAG_ACKED) reasons |= REASON_ACKED;
    lay.run("ack_test");
    if (g::rds32(kSendSwitch) == 0 && sent == 0) reasons |= REASON_NEVER_SENT;
    lay.run("first_send");
    if (reasons != 0) {
      lay.lead("removal");
      if (!gx::call_args(kRemove, lay.at("removal_call"), 2, u32(r), reasons)) return;
      r = n;
      lay.skip("room", "back");  // the rest of the pass
      gx::pass_end(r >= 0, lay.with("removal_back"), kPass);
      continue;
    }
    lay.skip("removal", "removal_back");  // the removal

    // Room test: the record and at least 7 more bytes must fit.
    const u32 length = g::rd16(rec + MSG_LENGTH);
    lay.run("room");
    if (p + length + 12 <= kOutLast) {
      lay.lead("write");  // its share; the writing charges its own words
      p = write_record(r, p);
      g::wr16(rec + MSG_SENT, u16(g::rd16(rec + MSG_SENT) + 1));
      lay.run("count");
    } else {
      lay.skip("write", "count");  // the record's writing and its count
    }

    // One bubble-sort step toward ascending priority.
    const s32 pri = priority_of(r);
    lay.run("priority");
    if (pri < most) {
      lay.lead("swap");  // its share; the swap charges its own words
      swap_with_previous(r);
      g::charge(2);  // the jump past the move
      lay.skip("most");
    } else {
      most = pri;
      lay.run("most");
      lay.skip("swap");
    }
    r = n;
    gx::pass_end(r >= 0, lay.with("back"), kPass);
  }
  g::wr32(kStreamPtr, p);
  lay.run("tail");
  fr.pop();
  g::ret();
}

// Closing the outgoing frame of type a0: messages, terminator, length (at
// least 100), type and the link age; a frame of 1024 bytes or more is
// reported in the text window.
GUEST_ROUTINE(800AA76C, 800AA83C) {
  gx::frame fr(32, 24);
  const u32 type = g::r(g::A0) & 0xFFu;
  g::charge(3);
  if (!g::call(kSendPass, 0x800AA778u)) return;
  u32 ptr = g::rd32(kStreamPtr);
  for (u32 k = 0; k < 4; ++k) g::wr8(ptr + k, 0);
  ptr += 4;
  g::wr32(kStreamPtr, ptr);
  u32 length = (ptr - kOutData) & 0xFFFFu;
  g::wr16(kOutLength, u16(length));
  g::wr8(kOutType, u8(type));
  g::wr32(kAgeAtClose, g::rd16(kInAge));
  // The split between the steps is an estimate, and so are the report's
  // call sites placed by it: 24 words to the short frame's test, 2 to raise
  // it, 4 for the long frame's test, 9 for its report (three calls, each
  // with its argument), 7 at the end.
  g::charge(24);
  if (length < kMinFrame) {
    length = kMinFrame;
    g::wr16(kOutLength, u16(length));
    g::charge(2);
  } else {
    gx::skips(2);  // the raise to the shortest frame
  }
  g::charge(4);
  if (length >= kFrameRoom) {
    if (!gx::call_args(kWindowAttr, 0x800AA7FCu, 1, 0xD000u)) return;
    const u32 old = g::r(g::V0);
    if (!gx::call_args(kWindowPrint, 0x800AA808u, 1, kFrameTooLongText)) return;
    if (!gx::call_args(kWindowAttr, 0x800AA814u, 1, old)) return;
  } else {
    gx::skips(9);  // the long frame's report
  }
  g::charge(7);
  fr.pop();
  g::ret();
}
