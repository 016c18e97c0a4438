// The ray test of one object of the object pool: its model, placement and
// hit-code table taken by the record's layout, the model ray test, and the
// hit's face tag turned into the object's surface code. Beside it the empty
// hit handler that part descriptors name when a part has none.
#include "guest/model_ray_tests/model_ray_tests.h"

using namespace model_ray_tests;

namespace {
// Where layouts 1 and 2 keep the fields of the ray test.
struct object_layout {
  u32 model, table, position, orientation;
};
constexpr object_layout kLayout1{object_record::OBJ_MODEL, object_record::OBJ_HIT_DATA, object_record::OBJ_WORLD_POS,
                                 object_record::OBJ_WORLD_MATRIX};
constexpr object_layout kLayout2{object_record::PART_MODEL, object_record::PART_HIT_DATA, object_record::PART_POS,
                                 object_record::PART_MATRIX};
constexpr u32 kResultBlock = 24;  // four words in the frame
}  // namespace

// a0 = ray origin, a1 = ray direction, a2 = object record, a3 = hit point;
// v0 = the surface code (bit 15 set) or 0. The words of the steps are
// estimates (only the range is given): the frame and the kind 2, each kind's
// test 3, the other kinds' answer 3 with its own return's pair, the layout's
// fields 6, the model test's call 8, its answer's test 2, the hit's copy and
// the table's first halfword 12, the table's two forms 6 and 3, the answer
// 3; those named come to 55 words of the 58. The model test's site puts
// the other 3 after the call: the hit's copy holds 2 of them and the
// listed form 1, their shares in proportion among the steps there.
GUEST_ROUTINE(8007FAB0, 8007FB94) {
  constexpr int kOther = 3 + 2, kFields = 6, kCall = 8, kListed = 6 + 1, kSum = 3, kCopy = 12 + 2,
                kHit = kCopy + kListed + kSum;
  const u32 origin = g::r(g::A0), dir = g::r(g::A1), rec = g::r(g::A2), hit = g::r(g::A3);
  gx::frame fr(48, 40);
  g::charge(4);  // the frame's words before the kind's load
  g::pc(0x8007FAC0u);
  const s16 kind = g::rds16(rec + object_pool::REC_KIND);
  g::charge(1);  // the kind's load
  if (kind == 1)
    gx::skips(3);  // the test of kind 2
  else
    g::charge(3);
  const object_layout* l = kind == 1 ? &kLayout1 : kind == 2 ? &kLayout2 : nullptr;
  if (!l) {
    // The ray test, its answer and the normal return's pair.
    gx::skips(kFields + kCall + 2 + kHit + 3 + 2);
    g::r(g::V0, 0);
    g::charge(3);
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(kOther);  // the other kinds' answer
  const u32 model = u32(s32(g::rds16(rec + l->model)));
  const u32 table = g::rd32(rec + l->table);
  const u32 block = fr.sp() + kResultBlock;
  g::charge(kFields);
  if (!gx::call6(kModelRayTest, 0x8007FB14u, model, rec + l->position, rec + l->orientation, origin, dir, block))
    return;
  g::pc(0x8007FB1Cu);
  const u32 code = g::r(g::V0);
  g::charge(2);
  u32 v0 = 0;
  if (code != 0) {
    const u32 tag = code & 0xFFFF7FFFu;
    for (u32 i = 0; i < 3; ++i) g::wr32(hit + 4 * i, g::rd32(block + 4 * i));
    const s32 h = g::rds16(table);
    g::charge(kCopy);
    if (h == -1) {
      v0 = u32(s32(g::rds16(table + 2 + 2 * (tag & 7)))) | 0x8000u;
      g::charge(kListed);
      gx::skips(kSum);  // the sum's form
    } else {
      v0 = (u32(h) + tag) | 0x8000u;
      g::charge(kSum);
      gx::skips(kListed);  // the listed form
    }
  } else {
    gx::skips(kHit);  // the hit
  }
  g::pc(0x8007FB84u);
  g::r(g::V0, v0);
  g::charge(3);
  fr.pop();
  g::ret();
}

// The hit handler of parts that have none: always a miss.
GUEST_ROUTINE(8007FB98, 8007FB9C) {
  g::pc(0x8007FB98u);
  g::r(g::V0, 0);                              // in the return's delay slot
  gx::exit_stretch(0x8007FB98u, 0x8007FB9Cu);  // the return and its delay slot
  g::ret();
}
