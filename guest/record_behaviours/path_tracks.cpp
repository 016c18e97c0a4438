// Path-track behaviour routines of a running segment: a path track carries
// the target pose (and its offset point) along, advancing once the segment
// has reached its end, a cue list opens new segment tracks on the way, and
// the record's segment track is bent to end at the moving target. Layout B
// also plays an alternate path while a watched object is missing or flagged.
#include <type_traits>

#include "guest/record_behaviours/record_behaviours.h"

using namespace record_behaviours;

namespace {

constexpr u32 kFrameSize = 56, kRaSlot = 52, kMatrix = 32;

// The path track at the path frame into the target pose.
bool eval_path(u32 rec, u32 state, u32 site) {
  g::charge(2);
  return gx::call4(kTrackEval, site, u32(s32(g::rds16(rec + PR_PATH_FRAME))), state, rec + PR_TARGET_POS,
                   rec + PR_TARGET_ANGLES);
}

// Start routine: path frame and cue index 0, the path opened and evaluated
// at frame 0, its offset point; layout B also keeps the watched id and opens
// the alternate path; the present track position becomes the start point.
// The words of the steps are estimates, laid in the steps' order: the frame
// 3, the stores 7, layout B's watched id 4, the path's opening 3 and its
// moves, the evaluation's 2 and moves, the offset point (8 before its call,
// 88 after it), layout B's alternate opening 3 and its moves, the start
// point 9; the calls stand where these words put them.
void path_start(bool layout_b, u32 scale, u32 base) {
  const int b_words = layout_b ? 4 : 0;
  const u32 open_site = base + 4u * u32(3 + 7 + b_words + 3 + 4);
  const u32 eval_site = open_site + 4u * (2 + 2 + 4);
  const u32 offset_site = eval_site + 4u * (2 + 4 + 4);
  const u32 alt_site = offset_site + 4u * (2 + 88 + 3 + 4);
  gx::frame fr(kFrameSize, kRaSlot);
  const u32 rec = g::r(g::A0);
  g::charge(3);  // the frame's words before the first step
  g::wr32(rec + PR_STATE, g::rd32(rec + PR_STATE) | kStatePathBit);
  g::wr16(rec + PR_CUE, 0);
  g::wr16(rec + PR_PATH_FRAME, 0);
  g::charge(7);
  const u32 object = g::rd32(rec + PR_SEGMENT_OBJECT);
  if (layout_b) {
    g::wr16(rec + PR_WATCHED, g::rd16(g::rd32(object + PATH_WATCHED_AT)));
    g::charge(4);
  }
  g::charge(3);
  if (!gx::call4(kOpenById, open_site, g::rd16(object + PATH_TRACK_ID), 0xFFFFFFFFu, rec + PR_PATH_TRACK,
                 rec + PR_PATH_COUNT))
    return;
  if (!eval_path(rec, rec + PR_PATH_TRACK, eval_site)) return;
  if (!offset_point(rec, fr.sp() + kMatrix, scale, kPathVector, offset_site)) return;
  if (layout_b) {
    const u32 obj = g::rd32(rec + PR_SEGMENT_OBJECT);
    g::charge(3);
    if (!gx::call4(kOpenById, alt_site, g::rd16(obj + PATH_ALT_ID), 0xFFFFFFFFu, rec + PR_ALT_TRACK,
                   rec + PR_PATH_COUNT))
      return;
  }
  for (u32 k = 0; k < 12; k += 4) g::wr32(rec + PR_START_POS + k, g::rd32(rec + PR_POS + k));
  g::charge(9);
  fr.pop();
  g::ret();
}

// Path advance: only while the segment-end bit is set; eased toward the end
// with the direction-given bit, else one frame while count < bound.
// Its words: the tests (6), the direction's step (8) and its jump (2), the
// bound's test (4), the store (4), the limit (2); the split is an estimate.
void path_advance(u32 rec) {
  const s32 f = g::rds16(rec + PR_PATH_FRAME);
  const s32 n = g::rds16(rec + PR_PATH_COUNT);
  const u32 st = g::rd32(rec + PR_STATE);
  g::charge(6);
  if ((st & kStateEndBit) == 0) {
    gx::skips(8 + 2 + 4 + 4 + 2);  // the advance
    return;
  }
  s32 next;
  if ((st & kStateDirectionBit) != 0) {
    const s32 d = n - (f + 1);
    next = f + 1 + (d < 0 ? (d + 15) >> 4 : d >> 4);
    g::charge(8 + 2);
    gx::skips(4);  // the bound's test
  } else {
    gx::skips(8 + 2);  // the direction's step and its jump
    g::charge(4);
    if (g::rd32(rec + PR_ADVANCE_COUNT) >= g::rd32(rec + PR_ADVANCE_BOUND)) {
      gx::skips(4 + 2);  // the store and the limit
      return;
    }
    next = f + 1;
  }
  g::wr16(rec + PR_PATH_FRAME, u16(next));
  g::charge(4);
  if (g::rds16(rec + PR_PATH_FRAME) >= n) {
    g::wr16(rec + PR_PATH_FRAME, u16(n - 1));
    g::charge(2);
  } else {
    gx::skips(2);  // the limit
  }
}

// Per-frame routine: advance, path evaluated (the path or, in layout B, the
// track the watched object selects), offset point and its step, the next
// cue, the end mirror of segment and path, and the bent segment track.
// The steps' words are estimates (only the ranges are given), laid in the
// steps' order: the frame 2, the advance 26, layout B's search 9 (its move
// and pair, 6 after it), the offset step's negation 9, the evaluation 8
// (2, its moves and pair), the offset point 98 (8 before its call, its pair,
// 88 after it), the offset step's sum 12, the cue's test 8 and the cue 22
// (8, its moves and pair, 8 after its call), the end mirror 12, the bent
// track 12 (6, its moves and pair), the close 3 and the return pair; the
// words of the range that no step names shared out over them. The calls
// stand where these words put them.
constexpr gx::step kAdvanceSteps[] = {{.name = "frame", .fixed = 2}, {.name = "advance", .words = 26}};
constexpr gx::step kFrameSteps[] = {{.name = "negate", .words = 9},   {.name = "eval", .words = 8},
                                    {.name = "offset", .words = 98},  {.name = "add", .words = 12},
                                    {.name = "cue_test", .words = 8}, {.name = "cue", .words = 22},
                                    {.name = "mirror", .words = 12},  {.name = "bent", .words = 12},
                                    {.name = "end", .words = 3},      {.name = "return", .fixed = 2}};
constexpr gx::step kFrameStepsA[] = {{.name = "advance", .part = kAdvanceSteps}, {.name = "rest", .part = kFrameSteps}};
constexpr gx::step kFrameStepsB[] = {
    {.name = "advance", .part = kAdvanceSteps}, {.name = "find", .words = 9}, {.name = "rest", .part = kFrameSteps}};

// `LayoutB`: std::true_type where the watched object selects the track.
template <class Lay, class LayoutB>
void path_frame(Lay lay, LayoutB, u32 scale, u32 cues) {
  gx::frame fr(kFrameSize, kRaSlot);
  const u32 rec = g::r(g::A0);
  lay.run("frame");  // the frame's sp move and ra's store
  lay.lead("advance");
  path_advance(rec);
  u32 state = rec + PR_PATH_TRACK;
  if constexpr (LayoutB::value) {
    lay.lead("find");
    if (!gx::call_args(kFindBody, lay.site("find", 1), 1, u32(s32(g::rds16(rec + PR_WATCHED))))) return;
    const u32 block = g::r(g::V0);
    const s32 choice = block == 0xFFFFFFFFu ? 1 : g::rds16(block + in_block(WATCHED_ID));
    if (choice != 0) state = rec + PR_ALT_TRACK;
    g::charge(6);  // the choice
  }
  for (u32 w = 0; w < 12; w += 4) g::wr32(rec + PR_OFFSET_STEP + w, 0u - g::rd32(rec + PR_OFFSET_POINT + w));
  lay.run("negate");
  lay.lead("eval");
  if (!eval_path(rec, state, lay.site("eval", 6))) return;
  lay.lead("offset");
  if (!offset_point(rec, fr.sp() + kMatrix, scale, kPathVector, lay.site("offset", 8))) return;
  for (u32 w = 0; w < 12; w += 4)
    g::wr32(rec + PR_OFFSET_STEP + w, g::rd32(rec + PR_OFFSET_STEP + w) + g::rd32(rec + PR_OFFSET_POINT + w));
  lay.run("add");

  // The next cue, once the path frame has reached its frame.
  const s16 c = g::rds16(rec + PR_CUE);
  const u32 entry = g::rd32(rec + PR_SEGMENT_OBJECT) + cues + kCueSize * u32(s32(c));
  const s32 cue_frame = g::rds32(entry);
  lay.run("cue_test");
  if (cue_frame > 0 && g::rds16(rec + PR_PATH_FRAME) >= cue_frame) {
    g::wr16(rec + PR_CUE, u16(c + 1));
    const u32 id = g::rd32(entry + 4);
    g::wr16(rec + PR_NEXT_TRACK, u16(id));
    lay.lead("cue", 8);
    if (!gx::call4(kOpenById, lay.site("cue", 12), id & 0xFFFFu, 0xFFFFFFFFu, rec + PR_TRACK, rec + PR_TRACK_LEN))
      return;
    for (u32 w = 0; w < 12; w += 4) g::wr32(rec + PR_START_POS + w, g::rd32(entry + 8 + w));
    g::charge(8);  // the start point's copy
  } else {
    lay.skip("cue");  // the cue's track
  }

  // End mirror: segment and path both at their ends.
  const u32 st = g::rd32(rec + PR_STATE);
  const u32 ct = g::rd32(rec + PR_FLAGS);
  const bool at_end =
      (st & kStateEndBit) != 0 && g::rds16(rec + PR_PATH_FRAME) >= s32(g::rds16(rec + PR_PATH_COUNT)) - 1;
  g::wr32(rec + PR_FLAGS, at_end ? (ct | kAtEndBit) : (ct & ~kAtEndBit));
  lay.run("mirror");

  // The segment track, bent from the start point to the target pose.
  const u32 sp = fr.sp();
  g::wr32(sp + 16, rec + PR_TARGET_ANGLES);
  g::wr32(sp + 20, rec);
  g::wr32(sp + 24, rec + PR_ANGLES);
  lay.lead("bent", 6);
  if (!gx::call4(kReaimedStartEnd, lay.site("bent", 10), u32(s32(g::rds16(rec + PR_TRACK_POS))), rec + PR_TRACK,
                 rec + PR_START_POS, rec + PR_TARGET_POS))
    return;
  lay.run("end");
  fr.pop();
  g::ret();
}

// Layout B's range holds the alignment gap's words after its return.
constexpr gx::layout kFrameA = gx::lay_out({.first = 0x800A3330u, .last = 0x800A36E4u}, kFrameStepsA);
constexpr gx::layout kFrameB = gx::lay_out({.first = 0x800A393Cu, .last = 0x800A3D2Cu}, kFrameStepsB);

}  // namespace

GUEST_ROUTINE(800A3110, 800A332C) { path_start(false, kPathScaleStartA, 0x800A3110u); }

GUEST_ROUTINE(800A3330, 800A36E4) { path_frame(gx::laid<kFrameA>(), std::false_type(), kPathScaleFrameA, PATH_CUES_A); }

GUEST_ROUTINE(800A36E8, 800A3938) { path_start(true, kPathScaleStartB, 0x800A36E8u); }

GUEST_ROUTINE(800A393C, 800A3D20) { path_frame(gx::laid<kFrameB>(), std::true_type(), kPathScaleFrameB, PATH_CUES_B); }
