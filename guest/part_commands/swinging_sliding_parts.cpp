// Parts that move as bit 31 or bit 30 of the game-state word commands: two
// swing through an eighth of a turn about x, two slide 2,560 units along y.
// Set: move to the far end; clear: come back to rest.
#include "guest/part_commands/part_commands.h"

using namespace part_commands;

namespace {

struct moving_part {
  u32 start;    // the routine's first address (the calls' sites follow from it)
  u32 bit;      // its command bit
  bool slides;  // moves the y offset, else swings the x angle
  s32 far_end, rest_end;
  s32 offset_z;
  int extra;  // words of the member's own beyond the family's steps
};

constexpr s32 kRestY = -9446;  // y offset at rest (the swinging parts' fixed one)

u32 command_bit(u32 word, u32 bit) { return bit == kPlusSide ? word >> 31 : (word >> 30) & 1u; }
// Its instructions: bit 31 takes a shift alone, bit 30 a shift and a mask.
int bit_cost(u32 bit) { return bit == kPlusSide ? 1 : 2; }

void run_moving_part(const moving_part& p) {
  gx::frame fr(32, 24);
  fr.keep(g::S0, 20);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  g::charge(5);
  if (g::rds16(rec + COMMANDED_STARTED) == 0) {
    g::wr16(rec + COMMANDED_STARTED, 1);
    const u32 w = g::rd32(kStateFields) & ~p.bit;
    g::wr32(kStateFields, w);
    if (p.slides)
      g::wr32(rec + PART_OFFSET + 4, u32(kRestY));
    else
      g::wr16(rec + PART_ANGLES, 0);
    g::wr16(rec + COMMANDED_BIT, u16(command_bit(w, p.bit)));
    g::charge(10 + bit_cost(p.bit));
  } else {
    gx::skips(10 + bit_cost(p.bit));  // the first call's set-up
  }
  u32 moved = rec + PART_ANGLES;
  if (p.slides) {
    g::wr16(rec + PART_ANGLE_Y, u16(g::rd32(rec + PART_OFFSET + 4)));
    moved = rec + PART_ANGLE_Y;
    g::charge(3);
  }
  const u32 mode = (g::rd32(kStateFields) & p.bit) ? 1u : 2u;
  g::charge(3 + bit_cost(p.bit));  // bit 31 is tested by its sign
  // The calls' sites are estimates (the descriptions give only the ranges):
  // each stands past the words charged before it, the step's five moves, the
  // rotation's four and the placement's one.
  const int bc = bit_cost(p.bit);
  const u32 step_site = p.start + 4u * u32(5 + 10 + bc + (p.slides ? 3 : 0) + 3 + bc + 5);
  const u32 rotation_site = step_site + 8 + 4u * u32(13 + bc + 4);
  const u32 place_site = rotation_site + 8 + 4;
  if (!gx::call5(kAngleStep, step_site, moved, rec + COMMANDED_RATE, u32(p.far_end), u32(p.rest_end), mode)) return;
  g::wr16(rec + COMMANDED_BIT, u16(command_bit(g::rd32(kStateFields), p.bit)));
  if (p.slides) {
    g::wr32(rec + PART_OFFSET + 4, u32(s32(g::rds16(rec + PART_ANGLE_Y))));
    g::wr32(rec + PART_OFFSET, 0);
    g::wr32(rec + PART_OFFSET + 8, u32(p.offset_z));
    g::wr16(rec + PART_ANGLES, 0);
  } else {
    g::wr32(rec + PART_OFFSET, 0);
    g::wr32(rec + PART_OFFSET + 4, u32(kRestY));
    g::wr32(rec + PART_OFFSET + 8, u32(p.offset_z));
  }
  g::wr16(rec + PART_ANGLE_Y, 0);
  g::wr16(rec + PART_ANGLE_Z, 0);
  g::charge(13 + bit_cost(p.bit));
  const u32 x = u32(s32(g::rds16(rec + PART_ANGLES)));
  const u32 y = u32(s32(g::rds16(rec + PART_ANGLE_Y)));
  if (!gx::call4(kRotYXZ, rotation_site, x, y, 0, rec + PART_LOCAL_MATRIX)) return;
  if (!gx::call1(kPlacePart, place_site, g::r(g::S0))) return;
  fr.restore(g::S0, 20);
  g::charge(3 + p.extra);
  fr.pop();
  g::ret();
}

}  // namespace

// Swinging about x on the +z side, to -0x2000 (bit 31). Also run by another
// part's handler while that handler's pairs at bits 18 and 19 are clear.
GUEST_ROUTINE(800F7784, 800F785C) { run_moving_part({0x800F7784u, kPlusSide, false, -0x2000, 0, 9792, 0}); }
// Swinging about x on the -z side, to 0x2000 (bit 30). Its 59 words hold
// one more than the family's steps give it (55 and the three of bit 30's
// test and copies): where it lies is not given, so it is charged with the
// closing words, an estimate.
GUEST_ROUTINE(800F7860, 800F7948) { run_moving_part({0x800F7860u, kMinusSide, false, 0x2000, 0, -9792, 1}); }
// Sliding along y on the +z side, to -12006 (bit 31).
GUEST_ROUTINE(800F794C, 800F7A30) { run_moving_part({0x800F794Cu, kPlusSide, true, -12006, kRestY, 9792, 0}); }
// Sliding along y on the -z side (bit 30).
GUEST_ROUTINE(800F7A34, 800F7B24) { run_moving_part({0x800F7A34u, kMinusSide, true, -12006, kRestY, -9792, 0}); }
