// The track follower: plays its key-framed track relative to the record it
// is linked to, blends in from the spawning part's pose over its first 30
// frames, and ends itself when its track runs out or its link goes.
#include <initializer_list>

#include "guest/linked_track_followers/linked_track_followers.h"

using namespace linked_track_followers;

namespace {

constexpr u32 kFrameSize = 48, kRaSlot = 44, kS0 = 40;

// The row of a blended matrix as floats: d x S + c x O for one element.
fr blend_element(fs d, fs c, u32 rec, u32 k) {
  const fs t0 = d * fs::cvt(g::rds16(rec + FOLLOWER_START_MATRIX + 2 * k));
  const fs t1 = c * fs::cvt(g::rds16(rec + PART_MATRIX + 2 * k));
  return t0 + t1;
}

// A length from a sum of squares, a negative sum counting as 0.
fs length(fs s) {
  const fs zero = fs::of_bits(0);
  g::charge(4);
  if (g::lt(s, zero)) return zero;
  return fs::sqrt(s);
}

// The words of the blend's last steps: row 3's store 40, row 2's cross
// product and length 20 + 4, its store 50, row 0 40; and the copy of the
// start matrix that a zero length leaves in their place, 27.
constexpr int kRow3Store = 40, kRow2 = 20 + 4, kRow2Store = 50, kRow0 = 40, kCopyWords = 27;
constexpr int kBlendWords = 20 + 3 * 12 + 12 + 6 * 10 + 4 + 10 + kRow3Store + kRow2 + kRow2Store + kRow0 + kCopyWords;

void copy_start(u32 rec) {
  for (u32 k = 0; k < 9; ++k)
    g::wr16(rec + FOLLOWER_BLEND_MATRIX + 2 * k, g::rd16(rec + FOLLOWER_START_MATRIX + 2 * k));
  g::charge(kCopyWords);
}

// The blend of frames 0-29: position and orientation weighted toward the
// track pose as the frame number grows; E's rows 2 and 1 normalised, row 0
// their cross product.
void blend(u32 rec, s32 n) {
  const fs zero = fs::of_bits(0);
  g::pc(0x800EF900u);
  const fs q = fs::cvt(n) / g::rdf(kBlendDivisor);
  const fs u = g::rdf(kBlendUnit) - q;
  const fs u2 = u * u;
  const fs u3 = u2 * u;
  const fs u4 = u3 * u;
  const fs w = g::rdf(kBlendUnit) - u4;
  const fs v = g::rdf(kBlendUnit) - w;
  g::charge(20);
  for (u32 j = 0; j < 3; ++j) {
    const fs t0 = w * fs::cvt(g::rds32(rec + PART_POS + 4 * j));
    const fs t1 = v * fs::cvt(g::rds32(rec + FOLLOWER_START_POS + 4 * j));
    g::wr32(rec + PART_POS + 4 * j, u32(fs::trunc(t0 + t1)));
    g::charge(12);
  }
  fs c = w;
  if (g::lt(w, zero)) c = zero;
  if (g::lt(g::rdf(kWeightCap), w)) c = g::rdf(kWeightCap);
  const fs d = g::rdf(kOrientUnit) - c;
  g::charge(12);
  fs b[9];
  for (u32 k : {0u, 1u, 2u, 6u, 7u, 8u}) {
    b[k] = blend_element(d, c, rec, k);
    g::charge(10);
  }
  const fs s3a = b[6] * b[6];
  const fs s3b = s3a + b[7] * b[7];
  const fs s3 = s3b + b[8] * b[8];
  const fs l3 = length(s3);
  g::charge(10);
  if (g::le(l3, zero)) {
    gx::skips(kRow3Store + kRow2 + kRow2Store + kRow0);  // the rows' stores
    return copy_start(rec);
  }
  const fs g3 = g::rdf(kRow3Length) / l3;
  for (u32 j = 0; j < 3; ++j) g::wr16(rec + FOLLOWER_BLEND_MATRIX + 2 * (6 + j), u16(u32(fs::trunc(b[6 + j] * g3))));
  g::charge(kRow3Store);
  const fs x0 = b[7] * b[2];
  const fs x = x0 - b[1] * b[8];
  const fs y0 = b[8] * b[0];
  const fs y = y0 - b[2] * b[6];
  const fs z0 = b[6] * b[1];
  const fs z = z0 - b[0] * b[7];
  const fs s2a = x * x;
  const fs s2b = s2a + y * y;
  const fs s2 = s2b + z * z;
  const fs l2 = length(s2);
  g::charge(20);
  if (g::le(l2, zero)) {
    gx::skips(kRow2Store + kRow0);  // rows 2 and 0's stores
    return copy_start(rec);
  }
  const fs g2 = g::rdf(kRow2Length) / l2;
  g::wr16(rec + FOLLOWER_BLEND_MATRIX + 6, u16(u32(fs::trunc(x * g2))));
  g::wr16(rec + FOLLOWER_BLEND_MATRIX + 8, u16(u32(fs::trunc(y * g2))));
  g::wr16(rec + FOLLOWER_BLEND_MATRIX + 10, u16(u32(fs::trunc(z * g2))));
  g::charge(kRow2Store);
  auto e = [&](u32 i, u32 j) { return s32(g::rds16(rec + FOLLOWER_BLEND_MATRIX + 2 * (3 * i + j))); };
  using spinning_parts::mul;
  const s32 e00 = s32(u32(mul(e(1, 1), e(2, 2))) - u32(mul(e(1, 2), e(2, 1)))) >> 14;
  const s32 e01 = s32(u32(mul(e(2, 0), e(1, 2))) - u32(mul(e(1, 0), e(2, 2)))) >> 14;
  const s32 e02 = s32(u32(mul(e(2, 1), e(1, 0))) - u32(mul(e(1, 1), e(2, 0)))) >> 14;
  g::wr16(rec + FOLLOWER_BLEND_MATRIX, u16(u32(e00)));
  g::wr16(rec + FOLLOWER_BLEND_MATRIX + 2, u16(u32(e01)));
  g::wr16(rec + FOLLOWER_BLEND_MATRIX + 4, u16(u32(e02)));
  g::charge(kRow0);
  gx::skips(kCopyWords);  // the copy of the start matrix
}

}  // namespace

