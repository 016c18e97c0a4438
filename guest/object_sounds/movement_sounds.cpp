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

// The shared steps by their offsets from the member's first address. Where
// a step holds a decision its description does not place, the path is
// taken to leave the step at the test that decides: a test of a stored word
// is its load, its branch and the branch's slot; a switch test is the
// switch's two loads, its branch and the slot, after what the tail reads
// before it.
void movement_sound(u32 base, u32 threshold, u32 code, tail kind) {
  gx::frame fr(32, 24);
  const u32 rec = g::r(g::A0), pos = g::r(g::A1);
  const u32 exit = kind == tail::player ? base + 0x21Cu : base + (kind == tail::plain ? 0x168u : 0x16Cu);
  gx::stretch(base, base + 0x04u);  // the frame
  g::pc(base + 0x08u);
  gx::stretch(base + 0x08u, base + 0x14u);  // the sound flag's test
  if ((g::rd16(rec + in_block(OBJ_DRAW_FLAGS)) & DRAWF_SOUND_ON) == 0) {
    gx::skips(base + 0x18u, exit - 4u);  // everything up to the exit
    g::pc(exit);
    fr.pop();
    gx::exit_stretch(exit, exit + 0x0Cu);
    g::ret();
    return;
  }
  g::pc(base + 0x18u);
  const u32 sx = g::rd32(rec + in_block(OBJ_SOUND_POS)), sy = g::rd32(rec + in_block(OBJ_SOUND_POS) + 4u),
            sz = g::rd32(rec + in_block(OBJ_SOUND_POS) + 8u);
  if (sx == 0 && sy == 0 && sz == 0) {
    // The three tests, then the store of 0 and the jump to the copy.
    g::wr32(rec + in_block(OBJ_MOVED), 0);
    gx::stretch(base + 0x18u, base + 0x40u);
    gx::skips(base + 0x44u, base + 0x110u);  // the distance and its threshold
  } else {
    const u32 tested = base + (sx != 0 ? 0x20u : sy != 0 ? 0x2Cu : 0x38u);
    gx::stretch(base + 0x18u, tested);
    gx::skips(tested + 4u, base + 0x40u);  // the tests left, the store of 0 and the jump
    g::pc(base + 0x44u);
    const fs dx = diff24(g::rd32(pos), g::rd32(rec + in_block(OBJ_SOUND_POS)));
    const fs dy = diff24(g::rd32(pos + 4u), g::rd32(rec + in_block(OBJ_SOUND_POS) + 4u));
    const fs dz = diff24(g::rd32(pos + 8u), g::rd32(rec + in_block(OBJ_SOUND_POS) + 8u));
    const fs t0 = dx * dx;
    const fs t1 = t0 + (dy * dy);
    const fs s = t1 + (dz * dz);
    const fs zero = fs::of_bits(0);
    const fs d = g::lt(s, zero) ? zero : fs::sqrt(s);
    gx::stretch(base + 0x44u, base + 0xD0u);
    g::pc(base + 0xD4u);
    const fs t = g::rdf(threshold);
    const u32 moved = pose_maths::unsigned_word(d, t, {.split_charge = 0, .plain_charge = 0});
    g::wr32(rec + in_block(OBJ_MOVED), moved);
    gx::stretch(base + 0xD4u, base + 0xE4u);  // the threshold's load and compare
    if (moved & 0x80000000u) {                // T <= d
      gx::stretch(base + 0xF8u, base + 0x110u);
      gx::skips(base + 0xE8u, base + 0xF4u);  // the other side
    } else {
      gx::stretch(base + 0xE8u, base + 0xF4u);
      gx::skips(base + 0xF8u, base + 0x110u);  // the other side
    }
  }
  g::pc(base + 0x114u);
  g::wr32(rec + in_block(OBJ_SOUND_POS), g::rd32(pos));
  g::wr32(rec + in_block(OBJ_SOUND_POS) + 4u, g::rd32(pos + 4u));
  g::wr32(rec + in_block(OBJ_SOUND_POS) + 8u, g::rd32(pos + 8u));
  gx::stretch(base + 0x114u, base + 0x128u);
  g::pc(base + 0x12Cu);
  const u32 value = g::rd32(rec + in_block(OBJ_MOVED));
  u32 owner = 0, site = base + 0x160u;
  u32 from = base + 0x12Cu, off_last = base + 0x13Cu;  // the request's words, and with the switch off
  s32 p;
  if (kind == tail::plain) {
    p = s32(value);
  } else if (kind == tail::tagged) {
    owner = u32(half(g::rd16(rec + in_block(REC_ID))));
    p = s32(value * 2u);
    site = base + 0x164u;
    off_last = base + 0x144u;
  } else {
    site = base + 0x214u;
    const u32 sel = object_pool::selected_players(object_pool::selection_mask(g::rd16(rec + in_block(OBJ_DRAW_FLAGS))));
    gx::stretch(base + 0x12Cu, base + 0x194u);  // the mask, both flag words, the selection and its test
    if (sel == g::rd32(player_record::kLocalIndex) + 1u) {
      code = 0x8A;
      from = base + 0x198u;
      off_last = base + 0x1ACu;
      gx::skips(base + 0x1D8u, base + 0x210u);  // the other player's branch
    } else {
      owner = u32(half(g::rd16(rec + in_block(REC_ID))));
      code = 0x8C;
      from = base + 0x1D8u;
      off_last = base + 0x1F0u;
      gx::skips(base + 0x198u, base + 0x1D4u);  // this cabinet's player's branch
    }
    p = s32(g::rd32(rec + in_block(OBJ_MOVED)) * 2u);
  }
  if (switch_of(kObjectSwitch) != 0) {
    if (p < 0)
      p = 0;
    else if (p >= 0x7FFF)
      p = 0x7FFF;
    // The first player branch jumps to the shared call from its end.
    gx::stretch(from, from == base + 0x198u ? base + 0x1D4u : site - 4u);
    g::wr32(g::r(g::SP) + 16, u32(p));
    g::r(g::A0, code);
    g::r(g::A1, pos);
    g::r(g::A2, 0);
    g::r(g::A3, owner);
    if (!g::call(kRequestMod, site)) return;
  } else {
    gx::stretch(from, off_last);
    // The rest of the request up to the exit (the first player branch's
    // words past its switch test included, with the shared call).
    const u32 rest_end = from == base + 0x198u ? base + 0x1D4u : exit - 4u;
    gx::skips(off_last + 4u, rest_end);
    if (rest_end != exit - 4u) gx::skips(site, site + 4u);
  }
  g::pc(exit);
  fr.pop();
  gx::exit_stretch(exit, exit + 0x0Cu);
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
