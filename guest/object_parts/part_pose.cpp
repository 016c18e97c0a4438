// The pose steps that several part routines share: the part's local offset
// and angles placed on its base frame, giving its world position and world
// orientation.
#include "guest/object_parts/object_parts.h"

namespace object_parts {

void compose_position(u32 part, u32 m, u32 p, u32 scale) {
  const fs k = g::rdf(scale);
  for (u32 i = 0; i < 3; ++i) {
    const fs a = fs::cvt(g::rds16(m + 2 * i)) * k;
    const fs b = fs::cvt(g::rds16(m + 6 + 2 * i)) * k;
    const fs c = fs::cvt(g::rds16(m + 12 + 2 * i)) * k;
    fs t = fs::cvt(g::rds32(part + PART_OFFSET)) * a;
    const fs ty = fs::cvt(g::rds32(part + PART_OFFSET + 4)) * b;
    t = t + ty;
    const fs tz = fs::cvt(g::rds32(part + PART_OFFSET + 8)) * c;
    t = t + tz;
    t = t + fs::cvt(g::rds32(p + 4 * i));
    g::wr32(part + PART_POS + 4 * i, u32(fs::trunc(t)));
    g::charge(30);
  }
}

namespace {
inline u32 mul(s32 a, s32 b) { return u32(a) * u32(b); }
inline s32 sra14(u32 v) { return s32(v) >> 14; }
// One row of the world orientation: the coefficients against the base
// matrix's columns.
void row(u32 part, u32 m, u32 out, s32 k0, s32 k1, s32 k2) {
  for (u32 i = 0; i < 3; ++i) {
    const u32 sum = (mul(g::rds16(m + 2 * i), k0) + mul(g::rds16(m + 6 + 2 * i), k1)) + mul(g::rds16(m + 12 + 2 * i), k2);
    g::wr16(part + out + 2 * i, u16(u32(sra14(sum))));
    g::charge(16);
  }
}
}  // namespace

void compose_orientation(u32 part, u32 m, u32 out) {
  const u32 U = u32(s32(g::rds16(part + PART_ANGLES)));
  const u32 V = u32(s32(g::rds16(part + PART_ANGLES + 2)));
  const u32 W = u32(s32(g::rds16(part + PART_ANGLES + 4)));
  const s32 sU = sine(U), cU = cosine(U), sV = sine(V), cV = cosine(V), sW = sine(W), cW = cosine(W);
  g::charge(30);
  const s32 d1 = sra14(mul(sU, sV));
  const s32 c00 = sra14(mul(cV, cW) - mul(d1, sW));
  const s32 c01 = sra14(mul(d1, cW) + mul(cV, sW));
  const s32 c02 = sra14(0u - mul(cU, sV));
  g::charge(20);
  row(part, m, out, c00, c01, c02);
  const s32 c10 = sra14(0u - mul(cU, sW));
  const s32 c11 = sra14(mul(cU, cW));
  const s32 c12 = sU;
  g::charge(12);
  row(part, m, out + 6, c10, c11, c12);
  const s32 d2 = sra14(mul(sU, cV));
  const s32 c20 = sra14(mul(d2, sW) + mul(sV, cW));
  const s32 c21 = sra14(mul(sV, sW) - mul(d2, cW));
  const s32 c22 = sra14(mul(cU, cV));
  g::charge(24);
  row(part, m, out + 12, c20, c21, c22);
}

}  // namespace object_parts

namespace object_parts {

bool draw_part(u32 part, u32 root, u32 sp, u32 site) {
  const s32 m = g::rds16(part + PART_MODEL);
  g::charge(3);
  if (m < kFirstDrawnModel) return true;
  g::charge(4);
  if (g::rd16(root + OBJ_DRAW_FLAGS) & 0x200) return gx::call3(kModelPacketAlt, site, u32(m), part + PART_POS, part + PART_MATRIX);
  g::charge(4);
  if (g::rd16(root + OBJ_BUILDER_FLAGS) & 0x1000) {
    g::wr32(sp + 16, 0x060E);
    return gx::call4(kModelPacketThird, site, u32(m), part + PART_POS, part + PART_MATRIX, 0x000F);
  }
  return gx::call3(kModelPacket, site, u32(m), part + PART_POS, part + PART_MATRIX);
}

}  // namespace object_parts
