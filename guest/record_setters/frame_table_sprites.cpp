// Sprites that show a frame table's models one span of frames after the
// other: the looping sprite (set-up and per-frame handler, at most the 49
// newest alive), and the one-shot sprite that follows a parent at a fixed
// offset, faces the camera and plays its table once at its own pace.
#include "guest/record_setters/record_setters.h"
#include "guest/pose_maths/pose_maths.h"

namespace record_setters {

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
// The split between the steps is an estimate (only the range is given): the
// frame and the pre-roll's test 6, the pre-roll's pause test 3 and store 2,
// the facing matrix's call with three arguments, the scan, its answer's test
// 2, the release 3, the pacing's pause test 3, countdown 5 and reload 6, the
// parent's index and test 3, the parent's tests, keeping 3, letting go 3 or
// following 90, the draw's call with four arguments, the close 2 and the
// return 2. The 34 words these leave of the range's 211 are shared out over
// the steps by their words (the calls' and the return's pairs take none), so
// that each path charges only the shares of the steps it runs. The step
// addresses and call sites stand where that layout puts them.
constexpr gx::step kOneShotSteps[] = {
    {.name = "entry", .words = 6},     // the frame and the pre-roll's test
    {.name = "pre_roll", .words = 5},  // its pause test and store
    {.name = "facing", .words = 3},    // the call's three arguments
    {.name = "facing_call", .fixed = 2},
    {.name = "scan", .words = kScanWords},
    {.name = "answer", .words = 2},
    {.name = "release", .words = 3},
    {.name = "pacing", .words = 3},
    {.name = "countdown", .words = 5},
    {.name = "reload", .words = 6},
    {.name = "parent_test", .words = 3},
    {.name = "parent_tests", .words = find_parent_words(true)},
    {.name = "keep", .words = 3},
    {.name = "let_go", .words = 3},
    {.name = "follow", .words = 3 * 30},
    {.name = "draw", .words = 4},  // the call's four arguments
    {.name = "draw_call", .fixed = 2},
    {.name = "close", .words = 2},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kOneShot = gx::lay_out({.first = 0x8008A28Cu, .last = 0x8008A5D4u}, kOneShotSteps);

GUEST_ROUTINE(8008A28C, 8008A5D4) {
  constexpr gx::laid<kOneShot> lay;
  gx::frame fr(48, 44);
  const u32 rec = g::r(g::A0);
  const u32 sp = fr.sp();
  {
    const s32 f = g::rds16(rec + SEQ_FRAME);
    const u32 table = g::rd32(rec + SEQ_TABLE);
    lay.run("entry");
    if (f < entry_start(table)) {
      lay.lead("pre_roll");  // its share; the count charges its own words
      count_before_first(rec, f);
      lay.skip("facing", "draw_call");  // the rest of the routine
      lay.run("close");
      fr.pop();
      g::ret();
      return;
    }
    lay.skip("pre_roll");
  }

  // The facing matrix: the fixed matrix times the view matrix.
  g::pc(lay.at("facing"));
  lay.lead("facing");
  if (!gx::call3(kMatrixProduct, lay.at("facing_call"), kViewMatrix, kFacingMatrix, sp + kFacingBuffer)) return;

  g::pc(lay.at("scan"));
  lay.lead("scan");  // its share; the scan charges its own words
  const u32 e = scan(g::rd32(rec + SEQ_TABLE), g::rds16(rec + SEQ_FRAME));
  lay.run("answer");
  if (e == 0) {
    release(rec);
    lay.run("release");
    lay.skip("pacing", "draw_call");  // the rest of the routine
    lay.run("close");
    fr.pop();
    g::ret();
    return;
  }
  lay.skip("release");
  const s32 model = entry_model(e);

  // Pacing: one table frame when the countdown runs out.
  g::pc(lay.at("pacing"));
  lay.run("pacing");
  if (g::rds16(kPause) == 0) {
    const u16 left = u16(g::rd16(rec + SEQ_COUNTDOWN) - 1u);
    g::wr16(rec + SEQ_COUNTDOWN, left);
    lay.run("countdown");
    if (s16(left) < 0) {
      g::wr16(rec + SEQ_COUNTDOWN, g::rd16(rec + SEQ_PERIOD));
      g::wr16(rec + SEQ_FRAME, u16(g::rd16(rec + SEQ_FRAME) + 1u));
      lay.run("reload");
    } else {
      lay.skip("reload");
    }
  } else {
    lay.skip("countdown", "reload");
  }

  // Following the parent; a parent that went or asks to be left is let go
  // for good, and the sprite stays where it is.
  g::pc(lay.at("parent_test"));
  const s32 p = g::rds16(rec + SEQ_PARENT);
  lay.run("parent_test");
  if (object_pool::in_pool(p)) {  // an index outside the pool is no parent
    lay.lead("parent_tests");     // its share; the tests charge their own words
    const parent_frame pf = find_parent(record(p), true);
    if (pf.hangs_on_nothing) {
      lay.run("keep");
      lay.skip("let_go", "follow");
    } else if (!pf.follow) {
      g::wr16(rec + SEQ_PARENT, 0xFFFFu);
      lay.run("let_go");
      lay.skip_all({"keep", "follow"});
    } else {
      lay.skip("keep", "let_go");
      lay.lead("follow");  // its share; each axis charges its own words
      const fs k = g::rdf(kOneShotScale);
      for (u32 j = 0; j < 3; ++j)
        g::wr32(rec + SEQ_POS + 4 * j, u32(carried(rec + SEQ_OFFSET, pf.matrix, j, k, pf.pos + 4 * j)));
    }
  } else {
    lay.skip("parent_tests", "follow");  // the parent's tests and what follows them
  }

  g::pc(lay.at("draw"));
  lay.lead("draw");
  if (!gx::call4(kModelPacketParam, lay.at("draw_call"), u32(model), rec + SEQ_POS, sp + kFacingBuffer,
                 u32(s32(g::rds16(rec + (SEQ_PARAM + 2))))))
    return;
  g::pc(lay.at("close"));
  lay.run("close");
  fr.pop();
  g::ret();
}
