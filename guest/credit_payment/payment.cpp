// Paying a start or a continue from the two credit pools (pending coins and
// credits, one unit each a credit), and the once-a-frame refresh of the
// prices and of the credit total that the prompts show.
#include "guest/credit_payment/credit_payment.h"

using namespace credit_payment;

namespace {

// Bookkeeping word += n.
void book(u32 word, u32 n) {
  g::wr32(word, g::rd32(word) + n);
  g::charge(4);
}

}  // namespace

// Pay a0 credits. Orders 0 and 1 take pending coins first and book what the
// play used; any other order takes credits first and books nothing.
// v0 = 0 when paid in full, -1 when the pools held less (all was taken).
GUEST_ROUTINE(8001DCE0, 8001DE48) {
  const s32 n = g::rs(g::A0);
  const u32 order = g::r(g::A1);
  g::charge(2);
  if (n <= 0) {
    gx::skips(87);  // the rest of the routine
    g::ret();
    return;
  }
  gx::skips(2);  // the early return's pair
  gx::frame fr(32, 28);
  // The frame and its keeps; with the 3 words of the steps the charges
  // below leave out (where they lie is not placed: an estimate).
  g::charge(8);
  if (!g::call(kCoins, 0x8001DD08u)) return;
  const s32 pend = g::rs(g::V0);
  g::charge(1);
  if (!g::call(kReadCredits, 0x8001DD14u)) return;
  const s32 cred = g::rs(g::V0);
  g::charge(3);
  u32 result = 0;
  // What each path leaves out of the payment's branches: the coins-first
  // side 41 words (7, 17, 17), the credits-first side 23 (its test 2, then
  // 3, 9, 9).
  if (order < 2) {
    gx::skips(23);  // the credits-first side
    if (pend >= n) {
      gx::skips(17 + 17);  // the partial and the short payment
      if (!call1(kSpendCoins, 0x8001DD2Cu, u32(n))) return;
      book(kCoinsUsed, u32(n));
    } else if (s32(u32(pend) + u32(cred)) >= n) {
      gx::skips(7 + 17);  // the full and the short payment
      g::charge(3);
      if (!call1(kSpendCoins, 0x8001DD38u, u32(pend))) return;
      if (!call1(kSpendCredits, 0x8001DD44u, u32(n) - u32(pend))) return;
      book(kCoinsUsed, u32(pend));
      book(kCreditsUsed, u32(n) - u32(pend));
    } else {
      gx::skips(7 + 17);  // the full and the partial payment
      g::charge(3);
      if (!call1(kSpendCoins, 0x8001DD38u, u32(pend))) return;
      if (!call1(kSpendCredits, 0x8001DD44u, u32(cred))) return;
      book(kCoinsUsed, u32(pend));
      book(kCreditsUsed, u32(cred));
      result = 0xFFFFFFFFu;
    }
  } else {
    gx::skips(41);  // the coins-first side
    g::charge(2);
    if (cred >= n) {
      gx::skips(9 + 9);  // the partial and the short payment
      if (!call1(kSpendCredits, 0x8001DD34u, u32(n))) return;
    } else if (s32(u32(cred) + u32(pend)) >= n) {
      gx::skips(3 + 9);  // the full and the short payment
      g::charge(3);
      if (!call1(kSpendCredits, 0x8001DD40u, u32(cred))) return;
      if (!call1(kSpendCoins, 0x8001DD4Cu, u32(n) - u32(cred))) return;
    } else {
      gx::skips(3 + 9);  // the full and the partial payment
      g::charge(3);
      if (!call1(kSpendCredits, 0x8001DD40u, u32(cred))) return;
      if (!call1(kSpendCoins, 0x8001DD4Cu, u32(pend))) return;
      result = 0xFFFFFFFFu;
    }
  }
  g::r(g::V0, result);
  g::charge(5);
  fr.pop();
  g::ret();
}

// Once a frame: the prices from the settings (free play: 0), the credit
// total of both pools with the credits-rose flag, and the total held at
// 255 by paying the excess back out of the pools (credits first, unbooked).
GUEST_ROUTINE(8001DE4C, 8001DF44) {
  const u32 frame_no = g::rd32(kFrameCounter);
  g::charge(4);
  if (frame_no == g::rd32(kRefreshFrame)) {
    gx::skips(57);  // the rest of the routine
    g::ret();
    return;
  }
  gx::skips(2);  // the early return's pair
  gx::frame fr(24, 20);
  g::wr32(kRefreshFrame, frame_no);
  // The frame and the free-play test, with 3 words of the steps that the
  // charges below leave out (where they lie is not placed: an estimate).
  g::charge(7);
  if (g::rd8(kSetFreePlay) != 0) {
    gx::skips(12);  // the prices from the settings
    g::wr32(kStartPrice, 0);
    g::wr32(kContinuePrice, 0);
    g::charge(3);
  } else {
    gx::skips(3);  // the free play's prices
    const u32 start = g::rd8(kSettings);
    g::wr32(kStartPrice, start);
    const u32 cont = g::rd8(kSetContinuePrice);
    g::wr32(kContinuePrice, cont);
    g::charge(10);  // the two prices and their range tests
    if (start - 1 >= 9) {
      g::wr32(kStartPrice, kDefaultStartPrice);
      g::charge(1);
    } else {
      gx::skips(1);  // the default's store
    }
    if (cont - 1 >= 9) {
      g::wr32(kContinuePrice, kDefaultContinuePrice);
      g::charge(1);
    } else {
      gx::skips(1);  // the default's store
    }
  }
  const u32 old = g::rd32(kCredits);
  g::charge(2);
  if (!g::call(kCoins, 0x8001DEB4u)) return;
  const u32 pend = g::r(g::V0);
  if (!g::call(kReadCredits, 0x8001DEBCu)) return;
  const s32 total = s32(pend + g::r(g::V0));
  g::wr32(kCredits, u32(total));
  g::wr32(kCreditAdded, 0);
  g::charge(6);
  if (old < 256 && s32(old) < total) {
    g::wr32(kCreditAdded, 1);
    g::charge(2);
  } else {
    gx::skips(2);  // the flag's store
  }
  g::charge(2);
  if (total > kTotalLimit) {
    if (!call2(kPayCredits, 0x8001DF04u, u32(total - kTotalLimit), 2)) return;
    g::wr32(kCredits, u32(kTotalLimit));
    g::charge(2);
  } else {
    gx::skips(4 + 2);  // the excess's payment and the limit's store
  }
  g::charge(3);
  if (g::rds32(kCredits) < 0) {
    g::wr32(kCredits, 0);
    g::charge(1);
  } else {
    gx::skips(1);  // the zero's store
  }
  g::charge(7);  // the exit (its split from the steps' words is an estimate)
  fr.pop();
  g::ret();
}

// The refresh made to run in this frame whatever ran before, with the total
// set to -1 first so that it raises no credits-rose flag.
GUEST_ROUTINE(8001DF48, 8001DF78) {
  gx::frame fr(24, 16);
  g::wr32(kRefreshFrame, g::rd32(kFrameCounter) - 1);
  g::wr32(kCredits, 0xFFFFFFFFu);
  g::charge(7);
  if (!g::call(kCoinsToCredits, 0x8001DF64u)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// Empty: nothing calls it.
GUEST_ROUTINE(8001DF7C, 8001DF8C) {
  gx::skips(3);  // the words after the return, which no path runs
  g::ret();
}
