// The turning part: it rides on its parent (or root) unturned, picks the
// target its root names (an object by id, or the one admitted player),
// moves an aim point toward it, and turns toward that point by a pitch and
// a yaw that fade in with a weight while there is a target and out while
// there is none; then it is drawn and its one-shot routine runs when asked.
#include "guest/object_pool/part_routine.h"
#include "guest/targeting_parts/targeting_parts.h"
#include "guest/object_pool/part_flags.h"
#include "guest/target_choice/target_choice.h"

using namespace targeting_parts;
using g::fs;

namespace {

constexpr u32 kFrame = 64, kRaSlot = 52, kF20Slot = 56, kDiff = 24;
constexpr u32 kTFirst = 0x802C1CA0u, kTNewTarget = 0x802C1CA4u, kTStep = 0x802C1CA8u, kTMax = 0x802C1CACu,
              kTBase = 0x802C1CB0u, kDirLen = 0x802C1CB4u, kWUp = 0x802C1CB8u, kWMax = 0x802C1CBCu,
              kWDown = 0x802C1CC0u, kTurnPitchMul = 0x802C1CC4u, kTurnPitchDiv = 0x802C1CC8u,
              kTurnPitchLim = 0x802C1CCCu, kTurnYawMul = 0x802C1CD0u, kTurnYawDiv = 0x802C1CD4u,
              kTurnYawLim = 0x802C1CD8u;
constexpr s32 kHoldMode = 0, kRunMode = 2;

// The words of the routine's steps, each way of a decision its own. The
// split between the steps is an estimate (no addresses inside the routine),
// each step's count holding its share, in proportion to its words, of the
// range's words no step names (the calls' moves and pairs and the weight's
// shared step take none). The calls stand where these words put them, in
// the order of the steps below.
constexpr int kFlags = 25, kLeave = 7, kFirstTest = 3, kFirstRun = 27, kHoldTests = 6, kHold = 2, kClear = 6,
              kCopy = 67, kFromRoot = 2, kFromParent = 1, kAimTest = 4, kNoAim = 2, kAfterChoice = 4, kStartTest = 4,
              kStartAtTarget = 11, kStartAtAim = 8, kCodeStore = 2, kAimAxis = 13, kAimPoint = 13 + 3 * kAimAxis,
              kDirection = 31, kScale = 15, kConvTest = 3, kConvHigh = 10, kConvLow = 7,
              kConv = kConvTest + kConvHigh + kConvLow, kWeighted = 27, kDrawSelect = 3, kModelTest = 3, kAltTest = 3,
              kAlt = 3, kAltBuilderTest = 3, kAltBuilder = 3 + 2, kThirdTest = 3, kThirdBuilder = 5 + 2,
              kPlainBuilder = 3 + 2, kRoutineStep = 4 + 5 + 1 + 2;
constexpr int kStart = kStartTest + kStartAtTarget + kStartAtAim;
// The turn: the direction's words 10, the row product's call, the pitch's
// arguments 19, its conversion, the yaw's arguments 23, its conversion, the
// weighted angles, the two matrix calls.
constexpr int kDirWords = 10, kPitchArgs = 19, kYawArgs = 23;
constexpr int kTurn =
    kDirWords + (3 + 2) + kPitchArgs + 2 + kConv + kYawArgs + 2 + kConv + kWeighted + (4 + 2) + (3 + 2);
constexpr int kScaled = kScale + kWeightWords;
constexpr int kBuilders = kAltBuilderTest + kAltBuilder + kThirdTest + kThirdBuilder + kPlainBuilder;
constexpr int kModel = kAltTest + kAlt + kBuilders;
constexpr int kDraw = kDrawSelect + kModelTest + kModel;

// Single to word against a limit, as the compiler converts to unsigned.
s32 conv(fs v, fs limit) {
  g::charge(kConvTest);
  if (!g::lt(v, limit)) {
    g::charge(kConvHigh);
    gx::skips(kConvLow);  // the plain conversion
    return s32(u32(fs::trunc(v - limit)) | 0x80000000u);
  }
  g::charge(kConvLow);
  gx::skips(kConvHigh);  // the conversion past the limit
  return fs::trunc(v);
}

// The target: -1 none, 0/1 a player, id + 2 an object, or the lookup's own
// negative answer.
constexpr target_choice::choice kChoice{0x800F14DCu, 4, 1, 3, 5, 11, 27, 13, PART_AIM_TARGET, kTargetDrop, -1, true};
constexpr int kChoiceWords = target_choice::choice_words(kChoice);

// What follows the hold test, up to the shared leave.
constexpr int after_hold_words() {
  return kClear + kCopy + kFromRoot + kFromParent + kAimTest + kNoAim + kChoiceWords + kAfterChoice + kStart +
         kCodeStore + kAimPoint + kDirection + kScaled + kTurn + kDraw + kRoutineStep;
}
constexpr int after_flags_words() { return kFirstTest + kFirstRun + kHoldTests + kHold + after_hold_words(); }

static_assert(kFlags + after_flags_words() + kLeave + 2 == 559);  // the return's pair in

}  // namespace

