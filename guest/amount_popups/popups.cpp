// Amount popups: a gain or loss of 1000 to 10,000 shown as its model in front
// of the camera for 40 frames. A gain drifts up and springs toward its x
// target; a loss slides in x, then in y, and a new loss ends the older ones.
#include "guest/amount_popups/amount_popups.h"

using namespace amount_popups;

namespace {

// The height scale of the model from the frames left: it grows over the first
// five frames, dips over the next five and then holds.
// Its words: the tests 6, the dip's 6, the growth's 4.
constexpr int kDipWords = 6, kGrowWords = 4, kHeightWords = 6 + kDipWords + kGrowWords;
g::fr height_scale(const draw_constants& k, s32 c) {
  g::charge(6);
  if (c <= 30) {
    gx::skips(kDipWords + kGrowWords);  // the dip and the growth
    return g::fr(g::rdf(k.steady));
  }
  if (c <= 35) {
    const fs q = fs::cvt(2 * (40 - c)) / g::rdf(k.dip);
    g::charge(kDipWords);
    gx::skips(kGrowWords);  // the growth
    return g::rdf(k.base) - q;
  }
  g::charge(kGrowWords);
  gx::skips(kDipWords);  // the dip
  return fs::cvt(40 - c) / g::rdf(k.grow);
}

// Draws the popup at its screen position in front of the view: the position
// scaled to view space at depth 131,072 per 773, turned by the view's matrix
// and moved by the view origin; the model's vertical axis then scaled by the
// height scale. `base` is the first address of the routine's draw. Its
// words: the view-space position 27, the matrix's call with its four
// arguments, the turned position 90, the height scale, the scaled axis 21,
// the model's test 3 and its draw's call with three arguments. The places
// are laid out from these words, one after the other from `base`.
constexpr int kModelDraw = 2 + 3;
constexpr int kDrawWords = 27 + 2 + 4 + 90 + kHeightWords + 21 + 3 + kModelDraw;
bool draw(u32 rec, const draw_constants& k, u32 base) {
  const u32 sp = g::r(g::SP);
  s32 v[3];
  for (u32 i = 0; i < 3; ++i) {
    const u32 w = 0u - (g::rd32(rec + POP_POS + 4 * i) << 17);
    v[i] = div773(s32(w));
    g::charge(9);
  }
  g::pc(base + 0x6Cu);
  const u32 m = sp + kMatrixSlot;
  if (!gx::call4(kAngleMatrix, base + 0x7Cu, u32(s32(g::rds16(kViewAngles))), u32(s32(g::rds16(kViewAngles + 2))),
                 u32(s32(g::rds16(kViewAngles + 4))), m))
    return false;
  const fs scale = g::rdf(k.scale);
  for (u32 j = 0; j < 3; ++j) {
    g::pc(base + 0x84u + 0x78u * j);
    fs a = fs::cvt(g::rds16(m + 2 * j)) * scale;
    fs b = fs::cvt(g::rds16(m + 2 * (3 + j))) * scale;
    const fs d = fs::cvt(g::rds16(m + 2 * (6 + j))) * scale;
    a = fs::cvt(v[0]) * a;
    b = fs::cvt(v[1]) * b;
    a = a + b;
    b = fs::cvt(v[2]) * d;
    a = a + b;
    a = a + fs::cvt(g::rds32(kCameraOrigin + 4 * j));
    g::wr32(sp + kPosSlot + 4 * j, u32(fs::trunc(a)));
    g::charge(30);
  }
  g::pc(base + 0x1ECu);
  const fs f = height_scale(k, g::rds16(rec + POP_FRAMES));
  for (u32 i = 3; i < 6; ++i) {
    g::pc(base + 0x22Cu + 0x1Cu * (i - 3));
    const s32 e = fs::trunc(fs::cvt(g::rds16(m + 2 * i)) * f);
    g::wr16(m + 2 * i, u16(e));
    g::charge(7);
  }
  g::pc(base + 0x280u);
  const s16 model = g::rds16(rec + POP_MODEL);
  g::charge(3);
  if (model > 0) {
    if (!gx::call3(kModelPacket, base + 0x298u, u32(s32(model)), sp + kPosSlot, m)) return false;
  } else {
    gx::skips(kModelDraw);  // the model's draw
  }
  return true;
}

// One unpaused frame less; the record's release mark at 0 frames left.
// Paused, neither runs. The steps of the popup's layout `L`.
template <const gx::layout& L>
void count_down(u32 rec, bool paused) {
  constexpr gx::laid<L> lay;
  if (paused) {
    lay.skip("count", "mark");  // the count and the mark
    return;
  }
  const u16 c = u16(g::rd16(rec + POP_FRAMES) - 1u);
  g::wr16(rec + POP_FRAMES, c);
  lay.run("count");
  if (s16(c) > 0) {
    lay.skip("mark");  // the release mark
    return;
  }
  g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | RECF_RELEASE));
  lay.run("mark");
}

