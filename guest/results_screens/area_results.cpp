// The area results screen: its per-frame step opens the statistics screen of
// the area just played, decides and sends this cabinet's side of the results
// every frame, and serves the request bits with the time bonus; its close
// clears the area's times and totals and credits the bonus.
#include "guest/divide_checks.h"
#include "guest/results_screens/results_screens.h"

using namespace results_screens;

namespace {

// The bonus the other record's flags give each side: side 0 gets it when the
// other record is remote or on side 1, side 1 when it is remote or on side 0.
void side_bonus(s32& b0, s32& b1) {
  const u32 of = g::rd32(other_record() + PR_FLAGS);
  const s32 b = g::rds32(kBonus);
  const bool x = (of & kLinkDrivenBit) != 0, o = (of & kSecondSetBit) != 0;
  b0 = x || o ? b : 0;
  b1 = x || !o ? b : 0;
  g::charge(16);
}

}  // namespace

// Area results step: a0 = the pool record.
// The split between the steps is an estimate: the frame and the phase 12
// words; the 113 of the range that no step names are charged in the steps
// whose code between the calls has room for them (the opening 2, the
// requests' test 2, the exchange 1, the time 71, the totals 17, the count
// 21), an estimate of
// where they lie; the opening's test 2
// and its steps 58 (the area 6, the variant 6, the call 4, the own slots 16,
// the other's test 8 and clears 12, the bonus, done and phase 6); the
// exchange's test 3 and its steps 33; the requests' test 4 and its end 4;
// each request's test 3: the heading's call 2, the page's one-shot 5 and
// call 2, the time's sides 12 and bonus entry 10, the bonus 2 or its
// quotient 11 and product 6, its call 4; the totals' bonus 16 and panels
// 16; the count's bonus 16, sum 8 and call 3; the winner's one-shot 5 and
// call 2; the end 6.
GUEST_ROUTINE(8010437C, 80104954) {
  constexpr int kOpeningMore = 2, kTestMore = 2, kExchangeMore = 1, kTimeMore = 21 + 4 + 46, kTotalsMore = 17,
                kCountMore = 21;
  constexpr int kOpening = 6 + 6 + 4 + 16 + 8 + 12 + 6 + kOpeningMore, kExchange = 6 + 24 + kExchangeMore + 3;
  constexpr int kHeadingCall = 2, kOnce = 3 + 2, kPage = kOnce + 2, kNoBonus = 2,
                kQuotient = gx::kCheckedQuotientWords + 6;
  constexpr int kTime = 12 + 10 + kNoBonus + kQuotient + 4 + kTimeMore, kTotals = 16 + 16 + kTotalsMore,
                kCount = 16 + 8 + kCountMore + 3, kWinner = kOnce + 2;
  constexpr int kRequests = 3 + kHeadingCall + 3 + kPage + 3 + kTime + 3 + kTotals + 3 + kCount + 3 + kWinner + 5;
  gx::frame fr(32, 28);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 20);
  fr.keep(g::S2, 16);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  g::charge(6);  // the frame
  g::pc(0x80104394u);
  const u32 p = own_record();
  g::r(g::S1, p);
  const s16 phase = g::rds16(rec + RESULTS_PHASE);
  g::charge(6 + 2);

  if (phase == 0) {
    // Opening: the statistics screen of the area, this side's slots filled,
    // the other side's cleared unless the other record is remote.
    const s32 n = area_index();
    if (!gx::call2(kOpen, 0x801043ECu, u32(n), screen_variant())) return;
    g::pc(0x801043F4u);
    const auto& own = side_slots(p);
    g::wr32(own.w912, g::rd32(p + PR_TIME_A));
    g::wr32(own.w916, g::rd32(p + PR_TIME_B));
    g::wr32(own.w908, g::rd32(p + PR_SCORE));
    g::wr32(own.w904, g::rd32(p + PR_POINTS));
    g::charge(16);
    clear_other_slots(0, 12);
    g::charge(kOpeningMore);
    g::pc(0x8010448Cu);
    g::wr32(kBonus, 0);
    g::wr16(rec + RESULTS_DONE, 0);
    g::wr16(rec + RESULTS_PHASE, u16(g::rd16(rec + RESULTS_PHASE) + 1u));
    g::charge(6);
  } else {
    gx::skips(kOpening);  // the opening
  }

  g::charge(3);
  if (phase == 0 || phase == 1) {
    // Exchange: this player won the area when its side's second total is the
    // larger; the decision goes into its area mask and its side's slot.
    g::pc(0x801044B0u);
    const s32 n = area_index();
    const u32 bit = u32(s32(0x100) >> (u32(n) & 31u));
    const s32 s0 = g::rds32(kCopies[0].w904), s1 = g::rds32(kCopies[1].w904);
    const bool side1 = (g::rd32(p + PR_FLAGS) & kSecondSetBit) != 0;
    const bool won = side1 ? s1 > s0 : s0 > s1;
    u32 mask = g::rd16(p + PR_RESULT);
    mask = won ? mask | bit : mask & ~bit;
    g::wr16(p + PR_RESULT, u16(mask));
    g::wr16(kCopies[side1 ? 1 : 0].h924, u16(mask));
    g::charge(24 + kExchangeMore);
    if (!gx::call1(kSendResults, 0x80104534u, p)) return;
  } else {
    gx::skips(kExchange);  // the exchange
  }

  // Requests.
  g::pc(0x8010453Cu);
  const u32 rq = g::rd16(rec + RESULTS_REQUESTS);
  g::r(g::S2, rq);
  g::charge(4 + kTestMore);
  if (rq == 0 || g::rds16(rec + RESULTS_PHASE) <= 0) {
    gx::skips(kRequests);  // the requests and their end
    g::charge(4);
    fr.restore(g::S0, 24);
    fr.restore(g::S1, 20);
    fr.restore(g::S2, 16);
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(4);  // the end without requests
  g::charge(3);
  if (rq & RQ_HEADING) {
    if (!g::call(kHeading, 0x80104564u)) return;
  } else {
    gx::skips(kHeadingCall);  // the heading
  }
  g::pc(0x8010456Cu);
  g::charge(3);
  if (!(rq & RQ_PAGE)) {
    gx::skips(kPage);  // the page
  } else if (take_once(rec, RQ_PAGE, 3)) {
    if (!g::call(kArmLabel, 0x80104590u)) return;
  } else {
    gx::skips(2);  // the page's call
  }
  g::pc(0x80104598u);
  g::charge(3);
  if (rq & RQ_TIME) {
    // This player takes the larger time 1 of the two sides with that side's
    // time 2 (a tie takes side 1's).
    const u32 side = g::rds32(kCopies[1].w912) < g::rds32(kCopies[0].w912) ? 0 : 1;
    g::wr32(p + PR_TIME_A, g::rd32(kCopies[side].w912));
    g::wr32(p + PR_TIME_B, g::rd32(kCopies[side].w916));
    g::charge(12);
    const u32 table = g::rds32(kLinkMode) == 1 ? kBonusTable1 : kBonusTable2;
    const u32 e = table + BT_SIZE * u32(area_index());
    const s32 d = s32(g::rd32(e + BT_LIMIT) - g::rd32(p + PR_TIME_B));
    g::charge(10 - 6 + 21);
    if (d < 0) {
      g::wr32(kBonus, 0);
      g::charge(kNoBonus);
      gx::skips(kQuotient);  // the bonus's quotient
    } else {
      gx::skips(kNoBonus);  // the bonus of 0
      const s32 q = gx::checked_quotient(u32(d), g::rds32(e + BT_STEP), 0x80104650u, 36, 0x80104674u);
      g::wr32(kBonus, q * g::rd32(e + BT_AMOUNT) + g::rd32(e + BT_BASE));
      gx::host_multiplies(1);
      g::charge(3 * 1);
      g::charge(6);
    }
    g::charge(4);
    g::pc(0x801046A8u);
    g::charge(46);
    if (!gx::call2(kTimeBlock, 0x8010476Cu, g::rd32(p + PR_TIME_B), g::rd32(kBonus))) return;
  } else {
    gx::skips(kTime);  // the time
  }
  g::pc(0x80104774u);
  g::charge(3);
  if (rq & RQ_TOTALS) {
    s32 b0, b1;
    side_bonus(b0, b1);
    const u32 t0 = g::rd32(kCopies[0].w904) + u32(b0);
    const u32 t1 = g::rd32(kCopies[1].w904) + u32(b1);
    if (!side_panels(t0, t1, 10 + kTotalsMore, 0x80104840u)) return;
  } else {
    gx::skips(kTotals);  // the totals
  }
  g::pc(0x80104848u);
  g::charge(3);
  if (rq & RQ_COUNT) {
    s32 b0, b1;
    side_bonus(b0, b1);
    const u32 sum = g::rd32(kCopies[0].w908) + g::rd32(kCopies[1].w908) + u32(b0) + u32(b1);
    g::charge(8 + kCountMore);
    if (!gx::call1(kTotalRow, 0x8010490Cu, sum)) return;
  } else {
    gx::skips(kCount);  // the count
  }
  g::pc(0x80104914u);
  g::charge(3);
  if (!(rq & RQ_WINNER)) {
    gx::skips(kWinner);  // the winner marks
  } else if (take_once(rec, RQ_WINNER, 3)) {
    if (!g::call(kResultMarks, 0x80104934u)) return;
  } else {
    gx::skips(2);  // the marks' call
  }
  g::pc(0x8010493Cu);
  fr.restore(g::S0, 24);
  fr.restore(g::S1, 20);
  fr.restore(g::S2, 16);
  g::charge(5);
  fr.pop();
  g::ret();
}

