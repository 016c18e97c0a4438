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
constexpr int kFrame = 6, kEnd = 3;
enum msg_step {
  S_PAUSE_TEST,
  S_UPDATE_TEST,
  S_UPDATE,
  S_CLEARS,  // and the end test
  // The end's steps.
  S_MARK,  // and the phase's test
  S_END_PANEL_TEST,
  S_END_BLANK,
  S_TOP_TEST,
  S_TOP_FILL,
  S_TOP_STORE,
  S_NUMBER_TEST,
  S_LEAVE,
  S_AGE,
  // The message screen.
  S_SCREEN_TEST,
  S_START,
  S_MODE_TEST,
  S_REFRESH,
  // The centred panel.
  S_PANEL_TEST,
  S_AGE_TEST,
  S_BLANK,
  S_BLANK_STORES,
  S_WINDOW_TEST,
  S_WINDOW_MODE,
  S_DRAWS,
  // The posted byte.
  S_POSTED_TEST,
  S_THRESHOLD,
  S_MESSAGE,
  S_FLAG_CLEAR,
  S_STEPS
};
// The words that the steps' charges name: the panel's width (its a0 and
// the jal pair) and its column; the start's stores; the bands' call and the
// panel flag's store of the draws; the message's colour and the last byte's
// store.
constexpr int kWidthCall = 1 + 2, kCentring = 4, kStartStores = 14, kBandsCall = 2, kPanelFlag = 3, kColour = 7,
              kLastStore = 3;
// A blanking: the panel's width, its column and the fill's call (five
// moves, the jal pair).
constexpr int kBlank = kWidthCall + kCentring + 5 + 2;
// Each step's words.
constexpr int step_words(msg_step s) {
  switch (s) {
    case S_PAUSE_TEST:
      return 3;
    case S_UPDATE_TEST:
      return 6;
    case S_UPDATE:
      return 1 + 2;  // a0 and the jal pair
    case S_CLEARS:
    case S_MARK:
    case S_END_PANEL_TEST:
      return 6;
    case S_END_BLANK:
      return kBlank;
    case S_TOP_TEST:
      return 6;
    case S_TOP_FILL:
      return 5 + 2;  // the fill's moves and the jal pair
    case S_TOP_STORE:
      return 1;
    case S_NUMBER_TEST:
      return 4;
    case S_LEAVE:
      return 2;  // the message screen's end: the jal pair
    case S_AGE:
    case S_SCREEN_TEST:
      return 3;
    case S_START:
      return 1 + 2 + kStartStores;  // a0, the jal pair, the stores
    case S_MODE_TEST:
      return 3;
    case S_REFRESH:
      return 1 + 2;  // a0 and the jal pair
    case S_PANEL_TEST:
      return 3;
    case S_AGE_TEST:
      return 5;
    case S_BLANK:
      return kBlank;
    case S_BLANK_STORES:
      return 5;
    case S_WINDOW_TEST:
      return 6;
    case S_WINDOW_MODE:
      return 5;
    case S_DRAWS:  // the bands, the width, the column, the draw (three moves, the jal pair), the flag
      return kBandsCall + kWidthCall + kCentring + 3 + 2 + kPanelFlag;
    case S_POSTED_TEST:
      return 5;
    case S_THRESHOLD:
      return 9;
    case S_MESSAGE:  // the colour, the show (two moves, the jal pair), the last byte's store
      return kColour + 2 + 2 + kLastStore;
    case S_FLAG_CLEAR:
      return 4;
    case S_STEPS:
      break;
  }
  return 0;
}
constexpr auto kStepWords = [] {
  struct {
    int of[S_STEPS];
  } w{};
  for (int s = 0; s < S_STEPS; ++s) w.of[s] = step_words(msg_step(s));
  return w;
}();

// The steps' estimates leave 29 of the 220 words. Each step holds a share
// of them in proportion to its words (gx::share_out), charged at the step's
// start; the frame's and the end's own words hold none. So a path charges
// the shares of the steps it runs, and declares those of the steps it leaves
// out with them.
constexpr int kLeft = 29;
constexpr gx::step_shares<S_STEPS> kShares = gx::shares_of(kStepWords.of, kLeft);
// A step's share, and its words with it.
constexpr int share(msg_step s) { return kShares.of[s]; }
constexpr int with(msg_step s) { return kShares.with(s); }
// The words of the steps from `first` to `last`, their shares with them.
constexpr int steps(msg_step first, msg_step last) { return kShares.steps(first, last); }
// Every word of the range is a step's, its share's, the frame's, the end's
// or the return pair's.
static_assert(kFrame + steps(S_PAUSE_TEST, S_FLAG_CLEAR) + kEnd + 2 == gx::words(0x8010400Cu, 0x80104378u));
static_assert([] {
  int n = 0;
  for (int v : kShares.of) n += v;
  return n == kLeft;
}());
// The site of a call of step `s` after the step's share and `before` words
// of its own.
constexpr u32 site(msg_step s, int before) {
  return kMessageObject + 4u * u32(kFrame + (s == 0 ? 0 : steps(S_PAUSE_TEST, msg_step(s - 1))) + share(s) + before);
}

