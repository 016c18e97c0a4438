// Part records that follow key-framed tracks of their own at their object's
// frame: the object's call state resets them or reopens their tracks, the
// track gives a local offset and local angles composed with the pose of the
// record the part hangs on, and the part draws its model, serves its request
// routine and throws off a bouncing piece when asked. One entry cycles the
// part's model through a range.
#include <initializer_list>

#include "guest/object_pool/part_routine.h"
#include "guest/part_tracks/part_tracks.h"
#include "guest/object_pool/part_flags.h"
#include "guest/pose_maths/pose_maths.h"

using namespace part_tracks;

namespace {

// The shares of a variant's steps: the words of its range that no step
// names, held by the steps in proportion to their own (an estimate: only the
// ranges are given).
struct step_shares {
  int entry, reset, place_axis, compose, model_test, routine, leave;  // place_axis: each of the three axes' share
  bouncing_pieces::piece_shares piece;
};

struct variant {
  u32 base;     // the routine's first address
  u32 frame;    // frame size
  u32 scratch;  // frame offset of the track opener's frame-count halfword
  u32 k, factor, divisor;
  bool builders;  // the object's flags choose among three draw builders
  int range;      // the routine's words
  step_shares share;
};

// The words of the steps on the path that runs them (a call's jal pair
// among them), without their shares. The description gives only the ranges:
// the split between the steps is an estimate, laid in the steps' order, the
// local rotation and its product taken at the words of the anchored parts'
// (0x8004C4AC, 36 + 124); the calls stand where these words put them.
constexpr int kEntry = 30, kState = 3, kReset = 30, kOpen = 8 + 4 + 2, kEval = 3 + 4 + 2, kMirrorTest = 4, kMirror = 10,
              kBase = 6, kPlaceAxis = 32, kPlace = 3 * kPlaceAxis, kCompose = 36 + 124, kModelTest = 3;
// The builders' choice: the two flag tests (3 each), the calls (their moves
// and jal pairs; the third's fifth argument stored first).
constexpr int kTests = 3 + 3, kAltCall = 3 + 2, kThirdCall = 5 + 2, kPlainCall = 3 + 2;
constexpr int kRoutineTest = 3, kRoutineTaken = 5, kRoutine = kRoutineTest + kRoutineTaken + 2, kReread = 2, kBits = 2,
              kClear = 2 + 2, kIndex = 2, kFill = 164, kLeave = 12;
// The piece's fields 22 and floor 22 before its launch's first 12 and call.
constexpr int kPieceToCos = 22 + 22 + 12, kCosToSin = 2 + 12;
constexpr int draw_words(bool builders) { return builders ? kTests + kAltCall + kThirdCall + kPlainCall : kPlainCall; }
constexpr int fill_words(const bouncing_pieces::piece_shares& s) {
  return kFill + s.fields + s.floor + s.cos + s.sin + s.spin + s.parents + 2 * (s.rule_test + s.attach);
}
constexpr int steps_words(const variant& v) {
  const step_shares& k = v.share;
  return kEntry + k.entry + kState + kReset + k.reset + kOpen + kEval + kMirrorTest + kMirror + kBase + kPlace +
         3 * k.place_axis + kCompose + k.compose + kModelTest + k.model_test + draw_words(v.builders) + kRoutine +
         k.routine + kReread + kBits + kClear + kIndex + fill_words(k.piece) + kLeave + k.leave + 2;
}

void run_part(const variant& v) {
  const step_shares& k = v.share;
  const int piece = kClear + kIndex + fill_words(k.piece);
  const int requests = kRoutine + k.routine + kReread + kBits + piece;
  const int drawn = kModelTest + k.model_test + draw_words(v.builders);
  const int run =
      kEval + kMirrorTest + kMirror + kBase + kPlace + 3 * k.place_axis + kCompose + k.compose + drawn + requests;
  // The calls' words from the routine's start, in the steps' order.
  const auto at = [&v](int w) { return v.base + 4u * u32(w); };
  const int open_w = kEntry + k.entry + kState + kReset + k.reset + kOpen - 2;
  const int eval_w = open_w + 2 + kEval - 2;
  const int model_w = eval_w + 2 + kMirrorTest + kMirror + kBase + kPlace + 3 * k.place_axis + kCompose + k.compose +
                      kModelTest + k.model_test;
  const int routine_w = model_w + draw_words(v.builders);
  const int call_w = routine_w + kRoutineTest + k.routine + kRoutineTaken;
  const int alloc_w = call_w + 2 + kReread + kBits + kClear - 2;
  const int cos_w = alloc_w + 2 + kIndex + kPieceToCos + k.piece.fields + k.piece.floor + k.piece.cos;
  const int sin_w = cos_w + kCosToSin + k.piece.sin;
  const u32 p = g::r(g::A0);
  gx::frame fr(v.frame, int(v.frame) - 0x1C);
  const u32 sp = fr.sp();
  auto leave = [&] {
    g::charge(kLeave + k.leave);
    fr.pop();
    g::ret();
  };
  u32 o, q;
  if (!object_pool::part_links(p, &o, &q)) {
    gx::skips(kEntry + k.entry + kState + kReset + k.reset + kOpen + run);  // hangs on nothing: every step
    return leave();
  }
  const u16 f = object_pool::merge_part_flags(
      p, o, q, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  g::charge(kEntry + k.entry);
  if (f & 0x8000) {
    gx::skips(kState + kReset + k.reset + kOpen + run);  // every step after the flags
    return leave();
  }

  // The object's call state: reset, reopen the track, or run it.
  const s16 state = g::rds16(o + OBJ_FRAME_STATE);
  g::charge(kState);
  if (state == 0) {
    pose_maths::rest_pose(p, pose_maths::WORDS_DOWN, kRestMatrix);
    g::charge(kReset + k.reset);
    gx::skips(kOpen + run);  // the track and every step after it
    return leave();
  }
  gx::skips(kReset + k.reset);  // the reset
  if (state == 1) {
    const u32 number = u32(pose_maths::track_number(p, o));
    g::charge(kOpen - 6);
    if (!gx::call4(kTrackOpen, at(open_w), g::rd32(o + OBJ_TRACK_BANK), number, p + PART_TRACK_STATE, sp + v.scratch))
      return;
  } else {
    gx::skips(kOpen);  // the track's opening
  }
  g::charge(kEval - 6);
  if (!gx::call4(kTrackEval, at(eval_w), u32(s32(g::rds16(o + OBJ_TRACK_FRAME))), p + PART_TRACK_STATE, p + PART_OFFSET,
                 p + PART_ANGLES))
    return;
  g::charge(kMirrorTest);
  if (pose_maths::mirror_track(p, o))
    g::charge(kMirror);
  else
    gx::skips(kMirror);  // the mirror's negations

  // The pose of the record the part hangs on.
  const u32 base = q == o ? o + OBJ_WORLD_POS : q + PART_POS;
  const u32 m = q == o ? o + OBJ_WORLD_MATRIX : q + PART_MATRIX;
  g::charge(kBase);
  pose_maths::place_offset({.offset = p + PART_OFFSET,
                            .base = m,
                            .base_pos = base,
                            .scale = v.k,
                            .out = p + PART_POS,
                            .charge = kPlaceAxis + k.place_axis,
                            .axis_pc = 0,
                            .axis_step = 0,
                            .counted_loop = false});

  // The local rotation from the sine table, times the base matrix.
  pose_maths::compose_rotation(p + PART_ANGLES, m, p + PART_MATRIX,
                               {.rotation = pose_maths::ROTATION_PLAIN,
                                .product = {.reads = pose_maths::BASE_READ_PER_ELEMENT, .element_loop = 0}});
  g::charge(kCompose + k.compose + pose_maths::kRotationProductCycles + pose_maths::kCompositionProductCycles);

  // The model.
  const s32 model = g::rds16(p + PART_MODEL);
  g::charge(kModelTest + k.model_test);
  if (model >= 128) {
    bool ok;
    if (v.builders && (g::rd16(o + OBJ_DRAW_FLAGS) & 0x200)) {
      g::charge(3);
      gx::skips(kTests - 3 + kThirdCall + kPlainCall);  // the second test, the other builders
      ok = gx::call_args(bouncing_pieces::kModelPacketAlt, at(model_w + kTests + kAltCall - 2), 3, u32(model),
                         p + PART_POS, p + PART_MATRIX);
    } else if (v.builders && (g::rd16(o + OBJ_TRACK_SELECT) & TRACKSEL_THIRD_BUILDER)) {
      g::charge(kTests);
      gx::skips(kAltCall + kPlainCall);  // the other builders
      ok = gx::call5(bouncing_pieces::kModelPacketThird, at(model_w + kTests + kAltCall + kThirdCall - 2), u32(model),
                     p + PART_POS, p + PART_MATRIX, 15, 1550);
    } else {
      if (v.builders) {
        g::charge(kTests);
        gx::skips(kAltCall + kThirdCall);  // the other builders
      }
      ok =
          gx::call_args(bouncing_pieces::kModelPacket, at(routine_w - 2), 3, u32(model), p + PART_POS, p + PART_MATRIX);
    }
    if (!ok) return;
  } else {
    gx::skips(draw_words(v.builders));  // the draw
  }

  // The request routine, then the thrown piece.
  const object_pool::part_routine_flow rf = object_pool::part_routine(p, {.read_pc = at(routine_w),
                                                                          .test_charge = kRoutineTest + k.routine,
                                                                          .idle_charge = 0,
                                                                          .taken_charge = kRoutineTaken,
                                                                          .call_charge = 0,
                                                                          .call_pc = at(call_w),
                                                                          .address_mask = ~0u,
                                                                          .v0_copies = false});
  if (rf == object_pool::ROUTINE_UNWIND) return;
  if (rf == object_pool::ROUTINE_SERVED) {
    g::pc(at(call_w + 2));
    g::charge(kReread);
  } else {
    gx::skips(kReread);  // the request bits read again
  }
  const u16 bits = g::rd16(p + PART_REQUESTS);
  g::charge(kBits);
  if (!(bits & 2)) {
    gx::skips(piece);  // the piece
    return leave();
  }
  g::wr16(p + PART_REQUESTS, bits & 0xFFFD);
  g::charge(kClear - 2);
  if (!g::call(bouncing_pieces::kAlloc, at(alloc_w))) return;
  g::pc(at(alloc_w + 2));
  const s32 index = g::rs(g::V0);
  g::charge(kIndex);
  if (!object_pool::in_pool(index)) {  // a full pool (or an answer outside it)
    gx::skips(fill_words(k.piece));    // the piece's record
    return leave();
  }
  if (!bouncing_pieces::fill_piece(index, p, o, q, v.factor, v.divisor, at(cos_w), at(sin_w), k.piece)) return;
  leave();
}

// The variants' shares: 17 words of the plain one's 585, 20 of the other's
// 606.
constexpr step_shares kPlainShares{
    .entry = 1,
    .reset = 1,
    .place_axis = 1,
    .compose = 5,
    .model_test = 0,
    .routine = 1,
    .leave = 1,
    .piece = {.fields = 1, .floor = 1, .cos = 0, .sin = 0, .spin = 1, .parents = 0, .rule_test = 1, .attach = 0}};
constexpr step_shares kBuildersShares{
    .entry = 1,
    .reset = 1,
    .place_axis = 1,
    .compose = 6,
    .model_test = 1,
    .routine = 1,
    .leave = 1,
    .piece = {.fields = 1, .floor = 1, .cos = 0, .sin = 0, .spin = 1, .parents = 1, .rule_test = 1, .attach = 0}};
constexpr variant kPlain{0x80047A20u, 120, 0x58, kScaleK, kFactor, kDivisor, false, 585, kPlainShares};
constexpr variant kWithBuilders{0x800483D0u, 128, 0x60, kScaleK2, kFactor2, kDivisor2, true, 606, kBuildersShares};
static_assert(steps_words(kPlain) == kPlain.range && steps_words(kWithBuilders) == kWithBuilders.range);

}  // namespace

// The part routine, drawn with the plain builder.
GUEST_ROUTINE(80047A20, 80048340) { run_part(kPlain); }

// Runs the part routine, then steps the model number from the first model
// of the cycle up to the last and round again while the game is not paused.
GUEST_ROUTINE(80048344, 800483CC) {
  // 35 words; the split between the steps is an estimate (only the range is
  // given): the frame and the capture's test 7, the capture 2, the call's
  // move 1, the cycle's compare 5, the pause test 4, the step and its test
  // 6, the wrap 2, the frame's end 4; the places laid out from these, word
  // after word.
  const u32 p = g::r(g::A0);
  gx::frame fr(24, 0x14);
  g::charge(7);
  if (g::rds16(p + PART_TRACK_FIRST_MODEL) == 0) {
    g::wr16(p + PART_TRACK_FIRST_MODEL, g::rd16(p + PART_MODEL));
    g::charge(2);
  } else {
    gx::skips(2);  // the capture
  }
  g::charge(1);
  if (!g::call(kPartRoutine, 0x8004836Cu)) return;
  g::pc(0x80048374u);
  g::charge(5);
  bool step = false;
  if (g::rds16(p + PART_TRACK_FIRST_MODEL) < g::rds16(p + PART_MODEL_ALT)) {
    g::charge(4);
    step = g::rds16(kPause) == 0;
    if (!step) gx::skips(6 + 2);  // the step and the wrap
  } else {
    gx::skips(4 + 6 + 2);  // the pause test, the step and the wrap
  }
  if (step) {
    g::wr16(p + PART_MODEL, u16(g::rd16(p + PART_MODEL) + 1));
    g::charge(6);
    if (g::rds16(p + PART_MODEL_ALT) < g::rds16(p + PART_MODEL)) {
      g::wr16(p + PART_MODEL, g::rd16(p + PART_TRACK_FIRST_MODEL));
      g::charge(2);
    } else {
      gx::skips(2);  // the wrap
    }
  }
  g::pc(0x800483B8u);
  g::charge(4);
  fr.pop();
  g::ret();
}

// The part routine with the draw builder chosen by the object's flags.
GUEST_ROUTINE(800483D0, 80048D44) { run_part(kWithBuilders); }
