// Link messages 0x4B and 0x4C: the whole state of one object (its first 344
// block bytes, with 0x4C also the 24 bytes from +580) handed to the other
// cabinet, which takes it over into its remote copy of the object and from
// then on treats that object as its own.
#include "core/log.h"
#include "guest/linked_play/linked_play.h"

using namespace linked_play;

namespace {
constexpr u32 kMain = 344, kExtra = 24, kExtraAt = 580;
constexpr u32 kWideBits = 0xE00;  // state bits that send the extra bytes too
constexpr u32 kFlagsHalf = 258;
}  // namespace

// Streamed encoder: a0 = the 344 bytes, a1 = the 24 extra bytes. A message
// that would run past the end of the outgoing link buffer is not written.
// The split of the 37 words is an estimate (only the range is given): the
// pointer's load 2, the state word's read and its test 4, the length 2, the
// room's tests 8, the opcode's store 3, a byte's pass 5, the extra bytes'
// test 2 and their copy 1 and a pass of 6 (its second pointer), the
// pointer's store 2 and the return; no word is left to share out.
constexpr gx::step kStateSendSteps[] = {
    {.name = "pointer", .words = 2},    {.name = "state", .words = 4},       {.name = "length", .words = 2},
    {.name = "room_test", .words = 8},  {.name = "opcode", .words = 3},      {.name = "copy", .fixed = 5},
    {.name = "extra_test", .words = 2}, {.name = "extra_setup", .words = 1}, {.name = "extra", .fixed = 6},
    {.name = "store", .words = 2},      {.name = "return", .fixed = 2},
};
constexpr gx::layout kStateSend = gx::lay_out({.first = 0x800AF84Cu, .last = 0x800AF8DCu}, kStateSendSteps);

GUEST_ROUTINE(800AF84C, 800AF8DC) {
  constexpr gx::laid<kStateSend> lay;
  g::pc(lay.at("pointer"));
  const u32 a0 = g::r(g::A0), a1 = g::r(g::A1);
  const u32 p = g::rd32(kStreamPtr);
  lay.run("pointer");
  const bool wide = (g::rd32(a0) & kWideBits) != 0;
  lay.run("state");
  const u32 len = 1 + kMain + (wide ? kExtra : 0);
  lay.run("length");
  lay.run("room_test");
  if (p >= kOutData && p <= link_messages::kOutLast + 1 && p + len > link_messages::kOutLast + 1) {
    vdl_log("[LINK] no room for object state message 0x%02X, not sent\n", wide ? 0x4C : 0x4B);
    lay.skip("opcode", "store");  // the copies and the pointer's store
    return g::ret();
  }
  writer out{p};
  out.b(wide ? 0x4C : 0x4B);
  lay.run("opcode");
  for (u32 k = 0; k < kMain; ++k) {
    out.b(g::rd8(a0 + k));
    gx::counted_pass(k, kMain, lay.with("copy"));
  }
  lay.run("extra_test");
  if (wide) {
    lay.run("extra_setup");
    for (u32 k = 0; k < kExtra; ++k) {
      out.b(g::rd8(a1 + k));
      gx::counted_pass(k, kExtra, lay.with("extra"));
    }
  } else {
    lay.skip("extra_setup", "extra");  // the extra bytes' copy
  }
  g::wr32(kStreamPtr, out.p);
  lay.run("store");
  g::ret();
}

