// The part routine that, after posing and drawing its part, serves the
// part's one-shot requests: a call of the part's hook routine, then a piece
// spawned at the part.
#include "guest/object_pool/part_routine.h"
#include "guest/requested_part_draws/requested_part_draws.h"

using namespace requested_part_draws;

// a0 = the part record.
GUEST_ROUTINE(800E1B24, 800E2180) {
  static const layout L = member_layout(0x800E1B24u, 0x800E2180u, kRequestScale);
  const gx::frame fr = enter(L);
  records rec{g::r(g::A0), 0, 0};
  const flow f = begin_pose(L, rec, fr.sp());
  if (f == UNWIND) return;
  if (f == GO_ON) {
    if (evaluate(L, rec) == UNWIND) return;
    place(L, rec);
    const u32 part = rec.part;
    // The split of the words after the pose is an estimate: the draw 22
    // words (its height test 2), the hook request 12, the spawn request 10.
    if (!draw_part(L, rec, g::rds32(part + PART_POS + 4) < 0, 2, true)) return;
    // The hook request: the bit cleared before the call, its jalr after the
    // test 4, the clear 4 and the argument 2.
    const u32 hook = L.visible + 4u * u32(draw_words(2, true));
    if (object_pool::part_routine(part, {.read_pc = hook,
                                         .test_charge = 4,
                                         .idle_charge = 0,
                                         .taken_charge = 4,
                                         .call_charge = 2,
                                         .call_pc = hook + 4u * 10u,
                                         .address_mask = ~1u,
                                         .v0_copies = false}) == object_pool::ROUTINE_UNWIND)
      return;
    // The spawn request, read again: the hook may have set it.
    g::pc(hook + 4u * 12u);
    const u32 req = g::rd16(part + PART_REQUESTS);
    g::charge(3);
    if (req & PARTREQ_SPAWN) {
      g::wr16(part + PART_REQUESTS, u16(req & ~PARTREQ_SPAWN));
      g::charge(2);
      if (!gx::call3(kLoosePart, hook + 4u * (12u + 3u + 2u + 3u), part, rec.root, rec.parent)) return;
    } else {
      gx::skips(2 + 5);  // the clear and the spawn's call
    }
  }
  leave(L, fr);
}
