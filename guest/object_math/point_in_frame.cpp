// A world point re-expressed in the frame of a pool object: the point minus
// the object's position, turned onto the object's axes by its orientation
// matrix and scaled. Only objects and parts of multi-part objects have a
// frame; for anything else the point stays as it is.
#include "guest/object_math/object_math.h"

namespace object_math {

void transpose(u32 m, u32 t) {
  for (u32 r = 0; r < 3; ++r)
    for (u32 c = 0; c < 3; ++c) g::wr16(t + 2 * (3 * c + r), g::rd16(m + 2 * (3 * r + c)));
  g::charge(27);
}

int frame_transform_words(int row_extra) { return 14 + 3 * (kFrameRowWords + row_extra); }

void frame_transform(u32 point, u32 origin, u32 transposed, u32 k_at, u32 difference, u32 out, int row_extra) {
  for (u32 k = 0; k < 3; ++k) g::wr32(difference + 4 * k, g::rd32(point + 4 * k) - g::rd32(origin + 4 * k));
  const g::fs k = g::rdf(k_at);
  g::charge(14);
  for (u32 j = 0; j < 3; ++j) {
    // Row j of the matrix is column j of its transpose.
    const g::fs t0 = g::fs::cvt(g::rds16(transposed + 2 * j)) * k;
    const g::fs t1 = g::fs::cvt(g::rds16(transposed + 2 * (3 + j))) * k;
    const g::fs t2 = g::fs::cvt(g::rds16(transposed + 2 * (6 + j))) * k;
    const g::fs t3 = g::fs::cvt(g::rds32(difference)) * t0;
    const g::fs t4 = t3 + g::fs::cvt(g::rds32(difference + 4)) * t1;
    const g::fs s = t4 + g::fs::cvt(g::rds32(difference + 8)) * t2;
    g::wr32(out + 4 * j, u32(g::fs::trunc(s)));
    g::charge(kFrameRowWords + row_extra);
  }
}

}  // namespace object_math

using namespace object_math;

// The point a0 in the frame of pool object a1 (negative: none) into the
// three words at a2, which may be the point itself.
GUEST_ROUTINE(8003413C, 800343D0) {
  g::frame fr(40);  // the transposed matrix at +0, the difference at +20
  const u32 point = g::r(g::A0), out = g::r(g::A2);
  const s32 ref = s16(g::r(g::A1));
  for (u32 k = 0; k < 3; ++k) g::wr32(out + 4 * k, g::rd32(point + 4 * k));
  g::charge(10);
  // The frame's words: the kind's test and choice, the transpose, the
  // transform; their places are laid out from these estimates, word after
  // word from the copy's 10 at the entry. Each row of this routine's
  // transform holds 8 words beyond the shared row's estimate, its
  // truncation's rounding-mode save and restore: with them the path that
  // runs every step runs the whole range.
  constexpr int kKindTest = 9, kTranspose = 27, kRowRounding = 8;
  const int frame_words = kTranspose + frame_transform_words(kRowRounding);
  if (!object_pool::in_pool(ref)) {  // a reference outside the pool names no record: no frame
    gx::skips(kKindTest + frame_words);
  } else {
    const record_frame f = frame_of(record(ref));
    g::charge(kKindTest);
    if (!f.has) gx::skips(frame_words);  // no frame: transpose and transform
    if (f.has) {
      g::r(g::A3, f.position);
      g::pc(0x80034188u);
      transpose(f.matrix, g::r(g::SP));
      frame_transform(point, f.position, g::r(g::SP), kFrameScale, g::r(g::SP) + 20, out, kRowRounding);
    }
  }
  g::pc(0x800343C4u);
  g::charge(2);
  fr.pop();
  g::ret();
}
