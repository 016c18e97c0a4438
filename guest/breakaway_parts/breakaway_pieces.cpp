// Attached pieces that follow their linked record at a fixed offset and,
// when their pair of the game-state word or a negative model asks for it,
// break off into a loose piece that carries their world position and angles.
#include "guest/breakaway_parts/breakaway_parts.h"
#include "guest/pose_maths/pose_maths.h"

using namespace breakaway_parts;
using g::fs;

namespace {

struct breakaway_piece {
  u32 start;
  int n;          // the member
  s32 x, z;       // offset (y is -1779 for all)
  int k;          // low bit of the pair
  u32 constants;  // the nine conversion singles
  int range;      // the routine's instructions
};

// The words of the steps, on the path that runs them: the reset mark's
// store, the stay's and the release's epilogues (and the return's jr pair), the break-off's steps
// (owner, allocation, the new record's fields, the matrix test, the three
// angle cases, the vector) and the pair's store.
constexpr int kPrologue = 6, kResetMark = 8, kPairTest = 4, kLocalPose = 10, kRotation = 6, kPlace = 3, kBreakTest = 6;
constexpr int kStay = 4, kRelease = 8, kOwner = 4, kAllocation = 4, kFields = 40, kMatrixTest = 10;
constexpr int kVertical = 38, kYaw = 28, kUprightTest = 12, kUpright = 2, kPitch = 40, kVector = 16, kPairStore = 6,
              kReturn = 2;
// The path that runs every step the description names falls short of the
// range; the words it lacks are charged with the new record's fields, an
// estimate (the description gives no addresses inside the routine). The
// steps' places are laid out from these estimates, word after word, in the
// order above: the rotation's call at word 32, the placement's at 35, the
// allocation's at 51, the matrix test after the new record's fields, each
// angle case's arctangent after its words.
constexpr int kSteps = kPrologue + kResetMark + kPairTest + kLocalPose + kRotation + kPlace + kBreakTest + kStay +
                       kOwner + kAllocation + kFields + kMatrixTest + kVertical + kYaw + kUprightTest + kUpright +
                       kPitch + kVector + kPairStore + kRelease + kReturn;
int fields_words(const breakaway_piece& p) { return kFields + p.range - kSteps; }
// The break-off's words after the allocation, and all of them.
int made_words(const breakaway_piece& p) {
  return fields_words(p) + kMatrixTest + kVertical + kYaw + kUprightTest + kUpright + kPitch + kVector;
}
int break_words(const breakaway_piece& p) { return kOwner + kAllocation + made_words(p); }

constexpr s32 kPieceOffsetY = -1779;

// The arctangent's angle to a 16-bit angle with the triple at `at`.
u16 to_angle(fs a, u32 at) {
  return u16(pose_maths::angle_word(a, at, {.charge = 0, .split_charge = 0, .plain_charge = 0}));
}

// f0 := atan2(y, x), the arctangent called at `site`.
using pose_maths::arctan;

u32 game_state_pair(const breakaway_piece& p) {
  // The member n = 3 reads its pair through the word's top byte.
  if (p.n == 3) return u32(g::rd8(kStateFields)) << 24;
  return g::rd32(kStateFields);
}

void release(const gx::frame& fr, u32 rec) {
  g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | 0x8000u));
  fr.restore(g::S1, 28);
  fr.restore(g::S0, 24);
  g::charge(kRelease);
  fr.pop();
  g::ret();
}

