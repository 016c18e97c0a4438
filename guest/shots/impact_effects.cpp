// The impact effect left where a shot ends: a kind-5 record with its sound
// at the owner's position and, unless asked not to, the screen's reaction by
// where the impact lies for the viewer: a smaller effect near the screen's
// edge, a white flash or fade, and a view shake on this cabinet's player.
#include "guest/shots/shots.h"

using namespace shots;

namespace {

constexpr u32 kSound = 0x52;
constexpr u32 kWhite = 0x00FFFFFFu;
constexpr u32 kSeqWord = 0x8015039Cu;  // entry 123 of the 8-byte table at 0x8014FFC4
constexpr s32 kVisible = -400;

// Literal roles, in the order of their addresses within a set.
struct literals {
  u32 factor, ref_xp, ref_xn, ref_yp, ref_yn, near, middle, far, hidden;
};
constexpr literals kSetA = {0x802C0D98u, 0x802C0D9Cu, 0x802C0DA0u, 0x802C0DA4u, 0x802C0DA8u,
                            0x802C0DACu, 0x802C0DB0u, 0x802C0DD0u, 0x802C0DD4u};
constexpr literals kSetB = {0x802C0DB4u, 0x802C0DB8u, 0x802C0DBCu, 0x802C0DC0u, 0x802C0DC4u,
                            0x802C0DC8u, 0x802C0DCCu, 0x802C0DD0u, 0x802C0DD4u};
constexpr literals kThrown = {0x802C0DF4u, 0x802C0DF8u, 0x802C0DFCu, 0x802C0E00u, 0x802C0E04u,
                              0x802C0E08u, 0x802C0E0Cu, 0x802C0E10u, 0x802C0E14u};

struct sites {
  u32 pick, request, alloc, eye, cam;
  u32 shake30, flash4, shake15, flash2, shake20, fade4;
};

// Completion fields: no follow frame, the sequence, the owner's position.
void complete(u32 e, u32 owner) {
  g::wr16(e + SEQ_FRAME, 0);
  g::wr32(e + SEQ_TABLE, g::rd32(kSeqWord));
  for (u32 k = 0; k < 3; ++k) g::wr32(e + SEQ_POS + 4 * k, g::rd32(owner + FLIGHT_POS + 4 * k));
  g::charge(10);
}

// The words of the reaction (an estimate where the call sites do not fix
// them): a copy of its head (the distance 24, the eye's test 3 and moves 4,
// with the words no step places), the eye's pair and visibility test 5, the
// camera's moves, pair and test 7, the visible point's size 48 and its
// reduction 8, the near and middle bands' tests 4 each and the copy's
// trailing words; the shared tail: the middle band's calls 8 and jump 2, the
// far band's test 4, calls 9 and jump 2, the hidden point's block 13 (the
// size's store 2, the test 4, the two calls 7).
constexpr int kTail = 8 + 2 + 4 + 9 + 2 + 13;
struct copy_words {
  int rest, trailing;
};
constexpr int copy_of(const copy_words& c) { return 24 + 3 + 4 + c.rest + 5 + 7 + 48 + 8 + 4 + 4 + c.trailing; }

// The screen reaction (from the squared distance on). Results of the
// projection lie at `res`. False while an unwind passes.
bool react(const literals& L, const sites& s, u32 owner, u32 e, u32 res, const copy_words& cw) {
  fs d[3];
  for (u32 k = 0; k < 3; ++k) d[k] = fs::cvt(s32(g::rd32(owner + FLIGHT_POS + 4 * k) - g::rd32(kCameraOrigin + 4 * k)));
  const fs dist2 = square_sum(d[0], d[1], d[2]);
  const u32 p = player_record::local_record();
  g::charge(24 + 3 + cw.rest);
  bool visible = false;
  if (g::rd32(p + PR_STATE) & kStateSegmentBit) {
    if (!gx::call4(kEyeProject, s.eye, p + PR_TARGET_POS, p + PR_TARGET_ANGLES, owner + FLIGHT_POS, res)) return false;
    visible = g::rds32(res + 12) < kVisible;
    g::charge(3);
  } else {
    gx::skips(4 + 5);  // the eye's moves, pair and test
  }
  if (!visible) {
    if (!gx::call2(kCameraProject, s.cam, owner + FLIGHT_POS, res)) return false;
    visible = g::rds32(res + 12) < kVisible;
    g::charge(3);
  } else {
    gx::skips(7);  // the camera's projection
  }
  if (!visible) {
    gx::skips(48 + 8 + 4 + 4 + cw.trailing + kTail - 13);  // the visible point's steps and bands
    g::wr32(e + SEQ_PARAM, 163);
    g::charge(2 + 4);
    if (g::lt(dist2, g::rdf(L.hidden))) {
      g::r(g::A0, kFadingSpringShake);
      g::r(g::A1, 20);
      g::charge(1);  // the count; the routine's address in the delay slot
      if (!g::call(kRegisterCallback, s.shake20)) return false;
      if (!gx::call2(kFadeDown, s.fade4, kWhite, 4)) return false;
    } else {
      gx::skips(7);  // the two calls
    }
    return true;
  }
  // The effect shrinks when its projected radius reaches the reference point
  // of the screen quadrant it lies in.
  const fs t0 = fs::cvt(g::rds32(e + SEQ_PARAM)) * g::rdf(L.factor);
  const fs r = t0 / fs::cvt(g::rds32(res + 8));
  const s32 x = g::rds32(res), y = g::rds32(res + 4);
  const fs ex = g::rdf(x >= 0 ? L.ref_xp : L.ref_xn) - fs::cvt(x);
  const fs ey = g::rdf(y >= 0 ? L.ref_yp : L.ref_yn) - fs::cvt(y);
  const fs exx = ex * ex;
  const fs eyy = ey * ey;
  const fs q = root_or_zero(exx + eyy);
  g::charge(30 + 18);  // with 18 words no step places
  if (g::le(q, r)) {
    const fs size = fs::cvt(g::rds32(e + SEQ_PARAM));
    g::wr32(e + SEQ_PARAM, u32(fs::trunc(size * (q / r))));
    g::charge(8);
  } else {
    gx::skips(8);  // the reduction
  }
  constexpr int kFar = 4 + 9 + 2 + 13;  // the far band and the hidden point's block
  g::charge(4);
  if (g::lt(dist2, g::rdf(L.near))) {
    gx::skips(4 + cw.trailing + 4 + kFar);  // the middle band's test and shake, the rest of the tail
    if (!gx::call2(kTimedFlash, s.flash4, kWhite, 4)) return false;
    g::charge(2);  // the jump past the tail
    return true;
  }
  g::charge(4);
  if (g::lt(dist2, g::rdf(L.middle))) {
    g::charge(cw.trailing);
    if (!gx::call2(kRegisterCallback, s.shake30, kFadingSpringShake, 30)) return false;
    if (!gx::call2(kTimedFlash, s.flash4, kWhite, 4)) return false;
    g::charge(2);  // the jump past the tail
    gx::skips(kFar);
    return true;
  }
  gx::skips(cw.trailing + 8 + 2);  // the middle band's calls and jump
  g::charge(4);
  if (g::lt(dist2, g::rdf(L.far))) {
    g::r(g::A0, kFadingSpringShake);
    g::r(g::A1, 15);
    g::charge(3);  // the routine's address and the count
    if (!g::call(kRegisterCallback, s.shake15)) return false;
    if (!gx::call2(kTimedFlash, s.flash2, kWhite, 2)) return false;
    g::charge(2);  // the jump past the hidden point's block
    gx::skips(13);
    return true;
  }
  gx::skips(9 + 2 + 13);  // the far band's calls and the hidden point's block
  return true;
}

// Sound, allocation and header common to both spawners: *e = the record, or
// 0 when the pool is empty. False while an unwind passes. The sound's words
// follow from its call sites: the pick's pair (the code in its delay slot),
// the code's sign and the request's arguments 4, the request's pair.
bool start(const sites& s, u32 owner, s32 size, u32* e) {
  *e = 0;
  g::charge(3);
  if (sound_on()) {
    g::r(g::A0, kSound);
    if (!g::call(kSoundCodePick, s.pick)) return false;
    g::r(g::A0, u32(s32(s16(g::r(g::V0)))));
    g::r(g::A1, owner + FLIGHT_POS);
    g::r(g::A2, 0);
    g::r(g::A3, 0);
    g::charge(4);
    if (!g::call(kSoundRequest, s.request)) return false;
  } else {
    gx::skips(2 + 4 + 2);  // the sound's calls
  }
  s32 ix;
  if (!allocate(s.alloc, &ix)) return false;
  if (ix < 0) return true;
  *e = pool_record(ix);
  record_header(*e, ix, 5);
  g::wr32(*e + object_pool::REC_HANDLER, kPicker);
  g::wr32(*e + SEQ_PARAM, u32(size));
  g::wr16(*e + SEQ_PARENT, 0xFFFFu);
  g::charge(6);
  return true;
}

constexpr sites kDrawnSites = {0x80076754u, 0x8007676Cu, 0x80076774u, 0,           0,          0x80076BD0u,
                               0x80076BE0u, 0x80076C0Cu, 0x80076C1Cu, 0x80076C48u, 0x80076C58u};
constexpr sites kThrownSites = {0x80078DDCu, 0x80078DF4u, 0x80078DFCu, 0x80078F6Cu, 0x80078F88u, 0x800790A4u,
                                0x800790B4u, 0x800790E0u, 0x800790F0u, 0x8007911Cu, 0x8007912Cu};

}  // namespace

