// The object that runs the bottom message line: it selects its message
// screen, shows the centred panel of messages 3, 6 and 9 for its first two
// seconds, passes each newly posted message byte to the line in one of two
// colours, and clears what it put on the text layer when it ends.
#include "guest/bottom_line_message/bottom_line_message.h"

using namespace bottom_line_message;

namespace {

// The column that centres a panel of width w.
s32 centre(s32 w) { return (37 - w) / 2; }

// Blanks the 12 x 3 area of the centred panel of kind k on row 10.
[[nodiscard]] bool blank_panel(u32 kind, u32 width_site, u32 fill_site) {
  if (!gx::call1(kPanelWidth, width_site, kind)) return false;
  g::pc(width_site + 8);
  const s32 col = centre(g::rs(g::V0));
  g::charge(4);
  return gx::call5(kFillTile, fill_site, u32(col), 10, text_layer::kBlank, 12, 3);
}

}  // namespace

// a0 = the record.
GUEST_ROUTINE(8010400C, 80104378) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(32, 24);
  fr.keep(g::S0, 20);
  g::r(g::S0, rec);
  g::charge(6);
  auto leave = [&fr]() {
    fr.restore(g::S0, 20);
    g::charge(3);
    fr.pop();
    g::ret();
  };

  g::pc(0x80104020u);
  g::charge(3);
  if (g::rds16(kPause) == 0) {
    const bool update = g::rds16(rec + OBJ_SKIP_UPDATE) == 0 && g::rd32(rec + REC_DESCRIPTOR) != 0;
    g::charge(6);
    if (update && !gx::call1(prog::kObjectUpdate, 0x80104044u, rec + OBJ_STATE_FLAGS)) return;
    g::pc(0x8010404Cu);
    g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & ~OBJF_ONE_FRAME);
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(6);
    if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      // The end: the release mark, then what the object put on the text layer.
      g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | RECF_RELEASE));
      g::charge(6);
      if (g::rds16(rec + MSG_PHASE) == 0) return leave();
      g::pc(0x80104290u);
      g::charge(6);
      if (g::rds16(rec + MSG_PANEL) != -1 && (g::rd16(rec + MSG_PANEL_FLAGS) & 1)) {
        if (!blank_panel(u32(s32(g::rds16(rec + MSG_PANEL))), 0x801042A8u, 0x801042CCu)) return;
      }
      g::pc(0x801042D4u);
      g::charge(6);
      if (g::rd32(kPanelOn) != 0 && g::rd32(kLinkMode) != 0) {
        if (!gx::call5(kFillTile, 0x801042FCu, 6, 1, text_layer::kBlank, 33, 2)) return;
        g::pc(0x80104304u);
        g::wr32(kPanelOn, 0);
        g::charge(1);
      }
      g::pc(0x80104308u);
      g::charge(4);
      if (g::rd16(rec + MSG_NUMBER) >= 2 && !g::call(kLeaveMessage, 0x80104318u)) return;
      return leave();
    }
    g::wr16(rec + MSG_AGE, u16(g::rd16(rec + MSG_AGE) + 1));
    g::charge(3);
  }

  // The message screen: chosen at the first frame, again in screen mode 2.
  g::pc(0x80104080u);
  g::charge(3);
  if (g::rds16(rec + MSG_PHASE) == 0) {
    if (!gx::call1(kMessageScreen, 0x80104090u, u32(s32(g::rds16(rec + MSG_NUMBER))))) return;
    g::pc(0x80104098u);
    g::wr16(rec + MSG_PHASE, 1);
    g::wr16(rec + MSG_LAST, 0xFFFFu);
    g::wr16(rec + MSG_PANEL_FLAGS, 0);
    const s32 n = g::rds16(rec + MSG_NUMBER);
    g::wr16(rec + MSG_PANEL, (n == 3 || n == 6 || n == 9) ? u16(kCentredPanel) : 0xFFFFu);
    g::charge(14);
  } else {
    g::charge(3);
    if (g::rds32(kScreenMode) == 2 && !gx::call1(kMessageScreen, 0x801040E4u, u32(s32(g::rds16(rec + MSG_NUMBER)))))
      return;
  }

  // The centred panel while the age lies in 2..119, blanked once after.
  g::pc(0x801040ECu);
  g::charge(3);
  if (g::rds16(rec + MSG_PANEL) != -1) {
    g::charge(5);
    if (g::rds16(rec + MSG_AGE) >= 120 && g::rds16(rec + MSG_PANEL_FLAGS) > 0) {
      if (!blank_panel(u32(s32(g::rds16(rec + MSG_PANEL))), 0x80104110u, 0x80104134u)) return;
      g::pc(0x8010413Cu);
      g::wr16(rec + MSG_PANEL, 0xFFFFu);
      g::wr16(rec + MSG_PANEL_FLAGS, u16(g::rd16(rec + MSG_PANEL_FLAGS) & ~1u));
      g::charge(5);
    } else {
      const u32 age = g::rd16(rec + MSG_AGE);
      g::charge(6);
      if (age - 2u < 118u && g::rd32(kLinkMode) != 0) {
        const s32 mode = g::rds32(kScreenMode);
        g::charge(5);
        if (mode != 2 && mode != 7) {
          if (!g::call(kStatusBands, 0x80104194u)) return;
          g::pc(0x8010419Cu);
          if (!gx::call1(kPanelWidth, 0x801041A0u, u32(s32(g::rds16(rec + MSG_PANEL))))) return;
          g::pc(0x801041A8u);
          const s32 col = centre(g::rs(g::V0));
          g::charge(4);
          if (!gx::call3(kPanelDraw, 0x801041BCu, u32(col), 10, u32(s32(g::rds16(rec + MSG_PANEL))))) return;
          g::pc(0x801041C4u);
          g::wr16(rec + MSG_PANEL_FLAGS, u16(g::rd16(rec + MSG_PANEL_FLAGS) | 1u));
          g::charge(3);
        }
      }
    }
  }

  // A newly posted message byte goes to the bottom line.
  g::pc(0x801041D0u);
  const u32 b = g::rd8(kPostedMessage);
  g::charge(5);
  if (s32(b) == g::rds16(rec + MSG_LAST)) return leave();
  const u32 m = b & 0x7Fu;
  const s32 threshold = g::rds32(kThresholds + 4 * (g::rd16(rec + MSG_NUMBER) & 15u));
  g::charge(9);
  if (m == 0 || s32(m) >= threshold) {
    const u32 colour = (g::rd8(kPostedMessage) & 0x80) ? (g::rd32(rec + MSG_COLOUR) & 0x00FFFFFFu) : kWhite;
    g::charge(7);
    if (!gx::call2(kShowMessage, 0x80104254u, m, colour)) return;
    g::pc(0x8010425Cu);
    g::wr16(rec + MSG_LAST, u16(g::rd8(kPostedMessage)));
    g::charge(3);
  }
  g::pc(0x80104268u);
  g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & ~MSG_POSTED);
  g::charge(4);
  leave();
}
