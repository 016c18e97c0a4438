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

// The routine's steps stand at addresses of their own: the linked records
// and the release test 0x800D5CB8-0x800D5D50, the hand-over test
// 0x800D5D54-, the hand-over 0x800D5D70-, the pose mode 0x800D5E88-, the
// track and mirror 0x800D5F10-, the base pose 0x800D5F60-, the position
// 0x800D5F78-, the orientation 0x800D60F0-, the first draw 0x800D6370-, the
// second 0x800D6388-, the zone reports 0x800D649C-, the exit 0x800D6550-
// 0x800D6570; each step's words, and the steps a way leaves out, follow
// from them. Inside a step the words around its calls follow from the
// calls' addresses; the split of the rest between a step's ways is an
// estimate, named at the step.

// The exit: the saves' restores and the frame's end (the return is charged
// with the call).
void leave(const gx::frame& fr) {
  g::pc(0x800D6550u);
  fr.restore(g::S4, 128);
  fr.restore(g::S3, 124);
  fr.restore(g::S2, 120);
  fr.restore(g::S1, 116);
  fr.restore(g::S0, 112);
  g::charge(gx::words(0x800D6550u, 0x800D6570u) - 2);
  fr.pop();
  g::ret();
}

// The hand-over: released, a model sequence in the part's place, a sound.
// Its words: the release mark before the allocation's jal, the
// allocation's answer tested, the record's stores, the key and the sound
// test; the code's jal (its argument in the slot), the request's arguments
// and jal, the branch to the exit.
void hand_over(const gx::frame& fr, u32 part, u32 root, u16 flags) {
  constexpr int kMarkWords = 2, kAnswer = 2, kRecordWords = 52, kRequest = 5, kToExit = 3;
  constexpr int kSound = 2 + kRequest + 2 + kToExit;
  static_assert(kMarkWords + 2 + kAnswer + kRecordWords + kSound == gx::words(0x800D5D70u, 0x800D5E84u));
  g::wr16(part + REC_FLAGS, u16(flags | RECF_RELEASE));
  g::charge(kMarkWords);
  if (!g::call(kAlloc, 0x800D5D78u)) return;  // a pool record from the free list
  const s32 n = g::rs(g::V0);
  g::charge(kAnswer);
  if (!object_pool::in_pool(n)) {      // a full pool (or an answer outside it)
    gx::skips(kRecordWords + kSound);  // the record and the sound
    return leave(fr);
  }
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
  g::charge(kRecordWords);
  if (g::rds16(g::rd32(kSoundSet) + 4) != 0) {
    g::r(g::A0, kHandOverSound);                        // in the jal's slot
    if (!g::call(kSoundCodePick, 0x800D5E58u)) return;  // the code to request
    const u32 code = u32(s32(s16(u16(g::r(g::V0)))));
    g::charge(kRequest - 4);
    if (!gx::call4(kSoundRequest, 0x800D5E74u, code, part + PART_POS, 0, key)) return;  // hand-over sound
    g::charge(kToExit);
  } else {
    gx::skips(kSound);  // the sound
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
  u32 root, parent;
  if (!object_pool::part_links(part, &root, &parent)) {
    gx::skips(gx::words(0x800D5CB8u, 0x800D654Cu));  // hangs on nothing: left alone, every step but the exit
    return leave(fr);
  }
  g::r(g::S0, root);
  g::r(g::S1, parent);
  const u16 flags = object_pool::merge_part_flags(
      part, root, parent, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  g::charge(gx::words(0x800D5CB8u, 0x800D5D50u));
  if (flags & RECF_RELEASE) {
    gx::skips(0x800D5D54u, 0x800D654Cu);  // every step after the release test
    return leave(fr);
  }

  // The hand-over test: the pause, then the model.
  constexpr int kPauseTest = 3, kModelTest = gx::words(0x800D5D54u, 0x800D5D6Cu) - kPauseTest;
  g::charge(kPauseTest);
  if (g::rds16(kPause) != 0) {
    gx::skips(kModelTest + gx::words(0x800D5D70u, 0x800D5E84u));  // the model's test and the hand-over
  } else {
    g::charge(kModelTest);
    if (g::rds16(part + PART_MODEL) < kFirstDrawnModel) {
      gx::skips(0x800D5E88u, 0x800D654Cu);  // the pose and the draws
      return hand_over(fr, part, root, flags);
    }
    gx::skips(0x800D5D70u, 0x800D5E84u);  // the hand-over
  }

  // The pose mode: its test, the rest pose, the test of mode 1, the entry's
  // choice, the open's three moves before its jal, the jal pair and the
  // word after it.
  constexpr int kModeTest = 3, kRest = 18, kOpenTest = 3, kChoice = 4, kOpen = kChoice + 3 + 2 + 1;
  static_assert(kModeTest + kRest + kOpenTest + kOpen == gx::words(0x800D5E88u, 0x800D5F0Cu));

  const u32 sp = fr.sp();
  const s32 mode = g::rds16(root + OBJ_FRAME_STATE);
  g::charge(kModeTest);
  if (mode == 0) {
    rest_pose(part, kRest);
    gx::skips(gx::words(0x800D5E88u, 0x800D654Cu) - kModeTest - kRest);  // the track, the pose and the draws
    return leave(fr);
  }
  gx::skips(kRest);  // the rest pose
  g::charge(kOpenTest);
  if (mode == 1) {
    if (!open_track(part, root, sp + 32, 0x800D5F04u, kChoice)) return;
    g::pc(0x800D5F0Cu);  // the word after the jal: the open's fourth move stands in its slot
  } else {
    gx::skips(kOpen);  // the track's opening
  }
  // The track: the format test, the evaluation's two moves and jal pair,
  // the mirror's test and negations; then the base pose and the position
  // (three axes of 30 words and the rest) and the orientation.
  constexpr int kFormatTest = 3, kEval = 2 + 2;
  g::charge(kFormatTest);
  if (g::rds16(part + PART_TRACK_STATE) != 0) {
    if (!pose_from_track(0x800D5F24u,
                         {.position_pc = 0x800D5F78u,
                          .orient_pc = 0x800D60F0u,
                          .scale = kZonePartScale,
                          .out = PART_MATRIX,
                          .charge = gx::words(0x800D5F60u, 0x800D5F74u),
                          .position_rest = gx::words(0x800D5F78u, 0x800D60ECu) - 3 * 30,
                          .rotation = pose_maths::ROTATION_MADD,
                          .other_way = 2},
                         {.test = 3, .negations = 10}, part, root, parent, kEval - 2))
      return;
  } else {
    gx::skips(gx::words(0x800D5F10u, 0x800D636Cu) - kFormatTest);  // the track's evaluation, the mirror and the pose
  }

  // The part's model, then the floor marker under it.
  g::r(g::A0, u32(s32(g::rds16(part + PART_MODEL))));
  g::r(g::A1, part + PART_POS);
  g::r(g::A2, part + PART_MATRIX);  // in the jal's slot
  g::charge(2);
  if (!g::call(kModelPacket, 0x800D6378u)) return;  // the part's model
  g::charge(gx::words(0x800D6370u, 0x800D6384u) - 4);
  g::pc(0x800D6388u);
  // The second draw: the height's test, its three ways, the clamp's test
  // and set, the arctangent's moves before its jal; the conversion (the
  // split side and the plain side) and the selection's jal with its
  // argument in the slot; the stack words and arguments before the draw's
  // jal; the rest of its words after it.
  constexpr int kHeightTest = 4, kLow = 3, kHigh = 5, kMiddle = 5, kClampTest = 2, kClamp = 1, kArctanMoves = 7;
  constexpr int kConversion = 10, kSplit = 8, kPlain = 5, kMarkerArgs = 12;
  const s32 z = g::rds32(part + PART_POS + 8);
  s32 h;
  s32 tilt = kMarkerTilt;
  g::charge(kHeightTest);
  if (z <= 0) {
    h = -321;
    g::charge(kLow);
    gx::skips(kHigh + kMiddle);  // the other heights
  } else if (0x40000 < z) {
    h = 67519;
    g::charge(kHigh);
    gx::skips(kLow + kMiddle);  // the other heights
  } else {
    h = fs::trunc(fs::cvt(z) * g::rdf(kZonePartHeight));
    g::charge(kMiddle);
    gx::skips(kLow + kHigh);  // the other heights
  }
  g::charge(kClampTest);
  const bool clamp = h < 0;
  if (clamp) {
    h = 0;
    tilt = 0;
  }
  gx::step_if(clamp, kClamp);  // the clamp
  g::f(12, fs::cvt(s32(0u - u32(s32(g::rds16(part + PART_MATRIX + 4))))));
  g::f(14, fs::cvt(g::rds16(part + PART_MATRIX)));
  g::charge(kArctanMoves);
  if (!g::call(kArctan, 0x800D63F4u)) return;  // angle of (f14, f12)
  static_assert(kZonePartHeadDiv == kZonePartHeadMul + 4 && kZonePartHeadWrap == kZonePartHeadMul + 8);
  const u32 yaw = pose_maths::angle_word(g::f(0), kZonePartHeadMul,
                                         {.charge = kConversion, .split_charge = kSplit, .plain_charge = kPlain});
  g::r(g::A0, 3);                                      // in the jal's slot
  if (!g::call(kRotationSelect, 0x800D6458u)) return;  // angles to matrix: order 3
  g::wr32(sp + 16, u32(s32(s16(u16(tilt)))));
  g::wr32(sp + 20, u32(s32(s16(u16(yaw)))));
  g::wr32(sp + 24, 0);
  g::r(g::A0, kMarkerModel);
  g::r(g::A1, g::rd32(part + PART_POS));
  g::r(g::A2, u32(h));
  g::r(g::A3, g::rd32(part + PART_POS + 8));
  g::charge(kMarkerArgs);
  if (!g::call(kModelDraw, 0x800D6490u)) return;  // the floor marker
  g::pc(0x800D6498u);
  g::charge(gx::words(0x800D6388u, 0x800D6498u) -
            (kHeightTest + kLow + kHigh + kMiddle + kClampTest + kClamp + kArctanMoves + 2 + kConversion + kSplit +
             kPlain + 2 + kMarkerArgs + 2));

  // Both players' zones, asked with an arrival block at sp + 40: the block
  // and the first test's jal (a0 in the slot), the answer's test, the
  // report (its words and the queue's four moves and jal), the second block
  // word and jal, its answer's test and store.
  constexpr int kBlock = 10, kTest = 2, kReport = 14 + 4 + 2, kSecondBlock = 5, kMark = 2;
  g::pc(0x800D649Cu);
  for (u32 i = 0; i < 3; ++i) g::wr32(sp + 40 + ARRIVAL_POS + 4 * i, g::rd32(part + PART_POS + 4 * i));
  g::wr32(sp + 40 + ARRIVAL_PLAYER, g::rd32(player_record::kLocalIndex));
  g::r(g::A0, sp + 40);  // in the jal's slot
  g::charge(kBlock);
  if (!g::call(kZoneTest, 0x800D64C4u)) return;  // this cabinet's player
  g::charge(kTest);
  // The owner is read again after the zone test, which may have let it go:
  // an owner outside the pool by then names no record, and nothing is
  // marked or reported.
  const s32 owner = g::r(g::V0) != 0 ? g::rds16(part + PART_OWNER) : -1;
  if (object_pool::in_pool(owner)) {
    const u32 o = kPool + kRecordSize * u32(owner);
    g::wr8(o + OBJ_ACTION_SETUP, u8(g::rd8(part + PART_NO + 1) & 0x0Fu));
    g::wr32(o + OBJ_STATE_FLAGS, g::rd32(o + OBJ_STATE_FLAGS) | ZONE_REPORTED);
    g::charge(kReport - 6);
    if (!gx::call4(kLinkQueue, 0x800D651Cu, kEncodeObjectHit, o + OBJ_STATE_FLAGS, 0, kLinkFlags)) return;  // report
  } else if (g::r(g::V0) != 0) {
    g::charge(4);
    gx::skips(kReport - 4);  // the mark and the report
  } else {
    gx::skips(kReport);  // the report
  }
  g::wr32(sp + 40 + ARRIVAL_PLAYER, 1u - g::rd32(player_record::kLocalIndex));
  g::r(g::A0, sp + 40);  // in the jal's slot
  g::charge(kSecondBlock);
  if (!g::call(kZoneTest, 0x800D6538u)) return;  // the other cabinet's player
  g::charge(kTest);
  const bool reached = g::r(g::V0) != 0;
  if (reached) g::wr16(part + PART_MODEL, 0xFFFE);
  gx::step_if(reached, kMark);  // the mark
  leave(fr);
}
