// Coins, service credits and the switch word: each frame the switch report
// of the sound CPU becomes the held, new and auto-repeat switch words, coin
// arrivals and the service switch become coins and free credits with their
// sound and bookkeeping, spent coins go back through the coin mailbox, and
// two keys toggle the pause flag. Beside it the getters and spenders.
#include "guest/controls/controls.h"

using namespace controls;

namespace {

void toggle_pause() {
  g::wr16(kPause, g::rds16(kPause) == 0 ? 1 : 0);
  g::charge(4);
}

// The coin sound and one more in a bookkeeping word, outside the test mode.
// Its words after the mode's test: the sound's arguments, the call's pair,
// the count.
constexpr int kCoinEventWords = 3 + 4 + 2 + 4;
bool coin_event(u32 book, u32 site) {
  g::charge(3);
  if (g::rds32(kTopMode) == kTestMode) {
    gx::skips(4 + 2 + 4);  // the sound and the count
    return true;
  }
  g::r(g::A0, kCoinSound);
  g::r(g::A1, kCoinSoundPosition);
  g::r(g::A2, 2);
  g::r(g::A3, 0);
  g::charge(4);
  if (!g::call(kSoundRequest, site)) return false;
  g::pc(site + 8);
  g::wr32(book, g::rd32(book) + 1u);
  g::charge(4);
  return true;
}

}  // namespace

