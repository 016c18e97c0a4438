// Steps that the pose commands of the player records share: the lookup of a
// target object by id and member number, the command counter, the mirror of
// the end-of-motion bit, the fetch of a placement table entry and the point
// at a fixed offset from a pose.
#include "guest/record_poses/record_poses.h"
#include "guest/object_pool/part_search.h"

namespace record_poses {

bool find_object(u16 id, u32 site, s32* index) {
  g::r(g::A0, half(id));
  g::charge(1);
  if (!g::call(kFindObject, site)) return false;
  g::pc(site + 8);
  *index = s16(g::r(g::V0));
  g::charge(3);
  return true;
}

// Pool indices are multiplied by 696 with shifts, adds and subtracts: about
// eight instructions per address. Part 0 is the object itself (or a part's
// owner); -2 at the chain's end or its stop bit, -3 at a record of another
// kind.
s32 group_member(s32 r, s32 member) {
  static constexpr object_pool::part_search kSearch{.kind = 12,
                                                    .object = 2,
                                                    .object_next = 2,
                                                    .owner = 4,
                                                    .owner_tested = 2,
                                                    .owner_next = 10,
                                                    .wrong = 3,
                                                    .chain = 0,
                                                    .outside_owner = object_pool::OUTSIDE_OWNER_ANSWERS_NONE,
                                                    .walk = {.pass_pc = 0,
                                                             .pass = 2,
                                                             .pass_loop = 0,
                                                             .in_pool = 12,
                                                             .in_pool_loop = 0,
                                                             .kind = 3,
                                                             .not_object = 0,
                                                             .wrong = 2,
                                                             .part = 3,
                                                             .next_loop = 4,
                                                             .none = -2,
                                                             .wrong_kind = -3}};
  g::charge(2);
  if (r < 0) {
    gx::skips(object_pool::search_words(kSearch));  // the search
    return -1;
  }
  return object_pool::find_part_number(r, member, kSearch);
}

// After the flag's test: the link's call and the shift of its answer (one
// word), or the frame's step and the jump to the join (two), then the add and
// the store they share (three); the split is an estimate.
bool counter_step(u32 rec, u32 site) {
  const u32 flags = g::rd32(rec + PR_FLAGS);
  g::charge(4);
  if (flags & kLinkDrivenBit) {
    if (!g::call(kLinkAge, site)) return false;
    g::pc(site + 8);
    g::wr32(rec + PR_CMD_COUNTER, g::rd32(rec + PR_CMD_COUNTER) + (g::r(g::V0) << 8));
    g::charge(4);
    gx::skips(2);  // the frame's step
  } else {
    g::wr32(rec + PR_CMD_COUNTER, g::rd32(rec + PR_CMD_COUNTER) + 0x100u);
    g::charge(5);
    gx::skips(2 + 1);  // the link's call and its shift
  }
  return true;
}

void flag_mirror(u32 rec) {
  g::charge(3);
  if (g::rd32(rec + PR_STATE) & kStateEndBit) {
    g::wr32(rec + PR_FLAGS, g::rd32(rec + PR_FLAGS) | kAtEndBit);
  } else {
    g::wr32(rec + PR_FLAGS, g::rd32(rec + PR_FLAGS) & ~kAtEndBit);
  }
  g::charge(5);
  gx::skips(2);  // the other side's own two words (an estimate)
}

bool entry_fetch(s16 index, u32 pos, u32 angles, u32 site) {
  if (!gx::call_args(kEntryCopy, site, 3, u32(s32(index)), pos, angles)) return false;
  g::pc(site + 8);
  for (u32 i = 0; i < 3; ++i) g::wr32(pos + 4 * i, sext24(g::rd32(pos + 4 * i)));
  g::charge(12);
  return true;
}

void read_matrix(u32 at, s32 m[9]) {
  for (u32 i = 0; i < 9; ++i) m[i] = g::rds16(at + 2 * i);
}

s32 carry(const s32 m[9], int i, fs s, const s32 v[3], s32 b) {
  const fs c0 = fs::cvt(m[i]) * s;
  const fs c1 = fs::cvt(m[3 + i]) * s;
  const fs c2 = fs::cvt(m[6 + i]) * s;
  fs t = fs::cvt(v[0]) * c0;
  const fs t1 = fs::cvt(v[1]) * c1;
  t = t + t1;
  const fs t2 = fs::cvt(v[2]) * c2;
  t = t + t2;
  t = t + fs::cvt(b);
  return fs::trunc(t);
}

bool offset_point(u32 base, u32 angles, u32 offset, u32 factor, u32 out, u32 matrix, const matrix_call& call) {
  if (!gx::call_args(kAngleMatrix, call.site, call.address_in_slot ? 3 : 4, half(g::rd16(angles)),
                     half(g::rd16(angles + 2)), half(g::rd16(angles + 4)), matrix))
    return false;
  s32 m[9];
  read_matrix(g::r(g::V0), m);
  const fs s = g::rdf(factor);
  for (int i = 0; i < 3; ++i) {
    const s32 o[3] = {g::rds32(offset), g::rds32(offset + 4), g::rds32(offset + 8)};
    g::wr32(out + 4 * u32(i), u32(carry(m, i, s, o, g::rds32(base + 4 * u32(i)))));
    g::charge(28);
  }
  return true;
}

}  // namespace record_poses
