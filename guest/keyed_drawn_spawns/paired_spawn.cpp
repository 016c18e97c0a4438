// The paired burst of a multi-part owner: two key-list drawn records at one
// point given in the owner's frame, sharing position and the rotation of the
// owner's angles; they differ only in key list and draw parameter.
#include "guest/keyed_drawn_spawns/keyed_drawn_spawns.h"

using namespace keyed_drawn_spawns;

// a0 = owner record, a1 = local x, a2 = local z.
// 199 words: the split between the steps is an estimate (only the range is
// given): the frame, the arguments and the scale (10), the world point (30
// an axis, 10 of them the range's words beyond the other steps), each
// record (46: the allocation 12 with its pair, the set-up 22, the position
// 6, the matrix's moves and pair 6), the frame's release (5) and the
// return's pair.
GUEST_ROUTINE(800DF370, 800DF688) {
  using g::fs;
  constexpr int kRecord = 12 + 22 + 6 + 6, kAfterAlloc = kRecord - 4 - 8;
  gx::frame fr(40, 32);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 28);
  const u32 owner = g::r(g::A0);
  const fs lx = fs::cvt(g::rs(g::A1));
  const fs lz = fs::cvt(g::rs(g::A2));
  const fs zero = fs::cvt(0);
  const fs k = g::rdf(kMatrixScale);
  g::r(g::S0, owner);
  g::charge(10);
  // The local point (x, 0, z) as a row vector times the owner's matrix, plus
  // the owner's position, left to right: 30 words an axis from 0x800DF398
  // (the split is an estimate, and so are the places it lays out; each
  // record after them takes 46 words).
  s32 w[3];
  for (u32 j = 0; j < 3; ++j) {
    g::pc(0x800DF398u + 0x78u * j);
    const fs e0 = fs::cvt(g::rds16(owner + OBJ_WORLD_MATRIX + 2 * j)) * k;
    const fs t0 = lx * e0;
    const fs e1 = fs::cvt(g::rds16(owner + OBJ_WORLD_MATRIX + 2 * (3 + j))) * k;
    const fs t1 = zero * e1;
    fs sum = t0 + t1;
    const fs e2 = fs::cvt(g::rds16(owner + OBJ_WORLD_MATRIX + 2 * (6 + j))) * k;
    const fs t2 = lz * e2;
    sum = sum + t2;
    sum = sum + fs::cvt(g::rds32(owner + OBJ_WORLD_POS + 4 * j));
    w[j] = fs::trunc(sum);
    g::charge(30);
  }
  struct member {
    u32 key_list_word, param, alloc_site, matrix_site;
  };
  static constexpr member kMembers[2] = {{kKeyListWordA, 0x1AE1, 0x800DF500u, 0x800DF5B0u},
                                         {kKeyListWordB, 0x1333, 0x800DF5B8u, 0x800DF668u}};
  for (const member& m : kMembers) {
    s32 index;
    u32 rec;
    g::pc(m.alloc_site);
    if (!allocate(m.alloc_site, &index, &rec)) return;
    if (rec == 0) {  // pool exhausted: what was made stays
      // The rest of this record and the second record when this is the first.
      gx::skips(kAfterAlloc + (&m == &kMembers[0] ? kRecord : 0));
      break;
    }
    g::r(g::S1, rec);
    init_drawn(rec, index, kSequenceDrawParam, m.key_list_word, m.param);
    for (u32 j = 0; j < 3; ++j) g::wr32(rec + SEQ_POS + 4 * j, u32(w[j]));
    g::charge(6);
    if (!gx::call4(prog::kRotYXZ, m.matrix_site, u32(s32(g::rds16(owner + OBJ_WORLD_ANGLES))),
                   u32(s32(g::rds16(owner + OBJ_WORLD_ANGLES + 2))), u32(s32(g::rds16(owner + OBJ_WORLD_ANGLES + 4))),
                   rec + SEQ_MATRIX))
      return;
  }
  g::pc(0x800DF670u);
  fr.restore(g::S0, 24);
  fr.restore(g::S1, 28);
  g::charge(5);
  fr.pop();
  g::ret();
}
