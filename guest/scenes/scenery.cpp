// Fixed scenery: pieces chosen near or far by their distance from the viewer,
// placed models within reach (recorded for the gun's hit test), and a second,
// half-turned copy of the scenery around a point its caller gives.
#include "guest/scenes/scenes.h"

using namespace scenes;

namespace {

constexpr u32 kPieces = 0x80231710u;  // 8-byte {X, Z} in units of 128; negative X ends
constexpr u32 kPlaced = 0x80136480u;  // 20-byte entries, model -1 ends
constexpr u32 kNearModel = 0x050Cu;
constexpr u32 kFarModel = 0x0538u;
constexpr u32 kNearLimit = 0x802C1180u;
constexpr u32 kFarLimit = 0x802C1184u;
constexpr u32 kScale = 0x802C1188u;
constexpr u32 kReach = 0x802C118Cu;
constexpr u32 kTurnMul = 0x802C1190u;
constexpr u32 kTurnDiv = 0x802C1194u;
constexpr u32 kCopyScale = 0x802C1198u;
constexpr u32 kCopyReach = 0x802C119Cu;
constexpr u32 kCopyTurnMul = 0x802C11A0u;
constexpr u32 kCopyTurnDiv = 0x802C11A4u;

bool skipped(u32 i) { return i == 28 || i == 33; }
bool near_only(u32 i) { return i == 24 || i == 42; }

using g::fr;
using g::fs;

}  // namespace

