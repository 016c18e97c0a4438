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

// A square root's compare and root, an angle's conversion, the matrix's
// nine loads (estimates, as the steps below).
constexpr int kRoot = 6, kConv = 10, kMatrixOf = 11;

// A square root of a sum that is first compared with 0: below 0 gives 0.
fr root(fs sum) {
  g::charge(kRoot);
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
  fs a = g::f(0) * fs::of_bits(kHalfTurn);
  a = a / fs::of_bits(kPi);
  *out = u16(fs::trunc(a));
  g::charge(kConv);
  return true;
}

void matrix_of(u32 rec, s32 m[9]) {
  for (u32 i = 0; i < 9; ++i) m[i] = g::rds16(rec + OBJ_WORLD_MATRIX + 2 * i);
  g::charge(kMatrixOf);
}

fr cvt(s32 v) { return fs::cvt(v); }

// The words of the steps (their split is an estimate: no address inside the
// routine is known), as the steps charge them, a call's argument moves and
// its jal pair with it; each estimate holds its share of the range's words
// that no step names.
constexpr int kPrologue = 20, kReleased = 12, kSelect = 1 + 2;
constexpr int kCounterTest = 6, kCounterStep = 4, kRestartTest = 2, kRestart = 5, kFrameState = 12;
constexpr int kTrackCall = 4 + 2;  // a call with four arguments
constexpr int kWrapTest = 6, kWrapState = 4, kWrapFrameTest = 5, kRepeatTest = 15, kReloadTest = 2, kReload = 22;
constexpr int kWrap = kWrapState + kTrackCall + kWrapFrameTest + kRepeatTest + kReloadTest + kReload + kTrackCall;
constexpr int kClearMove = 12, kEval = kTrackCall;  // the frame's translation and turn, the track's evaluation
constexpr int kMoveRead = 15, kAxis = 27, kProductCall = 3 + 2, kStore = 32;
constexpr int kModelTest = 5, kDraw = 3 + 2;  // the model's packet
constexpr int kWaysHead = 5, kFlatHead = 5, kLevelHead = 7, kRollHead = 7, kPitchHead = 7;
constexpr int kAngleOf = 2 + 2 + kConv;
constexpr int kYawVectors = 73, kYawU = 15, kYawW = 5;
constexpr int kYawLast = kRoot + kYawW + kAngleOf;  // the angle about y past its second length
constexpr int kYawRest = kRoot + kYawU + kYawLast;  // past its first length
constexpr int kWayFlat = kFlatHead + kAngleOf;      // matrix with a vertical third row
constexpr int kWayLevel = kLevelHead + kAngleOf;    // level and upright
constexpr int kWayFull =
    kRollHead + kAngleOf + kMatrixOf + kRoot + kPitchHead + kAngleOf + kMatrixOf + kYawVectors + kYawRest;
constexpr int kAimTest = 4, kAimYawHead = 12, kAimPitchHead = 24;
constexpr int kAim = kAimYawHead + kAngleOf + kRoot + kAimPitchHead + kAngleOf;  // the viewpoint's angles
constexpr int kReadoutTest = 5, kReadout = 5 + 2;                                // the labelled read-out
constexpr int kPrintLead = 2, kPrint = 5 + 2, kEnd = 27;
// Every word past the prologue but the released return's.
constexpr int kBody = kSelect + kCounterTest + kCounterStep + kRestartTest + kRestart + kFrameState + kWrapTest +
                      kWrap + kClearMove + kEval + kMatrixOf + kMoveRead + 3 * kAxis + kTrackCall + kProductCall +
                      kStore + kModelTest + kDraw + kMatrixOf + kWaysHead + kWayFlat + kWayLevel + kWayFull + kAimTest +
                      kAim + kReadoutTest + kReadout + kPrintLead + kPrint + kEnd;
static_assert(kPrologue + kReleased + kBody + 2 == gx::words(0x8002BD50u, 0x8002C7E0u), "the steps fill the range");

// The calls stand where the steps before them put them, in the order above
// (each path leaving out the words of the branches it does not take): the
// address `words` words into the routine, a call's jal past its moves.
constexpr u32 at(int words) { return 0x8002BD50u + 4u * u32(words); }
constexpr int kSelectAt = kPrologue + kReleased;
constexpr int kWrapAt =
    kSelectAt + kSelect + kCounterTest + kCounterStep + kRestartTest + kRestart + kFrameState + kWrapTest;
