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

u32 local_flags() {
  return g::rd32(player_record::kFlags0 + player_record::kRecordSize * g::rd32(player_record::kLocalIndex));
}

}  // namespace

// a0 = the record. Frame of 56 bytes: the draws' stack arguments at
// sp + 16..28, three position words at sp + 32 that nothing writes (the
// call's position), ra at sp + 48.
GUEST_ROUTINE(80103B94, 80103ED0) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(56, 48);
  auto leave = [&fr]() {
    g::charge(3);
    fr.pop();
    g::ret();
  };
  g::pc(0x80103BA4u);
  g::charge(4);
  if (g::rds16(kPause) == 0) {
    const step_result st = object_step(rec, 0x80103BD4u);
    if (st == STEP_UNWIND) return;
    if (st == STEP_ENDED) return leave();
    g::pc(0x80103C08u);
    g::wr16(rec + SCREEN_POINT_BLINK, u16(g::rd16(rec + SCREEN_POINT_BLINK) + 1));
    g::charge(3);
  }
  g::pc(0x80103C18u);
  g::charge(3);
  if (g::rds16(rec + OBJ_MODEL) < 0) return leave();

  // Which players the record's mask and the flags qualify.
  const u32 bits = g::rd16(rec + OBJ_DRAW_FLAGS);
  const u32 q = object_pool::selected_players(object_pool::selection_mask(bits));
  const u32 local = g::rd32(player_record::kLocalIndex);
  g::charge(22);
  if (!(q == local + 1 || q == 3)) {
    g::wr16(rec + SCREEN_POINT_BLINK, 0);
    g::charge(2);
    return leave();
  }

  g::pc(0x80103C98u);
  g::charge(4);
  if ((g::rd16(rec + SCREEN_POINT_BLINK) & 0xF) == 0 && !g::call(kViewSoundD2, 0x80103CA4u)) return;

  // The call every 50 counts, at 5 modulo 50.
  g::pc(0x80103CB0u);
  const s32 c = g::rds16(rec + SCREEN_POINT_BLINK);
  g::mult(u32(c), 0x51EB851Fu);
  const s32 quot = (s32(g::hi()) >> 4) - (c >> 31);
  const s32 r = s16(u16(u32(c) - 50u * u32(quot)));
  g::charge(14);
  if (r == 5) {
    const u32 f = local_flags();
    const u32 code = (f & kSecondSetBit) ? 0x10u : 0x0Fu;
    const u32 l = g::rd32(player_record::kLocalIndex);
    g::charge(16);
    if (player_record::is_local(f, l)) {
      g::charge(5);
      if (g::rds16(g::rd32(prog::kSoundSet) + object_sounds::kRecordSwitch) != 0 &&
          !gx::call4(kSoundRequest, 0x80103D70u, code, fr.sp() + 32, 0, 0))
        return;
    }
  }

  // Shown or hidden.
  g::pc(0x80103D7Cu);
  g::charge(10);
  if ((local_flags() & kOpenToShotsBit) == 0) return leave();
  g::charge(4);
  if (g::rd16(rec + SCREEN_POINT_BLINK) & 8) return leave();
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
