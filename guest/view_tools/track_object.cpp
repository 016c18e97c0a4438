// The per-frame handler of the track-driven model object, the leader of an
// object group that the sequence tool spawns: it counts the frames of its
// key-framed track (restart, hold and single step from the tool's play
// control, repeat and reload at the wrap), moves and turns along the track
// in its own axes, draws its model, reads its three angles back from its
// matrix, can aim the tool viewpoint at itself, and shows its read-out.
#include "guest/object_pool/record_layout.h"
#include "guest/view_tools/view_tools.h"

using namespace view_tools;
using g::fr;
using g::fs;

namespace {

constexpr u32 kFrame = 136;
constexpr u32 kRaSlot = 128;
constexpr u32 kMove = 24;  // three words: the frame's translation d
constexpr u32 kTurn = 40;  // three halfwords: the frame's angle increment e
constexpr u32 kTurnMatrix = 48;
constexpr u32 kProduct = 72;  // nine halfwords (and a tenth, copied along)

// Record fields: the object record's layout.
using namespace object_record;

constexpr u32 kQ14One = 0x38800000u;    // 2^-14
constexpr u32 kHalfTurn = 0x47000000u;  // 32768.0
constexpr u32 kPi = 0x40490FDBu;

const fs kZero = fs::of_bits(0);

// A square root of a sum that is first compared with 0: below 0 gives 0.
fr root(fs sum) {
  g::charge(5);
  if (g::lt(sum, kZero)) return g::fr(kZero);
  return fs::sqrt(sum);
}

FS_SEQUENCED(angle_of);
// The 16-bit angle of atan2(y, x): radians * 32768 / pi, truncated.
bool angle_of(fs y, fs x, u32 site, u16* out) {
  g::f(12, y);
  g::f(14, x);
  g::charge(2);
  if (!g::call(kArctan, site)) return false;
  g::pc(site + 8);
  fs a = g::f(0) * fs::of_bits(kHalfTurn);
  a = a / fs::of_bits(kPi);
  *out = u16(fs::trunc(a));
  g::charge(8);
  return true;
}

void matrix_of(u32 rec, s32 m[9]) {
  for (u32 i = 0; i < 9; ++i) m[i] = g::rds16(rec + OBJ_WORLD_MATRIX + 2 * i);
  g::charge(9);
}

fr cvt(s32 v) { return fs::cvt(v); }

// The words of the steps that paths leave out (their split is an estimate:
// no address inside the routine is known), as the steps charge them: a
// call's argument moves and its jal pair with it. The steps' charges leave
// 107 of the 677 words, charged with the last step.
constexpr int kLeft = 107;
constexpr int kAngleOf = 2 + 2 + 8, kRoot = 5, kMatrixOf = 9;
constexpr int kTrackCall = 4 + 2;  // a call with four arguments
constexpr int kReload = 18;        // point P's position and angles
constexpr int kRepeatTest = 12;    // the repeat count's test
constexpr int kWrap = 3 + kTrackCall + 4 + kRepeatTest + 2 + kReload + kTrackCall;
constexpr int kEval = kTrackCall;                            // the track's evaluation
constexpr int kDraw = 3 + 2;                                 // the model's packet
constexpr int kYawRest = kRoot + 12 + kRoot + 4 + kAngleOf;  // the angle about y past its first length
constexpr int kYawLast = kRoot + 4 + kAngleOf;               // past its second length
constexpr int kWayFlat = 4 + kAngleOf;                       // matrix with a vertical third row
constexpr int kWayLevel = 6 + kAngleOf;                      // level and upright
constexpr int kWayFull = 6 + kAngleOf + kMatrixOf + kRoot + 6 + kAngleOf + kMatrixOf + 60 + kYawRest;
constexpr int kAim = 10 + kAngleOf + 20 + kRoot + kAngleOf;  // the viewpoint's angles
constexpr int kReadout = 1 + 4 + 2;                          // the labelled read-out
constexpr int kReleased = 12;                                // the released record's return
// Every word past the prologue but the released return's.
constexpr int kBody = 3 + 5 + 3 + 2 + 4 + 10 + 5 + kWrap + 10 + kEval + kMatrixOf + 12 + 3 * 22 + kTrackCall + 3 + 2 +
                      26 + 4 + kDraw + kMatrixOf + 4 + kWayFlat + kWayLevel + kWayFull + 3 + kAim + 4 + kReadout + 2 +
                      7 + 22 + kLeft;

}  // namespace