template <const gx::layout& L>
void leave(const gx::frame& fr) {
  constexpr gx::laid<L> lay;
  fr.restore(g::S0, kS0Slot);
  lay.run("close");
  fr.pop();
  g::ret();
}

// The draw's words as one step of a popup's layout: the same code in both
// popups, its places laid from its own first word.
constexpr gx::step kDrawStep = {.name = "draw", .fixed = kDrawWords};

// Positive popup: a0 = the record.
// The split between the steps is an estimate: the frame and the pause's
// test 6, the release test 3, the motion 19 and the spring 17, the draw, the
// second pause test 3, the count 7, the release mark 4, the close 3 and the
// return's pair (the frame, the motion, the spring and the count hold the 4
// words of the range's 232 that no step names, so the steps are laid as they
// stand). The places are laid out from these estimates, word after word.
constexpr gx::step kPositiveSteps[] = {
    {.name = "frame", .fixed = 6},
    {.name = "release", .fixed = 3},
    {.name = "motion", .fixed = 19},
    {.name = "spring", .fixed = 17},
    kDrawStep,
    {.name = "tail_pause_test", .fixed = 3},
    {.name = "count", .fixed = 7},
    {.name = "mark", .fixed = 4},
    {.name = "close", .fixed = 3},
    {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kPositiveLayout = gx::lay_out({.first = 0x801052BCu, .last = 0x80105658u}, kPositiveSteps);
}  // namespace

GUEST_ROUTINE(801052BC, 80105658) {
  constexpr gx::laid<kPositiveLayout> lay;
  gx::frame fr(kFrameSize, kRaSlot);
  fr.keep(g::S0, kS0Slot);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  const bool paused = g::rds16(kPause) != 0;
  lay.run("frame");
  if (paused) lay.skip("release", "spring");  // the release test and the motion
  if (!paused) {
    lay.run("release");
    if (g::rd16(rec + REC_FLAGS) & RECF_RELEASE) {
      lay.skip("motion", "mark");  // all to the close
      return leave<kPositiveLayout>(fr);
    }
    // Motion: x from the float x, up by frames left / 16, one deeper, then
    // the damped spring of the x toward its target.
    g::pc(lay.at("motion"));
    g::wr32(rec + POP_POS, u32(fs::trunc(g::rdf(rec + POP_X))));
    const s32 c = g::rds16(rec + POP_FRAMES);
    g::wr32(rec + POP_POS + 4, g::rd32(rec + POP_POS + 4) + u32(c / 16));
    g::wr32(rec + POP_POS + 8, g::rd32(rec + POP_POS + 8) - 1u);
    lay.run("motion");
    g::pc(lay.at("spring"));
    fs t = g::rdf(rec + POP_TARGET_X) - g::rdf(rec + POP_X);
    t = t / g::rdf(kSpringDistance);
    const fs u = g::rdf(rec + POP_VELOCITY) / g::rdf(kSpringDamping);
    t = t - u;
    const fs v = g::rdf(rec + POP_VELOCITY) + t;
    g::wrf(rec + POP_VELOCITY, v);
    g::wrf(rec + POP_X, g::rdf(rec + POP_X) + v);
    lay.run("spring");
  }
  if (!draw(rec, kPositiveDraw, lay.at("draw"))) return;
  g::pc(lay.at("tail_pause_test"));
  lay.run("tail_pause_test");
  count_down<kPositiveLayout>(rec, g::rds16(kPause) != 0);
  leave<kPositiveLayout>(fr);
}

// Negative popup: a0 = the record.
// The split between the steps is an estimate: the frame and the first run's
// test 6, the claim 6, the flag's test 5 and the release mark 6, the pause's
// test 5, the release test 5, the frames' test 6, the slide in x 24 or in y
// 21, the draw, the second pause test 5, the count 9, the release mark 6,
// the close 4 and the return's pair. Each step but the draw holds its share
// of the 37 words of the range's 278 that no step names, by its own words,
// so the steps are laid as they stand. The places are laid out from these
// estimates, word after word.
namespace {
constexpr gx::step kNegativeSteps[] = {
    {.name = "frame", .fixed = 6},
    {.name = "claim", .fixed = 6},
    {.name = "flag_test", .fixed = 5},
    {.name = "flag_mark", .fixed = 6},
    {.name = "pause_test", .fixed = 5},
    {.name = "release", .fixed = 5},
    {.name = "frames_test", .fixed = 6},
    {.name = "slide_x", .fixed = 24},
    {.name = "slide_y", .fixed = 21},
    kDrawStep,
    {.name = "tail_pause_test", .fixed = 5},
    {.name = "count", .fixed = 9},
    {.name = "mark", .fixed = 6},
    {.name = "close", .fixed = 4},
    {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kNegativeLayout = gx::lay_out({.first = 0x8010565Cu, .last = 0x80105AB0u}, kNegativeSteps);
}  // namespace

GUEST_ROUTINE(8010565C, 80105AB0) {
  constexpr gx::laid<kNegativeLayout> lay;
  gx::frame fr(kFrameSize, kRaSlot);
  fr.keep(g::S0, kS0Slot);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  // The first run claims the flag; a later run that finds it cleared by a
  // newer loss ends this popup.
  lay.run("frame");
  if (g::rds16(rec + POP_REGISTERED) == 0) {
    g::wr16(kNegativeFlag, 1);
    g::wr16(rec + POP_REGISTERED, 1);
    lay.run("claim");
    lay.skip("flag_test", "flag_mark");  // the flag's test and the release mark
  } else {
    lay.skip("claim");  // the claim
    lay.run("flag_test");
    if (g::rds16(kNegativeFlag) == 0) {
      g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | RECF_RELEASE));
      lay.run("flag_mark");
    } else {
      lay.skip("flag_mark");  // the release mark
    }
  }
  g::pc(lay.at("pause_test"));
  const bool paused = g::rds16(kPause) != 0;
  lay.run("pause_test");
  if (paused) lay.skip("release", "slide_y");  // the release test and the motion
  if (!paused) {
    lay.run("release");
    if (g::rd16(rec + REC_FLAGS) & RECF_RELEASE) {
      lay.skip("frames_test", "mark");  // all to the close
      return leave<kNegativeLayout>(fr);
    }
    // Motion: first in x (frames left 30 and up), then in y, toward the
    // target, by a step that shrinks with the frames left.
    g::pc(lay.at("frames_test"));
    const s32 c = g::rds16(rec + POP_FRAMES);
    lay.run("frames_test");
    if (c >= 30) {
      const s32 s = 3 * (c - 30) / 2;
      const fs x = fs::cvt(g::rds32(rec + POP_POS));
      const bool toward_lower = g::lt(g::rdf(rec + POP_TARGET_X), x);
      g::wr32(rec + POP_POS, g::rd32(rec + POP_POS) + (toward_lower ? 0u - u32(s) : u32(s)));
      lay.run("slide_x");
      lay.skip("slide_y");  // the slide in y
    } else {
      const s32 s = c / 8;
      const fs y = fs::cvt(g::rds32(rec + POP_POS + 4));
      const bool toward_lower = g::lt(g::rdf(rec + POP_TARGET_Y), y);
      g::wr32(rec + POP_POS + 4, g::rd32(rec + POP_POS + 4) + (toward_lower ? 0u - u32(s) : u32(s)));
      lay.run("slide_y");
      lay.skip("slide_x");  // the slide in x
    }
  }
  if (!draw(rec, kNegativeDraw, lay.at("draw"))) return;
  g::pc(lay.at("tail_pause_test"));
  lay.run("tail_pause_test");
  count_down<kNegativeLayout>(rec, g::rds16(kPause) != 0);
  leave<kNegativeLayout>(fr);
}

// Creator: a0 = the address of the screen point (x, y), a1 = the amount.
// The split between the steps is an estimate: the frame and the argument
// moves 6, the link state's test 4, the latch's 4, the block bit's 3, the
// amount's zero test 3, the thousands' multiply-high and tests 12, the
// allocation's call and test 4, the record's set-up 19, the point and the
// model's thousands 17, the positive set-up 12 with each side of its x
// target 2, the negative set-up 17 with each of its three x targets 2, the
// position 14, the y target 7 with each side 2, the close 5 and the
// return's pair. The steps hold, by their own words, the 20 words of the
// range's 143 that no step names, so they are laid as they stand. The
// places are laid out from these estimates, word after word.
constexpr int kSide = 2, kPositiveWords = 12, kNegativeWords = 17;
constexpr gx::step kCreatorSteps[] = {
    {.name = "entry", .fixed = 6 + 4},
    {.name = "latch", .fixed = 4},
    {.name = "block", .fixed = 3},
    {.name = "zero", .fixed = 3},
    {.name = "thousands", .fixed = 12},
    {.name = "alloc", .fixed = 2 + 2},
    {.name = "record_setup", .fixed = 19},
    {.name = "place", .fixed = 17},
    {.name = "positive", .fixed = kPositiveWords + 2 * kSide},
    {.name = "negative", .fixed = kNegativeWords + 3 * kSide},
    {.name = "position", .fixed = 14},
    {.name = "y_target", .fixed = 7 + 2 * kSide},
    {.name = "close", .fixed = 5},
    {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kCreator = gx::lay_out({.first = 0x80105AB4u, .last = 0x80105CECu}, kCreatorSteps);
using creator_layout = gx::laid<kCreator>;
GUEST_ROUTINE(80105AB4, 80105CEC) {
  constexpr creator_layout lay;
  gx::frame fr(32, 24);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  const u32 point = g::r(g::A0);
  const s32 amount = g::rs(g::A1);
  g::r(g::S0, point);
  g::r(g::S1, u32(amount));
  auto done = [&] {
    fr.restore(g::S0, 16);
    fr.restore(g::S1, 20);
    lay.run("close");
    fr.pop();
    g::ret();
  };
  // An early return leaves out the steps from `first` to the close.
  auto leave = [&](creator_layout::id first) {
    lay.skip(first, "y_target");
    done();
  };
  lay.run("entry");
  if (g::rds32(kLinkMode) == 0) {
    lay.run("latch");
    if (g::rd32(kStateLatch) != 0) return leave("block");
  } else {
    lay.skip("latch");  // the latch's test
  }
  lay.run("block");
  if (g::rd8(kGameFlags) & kBlockBit) return leave("zero");
  const s32 m = amount < 0 ? s32(0u - u32(amount)) : amount;
  lay.run("zero");
  if (m == 0) return leave("thousands");
  const s32 q = div1000(m);
  lay.run("thousands");
  if (s32(u32(q) * 1000u) != m || q >= 11) return leave("alloc");
  if (!g::call(kAlloc, lay.site("alloc"))) return;
  g::pc(lay.at("alloc") + 8u);  // past the call's pair
  const s32 index = g::rs(g::V0);
  lay.lead("alloc", 2);
  // A negative index is a full pool; one outside the pool is none either.
  if (!object_pool::in_pool(index)) return leave("record_setup");
  const u32 rec = kPool + kRecordSize * u32(index);
  g::wr16(rec + REC_INDEX, u16(index));
  g::wr16(rec + REC_FLAGS, 0);
  g::wr16(rec + REC_KIND, u16(kPopupKind));
  g::wr16(rec + POP_REGISTERED, 0);
  g::wr16(rec + REC_WORK + 2, 0);
  g::wr16(rec + REC_WORK + 4, 0);
  g::wr16(rec + POP_FRAMES, u16(kFrames));
  lay.run("record_setup");
  g::pc(lay.at("place"));
  const s32 x = g::rds32(point);
  const s32 per = div1000(amount);
  const bool on_screen = x >= -kScreenHalfWidth && x <= kScreenHalfWidth;
  lay.run("place");
  if (amount > 0) {
    g::wr16(rec + POP_MODEL, u16(kPositiveModels + u32(per)));
    g::wr32(rec + REC_HANDLER, kPositive);
    g::wrf(rec + POP_TARGET_X, on_screen ? fs(fs::cvt(x)) : fs::of_bits(0));
    g::charge(kPositiveWords + kSide);
    gx::skips(kSide + lay.with("negative"));  // the other x target, the negative set-up
  } else {
    g::wr16(rec + POP_MODEL, u16(kNegativeModels - u32(per)));
    g::wr32(rec + REC_HANDLER, kNegative);
    const u32 target = !on_screen ? 0u : x < 0 ? g::rd32(kTargetLeft) : g::rd32(kTargetRight);
    g::wr32(rec + POP_TARGET_X, target);
    g::wr16(kNegativeFlag, 0);
    g::charge(kNegativeWords + kSide);
    gx::skips(2 * kSide + lay.with("positive"));  // the other two x targets, the positive set-up
  }
  g::pc(lay.at("position"));
  g::wr32(rec + POP_POS, u32(x));
  g::wr32(rec + POP_POS + 4, g::rd32(point + 4));
  g::wr32(rec + POP_POS + 8, u32(kDepth));
  g::wr32(rec + POP_VELOCITY, 0);
  g::wrf(rec + POP_X, fs::cvt(x));
  lay.run("position");
  g::pc(lay.at("y_target"));
  g::wr32(rec + POP_TARGET_Y, g::rds32(point + 4) < kUpperRows ? g::rd32(kTargetUp) : 0u);
  g::charge(7 + kSide);
  gx::skips(kSide);  // the other y target
  done();
}
