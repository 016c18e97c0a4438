// The check that a routine gives its caller back s0-s7, fp, sp and gp: it
// names the routine and the register a return leaves changed, sees a
// register restored from another's slot once the fixture has given the
// kept registers values of their own, takes an unwind for no return, and
// runs around the registry's entry wrap.
#include "core/testing/kept_registers.h"

#include <gtest/gtest.h>

#include "core/guest.h"
#include "core/registry.h"
#include "core/registry_hook.h"
#include "core/testing/guest_fixture.h"

namespace {

constexpr u32 kKeeper = 0x80130000u;    // keeps s1 and s2 in its frame
constexpr u32 kSetter = 0x80130100u;    // sets one register and returns
constexpr u32 kOuter = 0x80130200u;     // keeps s2 itself around a call of the keeper
constexpr u32 kSkipper = 0x80130300u;   // changes s0 and returns to the host past its caller
constexpr u32 kLeavesSp = 0x80130400u;  // returns with its frame still open
constexpr u32 kMiddle = 0x80130500u;    // calls the skipper

u32 g_s2_slot = 8;  // the slot the keeper reloads s2 from (it keeps it at 8)
int g_set_reg = g::S0;

}  // namespace

GUEST_ROUTINE(80130000, 801300FC) {
  g::frame fr(16);
  const u32 sp = g::r(g::SP);
  g::wr32(sp + 8, g::r(g::S2));
  g::wr32(sp + 4, g::r(g::S1));
  g::r(g::S1, 0x11);
  g::r(g::S2, 0x22);
  g::r(g::S1, g::rd32(sp + 4));
  g::r(g::S2, g::rd32(sp + g_s2_slot));
  fr.pop();
  g::ret();
}

GUEST_ROUTINE(80130100, 801301FC) {
  g::r(g_set_reg, 0x1234u);
  g::ret();
}

GUEST_ROUTINE(80130200, 801302FC) {
  g::frame fr(24);
  const u32 sp = g::r(g::SP);
  g::wr32(sp + 20, g::r(g::RA));
  g::wr32(sp + 16, g::r(g::S2));
  g::pc(0x80130210u);
  if (!g::call(kKeeper)) return;
  g::r(g::S2, g::rd32(sp + 16));
  g::r(g::RA, g::rd32(sp + 20));
  fr.pop();
  g::ret();
}

GUEST_ROUTINE(80130300, 801303FC) {
  g::r(g::S0, 0x77u);
  g::jr(0xFFFFFFF8u);  // the host's call site: unwinds its caller too
}

GUEST_ROUTINE(80130400, 801304FC) {
  g::frame fr(8);
  g::ret();
}

GUEST_ROUTINE(80130500, 801305FC) {
  g::pc(0x80130510u);
  if (!g::call(kSkipper)) return;
  g::ret();
}

namespace {

class KeptRegistersTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    g_s2_slot = 8;
    g_set_reg = g::S0;
  }
  void TearDown() override {
    kept_registers::disarm();
    GuestTest::TearDown();
  }
  // Runs `addr` under the check armed as `seeded` says; the fault lines.
  std::vector<std::string> checked(u32 addr, bool seeded = true) {
    kept_registers::arm(seeded);
    run(addr);
    return kept_registers::take();
  }
};

TEST_F(KeptRegistersTest, ARegisterBackFromItsOwnSlotPasses) { EXPECT_TRUE(checked(kKeeper).empty()); }

TEST_F(KeptRegistersTest, ARegisterBackFromAnothersSlotIsNamed) {
  g_s2_slot = 4;  // s1's slot
  EXPECT_EQ(checked(kKeeper),
            (std::vector<std::string>{
                "80130000 (entered at 80130000): s2 came back 0x5EED2222, was 0x5EED3333 at the entry"}));
}

// Without the seed both registers hold 0 and the wrong slot gives the same
// value: why the fixtures seed.
TEST_F(KeptRegistersTest, UnseededEqualRegistersHideTheWrongSlot) {
  g_s2_slot = 4;
  g::r(g::S1, 0);
  g::r(g::S2, 0);
  EXPECT_TRUE(checked(kKeeper, false).empty());
}

