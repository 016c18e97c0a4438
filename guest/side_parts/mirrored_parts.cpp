// Two parts pinned on either side of the record they hang on, with no turn
// of their own: the offset and the identity matrix are rewritten every frame
// before the part step places and draws them.
#include "guest/side_parts/side_parts.h"

using namespace side_parts;

namespace {

void pin_side_part(u32 start, s32 x) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  g::wr32(rec + PART_OFFSET, u32(x));
  g::wr32(rec + PART_OFFSET + 4, u32(kSideY));
  g::wr32(rec + PART_OFFSET + 8, 0);
  g::wr16(rec + PART_ANGLES, 0);
  g::wr16(rec + PART_ANGLES + 2, 0);
  g::wr16(rec + PART_ANGLES + 4, 0);
  g::charge(10);
  const u32 ax = u32(s32(g::rds16(rec + PART_ANGLES)));
  const u32 ay = u32(s32(g::rds16(rec + PART_ANGLES + 2)));
  if (!gx::call4(kRotYXZ, start + 0x38, ax, ay, 0, rec + PART_LOCAL_MATRIX)) return;
  if (!gx::call1(kPlacePart, start + 0x44, g::r(g::S0))) return;
  fr.restore(g::S0, 16);
  g::charge(3);  // 24 instructions, the calls and the return included
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800F8838, 800F8894) { pin_side_part(0x800F8838u, kSideX); }
GUEST_ROUTINE(800F8898, 800F88F4) { pin_side_part(0x800F8898u, -kSideX); }
