// The steps the requested part draws share: flag merge, reset to the rest
// pose or track open, and the draw of the part's model or its alternative
// with the owner's packet builder.
#include "guest/requested_part_draws/requested_part_draws.h"
#include "guest/object_pool/part_flags.h"

namespace requested_part_draws {

layout member_layout(u32 s, u32 last, u32 scale) {
  layout L{};
  L.frame_size = FRAME_SIZE;
  L.ra_slot = SLOT_RA;
  L.saves[0] = {g::S0, SLOT_S0, false};
  L.saves[1] = {g::S1, SLOT_S1, false};
  L.saves[2] = {g::S2, SLOT_S2, false};
  L.nsaves = 3;
  L.scratch = SLOT_COUNT;
  L.part_reg = g::S0;
  L.root_reg = g::S1;
  L.parent_reg = g::S2;
  L.scale = scale;
  L.start = s;
  L.related = s + 0x20;
  L.merge = s + 0x34;
  L.phase = s + 0x6C;
  L.reset = s + 0x80;
  L.open = s + 0xC8;
  L.open_call = s + 0x100;
  L.eval = s + 0x108;
  L.eval_call = s + 0x124;
  L.mirror = s + 0x12C;
  L.parent = s + 0x164;
  L.place = s + 0x184;
  L.sines = s + 0x36C;
  L.compose = s + 0x3DC;
  L.visible = s + 0x59C;
  L.draw = s + 0x5B0;
  L.alt_call = s + 0x5D0;
  L.draw_call = s + 0x5E8;
  L.ret = last - 0x18;
  L.last = last;
  return L;
}

flow begin_pose(const layout& L, records& rec, u32 sp) {
  // The reset takes the rest matrix.
  return multipart_models::begin_zeroed(L, rec, sp, kPartRestMatrix);
}

parent_frame base_of(const records& rec) {
  return rec.parent == rec.root ? parent_frame{rec.root + OBJ_WORLD_POS, rec.root + OBJ_WORLD_MATRIX}
                                : parent_frame{rec.parent + PART_POS, rec.parent + PART_MATRIX};
}

bool draw_part(const layout& L, const records& rec, bool low, bool model_test) {
  const u32 part = rec.part;
  g::pc(L.visible);
  g::charge(4);
  if (g::rds16(rec.root + OBJ_DRAW_SELECT) < 0) return true;
  s32 m = g::rds16(part + PART_MODEL);
  g::charge(3);
  if (model_test && m < kFirstModel) return true;
  if (low) {
    const s32 alt = g::rds16(part + PART_MODEL_ALT);
    g::charge(3);
    if (alt >= kFirstModel) m = alt;
  }
  g::pc(L.draw);
  const bool second = (g::rd16(rec.root + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) != 0;
  g::charge(5);
  return gx::call3(second ? kModelPacketAlt : kModelPacket, second ? L.alt_call : L.draw_call, u32(m), part + PART_POS,
                   part + PART_MATRIX);
}

}  // namespace requested_part_draws