GUEST_ROUTINE(800F1284, 800F1B3C) {
  gx::frame fr(kFrame, kRaSlot);
  fr.keep(g::S0, 40);
  fr.keep(g::S1, 44);
  fr.keep(g::S2, 48);
  const u32 sp = fr.sp();
  g::wr32(sp + kF20Slot, g::f(20).bits);
  const auto leave = [&] {
    g::f(20, g::rdf(sp + kF20Slot));
    fr.restore(g::S0, 40);
    fr.restore(g::S1, 44);
    fr.restore(g::S2, 48);
    fr.pop();
    g::charge(kLeave);
    g::ret();
  };
  const fs zero = fs::of_bits(0);
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);

  // Flags: the own bits kept first, so a part that names itself adds only those.
  u32 root, parent;
  if (!object_pool::part_links(part, &root, &parent)) {
    gx::skips(kFlags + after_flags_words());  // hangs on nothing: left alone
    return leave();
  }
  g::r(g::S1, root);
  g::r(g::S2, parent);
  const u32 f = object_pool::merge_part_flags(
      part, root, parent, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  g::charge(kFlags);
  if (f & 0x8000u) {
    gx::skips(after_flags_words());  // all up to the leave
    return leave();
  }

  g::charge(kFirstTest);
  if (g::rds16(part + PART_AIM_SETUP) == 0) {
    g::wr16(part + PART_AIM_SETUP, 1);
    g::wr16(part + PART_TARGET_FLIPPED, 0xFFFF);
    g::wrf(part + PART_AIM_BLEND, g::rdf(kTFirst));
    const u32 cleared[] = {PART_AIM_TARGET,     PART_AIM_FROM,     PART_AIM_TARGET + 4, PART_AIM_FROM + 4,
                           PART_AIM_TARGET + 8, PART_AIM_FROM + 8, PART_AIM_WEIGHT};
    for (u32 off : cleared) g::wr32(part + off, 0);
    for (u32 j = 0; j < 3; ++j) g::wrf(part + PART_AIM_DIR + 4 * j, fs::cvt(g::rds16(part + PART_MATRIX + 12 + 2 * j)));
    g::charge(kFirstRun);
  } else {
    gx::skips(kFirstRun);  // the first run's set-up
  }
  g::wr16(root + OBJ_FRAME_STATE, u16(kRunMode));
  g::charge(kHoldTests);
  if ((g::rd32(root + OBJ_STATE_FLAGS) & OBJF_VIEWER_SELECTED) && (g::rd32(prog::kFrameCounter) & 1u)) {
    g::wr16(root + OBJ_FRAME_STATE, u16(kHoldMode));
    g::charge(kHold);
    gx::skips(after_hold_words());  // all up to the leave
    return leave();
  }
  gx::skips(kHold);  // the hold's store
  for (u32 j = 0; j < 3; ++j) g::wr32(part + PART_OFFSET + 4 * j, 0);
  for (u32 j = 0; j < 3; ++j) g::wr16(part + PART_ANGLES + 2 * j, 0);
  g::charge(kClear);

  // The parent's (or the root's) frame, taken as it stands.
  const bool on_root = root == parent;
  const u32 pos = on_root ? root + OBJ_WORLD_POS : parent + PART_POS;
  const u32 mat = on_root ? root + OBJ_WORLD_MATRIX : parent + PART_MATRIX;
  for (u32 j = 0; j < 3; ++j) g::wr32(part + PART_POS + 4 * j, g::rd32(pos + 4 * j));
  for (u32 i = 0; i < 9; ++i) g::wr16(part + PART_AIM_MATRIX + 2 * i, g::rd16(mat + 2 * i));
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j)
      g::wr16(part + PART_TURN_MATRIX + 2 * (3 * i + j), g::rd16(part + PART_AIM_MATRIX + 2 * (3 * j + i)));
  for (u32 i = 0; i < 9; ++i) g::wr16(part + PART_MATRIX + 2 * i, g::rd16(part + PART_AIM_MATRIX + 2 * i));
  g::charge(kCopy);
  if (on_root) {
    g::charge(kFromRoot);
    gx::skips(kFromParent);  // the parent's frame
  } else {
    g::charge(kFromParent);
    gx::skips(kFromRoot);  // the root's frame
  }

  // Target choice.
  g::charge(kAimTest);
  if ((g::rd16(root + OBJ_DRAW_FLAGS) & DRAWF_TARGETING) == 0) {
    g::wr16(part + PART_TARGET_FLIPPED, 0xFFFF);
    g::charge(kNoAim);
    gx::skips(kChoiceWords + kAfterChoice + kStart + kCodeStore);  // the choice
  } else {
    gx::skips(kNoAim);  // the way without aiming
    s32 c = -1;
    if (!target_choice::choose(kChoice, part, root, &c)) return;
    const u32 p = g::r(g::S0);
    g::charge(kAfterChoice);
    if (c >= 0 && g::rds16(p + PART_TARGET_FLIPPED) != c) {
      g::charge(kStartTest);
      if (g::eq(g::rdf(p + PART_AIM_WEIGHT), zero)) {
        for (u32 j = 0; j < 3; ++j) g::wr32(p + PART_AIM_FROM + 4 * j, g::rd32(p + PART_AIM_TARGET + 4 * j));
        g::wrf(p + PART_AIM_BLEND, g::rdf(kTNewTarget));
        g::charge(kStartAtTarget);
        gx::skips(kStartAtAim);  // the start at the aim point
      } else {
        for (u32 j = 0; j < 3; ++j) g::wr32(p + PART_AIM_FROM + 4 * j, g::rd32(p + PART_AIM_POINT + 4 * j));
        g::wrf(p + PART_AIM_BLEND, zero);
        g::charge(kStartAtAim);
        gx::skips(kStartAtTarget);  // the start at the target
      }
    } else {
      gx::skips(kStart);  // the new target's start
    }
    g::wr16(p + PART_TARGET_FLIPPED, u16(c));
    g::charge(kCodeStore);
  }

  // The aim point moves from the start toward the target.
  const u32 p = g::r(g::S0);
  fs t = g::rdf(p + PART_AIM_BLEND) + g::rdf(kTStep);
  const fs tmax = g::rdf(kTMax);
  if (g::lt(tmax, t)) t = tmax;
  g::wrf(p + PART_AIM_BLEND, t);
  const fs u = g::rdf(kTBase) - t;
  g::charge(kAimPoint - 3 * kAimAxis);
  for (u32 j = 0; j < 3; ++j) {
    const fs a = u * fs::cvt(g::rds32(p + PART_AIM_FROM + 4 * j));
    const fs b = t * fs::cvt(g::rds32(p + PART_AIM_TARGET + 4 * j));
    g::wr32(p + PART_AIM_POINT + 4 * j, u32(fs::trunc(a + b)));
    g::charge(kAimAxis);
  }

  // Direction and weight.
  fs d[3];
  for (u32 j = 0; j < 3; ++j) {
    d[j] = fs::cvt(s32(g::rd32(p + PART_AIM_POINT + 4 * j) - g::rd32(p + PART_POS + 4 * j)));
    g::wrf(sp + kDiff + 4 * j, d[j]);
  }
  const fs xx = d[0] * d[0];
  const fs yy = d[1] * d[1];
  const fs sxy = xx + yy;
  const fs zz = d[2] * d[2];
  const fs s = sxy + zz;
  const fs len = g::lt(s, zero) ? zero : fs(fs::sqrt(s));
  g::charge(kDirection);
  bool turn = false;
  if (g::lt(zero, len)) {
    const fs n = g::rdf(kDirLen) / len;
    for (u32 j = 0; j < 3; ++j) g::wrf(p + PART_AIM_DIR + 4 * j, g::rdf(sp + kDiff + 4 * j) * n);
    g::charge(kScale);
    turn = step_weight(p, {.up = kWUp, .max = kWMax, .down = kWDown});
  } else {
    gx::skips(kScaled);  // the direction's scale and the weight
  }

  if (!turn) {
    gx::skips(kTurn);  // the turn
  } else {
    for (u32 j = 0; j < 3; ++j)
      g::wr32(p + PART_AIM_DIR_WORDS + 4 * j, u32(fs::trunc(g::rdf(p + PART_AIM_DIR + 4 * j))));
    g::charge(kDirWords);
    if (!gx::call3(kRowTimes, 0x800F1868u, p + PART_TURN_MATRIX, p + PART_AIM_DIR_WORDS, p + PART_AIM_DIR_LOCAL))
      return;
    const u32 r = g::r(g::S0);
    const fs lx = fs::cvt(g::rds32(r + PART_AIM_DIR_LOCAL));
    const fs qx = lx * lx;
    const fs lz = fs::cvt(g::rds32(r + PART_AIM_DIR_LOCAL + 8));
    const fs qz = lz * lz;
    const fs sh = qx + qz;
    const fs h = g::lt(sh, zero) ? zero : fs(fs::sqrt(sh));
    g::f(12, fs::cvt(s32(0u - g::rd32(r + PART_AIM_DIR_LOCAL + 4))));
    g::f(14, h);
    g::charge(kPitchArgs);
    if (!g::call(kArctan, 0x800F18BCu)) return;
    s32 pitch;
    {
      const fs a = g::f(0) * g::rdf(kTurnPitchMul);
      pitch = conv(a / g::rdf(kTurnPitchDiv), g::rdf(kTurnPitchLim));
    }
    const u32 r2 = g::r(g::S0);
    g::f(12, fs::cvt(g::rds32(r2 + PART_AIM_DIR_LOCAL)));
    g::f(14, fs::cvt(g::rds32(r2 + PART_AIM_DIR_LOCAL + 8)));
    g::charge(kYawArgs);
    if (!g::call(kArctan, 0x800F1970u)) return;
    s32 yaw;
    {
      const fs a = g::f(0) * g::rdf(kTurnYawMul);
      yaw = conv(a / g::rdf(kTurnYawDiv), g::rdf(kTurnYawLim));
    }
    const u32 r3 = g::r(g::S0);
    const fs w = g::rdf(r3 + PART_AIM_WEIGHT);
    g::f(20, w);
    const s32 ax = s16(u16(fs::trunc(fs::cvt(s16(u16(pitch))) * w)));
    const s32 ay = s16(u16(fs::trunc(fs::cvt(s16(u16(yaw))) * w)));
    g::charge(kWeighted);
    if (!gx::call4(kAngleMatrix, 0x800F1A44u, u32(ax), u32(ay), 0, r3 + PART_TURN_MATRIX)) return;
    const u32 r4 = g::r(g::S0);
    if (!gx::call3(kMatrixProduct, 0x800F1A58u, r4 + PART_AIM_MATRIX, r4 + PART_TURN_MATRIX, r4 + PART_MATRIX)) return;
  }

  // The model, chosen by the root, through the builder its bits choose.
  {
    const u32 r = g::r(g::S0), o = g::r(g::S1);
    const s32 select = g::rds16(o + OBJ_DRAW_SELECT);
    g::charge(kDrawSelect);
    if (select < 0) {
      gx::skips(kModelTest + kModel);  // the draw
    } else {
      s32 model = g::rds16(r + PART_MODEL);
      g::charge(kModelTest);
      if (model < object_parts::kFirstDrawnModel) {
        gx::skips(kModel);  // the draw
      } else {
        g::charge(kAltTest);
        if (select > 0) {
          const s32 alt = g::rds16(r + PART_MODEL_ALT);
          g::charge(kAlt);
          if (alt >= object_parts::kFirstDrawnModel) model = alt;
        } else {
          gx::skips(kAlt);  // the other model's test
        }
        g::charge(kAltBuilderTest);
        if (g::rd16(o + OBJ_DRAW_FLAGS) & 0x200u) {
          gx::skips(kThirdTest + kThirdBuilder + kPlainBuilder);  // the other builders
          if (!gx::call3(kModelPacketAlt, 0x800F1AA8u, u32(model), r + PART_POS, r + PART_MATRIX)) return;
        } else {
          gx::skips(kAltBuilder);  // the first builder
          g::charge(kThirdTest);
          if (g::rd16(o + OBJ_TRACK_SELECT) & TRACKSEL_THIRD_BUILDER) {
            gx::skips(kPlainBuilder);  // the plain builder
            if (!gx::call5(kModelPacketThird, 0x800F1AD0u, u32(model), r + PART_POS, r + PART_MATRIX, 15, 0x060E))
              return;
          } else {
            gx::skips(kThirdBuilder);  // the third builder
            if (!gx::call3(kModelPacket, 0x800F1AE4u, u32(model), r + PART_POS, r + PART_MATRIX)) return;
          }
        }
      }
    }
  }

  // The one-shot routine.
  if (object_pool::part_routine(g::r(g::S0), {.read_pc = 0,
                                              .test_charge = 4,
                                              .idle_charge = 0,
                                              .taken_charge = 5,
                                              .call_charge = 1,
                                              .call_pc = 0x800F1B14u,
                                              .address_mask = ~0u,
                                              .v0_copies = false}) == object_pool::ROUTINE_UNWIND)
    return;
  leave();
}
