// The front end's host queries: activity, the pointer with its on-picture
// flag, and the queries and hooks that answer 0 or do nothing.
#include "vr/host_queries.h"

#include <cstring>

#include "vr/tests/front_end_fixture.h"
#include "vr/xr_state.h"

namespace {

using fe_test::FrontEndTest;

// The tests write to the shared xr state, so it is reset on both sides of each test and an active
// flag set here doesn't carry over into the next one.
class HostQueries : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    xr_state_reset();
  }
  void TearDown() override {
    xr_state_reset();
    FrontEndTest::TearDown();
  }
};

TEST_F(HostQueries, ActivityAndPointer) {
  fe.nx = 0.125f;
  fe.ny = 0.5f;
  struct Case {
    u8 active, valid;
  };
  const Case cases[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  for (const Case& c : cases) {
    xr.active = c.active;
    fe.aim_valid = c.valid;
    EXPECT_EQ(pz31_host_active(), c.active);
    // The -1 start values show that all three outputs are written even when the query returns 0
    // for an inactive host.
    float x = -1, y = -1;
    int on = -1;
    EXPECT_EQ(pz31_host_pointer(&x, &y, &on), c.active);
    EXPECT_EQ(x, 0.125f);
    EXPECT_EQ(y, 0.5f);
    EXPECT_EQ(on, c.valid);
  }
  // Null outputs are accepted. The result is 1 because the last case left xr.active at 1.
  EXPECT_EQ(pz31_host_pointer(nullptr, nullptr, nullptr), 1);
}

TEST_F(HostQueries, RestartAndHeadlessAreNeverAskedAndTheHooksDoNothing) {
  xr.active = 1;
  fe.recoil_started = 77;
  front_end_state before;
  // Copied as raw bytes, padding included, because the check below compares raw bytes too.
  std::memcpy(&before, &fe, sizeof fe);
  EXPECT_EQ(pz31_host_restart(), 0);
  EXPECT_EQ(pz31_host_open_headless(), 0);
  pz31_out_close();
  pz31_host_shot();
  EXPECT_EQ(std::memcmp(&before, &fe, sizeof fe), 0);
  EXPECT_EQ(xr.active, 1);
}

}  // namespace
