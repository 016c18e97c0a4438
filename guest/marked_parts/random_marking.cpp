// The random marking of a group of eight part models: each unmarked part
// passes six random draws to become marked and leaves an effect record at
// its part point; every marked part is drawn at the group's pose.
#include "guest/marked_parts/marked_parts.h"

using namespace marked_parts;

namespace {

// Frame of 136 bytes: the point p at +16, triples A, B, C at +32, +48, +64,
// T at +84, f20 at +88, s0-s7 at +96..+124, fp at +128, ra at +132.
constexpr int kSaved[] = {g::S0, g::S1, g::S2, g::S3, g::S4, g::S5, g::S6, g::S7, g::FP};

void restore_all(const gx::frame& fr) {
  for (u32 i = 0; i < 9; ++i) fr.restore(kSaved[i], 96 + 4 * i);
  g::f(20, g::rdf(fr.sp() + 88));
}

// The words of the range, laid out as the steps run (the description gives
// no addresses inside the routine: the split between the steps is an
// estimate, and the 88 words the named steps leave short of the range are
// charged with the effect record's world position).
constexpr int kPausedPass = 10;                // the bit's test, the draw's moves and call, the count's step
constexpr int kPausedDraw = 5;                 // the draw's moves and its call
constexpr int kPausedPart = kPausedPass + 2;   // and the jump to the return
constexpr int kDrawPass = 7;                   // a random draw: its call, its bit's test, the step
constexpr int kSpawn = 39 + 4 + 52 + 88 + 66;  // the point, the record, its fields and position
constexpr int kPointWalk = 5;                  // one pass of the part point walk
constexpr int kMainPass = 3 + 1 + kDrawPass + 6 + kPointWalk + kSpawn + 3 + 5 + 3;
constexpr int kMainPart = 8 + kMainPass;

}  // namespace

// a0 = position words P, a1 = matrix R, a2 = base model M, a3 = state byte S;
// v0 = S with the parts marked now.
GUEST_ROUTINE(800FCE30, 800FD36C) {
  const u32 pos = g::r(g::A0), mat = g::r(g::A1), base = g::r(g::A2);
  u32 state = g::r(g::A3);
  gx::frame fr(136, 132);
  for (u32 i = 0; i < 9; ++i) fr.keep(kSaved[i], 96 + 4 * i);
  g::wrf(fr.sp() + 88, g::f(20));
  g::r(g::S0, pos);
  g::r(g::S1, mat);
  g::r(g::S2, base);
  g::r(g::S3, state);
  g::pc(0x800FCE74u);
  const bool paused = g::rds16(prog::kPause) != 0;
  g::charge(19);
  auto draw = [&](u32 i, u32 site) { return gx::call3(prog::kModelPacket, site, u32(s32(s16(base + i))), pos, mat); };
  auto leave = [&]() {
    g::r(g::V0, state);
    restore_all(fr);
    g::charge(13);
    fr.pop();
    g::ret();
  };
  if (paused) {
    for (u32 i = 0; i < 8; ++i) {
      g::r(g::S4, i);
      if ((state >> i) & 1u) {
        if (!draw(i, 0x800FCEA0u)) return;
      } else {
        gx::skips(kPausedDraw);  // the draw
      }
      gx::pass_end(i < 7, kPausedPass - kPausedDraw, kPausedPass);
    }
    g::charge(2);          // the jump to the return
    gx::skips(kMainPart);  // the marking
    leave();
    return;
  }
  gx::skips(kPausedPart);  // the draws while paused
  const u32 table = kPartPointTable + 12u * (base - 128u);
  g::pc(0x800FCEC8u);
  g::wr32(fr.sp() + 84, table);
  g::f(20, g::rdf(kRandomPointScale));
  g::charge(8);
  for (u32 i = 0; i < 8; ++i) {
    g::r(g::S4, i);
    g::charge(3);
    if ((state >> i) & 1u) {
      gx::skips(1 + kDrawPass + 6 + kPointWalk + kSpawn);  // the random draws and the marking
    } else {
      // Six draws, each passing on its own bit; the first that fails leaves
      // the part unmarked and goes on to the next part.
      g::charge(1);
      bool pass = true;
      for (u32 k = 0; k < 6 && pass; ++k) {
        if (!g::call(prog::kRandomByte, 0x800FCEF8u)) return;
        pass = (g::r(g::V0) & (1u << k)) != 0;
        if (!pass) {
          g::charge(3);
          gx::skips(2);  // the draw's step
          gx::pass_end(false, 0, kDrawPass);
        } else {
          gx::pass_end(k < 5, kDrawPass - 2, kDrawPass);
        }
      }
      if (!pass) {
        gx::skips(6 + kPointWalk + kSpawn + 3 + 5);  // the marking, the spawn and the draw
        gx::pass_end(i < 7, 3, kMainPass);
        continue;
      }
      state |= 1u << i;
      g::r(g::S3, state);
      g::pc(0x800FCF20u);
      const u32 list = g::rd32(g::rd32(fr.sp() + 84) + 4);
      g::charge(6);
      const u32 entry = list ? find_part_point(list, i) : 0;
      if (!list) gx::skips(kPointWalk);  // the walk
      if (!entry) {
        gx::skips(kSpawn);  // the effect record
      } else {
        const u32 sp = fr.sp();
        s32 p[3];
        if (!unpack_point(entry, sp + 32, sp + 48, sp + 64, 0x800FCF74u, p)) return;
        for (u32 j = 0; j < 3; ++j) g::wr32(sp + 16 + 4 * j, u32(p[j]));
        if (!g::call(object_pool::kAlloc, 0x800FD034u)) return;
        const s32 index = g::rs(g::V0);
        g::charge(2);
        if (!object_pool::in_pool(index)) {     // a full pool (or an answer outside it)
          gx::skips(52 + 88 + 66 + 3 + 5 + 3);  // the record, the draw and the next part
          gx::pass_end(false, 0, kMainPass);
          leave();
          return;
        }
        const u32 rec = object_pool::record(index);
        g::pc(0x800FD060u);
        init_effect(rec, u32(index), 0xFFFFu, p, mat);
        const fs k = g::f(20);
        g::charge(88);
        for (u32 j = 0; j < 3; ++j) {
          g::pc(0x800FD100u + 0x50 * j);
          g::wr32(rec + SEQ_POS + 4 * j, u32(place_axis(p, mat, k, pos, j)));
        }
      }
    }
    g::charge(3);
    if ((state >> i) & 1u) {
      if (!draw(i, 0x800FD32Cu)) return;
    } else {
      gx::skips(5);  // the draw
    }
    gx::pass_end(i < 7, 3, kMainPass);
  }
  leave();
}
