// The per-frame routine of a part that plays its own key-framed track: it
// follows its root's flags and phase, is placed in its parent's frame and
// drawn; then, unless paused, it runs the root's movement sound, turns its
// draw matrix back into three angles and emits particles there.
#include <initializer_list>

#include "guest/attached_poses/attached_poses.h"
#include "guest/tracked_model_parts/tracked_model_parts.h"
#include "guest/object_pool/part_flags.h"
#include "guest/pose_maths/pose_maths.h"

using namespace tracked_model_parts;

namespace {

constexpr u32 kFrame = 104, kSlotLength = 16, kSlotAngles = 24;
constexpr u32 kSlotS0 = 72, kSlotRa = 88, kSlotF20 = 96, kSlotF22 = 100;

// The reset of phase 0: local offset and world position 0, identity draw
// matrix; the fifteen stores, the 0x4000 and the branch to the exit
// (0x800DD8E8-0x800DD928).
void reset(u32 part) {
  for (u32 a : {124u, 120u, 116u, 136u, 132u, 128u}) g::wr32(part + a, 0);
  for (u32 i = 0; i < 9; ++i) g::wr16(part + PART_MATRIX + 2 * i, i % 4 == 0 ? 0x4000u : 0u);
  g::charge(gx::words(0x800DD8E8u, 0x800DD928u));
}

// The words of the angle extraction's parts, an estimate where the
// description places only the cases and the calls: each conversion 16 (its
// three loads, product, quotient, compare and branch 8; the split's side 6,
// with its jump over the plain side; the plain side 2); an arctangent with
// its operands 10 (two elements' loads and conversions 6, the two moves and
// the jal pair 4); a guarded root 5 (the compare, its branch and delay slot,
// and the root's or the zero's word).
constexpr int kConvert = 8, kSplit = 6, kPlain = 2, kConversion = kConvert + kSplit + kPlain;
constexpr int kArctanCall = 4, kOperands = 6, kRoot = 5;

FS_SEQUENCED(angle);
// atan2(y, x) by the arctangent at `site`, converted with conversion n (0..4).
bool angle(u32 site, fs y, fs x, u32 n, u16* out) {
  if (!pose_maths::arctan(y, x, site)) return false;
  g::pc(site + 8);
  *out = u16(pose_maths::angle_word(g::f(0), kAngleK + 12 * n,
                                    {.charge = kConvert, .split_charge = kSplit, .plain_charge = kPlain}));
  return true;
}

// The root of a sum, guarded against a negative one: its test 3 words, then
// the root or the zero, the other side's word left out.
fr guarded_root(fs v) {
  g::charge(kRoot - 1);
  gx::skips(1);  // the other side's word
  return root(v);
}

// The three angles of the draw matrix W into X, Y, Z at `out`
// (0x800DDE10-0x800DE210). False while an unwind passes.
bool matrix_angles(u32 part, u32 out) {
  const u32 w = part + PART_MATRIX;
  auto el = [w](u32 i) { return g::rds16(w + 2 * i); };
  g::pc(0x800DDE10u);
  g::wr16(out + 2, 0);
  g::charge(3);  // s2 and s1 set to the rows (0x800DDE10-0x800DDE14), Y's store (0x800DDE18)
  const s32 w10 = el(3), w11 = el(4), w12 = el(5);
  // Case a (0x800DDE1C-0x800DDEBC, 41 words): the tests of W[1][0] and
  // W[1][1] 3 each (a load, its branch and delay slot), X 5 (with the
  // 0xC000's word, left out when W[1][2] >= 0), Z's arctangent (its jal at
  // 0x800DDE68) and conversion, its store and the jump to the particles 4;
  // an estimate.
  constexpr int kTest = 3, kPoleX = 5, kTail = 3, kPoleTail = kTail + 1;
  constexpr int kPole = kPoleX + kOperands + kArctanCall + kConversion + kPoleTail;
  static_assert(2 * kTest + kPole == gx::words(0x800DDE1Cu, 0x800DDEBCu));
  g::charge(kTest);
  u16 a;
  if (w10 == 0) {
    g::charge(kTest);
    if (w11 == 0) {
      g::wr16(out, w12 < 0 ? 0xC000u : 0x4000u);
      if (w12 < 0)
        g::charge(kPoleX);
      else {
        g::charge(kPoleX - 1);
        gx::skips(1);  // the 0xC000
      }
      g::charge(kOperands);
      const fs y = fs::cvt(el(1)), x = fs::cvt(el(0));
      if (!angle(0x800DDE68u, y, x, 0, &a)) return false;
      g::wr16(out + 4, a);
      g::charge(kPoleTail);
      gx::skips(0x800DDEC0u, 0x800DE210u);  // cases b and c
      return true;
    }
    gx::skips(kPole);  // the rest of case a
    // Case b (0x800DDEC0-0x800DDF54, 38 words): the tests of W[1][1] > 0
    // and W[1][2] = 0 3 each, the zero stores of X and Z 1 (the other in the
    // last test's delay slot), Y's arctangent (its jal at 0x800DDEFC) and
    // conversion, its store and the jump to the particles 5; an estimate.
    constexpr int kUprightZeros = 1, kUprightTail = kTail + 2;
    constexpr int kUpright = kUprightZeros + kOperands + kArctanCall + kConversion + kUprightTail;
    static_assert(2 * kTest + kUpright == gx::words(0x800DDEC0u, 0x800DDF54u));
    g::charge(kTest);
    if (w11 > 0) {
      g::charge(kTest);
      if (w12 == 0) {
        g::wr16(out, 0);
        g::wr16(out + 4, 0);
        g::charge(kUprightZeros + kOperands);
        const fs y = fs::cvt(el(6)), x = fs::cvt(el(8));
        if (!angle(0x800DDEFCu, y, x, 1, &a)) return false;
        g::wr16(out + 2, a);
        g::charge(kUprightTail);
        gx::skips(0x800DDF58u, 0x800DE210u);  // case c
        return true;
      }
      gx::skips(kUpright);  // the rest of case b
    } else {
      gx::skips(kTest + kUpright);  // the rest of case b
    }
  } else {
    gx::skips(kTest + kPole + gx::words(0x800DDEC0u, 0x800DDF54u));  // the rest of case a, case b
  }
  // Case c (0x800DDF58-0x800DE210, 175 words), an estimate by its steps,
  // held to the jals at 0x800DDF78, 0x800DE024 and 0x800DE1C0: Z 27
  // (W[1][0] and W[1][1] loaded and converted, the flip 6, the call 4, the
  // conversion, the store 1); X 37 (q 8, its root, W[1][2] loaded and
  // converted 3, the call, the conversion, the store); the integer products
  // 13 (the three elements' loads, four products and their sum); the singles
  // 39 (zero, u, v and e, with the moves that carry them between the
  // steps); the sums a, b, n and lu 14; lu's test 3, its root and a's
  // quotient 1; lv 5, its test 3, its root and b's quotient 1; Y 22 (the
  // flip 1, the call, the conversion, the store).
  constexpr int kZLead = 6, kStore = 1, kQ = 8, kXLead = 3, kProducts = 13, kSingles = 39, kSums = 14;
  constexpr int kLengthTest = 3, kQuotient = 1, kLv = 5, kFlip = 1;
  constexpr int kY = kFlip + kArctanCall + kConversion + kStore;
  constexpr int kAfterLu = kRoot + kQuotient + kLv + kLengthTest + kRoot + kQuotient + kY;
  constexpr int kAfterLv = kRoot + kQuotient + kY;
  static_assert(kZLead + kArctanCall + kConversion + kStore + kQ + kRoot + kXLead + kArctanCall + kConversion + kStore +
                    kProducts + kSingles + kSums + kLengthTest + kAfterLu ==
                gx::words(0x800DDF58u, 0x800DE210u));
  g::pc(0x800DDF58u);
  g::charge(kZLead);
  {
    const fs y = -fs::cvt(w10), x = fs::cvt(w11);
    if (!angle(0x800DDF78u, y, x, 2, &a)) return false;
  }
  g::wr16(out + 4, a);
  g::charge(kStore);
  {
    const fs f10 = fs::cvt(w10), f11 = fs::cvt(w11);
    const fs q0 = f10 * f10;
    const fs q1 = f11 * f11;
    const fs q = q0 + q1;
    g::charge(kQ);
    const fs h = guarded_root(q);
    g::charge(kXLead);
    if (!angle(0x800DE024u, fs::cvt(w12), h, 3, &a)) return false;
    g::wr16(out, a);
    g::charge(kStore);
  }
  const s32 p = mul(w10, w12), r = mul(sub(0, w12), w11), t = add(mul(w11, w11), mul(w10, w10));
  const fs zero = fzero();
  const fs ux = fs::cvt(w11), uy = fs::cvt(sub(0, w10));
  const fs vx = fs::cvt(p), vy = fs::cvt(r), vz = fs::cvt(t);
  const fs e0 = fs::cvt(el(0)), e1 = fs::cvt(el(1)), e2 = fs::cvt(el(2));
  fs an = ux * e0;
  const fs a1 = uy * e1;
  an = an + a1;
  const fs a2 = e2 * zero;
  an = an + a2;
  fs bn = vx * e0;
  const fs b1 = vy * e1;
  bn = bn + b1;
  const fs n = vz * e2;
  fs lu = ux * ux;
  const fs lu1 = uy * uy;
  lu = lu + lu1;
  lu = lu + zero;
  bn = bn + n;
  g::charge(kProducts + kSingles + kSums + kLengthTest);
  if (g::le(lu, zero)) {
    gx::skips(kAfterLu);  // a's and b's quotients and Y
    return true;
  }
  an = an / guarded_root(lu);
  fs lv = vx * vx;
  const fs lv1 = vy * vy;
  lv = lv + lv1;
  const fs lv2 = vz * vz;
  lv = lv + lv2;
  g::charge(kQuotient + kLv + kLengthTest);
  if (g::le(lv, zero)) {
    gx::skips(kAfterLv);  // b's quotient and Y
    return true;
  }
  bn = bn / guarded_root(lv);
  g::charge(kQuotient + kFlip);
  if (!angle(0x800DE1C0u, -bn, an, 4, &a)) return false;
  g::wr16(out + 2, a);
  g::charge(kStore);
  return true;
}

// From step 2 to the particles; false while an unwind passes. A path that
// returns early declares the words up to the exit (0x800DE234) left out.
bool body(u32 part, u32 sp) {
  g::pc(0x800DD84Cu);
  u32 root = 0, parent = 0;
  const bool linked = object_pool::part_links(part, &root, &parent);
  g::charge(gx::words(0x800DD84Cu, 0x800DD898u));  // the links
  if (!linked) {
    gx::skips(0x800DD89Cu, 0x800DE234u);  // hangs on nothing: left alone
    return true;
  }
  g::r(g::S3, root);
  g::r(g::S1, parent);
  g::pc(0x800DD89Cu);
  // The flag merge (0x800DD89C-0x800DD8C8): merge_flags' 10 and the release
  // test's branch and delay slot.
  const bool released = merge_flags(part, root, parent);
  g::charge(2);
  if (released) {
    gx::skips(0x800DD8CCu, 0x800DE234u);
    return true;
  }
  // The phase (0x800DD8CC-0x800DD8E4): its load and the test for 0 3, the
  // test for 1 2 (an estimate), the jump to the guards at 0x800DD8E0 2.
  g::pc(0x800DD8CCu);
  const s32 phase = g::rds16(root + OBJ_FRAME_STATE);
  g::charge(3);
  if (phase == 0) {
    gx::skips(0x800DD8D8u, 0x800DD8E4u);  // the test for 1 and the jump
    reset(part);
    gx::skips(0x800DD92Cu, 0x800DE234u);
    return true;
  }
  g::charge(2);
  if (phase == 1) {
    gx::skips(0x800DD8E0u, 0x800DD928u);  // the jump and the reset
    // The open (0x800DD92C-0x800DD950), the same ten words as the aim
    // model parts' open (0x800DBAA0-0x800DBAC4): the track number's choice
    // 5, the mirrored number's load 1 (run only while the root is
    // mirrored), two moves and the jal pair, the others in the choice's
    // words and the delay slot (an estimate of the split).
    g::pc(0x800DD92Cu);
    if (!linked_part_aim::open_track(part, root, sp + kSlotLength, 0x800DD94Cu,
                                     {.choice = 5, .mirrored = 1, .moves = 2}))
      return false;
  } else {
    g::charge(2);                         // the jump to the guards
    gx::skips(0x800DD8E8u, 0x800DD950u);  // the reset and the open
  }
  // The guards (0x800DD954-0x800DD96C): the state's load, its branch and
  // the delay slot 3, the model's load, its compare, branch and delay slot
  // 4, the two delay slots holding two of the evaluation's moves (an
  // estimate).
  g::pc(0x800DD954u);
  g::charge(3);
  if (g::rds16(part + PART_TRACK_STATE) == 0) {
    gx::skips(0x800DD960u, 0x800DE234u);
    return true;
  }
  g::charge(4);
  if (g::rds16(part + PART_MODEL) < kNoDrawBelow) {
    gx::skips(0x800DD970u, 0x800DE234u);
    return true;
  }
  // The evaluation (0x800DD970-0x800DD978): a move and the jal pair, the
  // last move in its delay slot.
  g::pc(0x800DD970u);
  if (!eval_track(part, root, {.site = 0x800DD974u, .moves = 1})) return false;
  // The mirror (0x800DD97C-0x800DD9AC): the bit's test 4 (an estimate), the
  // three negations 9.
  g::pc(0x800DD97Cu);
  mirror_track_values(part, root, {.test = 4, .negations = 9});
  // The parent frame and world position (0x800DD9B0-0x800DDB40): the
  // set-up to the first axis 7 (the parent's addresses, the compare, the
  // scale's load 5; the root's addresses 2 where the parent is the root: an
  // estimate), the axes 32, 31 and 31 (at 0x800DD9CC, 0x800DDA4C,
  // 0x800DDAC8).
  g::pc(0x800DD9B0u);
  const u32 pm = parent_matrix(part, root, parent), pp = parent_position(part, root, parent);
  g::charge(5);
  if (pm == root + OBJ_WORLD_MATRIX)
    g::charge(2);
  else
    gx::skips(2);  // the root's addresses
  g::pc(0x800DD9CCu);
  pose_maths::place_offset({.offset = part + PART_OFFSET,
                            .base = pm,
                            .base_pos = pp,
                            .scale = kTrackScale,
                            .out = part + PART_POS,
                            .charge = gx::words(0x800DDA4Cu, 0x800DDAC4u),
                            .axis_pc = 0,
                            .axis_step = 0,
                            .counted_loop = false});
  g::charge(1);  // the first axis's word more than the others'
  // The draw matrix (0x800DDB44-0x800DDDC0, 160 words): the rotation and the
  // loads of M 70, each element of the product 10 (an estimate).
  g::pc(0x800DDB44u);
  world_matrix(part, pm, 70, 10);
  static_assert(70 + 9 * 10 == gx::words(0x800DDB44u, 0x800DDDC0u));
  // The draw (0x800DDDC4-0x800DDDF8, 14 words; the description places the
  // two jals): the flag's load, test and branch with the model's load in
  // its delay slot 4; the alternate builder's two moves, jal pair and jump
  // over the plain one 6 (0x800DDDD4-0x800DDDE8); the plain builder's two
  // moves and jal pair 4 (0x800DDDEC-0x800DDDF8). An estimate.
  g::pc(0x800DDDC4u);
  const bool alt = (g::rd16(root + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) != 0;
  const u32 model = u32(g::rds16(part + PART_MODEL));
  g::charge(4);
  if (alt) {
    if (!gx::call_args(kModelPacketAlt, 0x800DDDDCu, 2, model, part + PART_POS, part + PART_MATRIX)) return false;
    g::charge(2);                         // the jump over the plain builder
    gx::skips(0x800DDDECu, 0x800DDDF8u);  // the plain builder
  } else {
    gx::skips(0x800DDDD4u, 0x800DDDE8u);  // the alternate builder
    if (!gx::call_args(kModelPacket, 0x800DDDF4u, 2, model, part + PART_POS, part + PART_MATRIX)) return false;
  }
  // The pause gate (0x800DDDFC-0x800DDE00) with the sound's first move in
  // its delay slot (0x800DDE04), the second in the jal's.
  g::pc(0x800DDDFCu);
  g::r(g::A0, root + object_pool::REC_BLOCK);
  g::charge(3);
  if (g::rds16(prog::kPause) != 0) {
    gx::skips(0x800DDE08u, 0x800DE234u);  // the sound, the angles and the particles
    return true;
  }
  if (!gx::call_args(kMovementSound, 0x800DDE08u, 0, root + object_pool::REC_BLOCK, part + PART_POS)) return false;
  g::r(g::S2, part + PART_MATRIX);
  g::r(g::S1, part + PART_MATRIX + 6);
  if (!matrix_angles(part, sp + kSlotAngles)) return false;
  // The particles (0x800DE214-0x800DE234): the flag's load, test and branch
  // with a3 = 0 in its delay slot 4, the amount's load 1 (left out with the
  // bit clear), two moves and the jal pair 4; an estimate.
  g::pc(0x800DE214u);
  const bool sound_on = (g::rd16(root + OBJ_DRAW_FLAGS) & DRAWF_SOUND_ON) != 0;
  const u32 amount = sound_on ? g::rd32(root + OBJ_MOVED) : 0u;
  g::charge(4);
  if (sound_on)
    g::charge(1);
  else
    gx::skips(1);  // the amount's load
  return gx::call_args(kTrailParticles, 0x800DE230u, 2, part + PART_POS, sp + kSlotAngles, g::r(g::A2), amount);
}

}  // namespace

// A part that plays its own track, placed in its parent's frame, drawn, with
// the root's movement sound and particles.
GUEST_ROUTINE(800DD828, 800DE25C) {
  // The frame (0x800DD828-0x800DD848): the sp move, the seven saves and s0.
  gx::frame fr(kFrame, int(kSlotRa), gx::charged);
  attached_poses::keep_regs(fr.sp(), kSlotS0, 4, kSlotF20, kSlotF22);
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  g::charge(1);
  if (!body(part, fr.sp())) return;
  // The exit (0x800DE238-0x800DE25C): the seven reloads, the sp move back
  // and the return's pair.
  g::pc(0x800DE238u);
  attached_poses::restore_regs(fr.sp(), kSlotS0, 4, kSlotF20, kSlotF22);
  fr.pop();
  g::charge(1);
  g::ret();
}
