// Kind block that makes the new record a swaying billboard: life and blink
// times, drift velocity, growth factors and sway period from the emitter's
// parameter list, the sway across the current view direction, and the
// animation data of the list's kind (or a release for a kind out of range).
#include "guest/emitters/emitters.h"

namespace emitters {

// The words of its steps, an estimate: the record's fields with the kind's
// test (56), the kind's data word with the jump to the exit (6), the release
// that runs on into it (8).
constexpr int kBody = 56, kKept = 6, kReleased = 8;
static_assert(stretch_words(ST_BILLBOARD) == kBody + kKept + kReleased);

void billboard_setup() {
  const u32 s = g::r(g::S7);
  enter(ST_BILLBOARD);
  g::pc(kBillboard);
  const u32 p = g::rd32(s + EMITTED_PARAMS);
  auto P = [p](u32 n) { return g::rd32(p + 4u * n); };
  g::wr32(s + REC_HANDLER, kFacingObject);
  g::wr16(s + EMITTED_LIFE, u16(P(0)));
  g::wr16(s + EMITTED_BLINK, u16(P(1)));
  for (u32 i = 0; i < 3; ++i) g::wr32(s + EMITTED_VEL + 4 * i, P(2 + i));
  const u32 scale = g::rd32(s + SEQ_PARAM) << 8;
  g::wr32(s + SEQ_PARAM, scale);
  g::wr32(s + EMITTED_SCALE_H, scale);
  g::wr32(s + EMITTED_FACTOR_V, P(5));
  g::wr32(s + EMITTED_FACTOR_H, P(6));
  g::wr16(s + EMITTED_PERIOD, u16(P(7)));
  g::wr16(s + EMITTED_PHASE, 0);
  const s32 view = g::rds16(kViewAngleY);
  const s32 amp = s32(P(8));
  g::wr32(s + EMITTED_SWAY, u32(mul(amp, cosine(u32(view))) >> 14));
  g::wr32(s + EMITTED_SWAY + 4, u32(mul(amp, 0 - sine(u32(view))) >> 14));
  gx::host_multiplies(2);  // the amplitude by the cosine and the sine
  g::charge(kBody + 3 * 2);
  const s32 k = s32(P(9));
  if (valid_kind(k)) {
    g::wr32(s + SEQ_TABLE, g::rd32(kind_entry(k)));
    g::charge(kKept);
    gx::skips(kReleased);  // a kind of the table: the release left out
  } else {
    g::wr16(s + REC_FLAGS, u16(g::rd16(s + REC_FLAGS) | object_pool::RECF_RELEASE));
    g::wr32(s + REC_HANDLER, kEmptyHandler);
    g::charge(kReleased);
    gx::skips(kKept);  // no such kind: its data word left out
  }
  emitter_exit();
}

}  // namespace emitters