// Area results close: a0 = the pool record.
// The split between the steps is an estimate: the frame 2, the phase's test
// 3 and the close's call; the clears 8; the bonus's reads and the first
// credit's test 20; each credit 4, the second's test 4; the end 3. The
// steps hold the 59 words of the range that no step names as their shares,
// in proportion: the frame 2, the phase's test 4, the clears 10, the reads
// 25, each credit and the second's test 5, the end 3; the close's call
// stands where these words put it.
GUEST_ROUTINE(80104958, 80104B10) {
  constexpr int kCredit = 4 + 5;
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A0);
  g::charge(2 + 2);  // the frame
  g::charge(3 + 4);
  if (g::rds16(rec + RESULTS_PHASE) != 0) {
    if (!g::call(kReset, 0x80104984u)) return;
  } else {
    gx::skips(2);  // the close's call
  }
  const u32 r0 = record(0), r1 = record(1);
  g::wr32(r1 + PR_TIME_B, 0);
  g::wr32(r0 + PR_TIME_B, 0);
  g::wr32(r1 + PR_POINTS, 0);
  g::wr32(r0 + PR_POINTS, 0);
  g::charge(8 + 10);
  // The bonus goes to record 0 unless the other record shares its side, and
  // to record 1 when it does; to both when the other record is remote.
  const u32 b = g::rd32(kBonus);
  const bool s = (g::rd32(r0 + PR_FLAGS) & kSecondSetBit) != 0;
  const u32 of = g::rd32(other_record() + PR_FLAGS);
  const bool o = (of & kSecondSetBit) != 0, x = (of & kLinkDrivenBit) != 0;
  g::charge(20 + 25);
  if (x || o != s) {
    g::wr32(r0 + PR_SCORE, g::rd32(r0 + PR_SCORE) + b);
    g::charge(kCredit);
  } else {
    gx::skips(kCredit);  // record 0's credit
  }
  g::charge(4 + 5);
  if (x || o == s) {
    g::wr32(r1 + PR_SCORE, g::rd32(r1 + PR_SCORE) + b);
    g::charge(kCredit);
  } else {
    gx::skips(kCredit);  // record 1's credit
  }
  g::charge(3 + 3);
  fr.pop();
  g::ret();
}
