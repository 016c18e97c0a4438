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

// a0 = the part record. The calls' returns fix the words between them: 71
// before the open's jal, 3 before the evaluation's (its fourth move in the
// delay slot), 279 from there to the draw's, 8 to the callback's, 37 to the
// sound code's, 4 to the request's and 21 after it, the epilogue's eight
// among them.
GUEST_ROUTINE(800E9810, 800E9ED8) {
  // From the open's return: the evaluation 5, the pose and draw 281, the
  // callback 10, the trigger 39, the request 6, the hold count 13 before the
  // epilogue.
  constexpr int kEval = 5, kPose = 281, kCallback = 10, kTrigger = 39, kRequest = 6, kHold = 13;
  gx::frame fr(104, 96);
  fr.keep(g::S0, 80);
  fr.keep(g::S1, 84);
  fr.keep(g::S2, 88);
  fr.keep(g::S3, 92);
  g::charge(6);  // the sp move and the five stores
  // The shared epilogue's six words before its return.
  auto leave = [&] {
    fr.restore(g::S0, 80);
    fr.restore(g::S1, 84);
    fr.restore(g::S2, 88);
    fr.restore(g::S3, 92);
    g::charge(6);
    fr.pop();
    g::ret();
  };
  const u32 part = g::r(g::A0);
  links l;
  g::pc(0x800E982Cu);
  const track_flow t = begin_track(part, l, fr.sp() + 16, 0x800E992Cu);
  if (t == TRACK_UNWIND) return;
  if (t == TRACK_DONE) {
    gx::skips(kEval + kPose + kCallback + kTrigger + kRequest + kHold);  // all but the epilogue
    return leave();
  }
  if (!gx::call_args(prog::kTrackEval, 0x800E9940u, 3, u32(s32(g::rds16(l.root + OBJ_TRACK_FRAME))),
                     part + PART_TRACK_STATE, part + PART_OFFSET, part + PART_ANGLES))
    return;
  mirror(part, l.root);
  const pose p = parent_pose(l);
  place(part, p, kScale, part + PART_POS);
  orient(part, p.matrix, part + PART_MATRIX);
  const s32 model = g::rds16(part + PART_MODEL);
  // The test and its branch past the draw; the split of the 279 words
  // between the pose's steps and this test is an estimate.
  g::charge(6);
  if (model >= kDrawLimit) {
    if (!gx::call3(prog::kModelPacket, 0x800E9DA4u, u32(model), part + PART_POS, part + PART_MATRIX)) return;
  } else {
    gx::skips(3 + 2);  // the draw's moves and jal pair
  }
  // The callback, once per request; the request bit is cleared first.
  if (object_pool::part_routine(part, {.read_pc = 0,
                                       .test_charge = 3,
                                       .idle_charge = 0,
                                       .taken_charge = 5,
                                       .call_charge = 0,
                                       .call_pc = 0x800E9DCCu,
                                       .address_mask = ~0u,
                                       .v0_copies = false}) == object_pool::ROUTINE_UNWIND)
    return;
  // The trigger: one request on its first frame, then the hold count. The
  // split of the 37 words before the sound code's jal is an estimate: the
  // trigger test 4, its clear side 4, the latch test 4, the sound point 8,
  // the player's gate 11, the sound set's 5, the code's move 1.
  g::charge(4);
  if ((g::rd16(l.root + OBJ_DRAW_FLAGS) & DRAWF_SOUND_ON) == 0) {
    g::wr16(part + PART_FLAG_FRAMES, 0);
    g::wr16(part + PART_FLAG_SEEN, 0);
    g::charge(4);
    gx::skips(kTrigger - 8 + kRequest + kHold);  // the latch, the request and the hold count
    return leave();
  }
  gx::skips(4);  // the clear side
  const bool latched = g::rds16(part + PART_FLAG_SEEN) == s32(DRAWF_SOUND_ON);
  g::charge(4);
  if (!latched) {
    const u32 v = fr.sp() + 24;
    g::wr32(v, g::rd32(part + PART_POS));
    g::wr32(v + 4, g::rd32(part + PART_POS + 4));
    g::wr32(v + 8, g::rd32(part + PART_POS + 8) + kSoundRise);
    const u32 player = player_record::record(g::rd32(player_record::kLocalIndex));
    g::charge(8 + 11);
    if (!(g::rd32(player + player_record::PR_FLAGS) & player_record::kPlayer1Bit)) {
      gx::skips(5 + 1 + 2 + kRequest);  // the sound set's gate and both calls
    } else {
      g::charge(5);
      if (g::rd16(g::rd32(prog::kSoundSet) + 4) == 0) {
        gx::skips(1 + 2 + kRequest);  // both calls
      } else {
        if (!gx::call1(prog::kSoundCodePick, 0x800E9E68u, kSoundCode)) return;
        const u32 code = u32(s32(s16(g::r(g::V0))));
        if (!gx::call4(prog::kSoundRequest, 0x800E9E80u, code, v, 0, u32(s32(g::rds16(l.root + REC_ID))))) return;
      }
    }
  } else {
    gx::skips(8 + 11 + 5 + 1 + 2 + kRequest);  // the request's steps
  }
  // The hold count 6, then its two sides (3 and 4 words).
  const u32 n = (g::rd16(part + PART_FLAG_FRAMES) + 1u) & 0xFFFFu;
  g::wr16(part + PART_FLAG_FRAMES, u16(n));
  g::charge(6);
  if (s32(s16(n)) < kHoldFrames) {
    g::wr16(part + PART_FLAG_SEEN, u16(DRAWF_SOUND_ON));
    g::charge(3);
    gx::skips(4);  // the clear of the trigger
    return leave();
  }
  g::wr16(l.root + OBJ_DRAW_FLAGS, u16(g::rd16(l.root + OBJ_DRAW_FLAGS) & ~DRAWF_SOUND_ON));
  g::wr16(part + PART_FLAG_SEEN, 0);
  g::charge(4);
  gx::skips(3);  // the latch's side
  leave();
}
