// Object script commands that turn an object before it plays an action: to
// an angle the command gives (absolute or relative to a base angle) or toward
// the player the object is set on, then count the action's passes down and
// move the script on; the second form also walks the object to a target point.
#include "guest/action_commands/action_commands.h"
#include "guest/object_pool/player_selection.h"
#include "guest/pose_maths/pose_maths.h"

using namespace action_commands;

namespace {

// What the two commands do differently.
struct aimed_form {
  u32 at;          // first address
  u32 size;        // command size in bytes
  bool to_target;  // 16-byte form with a target point
  u32 rel_consts;  // multiplier, divisor, split (relative mode)
  u32 abs_consts;  // the same for absolute mode
};

constexpr u32 kFrameSize = 48, kRaSlot = 40, kBuffer = 24;

// The 24-bit signed difference that object positions are compared by.
s32 diff24(u32 a, u32 b) { return s32((a - b) << 8) >> 8; }

// An angle in single precision scaled into 16-bit units.
u16 scaled_angle(g::fs a, u32 consts) {
  return u16(pose_maths::angle_word(a, consts, {.charge = 0, .split_charge = 0, .plain_charge = 0}));
}

// The split between the steps is an estimate: the program lays out the two
// modes' sides apart, each with its own aim, so the start run holds both.
// The head 6 words; the start 13 (19 with the target point's copies); each
// side's angle test 2 and set arm 8 (relative) or 6 (absolute) and aim 108
// (109 toward a target point): the player's choice 38, the aimed part 70 (the
// point 18, the call 5, the differences 20 (21), the arctangent's pair 2,
// the conversion 20 with two arms of 4, the offset's test 3 and add 2); the
// helper's call 6 (12 with the bits after it); the waiting run 26 (32: the
// pass's test 18, the bit's clear 4, the copies back 6, the pointer's step
// 4); the exit 3. The places are laid out from these estimates, word after
// word: the head and the start, the relative side, the absolute side, the
// helper's call, the waiting run, the exit.
constexpr int kPlayerChoice = 38;
int aimed_words(const aimed_form& f) { return 18 + 5 + (f.to_target ? 21 : 20) + 2 + 20 + 3 + 2; }
int aim_words(const aimed_form& f) { return kPlayerChoice + aimed_words(f); }
int side_words(const aimed_form& f, bool rel) { return 2 + (rel ? 8 : 6) + aim_words(f); }
int start_words(const aimed_form& f) {
  return (f.to_target ? 19 : 13) + side_words(f, true) + side_words(f, false) + (f.to_target ? 12 : 6);
}
int wait_words(const aimed_form& f) { return 18 + 4 + (f.to_target ? 6 : 0) + 4; }
// The first word of the start run's words, and of a mode's side.
int start_at(const aimed_form& f) { return 6 + (f.to_target ? 19 : 13); }
int side_at(const aimed_form& f, bool rel) { return start_at(f) + (rel ? 0 : side_words(f, true)); }
// The call sites of a side's aim: the point's and the arctangent's.
int point_site(const aimed_form& f, bool rel) { return side_at(f, rel) + 2 + (rel ? 8 : 6) + kPlayerChoice + 18 + 3; }
int arctan_site(const aimed_form& f, bool rel) { return point_site(f, rel) + 2 + (f.to_target ? 21 : 20); }
int helper_site(const aimed_form& f) { return start_at(f) + side_words(f, true) + side_words(f, false) + 4; }
int wait_at(const aimed_form& f) { return helper_site(f) + 2 + (f.to_target ? 6 : 0); }

// The player the object is set on: 0 or 1, or -1 when none qualifies; the
// two records' tests charged as one step.
s32 chosen_player(u32 blk) {
  const u32 mask = object_pool::selection_mask(g::rd16(blk + in_block(OBJ_DRAW_FLAGS)));
  const u32 m = object_pool::selected_players(mask, g::rds16(blk + in_block(OBJ_BOUND_INDEX)));
  g::charge(kPlayerChoice);
  // The first record when both answer.
  if (m == 0) return -1;
  return s32((m - 1) & 1u);
}

void aimed_action(const aimed_form& form) {
  const u32 blk = g::r(g::A0);
  const auto word = [&form](int w) { return form.at + 4 * u32(w); };
  gx::frame fr(kFrameSize, kRaSlot);
  g::charge(6);
  if (g::rds16(blk + in_block(OBJ_ACTION_REPEATS)) != 0) {
    // Waiting run.
    gx::skips(start_words(form));  // the start run
    if (!action_pass_done(blk, word(wait_at(form)))) {
      gx::skips(wait_words(form) - 18);  // the end of the command
      fr.pop();
      g::charge(3);
      g::ret();
      return;
    }
    u32 f = g::rd32(blk + in_block(OBJ_STATE_FLAGS)) & (form.to_target ? ~0x600u : ~0x200u);
    g::wr32(blk + in_block(OBJ_STATE_FLAGS), f);
    g::charge(4);
    if (form.to_target) {
      g::wr32(blk + 0xA8, g::rd32(blk + 0x138));
      g::wr32(blk + 0xAC, g::rd32(blk + 0x13C));
      g::wr32(blk + 0xB0, g::rd32(blk + 0x140));
      g::charge(6);
    }
    const u32 p = g::rd32(blk + in_block(OBJ_SCRIPT_PC)) + form.size;
    g::wr32(blk + in_block(OBJ_SCRIPT_PC), p);
    g::r(g::V0, p);
    fr.pop();
    g::charge(7);
    g::ret();
    return;
  }
  // Starting run.
  gx::skips(wait_words(form));  // the waiting run
  const u32 cmd = g::rd32(blk + in_block(OBJ_SCRIPT_PC));
  g::wr32(blk + in_block(OBJ_SCRIPT_CONT), cmd + form.size);
  g::charge(4);
  if (form.to_target) {
    g::wr32(blk + 0x138, g::rd32(cmd + 8));
    g::wr32(blk + 0x13C, g::rd32(blk + 0xAC));
    g::wr32(blk + 0x140, g::rd32(cmd + 12));
    g::charge(6);
  }
  const u32 w0 = g::rd32(cmd), w1 = g::rd32(cmd + 4);
  const s32 a = s32(w0) >> 16;
  const u32 off = w1 >> 16;
  const bool rel = (w0 & 0x200u) != 0;
  g::charge(9);
  gx::skips(side_words(form, !rel));  // the other mode's side
  g::charge(2);
  if (a != -1) {
    gx::skips(aim_words(form));  // this side's aim
    g::wr32(blk + in_block(OBJ_STATE_FLAGS), g::rd32(blk + in_block(OBJ_STATE_FLAGS)) | 0x200u);
    g::wr16(blk + 0x132, u16(rel ? u32(a) + g::rd16(blk + 0xE2) : u32(a)));
    g::charge(rel ? 8 : 6);
  } else {
    gx::skips(rel ? 8 : 6);  // this side's set arm
    const s32 k = chosen_player(blk);
    if (k < 0) gx::skips(aimed_words(form));  // the aimed part
    if (k >= 0) {
      g::wr32(blk + in_block(OBJ_STATE_FLAGS), g::rd32(blk + in_block(OBJ_STATE_FLAGS)) | 0x200u);
      const u32 rec = player_record::record(u32(k));
      const u32 point = (g::rd32(rec + PR_STATE) & kStateSegmentBit) ? rec + PR_TARGET_POS : rec + PR_POS;
      g::charge(18);
      const u32 buf = fr.sp() + kBuffer;
      const int site = point_site(form, rel);
      if (!gx::call3(kPointInFrame, word(site), point, u32(s32(g::rds16(blk + 0x8A))), buf)) return;
      g::pc(word(site + 2));
      const u32 bx = form.to_target ? g::rd32(blk + 0x138) : g::rd32(blk + 0xA8);
      const u32 bz = form.to_target ? g::rd32(blk + 0x140) : g::rd32(blk + 0xB0);
      g::f(12, g::fs::cvt(diff24(g::rd32(buf), bx)));
      g::f(14, g::fs::cvt(diff24(g::rd32(buf + 8), bz)));
      g::charge(form.to_target ? 21 : 20);
      const int arctan = arctan_site(form, rel);
      if (!g::call(prog::kArctan, word(arctan))) return;
      g::pc(word(arctan + 2));
      u16 ang = scaled_angle(g::f(0), rel ? form.rel_consts : form.abs_consts);
      g::wr16(blk + 0x132, ang);
      g::charge(16);
      gx::skips(4);  // the conversion's other arm
      g::charge(3);
      if (off != 0xFFFFu) {
        g::wr16(blk + 0x132, u16(g::rd16(blk + 0x132) + off));
        g::charge(2);
      } else {
        gx::skips(2);  // the offset's add
      }
    }
  }
  if (!gx::call4(kActionHelper, word(helper_site(form)), w1 & 0xFFFFu, 1, w0, blk)) return;
  if (form.to_target) {
    g::pc(word(helper_site(form) + 2));
    const u32 f = (g::rd32(blk + in_block(OBJ_STATE_FLAGS)) | 0x400u) & ~0x800u;
    g::wr32(blk + in_block(OBJ_STATE_FLAGS), f);
    g::r(g::V0, f);
    g::charge(6);
  }
  fr.pop();
  g::charge(3);
  g::ret();
}

}  // namespace

// Turns the object from its own point, 8-byte command.
GUEST_ROUTINE(800C64BC, 800C6940) { aimed_action({0x800C64BCu, 8, false, 0x802C1590u, 0x802C159Cu}); }

// Turns the object from the command's target point, walks it there, 16-byte command.
GUEST_ROUTINE(800C6944, 800C6E18) { aimed_action({0x800C6944u, 16, true, 0x802C15A8u, 0x802C15B4u}); }
