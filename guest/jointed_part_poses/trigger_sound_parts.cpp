// The per-frame handler of a jointed part that follows its root's animation,
// serves a one-shot callback the record asks for and plays a sound when the
// root raises its trigger bit, clearing that bit after 33 frames.
#include "guest/jointed_part_poses/jointed_part_poses.h"
#include "guest/object_pool/part_routine.h"
#include "guest/player_record.h"

using namespace jointed_part_poses;

namespace {
constexpr u32 kScale = 0x802C1BF4u;  // single: matrix factor of the pose
constexpr s32 kHoldFrames = 33;
constexpr u32 kSoundCode = 194;
constexpr u32 kSoundRise = 0x9600u;  // added to the third coordinate of the sound point
}  // namespace

// a0 = the part record.
GUEST_ROUTINE(800E9810, 800E9ED8) {
  gx::frame fr(104, 96);
  fr.keep(g::S0, 80);
  fr.keep(g::S1, 84);
  fr.keep(g::S2, 88);
  fr.keep(g::S3, 92);
  auto leave = [&] {
    fr.restore(g::S0, 80);
    fr.restore(g::S1, 84);
    fr.restore(g::S2, 88);
    fr.restore(g::S3, 92);
    g::charge(7);
    fr.pop();
    g::ret();
  };
  const u32 part = g::r(g::A0);
  links l;
  g::pc(0x800E982Cu);
  const track_flow t = begin_track(part, l, fr.sp() + 16, 0x800E992Cu);
  if (t == TRACK_UNWIND) return;
  if (t == TRACK_DONE) return leave();
  if (!gx::call4(prog::kTrackEval, 0x800E9940u, u32(s32(g::rds16(l.root + OBJ_TRACK_FRAME))), part + PART_TRACK_STATE,
                 part + PART_OFFSET, part + PART_ANGLES))
    return;
  mirror(part, l.root);
  const pose p = parent_pose(l);
  g::pc(0x800E9980u);
  place(part, p, kScale, part + PART_POS);
  orient(part, p.matrix, part + PART_MATRIX);
  const s32 model = g::rds16(part + PART_MODEL);
  g::charge(3);
  if (model >= kDrawLimit) {
    if (!gx::call3(prog::kModelPacket, 0x800E9DA4u, u32(model), part + PART_POS, part + PART_MATRIX)) return;
  }
  // The callback, once per request; the request bit is cleared first.
  if (object_pool::part_routine(part, {.read_pc = 0,
                                       .test_charge = 3,
                                       .idle_charge = 0,
                                       .taken_charge = 4,
                                       .call_charge = 0,
                                       .call_pc = 0x800E9DCCu,
                                       .address_mask = ~0u,
                                       .v0_copies = false}) == object_pool::ROUTINE_UNWIND)
    return;
  // The trigger: one request on its first frame, then the hold count.
  g::charge(4);
  if ((g::rd16(l.root + OBJ_DRAW_FLAGS) & DRAWF_SOUND_ON) == 0) {
    g::wr16(part + PART_FLAG_FRAMES, 0);
    g::wr16(part + PART_FLAG_SEEN, 0);
    return leave();
  }
  if (g::rds16(part + PART_FLAG_SEEN) != s32(DRAWF_SOUND_ON)) {
    const u32 v = fr.sp() + 24;
    g::wr32(v, g::rd32(part + PART_POS));
    g::wr32(v + 4, g::rd32(part + PART_POS + 4));
    g::wr32(v + 8, g::rd32(part + PART_POS + 8) + kSoundRise);
    const u32 player = player_record::record(g::rd32(player_record::kLocalIndex));
    g::charge(16);
    if ((g::rd32(player + player_record::PR_FLAGS) & player_record::kPlayer1Bit) &&
        g::rd16(g::rd32(prog::kSoundSet) + 4) != 0) {
      if (!gx::call1(prog::kSoundCodePick, 0x800E9E68u, kSoundCode)) return;
      const u32 code = u32(s32(s16(g::r(g::V0))));
      if (!gx::call4(prog::kSoundRequest, 0x800E9E80u, code, v, 0, u32(s32(g::rds16(l.root + REC_ID))))) return;
    }
  }
  const u32 n = (g::rd16(part + PART_FLAG_FRAMES) + 1u) & 0xFFFFu;
  g::wr16(part + PART_FLAG_FRAMES, u16(n));
  g::charge(6);
  if (s32(s16(n)) < kHoldFrames) {
    g::wr16(part + PART_FLAG_SEEN, u16(DRAWF_SOUND_ON));
    return leave();
  }
  g::wr16(l.root + OBJ_DRAW_FLAGS, u16(g::rd16(l.root + OBJ_DRAW_FLAGS) & ~DRAWF_SOUND_ON));
  g::wr16(part + PART_FLAG_SEEN, 0);
  leave();
}