// a0 = the owner's record, a1 = mode (negative: no screen reaction).
// The split between the steps is an estimate where the call sites do not
// fix it: the frame 10 words, the sound's test 3 and calls 8, the
// allocation 4, the set-up 16, the mode's test 3 and the set's choice 5, two
// copies of the reaction's head of 121 words each, the shared tail 38, the
// completion 10, the end 9. The 7 words that no step of the description
// places lie between the allocation's and the projections' call sites (the
// frame's words and the sound's fill the range up to the allocation): they
// are shared out over the record's steps there that no copy of the
// reaction's head repeats, by their estimates, the mode's test taking 3 and
// the set's choice 4.
GUEST_ROUTINE(80076720, 80076CA8) {
  constexpr copy_words kCopy = {.rest = 13, .trailing = 1};
  const u32 owner = g::r(g::A0);
  const s32 mode = g::rs(g::A1);
  gx::frame fr(80, 64);
  fr.keep(g::S3, 60);
  fr.keep(g::S2, 56);
  fr.keep(g::S1, 52);
  fr.keep(g::S0, 48);
  g::wr32(fr.sp() + 72, g::f(20).bits);
  g::charge(10);
  u32 e;
  if (!start(kDrawnSites, owner, 163, &e)) return;
  constexpr int kModeTest = 3 + 3, kSetChoice = 5 + 4;
  if (!e) gx::skips(16 + kModeTest + kSetChoice + 2 * copy_of(kCopy) + kTail + 10);  // the record's steps
  if (e) {
    g::charge(kModeTest);
    if (mode >= 0) {
      // Set A for this cabinet's player, set B for any other; each has its
      // own copy of the two projection calls.
      const bool own = g::rds32(owner + FLIGHT_TARGET) == g::rds32(kLocalIndex);
      sites s = kDrawnSites;
      s.eye = own ? 0x800768B0u : 0x80076A98u;
      s.cam = own ? 0x800768CCu : 0x80076AB4u;
      g::charge(kSetChoice);
      gx::skips(copy_of(kCopy));  // the other set's copy
      if (!react(own ? kSetA : kSetB, s, owner, e, fr.sp() + 16, kCopy)) return;
    } else {
      gx::skips(kSetChoice + 2 * copy_of(kCopy) + kTail);  // the reaction
    }
    complete(e, owner);
  }
  g::f(20, g::rdf(fr.sp() + 72));
  fr.restore(g::S3, 60);
  fr.restore(g::S2, 56);
  fr.restore(g::S1, 52);
  fr.restore(g::S0, 48);
  g::charge(7);
  fr.pop();
  g::ret();
}

