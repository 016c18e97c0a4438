// The first step of each frame's link work: ages the memory of the other
// cabinet's messages, starts this cabinet's outgoing frame, takes the
// acknowledgements of this cabinet's messages, answers the other cabinet's
// acknowledged messages, drops repeats, and runs every link command of the
// incoming frame through the caller's decoder table.
//
// The incoming stream comes from the other machine: a reading that would
// leave its 1024 bytes, a message length of 0x8000 or more and a decoder
// that hands back an address before its operands all end the frame there,
// as its terminator would, so that a damaged frame can neither be read past
// its end nor read in a circle.
#include "guest/link_messages/link_messages.h"

using namespace link_messages;

namespace {

bool inside(u32 a) { return a >= kInData && a < kInEnd; }
// Bytes [a, a + n) all inside the incoming stream.
bool inside(u32 a, u32 n) { return inside(a) && a + n <= kInEnd; }

// Acknowledgement (id, flags) of one of this cabinet's messages: marks the
// message acknowledged while both bytes still match it. Its words: the
// record and the tests 6, the mark 4.
constexpr int kAckMark = 4, kAckWords = 6 + kAckMark;
void take_ack(u32 id, u32 flags) {
  const u32 rec = record(s32(id & kIdIndex));
  g::charge(6);
  if (g::rd8(rec + MSG_ID) == id && g::rd8(rec + MSG_FLAGS) == flags) {
    g::wr8(rec + MSG_FLAGS, u8(flags | FLAG_ACKED));
    g::charge(kAckMark);
  } else {
    gx::skips(kAckMark);  // the mark
  }
}

// The repeat test of message `id` with `length` payload bytes at `payload`:
// a new message is read on from its payload, a repeat is skipped. 0 when a
// skip would run backwards (a damaged length). Its words: the seen byte's
// read, store and test 10, the skip 3.
constexpr int kRepeatSkip = 3, kAfterWords = 10 + kRepeatSkip;
u32 after_message(u32 id, u32 length, u32 payload) {
  const u32 k = id & kIdIndex, gen = id & kIdGeneration;
  const u32 seen = g::rd8(kSeen + k);
  g::charge(10);
  g::wr8(kSeen + k, u8(gen));
  if ((seen & kIdGeneration) != gen || (seen & kAgedOut) == kAgedOut) {
    gx::skips(kRepeatSkip);  // the repeat's skip
    return payload;
  }
  g::charge(kRepeatSkip);
  const s32 skip = s16(u16(length));
  if (skip < 0) return 0;
  return payload + u32(skip);
}

}  // namespace

