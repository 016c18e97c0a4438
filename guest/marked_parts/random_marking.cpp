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

// The words of the range, laid out one after the other as the steps run.
// Only the range is known: the split between the steps is an estimate, and
// each step's estimate (the part point walk's pass and the calls' own words
// set apart) holds its share, in proportion, of the 88 words of the range
// that no step names. The places below lie where these words put them.
constexpr int kHead = 17 + 7;                 // the frame's opening, the arguments kept, the pause's address
constexpr int kPauseTest = 2;                 // the pause's read and test
constexpr int kPausedPass = 14;               // the bit's test, the draw's moves and call, the count's step
constexpr int kPausedDraw = 5;                // the draw's moves and its call
constexpr int kPausedPart = kPausedPass + 3;  // and the jump to the return
constexpr int kSetup = 8 + 3;                 // the part point table, the scale K
constexpr int kPartHead = 3 + 1;              // the part's number and its bit's test
constexpr int kDrawTest = 3 + 3;              // a random draw's bit test
constexpr int kDrawPass = 2 + kDrawTest + 2;  // a random draw: its call, its bit's test, the step
constexpr int kMarking = 6 + 2;               // the bit set, the part point list's read
constexpr int kPointWalk = 5;                 // one pass of the part point walk
constexpr int kPointShare = 14;               // the point's share, beside its unpacking (39 words)
constexpr int kAllocTest = 2 + 1;             // the record's index tested against the pool
constexpr int kFieldsShare = 19;              // the record's fields' share, beside their 52 words
constexpr int kAxisShare = 8;                 // each position word's share, beside its 22 words
constexpr int kPoint = 3 * 3 + 30 + kPointShare;
constexpr int kFields = 52 + kFieldsShare, kPosition = 3 * (22 + kAxisShare);
constexpr int kSpawn = kPoint + 2 + kAllocTest + kFields + kPosition;  // the point, the record, its fields and position
constexpr int kDrawHead = 3 + 2;                                       // the part's bit's test before its draw
constexpr int kPartTail = 3 + 2;                                       // the step to the next part
constexpr int kLeave = 13 + 5;  // the result, the registers restored, the frame's closing
constexpr int kMainPass =
    kPartHead + 1 + kDrawPass + kMarking + kPointWalk + kSpawn + kDrawHead + kPausedDraw + kPartTail;
constexpr int kMainPart = kSetup + kMainPass;
static_assert(kHead + kPauseTest + kPausedPart + kMainPart + kLeave + 2 == 336);

