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
  ASSERT_GT(call_sites::kSitesCount, 800u);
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

// One call of each form in which the descriptions give a site, and the
// table holds it with its caller and its callee (0: a site given without
// naming what is called there).
TEST(CallSites, EachFormTheDescriptionsGiveASiteInIsRead) {
  struct tcase {
    const char* form;
    u32 site, caller, callee;
  };
  const tcase cases[] = {
      {"a \"guest pc\" column beside the callee", 0x8010AF70u, 0x8010AEA0u, 0x8010AB10u},
      {"a column of calls with their sites, a site with a note", 0x800A4440u, 0x800A40A4u, 0x8008FD64u},
      {"a column of calls with their sites and return addresses", 0x800B4D10u, 0x800B4CDCu, 0x8009FB1Cu},
      {"a column of one callee's sites", 0x800A8484u, 0x800A83F0u, 0x8008FD64u},
      {"a column of return addresses for each routine it names, the second", 0x800734C4u, 0x80073268u, 0x8009FB1Cu},
      {"a column for each calling routine beside the callee", 0x80077680u, 0x80077588u, 0x80076720u},
      {"a calling routine's cell with a site for each copy", 0x80076A98u, 0x80076720u, 0x80032460u},
      {"a row on a call of a routine, with its return", 0x80063ABCu, 0x80062D64u, 0x8008F040u},
      {"a column of the Part's routine, jal, delay slot and return", 0x80055C70u, 0x8005550Cu, 0x8010FD1Cu},
      {"a column of jal and delay slot", 0x800566E0u, 0x8005550Cu, 0x80028AD0u},
      {"an instruction cell that names the callee", 0x80089A7Cu, 0x80089A70u, 0x800D0504u},
      {"three callees beside three sites, in order", 0x800DA8D0u, 0x800D9E0Cu, 0x80006804u},
      {"a callee with another routine named in its note", 0x8005B55Cu, 0x8005A42Cu, 0x8000453Cu},
      {"\"Call, at 0xS: `L_X_at`\"", 0x80109CA8u, 0x80109A00u, 0x80029068u},
      {"\"at 0xS, returning to 0xR, `L_X_at`\"", 0x80087E1Cu, 0x80087AB8u, 0x80006064u},
      {"\"calls `L_X_at` once ..., at 0xS\"", 0x80061CE8u, 0x80061008u, 0x8008F040u},
      {"\"called (jal) by `L_Y_at` (at 0xS)\" in the list after the routine's line", 0x80085224u, 0x800851F0u,
       0x80083298u},
      {"\"Called ... from the jal instructions at\", the last of a list", 0x800DE1C0u, 0x800DD828u, 0x80029068u},
      {"\"calls `L_X_at` (call instruction at 0xS)\"", 0x800791A4u, 0x80079154u, 0x80078DACu},
      {"\"`L_X_at` (Part n.m; jal at 0xS, ...)\"", 0x800D8A00u, 0x800D8104u, 0x80034878u},
      {"\"`L_X_at` is called (jal at 0xS)\"", 0x800DD94Cu, 0x800DD828u, 0x80034878u},
      {"\"`L_X_at` is called (..., return address 0xR)\"", 0x800634DCu, 0x80062D64u, 0x800D0504u},
      {"\"`L_X_at` (Part n.m), which the main loop calls ... (the call at 0xS)\"", 0x80000614u, 0x80000508u,
       0x8009CF04u},
      {"a callee cell with its sites, the second", 0x80071B60u, 0x80071404u, 0x80029068u},
      {"\"Call instructions ...: in `L_X_at` at\", the last site", 0x8007592Cu, 0x80075598u, 0},
      {"\"the three calls return to\"", 0x800E80E8u, 0x800E79B8u, 0},
      {"\"Return addresses: 0xR (...); 0xR'\", after the semicolon", 0x80089880u, 0x80089530u, 0},
      {"a jal column of the routine the row is on", 0x80086234u, 0x80086124u, 0},
      {"a column of request calls with their returns", 0x800B4F94u, 0x800B4E30u, 0},
      {"\"calls are at\"", 0x80036918u, 0x800363CCu, 0},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.form);
    const call_sites::site* end = call_sites::kSites + call_sites::kSitesCount;
    const call_sites::site* row =
        std::find_if(call_sites::kSites, end, [&](const call_sites::site& s) { return s.at == c.site; });
    ASSERT_NE(row, end) << std::hex << c.site;
    EXPECT_EQ(row->caller, c.caller);
    EXPECT_EQ(row->callee, c.callee);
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
      // The attached part 0x8010AEA0: its aim step from 0x8010AF70 and its
      // rotation from 0x8010B114, each a word from where an estimate of its
      // steps had put them.
      {"the aim step from its site", 0x8010AEA0u, 0x8010AB10u, 0x8010AF70u, true, nullptr},
      {"the aim step a word late", 0x8010AEA0u, 0x8010AB10u, 0x8010AF74u, true,
       "calls 8010AB10 from 8010AF74; its description gives the site 8010AF70"},
      {"the rotation a word early", 0x8010AEA0u, 0x8008FA70u, 0x8010B110u, true,
       "calls 8008FA70 from 8010B110; its description gives the site 8010B114"},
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
