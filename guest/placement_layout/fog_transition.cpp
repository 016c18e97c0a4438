// Fog colour and depth-table transition: the game flow records a target fog
// colour, a target depth table resampled from one of the program's curves,
// and a frame count; the per-frame step elsewhere moves towards them.
#include "guest/placement_layout/placement_layout.h"

using namespace placement_layout;

// Targets and frame count of a transition. a0 = curve (negative clears the
// target table), a1 = entries taken from the curve (above 256 means 256),
// a2 = colour 0x00RRGGBB, a3 = frames (0 or less means 1). The delay slot of
// its return is an entry that runs on into the start-up reset below.
GUEST_ROUTINE(8009842C, 80098588, 0x80098588u) {
  if (gx::run_on(pc, 0x80098588u, kFogReset)) return;
  g::frame fr(8);
  g::pc(0x80098430u);
  const s32 frames = g::rs(g::A3);
  g::wr32(kFogFrames, frames > 0 ? u32(frames) : 1u);
  g::charge(5);
  u32 n = g::r(g::A1);
  if (n >= 257u) n = 256u;
  const u32 colour = g::r(g::A2);
  g::pc(0x80098448u);
  g::wr16(kFogTarget, u16((colour >> 8) & 0xFF00u));
  g::wr16(kFogTarget + 2, u16(colour & 0xFF00u));
  g::wr16(kFogTarget + 4, u16((colour << 8) & 0xFF00u));
  g::charge(12);
  const s32 curve = g::rs(g::A0);
  if (curve < 0) {
    // Cleared from the last entry down to the first.
    for (s32 i = 255; i >= 0; --i) {
      g::pc(0x80098474u);
      g::wr16(kFogTargetTable + 2u * u32(i), 0);
      g::loop(3);
    }
    g::pc(0x80098580u);
    g::charge(2);
    fr.pop();
    g::ret();
    return;
  }
  const u32 c = kCurves + kCurveBytes * u32(curve);
  s32 p = 0;
  for (s32 i = 0; i < s32(n); ++i) {
    g::pc(0x800984A4u);
    const s32 k = p >> 8, f = p & 0xFF;
    const u32 ck = g::rd16(c + 2u * u32(k));
    const u32 ck1 = g::rd16(c + 2u * u32(k) + 2u);
    s32 t = s32(u32(s32(ck1) - s32(ck)) * u32(f));
    gx::host_multiplies(1);
    g::charge(3 * 1);
    if (t < 0) t += 255;
    t >>= 8;
    g::wr16(kFogTargetTable + 2u * u32(i), u16(ck + u32(t)));
    g::charge(16);
    p += gx::div_checked(65536u, n, 0x80098500u, 38, 0x80098520u);
    g::pc(0x80098528u);
    g::loop(6);
  }
  // The entries past the curve's share keep the far value.
  for (u32 i = n; i < 256u; ++i) {
    g::pc(0x80098560u);
    g::wr16(kFogTargetTable + 2u * i, 0x1FFFu);
    g::loop(4);
  }
  g::pc(0x80098580u);
  g::charge(2);
  fr.pop();
  g::ret();
}

// Start-up reset: white fog and the far value everywhere, in one frame.
GUEST_ROUTINE(8009858C, 800985B8) {
  gx::frame fr(24, 16);
  g::charge(2);
  if (!gx::call4(kDepthFade, 0x800985A8u, 3, 0, 0x00FFFFFFu, 0)) return;
  g::pc(0x800985B0u);
  g::charge(2);
  fr.pop();
  g::ret();
}
