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
  L.visible = s + 0x598;
  L.draw = L.visible;  // the draw's places are laid by draw_part
  L.ret = last - 0x14;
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

int draw_words(int low_words, bool model_test) { return 3 + (model_test ? 3 : 0) + low_words + 3 + 5 + 4 + 2; }

bool draw_part(const layout& L, const records& rec, bool low, int low_words, bool model_test) {
  const u32 part = rec.part;
  // The step's words, laid from L.visible: the display test 3, the model
  // test 3, the member's height test, the alternate model's test 3, the
  // builder's flag test and the three argument moves 5, the second builder's
  // jal pair with the jump past the first 4, the first builder's jal pair 2.
  const int step = draw_words(low_words, model_test);
  const u32 builder = L.visible + 4u * u32(3 + (model_test ? 3 : 0) + low_words + 3);
  const u32 second_site = builder + 4u * 5u, first_site = second_site + 4u * 4u;
  g::pc(L.visible);
  g::charge(3);
  if (g::rds16(rec.root + OBJ_DRAW_SELECT) < 0) {
    gx::skips(step - 3);  // the rest of the draw
    return true;
  }
  s32 m = g::rds16(part + PART_MODEL);
  if (model_test) {
    g::charge(3);
    if (m < kFirstModel) {
      gx::skips(step - 6);  // the rest of the draw
      return true;
    }
  }
  g::charge(low_words);
  if (low) {
    const s32 alt = g::rds16(part + PART_MODEL_ALT);
    g::charge(3);
    if (alt >= kFirstModel) m = alt;
  } else {
    gx::skips(3);  // the alternate model's test
  }
  g::pc(builder);
  const bool second = (g::rd16(rec.root + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) != 0;
  g::charge(2);
  if (second) {
    gx::skips(2);  // the first builder's jal pair
    if (!gx::call3(kModelPacketAlt, second_site, u32(m), part + PART_POS, part + PART_MATRIX)) return false;
    g::charge(2);  // the jump past the first builder
    return true;
  }
  gx::skips(4);  // the second builder's jal pair and the jump past the first
  return gx::call3(kModelPacket, first_site, u32(m), part + PART_POS, part + PART_MATRIX);
}

}  // namespace requested_part_draws