constexpr int kMoveAt = kWrapAt + kWrap + kClearMove;
constexpr int kAxesAt = kMoveAt + kEval + kMatrixOf + kMoveRead;
constexpr int kDrawAt = kAxesAt + 3 * kAxis + kTrackCall + kProductCall + kStore + kModelTest;
constexpr int kWaysAt = kDrawAt + kDraw + kMatrixOf + kWaysHead;
constexpr int kFullAt = kWaysAt + kWayFlat + kWayLevel;
constexpr int kAimAt = kFullAt + kWayFull + kAimTest;
constexpr int kReadoutAt = kAimAt + kAim + kReadoutTest;
constexpr u32 kSelectSite = at(kSelectAt + 1);
constexpr u32 kOpenSite = at(kWrapAt + kWrapState + 4), kWrapRotationSite = at(kWrapAt + kWrap - 2);
constexpr u32 kEvalSite = at(kMoveAt + 4);
constexpr u32 kTurnSite = at(kAxesAt + 3 * kAxis + 4), kProductSite = at(kAxesAt + 3 * kAxis + kTrackCall + 3);
constexpr u32 kDrawSite = at(kDrawAt + 3);
constexpr u32 kFlatSite = at(kWaysAt + kFlatHead + 2), kLevelSite = at(kWaysAt + kWayFlat + kLevelHead + 2);
constexpr u32 kRollSite = at(kFullAt + kRollHead + 2);
constexpr u32 kPitchSite = at(kFullAt + kRollHead + kAngleOf + kMatrixOf + kRoot + kPitchHead + 2);
constexpr u32 kYawSite = at(kFullAt + kWayFull - kConv - 2);
constexpr u32 kAimYawSite = at(kAimAt + kAimYawHead + 2), kAimPitchSite = at(kAimAt + kAim - kConv - 2);
constexpr u32 kReadoutSite = at(kReadoutAt + 5), kFrameSite = at(kReadoutAt + kReadout + kPrintLead + 5);
static_assert(kReadoutAt + kReadout + kPrintLead + kPrint + kEnd + 2 == gx::words(0x8002BD50u, 0x8002C7E0u));

// The prologue and the released record's return, the words before the
// rotation's selection, by their steps: the frame 15 (sp, ra, the kept
// integer and float registers), the record's flags and their test 5, the
// released record's return 12 (its registers' reloads).
constexpr gx::step kEntrySteps[] = {
    {.name = "frame", .fixed = 15},  // sp, ra and the kept registers
    {.name = "flags_test", .words = kPrologue - 15},
    {.name = "released", .fixed = kReleased},
};
constexpr gx::layout kEntry = gx::lay_out({.first = at(0), .last = at(kSelectAt) - 4}, kEntrySteps);

}  // namespace

