// Shots judged from a player's point of view: the point taken relative to
// the player record, turned into the player's view frame by the inverse of
// its view rotation, and for a shot projected with a focal length of 773
// onto the screen, where the central 159 x 119 box hits the player.
#include "guest/player_records/player_records.h"
#include "guest/divide_checks.h"

using namespace player_records;
using g::fr;
using g::fs;

namespace {

// The rotation from the record's negated angles into `buffer`; false while
// an unwind passes. The matrix is read through the returned address.
bool view_matrix(u32 rec, u32 buffer, u32 site, u32* m) {
  g::pc(site - 0x28);  // the angles' 6 words and the call's 4 moves before its site
  auto negated = [](u32 a) { return u32(s32(s16(u16(0u - g::rd16(a))))); };
  const u32 ax = negated(rec + PR_ANGLES), ay = negated(rec + PR_ANGLES + 2), az = negated(rec + PR_ANGLES + 4);
  g::charge(6);
  if (!call4(kRotYXZ, site, ax, ay, az, buffer)) return false;
  *m = g::r(g::V0);
  return true;
}

// Component j of d x M with the elements scaled by k: the three factors of
// column j first, then the products and sums in the game's grouping.
s32 turned(u32 m, fs k, const s32 d[3], u32 j) {
  fs e[3];
  for (u32 i = 0; i < 3; ++i) e[i] = fs::cvt(g::rds16(m + 2 * (3 * i + j))) * k;
  const fs t0 = fs::cvt(d[0]) * e[0];
  const fs t1 = t0 + fs::cvt(d[1]) * e[1];
  const fs sum = t1 + fs::cvt(d[2]) * e[2];
  g::charge(20);
  return fs::trunc(sum);
}

}  // namespace

// a0 = a point: turned into the view frame of this cabinet's player and
// handed on; v0 = 0 (nothing done) while that player's hits are held off.
GUEST_ROUTINE(80026EE0, 800270D8) {
  gx::frame fr(64, 60);
  const u32 sp = fr.sp();
  const u32 p = g::r(g::A0);
  // The split between the steps is an estimate, and so are the places it
  // lays them at: the frame, the record and the held test 8, the held-off
  // answer 4 with its own return, the difference 12 from 0x80026F18, the
  // matrix 12, the three turned components 20 each from 0x80026F78, the
  // sink's argument and what the steps leave short 23, the call and 2.
  g::charge(4);
  g::pc(0x80026EF0u);
  const u32 rec = record(g::rd32(kLocalIndex));
  g::charge(4);
  g::pc(0x80026F00u);
  if (g::rd32(rec + PR_FLAGS) & kHitsHeldBit) {
    g::r(g::V0, 0);
    g::charge(4);
    gx::skips(12 + 6 + 6 + 60 + 23 + 2 + 2 + 2);  // the turn and the hand-over, with their return
    fr.pop();
    return g::ret();
  }
  gx::skips(4 + 2);  // the held-off answer with its own return
  s32 d[3];
  for (u32 i = 0; i < 3; ++i) d[i] = s32(g::rd32(p + 4 * i) - g::rd32(rec + PR_POS + 4 * i));
  g::charge(12);
  u32 m;
  if (!view_matrix(rec, sp + 24, 0x80026F70u, &m)) return;
  g::pc(0x80026F78u);
  const fs k = g::rdf(kLocalViewScale);
  const u32 out = sp + 44;
  for (u32 j = 0; j < 3; ++j) {
    g::pc(0x80026F78u + 0x50 * j);
    g::wr32(out + 4 * j, u32(turned(m, k, d, j)));
  }
  g::r(g::A0, out);
  g::charge(23);  // the turned point and the sink's argument
  if (!g::call(kViewPointSink, 0x800270C4u)) return;
  g::pc(0x800270CCu);
  g::r(g::V0, 1);
  g::charge(2);
  fr.pop();
  g::ret();
}

