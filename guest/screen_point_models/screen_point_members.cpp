// Objects that stand at a point of the screen: each frame the object step,
// then one or two models drawn on the ray through the point at a depth of
// their own; two of them give a cue when their point's y leaves its parked
// value, and one draws only while the game is paused.
#include "guest/screen_point_models/screen_point_models.h"

using namespace screen_point_models;

namespace {

// The words of a member's draw that set its stack arguments and its model.
constexpr int kMemberArgWords = 6;

// The frame of a member that draws: sp + 16..28 the draw's stack arguments.
struct draw_frame {
  gx::frame fr{40, 32};
  void leave() const {
    g::charge(3);
    fr.pop();
    g::ret();
  }
};

// The words of a member's range besides its drawing part: three of the frame
// and the record's move, the gate's five, the step's, three of the model
// test and five of the return.
constexpr int kFixedWords = 3 + 5 + kStepWords + 3 + 5;

// An ended step leaves the model test and the drawing part out; a negative
// model the drawing part.
void leave_ended(const draw_frame& f, int range) {
  gx::skips(range - kFixedWords + 3);  // the model test and the drawing
  f.leave();
}
void leave_no_model(const draw_frame& f, int range) {
  gx::skips(range - kFixedWords);  // the drawing
  f.leave();
}

// The common step, gated by the pause copy word: STEP_ON also when it was
// left out.
step_result gated_step(u32 rec, u32 at) {
  g::pc(at + 0xC);
  g::charge(5);
  if (g::rds32(kPlayBSavedPause) != 0) {
    gx::skips(kStepWords);  // the object step
    return STEP_ON;
  }
  return object_step(rec, at + 4 * (3 + 5 + 3 + 3 + 1));  // after the frame, the gate and the tests
}

// The model of +640 offset by the setting's table entry.
s32 setting_model(u32 rec, u32 table, s32 base) {
  const u32 i = g::rd8(kScreenSetting) & 7u;
  const u32 t = g::rd16(table + 2 * i);
  g::charge(10);
  return s32(s16(u16(u32(s32(g::rds16(rec + OBJ_MODEL))) + t - u32(base))));
}

// The cue when the last y is 0 or y leaves the parked value; the last y
// then takes the low half of y. False while an unwind passes. The split of
// its thirteen words is an estimate: three of the last y's load and zero
// test, three of its test against the parked value, three of y's, the cue's
// pair, two of the store.
[[nodiscard]] bool cue_rule(u32 rec, u32 at) {
  g::pc(at);
  const s32 h = g::rds16(rec + SCREEN_POINT_LAST_Y);
  g::charge(3);
  bool cue = true;
  if (h == 0) {
    gx::skips(3 + 3);  // the parked value's tests
  } else {
    g::charge(3);
    if (h != kParkedY) {
      gx::skips(3 + 2);  // y's test and the cue
      cue = false;
    } else {
      g::charge(3);
      cue = g::rds32(rec + SCREEN_POINT_Y) != kParkedY;
      if (!cue) gx::skips(2);  // the cue
    }
  }
  if (cue && !g::call(kViewSoundD2, at + 4 * (3 + 3 + 3))) return false;
  g::pc(at + 4 * (3 + 3 + 3 + 2));
  g::wr16(rec + SCREEN_POINT_LAST_Y, u16(g::rd32(rec + SCREEN_POINT_Y)));
  g::charge(2);
  return true;
}

// One model at the record's screen point after the step and the model
// test.
void one_model(u32 at, s32 depth, int table, int range) {
  const u32 rec = g::r(g::A0);
  draw_frame f;
  g::charge(3);
  const step_result st = gated_step(rec, at);
  if (st == STEP_UNWIND) return;
  if (st == STEP_ENDED) return leave_ended(f, range);
  g::pc(at + 4 * (3 + 5 + kStepWords));
  g::charge(3);
  if (g::rds16(rec + OBJ_MODEL) < 0) return leave_no_model(f, range);
  s32 model;
  if (table == 1) {
    model = setting_model(rec, kNearOffsets, kNearBase);
  } else if (table == 2) {
    model = setting_model(rec, kFarOffsets, kFarBase);
  } else {
    // The switch's load and test, +642 read in the branch's delay slot and
    // +640 over it where the switch is on.
    g::charge(3);
    if (g::rds32(kStandInput) != 0) {
      g::charge(1);
      model = g::rds16(rec + OBJ_MODEL);
    } else {
      gx::skips(1);  // +640's read
      model = g::rds16(rec + OBJ_MODEL_LAST);
    }
  }
  // The draw is the last call, before the frame's closing 3 words.
  if (!screen_draw(f.fr.sp(), at + 4 * u32(range) - 4 * (2 + 3 + 2), model, g::rds32(rec + SCREEN_POINT_X),
                   g::rds32(rec + SCREEN_POINT_Y), depth, 0, 0x4000, kMemberArgWords))
    return;
  f.leave();
}

}  // namespace

