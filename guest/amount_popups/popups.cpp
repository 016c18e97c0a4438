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

// The words of a per-frame routine's steps after its draw: the second pause
// test, the count, the release mark and the close.
struct tail_words {
  int pause_test, count, mark, close;
};

// One unpaused frame less; the record's release mark at 0 frames left.
// Paused, neither runs.
void count_down(u32 rec, bool paused, const tail_words& t) {
  if (paused) {
    gx::skips(t.count + t.mark);  // the count and the mark
    return;
  }
  const u16 c = u16(g::rd16(rec + POP_FRAMES) - 1u);
  g::wr16(rec + POP_FRAMES, c);
  g::charge(t.count);
  if (s16(c) > 0) {
    gx::skips(t.mark);  // the release mark
    return;
  }
  g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | RECF_RELEASE));
  g::charge(t.mark);
}

void leave(const gx::frame& fr, const tail_words& t) {
  fr.restore(g::S0, kS0Slot);
  g::charge(t.close);
  fr.pop();
  g::ret();
}

}  // namespace

// Positive popup: a0 = the record.
// The split between the steps is an estimate: the frame and the pause's
// test 6, the release test 3, the motion 19 and the spring 17, the draw, the
// second pause test 3, the count 7, the release mark 4, the close 3 (the
// frame, the motion, the spring and the count hold the 4 words of the
// range's 232 that no step names; the draw is the same code in both popups).
// The places are laid out from these estimates, word after word.
GUEST_ROUTINE(801052BC, 80105658) {
  constexpr int kRelease = 3, kMotion = 19, kSpring = 17;
  constexpr tail_words kTail{.pause_test = 3, .count = 7, .mark = 4, .close = 3};
  gx::frame fr(kFrameSize, kRaSlot);
  fr.keep(g::S0, kS0Slot);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  const bool paused = g::rds16(kPause) != 0;
  g::charge(6);
  if (paused) gx::skips(kRelease + kMotion + kSpring);  // the release test and the motion
  if (!paused) {
    g::charge(kRelease);
    if (g::rd16(rec + REC_FLAGS) & RECF_RELEASE) {
      gx::skips(kMotion + kSpring + kDrawWords + kTail.pause_test + kTail.count + kTail.mark);  // all to the close
      return leave(fr, kTail);
    }
    // Motion: x from the float x, up by frames left / 16, one deeper, then
    // the damped spring of the x toward its target.
    g::pc(0x801052E0u);
    g::wr32(rec + POP_POS, u32(fs::trunc(g::rdf(rec + POP_X))));
    const s32 c = g::rds16(rec + POP_FRAMES);
    g::wr32(rec + POP_POS + 4, g::rd32(rec + POP_POS + 4) + u32(c / 16));
    g::wr32(rec + POP_POS + 8, g::rd32(rec + POP_POS + 8) - 1u);
    g::charge(kMotion);
    g::pc(0x8010532Cu);
    fs t = g::rdf(rec + POP_TARGET_X) - g::rdf(rec + POP_X);
    t = t / g::rdf(kSpringDistance);
    const fs u = g::rdf(rec + POP_VELOCITY) / g::rdf(kSpringDamping);
    t = t - u;
    const fs v = g::rdf(rec + POP_VELOCITY) + t;
    g::wrf(rec + POP_VELOCITY, v);
    g::wrf(rec + POP_X, g::rdf(rec + POP_X) + v);
    g::charge(kSpring);
  }
  if (!draw(rec, kPositiveDraw, 0x80105370u)) return;
  g::pc(0x80105610u);
  g::charge(kTail.pause_test);
  count_down(rec, g::rds16(kPause) != 0, kTail);
  leave(fr, kTail);
}

