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
// false while an unwind passes. The event loop, 0x800FBE6C-0x800FC274: the
// scale's load 3, then eight passes. Each pass's steps are estimates, each
// holding its share of the 60 words of the pass that no step names (the
// walk's pass and the jal pairs none); the pass's calls stand where its
// steps' words put them from its start, 0x800FBE78.
[[nodiscard]] bool spawn_events(u32 rec, u32 sp) {
  constexpr int kScaleWords = 3;
  constexpr u32 kPassAt = 0x800FBE6Cu + 4u * kScaleWords;
  static_assert(kPassAt == 0x800FBE78u);
  constexpr int kPassWords = gx::words(kPassAt, 0x800FC274u);
  const auto pass_at = [](int words) { return kPassAt + 4u * u32(words); };
  // The pass's end 4; a pass that ends early leaves out its steps from
  // there up to the end.
  constexpr int kPassEndWords = 4, kEndAt = kPassWords - kPassEndWords;
  const fs k = g::rdf(kAttachedPointScale);
  g::f(20, k);
  g::charge(kScaleWords);
  for (u32 n = 0; n < 8; ++n) {
    const auto next = [n] { gx::pass_end(n + 1 < 8, kPassEndWords, kPassWords); };
    // The event bit's test 7.
    constexpr int kBitWords = 7, kListAt = kBitWords;
    g::pc(kPassAt);
    g::charge(kBitWords);
    if (((g::rd16(rec + MARKED_EVENTS) >> n) & 1u) == 0) {
      gx::skips(kEndAt - kListAt);  // no event: the rest of the pass
      next();
      continue;
    }
    // The list's read 11.
    constexpr int kListWords = 11, kWalkAt = kListAt + kListWords;
    const u32 list = g::rd32(kPartPointsOf(g::rds16(rec + OBJ_MODEL)));
    g::charge(kListWords);
    if (list == 0) {
      gx::skips(kEndAt - kWalkAt);  // no list: the walk and the rest of the pass
      next();
      continue;
    }
    // The list walk, a pass of 5 for each entry it passes over.
    constexpr int kWalkWords = 5, kUnpackAt = kWalkAt + kWalkWords;
    const u32 entry = find_part_point(list, n);
    if (entry == 0) {
      gx::skips(kEndAt - kUnpackAt);  // no point of the part: the rest of the pass
      next();
      continue;
    }
    // The three unpacks with their moves and jal pairs and the point (its
    // own 27), with their shares 1 and 10; the allocation's jal pair and
    // test 4.
    constexpr int kUnpackShare = 1, kPointShare = 10, kUnpackWords = 3 * (2 + 2) + 27 + kUnpackShare + kPointShare;
    constexpr int kAllocAt = kUnpackAt + kUnpackWords, kAllocWords = 2 + 2, kEffectAt = kAllocAt + kAllocWords;
    s32 p[3];
    g::charge(kUnpackShare);
    if (!unpack_point(entry, sp + 32, sp + 48, sp + 64, pass_at(kUnpackAt + kUnpackShare + 1), p)) return false;
    for (u32 j = 0; j < 3; ++j) g::wr32(sp + 16 + 4 * j, u32(p[j]));
    g::charge(kPointShare);
    if (!g::call(object_pool::kAlloc, pass_at(kAllocAt))) return false;
    const s32 index = g::rs(g::V0);
    g::charge(2);
    if (!object_pool::in_pool(index)) {
      gx::skips(kPassWords - kEffectAt);  // a full pool (or an answer outside it) ends the loop
      return true;
    }
    // The effect record 52 with its share 17, its position 3 x 22 with its
    // share 22.
    constexpr int kEffectShare = 17, kPositionShare = 22;
    constexpr int kEffectWords = 52 + kEffectShare + 3 * 22 + kPositionShare;
    const u32 e = object_pool::record(index);
    g::pc(pass_at(kEffectAt));
    init_effect(e, u32(index), g::rd16(rec + object_pool::REC_INDEX), p, rec + OBJ_WORLD_MATRIX);
    g::charge(kEffectShare);
    for (u32 j = 0; j < 3; ++j)
      g::wr32(e + SEQ_POS + 4 * j, u32(place_axis(p, rec + OBJ_WORLD_MATRIX, g::f(20), rec + OBJ_WORLD_POS, j)));
    g::charge(kPositionShare);
    // The sound's test 7, then its share 2 and its two calls: the code's
    // pick (a move and the pair) and the request (four moves and the pair).
    constexpr int kSoundTestAt = kEffectAt + kEffectWords, kSoundTestWords = 7;
    constexpr int kSoundShare = 2, kSoundWords = kSoundShare + (1 + 2) + (4 + 2);
    static_assert(kSoundTestAt + kSoundTestWords + kSoundWords == kEndAt, "the pass's steps fill its words");
    g::pc(pass_at(kSoundTestAt));
    const bool sound = g::rd16(g::rd32(prog::kSoundSet) + 4) != 0;
    g::charge(kSoundTestWords);
    if (sound) {
      constexpr int kPickAt = kSoundTestAt + kSoundTestWords + kSoundShare + 1;
      g::charge(kSoundShare);
      if (!gx::call1(prog::kSoundCodePick, pass_at(kPickAt), kEffectSound)) return false;
      const u32 code = u32(s32(s16(g::r(g::V0))));
      if (!gx::call4(prog::kSoundRequest, pass_at(kPickAt + 2 + 4), code, e + SEQ_POS, 0, 0)) return false;
    } else {
      gx::skips(kSoundWords);  // no sound
    }
    next();
  }
  return true;
}

}  // namespace

