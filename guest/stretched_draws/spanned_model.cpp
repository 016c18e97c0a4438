// A record's model spanned between three records found by id: a turn built
// from the first record's heading and a fixed axis, each record's position
// with a y that follows its z, the model drawn at their centroid and
// stretched toward the farthest; a stop bit of the game-state word retires
// such records.
#include "guest/stretched_draws/stretched_draws.h"
#include "guest/object_pool/part_flags.h"

using namespace stretched_draws;

namespace {

constexpr u32 kFrame = 48, kRaSlot = 40, kBuilt = 16;
constexpr u32 kAxisZ = 0x802C1CDCu;      // single a: third component of the axis
constexpr u32 kAxisY = 0x802C1CE0u;      // single b: second component of the axis
constexpr u32 kRowLength = 0x802C1CE4u;  // single c: length of the built third row
// Per point: its globals, and the slope and offset of its y over its z.
struct point_slot {
  u32 at, slope, offset;
};
constexpr point_slot kSlots[3] = {
    {kPoint1, 0x802C1CE8u, 0x802C1CECu},
    {kPoint2, 0x802C1CF0u, 0x802C1CF4u},
    {kPoint3, 0x802C1CF8u, 0x802C1CFCu},
};
constexpr s16 kRow1[3] = {0, 0x385A, 0x1E57};

// The words of the steps. The routine's code is known by its range alone, so
// the split is an estimate. The frame's opening and the record's load take
// 3, its closing the 2 words after the draw's call. The body's steps hold
// their share of the 194 words of the range no step names, in proportion to
// their words: the first run's test 4 and its marks 7, the flags 20, the
// stop 4, the release test 5, the id block's test 3, each answer's test 2,
// the turn's fixed row 5, its cross and length 26, the root 1, the length's
// test 3, the copy 17, the third row 14, row 0 31, each point 13, the
// model's test 3, the owner's flag 4, the draw's arguments 2.
constexpr int kFirstRunTest = 9, kFirstRun = 15, kFlags = 44, kStop = 9, kReleaseTest = 11, kIdsTest = 6;
constexpr int kAnswer = 4, kTurn = 11 + 56 + 2 + 6 + 37 + 30 + 67;
constexpr int kPoint = 29, kModelTest = 7, kOwnerTest = 9, kDrawArgs = 2, kDraw = kDrawArgs + 2 + 2;
constexpr int kOpen = 3, kClose = 2;

s32 q14_cross(s32 a, s32 b, s32 c, s32 d) {
  gx::host_multiplies(2);  // a MULT each: its 3 cycles beyond the instruction charged here
  g::charge(3 * 2);
  return s32(u32(a) * u32(b) - u32(c) * u32(d)) >> 14;
}

// The matrix at `m`: row 1 fixed, row 2 the first row of the found
// record's turn crossed with the axis, scaled to c; row 0 = row 1 x row 2.
void build_turn(u32 m, u32 found) {
  for (u32 k = 0; k < 3; ++k) g::wr16(m + 6 + 2 * k, u16(kRow1[k]));
  g::charge(11);
  const fs zero = fs::of_bits(0);
  const fs x = fs::cvt(g::rds16(found + object_pool::PART_MATRIX));
  const fs y = fs::cvt(g::rds16(found + object_pool::PART_MATRIX + 2));
  const fs z = fs::cvt(g::rds16(found + object_pool::PART_MATRIX + 4));
  const fs a = g::rdf(kAxisZ);
  const fs b = g::rdf(kAxisY);
  const fs ya = y * a;
  const fs zb = z * b;
  const fs px = ya - zb;
  const fs z0 = z * zero;
  const fs xa = x * a;
  const fs py = z0 - xa;
  const fs xb = x * b;
  const fs y0 = y * zero;
  const fs pz = xb - y0;
  const fs qx = px * px;
  const fs qy = py * py;
  const fs qxy = qx + qy;
  const fs qz = pz * pz;
  const fs q = qxy + qz;
  fs len = zero;
  g::charge(56);
  const bool rooted = !g::lt(q, zero);
  gx::step_if(rooted, 2);  // the root
  if (rooted) len = fs::sqrt(q);
  g::charge(6);
  if (g::le(len, zero)) {
    for (u32 k = 0; k < 9; ++k) g::wr16(m + 2 * k, g::rd16(found + object_pool::PART_MATRIX + 2 * k));
    g::charge(37);
    gx::skips(30 + 67);  // the third row and row 0
    return;
  }
  gx::skips(37);  // the copy
  const fs s = g::rdf(kRowLength) / len;
  g::wr16(m + 12, u16(fs::trunc(px * s)));
  g::wr16(m + 14, u16(fs::trunc(py * s)));
  g::wr16(m + 16, u16(fs::trunc(pz * s)));
  g::charge(30);
  const auto e = [&](u32 i) { return s32(g::rds16(m + 2 * i)); };
  g::wr16(m + 0, u16(q14_cross(e(4), e(8), e(7), e(5))));
  g::wr16(m + 2, u16(q14_cross(e(5), e(6), e(8), e(3))));
  g::wr16(m + 4, u16(q14_cross(e(3), e(7), e(6), e(4))));
  g::charge(67);
}

// A point from a found record: its x and z, and y = trunc(z * slope - offset).
void take_point(const point_slot& p, u32 found) {
  g::wr32(p.at, g::rd32(found + PART_POS));
  const fs zf = fs::cvt(g::rds32(found + PART_POS + 8));
  const fs zs = zf * g::rdf(p.slope);
  g::wr32(p.at + 4, u32(fs::trunc(zs - g::rdf(p.offset))));
  g::wr32(p.at + 8, g::rd32(found + PART_POS + 8));
  g::charge(kPoint);
}

}  // namespace

