// The marker on the local player: while the player records' flags qualify
// the local player it counts frames, gives the cue every 16 frames and a
// second sound every 50, and blinks its model and the
// direction model at its screen point, eight frames on and eight off.
#include "guest/screen_point_models/screen_point_models.h"
#include "guest/object_pool/player_selection.h"

using namespace screen_point_models;

namespace {

using player_record::kPlayerBit;       // the player may be marked
using player_record::kOpenToShotsBit;  // the marker is shown
using player_record::kSecondSetBit;    // sound 0x10 in place of 0x0F
using player_record::kPlayer1Bit;
using player_record::kPlayer2Bit;

// The words of each draw that set its stack arguments and its model, besides
// the two positions and the argument moves.
constexpr int kDrawArgWords = 4;

// The cue (0x80103C98-0x80103CAC): the counter's test 4 (an estimate) and
// the cue's call pair, which ends the stretch.
constexpr gx::step kCueSteps[] = {{.name = "count_test", .words = 4}, {.name = "cue_call", .fixed = 2}};
constexpr gx::layout kCue = gx::lay_out({.first = 0x80103C98u, .last = 0x80103CACu}, kCueSteps);

// The second sound (0x80103CB0-0x80103D78), its split an estimate: the
// remainder and its test 14, the flags, the code and the local test 26
// (formed without a branch), the switch's test 5, the request's four moves
// and its pair, which ends the stretch.
constexpr gx::step kSecondSoundSteps[] = {
    {.name = "remainder", .words = 14},    {.name = "code", .words = 26},        {.name = "switch_test", .words = 5},
    {.name = "request_moves", .fixed = 4}, {.name = "request_call", .fixed = 2},
};
constexpr gx::layout kSecondSound = gx::lay_out({.first = 0x80103CB0u, .last = 0x80103D78u}, kSecondSoundSteps);

u32 local_flags() {
  return g::rd32(player_record::kFlags0 + player_record::kRecordSize * g::rd32(player_record::kLocalIndex));
}

}  // namespace

