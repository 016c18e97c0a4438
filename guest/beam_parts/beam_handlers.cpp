// The handlers of the two mirrored beam parts: the first frame's set-up,
// then each frame the beam part routine with the side's muzzle distance and
// the side's bit of the game-state word as the activation flag.
#include "guest/beam_parts/beam_parts.h"

using namespace beam_parts;

namespace {

void run_beam_handler(u32 start, s32 z, s32 muzzle, bool plus_side, int own) {
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A0);
  g::charge(4);
  if (g::rds16(rec + BEAM_STARTED) == 0) {
    g::wr16(rec + BEAM_STARTED, 1);
    g::wr32(rec + PART_OFFSET, 0);
    g::wr32(rec + PART_OFFSET + 4, u32(-12160));
    g::wr32(rec + PART_OFFSET + 8, u32(z));
    g::wr16(rec + PART_ANGLES, 0);
    g::wr16(rec + PART_ANGLES + 4, 0);
    g::wr16(rec + PART_ANGLES + 2, 0);
    g::wr16(rec + BEAM_SPIN, 0);
    g::wr16(rec + BEAM_LEVEL, 0);
    g::wr16(rec + BEAM_COUNTDOWN, 0);
    g::wr16(rec + PART_TARGET_KEY, u16(kNoUsableTarget));
    g::charge(14);
  }
  // The flag's words: the handler's own words less the first test's 4, the
  // set-up's 14, the three moves, the call's pair, the ra reload after it and
  // the return's pair (the bit 30 side one more, its mask).
  const int flag_words = own - 4 - 14 - 3 - 2 - 1 - 2;
  const u32 w = g::rd32(kStateFields);
  const u32 flag = plus_side ? w >> 31 : (w >> 30) & 1u;
  g::charge(flag_words);
  if (!gx::call3(kBeamPart, start + 4u * u32(4 + 14 + flag_words + 3), rec, u32(muzzle), flag)) return;
  g::charge(1);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800F8530, 800F859C) { run_beam_handler(0x800F8530u, 9856, 4417, true, 28); }
GUEST_ROUTINE(800F85A0, 800F8610) { run_beam_handler(0x800F85A0u, -9856, -4417, false, 29); }
