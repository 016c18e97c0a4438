// The coin step of the play modes: coins become credits while a play runs,
// once the step is armed, and a rise of the credits leaves the play for the
// mode-21 panel screen.
#include "guest/play_end/play_end.h"

using namespace play_end;

// Disarms the coin step.
GUEST_ROUTINE(80015B74, 80015B7C) {
  g::pc(0x80015B74u);
  g::wr16(kCoinArmed, 0);
  g::charge(1);
  g::ret();
}

// Coin step (a0 = link flag). The play handler's calls (a0 = 0) wait for the
// arming bits; the first conversion re-reads the coin settings.
GUEST_ROUTINE(80015B80, 80015C28) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 link = g::r(g::A0);
  g::r(g::S0, link);
  // The split of the 43 words between the steps is an estimate: the frame
  // and the argument's move 4, the link flag's test 2, the arming's tests 13,
  // the conversions' choice 3, their calls with the jump past the second 6,
  // the arming and the rise's test 5, the rise's stores 5, the return 5 (the
  // early return branches to it).
  g::charge(6);
  if (link == 0) {
    g::charge(3);
    if (g::rd16(kCoinArmed) == 0) {
      g::charge(10);
      if (!(g::rd8(kGameFlags) & kScreenBit) || !((g::rd32(kFlags0) | g::rd32(kFlags1)) & kJumpPromptBit)) {
        gx::skips(19);  // the conversion, the arming and the rise
        fr.restore(g::S0, 16);
        g::charge(3);
        fr.pop();
        g::ret();
        return;
      }
    } else {
      gx::skips(10);  // the arming bits' tests
    }
  } else {
    gx::skips(13);  // the arming's tests
  }
  g::pc(0x80015BCCu);
  g::charge(3);
  if (g::rd16(kCoinArmed) != 0) {
    if (!g::call(kCoinsToCredits, 0x80015BD8u)) return;  // coins to credits
    g::charge(2);                                        // the jump past the other call
    gx::skips(2);                                        // the other call
  } else {
    gx::skips(4);                                       // the first call and the jump past this one
    if (!g::call(kForcedRefresh, 0x80015BE8u)) return;  // coin settings again, then coins to credits
  }
  g::pc(0x80015BF0u);
  g::wr16(kCoinArmed, 1);
  g::charge(5);
  if (g::rd32(kCreditAdded) != 0) {
    g::wr16(kCoinLink, u16(g::r(g::S0)));
    g::wr32(kTopMode, MODE_CREDIT_SETUP);
    g::charge(5);
  } else {
    gx::skips(5);  // the rise's stores
  }
  g::pc(0x80015C18u);
  fr.restore(g::S0, 16);
  g::charge(3);
  fr.pop();
  g::ret();
}
