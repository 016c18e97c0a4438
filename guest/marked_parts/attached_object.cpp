// The attached part-state object: an object record posed after the object or
// part it follows (or standing alone once that is gone), with the parts hit
// this frame marked in its variant byte, an effect and a sound left at each
// newly hit part, and one model drawn for every part marked so far.
#include "guest/marked_parts/marked_parts.h"

using namespace marked_parts;

namespace {

// Frame of 128 bytes: the point p at +16, triples A, B, C at +32, +48, +64,
// f20 at +80, f22 at +84, s0-s7 at +88..+116, fp at +120, ra at +124.
constexpr int kSaved[] = {g::S0, g::S1, g::S2, g::S3, g::S4, g::S5, g::S6, g::S7, g::FP};
constexpr u32 kParentObjectScale = 0x802C1EA4u;
constexpr u32 kParentPartScale = 0x802C1ED8u;

// The constants of the world angles after a parent object and a parent part.
constexpr angle_consts kAnglesAfterObject = {0x802C1EA8u, 0x802C1EB4u, 0x802C1EC0u, 0x802C1ECCu};
constexpr angle_consts kAnglesAfterPart = {0x802C1EDCu, 0x802C1EE8u, 0x802C1EF4u, 0x802C1F00u};

constexpr u32 kPartPointsOf(s32 model) { return kPartPointTable + 4u + 12u * u32(model - 128); }

// An effect record and a sound at the point of every part hit in this call;
// false while an unwind passes.
[[nodiscard]] bool spawn_events(u32 rec, u32 sp) {
  const fs k = g::rdf(kAttachedPointScale);
  g::f(20, k);
  g::charge(3);
  for (u32 n = 0; n < 8; ++n) {
    g::pc(0x800FBE80u);
    if (((g::rd16(rec + MARKED_EVENTS) >> n) & 1u) == 0) {
      g::loop(5);
      continue;
    }
    const u32 list = g::rd32(kPartPointsOf(g::rds16(rec + OBJ_MODEL)));
    g::charge(8);
    const u32 entry = list ? find_part_point(list, n) : 0;
    if (entry == 0) {
      g::loop(3);
      continue;
    }
    s32 p[3];
    if (!unpack_point(entry, sp + 32, sp + 48, sp + 64, 0x800FBF30u, p)) return false;
    for (u32 j = 0; j < 3; ++j) g::wr32(sp + 16 + 4 * j, u32(p[j]));
    if (!g::call(object_pool::kAlloc, 0x800FBFD8u)) return false;
    const s32 index = g::rs(g::V0);
    g::charge(2);
    if (!object_pool::in_pool(index)) return true;  // a full pool (or an answer outside it)
    const u32 e = object_pool::record(index);
    g::pc(0x800FC000u);
    init_effect(e, u32(index), g::rd16(rec + object_pool::REC_INDEX), p, rec + OBJ_WORLD_MATRIX);
    for (u32 j = 0; j < 3; ++j)
      g::wr32(e + SEQ_POS + 4 * j, u32(place_axis(p, rec + OBJ_WORLD_MATRIX, g::f(20), rec + OBJ_WORLD_POS, j)));
    g::pc(0x800FC1F0u);
    const bool sound = g::rd16(g::rd32(prog::kSoundSet) + 4) != 0;
    g::charge(5);
    if (sound) {
      if (!gx::call1(prog::kSoundCodePick, 0x800FC20Cu, kEffectSound)) return false;
      const u32 code = u32(s32(s16(g::r(g::V0))));
      if (!gx::call4(prog::kSoundRequest, 0x800FC228u, code, e + SEQ_POS, 0, 0)) return false;
    }
    g::loop(3);
  }
  return true;
}

}  // namespace

