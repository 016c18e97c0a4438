// Sprites that show a frame table's models one span of frames after the
// other: the looping sprite (set-up and per-frame handler, at most the 49
// newest alive), and the one-shot sprite that follows a parent at a fixed
// offset, faces the camera and plays its table once at its own pace.
#include "guest/record_setters/record_setters.h"
#include "guest/pose_maths/pose_maths.h"

namespace record_setters {

// Its words: the release test 4, the kind's read and test 4, the object's
// detach test 3; where parts are followed, the owner's read and test 4 and
// its detach test 4.
int find_parent_words(bool parts) { return 4 + 4 + 3 + (parts ? 4 + 4 : 0); }
parent_frame find_parent(u32 parent, bool parts) {
  const int part_words = parts ? 4 + 4 : 0;
  g::charge(4);
  if (g::rd16(parent + REC_FLAGS) & kRelease) {
    gx::skips(4 + 3 + part_words);  // the kind's tests
    return {false, 0, 0, false};
  }
  const s32 kind = g::rds16(parent + REC_KIND);
  g::charge(4);
  if (kind == kKindObject) {
    g::charge(3);
    gx::skips(part_words);  // the part's owner
    if (g::rd32(parent + OBJ_STATE_FLAGS) & kDetachBit) return {false, 0, 0, false};
    return {true, parent + OBJ_WORLD_POS, parent + OBJ_WORLD_MATRIX, false};
  }
  gx::skips(3);  // the object's detach test
  if (kind == kKindPart && parts) {
    // A part whose owner lies outside the pool hangs on nothing: the
    // follower neither follows it nor lets it go.
    const s32 o = g::rds16(parent + PART_OWNER);
    if (!object_pool::in_pool(o)) {
      g::charge(4);
      gx::skips(4);  // the owner's detach test
      return {false, 0, 0, true};
    }
    const u32 owner = record(o);
    g::charge(8);
    if (g::rd32(owner + OBJ_STATE_FLAGS) & kDetachBit) return {false, 0, 0, false};
    return {true, parent + PART_POS, parent + PART_MATRIX, false};
  }
  gx::skips(part_words);  // the part's owner
  return {false, 0, 0, false};
}

s32 carried(u32 offset, u32 matrix, u32 j, fs k, u32 parent_pos) {
  g::charge(30);
  return pose_maths::offset_axis(offset, matrix, j, k, parent_pos);
}

}  // namespace record_setters

using namespace record_setters;

namespace {

constexpr u32 kFacingBuffer = 16;  // one-shot sprite: nine halfwords in its frame

// Before the first entry's start the frame only counts: the pause's test 3
// words, the frame's step 2 (passed over while paused).
void count_before_first(u32 rec, s32 f) {
  g::charge(3);
  if (g::rds16(kPause) == 0) {
    g::wr16(rec + SEQ_FRAME, u16(f + 1));
    g::charge(2);
  } else {
    gx::skips(2);  // the store
  }
}

// Entry of the table at `table` shown at frame f (f not before the first
// start frame), or 0 when the scan meets the terminator first.
// Its words: 2 before the loop; a pass of 12: the terminator's test 4, the
// entry's start test 3, the next start's test 3, the step and the branch
// back 2 (an entry that starts after f steps on past the next start's test).
constexpr int kScanPass = 4 + 3 + 3 + 2, kScanWords = 2 + kScanPass;
u32 scan(u32 table, s32 f) {
  u32 e = table;
  g::charge(2);
  for (;;) {
    g::charge(4);
    if (entry_model(e) < 0) {
      gx::skips(3 + 3 + 2);  // the start tests, the step
      gx::pass_end(false, 0, kScanPass);
      return 0;
    }
    g::charge(3);
    if (f < entry_start(e)) {
      e += 4;
      gx::skips(3);  // the next start's test
      gx::loop_pass(2, kScanPass);
      continue;
    }
    g::charge(3);
    if (f < entry_start(e + 4)) {
      gx::skips(2);  // the step
      gx::pass_end(false, 0, kScanPass);
      return e;
    }
    e += 4;
    gx::loop_pass(2, kScanPass);
  }
}

void release(u32 rec) { g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | kRelease)); }

}  // namespace