// a0 = the leader's pool record.
GUEST_ROUTINE(8002BD50, 8002C7E0) {
  constexpr gx::laid<kEntry> entry;
  gx::frame fr(kFrame, kRaSlot);
  const u32 sp = fr.sp();
  const u32 rec = g::r(g::A0);
  entry.run("frame");
  entry.run("flags_test");
  if (g::rd16(rec + REC_FLAGS) & 0x8000u) {
    entry.run("released");
    gx::skips(kBody);  // the frame's work
    fr.pop();
    g::ret();
    return;
  }
  entry.skip("released");  // the released record's return
  if (!gx::call_args(kRotationSelect, kSelectSite, 1, 2)) return;

  // The frame counter.
  const u32 f = g::rd32(kPlayControl);
  g::charge(kCounterTest);
  if ((f & 6u) != 2u) {
    g::wr16(rec + OBJ_TRACK_FRAME, u16(g::rd16(rec + OBJ_TRACK_FRAME) + 1));
    g::charge(kCounterStep);
  } else {
    gx::skips(kCounterStep);  // the counter's step
  }
  g::charge(kRestartTest);
  if (f & 1u) {
    g::wr16(rec + OBJ_TRACK_FRAME, 0xFF00);
    g::wr16(rec + OBJ_FRAME_COUNT, 0xFE00);
    g::charge(kRestart);
  } else {
    gx::skips(kRestart);  // the restart
  }
  g::wr16(rec + OBJ_FRAME_STATE, 2);
  g::wr32(kLastFrame, g::rds16(rec + OBJ_TRACK_FRAME) == g::rds16(rec + OBJ_FRAME_COUNT) - 1 ? 1u : 0u);
  g::charge(kFrameState);

  // The wrap: the track opened again, the counter to 0 (reload from point P)
  // or 1, the matrix rebuilt from the angles.
  g::charge(kWrapTest);
  if (g::rds16(rec + OBJ_TRACK_FRAME) >= g::rds16(rec + OBJ_FRAME_COUNT)) {
    g::wr16(rec + OBJ_FRAME_STATE, 1);
    g::charge(kWrapState);
    if (!gx::call4(kTrackOpen, kOpenSite, g::rd32(rec + OBJ_TRACK_BANK), half(g::rd16(rec + OBJ_TRACK_ENTRY)),
                   rec + OBJ_TRACK_STATE, rec + OBJ_FRAME_COUNT))
      return;
    bool reload = true;
    g::charge(kWrapFrameTest);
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
    g::charge(kReloadTest);
    if (reload) {
      for (u32 i = 0; i < 3; ++i) g::wr32(rec + OBJ_WORLD_POS + 4 * i, g::rd32(kPointP + 4 * i));
      for (u32 i = 0; i < 3; ++i) g::wr16(rec + OBJ_WORLD_ANGLES + 2 * i, g::rd16(kPointAngles + 2 * i));
      g::charge(kReload);
    } else {
      gx::skips(kReload);  // point P
    }
    if (!gx::call4(kFloatRotation, kWrapRotationSite, half(g::rd16(rec + OBJ_WORLD_ANGLES)),
                   half(g::rd16(rec + OBJ_WORLD_ANGLES + 2)), half(g::rd16(rec + OBJ_WORLD_ANGLES + 4)),
                   rec + OBJ_WORLD_MATRIX))
      return;
  } else {
    gx::skips(kWrap);  // the wrap
  }

  // The frame's translation and turn from the track.
  for (u32 i = 0; i < 3; ++i) g::wr32(sp + kMove + 4 * i, 0);
  for (u32 i = 0; i < 3; ++i) g::wr16(sp + kTurn + 2 * i, 0);
  g::charge(kClearMove);
  if ((f & 4u) || (f & 3u) == 0) {
    if (!gx::call4(kTrackEval, kEvalSite, half(g::rd16(rec + OBJ_TRACK_FRAME)), rec + OBJ_TRACK_STATE, sp + kMove,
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
  g::charge(kMoveRead);
  const fs k = fs::of_bits(kQ14One);
  s32 moved[3];
  for (u32 j = 0; j < 3; ++j) {
    fs mk = cvt(m[j]) * k;
    fs v = cvt(d[0]) * mk;
    mk = cvt(m[3 + j]) * k;
    v = v + cvt(d[1]) * mk;
    mk = cvt(m[6 + j]) * k;
    v = v + cvt(d[2]) * mk;
    v = v + cvt(pos[j]);
    moved[j] = fs::trunc(v);
    g::charge(kAxis);
  }
  if (!gx::call4(kFloatRotation, kTurnSite, half(g::rd16(sp + kTurn)), half(g::rd16(sp + kTurn + 2)),
                 half(g::rd16(sp + kTurn + 4)), sp + kTurnMatrix))
    return;
  if (!gx::call3(kMatrixProduct, kProductSite, rec + OBJ_WORLD_MATRIX, sp + kTurnMatrix, sp + kProduct)) return;
  for (u32 i = 0; i < 3; ++i) g::wr32(rec + OBJ_WORLD_POS + 4 * i, u32(moved[i]));
  for (u32 i = 0; i < 10; ++i) g::wr16(rec + OBJ_WORLD_MATRIX + 2 * i, g::rd16(sp + kProduct + 2 * i));
  g::charge(kStore);

  g::charge(kModelTest);
  if (g::rds16(rec + OBJ_MODEL) >= 128) {
    if (!gx::call3(kModelPacket, kDrawSite, half(g::rd16(rec + OBJ_MODEL)), rec + OBJ_WORLD_POS,
                   rec + OBJ_WORLD_MATRIX))
      return;
  } else {
    gx::skips(kDraw);  // the draw
  }

  // The three angles read back from the new matrix.
  g::wr16(rec + OBJ_WORLD_ANGLES + 2, 0);
  matrix_of(rec, m);
  u16 angle;
  g::charge(kWaysHead);
  if (m[3] == 0 && m[4] == 0) {
    gx::skips(kWayLevel + kWayFull);  // the other two ways
    g::wr16(rec + OBJ_WORLD_ANGLES, m[5] >= 0 ? 0x4000 : 0xC000);
    g::charge(kFlatHead);
    const fs t0 = cvt(m[1]);
    if (!angle_of(t0, cvt(m[0]), kFlatSite, &angle)) return;
    g::wr16(rec + OBJ_WORLD_ANGLES + 4, angle);
  } else if (m[3] == 0 && m[5] == 0 && m[4] > 0) {
    gx::skips(kWayFlat + kWayFull);  // the other two ways
    g::wr16(rec + OBJ_WORLD_ANGLES, 0);
    g::charge(kLevelHead);
    const fs t1 = cvt(m[6]);
    if (!angle_of(t1, cvt(m[8]), kLevelSite, &angle)) return;
    g::wr16(rec + OBJ_WORLD_ANGLES + 2, angle);
    g::wr16(rec + OBJ_WORLD_ANGLES + 4, 0);
  } else {
    gx::skips(kWayFlat + kWayLevel);  // the other two ways
    g::charge(kRollHead);
    const fs t2 = -cvt(m[3]);
    if (!angle_of(t2, cvt(m[4]), kRollSite, &angle)) return;
    g::wr16(rec + OBJ_WORLD_ANGLES + 4, angle);
    matrix_of(rec, m);
    const fs m3 = cvt(m[3]), m4 = cvt(m[4]);
    const fs s3 = m3 * m3;
    const fs s4 = m4 * m4;
    const fs h = root(s3 + s4);
    g::charge(kPitchHead);
    if (!angle_of(cvt(m[5]), h, kPitchSite, &angle)) return;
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
    g::charge(kYawVectors);
    if (!g::le(nu, kZero)) {
      p = p / root(nu);
      fs nw = w0 * w0;
      nw = nw + w1 * w1;
      nw = nw + w2 * w2;
      g::charge(kYawU);
      if (!g::le(nw, kZero)) {
        q = q / root(nw);
        g::charge(kYawW);
        if (!angle_of(-q, p, kYawSite, &angle)) return;
        g::wr16(rec + OBJ_WORLD_ANGLES + 2, angle);
      } else {
        gx::skips(kYawLast);  // the angle about y
      }
    } else {
      gx::skips(kYawRest);  // the angle about y
    }
  }

  // Aim the tool viewpoint at the object.
  g::charge(kAimTest);
  if (f & 0x100u) {
    u32 x = g::rd32(rec + OBJ_WORLD_POS), z = g::rd32(rec + OBJ_WORLD_POS + 8);
    u32 vx = g::rd32(kToolViewOrigin), vz = g::rd32(kToolViewOrigin + 8);
    g::charge(kAimYawHead);
    const fs t3 = cvt(s32(vx - x));
    if (!angle_of(t3, cvt(s32(vz - z)), kAimYawSite, &angle)) return;
    g::wr16(kToolViewAngles + 2, angle);
    x = g::rd32(rec + OBJ_WORLD_POS), z = g::rd32(rec + OBJ_WORLD_POS + 8);
    vx = g::rd32(kToolViewOrigin), vz = g::rd32(kToolViewOrigin + 8);
    const u32 y = g::rd32(rec + OBJ_WORLD_POS + 4), vy = g::rd32(kToolViewOrigin + 4);
    const fs dx = cvt(s32(x - vx)), dz = cvt(s32(z - vz));
    const fs dx2 = dx * dx;
    const fs dz2 = dz * dz;
    const fs dist = root(dx2 + dz2);
    g::charge(kAimPitchHead);
    if (!angle_of(cvt(s32(y - vy)), dist, kAimPitchSite, &angle)) return;
    g::wr16(kToolViewAngles, angle);
  } else {
    gx::skips(kAim);  // the viewpoint's angles
  }

  // The read-out and the counter; single step done.
  g::charge(kReadoutTest);
  if (g::rd32(kToolPage) >= 4u) {
    if (!gx::call5(kPositionReadout, kReadoutSite, 30, 1, rec + OBJ_WORLD_POS, rec + OBJ_WORLD_ANGLES, 1)) return;
  } else {
    gx::skips(kReadout);  // the read-out
  }
  g::charge(kPrintLead);
  if (!print_dec(kFrameSite, 35, 28, half(g::rd16(rec + OBJ_TRACK_FRAME)), 4, kAttrLabel)) return;
  g::wr32(kPlayControl, g::rd32(kPlayControl) & 0xFFFFFFFBu);
  g::charge(kEnd);
  fr.pop();
  g::ret();
}
