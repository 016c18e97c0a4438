// A key-framed part that reports players reaching it: posed from its track on
// its parent's frame, drawn with a floor marker below it, and tested against
// both players' zones; this cabinet's player is reported over the link, the
// other's makes the part hand over to a model sequence on the next frame.
#include <initializer_list>

#include "guest/object_parts/object_parts.h"
#include "guest/pose_maths/pose_maths.h"
#include "guest/object_pool/part_flags.h"

using namespace object_parts;

namespace {

constexpr u32 kFrame = 136;

void leave(const gx::frame& fr) {
  g::pc(0x800D6550u);
  fr.restore(g::S4, 128);
  fr.restore(g::S3, 124);
  fr.restore(g::S2, 120);
  fr.restore(g::S1, 116);
  fr.restore(g::S0, 112);
  g::charge(9);
  fr.pop();
  g::ret();
}

// The hand-over: released, a model sequence in the part's place, a sound.
void hand_over(const gx::frame& fr, u32 part, u32 root, u16 flags) {
  g::wr16(part + REC_FLAGS, u16(flags | RECF_RELEASE));
  g::charge(3);
  if (!g::call(kAlloc, 0x800D5D78u)) return;  // a pool record from the free list
  g::pc(0x800D5D80u);
  const s32 n = g::rs(g::V0);
  g::charge(2);
  if (!object_pool::in_pool(n)) return leave(fr);  // a full pool (or an answer outside it)
  const u32 r = kPool + kRecordSize * u32(n);
  g::wr16(r + REC_INDEX, u16(n));
  g::wr16(r + REC_FLAGS, 0x4000);
  g::wr16(r + REC_KIND, u16(object_pool::KIND_TYPED));
  for (u32 i = 0; i < 4; ++i) g::wr16(r + 0x0E + 2 * i, 0);
  g::wr32(r + REC_HANDLER, kBlendedDraw);
  g::wr16(r + SEQ_FRAME, 0);
  g::wr32(r + SEQ_TABLE, g::rd32(kHandOverTable));
  for (u32 i = 0; i < 3; ++i) g::wr32(r + SEQ_POS + 4 * i, g::rd32(part + PART_POS + 4 * i));
  for (u32 i = 0; i < 9; ++i) g::wr16(r + SEQ_MATRIX + 2 * i, g::rd16(part + PART_MATRIX + 2 * i));
  const u32 key = (u32(s32(g::rds16(root + REC_ID))) << 8) | u32(s32(g::rds16(part + PART_NO)));
  g::charge(60);
  if (g::rds16(g::rd32(kSoundSet) + 4) != 0) {
    if (!gx::call1(kSoundCodePick, 0x800D5E58u, kHandOverSound)) return;  // the code to request
    g::pc(0x800D5E60u);
    const u32 code = u32(s32(s16(u16(g::r(g::V0)))));
    g::charge(3);
    if (!gx::call4(kSoundRequest, 0x800D5E74u, code, part + PART_POS, 0, key)) return;  // hand-over sound
  }
  leave(fr);
}

}  // namespace