// Blanks the 12 x 3 area of the centred panel of kind k on row 10 (the
// step `s`, its share charged first).
[[nodiscard]] bool blank_panel(u32 kind, msg_step s) {
  g::charge(share(s));
  if (!gx::call1(kPanelWidth, site(s, 1), kind)) return false;
  const s32 col = centre(g::rs(g::V0));
  g::charge(kCentring);
  return gx::call5(kFillTile, site(s, kWidthCall + kCentring + 5), u32(col), 10, text_layer::kBlank, 12, 3);
}

}  // namespace

// a0 = the record.
GUEST_ROUTINE(8010400C, 80104378) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(32, 24);
  fr.keep(g::S0, 20);
  g::r(g::S0, rec);
  g::charge(kFrame);
  auto leave = [&fr]() {
    fr.restore(g::S0, 20);
    g::charge(kEnd);
    fr.pop();
    g::ret();
  };

  g::charge(with(S_PAUSE_TEST));
  if (g::rds16(kPause) == 0) {
    const bool update = g::rds16(rec + OBJ_SKIP_UPDATE) == 0 && g::rd32(rec + REC_DESCRIPTOR) != 0;
    g::charge(with(S_UPDATE_TEST));
    if (update) {
      g::charge(share(S_UPDATE));
      if (!gx::call1(prog::kObjectUpdate, site(S_UPDATE, 1), rec + OBJ_STATE_FLAGS)) return;
    } else {
      gx::skips(with(S_UPDATE));  // the update
    }
    g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & ~OBJF_ONE_FRAME);
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(with(S_CLEARS));
    if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      gx::skips(steps(S_AGE, S_FLAG_CLEAR));  // the age and the running steps
      // The end: the release mark, then what the object put on the text layer.
      g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | RECF_RELEASE));
      g::charge(with(S_MARK));
      if (g::rds16(rec + MSG_PHASE) == 0) {
        gx::skips(steps(S_END_PANEL_TEST, S_LEAVE));  // the end's clears
        return leave();
      }
      g::charge(with(S_END_PANEL_TEST));
      if (g::rds16(rec + MSG_PANEL) != -1 && (g::rd16(rec + MSG_PANEL_FLAGS) & 1)) {
        if (!blank_panel(u32(s32(g::rds16(rec + MSG_PANEL))), S_END_BLANK)) return;
      } else {
        gx::skips(with(S_END_BLANK));  // the panel's blanking
      }
      g::charge(with(S_TOP_TEST));
      if (g::rd32(kPanelOn) != 0 && g::rd32(kLinkMode) != 0) {
        g::charge(share(S_TOP_FILL));
        if (!gx::call5(kFillTile, site(S_TOP_FILL, 5), 6, 1, text_layer::kBlank, 33, 2)) return;
        g::wr32(kPanelOn, 0);
        g::charge(with(S_TOP_STORE));
      } else {
        gx::skips(steps(S_TOP_FILL, S_TOP_STORE));  // the top panel's fill
      }
      g::charge(with(S_NUMBER_TEST));
      if (g::rd16(rec + MSG_NUMBER) >= 2) {
        g::charge(share(S_LEAVE));
        if (!g::call(kLeaveMessage, site(S_LEAVE, 0))) return;
      } else {
        gx::skips(with(S_LEAVE));  // the message screen's end
      }
      return leave();
    }
    gx::skips(steps(S_MARK, S_LEAVE));  // the end's steps
    g::wr16(rec + MSG_AGE, u16(g::rd16(rec + MSG_AGE) + 1));
    g::charge(with(S_AGE));
  } else {
    gx::skips(steps(S_UPDATE_TEST, S_AGE));  // the update, the end test, the age
  }

  // The message screen: chosen at the first frame, again in screen mode 2.
  g::charge(with(S_SCREEN_TEST));
  if (g::rds16(rec + MSG_PHASE) == 0) {
    gx::skips(steps(S_MODE_TEST, S_REFRESH));  // the mode's test and its call
    g::charge(share(S_START));
    if (!gx::call1(kMessageScreen, site(S_START, 1), u32(s32(g::rds16(rec + MSG_NUMBER))))) return;
    g::wr16(rec + MSG_PHASE, 1);
    g::wr16(rec + MSG_LAST, 0xFFFFu);
    g::wr16(rec + MSG_PANEL_FLAGS, 0);
    const s32 n = g::rds16(rec + MSG_NUMBER);
    g::wr16(rec + MSG_PANEL, (n == 3 || n == 6 || n == 9) ? u16(kCentredPanel) : 0xFFFFu);
    g::charge(kStartStores);
  } else {
    gx::skips(with(S_START));  // the start
    g::charge(with(S_MODE_TEST));
    if (g::rds32(kScreenMode) == 2) {
      g::charge(share(S_REFRESH));
      if (!gx::call1(kMessageScreen, site(S_REFRESH, 1), u32(s32(g::rds16(rec + MSG_NUMBER))))) return;
    } else {
      gx::skips(with(S_REFRESH));  // the call
    }
  }

  // The centred panel while the age lies in 2..119, blanked once after.
  g::charge(with(S_PANEL_TEST));
  if (g::rds16(rec + MSG_PANEL) != -1) {
    g::charge(with(S_AGE_TEST));
    if (g::rds16(rec + MSG_AGE) >= 120 && g::rds16(rec + MSG_PANEL_FLAGS) > 0) {
      gx::skips(steps(S_WINDOW_TEST, S_DRAWS));  // the window's draws
      if (!blank_panel(u32(s32(g::rds16(rec + MSG_PANEL))), S_BLANK)) return;
      g::wr16(rec + MSG_PANEL, 0xFFFFu);
      g::wr16(rec + MSG_PANEL_FLAGS, u16(g::rd16(rec + MSG_PANEL_FLAGS) & ~1u));
      g::charge(with(S_BLANK_STORES));
    } else {
      gx::skips(steps(S_BLANK, S_BLANK_STORES));  // the blanking
      const u32 age = g::rd16(rec + MSG_AGE);
      g::charge(with(S_WINDOW_TEST));
      if (age - 2u < 118u && g::rd32(kLinkMode) != 0) {
        const s32 mode = g::rds32(kScreenMode);
        g::charge(with(S_WINDOW_MODE));
        if (mode != 2 && mode != 7) {
          g::charge(share(S_DRAWS));
          if (!g::call(kStatusBands, site(S_DRAWS, 0))) return;
          if (!gx::call1(kPanelWidth, site(S_DRAWS, kBandsCall + 1), u32(s32(g::rds16(rec + MSG_PANEL))))) return;
          const s32 col = centre(g::rs(g::V0));
          g::charge(kCentring);
          if (!gx::call3(kPanelDraw, site(S_DRAWS, kBandsCall + kWidthCall + kCentring + 3), u32(col), 10,
                         u32(s32(g::rds16(rec + MSG_PANEL)))))
            return;
          g::wr16(rec + MSG_PANEL_FLAGS, u16(g::rd16(rec + MSG_PANEL_FLAGS) | 1u));
          g::charge(kPanelFlag);
        } else {
          gx::skips(with(S_DRAWS));  // the draws
        }
      } else {
        gx::skips(steps(S_WINDOW_MODE, S_DRAWS));  // the mode's test, the draws
      }
    }
  } else {
    gx::skips(steps(S_AGE_TEST, S_DRAWS));  // the panel's steps
  }

  // A newly posted message byte goes to the bottom line.
  const u32 b = g::rd8(kPostedMessage);
  g::charge(with(S_POSTED_TEST));
  if (s32(b) == g::rds16(rec + MSG_LAST)) {
    gx::skips(steps(S_THRESHOLD, S_FLAG_CLEAR));  // the message, the flag's clear
    return leave();
  }
  const u32 m = b & 0x7Fu;
  const s32 threshold = g::rds32(kThresholds + 4 * (g::rd16(rec + MSG_NUMBER) & 15u));
  g::charge(with(S_THRESHOLD));
  if (m == 0 || s32(m) >= threshold) {
    const u32 colour = (g::rd8(kPostedMessage) & 0x80) ? (g::rd32(rec + MSG_COLOUR) & 0x00FFFFFFu) : kWhite;
    g::charge(share(S_MESSAGE) + kColour);
    if (!gx::call2(kShowMessage, site(S_MESSAGE, kColour + 2), m, colour)) return;
    g::wr16(rec + MSG_LAST, u16(g::rd8(kPostedMessage)));
    g::charge(kLastStore);
  } else {
    gx::skips(with(S_MESSAGE));  // the message
  }
  g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & ~MSG_POSTED);
  g::charge(with(S_FLAG_CLEAR));
  leave();
}
