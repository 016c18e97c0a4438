// Path-track behaviour routines of a running segment: a path track carries
// the target pose (and its offset point) along, advancing once the segment
// has reached its end, a cue list opens new segment tracks on the way, and
// the record's segment track is bent to end at the moving target. Layout B
// also plays an alternate path while a watched object is missing or flagged.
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
void path_start(bool layout_b, u32 scale, u32 base) {
  gx::frame fr(kFrameSize, kRaSlot);
  const u32 rec = g::r(g::A0);
  g::pc(base + 0x0C);
  g::charge(3);  // the frame's words before the first step (an estimate)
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
  if (!gx::call4(kOpenById, base + 0x40, g::rd16(object + PATH_TRACK_ID), 0xFFFFFFFFu, rec + PR_PATH_TRACK,
                 rec + PR_PATH_COUNT))
    return;
  if (!eval_path(rec, rec + PR_PATH_TRACK, base + 0x58)) return;
  if (!offset_point(rec, fr.sp() + kMatrix, scale, kPathVector, base + 0x70)) return;
  if (layout_b) {
    g::pc(base + 0x1B0);
    const u32 obj = g::rd32(rec + PR_SEGMENT_OBJECT);
    g::charge(3);
    if (!gx::call4(kOpenById, base + 0x1C8, g::rd16(obj + PATH_ALT_ID), 0xFFFFFFFFu, rec + PR_ALT_TRACK,
                   rec + PR_PATH_COUNT))
      return;
  }
  g::pc(base + 0x1E0);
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
// The split between the steps is an estimate: the frame takes `rest`, the
// words the member's range holds beyond the others.
void path_frame(bool layout_b, u32 scale, u32 cues, u32 base, int rest) {
  gx::frame fr(kFrameSize, kRaSlot);
  const u32 rec = g::r(g::A0);
  g::charge(rest);
  g::pc(base + 0x0C);
  path_advance(rec);
  u32 state = rec + PR_PATH_TRACK;
  if (layout_b) {
    g::pc(base + 0x90);
    if (!gx::call_args(kFindBody, base + 0x9C, 1, u32(s32(g::rds16(rec + PR_WATCHED))))) return;
    g::pc(base + 0xA4);
    const u32 block = g::r(g::V0);
    const s32 choice = block == 0xFFFFFFFFu ? 1 : g::rds16(block + in_block(WATCHED_ID));
    if (choice != 0) state = rec + PR_ALT_TRACK;
    g::charge(6);
  }
  g::pc(base + 0xC0);
  for (u32 k = 0; k < 12; k += 4) g::wr32(rec + PR_OFFSET_STEP + k, 0u - g::rd32(rec + PR_OFFSET_POINT + k));
  g::charge(9);
  if (!eval_path(rec, state, base + 0xE8)) return;
  if (!offset_point(rec, fr.sp() + kMatrix, scale, kPathVector, base + 0x100)) return;
  g::pc(base + 0x240);
  for (u32 k = 0; k < 12; k += 4)
    g::wr32(rec + PR_OFFSET_STEP + k, g::rd32(rec + PR_OFFSET_STEP + k) + g::rd32(rec + PR_OFFSET_POINT + k));
  g::charge(12);

  // The next cue, once the path frame has reached its frame.
  const s16 k = g::rds16(rec + PR_CUE);
  const u32 entry = g::rd32(rec + PR_SEGMENT_OBJECT) + cues + kCueSize * u32(s32(k));
  const s32 cue_frame = g::rds32(entry);
  g::charge(8);
  if (cue_frame > 0 && g::rds16(rec + PR_PATH_FRAME) >= cue_frame) {
    g::wr16(rec + PR_CUE, u16(k + 1));
    const u32 id = g::rd32(entry + 4);
    g::wr16(rec + PR_NEXT_TRACK, u16(id));
    g::charge(8);
    if (!gx::call4(kOpenById, base + 0x2B0, id & 0xFFFFu, 0xFFFFFFFFu, rec + PR_TRACK, rec + PR_TRACK_LEN)) return;
    g::pc(base + 0x2B8);
    for (u32 w = 0; w < 12; w += 4) g::wr32(rec + PR_START_POS + w, g::rd32(entry + 8 + w));
    g::charge(8);
  } else {
    gx::skips(8 + 6 + 8);  // the cue's track
  }

  // End mirror: segment and path both at their ends.
  g::pc(base + 0x2E0);
  const u32 st = g::rd32(rec + PR_STATE);
  const u32 ct = g::rd32(rec + PR_FLAGS);
  const bool at_end =
      (st & kStateEndBit) != 0 && g::rds16(rec + PR_PATH_FRAME) >= s32(g::rds16(rec + PR_PATH_COUNT)) - 1;
  g::wr32(rec + PR_FLAGS, at_end ? (ct | kAtEndBit) : (ct & ~kAtEndBit));
  g::charge(12);

  // The segment track, bent from the start point to the target pose.
  const u32 sp = fr.sp();
  g::wr32(sp + 16, rec + PR_TARGET_ANGLES);
  g::wr32(sp + 20, rec);
  g::wr32(sp + 24, rec + PR_ANGLES);
  g::charge(6);
  if (!gx::call4(kReaimedStartEnd, base + 0x33C, u32(s32(g::rds16(rec + PR_TRACK_POS))), rec + PR_TRACK,
                 rec + PR_START_POS, rec + PR_TARGET_POS))
    return;
  g::charge(3);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800A3110, 800A332C) { path_start(false, kPathScaleStartA, 0x800A3110u); }

GUEST_ROUTINE(800A3330, 800A36E4) { path_frame(false, kPathScaleFrameA, PATH_CUES_A, 0x800A3330u, 26); }

GUEST_ROUTINE(800A36E8, 800A3938) { path_start(true, kPathScaleStartB, 0x800A36E8u); }

GUEST_ROUTINE(800A393C, 800A3D20) { path_frame(true, kPathScaleFrameB, PATH_CUES_B, 0x800A393Cu, 32); }
