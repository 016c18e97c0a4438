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
// The split between the steps is an estimate: the frame and s0 6 words, with
// the 29 of the range that no step names; the pause's test 3; the update's
// test 6 and its call 3; the clears and the end test 6; the end's steps 46
// (the mark and the phase's test 6, the panel's test 6 and its blanking 14,
// the top panel's test 6, its fill 7 and store 1, the number's test 4 and
// the call 2); the age 3; the screen's test 3, the start 17 or the mode's
// test 3 and its call 3; the panel's test 3, the age's test 5, the blanking
// and its stores 19 or the window's test 6, the mode's 5 and the draws 17;
// the posted byte's test 5, the threshold's 9, the message 14; the flag's
// clear 4; the end 3.
GUEST_ROUTINE(8010400C, 80104378) {
  constexpr int kUpdateCall = 1 + 2, kUpdate = 6 + kUpdateCall, kClears = 6;
  constexpr int kBlank = 1 + 2 + 4 + 7, kTopFill = 7 + 1, kLeaveCall = 2;
  constexpr int kEndRest = 6 + kBlank + 6 + kTopFill + 4 + kLeaveCall, kEnd = 6 + kEndRest, kAge = 3;
  constexpr int kStart = 1 + 2 + 14, kRefreshCall = 3, kRefresh = 3 + kRefreshCall;
  constexpr int kScreen = 3 + kStart + kRefresh;
  constexpr int kBlankStores = kBlank + 5, kDraws = 2 + 3 + 4 + 5 + 3, kWindow = 6 + 5 + kDraws;
  constexpr int kPanel = 3 + 5 + kBlankStores + kWindow;
  constexpr int kMessage = 7 + 4 + 3, kPosted = 5 + 9 + kMessage + 4;
  const u32 rec = g::r(g::A0);
  gx::frame fr(32, 24);
  fr.keep(g::S0, 20);
  g::r(g::S0, rec);
  g::charge(6 + 29);
  auto leave = [&fr]() {
    fr.restore(g::S0, 20);
    g::charge(3);
    fr.pop();
    g::ret();
  };

  g::pc(0x80104098u);
  g::charge(3);
  if (g::rds16(kPause) == 0) {
    const bool update = g::rds16(rec + OBJ_SKIP_UPDATE) == 0 && g::rd32(rec + REC_DESCRIPTOR) != 0;
    g::charge(6);
    if (update) {
      if (!gx::call1(prog::kObjectUpdate, 0x801040C0u, rec + OBJ_STATE_FLAGS)) return;
    } else {
      gx::skips(kUpdateCall);  // the update
    }
    g::pc(0x801040C8u);
    g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & ~OBJF_ONE_FRAME);
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(kClears);
    if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      gx::skips(kAge + kScreen + kPanel + kPosted);  // the age and the running steps
      // The end: the release mark, then what the object put on the text layer.
      g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | RECF_RELEASE));
      g::charge(6);
      if (g::rds16(rec + MSG_PHASE) == 0) {
        gx::skips(kEndRest);  // the end's clears
        return leave();
      }
      g::pc(0x80104248u);
      g::charge(6);
      if (g::rds16(rec + MSG_PANEL) != -1 && (g::rd16(rec + MSG_PANEL_FLAGS) & 1)) {
        if (!blank_panel(u32(s32(g::rds16(rec + MSG_PANEL))), 0x80104264u, 0x80104290u)) return;
      } else {
        gx::skips(kBlank);  // the panel's blanking
      }
      g::pc(0x80104298u);
      g::charge(6);
      if (g::rd32(kPanelOn) != 0 && g::rd32(kLinkMode) != 0) {
        if (!gx::call5(kFillTile, 0x801042C4u, 6, 1, text_layer::kBlank, 33, 2)) return;
        g::pc(0x801042CCu);
        g::wr32(kPanelOn, 0);
        g::charge(1);
      } else {
        gx::skips(kTopFill);  // the top panel's fill
      }
      g::pc(0x801042D0u);
      g::charge(4);
      if (g::rd16(rec + MSG_NUMBER) >= 2) {
        if (!g::call(kLeaveMessage, 0x801042E0u)) return;
      } else {
        gx::skips(kLeaveCall);  // the message screen's end
      }
      return leave();
    }
    gx::skips(kEnd);  // the end's steps
    g::wr16(rec + MSG_AGE, u16(g::rd16(rec + MSG_AGE) + 1));
    g::charge(kAge);
  } else {
    gx::skips(kUpdate + kClears + kEnd + kAge);  // the update, the end test, the age
  }

  // The message screen: chosen at the first frame, again in screen mode 2.
  g::pc(0x801040ECu);
  g::charge(3);
  if (g::rds16(rec + MSG_PHASE) == 0) {
    gx::skips(kRefresh);  // the mode's test and its call
    if (!gx::call1(kMessageScreen, 0x801040FCu, u32(s32(g::rds16(rec + MSG_NUMBER))))) return;
    g::pc(0x80104104u);
    g::wr16(rec + MSG_PHASE, 1);
    g::wr16(rec + MSG_LAST, 0xFFFFu);
    g::wr16(rec + MSG_PANEL_FLAGS, 0);
    const s32 n = g::rds16(rec + MSG_NUMBER);
    g::wr16(rec + MSG_PANEL, (n == 3 || n == 6 || n == 9) ? u16(kCentredPanel) : 0xFFFFu);
    g::charge(14);
  } else {
    gx::skips(kStart);  // the start
    g::charge(3);
    if (g::rds32(kScreenMode) == 2) {
      if (!gx::call1(kMessageScreen, 0x80104134u, u32(s32(g::rds16(rec + MSG_NUMBER))))) return;
    } else {
      gx::skips(kRefreshCall);  // the call
    }
  }

  // The centred panel while the age lies in 2..119, blanked once after.
  g::pc(0x8010413Cu);
  g::charge(3);
  if (g::rds16(rec + MSG_PANEL) != -1) {
    g::charge(5);
    if (g::rds16(rec + MSG_AGE) >= 120 && g::rds16(rec + MSG_PANEL_FLAGS) > 0) {
      gx::skips(kWindow);  // the window's draws
      if (!blank_panel(u32(s32(g::rds16(rec + MSG_PANEL))), 0x80104160u, 0x8010418Cu)) return;
      g::pc(0x80104194u);
      g::wr16(rec + MSG_PANEL, 0xFFFFu);
      g::wr16(rec + MSG_PANEL_FLAGS, u16(g::rd16(rec + MSG_PANEL_FLAGS) & ~1u));
      g::charge(5);
    } else {
      gx::skips(kBlankStores);  // the blanking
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
          if (!gx::call3(kPanelDraw, 0x801041C4u, u32(col), 10, u32(s32(g::rds16(rec + MSG_PANEL))))) return;
          g::pc(0x801041CCu);
          g::wr16(rec + MSG_PANEL_FLAGS, u16(g::rd16(rec + MSG_PANEL_FLAGS) | 1u));
          g::charge(3);
        } else {
          gx::skips(kDraws);  // the draws
        }
      } else {
        gx::skips(5 + kDraws);  // the mode's test, the draws
      }
    }
  } else {
    gx::skips(kPanel - 3);  // the panel's steps
  }

  // A newly posted message byte goes to the bottom line.
  g::pc(0x801041D8u);
  const u32 b = g::rd8(kPostedMessage);
  g::charge(5);
  if (s32(b) == g::rds16(rec + MSG_LAST)) {
    gx::skips(kPosted - 5);  // the message, the flag's clear
    return leave();
  }
  const u32 m = b & 0x7Fu;
  const s32 threshold = g::rds32(kThresholds + 4 * (g::rd16(rec + MSG_NUMBER) & 15u));
  g::charge(9);
  if (m == 0 || s32(m) >= threshold) {
    const u32 colour = (g::rd8(kPostedMessage) & 0x80) ? (g::rd32(rec + MSG_COLOUR) & 0x00FFFFFFu) : kWhite;
    g::charge(7);
    if (!gx::call2(kShowMessage, 0x80104234u, m, colour)) return;
    g::pc(0x8010423Cu);
    g::wr16(rec + MSG_LAST, u16(g::rd8(kPostedMessage)));
    g::charge(3);
  } else {
    gx::skips(kMessage);  // the message
  }
  g::pc(0x80104248u);
  g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & ~MSG_POSTED);
  g::charge(4);
  leave();
}