// a0 = the record: the step only.
GUEST_ROUTINE(80103450, 801034D0) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(24, 16);
  g::charge(3);
  if (gated_step(rec, 0x80103450u) == STEP_UNWIND) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// a0 = the record: its model offset by the setting (first table), near.
GUEST_ROUTINE(801034D4, 80103614) { one_model(0x801034D4u, 34304, 1, 81); }

// a0 = the record: its model offset by the setting (second table), farther.
GUEST_ROUTINE(80103618, 80103748) { one_model(0x80103618u, 57344, 2, 77); }

// a0 = the record: +640 while the model switch is on, else +642.
GUEST_ROUTINE(8010374C, 80103874) { one_model(0x8010374Cu, 86016, 0, 75); }

// a0 = the record: the cue, then the setting model and the direction model
// 36 below it, farther back.
GUEST_ROUTINE(80103878, 80103A68) {
  const u32 rec = g::r(g::A0);
  draw_frame f;
  g::charge(3);
  const step_result st = gated_step(rec, 0x80103878u);
  if (st == STEP_UNWIND) return;
  if (st == STEP_ENDED) return leave_ended(f, 125);
  if (!cue_rule(rec, 0x80103878u + 4 * (3 + 5 + kStepWords))) return;
  g::pc(0x80103920u);
  g::charge(3);
  if (g::rds16(rec + OBJ_MODEL) < 0) return leave_no_model(f, 125 - 13);  // the cue rule ran
  const s32 model = setting_model(rec, kFarOffsets, kFarBase);
  if (!screen_draw(f.fr.sp(), 0x801039C4u, model, g::rds32(rec + SCREEN_POINT_X), g::rds32(rec + SCREEN_POINT_Y), 57344,
                   0, 0x4000, kMemberArgWords))
    return;
  g::pc(0x801039CCu);
  const s32 y = s32(g::rd32(rec + SCREEN_POINT_Y) - 36u);
  g::charge(1);
  if (!screen_draw(f.fr.sp(), 0x80103A50u, s32(kDirectionArrow), g::rds32(rec + SCREEN_POINT_X), y, 86016, 0, 0x2000,
                   kMemberArgWords))
    return;
  f.leave();
}

// a0 = the record: while paused or halted, its model at the count-down
// marker's point as long as that marker runs.
GUEST_ROUTINE(80103A6C, 80103B90) {
  const u32 rec = g::r(g::A0);
  draw_frame f;
  g::charge(3);
  const step_result st = gated_step(rec, 0x80103A6Cu);
  if (st == STEP_UNWIND) return;
  if (st == STEP_ENDED) return leave_ended(f, 74);
  g::pc(0x80103A6Cu + 4 * (3 + 5 + kStepWords));
  g::charge(3);
  if (g::rds16(kPause) == 0) return leave_ended(f, 74 - 3);  // the pause test ran
  g::charge(3);
  if (g::rds16(rec + OBJ_MODEL) < 0) return leave_no_model(f, 74 - 3);
  g::charge(3);
  if (g::rds32(kMarkerCount) <= 0) return leave_no_model(f, 74 - 3 - 3);  // the count test ran
  g::charge(1);                                                           // the model's read
  if (!screen_draw(f.fr.sp(), 0x80103B78u, g::rds16(rec + OBJ_MODEL), g::rds32(kMarkerPoint),
                   g::rds32(kMarkerPoint + 4), 196608, 0, 0x4000, kMemberArgWords))
    return;
  f.leave();
}

// a0 = the record: the cue, then the direction model turned by its index.
// The split between the steps is an estimate: the range leaves this draw
// three words fewer for its stack arguments and its model (a constant) than
// the other members' draws.
GUEST_ROUTINE(80103ED4, 80104008) {
  const u32 rec = g::r(g::A0);
  draw_frame f;
  g::charge(3);
  const step_result st = gated_step(rec, 0x80103ED4u);
  if (st == STEP_UNWIND) return;
  if (st == STEP_ENDED) return leave_ended(f, 78);
  if (!cue_rule(rec, 0x80103ED4u + 4 * (3 + 5 + kStepWords))) return;
  g::pc(0x80103F7Cu);
  g::charge(3);
  if (g::rds16(rec + OBJ_MODEL) < 0) return leave_no_model(f, 78 - 13);  // the cue rule ran
  const s32 angle = direction_angle(g::rd16(rec + SCREEN_POINT_DIRECTION));
  if (!screen_draw(f.fr.sp(), 0x80103FF0u, s32(kDirectionArrow), g::rds32(rec + SCREEN_POINT_X),
                   g::rds32(rec + SCREEN_POINT_Y), 65536, angle, 0x2000, kMemberArgWords - 3))
    return;
  f.leave();
}
