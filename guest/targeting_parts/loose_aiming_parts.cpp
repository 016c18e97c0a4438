// The two aiming parts hung on either side of their object: each frame they
// take their flip bit from the game-state word and aim through the aiming
// part routine; on request they come loose as a free part.
#include "guest/breakaway_parts/breakaway_parts.h"
#include "guest/targeting_parts/targeting_parts.h"

using namespace targeting_parts;
using breakaway_parts::kStateFields;
using breakaway_parts::kLoosePart;
using object_record::PIECE_ANCHOR;
using object_record::PIECE_SPIN;
using object_record::PIECE_VEL;

namespace {

struct loose_aiming_part {
  u32 start;
  u32 field;  // F: the request bit and the done bit above it
  s32 x;      // offset x
  int flip_bit;
  u32 model;
  bool negate_spin;
  // The shares of the range's words past the steps' estimates that the
  // steps hold (the other steps' shares are less than a word each).
  struct shares {
    int frame, release, offset, model;
  } share;
};

constexpr s32 kAimOffsetY = -15103;

// The words of the steps are estimates (the description gives only the
// ranges): the frame with the first-call test 5, the field's clear 5, the
// release test 4, the release with its own return 6 + 2, the offset, the
// angles and the flip flag 14, the aiming call 3, the spawn test 4, the
// spawn (the model and the root 8, the loose part's call 5, its test 2, the
// motion 5, the spin's negation 3, the field's set 5), the close 3. The
// estimates hold their share of the range's words past them, in proportion
// to their words (`share`: 4 words over the 71 of the first part's steps, 3
// over the 74 of the second's), so a path charges the shares of the steps
// it runs and declares those of the steps it leaves out. The two calls'
// sites are placed by these words.
int release_words(const loose_aiming_part& p) { return 6 + p.share.release + 2; }
int spawn_words(const loose_aiming_part& p) { return 8 + p.share.model + 5 + 2 + 5 + (p.negate_spin ? 3 : 0) + 5; }

void run_loose_aiming_part(const loose_aiming_part& p) {
  const u32 F = p.field, Q = F & (F >> 1), D = Q << 1;
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  const int frame = 5 + p.share.frame, offset = 14 + p.share.offset;
  g::charge(frame);
  if (g::rds16(rec + PART_AIM_SETUP) == 0) {
    g::wr32(kStateFields, g::rd32(kStateFields) & ~F);
    g::charge(5);
  } else {
    gx::skips(5);  // the field's clear
  }
  g::charge(4);
  if (g::rd32(kStateFields) & D) {
    // The rest of the routine and its own return's pair.
    gx::skips(offset + 3 + 4 + spawn_words(p) + 3 + 2);
    g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | 0x8000u));
    fr.restore(g::S0, 16);
    g::charge(release_words(p) - 2);
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(release_words(p));  // the release
  g::wr32(rec + PART_OFFSET, u32(p.x));
  g::wr32(rec + PART_OFFSET + 4, u32(kAimOffsetY));
  g::wr32(rec + PART_OFFSET + 8, 0);
  g::wr16(rec + PART_ANGLES, 0);
  g::wr16(rec + PART_ANGLES + 2, 0);
  g::wr16(rec + PART_ANGLES + 4, 0);
  g::wr32(rec + PART_AIM_FLIP, (g::rd32(kStateFields) >> p.flip_bit) & 1u);
  g::charge(offset);
  const u32 aim_site = p.start + 4u * u32(frame + 5 + 4 + release_words(p) + offset + 1);
  if (!gx::call1(kTargetingPart, aim_site, rec)) return;
  g::charge(4);
  if ((g::rd32(kStateFields) & F) == Q) {
    const u32 r = g::r(g::S0);
    g::wr32(r + PART_SPAWN_MODEL, p.model);
    const s32 root_index = g::rds16(r + PART_OWNER);
    g::charge(8 + p.share.model);
    // An owner index outside the pool: nothing to break off from, no piece.
    u32 piece = 0;
    if (object_pool::in_pool(root_index)) {
      if (!gx::call3(kLoosePart, aim_site + 4u * u32(2 + 4 + 8 + p.share.model + 3), r, object_pool::record(root_index),
                     r))
        return;
      piece = g::r(g::V0);
    } else {
      gx::skips(5);  // the loose part's call
    }
    g::charge(2);
    if (piece != 0) {
      g::wr16(piece + PIECE_ANCHOR, 0xFFFF);
      g::wr32(piece + PIECE_VEL, 0);
      g::wr32(piece + PIECE_VEL + 4, 0);
      g::wr32(piece + PIECE_VEL + 8, 0);
      g::charge(5);
      if (p.negate_spin) {
        g::wr16(piece + PIECE_SPIN, u16(0u - g::rd16(piece + PIECE_SPIN)));
        g::charge(3);
      }
    } else {
      gx::skips(5 + (p.negate_spin ? 3 : 0));  // the motion
    }
    g::wr32(kStateFields, g::rd32(kStateFields) | F);
    g::charge(5);
  } else {
    gx::skips(spawn_words(p));  // the spawn
  }
  fr.restore(g::S0, 16);
  g::charge(3);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800F6A1C, 800F6B4C) {
  run_loose_aiming_part(
      {0x800F6A1Cu, 0xC000, 5760, 29, 0x0A92, false, {.frame = 1, .release = 1, .offset = 1, .model = 1}});
}
GUEST_ROUTINE(800F6B50, 800F6C88) {
  run_loose_aiming_part(
      {0x800F6B50u, 0x3000, -5760, 28, 0x0A91, true, {.frame = 0, .release = 1, .offset = 1, .model = 1}});
}
