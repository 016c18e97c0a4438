// The continue prompt while the player decides: the YES picture in the form
// that matches the credits, slowly cycling highlight colours, and below the
// pictures either a blinking panel (a continue is paid for) or the credit box
// with a blinking item and a 3D model at a depth taken from the projection.
#include "guest/continue_flow/continue_flow.h"

using namespace continue_flow;

namespace {
// Rows 19-21, columns 1-38, blank.
[[nodiscard]] bool blank_lower(u32 site) { return fill_tile(site, 1, 19, kBlank, 38, 3); }
}  // namespace

// The split of the 153 words between the steps is an estimate, the larger
// steps' estimates holding their share of the range's words that no step
// names: the frame, the picture's choice and its arguments 12, the call's
// pair 2; the colours 15 with the divide's word, their calls 10; the panel
// layout's test 5, the panel 17 with its jump over the blanking, the
// blanking 7, the marker's store and the jump to the return 4; the credit
// box 6, the patch 11 with its jump over the model, the depth and the model
// 45, the marker's test 4, the blanking 7, the marker's store 2; the return
// 6. The calls stand where these words put them.
GUEST_ROUTINE(80015D24, 80015F84) {
  constexpr int kPanel = 15 + 2, kBlank = 7, kPanelLayout = 5 + kPanel + kBlank + 4, kPatch = 2 + 7 + 2, kModel = 45,
                kCreditLayout = 6 + kPatch + kModel + 4 + kBlank + 2;
  gx::frame fr(48, 40);
  const bool yes = g::rd32(kYesAvailable) != 0;
  g::charge(7);
  if (!block(0x80015D54u, 2, kPictureRow, yes ? kYesPicture : kYesPictureOff, kPictureW, kPictureH)) return;

  const s32 counter = g::rds32(kFlowFrames);
  const s32 k = (counter / 16) % 3;
  gx::host_divides(1);  // the remainder by 3
  g::charge(35 * 1);
  const bool blink_on = (counter & 0x18) != 0;
  g::charge(15);
  if (!colour(0x80015DA4u, kYesColour, yes ? highlight_yes(k) : highlight_yes(0))) return;
  if (!colour(0x80015DB8u, kNoColour, highlight_no(k))) return;

  if (yes) {                   // panel layout
    gx::skips(kCreditLayout);  // the credit layout
    g::charge(5);
    if (blink_on && g::rds32(kLowerMarker) == -1) {
      gx::skips(kBlank);  // the blanking
      if (!gx::call_args(kPanelWidth, 0x80015DD8u, 1, kYesPanel)) return;
      const s32 w = g::rs(g::V0);
      g::charge(7);
      if (!gx::call_args(kPanelDraw, 0x80015E08u, 3, u32(s32(40u - u32(w)) / 2), 20, kYesPanel)) return;
      g::charge(2);
    } else {
      gx::skips(kPanel);  // the panel
      if (!blank_lower(0x80015DE8u)) return;
    }
    g::wr32(kLowerMarker, u32(-1));
    g::charge(4);
    g::charge(4);
    fr.pop();
    g::ret();
    return;
  }

  // Credit layout.
  gx::skips(kPanelLayout);  // the panel layout
  if (!gx::call_args(kCreditBox, 0x80015DC4u, 1, 21)) return;
  const s32 v = g::rs(g::V0);
  g::charge(3);
  if (!blink_on) {
    gx::skips(kModel);  // the model
    const s32 marker = g::rds32(kLowerMarker);
    g::charge(2);
    if (!call5(kFillEntry, 0x80015DF4u, u32(marker), 19, kCreditBoxEntry, 2, 3)) return;
    g::charge(2);
  } else {
    gx::skips(kPatch);  // the patch
    // Depth of the model from the projection setting, through a tangent.
    g::fs f = g::fs::cvt(g::rds16(kProjectionParam));
    f = f * g::rdf(kDepthC0);
    f = f / g::rdf(kDepthC1);
    f = f / g::rdf(kDepthC2);
    g::f(12, f);
    g::charge(15);
    if (!g::call(kTan, 0x80015E14u)) return;
    const g::fs t = g::f(0);
    const s32 n = g::fs::trunc(g::rdf(kDepthC3) / t);
    const s32 z = -(s32(u32(n) << 17) / 773);
    gx::host_divides(1);  // by 773
    g::charge(35 * 1);
    g::charge(17);
    const u32 sp = g::r(g::SP);
    g::wr32(sp + 16, 0);
    g::wr32(sp + 20, 0);
    g::wr32(sp + 24, 0);
    g::wr32(sp + 28, 0x4000);
    g::charge(5);
    if (!call4(kModelDrawPrefixed, 0x80015E84u, kIdleModel, u32(-31199), 1356, u32(z))) return;
  }
  const bool changed = g::rds32(kLowerMarker) != v;
  g::charge(4);
  if (changed) {
    if (!blank_lower(0x80015EB0u)) return;
  } else {
    gx::skips(kBlank);  // the blanking
  }
  g::wr32(kLowerMarker, u32(v));
  g::charge(2);
  g::charge(4);
  fr.pop();
  g::ret();
}