// a0 = the record. Frame of 56 bytes: the draws' stack arguments at
// sp + 16..28, three position words at sp + 32 that nothing writes (the
// call's position), ra at sp + 48.
GUEST_ROUTINE(80103B94, 80103ED0) {
  // The words of the steps after the model test (0x80103C24-0x80103EB8): the
  // qualification's 29, the cue's six, the second sound's 51, the shown
  // tests' eighteen, the draws' 25 and 37.
  constexpr int kSound = 51, kDraws = 25 + 37, kShown = 18 + kDraws, kQualified = 6 + kSound + kShown,
                kAfterModel = 29 + kQualified;
  const u32 rec = g::r(g::A0);
  gx::frame fr(56, 48);
  auto leave = [&fr]() {
    g::charge(4);
    fr.pop();
    g::ret();
  };
  // 0x80103B94-0x80103BA0: the frame; 0x80103BA4-0x80103C14: five words of
  // the pause test, the common step, three of the count (the split of the
  // test's words an estimate).
  g::charge(4);
  g::pc(0x80103BA4u);
  g::charge(5);
  if (g::rds16(kPause) == 0) {
    const step_result st = object_step(rec, 0x80103BD4u);
    if (st == STEP_UNWIND) return;
    if (st == STEP_ENDED) {
      gx::skips(3 + 3 + kAfterModel);  // the count, the model test and the rest
      return leave();
    }
    g::pc(0x80103C08u);
    g::wr16(rec + SCREEN_POINT_BLINK, u16(g::rd16(rec + SCREEN_POINT_BLINK) + 1));
    g::charge(3);
  } else {
    gx::skips(kStepWords + 3);  // the step and the count
  }
  g::pc(0x80103C18u);
  g::charge(3);
  if (g::rds16(rec + OBJ_MODEL) < 0) {
    gx::skips(kAfterModel);  // everything after the model test
    return leave();
  }

  // Which players the record's mask and the flags qualify: 0x80103C24-
  // 0x80103C7C the mask and the set, 23 words formed without a branch (an
  // estimate), 0x80103C80-0x80103C94 the test, three words of each
  // comparison, the counter's store in the failing branch's delay slot.
  const u32 bits = g::rd16(rec + OBJ_DRAW_FLAGS);
  const u32 q = object_pool::selected_players(object_pool::selection_mask(bits));
  const u32 local = g::rd32(player_record::kLocalIndex);
  g::charge(23 + 3);
  if (q == local + 1) {
    gx::skips(3);  // the test for both players
  } else {
    g::charge(3);
    if (q != 3) {
      g::wr16(rec + SCREEN_POINT_BLINK, 0);
      gx::skips(kQualified);  // the sounds and the draws
      return leave();
    }
  }

  constexpr gx::laid<kCue> cue;
  g::pc(cue.at("count_test"));
  cue.run("count_test");
  if ((g::rd16(rec + SCREEN_POINT_BLINK) & 0xF) != 0)
    cue.skip("cue_call");
  else if (!g::call(kViewSoundD2, cue.at("cue_call")))
    return;

  // The call every 50 counts, at 5 modulo 50.
  constexpr gx::laid<kSecondSound> second;
  g::pc(second.at("remainder"));
  const s32 c = g::rds16(rec + SCREEN_POINT_BLINK);
  g::mult(u32(c), 0x51EB851Fu);
  const s32 quot = (s32(g::hi()) >> 4) - (c >> 31);
  const s32 r = s16(u16(u32(c) - 50u * u32(quot)));
  second.run("remainder");
  g::charge(3);  // the multiply's cycles beyond its word
  if (r != 5) {
    second.skip("code", "request_call");  // the second sound
  } else {
    const u32 f = local_flags();
    const u32 code = (f & kSecondSetBit) ? 0x10u : 0x0Fu;
    const u32 l = g::rd32(player_record::kLocalIndex);
    second.run("code");
    if (!player_record::is_local(f, l)) {
      second.skip("switch_test", "request_call");  // the switch's test and the request
    } else {
      second.run("switch_test");
      if (g::rds16(g::rd32(prog::kSoundSet) + object_sounds::kRecordSwitch) == 0) {
        second.skip("request_moves", "request_call");  // the request
      } else if (!gx::call4(kSoundRequest, second.at("request_call"), code, fr.sp() + 32, 0, 0)) {
        return;
      }
    }
  }

  // Shown or hidden, 0x80103D7C-0x80103DC0: thirteen words of the flags'
  // test, four of the count's, one more (the split an estimate).
  g::pc(0x80103D7Cu);
  g::charge(13);
  if ((local_flags() & kOpenToShotsBit) == 0) {
    gx::skips(4 + 1 + kDraws);  // the count's test and the draws
    return leave();
  }
  g::charge(4);
  if (g::rd16(rec + SCREEN_POINT_BLINK) & 8) {
    gx::skips(1 + kDraws);  // the draws
    return leave();
  }
  g::charge(1);
  // The two draws, straight through their steps' words (0x80103DC4-
  // 0x80103E24 and 0x80103E28-0x80103EB8, two multiplies each): one word of
  // each after its call's delay slot.
  g::pc(0x80103DC4u);
  if (!screen_draw(fr.sp(), 0x80103E1Cu, g::rds16(rec + OBJ_MODEL), g::rds32(rec + SCREEN_POINT_X),
                   g::rds32(rec + SCREEN_POINT_Y), 65536, 0, 0x4000, kDrawArgWords))
    return;
  g::charge(1);
  g::pc(0x80103E28u);
  const u32 n = g::rd16(rec + SCREEN_POINT_DIRECTION) & 7u;
  const u32 x = g::rd32(rec + SCREEN_POINT_X) + g::rd32(kDirectionOffsets + 8 * n);
  const u32 y = g::rd32(rec + SCREEN_POINT_Y) + g::rd32(kDirectionOffsets + 8 * n + 4);
  g::charge(7);
  if (!screen_draw(fr.sp(), 0x80103EB0u, s32(kDirectionArrow), s32(x), s32(y), 65536, direction_angle(n), 0x2000,
                   kDrawArgWords))
    return;
  g::charge(1);
  leave();
}