// The per-frame coin and switch handler.
// The split of the 137 words is an estimate (only the range is given): the
// frame 2 and the bookkeeping's pair, the switch words' loads and the test
// switch 6, the new word and the counted test 8, the count 4, the second
// player's pause test 3 and toggle 4, the pause switch's test 3, the DIP
// test 3, the sound test 2 and its pair, the toggle 4, the auto-repeat 27,
// the service test 3, its credit 3 and its coin event 13, the coin's test
// 3, its count 6, the coin 3 and its coin event 13, the hand-over's test 3,
// its pair and store 1, the pulse's pair, the close 2, the ra's reload and
// the return's pair. The 10 words the steps leave of the range are shared
// out over them by their words, so that a path charges only the shares of
// the steps it runs; the call sites and places stand where that layout puts
// them.
constexpr gx::step kCoinSteps[] = {
    {.name = "frame", .fixed = 2},       {.name = "bookkeeping_call", .fixed = 2},
    {.name = "switches", .words = 6},    {.name = "switch_word", .words = 8},
    {.name = "count", .words = 4},       {.name = "p2_test", .words = 3},
    {.name = "p2_toggle", .words = 4},   {.name = "pause_test", .words = 3},
    {.name = "dip_test", .words = 3},    {.name = "sound_test", .words = 2},
    {.name = "sound_call", .fixed = 2},  {.name = "toggle", .words = 4},
    {.name = "repeat", .words = 27},     {.name = "service_test", .words = 3},
    {.name = "service", .words = 3},     {.name = "service_event", .words = kCoinEventWords},
    {.name = "coin_test", .words = 3},   {.name = "coin_seen", .words = 6},
    {.name = "coin", .words = 3},        {.name = "coin_event", .words = kCoinEventWords},
    {.name = "spend_test", .words = 3},  {.name = "spend_call", .fixed = 2},
    {.name = "spend_store", .words = 1}, {.name = "pulse_call", .fixed = 2},
    {.name = "close", .words = 2},       {.name = "reload", .fixed = 1},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kCoinLayout = gx::lay_out({.first = 0x8000AB10u, .last = 0x8000AD30u}, kCoinSteps);

GUEST_ROUTINE(8000AB10, 8000AD30) {
  constexpr gx::laid<kCoinLayout> lay;
  gx::frame fr(24, 16, gx::charged);
  if (!g::call(kBookkeepingFrame, lay.at("bookkeeping_call"))) return;

  g::pc(lay.at("switches"));
  const u32 prev = g::rd16(kSwitchHeld);
  u32 now = g::rd16(kSwitchReport);
  lay.run("switches");
  if (g::rds16(kTestSwitchReport) != 0) now |= SW_TEST;
  g::wr16(kSwitchHeld, u16(now));
  now = g::rd16(kSwitchHeld);
  const u32 fresh = now & (prev ^ now);
  g::wr16(kSwitchNew, u16(fresh));
  lay.run("switch_word");

  if (g::rd16(kSwitchNew) & SW_COUNTED) {
    g::wr32(kBookSwitch80, g::rd32(kBookSwitch80) + 1u);
    lay.run("count");
  } else {
    lay.skip("count");  // the bookkeeping count
  }
  g::pc(lay.at("p2_test"));
  lay.run("p2_test");
  if (g::rd16(kP2New) & 0x0100) {
    lay.lead("p2_toggle");  // its share; the toggle charges its own words
    toggle_pause();
  } else {
    lay.skip("p2_toggle");  // the pause toggle
  }

  g::pc(lay.at("pause_test"));
  lay.run("pause_test");
  if (g::rd16(kSwitchNew) & SW_PAUSE) {
    g::pc(lay.at("dip_test"));
    lay.run("dip_test");
    if ((gx::io_rd16(kDipSwitches) & kDipPauseOff) == 0) {
      lay.run("sound_test");
      if (g::rds16(kSoundInit) != 0) {
        if (!g::call(kSoundSetup, lay.at("sound_call"))) return;
      } else {
        lay.skip("sound_call");  // the sound set-up's call pair
      }
      g::pc(lay.at("toggle"));
      lay.lead("toggle");
      toggle_pause();
    } else {
      lay.skip("sound_test", "toggle");  // the sound test, its call and the toggle
    }
  } else {
    lay.skip("dip_test", "toggle");  // the DIP test, the sound test, its call and the toggle
  }

  g::pc(lay.at("repeat"));
  now = g::rd16(kSwitchHeld);
  lay.lead("repeat");  // its share; the auto-repeat charges its own words
  g::wr16(kSwitchRepeat, auto_repeat(now, g::rd16(kSwitchNew), kSwitchHold));

  // The service switch: one free credit a press.
  g::pc(lay.at("service_test"));
  lay.run("service_test");
  if (g::rd16(kSwitchNew) & SW_SERVICE) {
    g::wr32(kServiceCredits, g::rd32(kServiceCredits) + 1u);
    lay.run("service");
    lay.lead("service_event");  // its share; the event charges its own words
    if (!coin_event(kBookService, lay.site("service_event", 3 + 4))) return;
  } else {
    lay.skip("service", "service_event");  // the free credit and its sound
  }

  // Coins: at most one a frame, when the reported count rose.
  g::pc(lay.at("coin_test"));
  const s32 report = g::rds16(kCoinReport);
  lay.run("coin_test");
  if (report != -1) {
    const s32 old = g::rds32(kCoinSeen);
    const s32 seen = s32(u32(report) - g::rd32(kCoinSpendPending));
    g::wr32(kCoinSeen, u32(seen));
    lay.run("coin_seen");
    if (old < seen) {
      g::wr32(kPendingCoins, g::rd32(kPendingCoins) + 1u);
      lay.run("coin");
      lay.lead("coin_event");
      if (!coin_event(kBookCoins, lay.site("coin_event", 3 + 4))) return;
    } else {
      lay.skip("coin", "coin_event");  // the coin and its sound
    }
  } else {
    lay.skip("coin_seen", "coin_event");  // the coin's detection
  }

  // Hand spent coins over to the sound CPU while its mailbox is free.
  g::pc(lay.at("spend_test"));
  lay.run("spend_test");
  if (g::rd32(kCoinSpendPending) != 0) {
    g::r(g::A0, g::rd32(kCoinSpendPending));
    if (!g::call(kCoinMailbox, lay.at("spend_call"))) return;
    g::pc(lay.at("spend_store"));
    g::wr32(kCoinSpendPending, g::r(g::V0));
    lay.run("spend_store");
  } else {
    lay.skip("spend_call", "spend_store");  // the hand-over's call pair and store
  }
  g::r(g::A0, 0);
  if (!g::call(kPulseStep, lay.at("pulse_call"))) return;
  g::pc(lay.at("close"));
  lay.run("close");
  fr.pop();
  g::ret();
}

// v0 = coin_count.
GUEST_ROUTINE(8000AD34, 8000AD3C) {
  g::r(g::V0, g::rd32(kPendingCoins));
  g::charge(1);
  g::ret();
}

// v0 = service_credits.
GUEST_ROUTINE(8000AD40, 8000AD48) {
  g::r(g::V0, g::rd32(kServiceCredits));
  g::charge(1);
  g::ret();
}

// Spend a0 coins: they join the coins waiting for the mailbox, which is
// offered them at once; v0 = the new coin_count.
// The split between the steps is an estimate: the frame, the s0 keep and
// the sum 8 words from the entry, the call after them.
GUEST_ROUTINE(8000AD4C, 8000AD90) {
  gx::frame fr(24, 20);
  const u32 coins = g::r(g::A0);
  g::wr32(fr.sp() + 16, g::r(g::S0));
  g::wr32(kCoinSpendPending, g::rd32(kCoinSpendPending) + coins);
  g::r(g::A0, g::rd32(kCoinSpendPending));
  g::charge(8);
  if (!g::call(kCoinMailbox, 0x8000AD6Cu)) return;
  g::pc(0x8000AD74u);
  g::wr32(kCoinSpendPending, g::r(g::V0));
  g::wr32(kPendingCoins, g::rd32(kPendingCoins) - coins);
  g::r(g::V0, g::rd32(kPendingCoins));
  g::r(g::S0, g::rd32(fr.sp() + 16));
  g::charge(6);
  fr.pop();
  g::ret();
}

// Spend a0 service credits, stopping at 0.
GUEST_ROUTINE(8000AD94, 8000ADB0) {
  const s32 left = s32(g::rd32(kServiceCredits) - g::r(g::A0));
  g::wr32(kServiceCredits, left < 0 ? 0u : u32(left));
  g::charge(6);
  g::ret();
}
