// Parts hung below their linked record that turn about z by an angle the
// linked record holds, and break off as a loose, spinning piece when their
// pair of the game-state word is requested.
#include "guest/breakaway_parts/breakaway_parts.h"

using namespace breakaway_parts;

namespace {

struct turning_part {
  u32 start;        // first address (call sites follow from it)
  int k;            // low bit of the break-off pair
  bool packed;      // the angle in L+290's bits 0-9, else L+286
  u32 model;        // model of the loose piece
  bool negate_vel;  // x and z velocity negated
  bool negate_spin;
};

u32 linked(u32 rec) { return object_pool::record(g::rds16(rec + PART_OWNER)); }

// The split between the steps is an estimate: the frame and the pinning
// stores 13; the first call's steps 13 (15 for the packed angle); the linked
// record's address 5 at each of its three uses (the first call, the angle,
// the spawn); the broken-off test 4; the release with its jump to the close
// 5; the angle 7 (10 packed); the two calls' moves 5; the request's test 5;
// the model's store 2, the spawn's moves 3 and its answer's test 2; the
// piece's motion 14 (16 with the velocity negated, 3 more with the spin);
// the pair's store 5; the close 4. The calls' places are laid out from these
// estimates, word after word: the matrix's call after the angle and its four
// moves, the placement's after its move, the spawn's after the request's
// test, the model's store and its moves.
void run_turning_part(const turning_part& p) {
  constexpr int kLinked = 5, kRelease = 5, kClose = 4;
  const u32 F = 3u << p.k, Q = 1u << p.k, D = 2u << p.k;
  const int first = (p.packed ? 15 : 13) + kLinked;
  const int angle = (p.packed ? 10 : 7) + kLinked;
  const int piece = (p.negate_vel ? 16 : 14) + (p.negate_spin ? 3 : 0);
  const int spawn = 2 + kLinked + 3 + 2 + 2 + piece + 5;
  const int placed = angle + (4 + 2) + (1 + 2) + 5 + spawn;  // what a part not released runs
  const u32 matrix_site = p.start + 4 * u32(13 + first + 4 + kRelease + angle + 4);
  gx::frame fr(32, 24);
  fr.keep(g::S0, 16);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  // An owner index outside the pool names no record: the part hangs on
  // nothing and is left as it stands (the game's code writes and reads the
  // record at that index).
  if (!object_pool::in_pool(g::rds16(rec + PART_OWNER))) {
    gx::skips(13 + first + 4 + kRelease + placed + kClose - 6);  // all of it
    fr.restore(g::S0, 16);
    g::charge(6);
    fr.pop();
    g::ret();
    return;
  }
  g::wr32(rec + PART_OFFSET, 0);
  g::wr32(rec + PART_OFFSET + 4, u32(kTurnOffsetY));
  g::wr32(rec + PART_OFFSET + 8, 0);
  g::wr16(rec + PART_ANGLES, 0);
  g::wr16(rec + PART_ANGLES + 2, 0);
  g::wr16(rec + PART_ANGLES + 4, 0);
  g::charge(13);
  if (g::rds16(rec + BREAK_STARTED) == 0) {
    g::wr16(rec + BREAK_STARTED, 1);
    const u32 l = linked(rec);
    if (p.packed)
      g::wr16(l + TURNED_PACKED, u16(g::rd16(l + TURNED_PACKED) & 0xFC00u));
    else
      g::wr16(l + TURNED_ANGLE, 0);
    g::wr32(kStateFields, g::rd32(kStateFields) & ~F);
    g::charge(first);
  } else {
    gx::skips(first);
  }
  g::charge(4);
  if (g::rd32(kStateFields) & D) {
    g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | 0x8000u));
    g::charge(kRelease);
    gx::skips(placed);
    fr.restore(g::S0, 16);
    g::charge(kClose);
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(kRelease);
  const u32 l = linked(rec);
  const u16 a = p.packed ? u16((g::rd16(l + TURNED_PACKED) & 0x3FFu) << 6) : g::rd16(l + TURNED_ANGLE);
  g::wr16(rec + PART_ANGLES + 4, a);
  g::charge(angle);
  const u32 ax = u32(s32(g::rds16(rec + PART_ANGLES)));
  const u32 ay = u32(s32(g::rds16(rec + PART_ANGLES + 2)));
  if (!gx::call4(kAngleMatrix, matrix_site, ax, ay, u32(s32(s16(a))), rec + PART_LOCAL_MATRIX)) return;
  if (!gx::call1(kPlacePart, matrix_site + 12, g::r(g::S0))) return;
  g::charge(5);
  if ((g::rd32(kStateFields) & F) == Q) {
    g::wr32(rec + PART_SPAWN_MODEL, p.model);
    g::charge(2 + kLinked);
    if (!gx::call3(kLoosePart, matrix_site + 80, rec, linked(rec), rec)) return;
    const u32 spawned = g::r(g::V0);
    g::charge(2);
    if (spawned != 0) {
      const u32 l2 = linked(rec);
      const s32 vx = g::rds16(l2 + TURNED_VEL_X);
      const s32 vz = g::rds16(l2 + TURNED_VEL_Z);
      g::wr16(spawned + PIECE_ANCHOR, 0xFFFF);
      g::wr32(spawned + PIECE_VEL, u32(p.negate_vel ? -vx : vx));
      g::wr32(spawned + PIECE_VEL + 4, 0);
      g::wr32(spawned + PIECE_VEL + 8, u32(p.negate_vel ? -vz : vz));
      g::charge(p.negate_vel ? 16 : 14);
      if (p.negate_spin) {
        g::wr16(spawned + PIECE_SPIN, u16(0u - g::rd16(spawned + PIECE_SPIN)));
        g::charge(3);
      }
    } else {
      gx::skips(piece);
    }
    g::wr32(kStateFields, g::rd32(kStateFields) | F);
    g::charge(5);
  } else {
    gx::skips(spawn);
  }
  fr.restore(g::S0, 16);
  g::charge(kClose);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800F6C8C, 800F6E2C) { run_turning_part({0x800F6C8Cu, 10, false, 0x0AAD, false, false}); }
GUEST_ROUTINE(800F6E30, 800F6FEC) { run_turning_part({0x800F6E30u, 8, true, 0x0AAE, true, false}); }
GUEST_ROUTINE(800F6FF0, 800F719C) { run_turning_part({0x800F6FF0u, 6, false, 0x0AAB, false, true}); }
GUEST_ROUTINE(800F71A0, 800F7368) { run_turning_part({0x800F71A0u, 4, true, 0x0AAC, true, true}); }
