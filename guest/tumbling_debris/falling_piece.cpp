// A piece fallen off an object: it flies and tumbles each frame until it
// reaches the floor, where it gives way to a spinning model sequence at the
// same place and asks for the landing sound.
#include "guest/tumbling_debris/tumbling_debris.h"

using namespace tumbling_debris;

// The split of the 150 words between the steps is an estimate: seven of the
// frame and the pause's test; 30 of the motion; of the floor two of the first
// test and two of the flat floor's height with its jump, three of the second
// test and two of the high floor's, five of the slope's; four of the height's
// test; three of the release mark, two of the answer's test, 36 of the
// sequence's fields, five of the sound switch's test, the code's and the
// request's calls with three and two words, two of the jump past the draw;
// nine of the draw's stack words; six of the end.
GUEST_ROUTINE(800D6574, 800D67C8) {
  constexpr int kFlat = 2, kHigh = 2, kSlope = 5, kFloor = 2 + kFlat + 3 + kHigh + kSlope, kMotion = 30 + kFloor + 4;
  constexpr int kSound = 3 + 3 + 6 + 2, kSequence = 36 + 6 + 5 + kSound, kLanding = 3 + 2 + 2 + kSequence + 2,
                kDraw = 1 + 3 + 9 + 6;
  gx::frame fr(48, 40);
  fr.keep(g::S1, 36);
  fr.keep(g::S0, 32);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  // The split between the steps is an estimate, and so are the places it
  // lays them at: the frame 4, the pause's test 3, the motion from
  // 0x800D6590, the landing from 0x800D6650, the draw from 0x800D6768, the
  // frame's close 4.
  g::charge(4);
  g::pc(0x800D6584u);
  g::charge(3);
  bool draw = g::rds16(prog::kPause) != 0;
  if (draw) {
    gx::skips(kMotion);  // the motion
  } else {
    for (u32 i = 0; i < 3; ++i)
      g::wr16(rec + PIECE_ANGLES + 2 * i,
              u16(u32(g::rd16(rec + PIECE_ANGLES + 2 * i)) + g::rd16(rec + PIECE_SPIN + 2 * i)));
    for (u32 i = 0; i < 3; ++i)
      g::wr32(rec + PIECE_POS + 4 * i, g::rd32(rec + PIECE_POS + 4 * i) + g::rd32(rec + PIECE_VEL + 4 * i));
    g::charge(24);
    g::pc(0x800D65F0u);
    const fs vy = fs::cvt(g::rds32(rec + PIECE_VEL + 4)) - g::rdf(kFallGravity);
    g::wr32(rec + PIECE_VEL + 4, u32(fs::trunc(vy)));
    g::charge(6);
    const s32 z = g::rds32(rec + PIECE_POS + 8);
    s32 t;
    g::charge(2);
    if (z <= 0) {
      t = kFloorFlat;
      g::charge(kFlat);
      gx::skips(3 + kHigh + kSlope);  // the other floors
    } else {
      gx::skips(kFlat);  // the flat floor
      g::charge(3);
      if (kFloorSlopeEnd < z) {
        t = kFloorHigh;
        g::charge(kHigh);
        gx::skips(kSlope);  // the slope
      } else {
        gx::skips(kHigh);  // the high floor
        g::pc(0x800D662Cu);
        const fs h = fs::cvt(z) * g::rdf(kFallSlope);
        t = s32(u32(fs::trunc(h)) + u32(kFloorSlopeBase));
        g::charge(kSlope);
      }
    }
    const s32 q = s32(u32(g::rds32(rec + PIECE_POS + 4)) - u32(t) + u32(kFloorFlat));
    g::charge(4);
    draw = q > 0;
  }
  if (!draw) {
    gx::skips(kDraw);  // the draw
    // At the floor: released this frame, a spinning sequence in its place.
    g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | 0x8000u));
    g::charge(3);
    if (!g::call(kAlloc, 0x800D665Cu)) return;  // a pool record from the free list
    g::pc(0x800D6664u);
    const s32 index = g::rs(g::V0);
    g::charge(2);
    if (object_pool::in_pool(index)) {  // else a full pool (or an answer outside it)
      const u32 rep = kPool + kRecordSize * u32(index);
      g::wr16(rep + REC_INDEX, u16(index));
      g::wr16(rep + REC_FLAGS, 0x4000);
      g::wr16(rep + REC_KIND, u16(object_pool::KIND_TYPED));
      for (u32 i = 0; i < 3; ++i) g::wr16(rep + 0x0E + 2 * i, 0);
      g::charge(8);
      g::pc(0x800D668Cu);
      const fs spin = fs::cvt(g::rds16(rec + PIECE_SPIN)) * g::rdf(kFallSpin);
      g::wr16(rep + SEQ_SPIN, u16(u32(fs::trunc(spin))));
      g::wr32(rep + REC_HANDLER, kSpinningSequence);
      g::wr16(rep + SEQ_FRAME, 0);
      g::wr32(rep + SEQ_TABLE, g::rd32(kHandOverTable));
      const u32 pos = rec + PIECE_POS;
      g::r(g::S1, pos);
      for (u32 i = 0; i < 3; ++i) g::wr32(rep + SEQ_POS + 4 * i, g::rd32(pos + 4 * i));
      g::charge(28);
      if (!gx::call4(kRotXYZ, 0x800D670Cu, u32(s32(g::rds16(rec + PIECE_ANGLES))),
                     u32(s32(g::rds16(rec + PIECE_ANGLES + 2))), u32(s32(g::rds16(rec + PIECE_ANGLES + 4))),
                     rep + SEQ_MATRIX))
        return;  // the sequence's orientation from the piece's angles
      g::pc(0x800D6714u);
      g::r(g::S0, u32(s32(g::rds16(rec + PIECE_OWNER))));
      g::charge(5);
      if (g::rds16(g::rd32(kSoundSet) + 4) != 0) {
        if (!gx::call1(kSoundCodePick, 0x800D672Cu, kLandSound)) return;  // the code to request
        g::pc(0x800D6734u);
        const u32 code = u32(s32(s16(u16(g::r(g::V0)))));
        g::charge(3);
        if (!gx::call4(kSoundRequest, 0x800D6750u, code, g::r(g::S1), 0, g::r(g::S0))) return;  // landing sound
        g::pc(0x800D6758u);
        g::charge(2);
      } else {
        gx::skips(kSound);  // the landing sound
      }
    } else {
      gx::skips(kSequence);  // the sequence
    }
    g::charge(2);
  } else {
    gx::skips(kLanding);  // the landing
    g::pc(0x800D6768u);
    g::charge(1);
    if (!gx::call1(kRotationSelect, 0x800D6770u, 0)) return;  // angles to matrix: order 0
    g::pc(0x800D6778u);
    const u32 sp = fr.sp();
    for (u32 i = 0; i < 3; ++i) g::wr32(sp + 16 + 4 * i, u32(s32(g::rds16(rec + PIECE_ANGLES + 2 * i))));
    g::charge(9);
    if (!gx::call4(kModelDraw, 0x800D67ACu, u32(s32(g::rds16(rec + PIECE_MODEL))), g::rd32(rec + PIECE_POS),
                   g::rd32(rec + PIECE_POS + 4), g::rd32(rec + PIECE_POS + 8)))
      return;  // the piece's model at its place and angles
    g::pc(0x800D67B4u);
  }
  fr.restore(g::S1, 36);
  fr.restore(g::S0, 32);
  g::charge(4);
  fr.pop();
  g::ret();
}
