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
// The split between the steps is an estimate (only the range is given): the
// frame 4; an aging pass 8 (the read and test 3, the store 1, the count and
// the branch back 4); the stream's start 3 with the header's call; the frame
// type's test 5, the header's read with its argument 3; a leading
// acknowledgement's pass 17 (the test 3, the acknowledgement, the step and
// the branch back 4); the table's test 2, the first code's 4; a message pass
// 93 (the code's tests 4; a message with its acknowledgement 22, a plain one
// 10, each with its repeat test; a late acknowledgement with its step 2 and
// its report's call; a decoder's bound 4, its word and a0 4 and its call;
// the next code 3 and the branch back 3); the end 3 and the return 2. The 55
// words the steps leave of the range's 201 are shared out over them by their
// words (the frame, the two loops of one step each and the calls' and the
// return's pairs take none), the message pass's steps among them, so that a
// frame that ends early charges only the shares of the steps it ran. The
// stream guards' exits leave out the rest of their pass and of the routine.
// The four call sites stand where that layout puts them.
constexpr gx::step kInterpreterSteps[] = {
    {.name = "frame", .fixed = 4},
    {.name = "age_pass", .fixed = 3 + 1 + 4},
    {.name = "stream_start", .words = 3},
    {.name = "write_call", .fixed = 2},
    {.name = "type_test", .words = 5},
    {.name = "read", .words = 1},  // its argument's move
    {.name = "read_call", .fixed = 2},
    {.name = "ack_pass", .fixed = 3 + kAckWords + 4},
    {.name = "table_test", .words = 2},
    {.name = "first_code", .words = 4},
    {.name = "code_tests", .words = 4},
    {.name = "acked", .words = 22 + kAfterWords},
    {.name = "plain", .words = 10 + kAfterWords},
    {.name = "late", .words = kAckWords + 2 + 1},  // the acknowledgement, the step, the report's move
    {.name = "late_call", .fixed = 2},
    {.name = "bound", .words = 4},
    {.name = "decoder", .words = 4},  // its word and a0
    {.name = "decoder_call", .fixed = 2},
    {.name = "next", .words = 3},
    {.name = "back", .words = 3},
    {.name = "end", .words = 3},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kInterpreter = gx::lay_out({.first = 0x800AA840u, .last = 0x800AAB60u}, kInterpreterSteps);

GUEST_ROUTINE(800AA840, 800AAB60) {
  constexpr gx::laid<kInterpreter> lay;
  constexpr int kAgePass = lay.with("age_pass"), kAckPass = lay.with("ack_pass");
  constexpr int kMessagePass = lay.steps("code_tests", "back");
  gx::frame fr(40, 32);
  const u32 table = g::r(g::A0);
  lay.run("frame");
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
  lay.run("stream_start");
  if (!g::call(kWriteHeader, lay.at("write_call"))) return;

  // `rest` words of the routine left out by a return before its end.
  auto finish = [&](int rest) {
    gx::skips(rest);
    g::r(g::V0, 0);
    lay.run("end");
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
  lay.run("type_test");
  if (type == kNoFrame || type == kTestFrame) return finish(lay.steps("read", "back"));
  lay.lead("read");
  if (!gx::call_args(kReadHeader, lay.at("read_call"), 1, kInData)) return;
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
  lay.run("table_test");
  if (table == 0) return finish(lay.steps("first_code", "back"));

  lay.run("first_code");
  if (!inside(q)) return finish(kMessagePass);
  u32 c = g::rd8(q++);
  if (c == CODE_END) gx::skips(kMessagePass);  // the loop, not entered
  // The pass's words from the first case to the branch back: what a guard's
  // exit at the pass's first case leaves out.
  constexpr int kCasesOn = lay.steps("acked", "back");
  while (c != CODE_END) {
    lay.run("code_tests");
    if (c == CODE_ACKED_MESSAGE) {
      if (!inside(q, 4)) return cut(kCasesOn);
      const u32 flags = g::rd8(q), id = g::rd8(q + 1);
      const u32 length = u32(g::rd8(q + 2)) << 8 | g::rd8(q + 3);
      // The acknowledgement goes out first, for a repeat as well.
      const u32 out = g::rd32(kStreamPtr);
      g::wr8(out, u8(CODE_ACK));
      g::wr8(out + 1, u8(id));
      g::wr8(out + 2, u8(flags));
      g::wr32(kStreamPtr, out + 3);
      lay.lead("acked", 22);  // its share and its words before the repeat test
      q = after_message(id, length, q + 4);
      lay.skip("plain", "decoder_call");  // the other codes
    } else if (c == CODE_MESSAGE) {
      if (!inside(q, 3)) return cut(kCasesOn);
      const u32 id = g::rd8(q);
      const u32 length = u32(g::rd8(q + 1)) << 8 | g::rd8(q + 2);
      lay.lead("plain", 10);  // its share and its words before the repeat test
      q = after_message(id, length, q + 3);
      lay.skip_all({"acked", "late", "late_call", "bound", "decoder", "decoder_call"});  // the other codes
    } else if (c == CODE_ACK) {
      if (!inside(q, 2)) return cut(kCasesOn);
      lay.lead("late");  // its share; the acknowledgement charges its own words
      take_ack(g::rd8(q), g::rd8(q + 1));
      q += 2;
      g::charge(2);
      if (!gx::call_args(kWindowPrint, lay.at("late_call"), 1, kLateAckText)) return;
      lay.skip_all({"acked", "plain", "bound", "decoder", "decoder_call"});  // the other codes
    } else {
      lay.run("bound");
      if (s32(c) >= g::rds32(table)) {
        // The rest of the pass but the bound.
        return cut(lay.steps("acked", "late_call") + lay.steps("decoder", "back"));
      }
      const u32 decoder = g::rd32(table + 4 * c);
      g::r(g::A0, q);
      lay.run("decoder");
      g::pc(lay.at("decoder_call"));
      if (!g::call_ptr(decoder)) return;
      const u32 next = g::r(g::V0);
      if (next < q) return cut(lay.steps("acked", "late_call") + lay.steps("next", "back"));
      q = next;
      lay.skip("acked", "late_call");  // the other codes
    }
    lay.run("next");
    if (!inside(q)) return cut(lay.with("back"));
    c = g::rd8(q++);
    gx::pass_end(c != CODE_END, lay.with("back"), kMessagePass);
  }
  finish(0);
}