// Negative popup: a0 = the record.
// The split between the steps is an estimate: the frame and the first run's
// test 6, the claim 6, the flag's test 5 and the release mark 6, the pause's
// test 5, the release test 5, the frames' test 6, the slide in x 24 or in y
// 21, the draw, the second pause test 5, the count 9, the release mark 6,
// the close 4. Each step but the draw (the same code in both popups) holds
// its share of the 37 words of the range's 278 that no step names, by its
// own words. The places are laid out from these estimates, word after word.
GUEST_ROUTINE(8010565C, 80105AB0) {
  constexpr int kClaim = 6, kFlagTest = 5, kMark = 6, kPauseTest = 5, kRelease = 5, kFramesTest = 6, kSlideX = 24,
                kSlideY = 21;
  constexpr int kMotion = kFramesTest + kSlideX + kSlideY;
  constexpr tail_words kTail{.pause_test = 5, .count = 9, .mark = 6, .close = 4};
  gx::frame fr(kFrameSize, kRaSlot);
  fr.keep(g::S0, kS0Slot);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  // The first run claims the flag; a later run that finds it cleared by a
  // newer loss ends this popup.
  g::charge(6);
  if (g::rds16(rec + POP_REGISTERED) == 0) {
    g::wr16(kNegativeFlag, 1);
    g::wr16(rec + POP_REGISTERED, 1);
    g::charge(kClaim);
    gx::skips(kFlagTest + kMark);  // the flag's test and the release mark
  } else {
    gx::skips(kClaim);  // the claim
    g::charge(kFlagTest);
    if (g::rds16(kNegativeFlag) == 0) {
      g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | RECF_RELEASE));
      g::charge(kMark);
    } else {
      gx::skips(kMark);  // the release mark
    }
  }
  g::pc(0x801056B8u);
  const bool paused = g::rds16(kPause) != 0;
  g::charge(kPauseTest);
  if (paused) gx::skips(kRelease + kMotion);  // the release test and the motion
  if (!paused) {
    g::charge(kRelease);
    if (g::rd16(rec + REC_FLAGS) & RECF_RELEASE) {
      gx::skips(kMotion + kDrawWords + kTail.pause_test + kTail.count + kTail.mark);  // all to the close
      return leave(fr, kTail);
    }
    // Motion: first in x (frames left 30 and up), then in y, toward the
    // target, by a step that shrinks with the frames left.
    g::pc(0x801056E0u);
    const s32 c = g::rds16(rec + POP_FRAMES);
    g::charge(kFramesTest);
    if (c >= 30) {
      const s32 s = 3 * (c - 30) / 2;
      const fs x = fs::cvt(g::rds32(rec + POP_POS));
      const bool toward_lower = g::lt(g::rdf(rec + POP_TARGET_X), x);
      g::wr32(rec + POP_POS, g::rd32(rec + POP_POS) + (toward_lower ? 0u - u32(s) : u32(s)));
      g::charge(kSlideX);
      gx::skips(kSlideY);  // the slide in y
    } else {
      const s32 s = c / 8;
      const fs y = fs::cvt(g::rds32(rec + POP_POS + 4));
      const bool toward_lower = g::lt(g::rdf(rec + POP_TARGET_Y), y);
      g::wr32(rec + POP_POS + 4, g::rd32(rec + POP_POS + 4) + (toward_lower ? 0u - u32(s) : u32(s)));
      g::charge(kSlideY);
      gx::skips(kSlideX);  // the slide in x
    }
  }
  if (!draw(rec, kNegativeDraw, 0x801057ACu)) return;
  g::pc(0x80105A4Cu);
  g::charge(kTail.pause_test);
  count_down(rec, g::rds16(kPause) != 0, kTail);
  leave(fr, kTail);
}

