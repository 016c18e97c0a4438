// The object step without the track-heading turn: clears the flag that lets
// the per-object step turn the record's angle by its track's heading, then
// runs that step.
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"

namespace {
using prog::kObjectStep;
constexpr u32 kHeadingTurn = 0x00040000u;  // in the record's word +24
}  // namespace

// a0 = the pool record.
GUEST_ROUTINE(800DF340, 800DF36C) {
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A0);
  g::wr32(rec + object_pool::REC_BLOCK, g::rd32(rec + object_pool::REC_BLOCK) & ~kHeadingTurn);
  gx::stretch(0x800DF340u, 0x800DF354u);
  g::pc(0x800DF358u);
  if (!g::call(kObjectStep, 0x800DF358u)) return;
  fr.pop();
  gx::exit_stretch(0x800DF360u, 0x800DF36Cu);
  g::ret();
}
