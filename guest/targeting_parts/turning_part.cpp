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

// Single to word against a limit, as the compiler converts to unsigned: the
// limit's test, then the conversion past the limit or the plain one.
constexpr int kConvTest = 3, kConvHigh = 10, kConvLow = 7;
constexpr int kConv = kConvTest + kConvHigh + kConvLow;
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

// The routine's steps, in their order, each way of a decision its own, and
// their words. The split between the steps is an estimate (no addresses
// inside the routine), each step's count holding its share, in proportion
// to its words, of the range's words no step names (the calls' moves and
// pairs and the weight's shared step take none). The calls stand where
// these words put them. An early return declares the steps after it left
// out.
enum turn_step {
  FLAGS,             // the links and the flags' merge
  FIRST_TEST,        // the first run's test
  FIRST_RUN,         // its set-up
  HOLD_TESTS,        // the run mode and the hold's tests
  HOLD,              // the hold's store
  CLEAR,             // offset and angles cleared
  COPY,              // the frame taken as it stands
  FROM_ROOT,         // the root's frame
  FROM_PARENT,       // or the parent's
  AIM_TEST,          // the targeting bit's test
  NO_AIM,            // the way without aiming
  CHOICE,            // the target's choice (target_choice's estimate)
  AFTER_CHOICE,      // the new target's test
  START_TEST,        // the weight's test
  START_AT_TARGET,   // the start at the target
  START_AT_AIM,      // or at the aim point
  CODE_STORE,        // the target's code kept
  AIM_BLEND,         // the aim point's blend
  AIM_AXES,          // its three axes
  DIRECTION,         // the direction and its length
  SCALE,             // the direction's scale
  WEIGHT,            // the weight's step and the turn's test (targeting_parts' estimate)
  TURN_DIR,          // the turn: the direction's words
  ROW_CALL,          // the row product's call: 3 moves and the pair
  PITCH_ARGS,        // the pitch's arguments
  PITCH_CALL,        // its arctangent's pair
  PITCH_CONV,        // its conversion
  YAW_ARGS,          // the yaw's arguments
  YAW_CALL,          // its arctangent's pair
  YAW_CONV,          // its conversion
  WEIGHTED,          // the weighted angles
  ANGLE_CALL,        // the angles' matrix call: 4 moves and the pair
  PRODUCT_CALL,      // the matrix product's call: 3 moves and the pair
  DRAW_SELECT,       // the root's draw select
  MODEL_TEST,        // the model's test
  ALT_TEST,          // the other model's test
  ALT,               // the other model
  ALT_BUILDER_TEST,  // the first builder's bit
  ALT_BUILDER,       // its call: 3 moves and the pair
  THIRD_TEST,        // the third builder's bit
  THIRD_BUILDER,     // its call: 5 moves and the pair
  PLAIN_BUILDER,     // the plain builder's call: 3 moves and the pair
  ROUTINE_STEP,      // the one-shot routine: its test, the taken way, the call and its pair
  TURN_STEPS
};
constexpr int kAimAxis = 13;
constexpr int kTurnStep[TURN_STEPS] = {
    25,                                    // FLAGS
    3,                                     // FIRST_TEST
    27,                                    // FIRST_RUN
    6,                                     // HOLD_TESTS
    2,                                     // HOLD
    6,                                     // CLEAR
    67,                                    // COPY
    2,                                     // FROM_ROOT
    1,                                     // FROM_PARENT
    4,                                     // AIM_TEST
    2,                                     // NO_AIM
    target_choice::choice_words(kChoice),  // CHOICE
    4,                                     // AFTER_CHOICE
    4,                                     // START_TEST
    11,                                    // START_AT_TARGET
    8,                                     // START_AT_AIM
    2,                                     // CODE_STORE
    13,                                    // AIM_BLEND
    3 * kAimAxis,                          // AIM_AXES
    31,                                    // DIRECTION
    15,                                    // SCALE
    kWeightWords,                          // WEIGHT
    10,                                    // TURN_DIR
    3 + 2,                                 // ROW_CALL
    19,                                    // PITCH_ARGS
    2,                                     // PITCH_CALL
    kConv,                                 // PITCH_CONV
    23,                                    // YAW_ARGS
    2,                                     // YAW_CALL
    kConv,                                 // YAW_CONV
    27,                                    // WEIGHTED
    4 + 2,                                 // ANGLE_CALL
    3 + 2,                                 // PRODUCT_CALL
    3,                                     // DRAW_SELECT
    3,                                     // MODEL_TEST
    3,                                     // ALT_TEST
    3,                                     // ALT
    3,                                     // ALT_BUILDER_TEST
    3 + 2,                                 // ALT_BUILDER
    3,                                     // THIRD_TEST
    5 + 2,                                 // THIRD_BUILDER
    3 + 2,                                 // PLAIN_BUILDER
    4 + 5 + 1 + 2,                         // ROUTINE_STEP
};
// The words of the steps from `first` to `last`, both included.
constexpr int turn_words(turn_step first, turn_step last) {
  int n = 0;
  for (int i = first; i <= last; ++i) n += kTurnStep[i];
  return n;
}
constexpr int kLeave = 7;  // the frame's end, but the return's pair
static_assert(turn_words(FLAGS, ROUTINE_STEP) + kLeave + 2 == 559);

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
    gx::skips(turn_words(FLAGS, ROUTINE_STEP));  // hangs on nothing: left alone
    return leave();
  }
  g::r(g::S1, root);
  g::r(g::S2, parent);
  const u32 f = object_pool::merge_part_flags(
      part, root, parent, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  g::charge(kTurnStep[FLAGS]);
  if (f & 0x8000u) {
    gx::skips(turn_words(FIRST_TEST, ROUTINE_STEP));  // all up to the leave
    return leave();
  }

  g::charge(kTurnStep[FIRST_TEST]);
  const bool first = g::rds16(part + PART_AIM_SETUP) == 0;
  if (first) {
    g::wr16(part + PART_AIM_SETUP, 1);
    g::wr16(part + PART_TARGET_FLIPPED, 0xFFFF);
    g::wrf(part + PART_AIM_BLEND, g::rdf(kTFirst));
    const u32 cleared[] = {PART_AIM_TARGET,     PART_AIM_FROM,     PART_AIM_TARGET + 4, PART_AIM_FROM + 4,
                           PART_AIM_TARGET + 8, PART_AIM_FROM + 8, PART_AIM_WEIGHT};
    for (u32 off : cleared) g::wr32(part + off, 0);
    for (u32 j = 0; j < 3; ++j) g::wrf(part + PART_AIM_DIR + 4 * j, fs::cvt(g::rds16(part + PART_MATRIX + 12 + 2 * j)));
  }
  gx::step_if(first, kTurnStep[FIRST_RUN]);
  g::wr16(root + OBJ_FRAME_STATE, u16(kRunMode));
  g::charge(kTurnStep[HOLD_TESTS]);
  if ((g::rd32(root + OBJ_STATE_FLAGS) & OBJF_VIEWER_SELECTED) && (g::rd32(prog::kFrameCounter) & 1u)) {
    g::wr16(root + OBJ_FRAME_STATE, u16(kHoldMode));
    g::charge(kTurnStep[HOLD]);
    gx::skips(turn_words(CLEAR, ROUTINE_STEP));  // all up to the leave
    return leave();
  }
  gx::skips(kTurnStep[HOLD]);  // the hold's store
  for (u32 j = 0; j < 3; ++j) g::wr32(part + PART_OFFSET + 4 * j, 0);
  for (u32 j = 0; j < 3; ++j) g::wr16(part + PART_ANGLES + 2 * j, 0);
  g::charge(kTurnStep[CLEAR]);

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
  g::charge(kTurnStep[COPY]);
  gx::step_if(on_root, kTurnStep[FROM_ROOT]);
  gx::step_if(!on_root, kTurnStep[FROM_PARENT]);

  // Target choice.
  g::charge(kTurnStep[AIM_TEST]);
  if ((g::rd16(root + OBJ_DRAW_FLAGS) & DRAWF_TARGETING) == 0) {
    g::wr16(part + PART_TARGET_FLIPPED, 0xFFFF);
    g::charge(kTurnStep[NO_AIM]);
    gx::skips(turn_words(CHOICE, CODE_STORE));  // the choice
  } else {
    gx::skips(kTurnStep[NO_AIM]);  // the way without aiming
    s32 c = -1;
    if (!target_choice::choose(kChoice, part, root, &c)) return;
    const u32 p = g::r(g::S0);
    g::charge(kTurnStep[AFTER_CHOICE]);
    if (c >= 0 && g::rds16(p + PART_TARGET_FLIPPED) != c) {
      g::charge(kTurnStep[START_TEST]);
      if (g::eq(g::rdf(p + PART_AIM_WEIGHT), zero)) {
        for (u32 j = 0; j < 3; ++j) g::wr32(p + PART_AIM_FROM + 4 * j, g::rd32(p + PART_AIM_TARGET + 4 * j));
        g::wrf(p + PART_AIM_BLEND, g::rdf(kTNewTarget));
        g::charge(kTurnStep[START_AT_TARGET]);
        gx::skips(kTurnStep[START_AT_AIM]);  // the start at the aim point
      } else {
        for (u32 j = 0; j < 3; ++j) g::wr32(p + PART_AIM_FROM + 4 * j, g::rd32(p + PART_AIM_POINT + 4 * j));
        g::wrf(p + PART_AIM_BLEND, zero);
        g::charge(kTurnStep[START_AT_AIM]);
        gx::skips(kTurnStep[START_AT_TARGET]);  // the start at the target
      }
    } else {
      gx::skips(turn_words(START_TEST, START_AT_AIM));  // the new target's start
    }
    g::wr16(p + PART_TARGET_FLIPPED, u16(c));
    g::charge(kTurnStep[CODE_STORE]);
  }

  // The aim point moves from the start toward the target.
  const u32 p = g::r(g::S0);
  fs t = g::rdf(p + PART_AIM_BLEND) + g::rdf(kTStep);
  const fs tmax = g::rdf(kTMax);
  if (g::lt(tmax, t)) t = tmax;
  g::wrf(p + PART_AIM_BLEND, t);
  const fs u = g::rdf(kTBase) - t;
  g::charge(kTurnStep[AIM_BLEND]);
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
  g::charge(kTurnStep[DIRECTION]);
  bool turn = false;
  if (g::lt(zero, len)) {
    const fs n = g::rdf(kDirLen) / len;
    for (u32 j = 0; j < 3; ++j) g::wrf(p + PART_AIM_DIR + 4 * j, g::rdf(sp + kDiff + 4 * j) * n);
    g::charge(kTurnStep[SCALE]);
    turn = step_weight(p, {.up = kWUp, .max = kWMax, .down = kWDown});
  } else {
    gx::skips(turn_words(SCALE, WEIGHT));  // the direction's scale and the weight
  }

  if (!turn) {
    gx::skips(turn_words(TURN_DIR, PRODUCT_CALL));  // the turn
  } else {
    for (u32 j = 0; j < 3; ++j)
      g::wr32(p + PART_AIM_DIR_WORDS + 4 * j, u32(fs::trunc(g::rdf(p + PART_AIM_DIR + 4 * j))));
    g::charge(kTurnStep[TURN_DIR]);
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
    g::charge(kTurnStep[PITCH_ARGS]);
    if (!g::call(kArctan, 0x800F18BCu)) return;
    s32 pitch;
    {
      const fs a = g::f(0) * g::rdf(kTurnPitchMul);
      pitch = conv(a / g::rdf(kTurnPitchDiv), g::rdf(kTurnPitchLim));
    }
    const u32 r2 = g::r(g::S0);
    g::f(12, fs::cvt(g::rds32(r2 + PART_AIM_DIR_LOCAL)));
    g::f(14, fs::cvt(g::rds32(r2 + PART_AIM_DIR_LOCAL + 8)));
    g::charge(kTurnStep[YAW_ARGS]);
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
    g::charge(kTurnStep[WEIGHTED]);
    if (!gx::call4(kAngleMatrix, 0x800F1A44u, u32(ax), u32(ay), 0, r3 + PART_TURN_MATRIX)) return;
    const u32 r4 = g::r(g::S0);
    if (!gx::call3(kMatrixProduct, 0x800F1A58u, r4 + PART_AIM_MATRIX, r4 + PART_TURN_MATRIX, r4 + PART_MATRIX)) return;
  }

  // The model, chosen by the root, through the builder its bits choose.
  {
    const u32 r = g::r(g::S0), o = g::r(g::S1);
    const s32 select = g::rds16(o + OBJ_DRAW_SELECT);
    g::charge(kTurnStep[DRAW_SELECT]);
    if (select < 0) {
      gx::skips(turn_words(MODEL_TEST, PLAIN_BUILDER));  // the draw
    } else {
      s32 model = g::rds16(r + PART_MODEL);
      g::charge(kTurnStep[MODEL_TEST]);
      if (model < object_parts::kFirstDrawnModel) {
        gx::skips(turn_words(ALT_TEST, PLAIN_BUILDER));  // the draw
      } else {
        g::charge(kTurnStep[ALT_TEST]);
        if (select > 0) {
          const s32 alt = g::rds16(r + PART_MODEL_ALT);
          g::charge(kTurnStep[ALT]);
          if (alt >= object_parts::kFirstDrawnModel) model = alt;
        } else {
          gx::skips(kTurnStep[ALT]);  // the other model's test
        }
        g::charge(kTurnStep[ALT_BUILDER_TEST]);
        if (g::rd16(o + OBJ_DRAW_FLAGS) & 0x200u) {
          gx::skips(turn_words(THIRD_TEST, PLAIN_BUILDER));  // the other builders
          if (!gx::call3(kModelPacketAlt, 0x800F1AA8u, u32(model), r + PART_POS, r + PART_MATRIX)) return;
        } else {
          gx::skips(kTurnStep[ALT_BUILDER]);  // the first builder
          g::charge(kTurnStep[THIRD_TEST]);
          if (g::rd16(o + OBJ_TRACK_SELECT) & TRACKSEL_THIRD_BUILDER) {
            gx::skips(kTurnStep[PLAIN_BUILDER]);  // the plain builder
            if (!gx::call5(kModelPacketThird, 0x800F1AD0u, u32(model), r + PART_POS, r + PART_MATRIX, 15, 0x060E))
              return;
          } else {
            gx::skips(kTurnStep[THIRD_BUILDER]);  // the third builder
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
