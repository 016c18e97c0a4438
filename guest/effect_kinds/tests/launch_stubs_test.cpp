// The launch stubs: each throws with its model and the parent unchanged in
// a0; the first switches the parent's code 0x1535 (and only it) first.
#include <gtest/gtest.h>

#include "guest/effect_kinds/effect_kinds.h"
#include "guest/testing/routine_test.h"

using namespace effect_kinds;

namespace {

constexpr u32 kParent = 0x802F4DB0u + 696u * 7u;

class LaunchStubsTest : public GuestRoutineTest {
 protected:
  std::vector<std::pair<u16, u16>> seen;  // the parent's codes at the throw
  void SetUp() override {
    GuestRoutineTest::SetUp();
    seen.clear();
    stub(kLauncher, [this](u32) { seen.push_back({peek16(kParent + 100), peek16(kParent + 102)}); });
  }
};

TEST_F(LaunchStubsTest, ThrowWithTheModel) {
  struct c {
    u32 routine;
    u16 code;
    u32 model;
    u16 code_after;
    u16 code2_after;
  };
  const c cases[] = {
      {0x800799D0u, 0x1535, 0x17C0, 0x1532, 0xFFFE}, {0x800799D0u, 0x1532, 0x17C0, 0x1532, 0x0777},
      {0x800799D0u, 0x9535, 0x17C0, 0x9535, 0x0777}, {0x80079A0Cu, 0x1535, 0x17C2, 0x1535, 0x0777},
      {0x80079A2Cu, 0x1535, 0x0A55, 0x1535, 0x0777},
  };
  for (const c& t : cases) {
    SetUp();
    poke16(kParent + 100, t.code);
    poke16(kParent + 102, 0x0777);
    g::r(g::A0, kParent);
    ASSERT_TRUE(run(t.routine));
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].a[0], kParent);
    EXPECT_EQ(calls()[0].a[1], t.model);
    EXPECT_EQ(seen[0], (std::pair<u16, u16>{t.code_after, t.code2_after})) << std::hex << t.routine << " " << t.code;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

}  // namespace
