// Fog colour and depth-table transition: the game flow records a target fog
// colour, a target depth table resampled from one of the program's curves,
// and a frame count; the per-frame step elsewhere moves towards them.
#include "guest/placement_layout/placement_layout.h"

using namespace placement_layout;

// Targets and frame count of a transition. a0 = curve (negative clears the
// target table), a1 = entries taken from the curve (above 256 means 256),
// a2 = colour 0x00RRGGBB, a3 = frames (0 or less means 1). The delay slot of
// its return is an entry that runs on into the start-up reset below. The
// split of the 88 words between the steps is an estimate: six of the frame
// and the frames' store (one of them the 1 that a positive count leaves
// out), four of the count's clamp (one the 256), ten of the colour, two of
// the curve's test; three of the clear's set-up, three of its pass, two of
// its jump to the end; nine of the curve's address and the resampling's
// start; in a resampling pass 34: the entries, the product, the rounding's
// test with its addition, the store, the divide with its mflo and its nine
// guard words (the breaks and the second comparison left out when they do
// not fire), the steps and the branch back; seven of the fill's set-up, six
// of its pass.
GUEST_ROUTINE(8009842C, 80098588, 0x80098588u) {
  if (gx::run_on(pc, 0x80098588u, kFogReset)) return;
  constexpr int kClearPass = 3, kClear = 3 + kClearPass + 2, kResamplePass = 34, kResample = 9 + kResamplePass,
                kFillPass = 6, kFill = 7 + kFillPass;
  g::frame fr(8);
  // The split between the steps is an estimate, and so are the places it
  // lays them at: the frames and the count 10, the target colour 12 from
  // 0x80098454, the clear from 0x80098484, the resampling from 0x800984A4
  // (its pass from 0x800984C8), the fill from 0x80098550.
  g::charge(1);
  g::pc(0x80098430u);
  const s32 frames = g::rs(g::A3);
  g::wr32(kFogFrames, frames > 0 ? u32(frames) : 1u);
  g::charge(4);
  if (frames > 0)
    gx::skips(1);  // the 1
  else
    g::charge(1);
  u32 n = g::r(g::A1);
  g::charge(3);
  if (n >= 257u) {
    n = 256u;
    g::charge(1);
  } else {
    gx::skips(1);  // the 256
  }
  const u32 colour = g::r(g::A2);
  g::pc(0x80098454u);
  g::wr16(kFogTarget, u16((colour >> 8) & 0xFF00u));
  g::wr16(kFogTarget + 2, u16(colour & 0xFF00u));
  g::wr16(kFogTarget + 4, u16((colour << 8) & 0xFF00u));
  g::charge(10 + 2);
  const s32 curve = g::rs(g::A0);
  if (curve < 0) {
    gx::skips(kResample + kFill);  // the resampling and the fill
    // Cleared from the last entry down to the first.
    g::charge(3);
    for (s32 i = 255; i >= 0; --i) {
      g::pc(0x80098490u);
      g::wr16(kFogTargetTable + 2u * u32(i), 0);
      gx::pass_end(i > 0, kClearPass, kClearPass);
    }
    g::charge(2);
    g::pc(0x80098584u);
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(kClear);  // the clear
  const u32 c = kCurves + kCurveBytes * u32(curve);
  s32 p = 0;
  g::charge(9);
  if (s32(n) <= 0) gx::skips(kResamplePass);  // the resampling's pass
  for (s32 i = 0; i < s32(n); ++i) {
    g::pc(0x800984C8u);
    const s32 k = p >> 8, f = p & 0xFF;
    const u32 ck = g::rd16(c + 2u * u32(k));
    const u32 ck1 = g::rd16(c + 2u * u32(k) + 2u);
    s32 t = s32(u32(s32(ck1) - s32(ck)) * u32(f));
    gx::host_multiplies(1);
    g::charge(3 * 1);
    g::charge(10);
    if (t < 0) {
      t += 255;
      g::charge(1);
    } else {
      gx::skips(1);  // the rounding's addition
    }
    t >>= 8;
    g::wr16(kFogTargetTable + 2u * u32(i), u16(ck + u32(t)));
    g::charge(6);
    // The divide, the five guard words it runs and its mflo; the breaks and
    // the second comparison are left out (n lies in 1-256).
    p += gx::div_checked(65536u, n, 0x8009850Cu, 35 + 1 + 5 + 1, 0x8009852Cu);
    gx::skips(4);  // the guards' breaks and the second comparison
    g::pc(0x80098538u);
    gx::pass_end(i + 1 < s32(n), 6, kResamplePass);
  }
  // The entries past the curve's share keep the far value.
  g::charge(7);
  if (n >= 256u) gx::skips(kFillPass);  // the fill's pass
  for (u32 i = n; i < 256u; ++i) {
    g::pc(0x8009856Cu);
    g::wr16(kFogTargetTable + 2u * i, 0x1FFFu);
    gx::pass_end(i + 1 < 256u, kFillPass, kFillPass);
  }
  g::pc(0x80098584u);
  fr.pop();
  g::ret();
}

// Start-up reset: white fog and the far value everywhere, in one frame.
GUEST_ROUTINE(8009858C, 800985B8) {
  gx::frame fr(24, 16);
  g::charge(3);  // the frame and a word before the arguments (an estimate)
  if (!gx::call4(kDepthFade, 0x800985A8u, 3, 0, 0x00FFFFFFu, 0)) return;
  g::pc(0x800985B0u);
  g::charge(1);
  fr.pop();
  g::ret();
}
