// The object that runs the bottom message line: it selects its message
// screen, shows the centred panel of messages 3, 6 and 9 for its first two
// seconds, passes each newly posted message byte to the line in one of two
// colours, and clears what it put on the text layer when it ends.
#include "guest/bottom_line_message/bottom_line_message.h"

using namespace bottom_line_message;

namespace {

// The column that centres a panel of width w.
s32 centre(s32 w) { return (37 - w) / 2; }

// The routine's steps, in their order. The split of its words between
// them is an estimate (the routine's range is known, no address inside
// it), and so are the call sites, placed by it: each stands after the words
// of the steps before it, the ways of a decision laid out one after the
// other. The frame and s0 take 6 words, the end 3 and the return's pair 2.
// The steps: the pause's test, the update's test and its call (a0 and the
// jal pair), the clears and the end test; the end's steps (the release
// mark and the phase's test, the panel's test and its blanking, the top
// panel's test, its fill (the fill's moves and the jal pair) and store, the
// number's test and the message screen's end (its jal pair)); the age; the
// message screen (its test, the start: a0, the jal pair and the stores, the
// mode's test and the refresh: a0 and the jal pair); the centred panel (its
// test, the age's test, the blanking and its stores, the window's test and
// mode, the draws: the bands, the width, the column, the draw with three
// moves and the jal pair, the flag); the posted byte (its test, the
// threshold, the message: the colour, the show with two moves and the jal
// pair, the last byte's store; the flag's clear). The words the steps'
// charges name: the panel's width (its a0 and the jal pair) and its
// column; the start's stores; the bands' call and the panel flag's store
// of the draws; the message's colour and the last byte's store. A blanking
// is the panel's width, its column and the fill's call (five moves, the jal
// pair). The estimates leave 29 of the range's 220 words; each step holds a
// share of them in proportion to its words, charged at the step's start,
// the frame's and the end's own words none. So a path charges the shares of
// the steps it runs, and declares those of the steps it leaves out with
// them.
constexpr int kWidthCall = 1 + 2, kCentring = 4, kStartStores = 14, kBandsCall = 2, kPanelFlag = 3, kColour = 7,
              kLastStore = 3;
constexpr int kBlank = kWidthCall + kCentring + 5 + 2;
constexpr gx::step kMessageSteps[] = {
    {.name = "frame", .fixed = 6},
    {.name = "pause_test", .words = 3},
    {.name = "update_test", .words = 6},
    {.name = "update", .words = 1 + 2},
    {.name = "clears", .words = 6},
    {.name = "mark", .words = 6},
    {.name = "end_panel_test", .words = 6},
    {.name = "end_blank", .words = kBlank},
    {.name = "top_test", .words = 6},
    {.name = "top_fill", .words = 5 + 2},
    {.name = "top_store", .words = 1},
    {.name = "number_test", .words = 4},
    {.name = "leave", .words = 2},
    {.name = "age", .words = 3},
    {.name = "screen_test", .words = 3},
    {.name = "start", .words = 1 + 2 + kStartStores},
    {.name = "mode_test", .words = 3},
    {.name = "refresh", .words = 1 + 2},
    {.name = "panel_test", .words = 3},
    {.name = "age_test", .words = 5},
    {.name = "blank", .words = kBlank},
    {.name = "blank_stores", .words = 5},
    {.name = "window_test", .words = 6},
    {.name = "window_mode", .words = 5},
    {.name = "draws", .words = kBandsCall + kWidthCall + kCentring + 3 + 2 + kPanelFlag},
    {.name = "posted_test", .words = 5},
    {.name = "threshold", .words = 9},
    {.name = "message", .words = kColour + 2 + 2 + kLastStore},
    {.name = "flag_clear", .words = 4},
    {.name = "end", .fixed = 3},
    {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kMessage = gx::lay_out({.first = kMessageObject, .last = 0x80104378u}, kMessageSteps);
constexpr gx::laid<kMessage> lay;

// Blanks the 12 x 3 area of the centred panel of kind k on row 10 (the
// step `s`, its share charged first).
[[nodiscard]] bool blank_panel(u32 kind, gx::laid<kMessage>::id s) {
  lay.lead(s);
  if (!gx::call1(kPanelWidth, lay.site(s, 1), kind)) return false;
  const s32 col = centre(g::rs(g::V0));
  g::charge(kCentring);
  return gx::call5(kFillTile, lay.site(s, kWidthCall + kCentring + 5), u32(col), 10, text_layer::kBlank, 12, 3);
}

}  // namespace

// a0 = the record.
GUEST_ROUTINE(8010400C, 80104378) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(32, 24);
  fr.keep(g::S0, 20);
  g::r(g::S0, rec);
  lay.run("frame");
  auto leave = [&fr]() {
    fr.restore(g::S0, 20);
    lay.run("end");
    fr.pop();
    g::ret();
  };

  lay.run("pause_test");
  if (g::rds16(kPause) == 0) {
    const bool update = g::rds16(rec + OBJ_SKIP_UPDATE) == 0 && g::rd32(rec + REC_DESCRIPTOR) != 0;
    lay.run("update_test");
    if (update) {
      lay.lead("update");
      if (!gx::call1(prog::kObjectUpdate, lay.site("update", 1), rec + OBJ_STATE_FLAGS)) return;
    } else {
      lay.skip("update");  // the update
    }
    g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & ~OBJF_ONE_FRAME);
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    lay.run("clears");
    if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      lay.skip("age", "flag_clear");  // the age and the running steps
      // The end: the release mark, then what the object put on the text layer.
      g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | RECF_RELEASE));
      lay.run("mark");
      if (g::rds16(rec + MSG_PHASE) == 0) {
        lay.skip("end_panel_test", "leave");  // the end's clears
        return leave();
      }
      lay.run("end_panel_test");
      if (g::rds16(rec + MSG_PANEL) != -1 && (g::rd16(rec + MSG_PANEL_FLAGS) & 1)) {
        if (!blank_panel(u32(s32(g::rds16(rec + MSG_PANEL))), "end_blank")) return;
      } else {
        lay.skip("end_blank");  // the panel's blanking
      }
      lay.run("top_test");
      if (g::rd32(kPanelOn) != 0 && g::rd32(kLinkMode) != 0) {
        lay.lead("top_fill");
        if (!gx::call5(kFillTile, lay.site("top_fill", 5), 6, 1, text_layer::kBlank, 33, 2)) return;
        g::wr32(kPanelOn, 0);
        lay.run("top_store");
      } else {
        lay.skip("top_fill", "top_store");  // the top panel's fill
      }
      lay.run("number_test");
      if (g::rd16(rec + MSG_NUMBER) >= 2) {
        lay.lead("leave");
        if (!g::call(kLeaveMessage, lay.site("leave", 0))) return;
      } else {
        lay.skip("leave");  // the message screen's end
      }
      return leave();
    }
    lay.skip("mark", "leave");  // the end's steps
    g::wr16(rec + MSG_AGE, u16(g::rd16(rec + MSG_AGE) + 1));
    lay.run("age");
  } else {
    lay.skip("update_test", "age");  // the update, the end test, the age
  }

  // The message screen: chosen at the first frame, again in screen mode 2.
  lay.run("screen_test");
  if (g::rds16(rec + MSG_PHASE) == 0) {
    lay.skip("mode_test", "refresh");  // the mode's test and its call
    lay.lead("start");
    if (!gx::call1(kMessageScreen, lay.site("start", 1), u32(s32(g::rds16(rec + MSG_NUMBER))))) return;
    g::wr16(rec + MSG_PHASE, 1);
    g::wr16(rec + MSG_LAST, 0xFFFFu);
    g::wr16(rec + MSG_PANEL_FLAGS, 0);
    const s32 n = g::rds16(rec + MSG_NUMBER);
    g::wr16(rec + MSG_PANEL, (n == 3 || n == 6 || n == 9) ? u16(kCentredPanel) : 0xFFFFu);
    g::charge(kStartStores);
  } else {
    lay.skip("start");  // the start
    lay.run("mode_test");
    if (g::rds32(kScreenMode) == 2) {
      lay.lead("refresh");
      if (!gx::call1(kMessageScreen, lay.site("refresh", 1), u32(s32(g::rds16(rec + MSG_NUMBER))))) return;
    } else {
      lay.skip("refresh");  // the call
    }
  }

  // The centred panel while the age lies in 2..119, blanked once after.
  lay.run("panel_test");
  if (g::rds16(rec + MSG_PANEL) != -1) {
    lay.run("age_test");
    if (g::rds16(rec + MSG_AGE) >= 120 && g::rds16(rec + MSG_PANEL_FLAGS) > 0) {
      lay.skip("window_test", "draws");  // the window's draws
      if (!blank_panel(u32(s32(g::rds16(rec + MSG_PANEL))), "blank")) return;
      g::wr16(rec + MSG_PANEL, 0xFFFFu);
      g::wr16(rec + MSG_PANEL_FLAGS, u16(g::rd16(rec + MSG_PANEL_FLAGS) & ~1u));
      lay.run("blank_stores");
    } else {
      lay.skip("blank", "blank_stores");  // the blanking
      const u32 age = g::rd16(rec + MSG_AGE);
      lay.run("window_test");
      if (age - 2u < 118u && g::rd32(kLinkMode) != 0) {
        const s32 mode = g::rds32(kScreenMode);
        lay.run("window_mode");
        if (mode != 2 && mode != 7) {
          lay.lead("draws");
          if (!g::call(kStatusBands, lay.site("draws", 0))) return;
          if (!gx::call1(kPanelWidth, lay.site("draws", kBandsCall + 1), u32(s32(g::rds16(rec + MSG_PANEL))))) return;
          const s32 col = centre(g::rs(g::V0));
          g::charge(kCentring);
          if (!gx::call3(kPanelDraw, lay.site("draws", kBandsCall + kWidthCall + kCentring + 3), u32(col), 10,
                         u32(s32(g::rds16(rec + MSG_PANEL)))))
            return;
          g::wr16(rec + MSG_PANEL_FLAGS, u16(g::rd16(rec + MSG_PANEL_FLAGS) | 1u));
          g::charge(kPanelFlag);
        } else {
          lay.skip("draws");  // the draws
        }
      } else {
        lay.skip("window_mode", "draws");  // the mode's test, the draws
      }
    }
  } else {
    lay.skip("age_test", "draws");  // the panel's steps
  }

  // A newly posted message byte goes to the bottom line.
  const u32 b = g::rd8(kPostedMessage);
  lay.run("posted_test");
  if (s32(b) == g::rds16(rec + MSG_LAST)) {
    lay.skip("threshold", "flag_clear");  // the message, the flag's clear
    return leave();
  }
  const u32 m = b & 0x7Fu;
  const s32 threshold = g::rds32(kThresholds + 4 * (g::rd16(rec + MSG_NUMBER) & 15u));
  lay.run("threshold");
  if (m == 0 || s32(m) >= threshold) {
    const u32 colour = (g::rd8(kPostedMessage) & 0x80) ? (g::rd32(rec + MSG_COLOUR) & 0x00FFFFFFu) : kWhite;
    lay.lead("message", kColour);
    if (!gx::call2(kShowMessage, lay.site("message", kColour + 2), m, colour)) return;
    g::wr16(rec + MSG_LAST, u16(g::rd8(kPostedMessage)));
    g::charge(kLastStore);
  } else {
    lay.skip("message");  // the message
  }
  g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & ~MSG_POSTED);
  lay.run("flag_clear");
  leave();
}
