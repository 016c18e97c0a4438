// The call sites the descriptions give (guest/testing/call_sites.h) and the
// check that holds every call the guest tests see to them
// (guest/testing/call_site_check.h, run by the charge check): the table
// lies inside the program's routine ranges, a call from a site the table
// gives for it passes, one from another site or to another routine fails,
// and a call the table says nothing of is not compared; a routine run under
// the fixture has its calls compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "guest/testing/call_site_check.h"
#include "guest/testing/call_sites.h"
#include "guest/testing/routine_ranges.h"
#include "guest/testing/routine_test.h"

namespace {

const routine_ranges::range* range_at(u32 start) {
  for (const auto& r : routine_ranges::kRanges)
    if (r.start == start) return &r;
  return nullptr;
}

TEST(CallSites, TheTableLiesInsideTheRoutineRanges) {
  ASSERT_GT(call_sites::kSitesCount, 300u);
  u32 last = 0;
  for (size_t i = 0; i < call_sites::kSitesCount; ++i) {
    const call_sites::site& s = call_sites::kSites[i];
    SCOPED_TRACE(s.at);
    if (s.at == 0) {  // a caller and callee of which only some sites are given
      EXPECT_NE(range_at(s.caller), nullptr);
      EXPECT_NE(range_at(s.callee), nullptr);
      continue;
    }
    EXPECT_GT(s.at, last);  // in the order of the sites, each once
    last = s.at;
    EXPECT_EQ(s.at % 4, 0u);
    const routine_ranges::range* caller = range_at(s.caller);
    ASSERT_NE(caller, nullptr);
    EXPECT_GE(s.at, caller->start);
    EXPECT_LE(s.at + 4, caller->last);  // the jal and its delay slot
    if (s.callee != 0) {
      EXPECT_NE(range_at(s.callee), nullptr);
    }
    EXPECT_NE(s.callee, s.caller);
  }
}

// The nearest-hit search calls the model ray test from 0x80094F64 (its
// hit-id list) and 0x8009500C (its drawn-model list); the time block
// 0x8009B640 calls the tile-block print 0x8000270C from 0x8009B6B8 and
// others, and its minutes' tens digit from 0x8009B8CC, a site its
// description gives without naming the routine there.
constexpr u32 kSearch = 0x80094EE0u, kRayTest = 0x8007DBBCu, kTimeBlock = 0x8009B640u, kTiles = 0x8000270Cu;

TEST(CallSites, ACallIsHeldToTheSitesGivenForIt) {
  struct tcase {
    const char* what;
    u32 caller, callee, site;
    bool compared;
    const char* fault;  // what the fault says, or null for none
  };
  const tcase cases[] = {
      {"from the first site given", kSearch, kRayTest, 0x80094F64u, true, nullptr},
      {"from the second site given", kSearch, kRayTest, 0x8009500Cu, true, nullptr},
      {"from a site 8 bytes early", kSearch, kRayTest, 0x80094F5Cu, true,
       "calls 8007DBBC from 80094F5C; its description gives the sites 80094F64, 8009500C"},
      {"from the site after one given", kSearch, kRayTest, 0x80094F68u, true, "its description gives the sites"},
      {"another routine from a given site", kSearch, 0x8008F444u, 0x80094F64u, true,
       "the call at 80094F64 goes to 8008F444, where its description calls 8007DBBC"},
      {"a call the table says nothing of", kSearch, 0x8008F444u, 0x80094F80u, false, nullptr},
      {"from a site given without its callee", kTimeBlock, kTiles, 0x8009B8CCu, false, nullptr},
      {"from a site given nowhere", kTimeBlock, kTiles, 0x8009B8C4u, true, "calls 8000270C from 8009B8C4"},
      // The angle recovery 0x80041480: the arctangent's sites of its copy 2
      // are given, those of copy 1 are not.
      {"a pair given in part, from a site given", 0x80041480u, 0x80029068u, 0x80041D44u, true, nullptr},
      {"a pair given in part, from another site", 0x80041480u, 0x80029068u, 0x80041750u, false, nullptr},
      {"a pair given in part, another routine from a given site", 0x80041480u, 0x8008F040u, 0x80041D44u, true,
       "the call at 80041D44 goes to 8008F040"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    const u64 before = call_site_check::compared;
    const std::string fault = call_site_check::seen(c.caller, c.caller, c.callee, c.site);
    EXPECT_EQ(call_site_check::compared - before, c.compared ? 1u : 0u);
    if (c.fault) {
      EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    } else {
      EXPECT_EQ(fault, "");
    }
  }
}

class CallSiteRun : public GuestRoutineTest {};

// The search run under the fixture, one model in each list: the charge
// check hands both calls to the call-site check, which compares them and
// finds them at their sites.
TEST_F(CallSiteRun, TheChargeCheckComparesTheCallsARoutineMakes) {
  stub_ret(kRayTest, 0);
  poke16(0x803399E0u, 200);
  poke16(0x803399E2u, 0xFFFF);
  poke16(0x80338D60u + 18, 300);
  poke16(0x80338D80u + 18, 0x8000);
  g::r(g::A0, 0x80200000u);
  g::r(g::A1, 0x80200010u);
  g::r(g::A2, 0x80200020u);
  const u64 before = call_site_check::compared, wrong = call_site_check::wrong;
  ASSERT_TRUE(run(kSearch));
  ASSERT_EQ(count(kRayTest), 2);
  EXPECT_EQ(calls()[0].ra, 0x80094F64u + 8);
  EXPECT_EQ(calls()[1].ra, 0x8009500Cu + 8);
  EXPECT_EQ(call_site_check::compared - before, 2u);
  EXPECT_EQ(call_site_check::wrong, wrong);
}

}  // namespace
