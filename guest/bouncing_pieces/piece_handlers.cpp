// Per-frame handlers of the bouncing pieces: count down the life, spin, move
// by the velocity, fall under gravity with drag, bounce on the floor height
// and draw; the attached handler does the same on an offset from its anchor
// point and lets the piece go free once the anchor goes away.
#include "guest/bouncing_pieces/bouncing_pieces.h"

using namespace bouncing_pieces;

namespace {

s32 div_toward_zero(s32 v, int shift) { return (v < 0 ? v + ((1 << shift) - 1) : v) >> shift; }

void add16(u32 a, s16 d) { g::wr16(a, u16(g::rd16(a) + u16(d))); }
void add32(u32 a, u32 d) { g::wr32(a, g::rd32(a) + d); }

// Life: false when it ran out (the record is marked for release).
bool live(u32 r) {
  const u16 n = u16(g::rd16(r + PIECE_LIFE) - 1);
  g::wr16(r + PIECE_LIFE, n);
  g::charge(5);
  if (s16(n) < 0) {
    g::wr16(r + REC_FLAGS, g::rd16(r + REC_FLAGS) | 0x8000);
    g::charge(4);
    return false;
  }
  return true;
}

void spin(u32 r) {
  for (u32 i = 0; i < 3; ++i) add16(r + PIECE_ANGLES + 2 * i, g::rds16(r + PIECE_SPIN + 2 * i));
  g::charge(12);
}

void gravity_and_drag(u32 r) {
  add32(r + PIECE_VEL + 4, u32(-46));
  g::wr32(r + PIECE_VEL, u32(div_toward_zero(g::rds32(r + PIECE_VEL), 6)));
  g::wr32(r + PIECE_VEL + 8, u32(div_toward_zero(g::rds32(r + PIECE_VEL + 8), 6)));
  g::charge(16);
}

// The bounce's velocity and spin halving.
void bounce(u32 r) {
  g::wr32(r + PIECE_VEL + 4, u32(div_toward_zero(s32(0u - g::rd32(r + PIECE_VEL + 4)), 2)));
  g::wr32(r + PIECE_VEL, u32(div_toward_zero(g::rds32(r + PIECE_VEL), 1)));
  g::wr32(r + PIECE_VEL + 8, u32(div_toward_zero(g::rds32(r + PIECE_VEL + 8), 1)));
  for (u32 i = 0; i < 3; ++i)
    g::wr16(r + PIECE_SPIN + 2 * i, u16(div_toward_zero(g::rds16(r + PIECE_SPIN + 2 * i), 1)));
  g::charge(30);
}

// The model at the piece's position and angles, with rotation order 1.
bool draw(u32 r, u32 sp, u32 site) {
  g::charge(1);
  if (!gx::call_args(kRotationSelect, site, 1, 1)) return false;
  g::pc(site + 8);
  for (u32 i = 0; i < 3; ++i) g::wr32(sp + 16 + 4 * i, u32(s32(g::rds16(r + PIECE_ANGLES + 2 * i))));
  g::charge(9);
  return gx::call4(kModelDraw, site + 0x3C, u32(s32(g::rds16(r + PIECE_MODEL))), g::rd32(r + PIECE_POS),
                   g::rd32(r + PIECE_POS + 4), g::rd32(r + PIECE_POS + 8));
}

// The free step; `landing` is the third angle a bounce sets. The split
// between the steps is an estimate: the frame and the pause test 8, the life
// 5 and its end 4, the spin 12, the move 12 (four words an axis), gravity and
// drag 16, the floor test 5, the bounce 34 (33 where the angle it sets is 0,
// stored from the zero register), the draw 19 and the close 4. Only the
// ranges are given: the step addresses and call sites are placed by these
// words, from the entry on.
void free_step(u16 landing, u32 base) {
  const int landing_words = landing != 0 ? 4 : 3;
  constexpr int kSpin = 12, kMove = 12, kGravity = 16, kFloorTest = 5, kBounce = 30;
  const u32 r = g::r(g::A0);
  gx::frame fr(40, 0x24);
  g::charge(8);
  if (g::rds16(kPause) == 0) {
    if (!live(r)) {
      gx::skips(kSpin + kMove + kGravity + kFloorTest + kBounce + landing_words + 19 + 4);  // the rest
      fr.pop();
      g::ret();
      return;
    }
    gx::skips(4);  // the life's end
    spin(r);
    for (u32 i = 0; i < 3; ++i) add32(r + PIECE_POS + 4 * i, g::rd32(r + PIECE_VEL + 4 * i));
    g::charge(kMove);
    gravity_and_drag(r);
    g::charge(kFloorTest);
    if (!(g::rds32(r + PIECE_FLOOR) < g::rds32(r + PIECE_POS + 4))) {
      bounce(r);
      g::wr32(r + PIECE_POS + 4, g::rd32(r + PIECE_FLOOR));
      g::wr16(r + PIECE_ANGLES + 4, landing);
      g::charge(landing_words);
    } else {
      gx::skips(kBounce + landing_words);
    }
  } else {
    gx::skips(5 + 4 + kSpin + kMove + kGravity + kFloorTest + kBounce + landing_words);  // steps 2 to 7
  }
  const u32 draw_at = base + (landing != 0 ? 0x188 : 0x184);
  if (!draw(r, fr.sp(), draw_at)) return;
  g::pc(draw_at + 0x44);
  g::charge(4);
  fr.pop();
  g::ret();
}

// The words of the anchor check: the flag, kind and release tests 10 (and 3
// of the attached piece's words that no step names), the kind-2 anchor's
// owner and its release test 6.
constexpr int kAnchorTests = 10 + 3, kOwnerTest = 6;

// The anchor point of an attached piece, or 0 when the anchor went away (or
// is a part that hangs on nothing).
u32 anchor_point(u32 a) {
  g::charge(kAnchorTests);
  if (g::rd16(a + REC_FLAGS) & 0x8000) {
    gx::skips(kOwnerTest);  // released: the owner's test
    return 0;
  }
  const s32 kind = g::rds16(a + REC_KIND);
  if (kind != 2) {
    gx::skips(kOwnerTest);  // kind 1 or another kind: the owner's test
    if (kind == 1) return (g::rd32(a + OBJ_STATE_FLAGS) & OBJF_REMOVE) ? 0 : a + OBJ_WORLD_POS;
    return 0;
  }
  g::charge(kOwnerTest);
  // A part whose owner lies outside the pool hangs on nothing: no anchor.
  const s32 oi = g::rds16(a + PART_OWNER);
  if (!object_pool::in_pool(oi)) return 0;
  const u32 o = pool_record(oi);
  return (g::rd32(o + OBJ_STATE_FLAGS) & OBJF_REMOVE) ? 0 : a + PART_POS;
}

}  // namespace

