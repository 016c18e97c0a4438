// Behaviour routines that play a record's track with its end pose turned
// toward an object of the object pool: the start routines keep the watched
// id, the aim start frame and the track's end pose; the per-frame routine
// finds the record to aim at and evaluates the aimed track.
#include "guest/record_behaviours/record_behaviours.h"
#include "guest/object_pool/part_search.h"

using namespace record_behaviours;

namespace record_behaviours {

bool aim_target(u32 rec, u32 site_block, u32 site_index, const aim_shares& shares, s32* target) {
  // The record of part `wanted` of the linked object: -2 at the chain's end
  // or its stop bit, -3 at a record of another kind.
  static constexpr object_pool::part_search kSearch{.kind = 8,
                                                    .object = 0,
                                                    .object_next = 0,
                                                    .owner = 3,
                                                    .owner_tested = 0,
                                                    .owner_next = 0,
                                                    .wrong = 0,
                                                    .chain = 3,
                                                    .outside_owner = object_pool::OUTSIDE_OWNER_ANSWERS_NONE,
                                                    .walk = {.pass_pc = 0,
                                                             .pass = 0,
                                                             .pass_loop = 0,
                                                             .in_pool = 6,
                                                             .in_pool_loop = 0,
                                                             .kind = 0,
                                                             .not_object = 2,
                                                             .wrong = 0,
                                                             .part = 3,
                                                             .next_loop = 4,
                                                             .none = -2,
                                                             .wrong_kind = -3}};
  // The words after the block's test: the link's test (3), the object's
  // lookup (3), its pool test (3), the search.
  const int search = object_pool::search_words(kSearch);
  const int link_test = 3 + shares.link_test, index_test = 3 + shares.index_test;
  *target = -1;
  g::charge(2 + shares.lookup);
  if (!gx::call_args(kFindBody, site_block, 1, u32(s32(g::rds16(rec + PR_AIM_ID))))) return false;
  const u32 block = g::r(g::V0);
  g::pc(site_block + 8);
  g::charge(3 + shares.block_test);
  if (block == 0xFFFFFFFFu) {
    gx::skips(link_test + 3 + index_test + search);  // the link, the object and the search
    return true;
  }
  const s16 link = g::rds16(block + in_block(WATCHED_ID));
  g::charge(link_test);
  if (link == -1) {
    gx::skips(3 + index_test + search);  // the object and the search
    return true;
  }
  if (!gx::call_args(kFindObject, site_index, 1, u32(s32(link)))) return false;
  g::pc(site_index + 8);
  const s16 i = s16(g::r(g::V0));
  g::charge(index_test);
  if (!object_pool::in_pool(i)) {  // no linked record: an index outside the pool
    gx::skips(search);             // the search
    return true;
  }
  const u32 wanted = g::rd8(block + in_block(WATCHED_PART));
  *target = object_pool::find_part_number(i, s32(wanted), kSearch);
  return true;
}

}  // namespace record_behaviours

namespace {

// Aim start: the watched id and the aim start frame from the object, and
// the end pose of the record's track kept in its slot.
void aim_start(u32 object_field, u32 site) {
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A0);
  const u32 object = g::rd32(rec + object_field);
  g::wr16(rec + PR_AIM_ID, g::rd16(g::rd32(object + AIM_ID_AT)));
  g::wr16(rec + PR_AIM_FRAME, g::rd16(object + AIM_FRAME));
  g::charge(10);
  if (!gx::call_args(kAimSetupB, site, 3, rec + PR_TRACK, slot_of(rec))) return;
  g::charge(1);  // the ra reload
  fr.pop();
  g::ret();
}

}  // namespace

// Aim start, object of the idle behaviour.
GUEST_ROUTINE(800A28FC, 800A2940) {
  g::pc(0x800A28FCu);
  aim_start(PR_IDLE_OBJECT, 0x800A2930u);
}

// Aim per-frame routine.
// The split between the steps is an estimate: the frame 3, the end mirror 8,
// the search's steps (its set-up 2, each test 3, the search's own), the
// track's stack arguments 7 and the close 3; each step's estimate but the
// search's own holds its share of the 65 words of the range no step names
// (about 1.7 times its own). The step addresses and call sites are placed
// by these words, from the entry on.
GUEST_ROUTINE(800A2944, 800A2B70) {
  gx::frame fr(32, 28);
  g::charge(3 + 5);
  const u32 rec = g::r(g::A0);
  g::pc(0x800A2964u);
  end_mirror(rec);
  g::charge(14);  // the end mirror's share
  s32 target = -1;
  if (!aim_target(rec, 0x800A29DCu, 0x800A2A30u, {.lookup = 5, .block_test = 5, .link_test = 7, .index_test = 5},
                  &target))
    return;
  g::pc(0x800A2ABCu);
  const u32 sp = fr.sp();
  g::wr32(sp + 16, u32(s32(g::rds16(rec + PR_AIM_FRAME))));
  g::wr32(sp + 20, rec);
  g::wr32(sp + 24, rec + PR_ANGLES);
  g::charge(7 + 20);
  if (!gx::call4(kTrackPoseB, 0x800A2B38u, u32(s32(g::rds16(rec + PR_TRACK_POS))), rec + PR_TRACK, slot_of(rec),
                 u32(s32(s16(target)))))
    return;
  g::charge(3 + 4);
  fr.pop();
  g::ret();
}

// Aim start, object of the running segment.
GUEST_ROUTINE(800A2B74, 800A2BB8) {
  g::pc(0x800A2B74u);
  aim_start(PR_SEGMENT_OBJECT, 0x800A2BA8u);
}