// Creator: a0 = the address of the screen point (x, y), a1 = the amount.
// The split between the steps is an estimate: the frame and the argument
// moves 6, the link state's test 4, the latch's 4, the block bit's 3, the
// amount's zero test 3, the thousands' multiply-high and tests 12, the
// allocation's call and test 4, the record's set-up 19, the point and the
// model's thousands 17, the positive set-up 12 with each side of its x
// target 2, the negative set-up 17 with each of its three x targets 2, the
// position 14, the y target 7 with each side 2, the close 5. The steps
// hold, by their own words, the 20 words of the range's 143 that no step
// names. The places are laid out from these estimates, word after word.
GUEST_ROUTINE(80105AB4, 80105CEC) {
  constexpr int kEntry = 6 + 4, kLatch = 4, kBlock = 3, kZero = 3, kThousands = 12, kAllocTest = 2 + 2;
  constexpr int kRecordSetUp = 19, kPlace = 17, kSide = 2, kPositiveWords = 12, kNegativeWords = 17;
  constexpr int kPositiveSetUp = kPositiveWords + 2 * kSide, kNegativeSetUp = kNegativeWords + 3 * kSide;
  constexpr int kPosition = 14, kYTarget = 7, kClose = 5;
  constexpr int kTail = kPosition + kYTarget + 2 * kSide;
  constexpr int kAfterLatch =
      kBlock + kZero + kThousands + kAllocTest + kRecordSetUp + kPlace + kPositiveSetUp + kNegativeSetUp + kTail;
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
    g::charge(kClose);
    fr.pop();
    g::ret();
  };
  // The rest of the routine up to the close, left out by an early return.
  int rest = kAfterLatch;
  auto leave = [&] {
    gx::skips(rest);
    done();
  };
  g::charge(kEntry);
  if (g::rds32(kLinkMode) == 0) {
    g::charge(kLatch);
    if (g::rd32(kStateLatch) != 0) return leave();
  } else {
    gx::skips(kLatch);  // the latch's test
  }
  g::charge(kBlock);
  rest -= kBlock;
  if (g::rd8(kGameFlags) & kBlockBit) return leave();
  const s32 m = amount < 0 ? s32(0u - u32(amount)) : amount;
  g::charge(kZero);
  rest -= kZero;
  if (m == 0) return leave();
  const s32 q = div1000(m);
  g::charge(kThousands);
  rest -= kThousands;
  if (s32(u32(q) * 1000u) != m || q >= 11) return leave();
  if (!g::call(kAlloc, 0x80105B34u)) return;
  g::pc(0x80105B3Cu);
  const s32 index = g::rs(g::V0);
  g::charge(kAllocTest - 2);
  rest -= kAllocTest;
  // A negative index is a full pool; one outside the pool is none either.
  if (!object_pool::in_pool(index)) return leave();
  const u32 rec = kPool + kRecordSize * u32(index);
  g::wr16(rec + REC_INDEX, u16(index));
  g::wr16(rec + REC_FLAGS, 0);
  g::wr16(rec + REC_KIND, u16(kPopupKind));
  g::wr16(rec + POP_REGISTERED, 0);
  g::wr16(rec + REC_WORK + 2, 0);
  g::wr16(rec + REC_WORK + 4, 0);
  g::wr16(rec + POP_FRAMES, u16(kFrames));
  g::charge(kRecordSetUp);
  g::pc(0x80105B90u);
  const s32 x = g::rds32(point);
  const s32 per = div1000(amount);
  const bool on_screen = x >= -kScreenHalfWidth && x <= kScreenHalfWidth;
  g::charge(kPlace);
  if (amount > 0) {
    g::wr16(rec + POP_MODEL, u16(kPositiveModels + u32(per)));
    g::wr32(rec + REC_HANDLER, kPositive);
    g::wrf(rec + POP_TARGET_X, on_screen ? fs(fs::cvt(x)) : fs::of_bits(0));
    g::charge(kPositiveWords + kSide);
    gx::skips(kSide + kNegativeSetUp);  // the other x target, the negative set-up
  } else {
    g::wr16(rec + POP_MODEL, u16(kNegativeModels - u32(per)));
    g::wr32(rec + REC_HANDLER, kNegative);
    const u32 target = !on_screen ? 0u : x < 0 ? g::rd32(kTargetLeft) : g::rd32(kTargetRight);
    g::wr32(rec + POP_TARGET_X, target);
    g::wr16(kNegativeFlag, 0);
    g::charge(kNegativeWords + kSide);
    gx::skips(2 * kSide + kPositiveSetUp);  // the other two x targets, the positive set-up
  }
  g::pc(0x80105C70u);
  g::wr32(rec + POP_POS, u32(x));
  g::wr32(rec + POP_POS + 4, g::rd32(point + 4));
  g::wr32(rec + POP_POS + 8, u32(kDepth));
  g::wr32(rec + POP_VELOCITY, 0);
  g::wrf(rec + POP_X, fs::cvt(x));
  g::charge(kPosition);
  g::pc(0x80105CA8u);
  g::wr32(rec + POP_TARGET_Y, g::rds32(point + 4) < kUpperRows ? g::rd32(kTargetUp) : 0u);
  g::charge(kYTarget + kSide);
  gx::skips(kSide);  // the other y target
  done();
}
