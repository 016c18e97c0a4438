// Per-frame handlers of attached part records: a part takes over the flags
// of its object and of the record it hangs on, copies that record's draw pose,
// draws its model with the builder its object's flags choose, and serves its
// one-shot request routine.
#include <array>

#include "guest/bouncing_pieces/bouncing_pieces.h"
#include "guest/object_pool/part_flags.h"
#include "guest/object_pool/part_routine.h"

using namespace bouncing_pieces;

namespace {

enum builders { ONE_BUILDER, FLAT_OR_DEFAULT, THREE_BUILDERS };

// The split between the steps is an estimate: the entry 24 (the links, the
// flags and the release test), the clears, the source's choice and the
// copies 41, the display state's test 4, the model's test 3, the
// alternative's tests 4 and its move 1; the builder tests 4 (and 3 for the
// third builder), each builder's call with its moves and, but for the last,
// the jump past the others 2; the request's test 4, its taken side 5 and
// its call's pair; the close 4 and the return's pair. Only the ranges are
// given: the call sites and step addresses are placed by these words, from
// the entry on, each kind's own (a kind without a step gives it no words).
constexpr std::array<gx::step, 12> part_steps(builders kind) {
  const int alt = kind != ONE_BUILDER ? 1 : 0, third = kind == THREE_BUILDERS ? 1 : 0;
  return {{
      {.name = "entry", .words = 24},
      {.name = "stores", .words = 6 + 4 + 31},
      {.name = "display_test", .words = 4 * alt},
      {.name = "model_test", .words = 3},
      {.name = "alternative", .words = (4 + 1) * alt},
      {.name = "builder_test", .words = 4},
      {.name = "alt_call", .words = (3 + 2 + 2) * alt},
      {.name = "third_call", .words = (3 + 5 + 2 + 2) * third},
      {.name = "default_call", .words = 3 + 2},
      {.name = "request", .words = 4 + 5 + 2},
      {.name = "close", .words = 4},
      {.name = "return_pair", .fixed = 2},
  }};
}
constexpr gx::layout kOneBuilder = gx::lay_out({.first = 0x80046FC4u, .last = 0x80047138u}, part_steps(ONE_BUILDER));
constexpr gx::layout kFlatOrDefault =
    gx::lay_out({.first = 0x8004713Cu, .last = 0x800472F0u}, part_steps(FLAT_OR_DEFAULT));
constexpr gx::layout kThreeBuilders =
    gx::lay_out({.first = 0x800472F4u, .last = 0x800474D8u}, part_steps(THREE_BUILDERS));
constexpr const gx::layout* kLayouts[] = {&kOneBuilder, &kFlatOrDefault, &kThreeBuilders};
static_assert(gx::same_steps(kOneBuilder, kThreeBuilders) && gx::same_steps(kFlatOrDefault, kThreeBuilders));
using part_layout = gx::laid_member<kOneBuilder>;
void part_handler(builders kind, u32 frame_size) {
  const part_layout lay{*kLayouts[kind]};
  const bool alternatives = kind != ONE_BUILDER;
  constexpr int kAltCall = 3 + 2 + 2, kDefaultCall = 3 + 2;
  const int draw = lay.steps("builder_test", "default_call");
  const int alternative = lay.with("alternative");
  const u32 p = g::r(g::A0);
  gx::frame fr(frame_size, int(frame_size) - 4);
  // A part that hangs on nothing is left alone, as a released part is.
  u32 o = 0, q = 0;
  const bool linked = object_pool::part_links(p, &o, &q);
  const u16 f = linked ? object_pool::merge_part_flags(
                             p, o, q, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS})
                       : u16(0x8000u);
  g::charge(24);
  if (!(f & 0x8000)) {
    for (u32 i = 0; i < 3; ++i) g::wr32(p + PART_OFFSET + 4 * i, 0);
    for (u32 i = 0; i < 3; ++i) g::wr16(p + PART_ANGLES + 2 * i, 0);
    const u32 pos = q == o ? o + OBJ_WORLD_POS : q + PART_POS;
    const u32 mat = q == o ? o + OBJ_WORLD_MATRIX : q + PART_MATRIX;
    for (u32 i = 0; i < 3; ++i) g::wr32(p + PART_POS + 4 * i, g::rd32(pos + 4 * i));
    for (u32 i = 0; i < 9; ++i) g::wr16(p + PART_MATRIX + 2 * i, g::rd16(mat + 2 * i));
    // The six clears (6), the source's choice (4), the three words and nine
    // halfwords copied with their addresses (31).
    g::charge(41);

    // The model: none while the display state is negative, the alternative
    // one while it is positive and the part has one.
    bool shown = true;
    s32 m = 0;
    if (alternatives) {
      g::charge(4);
      shown = g::rds16(o + OBJ_DRAW_SELECT) >= 0;
      if (!shown) gx::skips(3);  // the model's test
    }
    if (shown) {
      m = g::rds16(p + PART_MODEL);
      g::charge(3);
      shown = m >= 128;
    }
    if (!shown) gx::skips(alternative + draw);
    if (shown && alternatives) {
      g::charge(4);
      if (g::rds16(o + OBJ_DRAW_SELECT) > 0 && g::rds16(p + PART_MODEL_ALT) >= 128) {
        m = g::rds16(p + PART_MODEL_ALT);
        g::charge(1);
      } else {
        gx::skips(1);  // the alternative's move
      }
    }
    if (shown) {
      g::charge(4);
      bool ok;
      if (kind != ONE_BUILDER && (g::rd16(o + OBJ_DRAW_FLAGS) & 0x200)) {
        ok = gx::call_args(kModelPacketAlt, lay.site("alt_call", 3), 3, u32(m), p + PART_POS, p + PART_MATRIX);
        g::charge(2);  // the jump past the other builders
        gx::skips(draw - 4 - kAltCall);
      } else if (kind == THREE_BUILDERS && (g::charge(3), g::rd16(o + OBJ_TRACK_SELECT) & TRACKSEL_THIRD_BUILDER)) {
        ok = gx::call5(kModelPacketThird, lay.site("third_call", 3 + 5), u32(m), p + PART_POS, p + PART_MATRIX, 15,
                       1550);
        g::charge(2);  // the jump past the default builder
        gx::skips(kAltCall + kDefaultCall);
      } else {
        ok = gx::call_args(kModelPacket, lay.site("default_call", 3), 3, u32(m), p + PART_POS, p + PART_MATRIX);
        gx::skips(draw - 4 - kDefaultCall - (kind == THREE_BUILDERS ? 3 : 0));
      }
      if (!ok) return;
    }

    // The one-shot request.
    const object_pool::part_routine_flow served = object_pool::part_routine(p, {.read_pc = lay.at("request"),
                                                                                .test_charge = 4,
                                                                                .idle_charge = 0,
                                                                                .taken_charge = 5,
                                                                                .call_charge = 0,
                                                                                .call_pc = lay.site("request", 4 + 5),
                                                                                .address_mask = ~0u,
                                                                                .v0_copies = false});
    if (served == object_pool::ROUTINE_UNWIND) return;
  } else {
    lay.skip("stores", "request");  // the part's steps
  }
  g::pc(lay.at("close"));
  g::charge(4);
  fr.pop();
  g::ret();
}

}  // namespace

// Draws model +100 with the plain builder.
GUEST_ROUTINE(80046FC4, 80047138) { part_handler(ONE_BUILDER, 24); }

// Follows the object's display state; the object's flag 0x200 chooses the
// flat builder.
GUEST_ROUTINE(8004713C, 800472F0) { part_handler(FLAT_OR_DEFAULT, 24); }

// As above, and the object's bank-word flag 0x1000 chooses the lit builder.
GUEST_ROUTINE(800472F4, 800474D8) { part_handler(THREE_BUILDERS, 32); }
