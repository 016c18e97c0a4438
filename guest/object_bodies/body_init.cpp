// Puts a freshly allocated object body into its starting state: the script
// starts at the object's set-up entry, the id comes from the entry, every
// link, binding, position and countdown field gets its "none" value.
#include <initializer_list>

#include "guest/object_bodies/object_bodies.h"

using namespace object_bodies;

GUEST_ROUTINE(800B5A78, 800B5BC4) {
  gx::frame fr(32, 28);
  fr.keep(g::S2, 24);
  fr.keep(g::S1, 20);
  fr.keep(g::S0, 16);
  const u32 b = g::r(g::A0);
  const u32 k = g::rd32(b + in_block(REC_DESCRIPTOR));
  g::wr32(b + in_block(OBJ_SCRIPT_PC), k);
  g::wr32(b + in_block(OBJ_SCRIPT2_PC), 0xFFFFFFFFu);
  g::wr16(b + in_block(REC_ID), g::rd16(k));
  g::wr32(b + in_block(OBJ_NAME), g::rd32(k + 4));
  g::wr16(b + in_block(OBJ_TRACK_FRAME), 1);
  g::wr32(b + in_block(OBJ_STATE_FLAGS), 0);
  g::wr16(b + in_block(OBJ_COUNT16), 0);
  g::wr8(b + in_block(OBJ_COUNT8), 0);
  g::wr8(b + in_block(OBJ_SCRIPT_DEPTH), 0);
  g::wr8(b + in_block(OBJ_SCRIPT_CC), 0);
  g::wr16(b + in_block(OBJ_AGE), 0);
  g::wr16(b + in_block(OBJ_TRACK_SELECT), 0);
  g::wr16(b + in_block(OBJ_ACTION_REPEATS), 0);
  g::wr16(b + in_block(OBJ_REMOVAL), 4);
  for (u32 off :
       {in_block(OBJ_SUBSCRIPT), in_block(OBJ_REACTION), in_block(OBJ_FOLLOW_UP_A), in_block(OBJ_FOLLOW_UP_B)})
    g::wr32(b + off, 0xFFFFFFFFu);
  g::wr16(b + in_block(OBJ_BOUND_INDEX), 0xFFFF);
  g::wr16(b + in_block(OBJ_BOUND_ID), 0xFFFF);
  // With the words of its range the steps do not charge (3): the range runs
  // straight, their place here is an estimate.
  g::charge(30 + 3);
  // The binding is cleared through the bind-by-index routine with index -1.
  g::r(g::S0, b);
  if (!gx::call3(kBindByIndex, 0x800B5B08u, b, 0xFFFFFFFFu, 0)) return;
  g::wr32(b + in_block(OBJ_PARTNER_ID), 0xFFFFFFFFu);  // and OBJ_PARTNER_SPARE in one store
  const u32 pos = in_block(OBJ_LOCAL_POS), angles = in_block(OBJ_LOCAL_ANGLES);
  for (u32 off : {pos + 8, pos + 4, pos}) g::wr32(b + off, 0);
  for (u32 off : {angles + 4, angles + 2, angles}) g::wr16(b + off, 0);
  const u32 world = in_block(OBJ_WORLD_POS), sound = in_block(OBJ_SOUND_POS);
  for (u32 off : {world + 8, world + 4, world, sound + 8, sound + 4, sound, in_block(OBJ_MOVED)}) g::wr32(b + off, 0);
  const u32 world_angles = in_block(OBJ_WORLD_ANGLES);
  for (u32 off : {world_angles + 4, world_angles + 2, world_angles}) g::wr16(b + off, 0);
  g::wr32(b + in_block(OBJ_STATE_SLOT_B), 0xFFFFFFFFu);
  g::wr32(b + in_block(OBJ_STATE_SLOT_A), 0xFFFFFFFFu);
  g::wr16(b + in_block(OBJ_ANNOUNCE), 0);
  g::wr16(b + in_block(OBJ_DRAW_FLAGS), 0);
  g::wr16(b + in_block(OBJ_TURN), 0x4000);
  g::wr16(b + in_block(OBJ_TARGET_ID), 0xFFFF);
  g::wr32(b + in_block(OBJ_VALUE_PARTS), 0);
  g::wr32(b + in_block(OBJ_PRESET_PARTS), 0);
  for (u32 off : {in_block(OBJ_ACTION_CODE), (in_block(OBJ_CODES) + 4), (in_block(OBJ_CODES) + 2), in_block(OBJ_CODES),
                  in_block(OBJ_POINTS)})
    g::wr16(b + off, 0);
  g::wr16(b + in_block(OBJ_EXTRA_ANNOUNCE), 0xFFFF);
  g::wr8(b + in_block(OBJ_ACTION_TIMER), 0);
  g::wr8(b + in_block(OBJ_AWARD_STEP), 0xFF);
  g::wr8(b + in_block(OBJ_CODE_POS), 0);
  g::wr8(b + in_block(OBJ_COUNTDOWNS), 0);
  g::wr8(b + in_block(OBJ_COUNTDOWN), 0);
  g::wr8(b + in_block(OBJ_ASK_AGAIN), 0);
  g::charge(44);
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  fr.restore(g::S2, 24);
  fr.pop();
  g::ret();
}
