// Part points of a model's parts, and the effect records that marking a part
// leaves there: the list walk, the point between the part's three corners,
// the record's fields and its position in the world.
#include "guest/marked_parts/marked_parts.h"

namespace marked_parts {

u32 find_part_point(u32 list, u32 part) {
  // A pass: the key's read and end test (3 words), then the part's test,
  // whose branch back takes the step to the next entry in its delay slot.
  for (u32 at = list;; at += kPointEntrySize) {
    const u32 key = g::rd8(at);
    if (key == 0xFFu) {
      gx::skips(2);  // the part's test
      gx::pass_end(false, 3, 5);
      return 0;
    }
    gx::pass_end(key != part, 5, 5);
    if (key == part) return at;
  }
}

bool unpack_point(u32 entry, u32 a, u32 b, u32 c, u32 site, s32 p[3]) {
  // Three words a call: the second argument's move in the delay slot.
  if (!gx::call2_in_slot(kUnpackVector, site, entry + 1, a)) return false;
  if (!gx::call2_in_slot(kUnpackVector, site + 12, entry + 10, b)) return false;
  if (!gx::call2_in_slot(kUnpackVector, site + 24, entry + 19, c)) return false;
  for (u32 j = 0; j < 3; ++j) {
    const s32 sum = s32(g::rd32(b + 4 * j) + g::rd32(c + 4 * j));
    const s32 half = s32(u32(sum) + (u32(sum) >> 31)) >> 1;
    p[j] = s32(g::rd32(a + 4 * j) + u32(half));
  }
  g::charge(30);
  return true;
}

void init_effect(u32 rec, u32 index, u16 parent, const s32 p[3], u32 matrix) {
  g::wr16(rec + object_pool::REC_INDEX, u16(index));
  g::wr16(rec + object_pool::REC_FLAGS, 0x4000);
  g::wr16(rec + object_pool::REC_KIND, kEffectKind);
  g::wr16(rec + 20, 0);
  g::wr16(rec + 18, 0);
  g::wr16(rec + 16, 0);
  g::wr16(rec + 14, 0);
  g::wr32(rec + object_pool::REC_HANDLER, kFollower);
  g::wr16(rec + SEQ_PARENT, parent);
  g::wr16(rec + SEQ_FRAME, 0);
  g::wr32(rec + SEQ_TABLE, kEffectParams);
  for (u32 j = 0; j < 3; ++j) g::wr32(rec + SEQ_OFFSET + 4 * j, u32(p[j]));
  for (u32 e = 0; e < 9; ++e) g::wr16(rec + SEQ_LOCAL_MATRIX + 2 * e, g::rd16(matrix + 2 * e));
  for (u32 e = 0; e < 9; ++e) g::wr16(rec + SEQ_MATRIX + 2 * e, g::rd16(matrix + 2 * e));
  g::charge(52);
}

s32 place_axis(const s32 p[3], u32 matrix, fs k, u32 pos, u32 j) {
  const fs c0 = fs::cvt(g::rds16(matrix + 2 * j)) * k;
  const fs c1 = fs::cvt(g::rds16(matrix + 6 + 2 * j)) * k;
  const fs c2 = fs::cvt(g::rds16(matrix + 12 + 2 * j)) * k;
  fs t = fs::cvt(p[0]) * c0;
  t = t + fs::cvt(p[1]) * c1;
  t = t + fs::cvt(p[2]) * c2;
  t = t + fs::cvt(g::rds32(pos + 4 * j));
  g::charge(22);
  return fs::trunc(t);
}

}  // namespace marked_parts
