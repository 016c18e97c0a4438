// Part records that follow key-framed tracks of their own at their object's
// frame: the object's call state resets them or reopens their tracks, the
// track gives a local offset and local angles composed with the pose of the
// record the part hangs on, and the part draws its model, serves its request
// routine and throws off a bouncing piece when asked. One entry cycles the
// part's model through a range.
#include <initializer_list>
#include <type_traits>

#include "guest/object_pool/part_routine.h"
#include "guest/part_tracks/part_tracks.h"
#include "guest/object_pool/part_flags.h"
#include "guest/pose_maths/pose_maths.h"

using namespace part_tracks;

namespace {

struct variant {
  u32 frame;    // frame size
  u32 scratch;  // frame offset of the track opener's frame-count halfword
  u32 k, factor, divisor;
};

// The steps of the part routines, in their order (only the ranges are given:
// the words are estimates, and the words of a range that no step names are
// shared out over them): the entry and the flags 30, the call state's test
// 3, the reset 30, the track's opening 14 (8 words, four moves and the jal
// pair), its evaluation 9 (3, four moves and the pair), the mirror's test 4
// and negations 10, the base pose 6, the offset placed on it 96 (32 for
// each axis), the local rotation and its product 160 (taken at the words of
// the anchored parts', 0x8004C4AC, 36 + 124), the model's test 3, the draw
// (three moves and the pair; with the builders first the two flag tests 3
// each and the other two builders' calls, the third's fifth argument stored
// first), the request routine 10 (its test 3, the taken branch 5 and the
// pair), the request bits read again 2, their test 2, the bit's clear 2 and
// the allocation's pair, the index's test 2, the piece's record, the frame's
// close 12 and the return pair. The calls stand where these words put them.
constexpr gx::step kHeadSteps[] = {
    {.name = "entry", .words = 30},         {.name = "state", .words = 3},        {.name = "reset", .words = 30},
    {.name = "open", .words = 8 + 4 + 2},   {.name = "eval", .words = 3 + 4 + 2}, {.name = "mirror_test", .words = 4},
    {.name = "mirror", .words = 10},        {.name = "base", .words = 6},         {.name = "place", .words = 3 * 32},
    {.name = "compose", .words = 36 + 124}, {.name = "model_test", .words = 3}};
constexpr gx::step kTailSteps[] = {{.name = "routine", .words = 3 + 5 + 2},
                                   {.name = "reread", .words = 2},
                                   {.name = "bits", .words = 2},
                                   {.name = "clear", .words = 2 + 2},
                                   {.name = "index", .words = 2},
                                   {.name = "piece", .part = bouncing_pieces::kPieceSteps},
                                   {.name = "leave", .words = 12},
                                   {.name = "return", .fixed = 2}};
constexpr int kPlaceAxis = 32;
constexpr gx::step kPlainSteps[] = {
    {.name = "head", .part = kHeadSteps}, {.name = "plain_call", .words = 3 + 2}, {.name = "tail", .part = kTailSteps}};
constexpr gx::step kBuildersSteps[] = {{.name = "head", .part = kHeadSteps},   {.name = "alt_test", .words = 3},
                                       {.name = "third_test", .words = 3},     {.name = "alt_call", .words = 3 + 2},
                                       {.name = "third_call", .words = 5 + 2}, {.name = "plain_call", .words = 3 + 2},
                                       {.name = "tail", .part = kTailSteps}};

// The draw of the model through the builder the variant has, or the one the
// object's flags choose (`Builders`: std::true_type or std::false_type);
// false while an unwind passes.
template <class Lay, class Builders>
bool draw_model(Lay lay, u32 p, u32 o, s32 model, Builders) {
  if constexpr (Builders::value) {
    lay.run("alt_test");
    if (g::rd16(o + OBJ_DRAW_FLAGS) & 0x200) {
      lay.skip("third_test");
      lay.skip("third_call", "plain_call");  // the other builders
      lay.lead("alt_call");
      return gx::call_args(bouncing_pieces::kModelPacketAlt, lay.site("alt_call", 3), 3, u32(model), p + PART_POS,
                           p + PART_MATRIX);
    }
    lay.run("third_test");
    if (g::rd16(o + OBJ_TRACK_SELECT) & TRACKSEL_THIRD_BUILDER) {
      lay.skip_all({"alt_call", "plain_call"});  // the other builders
      lay.lead("third_call");
      return gx::call5(bouncing_pieces::kModelPacketThird, lay.site("third_call", 5), u32(model), p + PART_POS,
                       p + PART_MATRIX, 15, 1550);
    }
    lay.skip("alt_call", "third_call");  // the other builders
  }
  lay.lead("plain_call");
  return gx::call_args(bouncing_pieces::kModelPacket, lay.site("plain_call", 3), 3, u32(model), p + PART_POS,
                       p + PART_MATRIX);
}

template <class Lay, class Builders>
void run_part(Lay lay, const variant& v, Builders builders) {
  const u32 p = g::r(g::A0);
  gx::frame fr(v.frame, int(v.frame) - 0x1C);
  const u32 sp = fr.sp();
  auto leave = [&] {
    lay.run("leave");
    fr.pop();
    g::ret();
  };
  u32 o, q;
  if (!object_pool::part_links(p, &o, &q)) {
    lay.skip("entry", "secondary_attach");  // hangs on nothing: every step
    return leave();
  }
  const u16 f = object_pool::merge_part_flags(
      p, o, q, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  lay.run("entry");
  if (f & 0x8000) {
    lay.skip("state", "secondary_attach");  // every step after the flags
    return leave();
  }

  // The object's call state: reset, reopen the track, or run it.
  const s16 state = g::rds16(o + OBJ_FRAME_STATE);
  lay.run("state");
  if (state == 0) {
    pose_maths::rest_pose(p, pose_maths::WORDS_DOWN, kRestMatrix);
    lay.run("reset");
    lay.skip("open", "secondary_attach");  // the track and every step after it
    return leave();
  }
  lay.skip("reset");
  if (state == 1) {
    const u32 number = u32(pose_maths::track_number(p, o));
    lay.lead("open", 8);
    if (!gx::call4(kTrackOpen, lay.site("open", 12), g::rd32(o + OBJ_TRACK_BANK), number, p + PART_TRACK_STATE,
                   sp + v.scratch))
      return;
  } else {
    lay.skip("open");
  }
  lay.lead("eval", 3);
  if (!gx::call4(kTrackEval, lay.site("eval", 7), u32(s32(g::rds16(o + OBJ_TRACK_FRAME))), p + PART_TRACK_STATE,
                 p + PART_OFFSET, p + PART_ANGLES))
    return;
  lay.run("mirror_test");
  lay.run_if(pose_maths::mirror_track(p, o), "mirror");

  // The pose of the record the part hangs on.
  const u32 base = q == o ? o + OBJ_WORLD_POS : q + PART_POS;
  const u32 m = q == o ? o + OBJ_WORLD_MATRIX : q + PART_MATRIX;
  lay.run("base");
  lay.lead("place");
  pose_maths::place_offset({.offset = p + PART_OFFSET,
                            .base = m,
                            .base_pos = base,
                            .scale = v.k,
                            .out = p + PART_POS,
                            .charge = kPlaceAxis,
                            .axis_pc = 0,
                            .axis_step = 0,
                            .counted_loop = false});

  // The local rotation from the sine table, times the base matrix.
  pose_maths::compose_rotation(p + PART_ANGLES, m, p + PART_MATRIX,
                               {.rotation = pose_maths::ROTATION_PLAIN,
                                .product = {.reads = pose_maths::BASE_READ_PER_ELEMENT, .element_loop = 0}});
  g::charge(lay.with("compose") + pose_maths::kRotationProductCycles + pose_maths::kCompositionProductCycles);

  // The model.
  const s32 model = g::rds16(p + PART_MODEL);
  lay.run("model_test");
  if (model >= 128) {
    if (!draw_model(lay, p, o, model, builders)) return;
  } else if constexpr (Builders::value) {
    lay.skip("alt_test", "plain_call");  // the draw
  } else {
    lay.skip("plain_call");  // the draw
  }

  // The request routine, then the thrown piece.
  const object_pool::part_routine_flow rf = object_pool::part_routine(p, {.read_pc = lay.at("routine"),
                                                                          .test_charge = 3 + lay.share("routine"),
                                                                          .idle_charge = 0,
                                                                          .taken_charge = 5,
                                                                          .call_charge = 0,
                                                                          .call_pc = lay.site("routine", 8),
                                                                          .address_mask = ~0u,
                                                                          .v0_copies = false});
  if (rf == object_pool::ROUTINE_UNWIND) return;
  if (rf == object_pool::ROUTINE_SERVED) {
    g::pc(lay.end("routine"));
    lay.run("reread");
  } else {
    lay.skip("reread");  // the request bits read again
  }
  const u16 bits = g::rd16(p + PART_REQUESTS);
  lay.run("bits");
  if (!(bits & 2)) {
    lay.skip("clear", "secondary_attach");  // the piece
    return leave();
  }
  g::wr16(p + PART_REQUESTS, bits & 0xFFFD);
  lay.lead("clear", 2);
  if (!g::call(bouncing_pieces::kAlloc, lay.site("clear", 2))) return;
  g::pc(lay.end("clear"));
  const s32 index = g::rs(g::V0);
  lay.run("index");
  if (!object_pool::in_pool(index)) {        // a full pool (or an answer outside it)
    lay.skip("fields", "secondary_attach");  // the piece's record
    return leave();
  }
  if (!bouncing_pieces::fill_piece(lay, index, p, o, q, v.factor, v.divisor)) return;
  leave();
}

constexpr variant kPlain{.frame = 120, .scratch = 0x58, .k = kScaleK, .factor = kFactor, .divisor = kDivisor};
constexpr variant kWithBuilders{.frame = 128, .scratch = 0x60, .k = kScaleK2, .factor = kFactor2, .divisor = kDivisor2};
constexpr gx::layout kPlainLayout = gx::lay_out({.first = 0x80047A20u, .last = 0x80048340u}, kPlainSteps);
constexpr gx::layout kBuildersLayout = gx::lay_out({.first = 0x800483D0u, .last = 0x80048D44u}, kBuildersSteps);

}  // namespace

// The part routine, drawn with the plain builder.
GUEST_ROUTINE(80047A20, 80048340) { run_part(gx::laid<kPlainLayout>(), kPlain, std::false_type()); }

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
GUEST_ROUTINE(800483D0, 80048D44) { run_part(gx::laid<kBuildersLayout>(), kWithBuilders, std::true_type()); }