// Free piece whose bounce lays it flat at angle 0.
GUEST_ROUTINE(80046574, 80046750) { free_step(0, 0x80046574u); }

// Free piece.
GUEST_ROUTINE(80046754, 80046934) { free_step(0x4000, 0x80046754u); }

// Attached piece: falls and bounces relative to its anchor point; turns free
// (and is moved this frame by the free handler) once the anchor is gone.
// The split between the steps is an estimate: the frame and the pause test
// 8, the index's test 3, the anchor check 16, the hand-over 11 (the index's
// store 1, the handler's 2 and the call's move and jal pair 4, its close 4),
// the life 5 and its end 4, the spin 12, the offset and the place 30, gravity
// and drag 16, the floor test 5, the bounce 40, the draw 19 and the close 4
// leave 28 words of the range's 203; each step's estimate holds its share
// of them, near its own's proportion (the frame's 1, the anchor check's 3,
// the handler's 2, the life's and its end's 1, the spin's 2, the place's 5,
// gravity's 3, the floor test's 1, the bounce's 5, the draw's 3, the
// close's 1). The step addresses and call sites are placed by these words,
// from the entry on.
GUEST_ROUTINE(80046938, 80046C60) {
  constexpr int kAnchor = kAnchorTests + kOwnerTest, kLetGo = 1, kHandler = 3 + 2,
                kHandOver = kLetGo + kHandler + 3 + 4;
  constexpr int kLifeShare = 1, kLife = 5 + kLifeShare, kLifeEnd = 4 + 1, kSpinShare = 2, kSpin = 12 + kSpinShare;
  constexpr int kPlace = 30 + 5, kGravityShare = 3, kGravity = 16 + kGravityShare, kFloorTest = 5 + 1;
  constexpr int kBounceShare = 5, kBounce = 30 + 10 + kBounceShare, kDrawShare = 3, kDraw = 19 + kDrawShare;
  constexpr int kClose = 4 + 1;
  constexpr int kAttached = kLife + kLifeEnd + kSpin + kPlace + kGravity;
  const u32 r = g::r(g::A0);
  gx::frame fr(40, 0x24);
  g::pc(0x80046938u);
  g::charge(8 + 1);
  if (g::rds16(kPause) == 0) {
    const s32 ai = g::rds16(r + PIECE_ANCHOR);
    g::charge(3);
    // An anchor index outside the pool is no anchor: the piece turns free.
    u32 point = 0;
    if (object_pool::in_pool(ai)) {
      point = anchor_point(pool_record(ai));
    } else {
      gx::skips(kAnchor);  // no anchor: its check
    }
    if (point == 0) {
      // A failed anchor check lets the anchor go; a negative index is kept.
      if (ai >= 0) {
        g::wr16(r + PIECE_ANCHOR, 0xFFFF);
        g::charge(kLetGo);
      } else {
        gx::skips(kLetGo);  // the index's store
      }
      g::wr32(r + REC_HANDLER, kFreePiece);
      g::charge(kHandler);
      if (!gx::call_args(kFreePiece, 0x800469D0u, 1, r)) return;
      g::pc(0x800469D8u);
      g::charge(4);
      gx::skips(kAttached + kFloorTest + kBounce + kDraw + kClose);  // the attached step, the floor and the draw
      fr.pop();
      g::ret();
      return;
    }
    gx::skips(kHandOver);  // the hand-over
    const bool alive = live(r);
    g::charge(kLifeShare);
    if (!alive) {
      g::charge(kLifeEnd - 4);                                                       // the life's end's share
      gx::skips(kSpin + kPlace + kGravity + kFloorTest + kBounce + kDraw + kClose);  // the rest
      fr.pop();
      g::ret();
      return;
    }
    gx::skips(kLifeEnd);  // the life's end
    spin(r);
    g::charge(kSpinShare);
    for (u32 i = 0; i < 3; ++i) add32(r + PIECE_OFFSET + 4 * i, g::rd32(r + PIECE_VEL + 4 * i));
    for (u32 i = 0; i < 3; ++i)
      g::wr32(r + PIECE_POS + 4 * i, g::rd32(point + 4 * i) + g::rd32(r + PIECE_OFFSET + 4 * i));
    g::charge(kPlace);
    gravity_and_drag(r);
    g::charge(kGravityShare);
  } else {
    gx::skips(3 + kAnchor + kHandOver + kAttached);  // steps 2 to 8
  }
  // The floor test also runs while the game is paused.
  g::pc(0x80046B24u);
  g::charge(kFloorTest);
  if (!(g::rds32(r + PIECE_FLOOR) < g::rds32(r + PIECE_POS + 4))) {
    bounce(r);
    add32(r + PIECE_OFFSET + 4, g::rd32(r + PIECE_FLOOR) - g::rd32(r + PIECE_POS + 4));
    g::wr32(r + PIECE_POS + 4, g::rd32(r + PIECE_FLOOR));
    g::wr16(r + PIECE_ANGLES + 4, 0x4000);
    g::charge(kBounce - 30);  // with the bounce's share
  } else {
    gx::skips(kBounce);  // the bounce
  }
  g::charge(kDrawShare);
  if (!draw(r, fr.sp(), 0x80046C04u)) return;
  g::pc(0x80046C48u);
  g::charge(kClose);
  fr.pop();
  g::ret();
}
