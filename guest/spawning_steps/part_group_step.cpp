// An object step that poses and draws its record, then serves two one-time
// requests of the game-state word: each spawns a group of three parts at a
// point in the record's frame, the two side parts moved to either side.
#include "guest/spawning_steps/spawning_steps.h"

using namespace spawning_steps;

namespace {

constexpr u32 kFrame = 1424, kDescA = 16, kDescB = 712;
constexpr s32 kGroupY = -9446, kGroupZ = 9792;

// What a part's fix-up does beyond the handler: the side (0 the middle part,
// -1 or +1 a side part), one spin halfword negated, and the velocity words
// from the spawner's z axis (M6, M8).
enum dir_form { AS_IS, HALF, NEG, NEG_HALF };
struct part_fix {
  u32 model;
  s32 side;
  u32 negated;  // the spin halfword negated, 0 = none
  dir_form d6, d8;
};
constexpr part_fix kGroupA[3] = {
    {0xA93, 0, 0, AS_IS, AS_IS},
    {0xA8D, -1, PIECE_SPIN, HALF, AS_IS},
    {0xA8E, 1, PIECE_SPIN + 2, AS_IS, HALF},
};
constexpr part_fix kGroupB[3] = {
    {0xA94, 0, 0, AS_IS, AS_IS},
    {0xA8F, -1, PIECE_SPIN + 2, NEG_HALF, NEG},
    {0xA90, 1, PIECE_SPIN, NEG, NEG_HALF},
};

s32 shaped(s32 m, dir_form f) {
  switch (f) {
    case HALF:
      return m >> 1;
    case NEG:
      return -m;
    case NEG_HALF:
      return (-m) >> 1;
    default:
      return m;
  }
}

// Instructions of a velocity word's form beyond its load and its store:
// a shift, a negation, or both.
constexpr int shape_steps(dir_form f) { return f == AS_IS ? 0 : f == NEG_HALF ? 2 : 1; }

// The words of a part's fix-up and of a whole group.
constexpr int kSideWords = 2 * 3 + 3 * 3 + 2 * 3;
constexpr int fix_words(const part_fix& p) {
  return 3 + (p.side != 0 ? kSideWords : 0) + 5 + shape_steps(p.d6) + shape_steps(p.d8);
}
constexpr int group_words(const part_fix (&parts)[3]) {
  int n = 5 + 2 + 4;  // the spawn point, the transform's call with its four arguments
  for (const part_fix& p : parts) n += 2 + (2 + 3) + 2 + fix_words(p);
  return n;
}

void fix_up(u32 part, u32 spawner, const part_fix& p) {
  g::wr32(part + object_pool::REC_HANDLER, kDetachHandler);
  const u32 m = spawner + OBJ_WORLD_MATRIX;
  const s32 m0 = g::rds16(m), m2 = g::rds16(m + 4), m6 = g::rds16(m + 12), m8 = g::rds16(m + 16);
  g::charge(3);  // the handler's address formed and stored
  if (p.side != 0) {
    // A 32nd of the spawner's x axis, floored: each a halfword load and two
    // shifts; three words moved (load, add, store), a halfword negated and
    // one turned by 0x2000 (load, step, store).
    const u32 s = u32(m0 >> 5) * u32(p.side), t = u32(m2 >> 5) * u32(p.side);
    g::wr32(part + PIECE_POS, g::rd32(part + PIECE_POS) + s);
    g::wr32(part + PIECE_POS + 8, g::rd32(part + PIECE_POS + 8) + t);
    g::wr32(part + PIECE_OFFSET, g::rd32(part + PIECE_OFFSET) + s);
    g::wr16(part + p.negated, u16(0u - g::rd16(part + p.negated)));
    g::wr16(part + PIECE_ANGLES + 2, u16(g::rd16(part + PIECE_ANGLES + 2) - u32(p.side) * 0x2000u));
    g::charge(kSideWords);
  }
  // M6 and M8 loaded, shaped and stored, 0 stored between them.
  g::wr32(part + PIECE_VEL, u32(shaped(m6, p.d6)));
  g::wr32(part + PIECE_VEL + 4, 0);
  g::wr32(part + PIECE_VEL + 8, u32(shaped(m8, p.d8)));
  g::charge(5 + shape_steps(p.d6) + shape_steps(p.d8));
}

// One group: the spawn point, then the three parts in order; a part the
// pool has no room for is skipped.
[[nodiscard]] bool group(u32 desc, s32 z, const part_fix (&parts)[3], u32 site) {
  const u32 rec = g::r(g::S1);
  g::wr32(desc + PART_OFFSET, 0);
  g::wr32(desc + PART_OFFSET + 4, u32(kGroupY));
  g::wr32(desc + PART_OFFSET + 8, u32(z));
  g::charge(5);
  if (!gx::call4(kPointTransform, site, rec + OBJ_WORLD_MATRIX, desc + PART_OFFSET, rec + OBJ_WORLD_POS,
                 desc + PART_POS))
    return false;
  // Each part's call after the model's store and the call's moves, the part
  // before it fixed up (the sites plausible ones, laid out by the words).
  u32 at = site + 8u + 4u * (2u + 3u);
  for (u32 k = 0; k < 3; ++k) {
    if (k > 0) at += 8u + 4u * u32(2 + fix_words(parts[k - 1]) + 2 + 3);
    g::wr32(desc + PART_SPAWN_MODEL, parts[k].model);
    g::charge(2);
    if (!gx::call3(kLoosePart, at, desc, g::r(g::S1), desc)) return false;
    const u32 part = g::r(g::V0);
    g::charge(2);
    if (part != 0)
      fix_up(part, g::r(g::S1), parts[k]);
    else
      gx::skips(fix_words(parts[k]));  // the fix-up of a part not made
  }
  return true;
}

}  // namespace