TEST_F(KeptRegistersTest, EveryKeptRegisterIsHeldAndNoOther) {
  struct row {
    int reg;
    const char* name;  // null: not kept
  };
  const row rows[] = {{g::S0, "s0"},    {g::S1, "s1"},    {g::S2, "s2"},    {g::S3, "s3"},    {g::S4, "s4"},
                      {g::S5, "s5"},    {g::S6, "s6"},    {g::S7, "s7"},    {g::FP, "fp"},    {g::GP, "gp"},
                      {g::V0, nullptr}, {g::A0, nullptr}, {g::T0, nullptr}, {g::T9, nullptr}, {g::AT, nullptr}};
  for (const row& r : rows) {
    SetUp();
    g_set_reg = r.reg;
    const std::vector<std::string> f = checked(kSetter);
    if (!r.name) {
      EXPECT_TRUE(f.empty()) << r.reg;
      continue;
    }
    ASSERT_EQ(f.size(), 1u) << r.name;
    EXPECT_NE(f[0].find(std::string(": ") + r.name + " came back 0x00001234"), std::string::npos) << f[0];
  }
}

TEST_F(KeptRegistersTest, AFrameLeftOpenShowsInSp) {
  const std::vector<std::string> f = checked(kLeavesSp);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0], "80130400 (entered at 80130400): sp came back 0x803EFFF8, was 0x803F0000 at the entry");
}

// The callee that reloads s2 from the wrong slot is named; its caller, which
// keeps s2 itself, gives its own caller the right value back.
TEST_F(KeptRegistersTest, ANestedSlipNamesTheCalleeOnly) {
  g_s2_slot = 4;
  const std::vector<std::string> f = checked(kOuter);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].substr(0, 8), "80130000");
}

// A return past the caller is no return of the routine that made it, nor
// of the one it passes, nor of the one whose caller it reaches; the same
// from a stub that returns straight to the host.
TEST_F(KeptRegistersTest, AnUnwindIsNoReturn) {
  EXPECT_TRUE(checked(kMiddle).empty());
  SetUp();
  stub(kKeeper, [](u32) {
    g::r(g::S3, 0x99u);
    g::r(g::RA, 0xFFFFFFF8u);
  });
  EXPECT_TRUE(checked(kOuter).empty());
}

// The registry's entry wrap (the charge check's in the guest fixture) runs
// inside the check, whether it is set before the check is armed or after.
int g_wrapped_entries = 0;
void counting_wrap(u32 pc) {
  ++g_wrapped_entries;
  kq_routine_at(pc)->fn(pc);
}
TEST_F(KeptRegistersTest, RunsAroundTheEntryWrap) {
  for (const bool wrap_first : {true, false}) {
    SetUp();
    g_wrapped_entries = 0;
    g_s2_slot = 4;
    if (wrap_first) kq_set_entry_wrap(counting_wrap);
    kept_registers::arm(true);
    if (!wrap_first) kq_set_entry_wrap(counting_wrap);
    run(kOuter);
    EXPECT_EQ(kept_registers::take().size(), 1u) << wrap_first;
    EXPECT_EQ(g_wrapped_entries, 2) << wrap_first;
    kq_set_entry_wrap(nullptr);
  }
}

}  // namespace

namespace {

// A routine's start stays held where the program means only an interior
// entry of it (a resume at a call's return address) to leave them changed.
TEST_F(KeptRegistersTest, ExemptionsNameTheirEntries) {
  EXPECT_EQ(kept_registers::exempt_of(0x80088228u), 0x7FFu);  // a state stub's resume
  EXPECT_EQ(kept_registers::exempt_of(0x80088208u), 0u);      // the stub's start
  EXPECT_EQ(kept_registers::exempt_of(0x80026804u), 0x7FFu);  // a page switch's case body
  EXPECT_EQ(kept_registers::exempt_of(kKeeper), 0u);
}

}  // namespace