GUEST_ROUTINE(800D5CB8, 800D6570) {
  gx::frame fr(kFrame, 132);
  fr.keep(g::S4, 128);
  fr.keep(g::S3, 124);
  fr.keep(g::S2, 120);
  fr.keep(g::S1, 116);
  fr.keep(g::S0, 112);
  const u32 part = g::r(g::A0);
  g::r(g::S2, part);
  g::r(g::S3, kPool);
  g::pc(0x800D5CD8u);
  u32 root, parent;
  if (!object_pool::part_links(part, &root, &parent)) return leave(fr);  // hangs on nothing: left alone
  g::r(g::S0, root);
  g::r(g::S1, parent);
  const u16 flags = object_pool::merge_part_flags(
      part, root, parent, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  g::charge(38);
  if (flags & RECF_RELEASE) return leave(fr);

  g::charge(6);
  if (g::rds16(kPause) == 0 && g::rds16(part + PART_MODEL) < kFirstDrawnModel) return hand_over(fr, part, root, flags);

  const u32 sp = fr.sp();
  const s32 mode = g::rds16(root + OBJ_FRAME_STATE);
  g::charge(3);
  if (mode == 0) {
    rest_pose(part, 20);
    return leave(fr);
  }
  if (mode == 1) {
    if (!open_track(part, root, sp + 32, 0x800D5F04u, 8)) return;
    g::pc(0x800D5F0Cu);
  }
  g::charge(3);
  if (g::rds16(part + PART_TRACK_STATE) != 0) {
    if (!pose_from_track(0x800D5F24u,
                         {.position_pc = 0x800D5F78u,
                          .orient_pc = 0x800D60F0u,
                          .scale = kZonePartScale,
                          .out = PART_MATRIX,
                          .charge = 6,
                          .rotation = pose_maths::ROTATION_MADD},
                         {.test = 3, .negations = 10}, part, root, parent))
      return;
  }

  // The part's model, then the floor marker under it.
  if (!gx::call3(kModelPacket, 0x800D6378u, u32(s32(g::rds16(part + PART_MODEL))), part + PART_POS, part + PART_MATRIX))
    return;  // the part's model
  g::pc(0x800D6388u);
  const s32 z = g::rds32(part + PART_POS + 8);
  s32 h;
  s32 tilt = kMarkerTilt;
  g::charge(4);
  if (z <= 0) {
    h = -321;
    g::charge(3);
  } else if (0x40000 < z) {
    h = 67519;
    g::charge(5);
  } else {
    g::pc(0x800D63B8u);
    h = fs::trunc(fs::cvt(z) * g::rdf(kZonePartHeight));
    g::charge(6);
  }
  if (h < 0) {
    h = 0;
    tilt = 0;
    g::charge(2);
  }
  g::pc(0x800D63D8u);
  g::f(12, fs::cvt(s32(0u - u32(s32(g::rds16(part + PART_MATRIX + 4))))));
  g::f(14, fs::cvt(g::rds16(part + PART_MATRIX)));
  g::charge(8);
  if (!g::call(kArctan, 0x800D63F4u)) return;  // angle of (f14, f12)
  g::pc(0x800D63FCu);
  static_assert(kZonePartHeadDiv == kZonePartHeadMul + 4 && kZonePartHeadWrap == kZonePartHeadMul + 8);
  // 8 more on the threshold's path, 5 on the plain one.
  const u32 yaw =
      pose_maths::angle_word(g::f(0), kZonePartHeadMul, {.charge = 15, .split_charge = 3, .plain_charge = 0});
  if (!gx::call1(kRotationSelect, 0x800D6458u, 3)) return;  // angles to matrix: order 3
  g::pc(0x800D6460u);
  g::wr32(sp + 16, u32(s32(s16(u16(tilt)))));
  g::wr32(sp + 20, u32(s32(s16(u16(yaw)))));
  g::wr32(sp + 24, 0);
  g::charge(8);
  if (!gx::call4(kModelDraw, 0x800D6490u, kMarkerModel, g::rd32(part + PART_POS), u32(h), g::rd32(part + PART_POS + 8)))
    return;  // the floor marker

  // Both players' zones, asked with an arrival block at sp + 40.
  g::pc(0x800D649Cu);
  for (u32 i = 0; i < 3; ++i) g::wr32(sp + 40 + ARRIVAL_POS + 4 * i, g::rd32(part + PART_POS + 4 * i));
  g::wr32(sp + 40 + ARRIVAL_PLAYER, g::rd32(player_record::kLocalIndex));
  g::charge(10);
  if (!gx::call1(kZoneTest, 0x800D64C0u, sp + 40)) return;  // this cabinet's player
  g::pc(0x800D64C8u);
  g::charge(2);
  // The owner is read again after the zone test, which may have let it go:
  // an owner outside the pool by then names no record, and nothing is
  // marked or reported.
  const s32 owner = g::r(g::V0) != 0 ? g::rds16(part + PART_OWNER) : -1;
  if (object_pool::in_pool(owner)) {
    const u32 o = kPool + kRecordSize * u32(owner);
    g::wr8(o + OBJ_ACTION_SETUP, u8(g::rd8(part + PART_NO + 1) & 0x0Fu));
    g::wr32(o + OBJ_STATE_FLAGS, g::rd32(o + OBJ_STATE_FLAGS) | ZONE_REPORTED);
    g::charge(14);
    if (!gx::call4(kLinkQueue, 0x800D6510u, kEncodeObjectHit, o + OBJ_STATE_FLAGS, 0, kLinkFlags)) return;  // report
    g::pc(0x800D6518u);
  } else if (g::r(g::V0) != 0) {
    g::charge(4);
  }
  g::wr32(sp + 40 + ARRIVAL_PLAYER, 1u - g::rd32(player_record::kLocalIndex));
  g::charge(5);
  if (!gx::call1(kZoneTest, 0x800D6530u, sp + 40)) return;  // the other cabinet's player
  g::pc(0x800D6538u);
  g::charge(2);
  if (g::r(g::V0) != 0) {
    g::wr16(part + PART_MODEL, 0xFFFE);
    g::charge(2);
  }
  leave(fr);
}