// a0 = player record, a1 = arrival block: v0 = 0 no effect, 1 on the screen
// (a near miss, or a hit handed to the hit event), 2 a hit held off.
//
// Its words, an estimate (the description gives only the range): the flag's
// test 6, the difference 15, each matrix 12, the turned point 60 and the
// turned direction 20 with its test 3, the depth's test 2, the projection 32
// (the products 2, each quotient's operands 4 and its divide with the checks
// 11), the screen's tests 4 + 4, the hit box's 8, the held test 3, the hit
// event's 4; each of the eight answers 2 of its own, the shared exit 2 and
// the return 2. The 99 words the named steps leave short of the 304 are
// charged with the frame (5, before the flag's test) and the turned point
// (94). The steps' places, the calls' sites and the divides' addresses are
// where these words lay them.
GUEST_ROUTINE(800270DC, 80027598) {
  constexpr int kAnswers = 8, kAnswerWords = 2, kFrameEstimate = 5, kTurnEstimate = 99 - kFrameEstimate;
  constexpr int kAfterHeld = 4, kAfterBox = 3 + kAfterHeld, kAfterScreenY = 8 + kAfterBox;
  constexpr int kAfterScreenX = 4 + kAfterScreenY, kAfterDepth = 2 + 4 + 11 + 4 + 11 + 4 + kAfterScreenX;
  constexpr int kAfterDirection = 2 + kAfterDepth,
                kAfterFlag = 15 + 12 + 60 + kTurnEstimate + 12 + 23 + kAfterDirection;
  gx::frame fr(72, 68);
  const u32 sp = fr.sp();
  const u32 rec = g::r(g::A0), s = g::r(g::A1);
  // The answer v with the shared exit; `rest` the words of the steps after
  // the answer's test, left out with the other answers' own words.
  auto answer = [&](u32 v, int rest) {
    g::r(g::V0, v);
    g::charge(kAnswerWords + 2);
    gx::skips(rest + (kAnswers - 1) * kAnswerWords);
    fr.pop();
    g::ret();
  };
  g::charge(kFrameEstimate);  // the frame, of the words the named steps leave short
  g::pc(0x800270F0u);
  g::charge(6);
  if (!(g::rd32(rec + PR_FLAGS) & kOpenToShotsBit)) return answer(0, kAfterFlag);
  s32 d[3];
  for (u32 i = 0; i < 3; ++i) {
    g::pc(0x80027108u + 20 * i);
    d[i] =
        s32((g::rd32(s + ARRIVAL_POS + 4 * i) + g::rd32(rec + PR_OFFSET_STEP + 4 * i)) - g::rd32(rec + PR_POS + 4 * i));
    g::charge(5);
  }
  u32 m;
  if (!view_matrix(rec, sp + 24, 0x8002716Cu, &m)) return;
  g::pc(0x80027174u);
  fs k = g::rdf(kShotTestScale);
  s32 v[3];
  for (u32 j = 0; j < 3; ++j) {
    g::pc(0x80027174u + 0x50 * j);
    v[j] = turned(m, k, d, j);
  }
  g::charge(kTurnEstimate);
  if (!view_matrix(rec, sp + 44, 0x80027404u, &m)) return;
  g::pc(0x8002740Cu);
  k = g::rdf(kShotTestScale);
  s32 dir[3];
  for (u32 i = 0; i < 3; ++i) dir[i] = g::rds32(s + ARRIVAL_VEL + 4 * i);
  const s32 w = turned(m, k, dir, 2);
  g::charge(3);
  if (w <= 0) return answer(0, kAfterDirection);
  g::charge(2);
  if (v[2] == 0) return answer(0, kAfterDepth);
  const u32 nx = 0u - u32(kFocal) * u32(v[0]);
  const u32 ny = 0u - u32(kFocal) * u32(v[1]);
  gx::host_multiplies(2);  // the two products
  g::charge(2 + 3 * 2 + 4);
  const s32 sx = gx::checked_quotient(nx, s32(v[2]), 0x80027488u, 36, 0x800274ACu);
  g::charge(4);
  const s32 sy = gx::checked_quotient(ny, s32(v[2]), 0x800274C4u, 36, 0x800274E8u);
  g::pc(0x800274F0u);
  g::charge(4);
  if (u32(sx + 319) >= 639u) return answer(0, kAfterScreenX);
  g::charge(4);
  if (u32(sy + 239) >= 479u) return answer(0, kAfterScreenY);
  // The hit box's four tests, 2 words each, in order: the first that holds
  // answers a near miss.
  const bool outside[4] = {sx >= 80, sx <= -80, sy >= 60, sy <= -60};
  for (int t = 0; t < 4; ++t) {
    g::charge(2);
    if (outside[t]) return answer(1, 2 * (3 - t) + kAfterBox);
  }
  g::pc(0x80027530u);
  g::charge(3);
  if (g::rd32(rec + PR_FLAGS) & kHitsHeldBit) return answer(2, kAfterHeld);
  g::pc(0x8002753Cu);
  const u32 code = g::rd32(s + ARRIVAL_KIND);
  g::charge(2);
  g::r(g::A0, rec);
  g::r(g::A1, code);
  if (!g::call(kPlayerHitEvent, 0x80027544u)) return;
  answer(1, 0);
}

// a0 = arrival block: the shot hit test against this cabinet's record.
GUEST_ROUTINE(8002759C, 800275E4) {
  gx::frame fr(24, 16);
  // Words of the frame and of the moves around its calls that no charge
  // held (the count is the range's; their place here an estimate).
  g::charge(3);
  const u32 s = g::r(g::A0);
  g::pc(0x800275A8u);
  const u32 rec = record(g::rd32(kLocalIndex));
  g::charge(10);
  g::r(g::A0, rec);
  g::r(g::A1, s);
  if (!g::call(kShotHitTest, 0x800275D0u)) return;
  g::pc(0x800275D8u);
  g::charge(2);
  fr.pop();
  g::ret();
}

// a0 = arrival block: v0 = 1 when the shot hit test against the other
// cabinet's record answers non-zero, else 0.
GUEST_ROUTINE(800275E8, 80027638) {
  gx::frame fr(24, 16);
  // Words of the frame and of the moves around its calls that no charge
  // held (the count is the range's; their place here an estimate).
  g::charge(3);
  const u32 s = g::r(g::A0);
  g::pc(0x800275F4u);
  const u32 rec = record(1u - g::rd32(kLocalIndex));
  g::charge(11);
  g::r(g::A0, rec);
  g::r(g::A1, s);
  if (!g::call(kShotHitTest, 0x80027620u)) return;
  g::pc(0x80027628u);
  g::r(g::V0, g::r(g::V0) != 0 ? 1u : 0u);
  g::charge(3);
  fr.pop();
  g::ret();
}
