// Model-sequence handlers that count their sequence frame at the rate of
// their step period, draw the current step's model with the view matrix (or
// a fixed matrix times it) and are carried by a parent record while they
// have one.
#include <array>

#include "guest/drawn_records/drawn_records.h"

namespace drawn_records {
namespace {

// The split of each twin's range is an estimate (only the range is given):
// the frame (sp, ra, and for the twin with the fixed matrix s1 and s0), the
// record's reads and the first step's test 7 (8 with the record's move to
// s0), the waiting frame's count 4; the fixed matrix's product (its three
// moves and pair), the search's pass 10 and the release mark 4; the step's
// address 3, its timing 6 + 5, the parent's tests 3 + 13 + 6 + 6 + 16, the
// detach 3 and the carried position 32 + 31 + 31; the model 4 and the draw 6
// (its four moves and pair); the reloads 2 (4) and the return. The words the
// steps leave of the range (7, and 5 for the twin with the fixed matrix) are
// shared out over the twin's own steps by their words (the helpers' steps
// take none), so that a waiting frame charges only the shares of the steps
// it runs.
constexpr int kSearchPass = 10, kTiming = 6 + 5, kParent = 3 + 13 + 6 + 6 + 16, kCarry = 32 + 31 + 31;
constexpr std::array<gx::step, 15> sequence_steps(bool fixed) {
  return {{
      {.name = "frame", .fixed = fixed ? 4 : 2},  // sp, ra (s1, s0)
      {.name = "head", .words = fixed ? 8 : 7},
      {.name = "wait", .words = 4},
      {.name = "product", .fixed = fixed ? 3 + 2 : 0},
      {.name = "search", .fixed = kSearchPass},
      {.name = "mark", .words = 4},
      {.name = "step_address", .words = 3},
      {.name = "timing", .fixed = kTiming},
      {.name = "parent", .fixed = kParent},
      {.name = "detach", .words = 3},
      {.name = "carry", .fixed = kCarry},
      {.name = "model", .words = 4},
      {.name = "draw", .words = 6},
      {.name = "leave", .words = fixed ? 4 : 2},
      {.name = "return", .fixed = 2},
  }};
}
constexpr gx::layout kViewSequenceLayout =
    gx::lay_out({.first = 0x8008778Cu, .last = 0x80087AB4u}, sequence_steps(false));
constexpr gx::layout kFixedSequenceLayout =
    gx::lay_out({.first = 0x80087E34u, .last = 0x8008817Cu}, sequence_steps(true));
static_assert(gx::same_steps(kViewSequenceLayout, kFixedSequenceLayout));
using sequence_layout = gx::laid_member<kViewSequenceLayout>;

struct model_sequence {
  bool fixed;  // draws with the fixed matrix times the view matrix
  u32 scale;   // element scale of the carried position
  const gx::layout& layout;
};

void run_model_sequence(const model_sequence& ms) {
  const sequence_layout lay{ms.layout};
  gx::frame fr(ms.fixed ? 64 : 32, ms.fixed ? 56 : 24);
  const u32 rec = g::r(g::A0);
  if (ms.fixed) {
    fr.keep(g::S1, 52);
    fr.keep(g::S0, 48);
    g::r(g::S0, rec);
  } else {
    g::r(g::A3, rec);
  }
  lay.run("frame");
  const u32 sp = fr.sp();
  auto leave = [&] {
    g::pc(lay.at("leave"));
    if (ms.fixed) {
      fr.restore(g::S1, 52);
      fr.restore(g::S0, 48);
    }
    lay.run("leave");  // the return is charged with the call
    fr.pop();
    g::ret();
  };
  const s16 f = g::rds16(rec + SEQ_FRAME);
  const u32 seq = g::rd32(rec + SEQ_TABLE);
  lay.run("head");
  if (f < step_start(seq, 0)) {
    lay.run("wait");
    if (!paused()) g::wr16(rec + SEQ_FRAME, u16(f + 1));
    lay.skip("product", "draw");  // the product, the search, the step's steps and the draw
    return leave();
  }
  lay.skip("wait");  // the waiting frame's count
  if (ms.fixed && !gx::call3(kMatrixProduct, lay.site("product", 3), kViewMatrix, kFixedMatrix, sp + 16)) return;
  const s32 n = find_step(rec, seq, kSearchPass);
  if (n < 0) {
    mark_release(rec);
    lay.run("mark");
    gx::skips(kSearchPass - 3);        // the rest of the search's pass
    lay.skip("step_address", "draw");  // the step's steps and the draw
    return leave();
  }
  gx::skips(kSearchPass - 9);  // the search's branch back
  lay.skip("mark");            // the release mark
  g::r(ms.fixed ? g::S1 : g::A1, seq + 4u * u32(n));
  lay.run("step_address");
  if (paused()) {
    lay.skip("timing");  // the step timing
  } else {
    if (!(u16(g::rd16(rec + SEQ_COUNTDOWN) - 1) & 0x8000u)) gx::skips(5);  // the countdown's reload
    step_timing(rec);
  }
  parent_frame pf{};
  const parent_state ps = test_parent(rec, &pf);
  if (ps == PARENT_LOST) {
    g::wr16(rec + SEQ_PARENT, 0xFFFFu);
    lay.run("detach");
    lay.skip("carry");  // the carried position
  } else if (ps == PARENT_OK) {
    lay.skip("detach");
    carry_position(rec, pf.matrix, pf.position, g::rdf(ms.scale));
  } else {
    lay.skip("detach", "carry");  // the detach and the carried position
  }
  const s32 model = step_model(seq, n);
  lay.run("model");
  lay.lead("draw");
  if (!gx::call4(kModelPacketParam, lay.site("draw", 4), u32(model), rec + SEQ_POS, ms.fixed ? sp + 16 : kViewMatrix,
                 u32(s32(g::rds16(rec + (SEQ_PARAM + 2))))))
    return;
  leave();
}

}  // namespace
}  // namespace drawn_records

using namespace drawn_records;

// Model sequence drawn with the view matrix: a0 = record.
GUEST_ROUTINE(8008778C, 80087AB4) {
  run_model_sequence({.fixed = false, .scale = kViewSequenceScale, .layout = kViewSequenceLayout});
}

// Model sequence drawn with the fixed matrix times the view matrix.
GUEST_ROUTINE(80087E34, 8008817C) {
  run_model_sequence({.fixed = true, .scale = kFixedSequenceScale, .layout = kFixedSequenceLayout});
}