// The places, in words from the entry.
constexpr u32 at(int words) { return 0x800FCE30u + 4u * u32(words); }
constexpr int kPausedAt = kHead + kPauseTest;
constexpr int kMainAt = kPausedAt + kPausedPart + kSetup;
constexpr int kMarkingAt = kMainAt + kPartHead + 1 + kDrawPass;
constexpr int kPointAt = kMarkingAt + kMarking + kPointWalk;
constexpr int kAllocAt = kPointAt + kPoint;
constexpr int kFieldsAt = kAllocAt + 2 + kAllocTest;
constexpr int kAxisAt = kFieldsAt + kFields;
constexpr int kDrawAt = kAxisAt + kPosition + kDrawHead;
constexpr u32 kPauseRead = at(kHead), kPausedSite = at(kPausedAt + 2 + 3), kSetupAt = at(kPausedAt + kPausedPart);
constexpr u32 kRandomSite = at(kMainAt + kPartHead + 1), kListRead = at(kMarkingAt), kUnpackSite = at(kPointAt + 1);
constexpr u32 kAllocSite = at(kAllocAt), kFieldsPc = at(kFieldsAt), kAxisPc = at(kAxisAt), kDrawSite = at(kDrawAt + 3);
static_assert(kDrawAt + kPausedDraw + kPartTail + kLeave + 2 == 336);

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
  g::charge(kHead);
  g::pc(kPauseRead);
  const bool paused = g::rds16(prog::kPause) != 0;
  g::charge(kPauseTest);
  auto draw = [&](u32 i, u32 site) { return gx::call3(prog::kModelPacket, site, u32(s32(s16(base + i))), pos, mat); };
  auto leave = [&]() {
    g::r(g::V0, state);
    restore_all(fr);
    g::charge(kLeave);
    fr.pop();
    g::ret();
  };
  if (paused) {
    for (u32 i = 0; i < 8; ++i) {
      g::r(g::S4, i);
      if ((state >> i) & 1u) {
        if (!draw(i, kPausedSite)) return;
      } else {
        gx::skips(kPausedDraw);  // the draw
      }
      gx::pass_end(i < 7, kPausedPass - kPausedDraw, kPausedPass);
    }
    g::charge(3);          // the jump to the return
    gx::skips(kMainPart);  // the marking
    leave();
    return;
  }
  gx::skips(kPausedPart);  // the draws while paused
  const u32 table = kPartPointTable + 12u * (base - 128u);
  g::pc(kSetupAt);
  g::wr32(fr.sp() + 84, table);
  g::f(20, g::rdf(kRandomPointScale));
  g::charge(kSetup);
  for (u32 i = 0; i < 8; ++i) {
    g::r(g::S4, i);
    g::charge(kPartHead);
    if ((state >> i) & 1u) {
      gx::skips(1 + kDrawPass + kMarking + kPointWalk + kSpawn);  // the random draws and the marking
    } else {
      // Six draws, each passing on its own bit; the first that fails leaves
      // the part unmarked and goes on to the next part.
      g::charge(1);
      bool pass = true;
      for (u32 k = 0; k < 6 && pass; ++k) {
        if (!g::call(prog::kRandomByte, kRandomSite)) return;
        pass = (g::r(g::V0) & (1u << k)) != 0;
        if (!pass) {
          g::charge(kDrawTest);
          gx::skips(2);  // the draw's step
          gx::pass_end(false, 0, kDrawPass);
        } else {
          gx::pass_end(k < 5, kDrawPass - 2, kDrawPass);
        }
      }
      if (!pass) {
        gx::skips(kMarking + kPointWalk + kSpawn + kDrawHead + kPausedDraw);  // the marking, the spawn and the draw
        gx::pass_end(i < 7, kPartTail, kMainPass);
        continue;
      }
      state |= 1u << i;
      g::r(g::S3, state);
      g::pc(kListRead);
      const u32 list = g::rd32(g::rd32(fr.sp() + 84) + 4);
      g::charge(kMarking);
      const u32 entry = list ? find_part_point(list, i) : 0;
      if (!list) gx::skips(kPointWalk);  // the walk
      if (!entry) {
        gx::skips(kSpawn);  // the effect record
      } else {
        const u32 sp = fr.sp();
        s32 p[3];
        if (!unpack_point(entry, sp + 32, sp + 48, sp + 64, kUnpackSite, p)) return;
        g::charge(kPointShare);
        for (u32 j = 0; j < 3; ++j) g::wr32(sp + 16 + 4 * j, u32(p[j]));
        if (!g::call(object_pool::kAlloc, kAllocSite)) return;
        const s32 index = g::rs(g::V0);
        g::charge(kAllocTest);
        if (!object_pool::in_pool(index)) {  // a full pool (or an answer outside it)
          gx::skips(kFields + kPosition + kDrawHead + kPausedDraw +
                    kPartTail);  // the record, the draw and the next part
          gx::pass_end(false, 0, kMainPass);
          leave();
          return;
        }
        const u32 rec = object_pool::record(index);
        g::pc(kFieldsPc);
        init_effect(rec, u32(index), 0xFFFFu, p, mat);
        const fs k = g::f(20);
        g::charge(kFieldsShare);
        for (u32 j = 0; j < 3; ++j) {
          g::pc(kAxisPc + 4u * u32(22 + kAxisShare) * j);
          g::wr32(rec + SEQ_POS + 4 * j, u32(place_axis(p, mat, k, pos, j)));
          g::charge(kAxisShare);
        }
      }
    }
    g::charge(kDrawHead);
    if ((state >> i) & 1u) {
      if (!draw(i, kDrawSite)) return;
    } else {
      gx::skips(kPausedDraw);  // the draw
    }
    gx::pass_end(i < 7, kPartTail, kMainPass);
  }
  leave();
}
