// Points shown at an object's place and the player copies of the game-state
// block: the messages that keep both cabinets showing the same points and
// holding the same copies of each set's player values.
#include "guest/link_control/link_control.h"

using namespace link_control;

namespace {

void end_at(const gx::frame& fr, u32 v0) {
  g::r(g::V0, v0);
  g::charge(3);
  fr.pop();
  g::ret();
}

}  // namespace

// ---- 0x5A: points at an object --------------------------------------------------------------------
// Encoder: a1 = {id halfword, part slot byte, thousands byte}. v0 = a0 + 5.
GUEST_ROUTINE(800B1478, 800B14B4) {
  writer out{g::r(g::A0)};
  const u32 a = g::r(g::A1);
  out.b(0x5A);
  out.h(g::rd16(a));
  out.b(g::rd8(a + 2));
  out.b(g::rd8(a + 3));
  g::charge(14);
  give(out.p);
}

// Decoder: shows the points at the screen position of the object's part as
// this cabinet's player sees it. v0 = a0 + 4. The split between the steps
// is an estimate: the frame and the reads 14 words, the record's address 12,
// the position's conversion and the thousands' product by shifts 15.
GUEST_ROUTINE(800B14B8, 800B15B4) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 4)) {
    gx::skips(62);  // the whole decoder but the return the call counts
    return give(kInEnd);
  }
  gx::frame fr(40, 32);
  const u32 xy = fr.sp() + 24;
  reader in{a0};
  const u32 id = in.h(), slot = in.b();
  const s32 thousands = s8(u8(in.b()));
  g::charge(14);
  if (!gx::call_args(kFindIndex, 0x800B14F4u, 1, u32(s32(s16(u16(id)))))) return;
  const s32 i = s16(u16(g::r(g::V0)));
  g::charge(3);
  if (i >= 0) {
    const u32 me = own_player();
    g::charge(12);
    // The part's screen position, in pixels from the top-left corner; its
    // result is not looked at (on failure the words stay as they are).
    if (!gx::call5(kObjectEyeProject, 0x800B154Cu, u32(i), slot, me, me + 12, xy)) return;
    g::wr32(xy, g::rd32(xy) - 320);
    g::wr32(xy + 4, 240 - g::rd32(xy + 4));
    g::charge(15);
    if (!gx::call_args(kPointDisplay, 0x800B159Cu, 3, xy, u32(thousands * 1000))) return;
  } else {
    gx::skips(12 + 7 + 15 + 5);  // the found object's part, its two calls with their moves
  }
  end_at(fr, a0 + 4);
}

// ---- 0x5B/0x5C: three copies of one set ------------------------------------------------------------
// Encoder: a1 = {+912 copy, +908 copy, +904 copy, ..., set byte +14}. v0 = a0 + 13.
// The split between the steps is an estimate: each opcode's choice 1 word.
GUEST_ROUTINE(800B15B8, 800B1648) {
  writer out{g::r(g::A0)};
  const u32 a = g::r(g::A1);
  out.b(g::rd8(a + 14) ? 0x5C : 0x5B);
  out.w(g::rd32(a));
  out.w(g::rd32(a + 4));
  out.w(g::rd32(a + 8));
  g::charge(34);
  gx::skips(1);  // the other opcode's choice
  give(out.p);
}

// Decoder: the set by the opcode. v0 = a0 + 12. The split between the steps
// is an estimate: each set's stores 11 words.
GUEST_ROUTINE(800B164C, 800B170C) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 12)) {
    gx::skips(47);  // the whole decoder but the return the call counts
    return give(kInEnd);
  }
  const copies& c = kCopies[g::rd8(a0 - 1) == 0x5B ? 0 : 1];
  reader in{a0};
  const u32 a = in.w(), b = in.w(), d = in.w();
  g::wr32(c.w912, a);
  g::wr32(c.w908, b);
  g::wr32(c.w904, d);
  g::charge(36);
  gx::skips(11);  // the other set's stores
  give(a0 + 12);
}

// ---- 0x5D/0x5E: all five copies of one set ---------------------------------------------------------
// Streamed encoder: a0 = a player record; the copies of its set. The split
// of the 109 words is an estimate (only the range is given): the set bit's
// read and test 4, each set's reads and writes 47, the stream pointer's
// step 5 and the return. The 4 words the steps leave of the range are
// shared out over them by their words.
constexpr gx::step kSetCopySteps[] = {
    {.name = "set_test", .words = 4}, {.name = "first_set", .words = 47}, {.name = "second_set", .words = 47},
    {.name = "pointer", .words = 5},  {.name = "return", .fixed = 2},
};
constexpr gx::layout kSetCopies = gx::lay_out({.first = 0x800B1710u, .last = 0x800B18C0u}, kSetCopySteps);

GUEST_ROUTINE(800B1710, 800B18C0) {
  constexpr gx::laid<kSetCopies> lay;
  const u32 rec = g::r(g::A0);
  const bool second = g::rd32(rec + PR_FLAGS) & kSecondSetBit;
  lay.run("set_test");
  const copies& c = kCopies[second ? 1 : 0];
  const u32 p = g::rd32(link_codecs::kStreamPtr);
  writer out{p};
  out.b(second ? 0x5E : 0x5D);
  out.w(g::rd32(c.w912));
  out.w(g::rd32(c.w916));
  out.w(g::rd32(c.w908));
  out.w(g::rd32(c.w904));
  out.h(g::rd16(c.h924));
  if (second) {
    lay.skip("first_set");  // the other set's reads and writes
    lay.run("second_set");
  } else {
    lay.run("first_set");
    lay.skip("second_set");  // the other set's reads and writes
  }
  g::wr32(link_codecs::kStreamPtr, p + 19);
  lay.run("pointer");
  g::ret();
}

// Decoder: the set by the opcode. v0 = a0 + 18. The split between the steps
// is an estimate: each set's stores 16 words.
GUEST_ROUTINE(800B18C4, 800B19D8) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 18)) {
    gx::skips(68);  // the whole decoder but the return the call counts
    return give(kInEnd);
  }
  const copies& c = kCopies[g::rd8(a0 - 1) == 0x5D ? 0 : 1];
  reader in{a0};
  const u32 a = in.w(), b = in.w(), d = in.w(), e = in.w(), h = in.h();
  g::wr32(c.w912, a);
  g::wr32(c.w916, b);
  g::wr32(c.w908, d);
  g::wr32(c.w904, e);
  g::wr16(c.h924, u16(h));
  g::charge(52);
  gx::skips(16);  // the other set's stores
  give(a0 + 18);
}