// a0 = the attached object record, a1 = the variant byte; v0 = the byte with
// this call's part events.
GUEST_ROUTINE(800FB104, 800FC34C) {
  const u32 rec = g::r(g::A0);
  u32 state = g::r(g::A1);
  gx::frame fr(128, 124);
  for (u32 i = 0; i < 9; ++i) fr.keep(kSaved[i], 88 + 4 * i);
  g::wrf(fr.sp() + 80, g::f(20));
  g::wrf(fr.sp() + 84, g::f(22));
  g::r(g::S0, rec);
  g::r(g::S1, state);
  g::charge(16);
  auto leave = [&]() {
    g::pc(0x800FC300u);
    g::r(g::V0, g::rd8(rec + MARKED_EVENTS + 1) | state);
    for (u32 i = 0; i < 9; ++i) fr.restore(kSaved[i], 88 + 4 * i);
    g::f(20, g::rdf(fr.sp() + 80));
    g::f(22, g::rdf(fr.sp() + 84));
    g::charge(16);
    fr.pop();
    g::ret();
  };

  // The per-frame update and the removal test.
  g::pc(0x800FB14Cu);
  if (g::rds16(prog::kPause) == 0) {
    g::wr16(rec + MARKED_EVENTS, 0);
    const bool update = g::rds16(rec + OBJ_SKIP_UPDATE) == 0 && g::rd32(rec + REC_DESCRIPTOR) != 0;
    g::charge(9);
    if (update) {
      if (!gx::call1(prog::kObjectUpdate, 0x800FB178u, rec + OBJ_STATE_FLAGS)) return;
    }
    g::pc(0x800FB180u);
    const u32 word = g::rd32(rec + OBJ_STATE_FLAGS) & kStateKeepMask;
    g::wr32(rec + OBJ_STATE_FLAGS, word);
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(8);
    if (word & OBJF_REMOVE) {
      g::wr16(rec + object_pool::REC_FLAGS, u16(g::rd16(rec + object_pool::REC_FLAGS) | 0x8000u));
      g::charge(4);
      return leave();
    }
  }

  // The own rotation.
  g::pc(0x800FB1B0u);
  if (!gx::call4(prog::kAngleMatrix, 0x800FB1C4u, u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES))),
                 u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 2))), u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 4))),
                 rec + OBJ_LOCAL_MATRIX))
    return;

  // The parent.
  g::pc(0x800FB1CCu);
  bool second = false;
  // An index outside the pool names no record, like a negative one.
  const s32 obj_index = object_pool::pool_index(g::rds16(rec + OBJ_PARENT_INDEX));
  const s32 part_index = object_pool::pool_index(g::rds16(rec + OBJ_PARENT_PART));
  g::charge(8);
  bool detach = false;
  if (obj_index < 0) {
    copy_pose(rec, OBJ_LOCAL_POS, OBJ_WORLD_POS, OBJ_LOCAL_ANGLES, OBJ_WORLD_ANGLES, OBJ_LOCAL_MATRIX,
              OBJ_WORLD_MATRIX);
  } else if (part_index == obj_index || part_index < 0) {
    const u32 p = object_pool::record(obj_index);
    g::pc(0x800FB220u);
    g::charge(5);
    if (g::rd32(p + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      detach = true;
    } else {
      second = (g::rd16(p + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) != 0;
      if (g::rds16(p + OBJ_MODEL) < 0) g::wr16(rec + OBJ_MODEL, 0xFFFFu);
      g::charge(8);
      follow_position(rec, p + OBJ_WORLD_MATRIX, p + OBJ_WORLD_POS, kParentObjectScale);
      if (!gx::call3(prog::kMatrixProduct, 0x800FB3B8u, p + OBJ_WORLD_MATRIX, rec + OBJ_LOCAL_MATRIX,
                     rec + OBJ_WORLD_MATRIX))
        return;
      if (!world_angles(rec, kAnglesAfterObject, 0x800FB3C8u)) return;
    }
  } else {
    const u32 a = object_pool::record(obj_index);
    const u32 b = object_pool::record(part_index);
    g::pc(0x800FB720u);
    g::charge(12);
    if ((g::rd32(a + OBJ_STATE_FLAGS) & OBJF_REMOVE) || (g::rd16(b + object_pool::REC_FLAGS) & 0x8000u) ||
        g::rds16(b + object_pool::REC_KIND) != 2) {
      detach = true;
    } else {
      second = (g::rd16(a + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) != 0;
      if (g::rds16(b + multipart_models::PART_MODEL) < 0) g::wr16(rec + OBJ_MODEL, 0xFFFFu);
      g::charge(8);
      follow_position(rec, b + multipart_models::PART_MATRIX, b + multipart_models::PART_POS, kParentPartScale);
      if (!gx::call3(prog::kMatrixProduct, 0x800FB9E4u, b + multipart_models::PART_MATRIX, rec + OBJ_LOCAL_MATRIX,
                     rec + OBJ_WORLD_MATRIX))
        return;
      if (!world_angles(rec, kAnglesAfterPart, 0x800FB9F4u)) return;
    }
  }
  if (detach) {
    g::pc(0x800FBD90u);
    g::wr16(rec + OBJ_PARENT_INDEX, 0xFFFFu);
    g::wr16(rec + OBJ_PARENT_PART, 0xFFFFu);
    copy_pose(rec, OBJ_WORLD_POS, OBJ_LOCAL_POS, OBJ_WORLD_ANGLES, OBJ_LOCAL_ANGLES, OBJ_WORLD_MATRIX,
              OBJ_LOCAL_MATRIX);
    g::wr16(rec + OBJ_MODEL, 0xFFFFu);
    g::charge(4);
  }

  // The call counter and the release of a record without a model.
  g::pc(0x800FBE08u);
  if (g::rds16(prog::kPause) == 0) {
    const u16 count = u16(g::rd16(rec + MARKED_COUNTER) + 1u);
    g::wr16(rec + MARKED_COUNTER, count);
    g::charge(6);
    if (s16(count) >= 16) {
      g::wr16(rec + MARKED_COUNTER, 16);
      if (g::rds16(rec + OBJ_MODEL) < 0)
        g::wr16(rec + object_pool::REC_FLAGS, u16(g::rd16(rec + object_pool::REC_FLAGS) | 0x8000u));
      g::charge(6);
    }
  }

  g::pc(0x800FBE50u);
  const s32 model = g::rds16(rec + OBJ_MODEL);
  g::charge(3);
  if (model < 128) return leave();
  g::pc(0x800FBE5Cu);
  if (g::rds16(prog::kPause) == 0) {
    g::charge(3);
    if (!spawn_events(rec, fr.sp())) return;
  }
  g::pc(0x800FC278u);
  state |= g::rd8(rec + MARKED_EVENTS + 1);
  g::r(g::S1, state);
  g::charge(4);
  if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_NO_DRAW) return leave();
  for (u32 n = 0; n < 8; ++n) {
    g::pc(0x800FC2A0u);
    if ((state >> n) & 1u) {
      const bool alt = second || (g::rd16(rec + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) != 0;
      const u32 m = u32(s32(s16(u16(g::rd16(rec + OBJ_MODEL) + n))));
      g::charge(6);
      if (!gx::call3(alt ? prog::kModelPacketAlt : prog::kModelPacket, alt ? 0x800FC2C8u : 0x800FC2D8u, m,
                     rec + OBJ_WORLD_POS, rec + OBJ_WORLD_MATRIX))
        return;
    }
    g::loop(4);
  }
  leave();
}