// Set-up of a looping sprite, a0 = the record: its creation number, a random
// draw parameter 1296..1551, then the looping handler, run once now.
GUEST_ROUTINE(8008A6BC, 8008A710) {
  gx::frame fr(24, 20);
  const u32 rec = g::r(g::A0);
  // Only the range is given: the call sites are placed by the words charged
  // before them, from the entry on.
  const u16 n = u16(g::rd16(kCreationCounter) + 1u);
  g::wr16(kCreationCounter, n);
  g::wr16(rec + SEQ_COUNTDOWN, n);
  g::charge(8);
  if (!g::call(kRandomByte, 0x8008A6DCu)) return;
  g::pc(0x8008A6E4u);
  g::wr32(rec + SEQ_PARAM, (g::r(g::V0) & 0xFFu) + 1296u);
  g::wr32(rec + REC_HANDLER, kLoopingSprite);
  g::charge(6);
  if (!gx::call1(kLoopingSprite, 0x8008A700u, rec)) return;
  g::pc(0x8008A708u);
  g::charge(1);
  fr.pop();
  g::ret();
}

// Looping sprite, a0 = the record: released once 49 or more sprites were set
// up after it; otherwise the model of its frame counter, drawn with its own
// matrix, the counter stepping every unpaused frame and starting over at the
// table's end. A table that shows nothing at frame 0 although its first
// start frame is not after 0 would start over for ever: such a sprite is
// released instead.
GUEST_ROUTINE(8008A5D8, 8008A6B8) {
  // The split between the steps is an estimate: the frame and the age test 8,
  // the release 4, the table's and the counter's reads 2; a pass of 25: the
  // pre-roll's test 4, the pre-roll 5 (its pause test 3 and store 2), the
  // scan, the start over 2 (the store in the branch back's delay slot); then
  // the pause test 3, the step 3, the draw's call with four arguments and 2
  // more; the close 2, which every way out runs. Only the range is given: the
  // step addresses and the call site are placed by these words.
  constexpr int kRelease = 4, kReads = 2, kPreRoll = 5, kStartOver = 2, kClose = 2;
  constexpr int kPass = 4 + kPreRoll + kScanWords + kStartOver, kDraw = 3 + 3 + 2 + 4 + 2;
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A0);
  const s32 age = s16(u16(g::rd16(kCreationCounter) - g::rd16(rec + SEQ_COUNTDOWN)));
  g::charge(8);
  if (age >= kMaxAge) {
    release(rec);
    g::charge(kRelease + kClose);
    gx::skips(kReads + kPass + kDraw);  // the rest of the routine
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(kRelease);  // the release

  g::pc(0x8008A608u);
  const u32 table = g::rd32(rec + SEQ_TABLE);
  s32 f = g::rds16(rec + SEQ_FRAME);
  bool wrapped = false;
  u32 e = 0;
  g::charge(kReads);
  for (;;) {
    g::charge(4);
    if (f < entry_start(table)) {
      // Before the first entry: count only.
      count_before_first(rec, f);
      gx::skips(kScanWords + kStartOver);  // the scan, the start over
      gx::pass_end(false, 0, kPass);
      gx::skips(kDraw);  // the step and the draw
      g::charge(kClose);
      fr.pop();
      g::ret();
      return;
    }
    gx::skips(kPreRoll);  // the pre-roll
    e = scan(table, f);
    if (e != 0) {
      gx::skips(kStartOver);  // the start over
      gx::pass_end(false, 0, kPass);
      break;
    }
    if (wrapped) {
      // The game's code would start over for ever here; this way out runs
      // no words of its own.
      release(rec);
      gx::skips(kStartOver);  // the start over
      gx::pass_end(false, 0, kPass);
      gx::skips(kDraw);  // the step and the draw
      g::charge(kClose);
      fr.pop();
      g::ret();
      return;
    }
    // At the end: the sequence starts over.
    wrapped = true;
    g::wr16(rec + SEQ_FRAME, 0);
    f = 0;
    gx::loop_pass(kStartOver, kPass);
  }

  g::pc(0x8008A674u);
  g::charge(3);
  if (g::rds16(kPause) == 0) {
    g::wr16(rec + SEQ_FRAME, u16(g::rd16(rec + SEQ_FRAME) + 1u));
    g::charge(3);
  } else {
    gx::skips(3);  // the step
  }
  g::pc(0x8008A68Cu);
  g::charge(2);
  if (!gx::call4(kModelPacketParam, 0x8008A6A4u, u32(entry_model(e)), rec + SEQ_POS, rec + SEQ_MATRIX,
                 u32(s32(g::rds16(rec + (SEQ_PARAM + 2))))))
    return;
  g::pc(0x8008A6ACu);
  g::charge(kClose);
  fr.pop();
  g::ret();
}