// Scene routine: tile grid, scenery pieces, placed models, and the placement
// model group when the viewer is far enough along X. The split between the
// steps is an estimate (only the range is given): the frame 11 (the sp move,
// ra and the registers kept below it), the loops' constants 8, the grid's
// load and the Z test 4, the Z's clear and the jump past the other side 3,
// the other side's count 4, the grid's call's moves 2 and its pair, the X
// and Z tests 8 with 1 for each first piece; a piece's pass 40: its end test
// 3, the skipped pieces' tests 4, the distance 16, the model's choice 6 with
// its three values 1 each, the draw 5, the count and the branch back 3; a
// placed model's pass 64: its end test 3, its place and distance 20, the
// room's test 2, within reach the pose 24, the two calls 11 and the list's
// step 1, the step and the branch back 3; the end mark and the X test 4, the
// group's call 2, the close 12 and the return 2. The frame, the passes and
// the pairs keep their words; the words of the range no step names are
// shared out over the other steps by their words, so that each path charges
// only the shares of the steps it runs.
constexpr int kNearPiecePass = 3 + 4 + 16 + 6 + 3 + 5 + 3;
constexpr int kNearDrawn = 24 + 6 + 5 + 1, kNearPlacedPass = 3 + 20 + 2 + kNearDrawn + 3;
constexpr gx::step kSceneryStepsList[] = {
    {.name = "frame", .fixed = 11},
    {.name = "constants", .words = 8},
    {.name = "z_test", .words = 4},
    {.name = "clear", .words = 3},
    {.name = "other_side", .words = 4},
    {.name = "grid_moves", .words = 2},
    {.name = "grid_pair", .fixed = 2},
    {.name = "xz_tests", .words = 8},
    {.name = "first_29", .words = 1},
    {.name = "first_8", .words = 1},
    {.name = "piece_pass", .fixed = kNearPiecePass},
    {.name = "placed_pass", .fixed = kNearPlacedPass},
    {.name = "end_mark", .words = 4},
    {.name = "group_pair", .fixed = 2},
    {.name = "close", .words = 12},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kSceneryLayout = gx::lay_out({.first = 0x800923E4u, .last = 0x8009270Cu}, kSceneryStepsList);

GUEST_ROUTINE(800923E4, 8009270C) {
  constexpr int kValue = 1;
  constexpr gx::laid<kSceneryLayout> lay;
  const u32 rec = g::r(g::A0);
  gx::frame fr(64, 52);
  lay.run("frame");
  lay.run("constants");
  g::pc(lay.at("z_test"));
  const u32 grid = g::rd32(rec + PR_BLOCK_40);
  const s32 vz0 = g::rds32(kViewZ);
  s32 zs = vz0;
  lay.run("z_test");
  // The tile grid's call is shared by its two counts.
  if (vz0 < 0) {
    zs = 0;
    lay.run("clear");
    lay.skip("other_side");
    lay.lead("grid_moves");  // the moves are the call's
    if (!gx::call2(kTileGrid, lay.at("grid_pair"), grid, 80)) return;
  } else {
    lay.skip("clear", "other_side");
    lay.lead("grid_moves");
    if (!gx::call2(kTileGrid, lay.at("grid_pair"), grid, 56)) return;
  }
  g::pc(lay.at("xz_tests"));
  const s32 vx = g::rds32(kViewX);
  u32 i = 0;
  lay.run("xz_tests");
  if (u32(vx) - 0xE0001u <= 0x17FFEu) {
    i = 29;
    lay.run("first_29");
    lay.skip("first_8");
  } else if (g::rds32(kViewZ) > 0x45880) {
    i = 8;
    lay.skip("first_29");
    lay.run("first_8");
  } else {
    lay.skip("first_29", "first_8");
  }
  const u32 piece_at = lay.at("piece_pass");
  for (;; ++i) {
    g::pc(piece_at);
    const u32 e = kPieces + 8 * i;
    const s32 px = g::rds32(e);
    g::charge(3);
    if (px < 0) {
      gx::skips(kNearPiecePass - 3);  // the rest of the pass
      gx::pass_end(false, 0, kNearPiecePass);
      break;
    }
    g::charge(4);
    if (skipped(i)) {
      gx::skips(16 + 6 + 3 * kValue + 5);  // the distance, the model and its draw
    } else {
      const fs dx = fs::cvt(s32(u32(px) << 7) - g::rds32(kViewX));
      const fs dz = fs::cvt(s32(g::rd32(e + 4) << 7) - zs);
      const fs t0 = dx * dx;
      const fs d = t0 + dz * dz;
      g::charge(16);
      u32 model = 0;
      if (g::lt(d, g::rdf(kNearLimit)))
        model = kNearModel + i;
      else if (g::lt(d, g::rdf(kFarLimit)))
        model = near_only(i) ? kNearModel + i : kFarModel + i;
      g::charge(6);
      if (model) {
        g::charge(kValue);
        gx::skips(2 * kValue);  // the other values
        if (!gx::call3(kPacketDraw, piece_at + 4u * (32 + 3), model, kFixedPos, kFixedMatrix)) return;
      } else {
        gx::skips(3 * kValue + 5);  // the values and the draw
      }
    }
    g::pc(piece_at + 4u * (kNearPiecePass - 3));
    gx::pass_end(true, 3, kNearPiecePass);
  }
  u32 c = kDrawnModels;
  const u32 placed_at = lay.at("placed_pass");
  for (u32 e = kPlaced;; e += 20) {
    g::pc(placed_at);
    const s32 model = g::rds16(e);
    g::charge(3);
    if (model == -1) {
      gx::skips(kNearPlacedPass - 3);  // the rest of the pass
      gx::pass_end(false, 0, kNearPlacedPass);
      break;
    }
    const fs s = g::rdf(kScale);
    const fs x = g::rdf(e + 4) * s;
    const fs z = g::rdf(e + 12) * s;
    const fs dx = x - fs::cvt(g::rds32(kViewX));
    const fs dz = z - fs::cvt(g::rds32(kViewZ));
    const fs t1 = dx * dx;
    const fs d = t1 + dz * dz;
    g::charge(20);
    // Records past the list's room are not drawn: the list ends where the
    // hit-id list begins.
    const bool within = g::lt(d, g::rdf(kReach));
    if (within) g::charge(2);  // the room's test
    if (within && c < kDrawnModelLast) {
      g::wr16(c + 18, u16(model));
      g::wr32(c + 20, u32(fs::trunc(x)));
      g::wr32(c + 24, u32(fs::trunc(g::rdf(e + 8) * s)));
      g::wr32(c + 28, u32(fs::trunc(z)));
      const u32 a = sx16(u32(fs::trunc((g::rdf(e + 16) * g::rdf(kTurnMul)) / g::rdf(kTurnDiv))));
      g::charge(24);
      if (!gx::call4(kSelectedRotation, placed_at + 4u * (3 + 20 + 2 + 24 + 4), 0, a, 0, c)) return;
      if (!gx::call3(kPacketDraw, placed_at + 4u * (3 + 20 + 2 + 24 + 6 + 3), u32(model), c + 20, c)) return;
      c += kDrawnRecord;
      g::charge(1);
    } else {
      gx::skips(kNearDrawn + (within ? 0 : 2));  // the room's test and the drawn model's steps
    }
    g::pc(placed_at + 4u * (kNearPlacedPass - 3));
    gx::pass_end(true, 3, kNearPlacedPass);
  }
  g::pc(lay.at("end_mark"));
  g::wr16(c + 18, 0xFFFFu);
  lay.run("end_mark");
  if (g::rds32(kViewX) > 0xEE000) {
    if (!g::call(kPlacementGroupDraw, lay.at("group_pair"))) return;  // placement model group
  } else {
    lay.skip("group_pair");
  }
  g::pc(lay.at("close"));
  lay.run("close");
  fr.pop();
  g::ret();
}

// (X, Y, Z): the scenery pieces from 22 on at that point with the second
// fixed matrix, and the placed models within reach turned half a turn about it.
// The split between the steps is an estimate (only the range is given): the
// frame 11 (the sp move, ra and the registers kept below it), the three
// arguments' moves 3, the loops' constants 6; a piece's pass 24: its end
// test 3, the skipped pieces' tests 4, the model's choice 6 and the other
// choice's word 1, the draw 7, the count and the branch back 3; a placed
// model's pass 67: its end test 3, its place and distance 24, within reach
// the pose 26 and the two calls 11, the step and the branch back 3; the
// close 14 and the return 2. The frame, the passes and the return keep their
// words; the words of the range no step names are shared out over the
// arguments, the constants and the close by their words.
constexpr int kCopyPiecePass = 3 + 4 + 6 + 1 + 7 + 3, kCopyPlacedPass = 3 + 24 + 26 + 6 + 5 + 3;
constexpr gx::step kCopyStepsList[] = {
    {.name = "frame", .fixed = 11},
    {.name = "arguments", .words = 3},
    {.name = "constants", .words = 6},
    {.name = "piece_pass", .fixed = kCopyPiecePass},
    {.name = "placed_pass", .fixed = kCopyPlacedPass},
    {.name = "close", .words = 14},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kCopyLayout = gx::lay_out({.first = 0x80092710u, .last = 0x80092940u}, kCopyStepsList);

GUEST_ROUTINE(80092710, 80092940) {
  constexpr gx::laid<kCopyLayout> lay;
  constexpr int kPiecePass = kCopyPiecePass, kPlacedPass = kCopyPlacedPass;
  const s32 px = g::rs(g::A0), py = g::rs(g::A1), pz = g::rs(g::A2);
  gx::frame fr(112, 100);
  const u32 sp = fr.sp();
  lay.run("frame");
  lay.run("arguments");
  lay.run("constants");
  const u32 piece_at = lay.at("piece_pass"), placed_at = lay.at("placed_pass");
  for (u32 i = 22;; ++i) {
    g::pc(piece_at);
    const s32 first = g::rds32(kPieces + 8 * i);
    g::charge(3);
    if (first < 0) {
      gx::skips(kPiecePass - 3);  // the rest of the pass
      gx::pass_end(false, 0, kPiecePass);
      break;
    }
    g::charge(4);
    if (skipped(i)) {
      gx::skips(6 + 1 + 7);  // the model and its draw
    } else {
      const u32 model = near_only(i) ? kNearModel + i : kFarModel + i;
      g::charge(6);
      gx::skips(1);  // the other choice
      if (!gx::call5(kValueDraw, piece_at + 4u * (3 + 4 + 6 + 1 + 5), model, u32(px), u32(py), u32(pz), kFixedMatrix2))
        return;
    }
    g::pc(piece_at + 4u * (kPiecePass - 3));
    gx::pass_end(true, 3, kPiecePass);
  }
  const u32 pos = sp + 24, mat = sp + 40;
  for (u32 e = kPlaced;; e += 20) {
    g::pc(placed_at);
    const s32 model = g::rds16(e);
    g::charge(3);
    if (model == -1) {
      gx::skips(kPlacedPass - 3);  // the rest of the pass
      gx::pass_end(false, 0, kPlacedPass);
      break;
    }
    const fs s = g::rdf(kCopyScale);
    const fs x = (-g::rdf(e + 4)) * s;
    const fs z = (-g::rdf(e + 12)) * s;
    const fs t0 = x + fs::cvt(px);
    const fs dx = t0 - fs::cvt(g::rds32(kViewX));
    const fs t1 = z + fs::cvt(pz);
    const fs dz = t1 - fs::cvt(g::rds32(kViewZ));
    const fs t2 = dx * dx;
    const fs d = t2 + dz * dz;
    g::charge(24);
    if (g::lt(d, g::rdf(kCopyReach))) {
      g::wr32(pos, u32(px) + u32(fs::trunc(x)));
      g::wr32(pos + 4, u32(py) + u32(fs::trunc(g::rdf(e + 8) * s)));
      g::wr32(pos + 8, u32(pz) + u32(fs::trunc(z)));
      const s32 t = fs::trunc((g::rdf(e + 16) * g::rdf(kCopyTurnMul)) / g::rdf(kCopyTurnDiv));
      const u32 a = sx16(u32(t) - 0x8000u);
      g::charge(26);
      if (!gx::call4(kSelectedRotation, placed_at + 4u * (3 + 24 + 26 + 4), 0, a, 0, mat)) return;
      if (!gx::call3(kPacketDraw, placed_at + 4u * (3 + 24 + 26 + 6 + 3), u32(model), pos, mat)) return;
    } else {
      gx::skips(26 + 6 + 5);  // the pose and the draw
    }
    g::pc(placed_at + 4u * (kPlacedPass - 3));
    gx::pass_end(true, 3, kPlacedPass);
  }
  g::pc(lay.at("close"));
  lay.run("close");
  fr.pop();
  g::ret();
}