GUEST_ROUTINE(800F1D7C, 800F253C) {
  gx::frame fr(kFrame, kRaSlot);
  const u32 rec = g::r(g::A0);
  g::charge(kOpen);
  const int search_words = find_by_id_words() + kAnswer;  // and the answer's test
  // What follows the flags' tests, up to the return.
  const int after_third = kPoint + kModelTest + kOwnerTest + kDraw;
  const int after_second = kPoint + search_words + after_third;
  const int after_first = kTurn + kPoint + search_words + after_second;
  const int after_ids = search_words + after_first;
  const auto leave = [&] {
    fr.pop();
    g::charge(kClose);
    g::ret();
  };

  g::charge(kFirstRunTest);
  if (g::rds16(rec + STRETCHED_FIRST_RUN) == 0) {
    g::wr16(rec + STRETCHED_FIRST_RUN, 1);
    g::wr32(kPartCommandWord, g::rd32(kPartCommandWord) & ~kStopBit);
    g::charge(kFirstRun);
  } else {
    gx::skips(kFirstRun);  // the first run's marks
  }

  u32 owner, parent;
  if (!object_pool::part_links(rec, &owner, &parent)) {  // hangs on nothing: left alone
    gx::skips(kFlags + kStop + kReleaseTest + kIdsTest + after_ids);
    return leave();
  }
  object_pool::merge_part_flags(rec, owner, parent,
                                {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  g::charge(kFlags);
  if (g::rd32(kPartCommandWord) & kStopBit) {
    g::wr16(rec + object_pool::REC_FLAGS, u16(g::rd16(rec + object_pool::REC_FLAGS) | object_pool::RECF_RELEASE));
    g::charge(kStop);
  } else {
    gx::skips(kStop);  // the release mark's store
  }
  g::charge(kReleaseTest);
  if (g::rd16(rec + object_pool::REC_FLAGS) & object_pool::RECF_RELEASE) {
    gx::skips(kIdsTest + after_ids);  // the searches, the points and the draw
    return leave();
  }
  g::charge(kIdsTest);
  if (g::rd32(rec + STRETCHED_IDS) == 0) {
    gx::skips(after_ids);  // the searches, the points and the draw
    return leave();
  }

  const auto search = [&](u32 id_at) {
    const s32 i = find_by_id(g::rds16(g::rd32(rec + STRETCHED_IDS) + id_at), g::rds16(rec + object_pool::REC_INDEX));
    g::charge(kAnswer);
    return object_pool::pool_index(i);
  };
  const s32 i1 = search(IDB_FIRST);
  if (i1 < 0) {
    gx::skips(after_first);  // the turn, the points and the draw
    return leave();
  }
  build_turn(fr.sp() + kBuilt, object_pool::record(i1));
  take_point(kSlots[0], object_pool::record(i1));

  const s32 i2 = search(IDB_SECOND);
  if (i2 < 0) {
    gx::skips(after_second);  // the last two points and the draw
    return leave();
  }
  take_point(kSlots[1], object_pool::record(i2));
  const s32 i3 = search(IDB_THIRD);
  if (i3 < 0) {
    gx::skips(after_third);  // the last point and the draw
    return leave();
  }
  take_point(kSlots[2], object_pool::record(i3));

  const s32 model = g::rds16(rec + PART_MODEL);
  g::charge(kModelTest);
  if (model < 128) {
    gx::skips(kOwnerTest + kDraw);  // the owner's flag and the draw
    return leave();
  }
  g::charge(kOwnerTest);
  if (g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_NO_PART_DRAW) {
    gx::skips(kDraw);  // the draw
    return leave();
  }
  g::charge(kDrawArgs);
  if (!gx::call2(kSpanDraw, 0x800F2528u, fr.sp() + kBuilt, u32(model))) return;
  leave();
}
