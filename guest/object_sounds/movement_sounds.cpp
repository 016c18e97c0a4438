// Movement sounds: a moving object's sound whose parameter is how far it
// moved since the previous frame (the excess over a threshold marked by
// bit 31), requested with the object's fixed code, plain, with its owner
// tag, or by which player the object belongs to.
#include "guest/object_sounds/object_sounds.h"
#include "guest/object_pool/player_selection.h"
#include "guest/pose_maths/pose_maths.h"

using namespace object_sounds;
using g::fr;
using g::fs;

namespace {

enum class tail { plain, tagged, player };

void movement_sound(u32 base, u32 threshold, u32 code, tail kind) {
  gx::frame fr(32, 24);
  const u32 rec = g::r(g::A0), pos = g::r(g::A1);
  g::pc(base + 0x08u);
  g::charge(4);
  if ((g::rd16(rec + in_block(OBJ_DRAW_FLAGS)) & DRAWF_SOUND_ON) == 0) {
    g::pc(kind == tail::player ? base + 0x21Cu : base + (kind == tail::plain ? 0x168u : 0x16Cu));
    g::charge(3);
    fr.pop();
    g::ret();
    return;
  }
  g::pc(base + 0x18u);
  g::charge(8);
  const u32 sx = g::rd32(rec + in_block(OBJ_SOUND_POS)), sy = g::rd32(rec + in_block(OBJ_SOUND_POS) + 4u),
            sz = g::rd32(rec + in_block(OBJ_SOUND_POS) + 8u);
  if (sx == 0 && sy == 0 && sz == 0) {
    g::wr32(rec + in_block(OBJ_MOVED), 0);
    g::charge(2);
  } else {
    g::pc(base + 0x44u);
    const fs dx = diff24(g::rd32(pos), g::rd32(rec + in_block(OBJ_SOUND_POS)));
    const fs dy = diff24(g::rd32(pos + 4u), g::rd32(rec + in_block(OBJ_SOUND_POS) + 4u));
    const fs dz = diff24(g::rd32(pos + 8u), g::rd32(rec + in_block(OBJ_SOUND_POS) + 8u));
    const fs t0 = dx * dx;
    const fs t1 = t0 + (dy * dy);
    const fs s = t1 + (dz * dz);
    const fs zero = fs::of_bits(0);
    const fs d = g::lt(s, zero) ? zero : fs::sqrt(s);
    g::charge(36);
    g::pc(base + 0xD4u);
    const fs t = g::rdf(threshold);
    g::wr32(rec + in_block(OBJ_MOVED), pose_maths::unsigned_word(d, t, {.split_charge = 0}));
    g::charge(10);
  }
  g::pc(base + 0x114u);
  g::wr32(rec + in_block(OBJ_SOUND_POS), g::rd32(pos));
  g::wr32(rec + in_block(OBJ_SOUND_POS) + 4u, g::rd32(pos + 4u));
  g::wr32(rec + in_block(OBJ_SOUND_POS) + 8u, g::rd32(pos + 8u));
  g::charge(6);
  g::pc(base + 0x12Cu);
  const u32 value = g::rd32(rec + in_block(OBJ_MOVED));
  u32 owner = 0, site = base + 0x160u;
  s32 p;
  if (kind == tail::plain) {
    p = s32(value);
  } else if (kind == tail::tagged) {
    owner = u32(half(g::rd16(rec + in_block(REC_ID))));
    p = s32(value * 2u);
    site = base + 0x164u;
  } else {
    site = base + 0x214u;
    const u32 sel = object_pool::selected_players(object_pool::selection_mask(g::rd16(rec + in_block(OBJ_DRAW_FLAGS))));
    g::charge(30);
    if (sel == g::rd32(player_record::kLocalIndex) + 1u) {
      code = 0x8A;
    } else {
      owner = u32(half(g::rd16(rec + in_block(REC_ID))));
      code = 0x8C;
    }
    p = s32(g::rd32(rec + in_block(OBJ_MOVED)) * 2u);
  }
  g::charge(4);
  if (sound_switch(kObjectSwitch) != 0) {
    if (p < 0)
      p = 0;
    else if (p >= 0x7FFF)
      p = 0x7FFF;
    g::charge(8);
    if (!gx::call5(kRequestMod, site, code, pos, 0, owner, u32(p))) return;
  }
  g::pc(site + 8u);
  g::charge(3);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800B4350, 800B44C4, 0x800B44C4u) {
  if (gx::run_on(pc, 0x800B44C4u, 0x800B44C8u)) return;
  movement_sound(0x800B4350u, 0x802C14F4u, 0x7E, tail::plain);
}
GUEST_ROUTINE(800B44C8, 800B463C, 0x800B463Cu) {
  if (gx::run_on(pc, 0x800B463Cu, 0x800B4640u)) return;
  movement_sound(0x800B44C8u, 0x802C14F8u, 0x84, tail::plain);
}
GUEST_ROUTINE(800B4640, 800B47B8, 0x800B47B8u) {
  if (gx::run_on(pc, 0x800B47B8u, 0x800B47BCu)) return;
  movement_sound(0x800B4640u, 0x802C14FCu, 0x8C, tail::tagged);
}
GUEST_ROUTINE(800B47BC, 800B49E4, 0x800B49E4u) {
  if (gx::run_on(pc, 0x800B49E4u, 0x800B49E8u)) return;
  movement_sound(0x800B47BCu, 0x802C1500u, 0x8C, tail::player);
}
GUEST_ROUTINE(800B49E8, 800B4B60, 0x800B4B60u) {
  if (gx::run_on(pc, 0x800B4B60u, 0x800B4B64u)) return;
  movement_sound(0x800B49E8u, 0x802C1504u, 0x8C, tail::tagged);
}
GUEST_ROUTINE(800B4B64, 800B4CD8, 0x800B4CD8u) {
  if (gx::run_on(pc, 0x800B4CD8u, 0x800B4CDCu)) return;
  movement_sound(0x800B4B64u, 0x802C1508u, 0x9E, tail::plain);
}
GUEST_ROUTINE(800B4E30, 800B4FA8, 0x800B4FA8u) {
  if (gx::run_on(pc, 0x800B4FA8u, 0x800B4FACu)) return;
  movement_sound(0x800B4E30u, 0x802C150Cu, 0xB3, tail::tagged);
}
