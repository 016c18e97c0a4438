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
// The split between the steps is an estimate: the switch word's step takes
// the words the range holds beyond the others; the steps' places are laid
// out from the estimates, word after word.
GUEST_ROUTINE(8000AB10, 8000AD30) {
  gx::frame fr(24, 16, gx::charged);
  if (!g::call(kBookkeepingFrame, 0x8000AB18u)) return;

  g::pc(0x8000AB20u);
  const u32 prev = g::rd16(kSwitchHeld);
  u32 now = g::rd16(kSwitchReport);
  g::charge(6 + 10);
  if (g::rds16(kTestSwitchReport) != 0) now |= SW_TEST;
  g::wr16(kSwitchHeld, u16(now));
  now = g::rd16(kSwitchHeld);
  const u32 fresh = now & (prev ^ now);
  g::wr16(kSwitchNew, u16(fresh));
  g::charge(8);

  if (g::rd16(kSwitchNew) & SW_COUNTED) {
    g::wr32(kBookSwitch80, g::rd32(kBookSwitch80) + 1u);
    g::charge(4);
  } else {
    gx::skips(4);  // the bookkeeping count
  }
  g::pc(0x8000AB90u);
  g::charge(3);
  if (g::rd16(kP2New) & 0x0100)
    toggle_pause();
  else
    gx::skips(4);  // the pause toggle

  g::pc(0x8000ABACu);
  g::charge(3);
  if (g::rd16(kSwitchNew) & SW_PAUSE) {
    g::pc(0x8000ABB8u);
    g::charge(3);
    if ((gx::io_rd16(kDipSwitches) & kDipPauseOff) == 0) {
      g::charge(2);
      if (g::rds16(kSoundInit) != 0) {
        if (!g::call(kSoundSetup, 0x8000ABCCu)) return;
      } else {
        gx::skips(2);  // the sound set-up's call pair
      }
      g::pc(0x8000ABD4u);
      toggle_pause();
    } else {
      gx::skips(2 + 2 + 4);  // the sound test, its call and the toggle
    }
  } else {
    gx::skips(3 + 2 + 2 + 4);  // the DIP test, the sound test, its call and the toggle
  }

  g::pc(0x8000ABE4u);
  now = g::rd16(kSwitchHeld);
  g::wr16(kSwitchRepeat, auto_repeat(now, g::rd16(kSwitchNew), kSwitchHold));

  // The service switch: one free credit a press.
  g::pc(0x8000AC50u);
  g::charge(3);
  if (g::rd16(kSwitchNew) & SW_SERVICE) {
    g::wr32(kServiceCredits, g::rd32(kServiceCredits) + 1u);
    g::charge(3);
    if (!coin_event(kBookService, 0x8000AC84u)) return;
  } else {
    gx::skips(3 + kCoinEventWords);  // the free credit and its sound
  }

  // Coins: at most one a frame, when the reported count rose.
  g::pc(0x8000AC9Cu);
  const s32 report = g::rds16(kCoinReport);
  g::charge(3);
  if (report != -1) {
    const s32 old = g::rds32(kCoinSeen);
    const s32 seen = s32(u32(report) - g::rd32(kCoinSpendPending));
    g::wr32(kCoinSeen, u32(seen));
    g::charge(6);
    if (old < seen) {
      g::wr32(kPendingCoins, g::rd32(kPendingCoins) + 1u);
      g::charge(3);
      if (!coin_event(kBookCoins, 0x8000ACE8u)) return;
    } else {
      gx::skips(3 + kCoinEventWords);  // the coin and its sound
    }
  } else {
    gx::skips(6 + 3 + kCoinEventWords);  // the coin's detection
  }

  // Hand spent coins over to the sound CPU while its mailbox is free.
  g::pc(0x8000AD00u);
  g::charge(3);
  if (g::rd32(kCoinSpendPending) != 0) {
    g::r(g::A0, g::rd32(kCoinSpendPending));
    if (!g::call(kCoinMailbox, 0x8000AD0Cu)) return;
    g::pc(0x8000AD14u);
    g::wr32(kCoinSpendPending, g::r(g::V0));
    g::charge(1);
  } else {
    gx::skips(2 + 1);  // the hand-over's call pair and store
  }
  g::r(g::A0, 0);
  if (!g::call(kPulseStep, 0x8000AD18u)) return;
  g::pc(0x8000AD20u);
  g::charge(2);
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