// One-shot sprite on a parent, a0 = the record: faces the camera, plays its
// table once at one table frame per (reload + 1) unpaused frames, follows the
// parent until the parent goes, and is released at the table's end.
// The split between the steps is an estimate: the frame and the pre-roll's
// test 6, the pre-roll's pause test 3 and store 2, the facing matrix's call
// with three arguments, the scan, its answer's test 2, the release 3, the
// pacing's pause test 3, countdown 5 and reload 6, the parent's index and
// test 3, the parent's tests, keeping 3, letting go 3 or following 90, the
// draw's call with four arguments, the close 2; and 34 words that the steps
// leave of the range's 211, charged with the following. Only the range is
// given: the step addresses and call sites are placed by these words.
GUEST_ROUTINE(8008A28C, 8008A5D4) {
  constexpr int kPreRoll = 3 + 2, kFacing = 2 + 3, kRelease = 3, kPacing = 3 + 5 + 6, kKeep = 3, kLetGo = 3;
  constexpr int kUnnamed = 34, kFollow = 3 * 30 + kUnnamed, kDraw = 2 + 4;
  const int parent_words = find_parent_words(true) + kKeep + kLetGo + kFollow;
  const int after_release = kPacing + 3 + parent_words + kDraw;
  gx::frame fr(48, 44);
  const u32 rec = g::r(g::A0);
  const u32 sp = fr.sp();
  {
    const s32 f = g::rds16(rec + SEQ_FRAME);
    const u32 table = g::rd32(rec + SEQ_TABLE);
    g::charge(6);
    if (f < entry_start(table)) {
      count_before_first(rec, f);
      gx::skips(kFacing + kScanWords + 2 + kRelease + after_release);  // the rest of the routine
      g::charge(2);                                                    // the close
      fr.pop();
      g::ret();
      return;
    }
    gx::skips(kPreRoll);  // the pre-roll
  }

  // The facing matrix: the fixed matrix times the view matrix.
  g::pc(0x8008A2B8u);
  if (!gx::call3(kMatrixProduct, 0x8008A2C4u, kViewMatrix, kFacingMatrix, sp + kFacingBuffer)) return;

  g::pc(0x8008A2CCu);
  const u32 e = scan(g::rd32(rec + SEQ_TABLE), g::rds16(rec + SEQ_FRAME));
  g::charge(2);
  if (e == 0) {
    release(rec);
    g::charge(kRelease);
    gx::skips(after_release);  // the rest of the routine
    g::charge(2);              // the close
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(kRelease);  // the release
  const s32 model = entry_model(e);

  // Pacing: one table frame when the countdown runs out.
  g::pc(0x8008A318u);
  g::charge(3);
  if (g::rds16(kPause) == 0) {
    const u16 left = u16(g::rd16(rec + SEQ_COUNTDOWN) - 1u);
    g::wr16(rec + SEQ_COUNTDOWN, left);
    g::charge(5);
    if (s16(left) < 0) {
      g::wr16(rec + SEQ_COUNTDOWN, g::rd16(rec + SEQ_PERIOD));
      g::wr16(rec + SEQ_FRAME, u16(g::rd16(rec + SEQ_FRAME) + 1u));
      g::charge(6);
    } else {
      gx::skips(6);  // the reload
    }
  } else {
    gx::skips(5 + 6);  // the countdown and the reload
  }

  // Following the parent; a parent that went or asks to be left is let go
  // for good, and the sprite stays where it is.
  g::pc(0x8008A350u);
  const s32 p = g::rds16(rec + SEQ_PARENT);
  g::charge(3);
  if (object_pool::in_pool(p)) {  // an index outside the pool is no parent
    const parent_frame pf = find_parent(record(p), true);
    if (pf.hangs_on_nothing) {
      g::charge(kKeep);
      gx::skips(kLetGo + kFollow);  // letting go, following
    } else if (!pf.follow) {
      g::wr16(rec + SEQ_PARENT, 0xFFFFu);
      g::charge(kLetGo);
      gx::skips(kKeep + kFollow);  // keeping, following
    } else {
      gx::skips(kKeep + kLetGo);  // keeping, letting go
      const fs k = g::rdf(kOneShotScale);
      for (u32 j = 0; j < 3; ++j)
        g::wr32(rec + SEQ_POS + 4 * j, u32(carried(rec + SEQ_OFFSET, pf.matrix, j, k, pf.pos + 4 * j)));
      g::charge(kUnnamed);
    }
  } else {
    gx::skips(parent_words);  // the parent's tests and what follows them
  }

  g::pc(0x8008A5B0u);
  if (!gx::call4(kModelPacketParam, 0x8008A5C0u, u32(model), rec + SEQ_POS, sp + kFacingBuffer,
                 u32(s32(g::rds16(rec + (SEQ_PARAM + 2))))))
    return;
  g::pc(0x8008A5C8u);
  g::charge(2);
  fr.pop();
  g::ret();
}