void run_breakaway_piece(const breakaway_piece& p) {
  const u32 F = 3u << p.k, Q = 1u << p.k, D = 2u << p.k;
  gx::frame fr(48, 32);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 28);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  g::charge(kPrologue);
  // Here the marker is a reset mark: while non-zero, each call clears the pair.
  if (g::rds16(rec + BREAK_STARTED) != 0) {
    g::wr16(rec + BREAK_STARTED, 1);
    g::wr32(kStateFields, g::rd32(kStateFields) & ~F);
    g::charge(kResetMark);
  } else {
    gx::skips(kResetMark);
  }
  g::charge(kPairTest);
  if (game_state_pair(p) & D) {
    // Broken off before: every step up to the release.
    gx::skips(kLocalPose + kRotation + kPlace + kBreakTest + kStay + break_words(p) + kPairStore);
    release(fr, rec);
    return;
  }
  g::wr32(rec + PART_OFFSET, u32(p.x));
  g::wr32(rec + PART_OFFSET + 4, u32(kPieceOffsetY));
  g::wr32(rec + PART_OFFSET + 8, u32(p.z));
  g::wr16(rec + PART_ANGLES, 0);
  g::wr16(rec + PART_ANGLES + 2, 0);
  g::wr16(rec + PART_ANGLES + 4, 0);
  g::charge(kLocalPose);
  const u32 ax = u32(s32(g::rds16(rec + PART_ANGLES)));
  const u32 ay = u32(s32(g::rds16(rec + PART_ANGLES + 2)));
  if (!gx::call4(prog::kRotYXZ, p.start + 0x80, ax, ay, 0, rec + PART_LOCAL_MATRIX)) return;
  if (!gx::call1(kPlacePart, p.start + 0x8C, g::r(g::S0))) return;
  g::charge(kBreakTest);
  const bool requested = (game_state_pair(p) & F) == Q;
  const auto stay = [&] {
    fr.restore(g::S1, 28);
    fr.restore(g::S0, 24);
    g::charge(kStay);
    fr.pop();
    g::ret();
  };
  if (!requested && g::rds16(rec + PART_MODEL) >= 0) {
    gx::skips(break_words(p) + kPairStore + kRelease);  // the break-off
    stay();
    return;
  }
  gx::skips(kStay);
  // Break off. The linked record is taken before the allocation; an owner
  // outside the pool names no record to break off from (and no floor for the
  // loose piece), so the part stays as it stands.
  const s32 owner = g::rds16(rec + PART_OWNER);
  if (!object_pool::in_pool(owner)) {
    g::charge(kOwner);
    gx::skips(kAllocation + made_words(p) + kPairStore + kRelease - kStay);
    stay();
    return;
  }
  g::r(g::S1, object_pool::record(owner));
  g::charge(kOwner);
  if (!g::call(kAlloc, p.start + 0xCC)) return;
  const s32 index = g::rs(g::V0);
  g::charge(kAllocation - 2);
  // An index outside the pool counts as none, like the allocator's -1.
  if (!object_pool::in_pool(index)) gx::skips(made_words(p));  // no record: nothing made
  if (object_pool::in_pool(index)) {
    const u32 np = object_pool::record(index);
    const u32 lk = g::r(g::S1);
    g::wr16(np + REC_INDEX, u16(index));
    g::wr16(np + REC_FLAGS, 0x4000);
    g::wr16(np + REC_KIND, 4);
    for (u32 i = 0; i < 4; ++i) g::wr16(np + REC_WORK + 2 * i, 0);
    g::wr32(np + object_pool::REC_HANDLER, g::rd32(kLooseHandlers + 4u * u32(p.n)));
    g::wr16(np + PIECE_MODEL, g::rd16(kLooseModels + 2u * u32(p.n - 2)));
    g::wr16(np + PIECE_LIFE, kLooseLife);
    const bool second = (g::rd16(lk + OBJ_DRAW_FLAGS) & DRAWF_ALT_HEIGHT) != 0;
    g::wr32(np + PIECE_FLOOR, g::rd32(lk + (second ? OBJ_ALT_HEIGHT : OBJ_WORLD_POS + 4)));
    for (u32 i = 0; i < 3; ++i) g::wr32(np + PIECE_POS + 4 * i, g::rd32(rec + PART_POS + 4 * i));
    g::wr16(np + PIECE_ANGLES + 4, 0);
    g::charge(fields_words(p));
    auto m = [rec](u32 i) { return fs::cvt(g::rds16(rec + PART_MATRIX + 2 * i)); };
    const fs zero = fs::of_bits(0);
    const u32 c = p.constants;
    const u32 step8 = p.start + 4 * u32(55 + fields_words(p));
    g::pc(step8);
    const fs m6 = m(6), m8 = m(8);
    g::charge(kMatrixTest);
    if (g::eq(m6, zero) && g::eq(m8, zero)) {
      gx::skips(kYaw + kUprightTest + kUpright + kPitch);  // the other cases
      const fs m7 = m(7);
      g::wr16(np + PIECE_ANGLES, g::lt(m7, zero) ? 0xC000 : 0x4000);
      const fs m2 = m(2), m0 = m(0);
      g::charge(14);
      if (!arctan(-m2, m0, step8 + 0x68)) return;
      g::pc(step8 + 0x70);
      g::wr16(np + PIECE_ANGLES + 2, to_angle(g::f(0), c));
      g::charge(20);
    } else {
      gx::skips(kVertical);
      g::charge(4);
      if (!arctan(m6, m8, step8 + 0xD8)) return;
      g::pc(step8 + 0xE0);
      g::wr16(np + PIECE_ANGLES + 2, to_angle(g::f(0), c + 12));
      g::charge(20);
      const fs m3 = m(3), m5 = m(5), m4 = m(4);
      g::charge(12);
      if (g::eq(m3, zero) && g::eq(m5, zero) && g::lt(zero, m4)) {
        g::wr16(np + PIECE_ANGLES, 0);
        g::charge(kUpright);
        gx::skips(kPitch);
      } else {
        gx::skips(kUpright);
        const fs a6 = m(6), a8 = m(8);
        const fs t0 = a6 * a6;
        const fs t1 = a8 * a8;
        const fs h = fs::sqrt(t0 + t1);
        const fs m7 = m(7);
        g::charge(16);
        if (!arctan(-m7, h, step8 + 0x1B0)) return;
        g::pc(step8 + 0x1B8);
        g::wr16(np + PIECE_ANGLES, to_angle(g::f(0), c + 24));
        g::charge(20);
      }
    }
    const s32 i6 = g::rds16(rec + PART_MATRIX + 12), i8 = g::rds16(rec + PART_MATRIX + 16);
    g::wr32(np + PIECE_VEL, u32((-i6) >> 8));
    g::wr32(np + PIECE_VEL + 4, 0);
    g::wr32(np + PIECE_VEL + 8, u32((-i8) >> 8));
    g::wr16(np + PIECE_SPIN, u16(p.n & 1 ? -768 : 768));
    g::wr16(np + PIECE_SPIN + 2, u16(p.n >= 2 ? -16 : 16));
    g::wr16(np + PIECE_SPIN + 4, u16(p.n >= 2 ? -256 : 256));
    g::charge(kVector);
  }
  g::wr32(kStateFields, g::rd32(kStateFields) | F);
  g::wr16(rec + PART_MODEL, 0xFFFF);
  g::charge(kPairStore);
  release(fr, rec);
}

}  // namespace

GUEST_ROUTINE(800F8EBC, 800F94EC) { run_breakaway_piece({0x800F8EBCu, 2, 5452, 3200, 26, 0x802C1DDCu, 397}); }
GUEST_ROUTINE(800F94F0, 800F9B24) { run_breakaway_piece({0x800F94F0u, 3, 5452, -3200, 24, 0x802C1E0Cu, 398}); }
GUEST_ROUTINE(800F9B28, 800FA160) { run_breakaway_piece({0x800F9B28u, 0, -5452, 3200, 22, 0x802C1E3Cu, 399}); }
GUEST_ROUTINE(800FA164, 800FA79C) { run_breakaway_piece({0x800FA164u, 1, -5452, -3200, 20, 0x802C1E6Cu, 399}); }
