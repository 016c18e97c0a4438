// First frame of a screen element: its display count, its world position
// turned into an offset in its parent's own axes (so that it keeps its place
// on a moving, turning parent), then its per-frame handler, run at once.
#include "guest/record_setters/record_setters.h"

using namespace record_setters;

namespace {
constexpr s16 kDisplayFrames = 30;
constexpr s32 kOne = 0x4000;  // Q14 1.0
}  // namespace

// a0 = the record.
// The split between the steps is an estimate: the frame and the count 4, the
// parent's index and its test 3, its kind's read and tests 8, the kind 1
// choice 2 with its jump 2, the kind 2 choice 2; without a parent the
// detach and the identity 12, with one the matrix's and position's reads 24;
// the differences 10, each row 24, the handler's store 3, the call and its
// argument 3, the close 2. Those come to 149 words of the range's 183, and
// the estimates below hold the other 34 in proportion to their own (about a
// quarter more each; the kind 2 choice, the call's words and the close
// none). Only the range is given: the step addresses are placed by these
// words, from the entry on.
GUEST_ROUTINE(80089FB0, 8008A288) {
  constexpr int kKinds = 8 + 2, kChoice1 = 2 + 2 + 1, kChoice2 = 2, kDetach = 12 + 3, kParentReads = 24 + 5;
  constexpr int kRow = 24 + 6;
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A0);
  g::wr16(rec + SEQ_FRAME, u16(kDisplayFrames));
  g::charge(4 + 1);

  // The parent's matrix and position; without a usable parent the identity
  // at the origin, and the record has no parent from now on.
  s32 m[9] = {kOne, 0, 0, 0, kOne, 0, 0, 0, kOne};
  s32 origin[3] = {0, 0, 0};
  const s32 p = g::rds16(rec + SEQ_PARENT);
  g::charge(3 + 1);
  u32 pos = 0, mat = 0;
  if (object_pool::in_pool(p)) {  // an index outside the pool is no parent
    const u32 parent = record(p);
    const s32 kind = g::rds16(parent + REC_KIND);
    g::charge(kKinds);
    if (kind == kKindObject) {
      pos = parent + OBJ_WORLD_POS;
      mat = parent + OBJ_WORLD_MATRIX;
      g::charge(kChoice1);
      gx::skips(kChoice2);  // the kind 2 choice
    } else if (kind == kKindPart) {
      pos = parent + PART_POS;
      mat = parent + PART_MATRIX;
      g::charge(kChoice2);
      gx::skips(kChoice1);  // the kind 1 choice
    } else {
      gx::skips(kChoice1 + kChoice2);  // both choices
    }
  } else {
    gx::skips(kKinds + kChoice1 + kChoice2);  // the kind's tests and choices
  }
  g::pc(0x8008A018u);
  if (mat == 0) {
    g::wr16(rec + SEQ_PARENT, 0xFFFFu);
    g::charge(kDetach);
    gx::skips(kParentReads);  // the parent's reads
  } else {
    for (u32 i = 0; i < 9; ++i) m[i] = g::rds16(mat + 2 * i);
    for (u32 j = 0; j < 3; ++j) origin[j] = g::rds32(pos + 4 * j);
    g::charge(kParentReads);
    gx::skips(kDetach);  // the detach and the identity
  }

  // The difference as a column vector, carried by the matrix.
  g::pc(0x8008A0C8u);
  s32 d[3];
  for (u32 j = 0; j < 3; ++j) d[j] = s32(g::rd32(rec + SEQ_POS + 4 * j) - u32(origin[j]));
  const fs s = g::rdf(kOffsetScale);
  g::charge(10 + 2);
  for (u32 i = 0; i < 3; ++i) {
    const fs a = fs::cvt(m[3 * i]) * s;
    const fs b = fs::cvt(m[3 * i + 1]) * s;
    const fs c = fs::cvt(m[3 * i + 2]) * s;
    const fs t0 = fs::cvt(d[0]) * a;
    const fs t1 = t0 + fs::cvt(d[1]) * b;
    const fs v = t1 + fs::cvt(d[2]) * c;
    g::wr32(rec + SEQ_OFFSET + 4 * i, u32(fs::trunc(v)));
    g::charge(kRow);
  }

  g::pc(0x8008A260u);
  g::wr32(rec + REC_HANDLER, kFollowMarker);
  g::charge(3 + 1);
  if (!gx::call1(kFollowMarker, 0x8008A274u, rec)) return;
  g::pc(0x8008A27Cu);
  g::charge(2);
  fr.pop();
  g::ret();
}