// a0 = the attached object record, a1 = the variant byte; v0 = the byte with
// this call's part events.
//
// The routine's steps are laid out from its entry between the addresses of
// its two world-angle copies (0x800FB3C8-0x800FB710, 0x800FB9F4-0x800FBD8C)
// and of its event loop (0x800FBE6C-0x800FC274): each step's words are an
// estimate, said where it runs, and its place stands where the words before
// it put it (`at`, in words from the start). A path that leaves the routine
// early leaves out the steps from there to the return.
GUEST_ROUTINE(800FB104, 800FC34C) {
  constexpr auto at = [](int words) { return 0x800FB104u + 4u * u32(words); };
  const u32 rec = g::r(g::A0);
  u32 state = g::r(g::A1);
  gx::frame fr(128, 124);
  for (u32 i = 0; i < 9; ++i) fr.keep(kSaved[i], 88 + 4 * i);
  g::wrf(fr.sp() + 80, g::f(20));
  g::wrf(fr.sp() + 84, g::f(22));
  g::r(g::S0, rec);
  g::r(g::S1, state);
  constexpr int kFrameWords = 19;  // the frame
  g::charge(kFrameWords);
  // The return 24 and its jal pair, the routine's last words.
  constexpr int kReturnWords = 24, kLeaveAt = gx::words(0x800FB104u, 0x800FC34Cu) - kReturnWords - 2;
  auto leave = [&]() {
    g::pc(at(kLeaveAt));
    g::r(g::V0, g::rd8(rec + MARKED_EVENTS + 1) | state);
    for (u32 i = 0; i < 9; ++i) fr.restore(kSaved[i], 88 + 4 * i);
    g::f(20, g::rdf(fr.sp() + 80));
    g::f(22, g::rdf(fr.sp() + 84));
    g::charge(kReturnWords);
    fr.pop();
    g::ret();
  };

  // The per-frame update and the removal test: the event clear and the
  // update's tests 10, the update's move and jal pair, the flags' clear and
  // the removal test 9, the release mark 5.
  constexpr int kUpdateAt = kFrameWords, kUpdateTestWords = 10, kUpdateWords = 1 + 2;
  constexpr int kClearAt = kUpdateAt + kUpdateTestWords + kUpdateWords, kClearWords = 9, kReleaseWords = 5;
  constexpr int kMatrixAt = kClearAt + kClearWords + kReleaseWords;
  g::pc(at(kUpdateAt));
  if (g::rds16(prog::kPause) == 0) {
    g::wr16(rec + MARKED_EVENTS, 0);
    const bool update = g::rds16(rec + OBJ_SKIP_UPDATE) == 0 && g::rd32(rec + REC_DESCRIPTOR) != 0;
    g::charge(kUpdateTestWords);
    if (update) {
      if (!gx::call1(prog::kObjectUpdate, at(kClearAt - 2), rec + OBJ_STATE_FLAGS)) return;
    } else {
      gx::skips(kUpdateWords);  // the update's call
    }
    g::pc(at(kClearAt));
    const u32 word = g::rd32(rec + OBJ_STATE_FLAGS) & kStateKeepMask;
    g::wr32(rec + OBJ_STATE_FLAGS, word);
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(kClearWords);
    if (word & OBJF_REMOVE) {
      g::wr16(rec + object_pool::REC_FLAGS, u16(g::rd16(rec + object_pool::REC_FLAGS) | 0x8000u));
      g::charge(kReleaseWords);
      gx::skips(kLeaveAt - kMatrixAt);  // removed: the pose, the counter, the spawn and the draws
      return leave();
    }
    gx::skips(kReleaseWords);  // the release mark
  } else {
    gx::skips(kMatrixAt - kUpdateAt);  // paused: the bookkeeping
  }

  // The own rotation: the matrix's moves and jal pair.
  constexpr int kChoiceAt = kMatrixAt + 4 + 2;
  g::pc(at(kMatrixAt));
  if (!gx::call4(prog::kAngleMatrix, at(kChoiceAt - 2), u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES))),
                 u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 2))), u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 4))),
                 rec + OBJ_LOCAL_MATRIX))
    return;

  // The parent: the choice 9; standing alone's copy; after an object its
  // test 6, the second builder's flag and the model 9, the position and the
  // product's moves and jal pair 5, then the first world-angle copy; after a
  // part its tests 25, the flag and the model 16, the position 3 x 45, the
  // product's moves 6 and jal pair, then the second copy; the detach 5 with
  // its copy.
  constexpr int kChoiceWords = 9, kProductWords = 3 + 2;
  constexpr int kObjectAt = kChoiceAt + kChoiceWords + kCopyPoseWords, kObjectTestWords = 6, kObjectModelWords = 9;
  constexpr int kObjectAngleWords = gx::words(kObjectAngleRange.first, kObjectAngleRange.last);
  constexpr int kObjectAfterTest = kObjectModelWords + kFollowWords + kProductWords + kObjectAngleWords;
  constexpr int kPartAt = kObjectAt + kObjectTestWords + kObjectAfterTest,
                kObjectAnglesAt = kPartAt - kObjectAngleWords;
  constexpr int kPartTestWords = 25, kPartModelWords = 16, kPartAxisWords = 45, kPartMovesExtra = 3;
  constexpr int kPartAngleWords = gx::words(kPartAngleRange.first, kPartAngleRange.last);
  constexpr int kPartAfterTest =
      kPartModelWords + 3 * kPartAxisWords + kPartMovesExtra + kProductWords + kPartAngleWords;
  constexpr int kDetachAt = kPartAt + kPartTestWords + kPartAfterTest, kPartAnglesAt = kDetachAt - kPartAngleWords;
  constexpr int kDetachWords = 5 + kCopyPoseWords;
  static_assert(at(kObjectAnglesAt) == 0x800FB3C8u && at(kPartAt) == 0x800FB714u && at(kPartAnglesAt) == 0x800FB9F4u &&
                at(kDetachAt) == 0x800FBD90u);
  g::pc(at(kChoiceAt));
  bool second = false;
  // An index outside the pool names no record, like a negative one.
  const s32 obj_index = object_pool::pool_index(g::rds16(rec + OBJ_PARENT_INDEX));
  const s32 part_index = object_pool::pool_index(g::rds16(rec + OBJ_PARENT_PART));
  g::charge(kChoiceWords);
  bool detach = false;
  if (obj_index < 0) {
    copy_pose(rec, OBJ_LOCAL_POS, OBJ_WORLD_POS, OBJ_LOCAL_ANGLES, OBJ_WORLD_ANGLES, OBJ_LOCAL_MATRIX,
              OBJ_WORLD_MATRIX);
    gx::skips(kDetachAt + kDetachWords - kObjectAt);  // standing alone: both ways and the detach
  } else if (part_index == obj_index || part_index < 0) {
    // Standing alone's copy and the part's way, but for the tails in the
    // part's copy: this way's copy jumps to them, and declares left out the
    // one it does not run.
    gx::skips(kCopyPoseWords + kDetachAt - kPartAt - kAngleTailWords);
    const u32 p = object_pool::record(obj_index);
    g::pc(at(kObjectAt));
    g::charge(kObjectTestWords);
    if (g::rd32(p + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      detach = true;
      gx::skips(kObjectAfterTest + kAngleTailWords);  // the object's pose and the tails its copy jumps to
    } else {
      gx::skips(kDetachWords);  // the detach
      second = (g::rd16(p + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) != 0;
      if (g::rds16(p + OBJ_MODEL) < 0) g::wr16(rec + OBJ_MODEL, 0xFFFFu);
      g::charge(kObjectModelWords);
      follow_position(rec, p + OBJ_WORLD_MATRIX, p + OBJ_WORLD_POS, kParentObjectScale);
      if (!gx::call3(prog::kMatrixProduct, at(kObjectAnglesAt - 2), p + OBJ_WORLD_MATRIX, rec + OBJ_LOCAL_MATRIX,
                     rec + OBJ_WORLD_MATRIX))
        return;
      if (!world_angles(rec, kAnglesAfterObject, OBJECT_COPY)) return;
    }
  } else {
    gx::skips(kCopyPoseWords + kPartAt - kObjectAt);  // standing alone's copy and the object's way
    const u32 a = object_pool::record(obj_index);
    const u32 b = object_pool::record(part_index);
    g::pc(at(kPartAt));
    g::charge(kPartTestWords);
    if ((g::rd32(a + OBJ_STATE_FLAGS) & OBJF_REMOVE) || (g::rd16(b + object_pool::REC_FLAGS) & 0x8000u) ||
        g::rds16(b + object_pool::REC_KIND) != 2) {
      detach = true;
      gx::skips(kPartAfterTest);  // the part's pose
    } else {
      gx::skips(kDetachWords);  // the detach
      second = (g::rd16(a + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) != 0;
      if (g::rds16(b + multipart_models::PART_MODEL) < 0) g::wr16(rec + OBJ_MODEL, 0xFFFFu);
      g::charge(kPartModelWords);
      follow_position(rec, b + multipart_models::PART_MATRIX, b + multipart_models::PART_POS, kParentPartScale,
                      kPartAxisWords);
      g::charge(kPartMovesExtra);
      if (!gx::call3(prog::kMatrixProduct, at(kPartAnglesAt - 2), b + multipart_models::PART_MATRIX,
                     rec + OBJ_LOCAL_MATRIX, rec + OBJ_WORLD_MATRIX))
        return;
      if (!world_angles(rec, kAnglesAfterPart, PART_COPY)) return;
    }
  }
  if (detach) {
    g::pc(at(kDetachAt));
    g::wr16(rec + OBJ_PARENT_INDEX, 0xFFFFu);
    g::wr16(rec + OBJ_PARENT_PART, 0xFFFFu);
    copy_pose(rec, OBJ_WORLD_POS, OBJ_LOCAL_POS, OBJ_WORLD_ANGLES, OBJ_LOCAL_ANGLES, OBJ_WORLD_MATRIX,
              OBJ_LOCAL_MATRIX);
    g::wr16(rec + OBJ_MODEL, 0xFFFFu);
    g::charge(kDetachWords - kCopyPoseWords);
  }

  // The call counter 7 and its bound 7, the release of a record without a
  // model.
  constexpr int kCounterAt = kDetachAt + kDetachWords, kCounterWords = 7, kBoundWords = 7;
  g::pc(at(kCounterAt));
  if (g::rds16(prog::kPause) == 0) {
    const u16 count = u16(g::rd16(rec + MARKED_COUNTER) + 1u);
    g::wr16(rec + MARKED_COUNTER, count);
    g::charge(kCounterWords);
    if (s16(count) >= 16) {
      g::wr16(rec + MARKED_COUNTER, 16);
      if (g::rds16(rec + OBJ_MODEL) < 0)
        g::wr16(rec + object_pool::REC_FLAGS, u16(g::rd16(rec + object_pool::REC_FLAGS) | 0x8000u));
      g::charge(kBoundWords);
    } else {
      gx::skips(kBoundWords);  // below the bound
    }
  } else {
    gx::skips(kCounterWords + kBoundWords);  // paused: the counter
  }

  // The model's test 3, the spawn's pause test 3, the event loop.
  constexpr int kModelAt = kCounterAt + kCounterWords + kBoundWords, kModelTestWords = 3;
  constexpr int kGateAt = kModelAt + kModelTestWords, kSpawnGateWords = 3;
  constexpr int kSpawnWords = gx::words(0x800FBE6Cu, 0x800FC274u), kMergeAt = kGateAt + kSpawnGateWords + kSpawnWords;
  static_assert(at(kGateAt + kSpawnGateWords) == 0x800FBE6Cu && at(kMergeAt) == 0x800FC278u);
  g::pc(at(kModelAt));
  const s32 model = g::rds16(rec + OBJ_MODEL);
  g::charge(kModelTestWords);
  if (model < 128) {
    gx::skips(kLeaveAt - kGateAt);  // no model: the spawn and the draws
    return leave();
  }
  g::pc(at(kGateAt));
  g::charge(kSpawnGateWords);
  if (g::rds16(prog::kPause) == 0) {
    if (!spawn_events(rec, fr.sp())) return;
  } else {
    gx::skips(kSpawnWords);  // paused: the event loop
  }
  // The state's merge 6 and the draw flag's test; then a draw pass: its
  // bit's test 2, the model 7, the moves 3, the builder's test 2, the second
  // builder's jal pair and the jump past the first's 4, the first's jal pair
  // 2, the branch back 2.
  constexpr int kMergeWords = 6, kDrawAt = kMergeAt + kMergeWords;
  constexpr int kPassTestWords = 2, kDrawModelWords = 7, kDrawMovesWords = 3, kBuilderTestWords = 2;
  constexpr int kAltCallWords = 2 + 2, kPlainCallWords = 2, kBranchBackWords = 2;
  constexpr int kDrawBodyWords =
      kDrawModelWords + kDrawMovesWords + kBuilderTestWords + kAltCallWords + kPlainCallWords;
  constexpr int kDrawPassWords = kPassTestWords + kDrawBodyWords + kBranchBackWords;
  static_assert(kDrawAt + kDrawPassWords == kLeaveAt, "the steps fill the routine's words");
  g::pc(at(kMergeAt));
  state |= g::rd8(rec + MARKED_EVENTS + 1);
  g::r(g::S1, state);
  g::charge(kMergeWords);
  if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_NO_DRAW) {
    gx::skips(kDrawPassWords);  // not drawn: the draw loop
    return leave();
  }
  // A pass: the second builder's jal after the model, its moves and the
  // builder's test; the first's after the jump past it.
  constexpr int kAltAt = kDrawAt + kPassTestWords + kDrawModelWords + kDrawMovesWords + kBuilderTestWords;
  for (u32 n = 0; n < 8; ++n) {
    g::pc(at(kDrawAt));
    g::charge(kPassTestWords);
    if ((state >> n) & 1u) {
      const bool alt = second || (g::rd16(rec + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) != 0;
      const u32 m = u32(s32(s16(u16(g::rd16(rec + OBJ_MODEL) + n))));
      g::charge(kDrawModelWords + kBuilderTestWords);
      if (alt) {
        if (!gx::call3(prog::kModelPacketAlt, at(kAltAt), m, rec + OBJ_WORLD_POS, rec + OBJ_WORLD_MATRIX)) return;
        g::charge(2);
        gx::skips(kPlainCallWords);  // the first builder's call
      } else {
        gx::skips(kAltCallWords);  // the second builder's call and the jump past the first's
        if (!gx::call3(prog::kModelPacket, at(kAltAt + kAltCallWords), m, rec + OBJ_WORLD_POS, rec + OBJ_WORLD_MATRIX))
          return;
      }
    } else {
      gx::skips(kDrawBodyWords);  // not marked: its draw
    }
    gx::pass_end(n + 1 < 8, kBranchBackWords, kDrawPassWords);
  }
  leave();
}