// a0 = decoder table (word 0 its size N, word c the decoder of code c), or 0
// to take acknowledgements only. v0 = 0.
// The split between the steps is an estimate: the frame 4; an aging pass 8
// (the read and test 3, the store 1, the count and the branch back 4); the
// stream's start 3 with the header's call; the frame type's test 5, the
// header's read with its argument 3; a leading acknowledgement's pass 17
// (the test 3, the acknowledgement, the step and the branch back 4); the
// table's test 2, the first code's 4; a message pass 93 (the code's tests 4;
// a message with its acknowledgement 22, a plain one 10, each with its
// repeat test; a late acknowledgement with its step 2 and its report's call;
// a decoder's bound 4, its word and a0 4 and its call; the next code 3 and
// the branch back 3); the end 3; and 55 words that the steps leave of the
// range's 201, charged with the frame. The stream guards' exits leave out
// the rest of their pass and of the routine. The four call sites are placed
// by these words, laid out in this order.
GUEST_ROUTINE(800AA840, 800AAB60) {
  constexpr int kAgePass = 3 + 1 + 4, kAckPass = 3 + kAckWords + 4, kUnnamed = 55;
  constexpr int kAcked = 22 + kAfterWords, kPlain = 10 + kAfterWords, kLate = kAckWords + 2 + 2 + 1;
  constexpr int kDecoded = 4 + 4 + 2, kCases = kAcked + kPlain + kLate + kDecoded, kNext = 3, kBack = 3;
  constexpr int kMessagePass = 4 + kCases + kNext + kBack;
  constexpr u32 kWriteSite = 0x800AA840u + 4u * (4 + kUnnamed + kAgePass + 3);
  constexpr u32 kReadSite = kWriteSite + 4u * (2 + 5 + 1);
  constexpr u32 kLateSite = kReadSite + 4u * (2 + kAckPass + 2 + 4 + 4 + kAcked + kPlain + kAckWords + 2 + 1);
  constexpr u32 kDecoderSite = kLateSite + 4u * (2 + 4 + 4);
  gx::frame fr(40, 32);
  const u32 table = g::r(g::A0);
  g::charge(4 + kUnnamed);
  for (s32 k = kRecordCount - 1; k >= 0; --k) {
    const u32 seen = g::rd8(kSeen + u32(k));
    g::charge(3);
    if ((seen & kAgedOut) != kAgedOut) {
      g::wr8(kSeen + u32(k), u8(seen + 1));
      g::charge(1);
    } else {
      gx::skips(1);  // the store
    }
    gx::pass_end(k > 0, 4, kAgePass);
  }
  g::wr32(kStreamPtr, kOutData);
  g::charge(3);
  if (!g::call(kWriteHeader, kWriteSite)) return;

  // `rest` words of the routine left out by a return before its end.
  auto finish = [&fr](int rest) {
    gx::skips(rest);
    g::r(g::V0, 0);
    g::charge(3);
    fr.pop();
    g::ret();
  };
  // A guard's exit in a message pass: `rest` words of the pass left out.
  auto cut = [&](int rest) {
    gx::skips(rest);
    gx::pass_end(false, 0, kMessagePass);
    finish(0);
  };

  const u32 type = g::rd8(kInType);
  g::charge(5);
  if (type == kNoFrame || type == kTestFrame) return finish(3 + kAckPass + 2 + 4 + kMessagePass);
  if (!gx::call_args(kReadHeader, kReadSite, 1, kInData)) return;
  u32 q = g::r(g::V0);

  // Acknowledgements that lead the stream.
  for (;;) {
    g::charge(3);
    if (!inside(q, 3) || g::rd8(q) != CODE_ACK) {
      gx::skips(kAckWords + 4);  // the acknowledgement, the step and the branch back
      gx::pass_end(false, 0, kAckPass);
      break;
    }
    take_ack(g::rd8(q + 1), g::rd8(q + 2));
    q += 3;
    gx::loop_pass(4, kAckPass);
  }
  g::charge(2);
  if (table == 0) return finish(4 + kMessagePass);

  g::charge(4);
  if (!inside(q)) return finish(kMessagePass);
  u32 c = g::rd8(q++);
  if (c == CODE_END) gx::skips(kMessagePass);  // the loop, not entered
  while (c != CODE_END) {
    g::charge(4);
    if (c == CODE_ACKED_MESSAGE) {
      if (!inside(q, 4)) return cut(kCases + kNext + kBack);
      const u32 flags = g::rd8(q), id = g::rd8(q + 1);
      const u32 length = u32(g::rd8(q + 2)) << 8 | g::rd8(q + 3);
      // The acknowledgement goes out first, for a repeat as well.
      const u32 out = g::rd32(kStreamPtr);
      g::wr8(out, u8(CODE_ACK));
      g::wr8(out + 1, u8(id));
      g::wr8(out + 2, u8(flags));
      g::wr32(kStreamPtr, out + 3);
      g::charge(22);
      q = after_message(id, length, q + 4);
      gx::skips(kCases - kAcked);  // the other codes
    } else if (c == CODE_MESSAGE) {
      if (!inside(q, 3)) return cut(kCases + kNext + kBack);
      const u32 id = g::rd8(q);
      const u32 length = u32(g::rd8(q + 1)) << 8 | g::rd8(q + 2);
      g::charge(10);
      q = after_message(id, length, q + 3);
      gx::skips(kCases - kPlain);  // the other codes
    } else if (c == CODE_ACK) {
      if (!inside(q, 2)) return cut(kCases + kNext + kBack);
      take_ack(g::rd8(q), g::rd8(q + 1));
      q += 2;
      g::charge(2);
      if (!gx::call_args(kWindowPrint, kLateSite, 1, kLateAckText)) return;
      gx::skips(kCases - kLate);  // the other codes
    } else {
      g::charge(4);
      if (s32(c) >= g::rds32(table)) return cut(kCases - 4 + kNext + kBack);
      const u32 decoder = g::rd32(table + 4 * c);
      g::r(g::A0, q);
      g::charge(4);
      g::pc(kDecoderSite);
      if (!g::call_ptr(decoder)) return;
      const u32 next = g::r(g::V0);
      if (next < q) return cut(kCases - kDecoded + kNext + kBack);
      q = next;
      gx::skips(kCases - kDecoded);  // the other codes
    }
    g::charge(kNext);
    if (!inside(q)) return cut(kBack);
    c = g::rd8(q++);
    gx::pass_end(c != CODE_END, kBack, kMessagePass);
  }
  finish(0);
}
