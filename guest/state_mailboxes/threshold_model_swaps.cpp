// Part routines that hand their record to the key-framed part step, first
// putting a new model in place from one of two tables once the game-state
// level has reached the routine's own threshold (1, 2 or 3).
#include "guest/state_mailboxes/state_mailboxes.h"

using namespace state_mailboxes;

namespace {

// The split between the steps is an estimate (the counts of 38 and 39 are
// all the layout gives): 5 up to the first-run test's branch, the first run's
// 3, the level's read and test (3; 4 where the threshold is compared), the
// model's read and first range test (5), table A's swap with the jump to the
// call and the store in its slot (7), the second range test (4), table B's
// swap (6), the call's pair and the return with its reload (5).
constexpr int kFirstRun = 3, kRangeA = 5, kSwapA = 7, kRangeB = 4, kSwapB = 6;

void swap_and_step(u32 at, u32 threshold) {
  gx::frame fr(24, 16);
  const u32 part = g::r(g::A0);
  const int level_words = threshold > 1 ? 4 : 3;
  g::charge(5);
  if (g::rds16(part + MAILBOX_FIRST_RUN) == 0) {
    g::wr16(part + MAILBOX_FIRST_RUN, 1);
    g::wr8(kPartCommandWord, 0);
    g::charge(kFirstRun);
  } else {
    gx::skips(kFirstRun);
  }
  g::pc(at + 0x20);
  const u32 level = g::rd8(kPartCommandWord);
  g::charge(level_words);
  if (level >= threshold) {
    const u32 m = g::rd16(part + PART_MODEL);
    g::charge(kRangeA);
    if (m - kSwapFirstA < kSwapCountA) {
      gx::skips(kRangeB + kSwapB);  // table B's test and swap
      g::wr16(part + PART_MODEL, g::rd16(kSwapTableA + 2 * (m - kSwapFirstA)));
      g::charge(kSwapA);
    } else {
      gx::skips(kSwapA);
      g::charge(kRangeB);
      if (m - kSwapFirstB < kSwapCountB) {
        g::wr16(part + PART_MODEL, g::rd16(kSwapTableB + 2 * (m - kSwapFirstB)));
        g::charge(kSwapB);
      } else {
        gx::skips(kSwapB);
      }
    }
  } else {
    gx::skips(kRangeA + kSwapA + kRangeB + kSwapB);  // the swaps
  }
  // The call after every step's words.
  g::pc(at + 4 * u32(5 + kFirstRun + level_words + kRangeA + kSwapA + kRangeB + kSwapB));
  if (!g::call(kPartRoutine)) return;
  g::charge(1);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800F1B40, 800F1BD4) { swap_and_step(0x800F1B40u, 1); }
GUEST_ROUTINE(800F1BD8, 800F1C70) { swap_and_step(0x800F1BD8u, 2); }
GUEST_ROUTINE(800F1C74, 800F1D0C) { swap_and_step(0x800F1C74u, 3); }