// a0 = the leader's pool record.
GUEST_ROUTINE(8002BD50, 8002C7E0) {
  gx::frame fr(kFrame, kRaSlot);
  const u32 sp = fr.sp();
  const u32 rec = g::r(g::A0);
  g::charge(16);
  if (g::rd16(rec + REC_FLAGS) & 0x8000u) {
    g::charge(kReleased);
    gx::skips(kBody);  // the frame's work
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(kReleased);  // the released record's return
  if (!gx::call_args(kRotationSelect, 0x8002BD94u, 1, 2)) return;

  // The frame counter.
  const u32 f = g::rd32(kPlayControl);
  g::charge(5);
  if ((f & 6u) != 2u) {
    g::wr16(rec + OBJ_TRACK_FRAME, u16(g::rd16(rec + OBJ_TRACK_FRAME) + 1));
    g::charge(3);
  } else {
    gx::skips(3);  // the counter's step
  }
  g::charge(2);
  if (f & 1u) {
    g::wr16(rec + OBJ_TRACK_FRAME, 0xFF00);
    g::wr16(rec + OBJ_FRAME_COUNT, 0xFE00);
    g::charge(4);
  } else {
    gx::skips(4);  // the restart
  }
  g::wr16(rec + OBJ_FRAME_STATE, 2);
  g::wr32(kLastFrame, g::rds16(rec + OBJ_TRACK_FRAME) == g::rds16(rec + OBJ_FRAME_COUNT) - 1 ? 1u : 0u);
  g::charge(10);

  // The wrap: the track opened again, the counter to 0 (reload from point P)
  // or 1, the matrix rebuilt from the angles.
  g::charge(5);
  if (g::rds16(rec + OBJ_TRACK_FRAME) >= g::rds16(rec + OBJ_FRAME_COUNT)) {
    g::wr16(rec + OBJ_FRAME_STATE, 1);
    g::charge(3);
    if (!gx::call4(kTrackOpen, 0x8002BE1Cu, g::rd32(rec + OBJ_TRACK_BANK), half(g::rd16(rec + OBJ_TRACK_ENTRY)),
                   rec + OBJ_TRACK_STATE, rec + OBJ_FRAME_COUNT))
      return;
    bool reload = true;
    g::charge(4);
    if (g::rds16(rec + OBJ_TRACK_FRAME) < -100) {
      g::wr16(rec + OBJ_TRACK_FRAME, 0);
      gx::skips(kRepeatTest);  // the repeat count's test
    } else {
      const s32 repeats = g::rds16(kSlotTableC + 2u * g::rd32(kSelectedSlot));
      g::charge(kRepeatTest);
      if (g::rds32(kRepeatCountdown) == repeats && g::rd32(kSlotReload) != 0) {
        g::wr16(rec + OBJ_TRACK_FRAME, 0);
      } else {
        g::wr16(rec + OBJ_TRACK_FRAME, 1);
        reload = false;
      }
    }
    g::charge(2);
    if (reload) {
      for (u32 i = 0; i < 3; ++i) g::wr32(rec + OBJ_WORLD_POS + 4 * i, g::rd32(kPointP + 4 * i));
      for (u32 i = 0; i < 3; ++i) g::wr16(rec + OBJ_WORLD_ANGLES + 2 * i, g::rd16(kPointAngles + 2 * i));
      g::charge(kReload);
    } else {
      gx::skips(kReload);  // point P
    }
    if (!gx::call4(kFloatRotation, 0x8002BF00u, half(g::rd16(rec + OBJ_WORLD_ANGLES)),
                   half(g::rd16(rec + OBJ_WORLD_ANGLES + 2)), half(g::rd16(rec + OBJ_WORLD_ANGLES + 4)),
                   rec + OBJ_WORLD_MATRIX))
      return;
  } else {
    gx::skips(kWrap);  // the wrap
  }

  // The frame's translation and turn from the track.
  for (u32 i = 0; i < 3; ++i) g::wr32(sp + kMove + 4 * i, 0);
  for (u32 i = 0; i < 3; ++i) g::wr16(sp + kTurn + 2 * i, 0);
  g::charge(10);
  if ((f & 4u) || (f & 3u) == 0) {
    if (!gx::call4(kTrackEval, 0x8002BF48u, half(g::rd16(rec + OBJ_TRACK_FRAME)), rec + OBJ_TRACK_STATE, sp + kMove,
                   sp + kTurn))
      return;
  } else {
    gx::skips(kEval);  // the evaluation
  }

  // The move in the object's own axes (the rows of M), each coordinate
  // through single precision.
  s32 m[9];
  matrix_of(rec, m);
  s32 d[3], pos[3];
  for (u32 i = 0; i < 3; ++i) d[i] = g::rds32(sp + kMove + 4 * i);
  for (u32 i = 0; i < 3; ++i) pos[i] = g::rds32(rec + OBJ_WORLD_POS + 4 * i);
  g::charge(12);
  const fs k = fs::of_bits(kQ14One);
  s32 moved[3];
  for (u32 j = 0; j < 3; ++j) {
    g::pc(0x8002BF90u + 0x58u * j);
    fs mk = cvt(m[j]) * k;
    fs v = cvt(d[0]) * mk;
    mk = cvt(m[3 + j]) * k;
    v = v + cvt(d[1]) * mk;
    mk = cvt(m[6 + j]) * k;
    v = v + cvt(d[2]) * mk;
    v = v + cvt(pos[j]);
    moved[j] = fs::trunc(v);
    g::charge(22);
  }
  if (!gx::call4(kFloatRotation, 0x8002C0B8u, half(g::rd16(sp + kTurn)), half(g::rd16(sp + kTurn + 2)),
                 half(g::rd16(sp + kTurn + 4)), sp + kTurnMatrix))
    return;
  if (!gx::call3(kMatrixProduct, 0x8002C0CCu, rec + OBJ_WORLD_MATRIX, sp + kTurnMatrix, sp + kProduct)) return;
  for (u32 i = 0; i < 3; ++i) g::wr32(rec + OBJ_WORLD_POS + 4 * i, u32(moved[i]));
  for (u32 i = 0; i < 10; ++i) g::wr16(rec + OBJ_WORLD_MATRIX + 2 * i, g::rd16(sp + kProduct + 2 * i));
  g::charge(26);

  g::charge(4);
  if (g::rds16(rec + OBJ_MODEL) >= 128) {
    if (!gx::call3(kModelPacket, 0x8002C148u, half(g::rd16(rec + OBJ_MODEL)), rec + OBJ_WORLD_POS,
                   rec + OBJ_WORLD_MATRIX))
      return;
  } else {
    gx::skips(kDraw);  // the draw
  }

  // The three angles read back from the new matrix.
  g::wr16(rec + OBJ_WORLD_ANGLES + 2, 0);
  matrix_of(rec, m);
  u16 angle;
  g::charge(4);
  if (m[3] == 0 && m[4] == 0) {
    gx::skips(kWayLevel + kWayFull);  // the other two ways
    g::wr16(rec + OBJ_WORLD_ANGLES, m[5] >= 0 ? 0x4000 : 0xC000);
    g::charge(4);
    const fs t0 = cvt(m[1]);
    if (!angle_of(t0, cvt(m[0]), 0x8002C1A8u, &angle)) return;
    g::wr16(rec + OBJ_WORLD_ANGLES + 4, angle);
  } else if (m[3] == 0 && m[5] == 0 && m[4] > 0) {
    gx::skips(kWayFlat + kWayFull);  // the other two ways
    g::wr16(rec + OBJ_WORLD_ANGLES, 0);
    g::charge(6);
    const fs t1 = cvt(m[6]);
    if (!angle_of(t1, cvt(m[8]), 0x8002C200u, &angle)) return;
    g::wr16(rec + OBJ_WORLD_ANGLES + 2, angle);
    g::wr16(rec + OBJ_WORLD_ANGLES + 4, 0);
  } else {
    gx::skips(kWayFlat + kWayLevel);  // the other two ways
    g::charge(6);
    const fs t2 = -cvt(m[3]);
    if (!angle_of(t2, cvt(m[4]), 0x8002C25Cu, &angle)) return;
    g::wr16(rec + OBJ_WORLD_ANGLES + 4, angle);
    matrix_of(rec, m);
    const fs m3 = cvt(m[3]), m4 = cvt(m[4]);
    const fs s3 = m3 * m3;
    const fs s4 = m4 * m4;
    const fs h = root(s3 + s4);
    g::charge(6);
    if (!angle_of(cvt(m[5]), h, 0x8002C2C0u, &angle)) return;
    g::wr16(rec + OBJ_WORLD_ANGLES, angle);

    // The angle about y from the first row against the axes u (horizontal,
    // across row 1) and w (row 1 crossed with u).
    matrix_of(rec, m);
    const fs u0 = cvt(m[4]), u1 = cvt(s32(0u - u32(m[3])));
    const u32 um3 = u32(m[3]), um4 = u32(m[4]), um5 = u32(m[5]);
    const fs w0 = cvt(s32(um3 * um5)), w1 = cvt(s32((0u - um5) * um4)), w2 = cvt(s32(um4 * um4 + um3 * um3));
    gx::host_multiplies(4);
    g::charge(3 * 4);
    fs p = u0 * cvt(m[0]);
    p = p + u1 * cvt(m[1]);
    p = p + cvt(m[2]) * kZero;
    fs q = w0 * cvt(m[0]);
    q = q + w1 * cvt(m[1]);
    q = q + w2 * cvt(m[2]);
    fs nu = u0 * u0;
    nu = nu + u1 * u1;
    nu = nu + kZero;
    g::charge(60);
    if (!g::le(nu, kZero)) {
      p = p / root(nu);
      fs nw = w0 * w0;
      nw = nw + w1 * w1;
      nw = nw + w2 * w2;
      g::charge(12);
      if (!g::le(nw, kZero)) {
        q = q / root(nw);
        g::charge(4);
        if (!angle_of(-q, p, 0x8002C434u, &angle)) return;
        g::wr16(rec + OBJ_WORLD_ANGLES + 2, angle);
      } else {
        gx::skips(kYawLast);  // the angle about y
      }
    } else {
      gx::skips(kYawRest);  // the angle about y
    }
  }

  // Aim the tool viewpoint at the object.
  g::charge(3);
  if (f & 0x100u) {
    u32 x = g::rd32(rec + OBJ_WORLD_POS), z = g::rd32(rec + OBJ_WORLD_POS + 8);
    u32 vx = g::rd32(kToolViewOrigin), vz = g::rd32(kToolViewOrigin + 8);
    g::charge(10);
    const fs t3 = cvt(s32(vx - x));
    if (!angle_of(t3, cvt(s32(vz - z)), 0x8002C4A0u, &angle)) return;
    g::wr16(kToolViewAngles + 2, angle);
    x = g::rd32(rec + OBJ_WORLD_POS), z = g::rd32(rec + OBJ_WORLD_POS + 8);
    vx = g::rd32(kToolViewOrigin), vz = g::rd32(kToolViewOrigin + 8);
    const u32 y = g::rd32(rec + OBJ_WORLD_POS + 4), vy = g::rd32(kToolViewOrigin + 4);
    const fs dx = cvt(s32(x - vx)), dz = cvt(s32(z - vz));
    const fs dx2 = dx * dx;
    const fs dz2 = dz * dz;
    const fs dist = root(dx2 + dz2);
    g::charge(20);
    if (!angle_of(cvt(s32(y - vy)), dist, 0x8002C55Cu, &angle)) return;
    g::wr16(kToolViewAngles, angle);
  } else {
    gx::skips(kAim);  // the viewpoint's angles
  }

  // The read-out and the counter; single step done.
  g::charge(4);
  if (g::rd32(kToolPage) >= 4u) {
    if (!gx::call5(kPositionReadout, 0x8002C598u, 30, 1, rec + OBJ_WORLD_POS, rec + OBJ_WORLD_ANGLES, 1)) return;
  } else {
    gx::skips(kReadout);  // the read-out
  }
  g::charge(2);
  if (!print_dec(0x8002C5C0u, 35, 28, half(g::rd16(rec + OBJ_TRACK_FRAME)), 4, kAttrLabel)) return;
  g::wr32(kPlayControl, g::rd32(kPlayControl) & 0xFFFFFFFBu);
  g::charge(22 + kLeft);
  fr.pop();
  g::ret();
}
