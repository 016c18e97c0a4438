// The shared-object test of an object's state word: OBJF_SHARED, or any
// state but OBJF_LOCAL alone of OBJF_LOCAL and OBJF_BOUND.
#include <gtest/gtest.h>

#include "guest/object_pool/object_pool.h"

namespace {

using namespace object_pool;

// Runs is_shared over a table of state words covering the combinations of the three deciding bits,
// with and without unrelated bits set.
TEST(SharedObjectTest, SharedUnlessLocalAndUnboundAndNotMarkedShared) {
  // Every bit except the three that decide. Setting them all must not change the answer, either
  // with local or without it.
  constexpr u32 kOthers = 0xFFFFFFFFu & ~(OBJF_SHARED | OBJF_LOCAL | OBJF_BOUND);
  struct row {
    const char* what;
    u32 flags;
    bool shared;
  };
  const row rows[] = {
      {"nothing set: not marked local", 0, true},
      {"local alone", OBJF_LOCAL, false},
      {"local and bound", OBJF_LOCAL | OBJF_BOUND, true},
      {"bound alone", OBJF_BOUND, true},
      {"marked shared alone", OBJF_SHARED, true},
      {"marked shared and local", OBJF_SHARED | OBJF_LOCAL, true},
      {"all three", OBJF_SHARED | OBJF_LOCAL | OBJF_BOUND, true},
      {"local among every other bit", OBJF_LOCAL | kOthers, false},
      {"every other bit, not local", kOthers, true},
      {"bit 22 and bit 24 beside local are not bit 23", OBJF_LOCAL | (OBJF_SHARED >> 1) | (OBJF_SHARED << 1), false},
      {"bit 4 and 5 neighbours are not local or bound", 0x00000008u | 0x00000040u, true},
  };
  // The row's description is printed on a failure, since the flag word alone would not tell which
  // rule broke.
  for (const row& r : rows) EXPECT_EQ(is_shared(r.flags), r.shared) << r.what;
}

}  // namespace