// The same for thrown projectiles: the record is complete before the
// reaction, which only comes for shots aimed at this cabinet's player or at
// both. The split between the steps is an estimate where the call sites do
// not fix it: the frame 9 words, the sound's test 3 and calls 8, the
// allocation 4, the set-up 16, the completion 11, the tests 6, the
// reaction's head 131, the tail 38, the end 8.
GUEST_ROUTINE(80078DAC, 80079150) {
  constexpr copy_words kCopy = {.rest = 24, .trailing = 0};
  const u32 owner = g::r(g::A0);
  const s32 mode = g::rs(g::A1);
  gx::frame fr(64, 52);
  fr.keep(g::S2, 48);
  fr.keep(g::S1, 44);
  fr.keep(g::S0, 40);
  g::wr32(fr.sp() + 56, g::f(20).bits);
  g::charge(9);
  u32 e;
  if (!start(kThrownSites, owner, 122, &e)) return;
  if (!e) gx::skips(16 + 11 + 6 + copy_of(kCopy) + kTail);  // the record's steps
  if (e) {
    for (u32 k = 0; k < 3; ++k) g::wr32(e + SEQ_POS + 4 * k, g::rd32(owner + FLIGHT_POS + 4 * k));
    g::wr16(e + SEQ_FRAME, 0);
    g::wr32(e + SEQ_TABLE, g::rd32(kSeqWord));
    g::charge(11);
    const s32 sel = g::rds32(owner + FLIGHT_TARGET);
    g::charge(6);
    if (mode >= 0 && (sel == g::rds32(kLocalIndex) || sel == 2)) {
      if (!react(kThrown, kThrownSites, owner, e, fr.sp() + 16, kCopy)) return;
    } else {
      gx::skips(copy_of(kCopy) + kTail);  // the reaction
    }
  }
  g::f(20, g::rdf(fr.sp() + 56));
  fr.restore(g::S2, 48);
  fr.restore(g::S1, 44);
  fr.restore(g::S0, 40);
  g::charge(6);
  fr.pop();
  g::ret();
}
