// A multi-part model part that throws pieces: the common part routine poses
// and draws it, then, while the part is live and its spawn request is set,
// one piece is thrown from its position (attached to a record the object
// names when that one qualifies) and given the piece routine.
#include "guest/aiming_parts/aiming_parts.h"
#include "guest/object_pool/part_flags.h"

using namespace aiming_parts;

namespace {

constexpr frame_layout kFrame = {56,
                                 32,
                                 {{g::S3, 28, false},
                                  {g::S2, 24, false},
                                  {g::S1, 20, false},
                                  {g::S0, 16, false},
                                  {24, 48, true},
                                  {22, 44, true},
                                  {20, 40, true}},
                                 7};

constexpr spawn_layout kSpawn = {0x80053A98u, 0x80053A9Cu, 0x80053ADCu, 0x80053B9Cu, 0x80053BD4u, 0x80053C24u,
                                 0x80053DA0u, 0x802C0444u, 0x802C0448u, 0,           0,           0x80053AB8u,
                                 0x80053C44u, 0x80053CA4u, 0x80053CE8u, 0x80053D5Cu};

}  // namespace

// a0 = part record.
GUEST_ROUTINE(800539F4, 80053DE0) {
  const u32 part = g::r(g::A0);
  const gx::frame fr = enter(kFrame, g::S2, 0x800539F4u, 0x80053A14u);
  g::charge(1);
  // a0 holds the part already; the jal's delay slot keeps it in s2.
  if (!g::call(kAimedPart, 0x80053A18u)) return;  // the common per-frame part routine

  g::pc(0x80053A20u);
  records rec{part, 0, 0};
  // The words from the records' loads up to the epilogue.
  constexpr int kBody = gx::words(0x80053A20u, 0x80053DB4u);
  // A part that hangs on nothing spawns nothing; its request waits.
  if (!object_pool::part_links(part, &rec.object, &rec.parent)) {
    gx::skips(kBody);
    return leave(kFrame, fr, 0x80053DB8u, 0x80053DE0u);
  }
  g::r(g::S3, rec.object);
  g::r(g::S0, rec.parent);
  g::charge(gx::words(0x80053A20u, 0x80053A6Cu));

  // Only a live part with its request set spawns; otherwise the request
  // waits. The three tests' 10 words (their split an estimate): 3, 3, and 4
  // with the last branch's delay slot, which runs on both of its sides.
  g::pc(0x80053A70u);
  const u32 requests = g::rd16(part + PART_REQUESTS);
  constexpr int kRest = gx::words(0x80053A98u, 0x80053DB4u);  // the spawn and the routine word
  bool take = false;
  if (g::rd16(part + REC_FLAGS) & RECF_RELEASE) {
    g::charge(3);
    gx::skips(7 + kRest);
  } else if (g::rds16(rec.object + OBJ_FRAME_STATE) == 0) {
    g::charge(6);
    gx::skips(4 + kRest);
  } else if (!(requests & PARTREQ_SPAWN)) {
    g::charge(10);
    gx::skips(kRest);
  } else {
    g::charge(10);
    take = true;
  }
  if (take) {
    const flow f = spawn_piece(kSpawn, rec, g::rd16(part + PART_REQUESTS));
    if (f == UNWIND) return;
    if (f == GO_ON) {
      g::pc(0x80053DA0u);
      g::wr32(g::r(g::S1) + REC_HANDLER, kPieceRoutine);
      g::charge(gx::words(0x80053DA0u, 0x80053DB4u));
    } else {
      gx::skips(gx::words(0x80053DA0u, 0x80053DB4u));  // the routine word
    }
  }
  leave(kFrame, fr, 0x80053DB8u, 0x80053DE0u);
}