// The split between the steps is an estimate (only the range is given):
// the frame 6, the end tests 5, 3, 3 and 3, the end 4, the track's call with
// four moves, the position and the orientation 198, the blend's test 3, the
// blend 323, the draw's call with three moves, the counter 6, the close 4
// and the return 2. The 32 words these leave of the range's 603 are shared
// out over the steps by their words (the frame and the calls' and the
// return's pairs take none), so that a record that ends charges only the
// shares of the steps it ran. The two call sites stand where that layout
// puts them.
constexpr gx::step kFollowerSteps[] = {
    {.name = "frame", .fixed = 3},  // sp, ra, s0
    {.name = "entry", .words = 3},           {.name = "track_test", .words = 5}, {.name = "link_test", .words = 3},
    {.name = "release_test", .words = 3},    {.name = "kind_test", .words = 3},  {.name = "end", .words = 4},
    {.name = "track", .words = 4},  // its four argument moves
    {.name = "track_call", .fixed = 2},      {.name = "poses", .words = 198},    {.name = "blend_test", .words = 3},
    {.name = "blend", .words = kBlendWords}, {.name = "draw", .words = 3},  // its three argument moves
    {.name = "draw_call", .fixed = 2},       {.name = "counter", .words = 6},    {.name = "close", .words = 4},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kFollower = gx::lay_out({.first = 0x800EF4ACu, .last = 0x800EFE14u}, kFollowerSteps);

GUEST_ROUTINE(800EF4AC, 800EFE14) {
  constexpr gx::laid<kFollower> lay;
  constexpr int kMain = lay.steps("track", "counter");
  gx::frame fr(kFrameSize, kRaSlot);
  fr.keep(g::S0, kS0);
  lay.run("frame");
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  lay.run("entry");
  auto leave = [&] {
    fr.restore(g::S0, kS0);
    fr.pop();
    lay.run("close");
    g::ret();
  };
  // Ends the record, the end tests after it (`tests_left` words) and the
  // rest left out.
  auto end = [&](int tests_left) {
    gx::skips(tests_left + kMain);  // the tests after it, the track, the poses and the draw
    g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | object_pool::RECF_RELEASE));
    lay.run("end");
    leave();
  };
  // The end test: the track first, then the link. A link past the pool's
  // last record counts as none.
  g::pc(lay.at("track_test"));
  lay.run("track_test");
  if (g::rds16(rec + FOLLOWER_FRAME) >= g::rds16(rec + (PART_TRACK_STATE + 2)) && g::rds16(rec + PART_MODEL) >= 128)
    return end(lay.steps("link_test", "kind_test"));
  const s32 li = g::rds16(rec + PART_OWNER);
  lay.run("link_test");
  if (!spinning_parts::in_pool(li)) return end(lay.steps("release_test", "kind_test"));
  const u32 link = object_pool::record(li);
  lay.run("release_test");
  if (g::rd16(link + REC_FLAGS) & object_pool::RECF_RELEASE) return end(lay.with("kind_test"));
  const s32 kind = g::rds16(link + REC_KIND);
  lay.run("kind_test");
  spinning_parts::mount_frame m;
  if (kind == object_pool::KIND_OBJECT)
    m = {link + OBJ_WORLD_POS, link + OBJ_WORLD_MATRIX};
  else if (kind == object_pool::KIND_PART)
    m = {link + PART_POS, link + PART_MATRIX};
  else
    return end(0);
  lay.skip("end");

  lay.lead("track");
  if (!gx::call4(kTrackEval, lay.at("track_call"), u32(s32(g::rds16(rec + FOLLOWER_FRAME))), rec + PART_TRACK_STATE,
                 rec + PART_OFFSET, rec + PART_ANGLES))
    return;
  g::pc(lay.at("poses"));
  lay.lead("poses");  // its share; the placing and the rotation charge their own words
  spinning_parts::place(rec, m, kOffsetScale);
  spinning_parts::rotate_into(g::rd16(rec + PART_ANGLES), g::rd16(rec + PART_ANGLES + 2),
                              g::rd16(rec + PART_ANGLES + 4), m.matrix, rec + PART_MATRIX);

  const s32 n = g::rds16(rec + FOLLOWER_FRAME);
  u32 drawn = rec + PART_MATRIX;
  lay.run("blend_test");
  if (n < kBlendFrames) {
    lay.lead("blend");  // its share; the blend charges its own words
    blend(rec, n);
    drawn = rec + FOLLOWER_BLEND_MATRIX;
  } else {
    lay.skip("blend");
  }
  lay.lead("draw");
  if (!gx::call3(kModelPacket, lay.at("draw_call"), u32(s32(g::rds16(rec + PART_MODEL))), rec + PART_POS, drawn))
    return;
  if (g::rds16(kPause) == 0) g::wr16(rec + FOLLOWER_FRAME, u16(g::rd16(rec + FOLLOWER_FRAME) + 1));
  lay.run("counter");
  leave();
}
