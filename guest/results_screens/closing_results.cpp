// The closing results screen at the end of a game: statistics screen 9 with
// both sides' totals, times and hit ratios, and the exchange with the other
// cabinet: this side's results, its counter pair and its packed ranking table
// sent every frame, the other cabinet's rankings merged into the table.
#include "guest/divide_checks.h"
#include "guest/results_screens/results_screens.h"

using namespace results_screens;

namespace {

// count A x 1000 / count B while count B is above 0, else 0: the count's
// test 4 words, the product 6 and the quotient.
constexpr int kRatioWords = 4 + 6 + gx::kCheckedQuotientWords;
s32 ratio(u32 count_a, u32 count_b, u32 at) {
  const s32 b = g::rds16(count_b);
  g::charge(4);
  if (b <= 0) {
    gx::skips(kRatioWords - 4);  // the product and the quotient
    return 0;
  }
  const s32 a = s32(g::rds16(count_a)) * 1000;
  g::charge(6);
  return gx::checked_quotient(u32(a), b, at, 36, at + 0x1Cu);
}

}  // namespace

// Closing results screen: a0 = the pool record.
// The split between the steps is an estimate: the frame and the record 7
// words; the object's step 27 (its update's call at word 19); the end's
// phase test 3, its call 2 and its return 4; the phase's test 6; the first
// run 57 (the variant 6, the call 4, the phase 5, the own slots 14, the
// other's test 8 and clears 14, the two calls 4 and 2) or the later runs'
// 12; the requests' test 4 and its end 3; each request's test 3: the
// heading's call 2, the page's one-shot 6 and call 2, the time's 35 and
// call 4, the totals' panels 9, the count's 4 and call 3, the ratios' two
// quotients 21 each, the sides 5 and the call 4, the phase step's one-shot
// 6 and call 2, the fade-out's 6 and 4, the final phase's 6, 2 and 5, the
// fade mode's 6 and 4; the end 3. The three calls whose sites are known
// (the time block's at 0x80104F6C, the panels' at 0x80104F9C, the count's
// at 0x80104FC4) fix the words between them: the time's code holds the 27
// words up to its call that the steps before it leave (the 18 of the range
// that no step names among them), and the totals and the count hold what
// fits between those calls. The other calls stand where these words put
// them.
GUEST_ROUTINE(80104C98, 80105188) {
  constexpr int kEnded = 3 + 2 + 4, kFirst = 6 + 4 + 5 + 14 + 8 + 14 + 4 + 2, kLater = 2 + 3 + 2 + 3 + 2;
  constexpr int kTimeWords = 8 + 27;
  constexpr int kOnce = 4 + 2, kHeadingCall = 2, kPage = kOnce + 2, kTime = kTimeWords + 4, kTotals = 3 + 6,
                kCount = 4 + 3;
  constexpr int kRatios = 2 * kRatioWords + 5 + 4, kStep = kOnce + 2, kFadeOut = kOnce + 4, kFinal = kOnce + 2 + 5;
  constexpr int kFadeMode = kOnce + 4;
  constexpr int kRequests =
      3 * 10 + kHeadingCall + kPage + kTime + kTotals + kCount + kRatios + kStep + kFadeOut + kFinal + kFadeMode + 3;
  constexpr int kRun = 6 + kFirst + kLater + 4 + 3 + kRequests;
  gx::frame fr(32, 24);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  g::charge(7);
  bool ended;
  if (!object_step(rec, 0x80104CE4u, ended)) return;
  if (ended) {
    gx::skips(kRun);  // the run's steps
    g::charge(3);
    if (g::rds16(rec + RESULTS_PHASE) != 0) {
      if (!g::call(kReset, 0x80104D2Cu)) return;
    } else {
      gx::skips(2);  // the reset's call
    }
    fr.restore(g::S0, 16);
    fr.restore(g::S1, 20);
    g::charge(4);
    fr.pop();
    g::ret();
    return;
  }

  gx::skips(kEnded);  // the end
  const u32 p = own_record();
  g::r(g::S1, p);
  g::charge(6);
  if (g::rds16(rec + RESULTS_PHASE) == 0) {
    // First run: screen 9 opened, this side's totals and areas in its slots,
    // the other side reset unless its record is remote, the table packed.
    gx::skips(kLater);  // the later runs' steps
    if (!gx::call2(kOpen, 0x80104D7Cu, u32(kClosingScreen), screen_variant())) return;
    g::wr16(rec + RESULTS_DONE, 0);
    g::wr16(rec + RESULTS_PHASE, u16(g::rd16(rec + RESULTS_PHASE) + 1u));
    g::charge(5);
    const auto& own = side_slots(p);
    g::wr32(own.w908, g::rd32(p + PR_SCORE));
    g::wr32(own.w904, g::rd32(p + PR_POINTS));
    g::wr16(own.h924, g::rd16(p + PR_RESULT));
    g::charge(14);
    if (clear_other_slots(kNoAreas, 14)) {
      // And the other cabinet's two counts.
      g::wr16(kPeerEvents, 0);
      g::wr16(kPeerShots, 0);
    }
    if (!gx::call2(kPackRanking, 0x80104E30u, kRankingTable, kPackedRankings)) return;
    if (!g::call(kClearReceived, 0x80104E38u)) return;
  } else {
    // Later runs: results, counter pair and rankings to the other cabinet,
    // then what it sent merged, paused or not, whatever the phase's sign.
    gx::skips(kFirst);  // the first run's steps
    g::charge(2);
    if (!gx::call1(kSendResults, 0x80104E4Cu, p)) return;
    if (!g::call(kSendCounters, 0x80104E54u)) return;
    if (!gx::call1(kSendRankings, 0x80104E60u, kPackedRankings)) return;
    if (!g::call(kMerge, 0x80104E68u)) return;
  }

  // Requests.
  const u32 rq = g::rd16(rec + RESULTS_REQUESTS);
  g::charge(4);
  if (rq == 0 || g::rds16(rec + RESULTS_PHASE) <= 0) {
    gx::skips(kRequests);  // the requests and their end
    g::charge(3);
    fr.restore(g::S0, 16);
    fr.restore(g::S1, 20);
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(3);  // the end without requests
  g::charge(3);
  if (rq & RQ_HEADING) {
    if (!g::call(kHeading, 0x80104E98u)) return;
  } else {
    gx::skips(kHeadingCall);  // the heading
  }
  g::charge(3);
  if (!(rq & RQ_PAGE)) {
    gx::skips(kPage);  // the page
  } else if (take_once(rec, RQ_PAGE, 4)) {
    if (!g::call(kArmLabel, 0x80104EC4u)) return;
  } else {
    gx::skips(2);  // the page's call
  }
  g::charge(3);
  if (rq & RQ_TIME) {
    // The larger time 1 of the two sides; side 0's only when strictly larger.
    const s32 t0 = g::rds32(kCopies[0].w912), t1 = g::rds32(kCopies[1].w912);
    g::wr32(p + PR_TIME_A, u32(t0 > t1 ? t0 : t1));
    g::charge(kTimeWords);
    if (!gx::call2(kTimeBlock, 0x80104F6Cu, g::rd32(p + PR_TIME_A), 0)) return;
  } else {
    gx::skips(kTime);  // the time
  }
  g::charge(3);
  if (rq & RQ_TOTALS) {
    const u32 a0 = g::rd32(kCopies[0].w908), a1 = g::rd32(kCopies[1].w908);
    if (!side_panels(a0, a1, 3, 0x80104F9Cu)) return;
  } else {
    gx::skips(kTotals);  // the totals
  }
  g::charge(3);
  if (rq & RQ_COUNT) {
    const u32 sum = g::rd32(kCopies[0].w908) + g::rd32(kCopies[1].w908);
    g::charge(4);
    if (!gx::call1(kTotalRow, 0x80104FC4u, sum)) return;
  } else {
    gx::skips(kCount);  // the count
  }
  g::charge(3);
  if (rq & RQ_RATIOS) {
    const s32 own = ratio(kOwnEvents, kOwnShots, 0x80105000u);
    const s32 other = ratio(kPeerEvents, kPeerShots, 0x80105054u);
    const bool side1 = (g::rd32(p + PR_FLAGS) & kSecondSetBit) != 0;
    g::charge(5);
    if (!gx::call2(kPercentPanel, 0x8010509Cu, u32(side1 ? other : own), u32(side1 ? own : other))) return;
  } else {
    gx::skips(kRatios);  // the ratios
  }
  g::charge(3);
  if (!(rq & RQ_PHASE_STEP)) {
    gx::skips(kStep);  // the phase step
  } else if (take_once(rec, RQ_PHASE_STEP, 4)) {
    if (!g::call(kStartFlash, 0x801050C8u)) return;
  } else {
    gx::skips(2);  // the flash's call
  }
  g::charge(3);
  if (!(rq & RQ_FADE_OUT)) {
    gx::skips(kFadeOut);  // the fade-out
  } else if (take_once(rec, RQ_FADE_OUT, 4)) {
    if (!gx::call2(kFadeUp, 0x801050FCu, 0x00000000u, 20)) return;
  } else {
    gx::skips(4);  // the fade's call
  }
  g::charge(3);
  if (!(rq & RQ_FINAL)) {
    gx::skips(kFinal);  // the final phase
  } else if (take_once(rec, RQ_FINAL, 4)) {
    if (!g::call(kFinalPhase, 0x80105128u)) return;
    if (!gx::call3(kK5m1Regs24, 0x8010513Cu, 0xFF, 0, 0x0F)) return;
  } else {
    gx::skips(2 + 5);  // the two calls
  }
  g::charge(3);
  if (!(rq & RQ_FADE_MODE)) {
    gx::skips(kFadeMode);  // the fade mode
  } else if (take_once(rec, RQ_FADE_MODE, 4)) {
    if (!gx::call2(kFadeUp, 0x80105170u, 0x02000000u, 90)) return;
  } else {
    gx::skips(4);  // the fade's call
  }
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  g::charge(3);
  fr.pop();
  g::ret();
}
