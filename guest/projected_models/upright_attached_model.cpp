// A model that rides on a carrier (a parent object or one part of a
// multi-part object) and is drawn upright: it is placed through the carrier
// each frame, keeps its world orientation as a matrix and as three angles,
// and is drawn with only the heading of that orientation, at the height of
// the carrier. When the carrier goes away the model stays where it was.
#include "guest/projected_models/projected_models.h"

using namespace projected_models;

namespace {
const fs kZero = fs::of_bits(0);
fr sqrtg(fs s) { return fr(g::lt(s, kZero) ? kZero : fs::sqrt(s)); }
s32 el(u32 m, u32 i) { return g::rds16(m + 2 * i); }
s32 abs32(s32 v) { return v < 0 ? -v : v; }
// (a x b) >> 14 of two Q14 rows of halfwords at a and b, component i.
s32 cross_q14(u32 a, u32 b, u32 i) {
  const u32 j = (i + 1) % 3, k = (i + 2) % 3;
  const u32 v = u32(el(a, j)) * u32(el(b, k)) - u32(el(a, k)) * u32(el(b, j));
  gx::host_multiplies(2);
  g::charge(3 * 2);
  return s32(v) >> 14;
}

// The handler's range, and the stretches of it the description gives:
// through either carrier the placement and the angles after it, and the
// draw. The other steps' words are estimates, each named beside its step.
constexpr u32 kEntry = 0x800665F4u, kLast = 0x8006768Cu;
constexpr u32 kParentPlace = 0x80066700u, kParentAngles = 0x8006688Cu, kParentAnglesLast = 0x80066C20u;
constexpr u32 kPartPlace = 0x80066D3Cu, kPartAngles = 0x80066EC8u, kPartAnglesLast = 0x8006725Cu;
constexpr u32 kDrawStart = 0x80067328u, kDrawLast = 0x80067654u;

// The placement's words are the shared step's (its steps' 95 and 4 more,
// one with each of its four steps).
static_assert(gx::words(kParentPlace, kParentAngles - 4) == kPlaceWords &&
              gx::words(kPartPlace, kPartAngles - 4) == kPlaceWords);
// The angles, after either carrier: the shared steps' charges, each step's
// estimate holding its share of the words the copy's range holds beyond
// them; both copies' ranges hold the same words.
constexpr int kAngleStepWords = pose_maths::world_angle_words(kAttachAngleCharges).total;
constexpr pose_maths::world_angle_charges kAngleCharges =
    attach_angle_charges(gx::words(kParentAngles, kParentAnglesLast) - kAngleStepWords);
static_assert(pose_maths::world_angle_words(kAngleCharges).total == gx::words(kParentAngles, kParentAnglesLast) &&
              pose_maths::world_angle_words(kAngleCharges).total == gx::words(kPartAngles, kPartAnglesLast));

// The height a carrier gives its riders, after the angles: its flag's test
// and the load, 5.
constexpr int kHeightWords = 5;
s32 carrier_height(u32 r) {
  g::charge(kHeightWords);
  if (g::rd16(r + OBJ_DRAW_FLAGS) & DRAWF_ALT_HEIGHT) return g::rds32(r + OBJ_ALT_HEIGHT);
  return g::rds32(r + OBJ_WORLD_POS + 4);
}

// The draw's steps: the model's test, the part-draw flag's, the vertical
// row and the rows' compare, a side from the third row or from the first
// (each with its length's test, then its rows), the position, the other
// height, the z word, the call's moves and jal pair, the call in the
// range's last two words. Each holds its share of the words the draw's
// range holds beyond them, in the rounded split (the call's share with the
// z word, before the call's moves).
constexpr gx::step kDrawSteps[] = {
    {.name = "model", .words = 3},       {.name = "flag", .words = 4},     {.name = "set_up", .words = 12},
    {.name = "third", .words = 30},      {.name = "first", .words = 22},   {.name = "third_rows", .words = 40},
    {.name = "first_rows", .words = 40}, {.name = "position", .words = 7}, {.name = "alt_height", .words = 2},
    {.name = "z", .words = 2},           {.name = "call", .words = 3 + 2},
};
constexpr gx::layout kDraw =
    gx::lay_out({.first = kDrawStart, .last = kDrawLast, .by = gx::split::rounded}, kDrawSteps);
constexpr gx::laid<kDraw> draw;

// The draw: the model upright at the world x, z and the given height, its
// heading taken from the world row with the smaller vertical component.
bool upright_draw(u32 rec, s32 height, u32 sp) {
  g::pc(kDrawStart);
  const s32 model = g::rds16(rec + OBJ_MODEL);
  draw.run("model");
  if (model < kFirstModel) {
    draw.skip("flag", "call");  // not drawn
    return true;
  }
  draw.run("flag");
  if (g::rd16(rec + OBJ_DRAW_FLAGS) & DRAWF_NO_PART_DRAW) {
    draw.skip("set_up", "call");  // not drawn
    return true;
  }
  const u32 d = sp + 32, r0 = d, r1 = d + 6, r2 = d + 12;
  g::wr16(r1, 0);
  g::wr16(r1 + 2, 0x4000);
  g::wr16(r1 + 4, 0);
  const u32 m = rec + OBJ_WORLD_MATRIX;
  draw.run("set_up");
  // A row of no length ends the draw: its rows and the tail left out.
  if (abs32(el(m, 7)) < abs32(el(m, 1))) {
    draw.skip_all({"first", "first_rows"});  // the first row's side
    // From the third row: r0 = vertical x row 2, r2 = r0 x vertical.
    const s32 y0 = el(r1, 0), y1 = el(r1, 1), y2 = el(r1, 2);
    const s32 m6 = el(m, 6), m7 = el(m, 7), m8 = el(m, 8);
    const fs wx = fs::cvt(s32(u32(y1) * u32(m8) - u32(y2) * u32(m7)));
    const fs wy = fs::cvt(s32(u32(y2) * u32(m6) - u32(y0) * u32(m8)));
    const fs wz = fs::cvt(s32(u32(y0) * u32(m7) - u32(y1) * u32(m6)));
    gx::host_multiplies(6);
    g::charge(3 * 6);
    fs s = wx * wx;
    s = s + wy * wy;
    s = s + wz * wz;
    const fs len = sqrtg(s);
    draw.run("third");
    if (g::le(len, kZero)) {
      draw.skip_all({"third_rows", "position", "alt_height", "z", "call"});
      return true;
    }
    const fs f = g::rdf(kUprightRow2Length) / len;
    g::wr16(r0, u16(fs::trunc(wx * f)));
    g::wr16(r0 + 2, u16(fs::trunc(wy * f)));
    g::wr16(r0 + 4, u16(fs::trunc(wz * f)));
    for (u32 i = 0; i < 3; ++i) g::wr16(r2 + 2 * i, u16(cross_q14(r0, r1, i)));
    draw.run("third_rows");
  } else {
    draw.skip_all({"third", "third_rows"});  // the third row's side
    // From the first row: r2 = row 0 x vertical, r0 = vertical x r2.
    const fs wx = fs::cvt(s32(0u - (u32(el(m, 2)) << 14)));
    const fs wy = kZero;
    const fs wz = fs::cvt(s32(u32(el(m, 0)) << 14));
    const fs xx = wx * wx;
    const fs zz = wz * wz;
    const fs len = sqrtg(xx + zz);
    draw.run("first");
    if (g::le(len, kZero)) {
      draw.skip("first_rows", "call");
      return true;
    }
    const fs f = g::rdf(kUprightRow0Length) / len;
    g::wr16(r2, u16(fs::trunc(wx * f)));
    g::wr16(r2 + 2, u16(fs::trunc(wy * f)));
    g::wr16(r2 + 4, u16(fs::trunc(wz * f)));
    for (u32 i = 0; i < 3; ++i) g::wr16(r0 + 2 * i, u16(cross_q14(r1, r2, i)));
    draw.run("first_rows");
  }
  const u32 pos = sp + 16;
  g::wr32(pos, g::rd32(rec + OBJ_WORLD_POS));
  g::wr32(pos + 4, u32(height));
  draw.run("position");
  if (g::rd16(rec + OBJ_DRAW_FLAGS) & DRAWF_ALT_HEIGHT) {
    g::wr32(pos + 4, g::rd32(rec + OBJ_ALT_HEIGHT));
    draw.run("alt_height");
  } else {
    draw.skip("alt_height");  // the other height
  }
  g::wr32(pos + 8, g::rd32(rec + OBJ_WORLD_POS + 8));
  draw.run("z");
  draw.lead("call");
  return gx::call_args(kModelPacket, draw.site("call", 3), 3, u32(model), pos, d);
}

// The frame: the eight s registers, f20 and f22 kept (the keep charges
// them), and 2 more with the record's move. The return: their restores and
// ra's reload, its pair charged by our caller's call; it stands after the
// draw's range, in the range's last words, and holds the one of them that
// its own words leave.
constexpr int kKeptWords = 8 + 2;
constexpr int kFrameWords = kKeptWords + 2;
constexpr int kOwnReturnWords = kKeptWords + 1;
constexpr int kReturnShare = gx::words(kDrawLast + 4, kLast) - 2 - kOwnReturnWords;
// The height of a model carried by nothing, its own world height, 2; a
// part's owner: its test 4 and its record 4, before the owner's height.
constexpr int kOwnHeightWords = 2, kOwnerTestWords = 4, kOwnerWords = 4;
// The steps after the choice that lie outside the given stretches: the
// free copy 30 and the detach 33 (their shared copies' words), each with
// the own height. The words of the range that no estimate names (what the
// frame, the entry and the choice leave before the first placement, and
// the rest after it) belong to them, each holding a share in proportion to
// its own words.
// These shares are not laid out stretch by stretch (the entry to the
// parent's placement, the parent's angles to the part's placement, the
// part's angles to the draw), for nothing says which of these steps lies
// in which stretch: the routine's steps read in their order would put the
// part owner's height, the free copy and the detach after the part's
// angles, and those 80 words do not fit in the 50 before the draw (the
// two copies with their heights alone hold 67, two words a field). Laid
// out in a stretch, they would move a given address or put words where no
// path runs them.
constexpr int kOwnFreeWords = 30 + kOwnHeightWords, kOwnDetachWords = 33 + kOwnHeightWords;
static_assert(kOwnFreeWords + kOwnDetachWords > gx::words(kPartAnglesLast + 4, kDrawStart - 4));
constexpr int kTailExtra = gx::words(kEntry, kLast) - gx::words(kParentPlace, kParentAnglesLast) -
                           gx::words(kPartPlace, kPartAnglesLast) - gx::words(kDrawStart, kDrawLast) -
                           (kFrameWords + kAttachEntryWords + kCarrierChoiceWords) - kHeightWords -
                           (kOwnerTestWords + kOwnerWords + kHeightWords) - (kOwnFreeWords + kOwnDetachWords) -
                           (kOwnReturnWords + kReturnShare + 2);
constexpr int kTailSteps = kOwnFreeWords + kOwnDetachWords;
constexpr int kFreeShare = running_share(kTailExtra, 0, kOwnFreeWords, kTailSteps);
constexpr int kDetachShare = running_share(kTailExtra, kOwnFreeWords, kOwnDetachWords, kTailSteps);
constexpr int kFreeWords = kOwnFreeWords + kFreeShare, kDetachWords = kOwnDetachWords + kDetachShare;
// The words after each carrier's angles: the parent's height; the part's
// owner and its height.
constexpr int kParentHeightWords = kHeightWords, kPartHeightWords = kOwnerTestWords + kOwnerWords + kHeightWords;
}  // namespace

