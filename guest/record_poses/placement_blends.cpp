// A first-track command that moves the player between two entries of the
// placement table: the start routine copies the command's two indices and
// its own pose into the record; the per-frame routines fetch both entries
// afresh and hand them to a two-pose blend (a growing weight, or an eased one).
#include "guest/record_poses/record_poses.h"

using namespace record_poses;

namespace {

using player_record::PR_BLEND_POS;
using player_record::PR_BLEND_ANGLES;
using player_record::PR_BLEND_INDEX_A;
using player_record::PR_BLEND_INDEX_B;

// Per frame: mode 2, counter step, flag mirror, entries A and B, the blend.
void blend_frame(u32 blend, u32 at) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(112, 0x6C);
  const u32 sp = fr.sp();
  fr.keep(g::S0, 0x58);
  fr.keep(g::S1, 0x5C);
  fr.keep(g::S2, 0x60);
  fr.keep(g::S3, 0x64);
  fr.keep(g::S4, 0x68);
  g::r(g::S0, rec);
  g::wr32(rec + PR_STATE, g::rd32(rec + PR_STATE) | kStateCommandBit);
  g::wr16(rec + PR_MODE, 2);
  // The split of the words between the steps is an estimate, around the
  // fetches' calls at their given sites: the blend's six stack arguments
  // depend on neither entry, and the first three (5 words) are stored
  // before the first fetch, the other three (7) after the second.
  g::charge(15);
  if (!counter_step(rec, at + 0x50u)) return;
  flag_mirror(rec);
  const u32 args[6] = {rec + PR_BLEND_POS, rec + PR_BLEND_ANGLES, sp + 0x38, sp + 0x50, rec + PR_POS, rec + PR_ANGLES};
  for (u32 i = 0; i < 3; ++i) g::wr32(sp + 0x10 + 4 * i, args[i]);
  g::charge(5 + 1);  // and the first index's load
  if (!entry_fetch(g::rds16(rec + PR_BLEND_INDEX_A), sp + 0x28, sp + 0x48, at + 0xB4u)) return;
  g::charge(1);
  if (!entry_fetch(g::rds16(rec + PR_BLEND_INDEX_B), sp + 0x38, sp + 0x50, at + 0xFCu)) return;
  for (u32 i = 3; i < 6; ++i) g::wr32(sp + 0x10 + 4 * i, args[i]);
  g::charge(7);
  if (!gx::call4(blend, at + 0x160u, u32(s32(g::rds16(rec + PR_TRACK_POS))), rec + PR_TRACK, sp + 0x28, sp + 0x48))
    return;
  fr.restore(g::S0, 0x58);
  fr.restore(g::S1, 0x5C);
  fr.restore(g::S2, 0x60);
  fr.restore(g::S3, 0x64);
  fr.restore(g::S4, 0x68);
  g::charge(6);
  fr.pop();
  g::ret();
}

}  // namespace

// Start: mode 2, the command's position, angles and two placement indices.
GUEST_ROUTINE(800A6CB0, 800A6D28) {
  const u32 rec = g::r(g::A0);
  g::wr32(rec + PR_STATE, g::rd32(rec + PR_STATE) | kStateCommandBit);
  g::wr16(rec + PR_MODE, 2);
  for (u32 i = 0; i < 3; ++i)
    g::wr32(rec + PR_BLEND_POS + 4 * i, g::rd32(g::rd32(rec + PR_IDLE_OBJECT) + 0x0C + 4 * i));
  for (u32 i = 0; i < 3; ++i)
    g::wr16(rec + PR_BLEND_ANGLES + 2 * i, g::rd16(g::rd32(rec + PR_IDLE_OBJECT) + 0x1A + 4 * i));
  g::wr16(rec + PR_BLEND_INDEX_A, g::rd16(g::rd32(rec + PR_IDLE_OBJECT) + 0x06));
  g::wr16(rec + PR_BLEND_INDEX_B, g::rd16(g::rd32(rec + PR_IDLE_OBJECT) + 0x0A));
  g::charge(29);
  g::ret();
}

// Per frame: pose 2 moves with the track from the command pose on entry B
// and takes over with the eighth power of the track's progress.
GUEST_ROUTINE(800A6D2C, 800A6EB4) { blend_frame(kBlendGrowing, 0x800A6D2Cu); }

// Per frame: the command pose on entry B, left with an eased weight.
GUEST_ROUTINE(800A6EB8, 800A7040) { blend_frame(kBlendEased, 0x800A6EB8u); }
