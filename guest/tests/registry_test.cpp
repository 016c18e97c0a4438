// Every routine of the guest program is written and registers the range
// that the table of known routines gives for it. (The table holds the
// routines the program's descriptions name; some written routines, such as
// the boot ROM's service-vector entries, are not in it.)
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/registry.h"

TEST(GuestRegistry, EveryKnownRoutineIsWrittenWithItsKnownRange) {
  u32 found = 0;
  for (u32 i = 0; i < kq_known_count; ++i) {
    const kq_known_routine& k = kq_known_routines[i];
    const kq_routine* r = kq_routine_at(k.start);
    if (!r || r->start != k.start) continue;
    ++found;
    if (k.last) {
      EXPECT_EQ(r->last, k.last) << std::hex << k.start;
    }
    for (u32 e = 0; e < r->n_entries; ++e) {
      EXPECT_GE(r->entries[e], r->start) << std::hex << k.start;
      EXPECT_LE(r->entries[e], r->last) << std::hex << k.start;
    }
    // The next known routine starts after this one ends.
    if (i + 1 < kq_known_count) {
      EXPECT_LT(r->last, kq_known_routines[i + 1].start) << std::hex << k.start;
    }
  }
  EXPECT_LE(found, kq_written_count());
  EXPECT_EQ(found, kq_known_count);
  EXPECT_EQ(kq_known_written_count(), kq_known_count);
}

TEST(GuestRegistry, TheExitSummaryCountsEveryKnownRoutine) {
  testing::internal::CaptureStderr();
  kq_log_written();
  const std::string line = testing::internal::GetCapturedStderr();
  char want[96];
  std::snprintf(want, sizeof want, "[VDL] guest routines written: %u of %u known\n", kq_known_count, kq_known_count);
  EXPECT_EQ(line, want);
}
