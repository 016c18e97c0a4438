// Per-frame handlers of attached part records: a part takes over the flags
// of its object and of the record it hangs on, copies that record's draw pose,
// draws its model with the builder its object's flags choose, and serves its
// one-shot request routine.
#include "guest/bouncing_pieces/bouncing_pieces.h"
#include "guest/object_pool/part_flags.h"
#include "guest/object_pool/part_routine.h"

using namespace bouncing_pieces;

namespace {

enum builders { ONE_BUILDER, FLAT_OR_DEFAULT, THREE_BUILDERS };

// The split between the steps is an estimate: the display state's test 4,
// the model's test 3, the alternative's tests 4 and its move 1; the builder
// tests 4 (and 3 for the third builder), each builder's call with its moves
// and, but for the last, the jump past the others 2. Only the ranges are
// given: the call sites and step addresses below are placed by these words,
// from the entry on, each kind's own.
struct part_layout {
  u32 alt_call, third_call, default_call, read, routine_call, close;
};
constexpr part_layout kLayouts[] = {{0, 0, 0x12C, 0x134, 0x158, 0x160},           // one builder
                                    {0x150, 0, 0x16C, 0x174, 0x198, 0x1A0},       // flat or default
                                    {0x150, 0x180, 0x19C, 0x1A4, 0x1C8, 0x1D0}};  // three builders
void part_handler(builders kind, u32 base, u32 frame_size) {
  const part_layout& at = kLayouts[kind];
  const bool alternatives = kind != ONE_BUILDER;
  constexpr int kAltCall = 3 + 2 + 2, kThirdCall = 3 + (5 + 2) + 2, kDefaultCall = 3 + 2;
  const int draw = 4 + (alternatives ? kAltCall : 0) + (kind == THREE_BUILDERS ? kThirdCall : 0) + kDefaultCall;
  const int alternative = alternatives ? 4 + 1 : 0;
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
        ok = gx::call_args(kModelPacketAlt, base + at.alt_call, 3, u32(m), p + PART_POS, p + PART_MATRIX);
        g::charge(2);  // the jump past the other builders
        gx::skips(draw - 4 - kAltCall);
      } else if (kind == THREE_BUILDERS && (g::charge(3), g::rd16(o + OBJ_TRACK_SELECT) & TRACKSEL_THIRD_BUILDER)) {
        ok = gx::call5(kModelPacketThird, base + at.third_call, u32(m), p + PART_POS, p + PART_MATRIX, 15, 1550);
        g::charge(2);  // the jump past the default builder
        gx::skips(kAltCall + kDefaultCall);
      } else {
        ok = gx::call_args(kModelPacket, base + at.default_call, 3, u32(m), p + PART_POS, p + PART_MATRIX);
        gx::skips(draw - 4 - kDefaultCall - (kind == THREE_BUILDERS ? 3 : 0));
      }
      if (!ok) return;
    }

    // The one-shot request.
    const object_pool::part_routine_flow served = object_pool::part_routine(p, {.read_pc = base + at.read,
                                                                                .test_charge = 4,
                                                                                .idle_charge = 0,
                                                                                .taken_charge = 5,
                                                                                .call_charge = 0,
                                                                                .call_pc = base + at.routine_call,
                                                                                .address_mask = ~0u,
                                                                                .v0_copies = false});
    if (served == object_pool::ROUTINE_UNWIND) return;
  } else {
    gx::skips(41 + (alternatives ? 4 : 0) + 3 + alternative + draw + (4 + 5 + 2));  // the part's steps
  }
  g::pc(base + at.close);
  g::charge(4);
  fr.pop();
  g::ret();
}

}  // namespace

// Draws model +100 with the plain builder.
GUEST_ROUTINE(80046FC4, 80047138) { part_handler(ONE_BUILDER, 0x80046FC4u, 24); }

// Follows the object's display state; the object's flag 0x200 chooses the
// flat builder.
GUEST_ROUTINE(8004713C, 800472F0) { part_handler(FLAT_OR_DEFAULT, 0x8004713Cu, 24); }

// As above, and the object's bank-word flag 0x1000 chooses the lit builder.
GUEST_ROUTINE(800472F4, 800474D8) { part_handler(THREE_BUILDERS, 0x800472F4u, 32); }