// Decoder: applies the state to this cabinet's remote copy of the object,
// merging a few of its own state bits. Operands cut off by the end of the
// incoming stream are not applied. The split between the steps is an
// estimate: 22 words before the byte copy (the frame among them), a byte's
// pass 6, a pass of the word copy 9, each bit's merge 3 for its test and 3
// for its store, the extra words' copy 12; the steps' places and calls stand
// where those words lay them.
GUEST_ROUTINE(800AF8E0, 800AFAD4) {
  constexpr int kApplied = 9 + 6 + 4 + 2 + 6 + 2 + 5 * 6 + 3 + 2 + 12;  // from the word copy on
  g::pc(0x800AF8E0u);
  const u32 a0 = g::r(g::A0);
  const bool wide = g::rd8(a0 - 1) != 0x4B;
  const u32 n = kMain + (wide ? kExtra : 0);
  if (cut_off(a0, n)) {
    gx::skips(124);  // the whole decoder but the return the call counts
    return give(kInEnd);
  }
  gx::frame fr(416, 412);
  fr.keep(g::S0, 408);
  fr.keep(g::S1, 404);
  fr.keep(g::S2, 400);
  g::charge(22);
  const u32 buf = fr.sp() + 24;
  for (u32 k = 0; k < n; ++k) {
    g::wr8(buf + k, g::rd8(a0 + k));
    gx::counted_pass(k, n, 6);
  }
  g::r(g::S0, a0 + n);  // the read pointer
  g::r(g::S2, wide ? 1 : 0);
  g::charge(4);
  auto done = [&fr] {
    g::r(g::V0, g::r(g::S0));
    fr.restore(g::S0, 408);
    fr.restore(g::S1, 404);
    fr.restore(g::S2, 400);
    g::charge(6);
    fr.pop();
    g::ret();
  };
  if (!gx::call_args(kFindBlock, 0x800AF968u, 2, u32(s32(g::rds16(buf + in_block(REC_ID)))))) return;
  const u32 blk = g::r(g::V0);
  g::r(g::S1, blk);
  g::charge(3);
  if (blk == 0xFFFFFFFFu) {
    gx::skips(3 + kApplied);  // the remote test and the state's application
    return done();
  }
  g::pc(0x800AF97Cu);
  const u32 old = g::rd32(blk);
  g::charge(3);
  if (!(old & 0x80000000u)) {
    gx::skips(kApplied);  // the state's application
    return done();
  }
  const u32 old_flags = g::rd16(blk + kFlagsHalf);
  g::wr32(fr.sp() + 392, old);
  g::wr32(fr.sp() + 396, old_flags);
  // 16 bytes a pass, then the last 8.
  for (u32 k = 0; k < kMain / 16; ++k) {
    for (u32 w = 0; w < 16; w += 4) g::wr32(blk + 16 * k + w, g::rd32(buf + 16 * k + w));
    gx::counted_pass(k, kMain / 16, 9);
  }
  for (u32 w = kMain / 16 * 16; w < kMain; w += 4) g::wr32(blk + w, g::rd32(buf + w));
  g::charge(6);
  if (!gx::call_args(kFindIndex, 0x800AF9CCu, 2, u32(g::rds16(g::r(g::S1) + in_block(OBJ_BOUND_ID))))) return;
  g::wr16(g::r(g::S1) + in_block(OBJ_BOUND_INDEX), u16(g::r(g::V0)));
  g::charge(2);
  {
    const u32 b = g::r(g::S1);
    if (!gx::call_args(kBindById, 0x800AF9ECu, 4, b, u32(g::rds16(b + in_block(OBJ_PARENT_ID))),
                       u32(g::rds16(b + in_block(OBJ_PARENT_PART_NO)))))
      return;
  }
  g::pc(0x800AF9F4u);
  const u32 b = g::r(g::S1);
  const u32 was = g::rd32(fr.sp() + 392), was_flags = g::rd32(fr.sp() + 396);
  const u32 changed = g::rd32(b) ^ was;
  g::charge(2);
  // Each merge: its test, then its store where the bit changed.
  const auto merge = [](bool apply, u32 at, u32 value, bool half) {
    g::charge(3);
    if (apply) {
      if (half) {
        g::wr16(at, u16(value));
      } else {
        g::wr32(at, value);
      }
      g::charge(3);
    } else {
      gx::skips(3);  // the store
    }
  };
  merge(changed & 0x08000000u, b, g::rd32(b) | 0x08000000u, false);
  merge(changed & 0x00080000u, b, g::rd32(b) | 0x00080000u, false);
  merge(changed & 0x04000000u, b, g::rd32(b) ^ 0x04000000u, false);
  merge(changed & 0x40u, b, g::rd32(b) ^ 0x40u, false);
  merge((g::rd16(b + kFlagsHalf) ^ was_flags) & 0x400, b + kFlagsHalf, g::rd16(b + kFlagsHalf) | 0x400, true);
  g::wr32(b, g::rd32(b) & 0x3FFFFFFFu);
  g::charge(3 + 2);
  if (g::r(g::S2) != 0) {
    for (u32 k = 0; k < kExtra; k += 4) g::wr32(b + kExtraAt + k, g::rd32(buf + kMain + k));
    g::charge(12);
  } else {
    gx::skips(12);  // the extra words' copy
  }
  done();
}