// The split between the steps is an estimate (only the range is given): the
// frame 7 and the first-run test 1, the first run's stores 9, the pose
// step's call and argument 3, each request's test 5, each group as its
// parts' words give, its marks 4, the close 4 and the return 2. The 20 words
// these leave of the range's 280 are shared out over the steps by their
// words (the frame and the pose call's and the return's pairs take none),
// each charged at its step's start, so that a path that leaves a group out
// leaves its share with it. The places and the call sites stand where that
// layout puts the steps.
constexpr gx::step kPartGroupSteps[] = {
    {.name = "frame", .fixed = 7},  // sp, ra, s0, s1, the record and the second block
    {.name = "first_test", .words = 1},
    {.name = "first_run", .words = 9},
    {.name = "pose", .words = 1},  // its argument's move
    {.name = "pose_call", .fixed = 2},
    {.name = "request_a", .words = 5},
    {.name = "group_a", .words = group_words(kGroupA)},
    {.name = "marks_a", .words = 4},
    {.name = "request_b", .words = 5},
    {.name = "group_b", .words = group_words(kGroupB)},
    {.name = "marks_b", .words = 4},
    {.name = "close", .words = 4},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kPartGroups = gx::lay_out({.first = 0x800F5474u, .last = 0x800F58D0u}, kPartGroupSteps);

GUEST_ROUTINE(800F5474, 800F58D0) {
  constexpr gx::laid<kPartGroups> lay;
  gx::frame fr(kFrame, 1416);
  fr.keep(g::S0, 1408);
  fr.keep(g::S1, 1412);
  const u32 rec = g::r(g::A0);
  g::r(g::S1, rec);
  g::r(g::S0, fr.sp() + kDescB);
  lay.run("frame");
  g::pc(lay.at("first_test"));
  lay.run("first_test");
  if (g::rds16(rec + SCATTER_STARTED) == 0) {
    g::wr16(rec + SCATTER_STARTED, 1);
    u32 w = g::rd32(kStateFields);
    w &= 0xFFF3FFFFu;
    w &= 0xFFFCFFFFu;
    g::wr32(kStateFields, w);
    lay.run("first_run");
  } else {
    lay.skip("first_run");
  }
  lay.lead("pose");
  if (!gx::call1(kAttachedPose, lay.at("pose_call"), rec)) return;

  // Each group's transform call after its request's test, its spawn point
  // and the call's four moves.
  g::pc(lay.at("request_a"));
  lay.run("request_a");
  if ((g::rd32(kStateFields) & (kGroupARequest | kGroupADone)) == kGroupARequest) {
    lay.lead("group_a");  // its share; the group charges its own words
    if (!group(fr.sp() + kDescA, kGroupZ, kGroupA, lay.site("group_a", 5 + 4))) return;
    g::wr32(kStateFields, g::rd32(kStateFields) | kGroupARequest | kGroupADone);
    lay.run("marks_a");
  } else {
    lay.skip("group_a", "marks_a");  // the first group
  }
  g::pc(lay.at("request_b"));
  lay.run("request_b");
  if ((g::rd32(kStateFields) & (kGroupBRequest | kGroupBDone)) == kGroupBRequest) {
    lay.lead("group_b");  // its share; the group charges its own words
    if (!group(g::r(g::S0), -kGroupZ, kGroupB, lay.site("group_b", 5 + 4))) return;
    g::wr32(kStateFields, g::rd32(kStateFields) | kGroupBRequest | kGroupBDone);
    lay.run("marks_b");
  } else {
    lay.skip("group_b", "marks_b");  // the second group
  }
  fr.restore(g::S0, 1408);
  fr.restore(g::S1, 1412);
  lay.run("close");
  fr.pop();
  g::ret();
}