// Attached upright model: a0 = record.
GUEST_ROUTINE(800665F4, 8006768C) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(104, 88);
  keep_saved(fr.sp(), 8, 56, 96, 100);  // its kKeptWords
  g::r(g::S1, rec);
  g::charge(kFrameWords - kKeptWords);
  auto leave = [&] {
    restore_saved(fr.sp(), 8, 56, 96, 100);  // its kKeptWords
    g::charge(kOwnReturnWords - kKeptWords + kReturnShare);
    fr.pop();
    g::ret();
  };
  switch (attach_entry(rec, attach_sites_from(kEntry, kFrameWords))) {
    case ENTRY_UNWOUND:
      return;
    case ENTRY_RELEASED:
      // Released: the choice, the poses and the draw.
      gx::skips(kCarrierChoiceWords + kFreeWords + kDetachWords + kParentHeightWords + kPartHeightWords);
      gx::skips(kParentPlace, kParentAnglesLast);
      gx::skips(kPartPlace, kPartAnglesLast);
      gx::skips(kDrawStart, kDrawLast);
      return leave();
    case ENTRY_ON:
      break;
  }
  u32 carrier = 0;
  s32 height = 0;
  switch (choose_carrier(rec, &carrier)) {
    case CARRIER_NONE:
      copy_local_to_world(rec);
      height = g::rds32(rec + OBJ_WORLD_POS + 4);
      g::charge(kOwnHeightWords + kFreeShare);
      gx::skips(kDetachWords + kParentHeightWords + kPartHeightWords);  // free: the detach and both carriers' steps
      gx::skips(kParentPlace, kParentAnglesLast);
      gx::skips(kPartPlace, kPartAnglesLast);
      break;
    case CARRIER_LOST:
      detach(rec);
      height = g::rds32(rec + OBJ_WORLD_POS + 4);
      g::charge(kOwnHeightWords + kDetachShare);
      gx::skips(kFreeWords + kParentHeightWords + kPartHeightWords);  // lost: the free copy and both carriers' steps
      gx::skips(kParentPlace, kParentAnglesLast);
      gx::skips(kPartPlace, kPartAnglesLast);
      break;
    case CARRIER_PARENT:
      gx::skips(kFreeWords + kDetachWords + kPartHeightWords);  // the copies and the part's steps
      gx::skips(kPartPlace, kPartAnglesLast);
      if (!place(rec, carrier + OBJ_WORLD_MATRIX, carrier + OBJ_WORLD_POS, kUprightParentScale, kParentPlace)) return;
      if (!world_angles(rec, kUprightParentAngles, kParentAngles, kAngleCharges)) return;
      g::pc(kParentAnglesLast + 4);
      height = carrier_height(carrier);
      break;
    case CARRIER_PART: {
      gx::skips(kFreeWords + kDetachWords + kParentHeightWords);  // the copies and the parent's steps
      gx::skips(kParentPlace, kParentAnglesLast);
      if (!place(rec, carrier + PART_MATRIX, carrier + PART_POS, kUprightPartScale, kPartPlace)) return;
      if (!world_angles(rec, kUprightPartAngles, kPartAngles, kAngleCharges)) return;
      g::pc(kPartAnglesLast + 4);
      // The height of the part's owner; a part whose owner lies outside the
      // pool hangs on nothing, and the object's own world height is drawn,
      // as for an object carried by nothing.
      const s32 o = g::rds16(carrier + PART_OWNER);
      g::charge(kOwnerTestWords);
      if (!object_pool::in_pool(o)) {
        height = g::rds32(rec + OBJ_WORLD_POS + 4);
        gx::skips(kOwnerWords + kHeightWords);  // no owner: its record and its height
        break;
      }
      g::charge(kOwnerWords);
      height = carrier_height(record(o));
      break;
    }
  }
  if (!upright_draw(rec, height, fr.sp())) return;
  leave();
}
