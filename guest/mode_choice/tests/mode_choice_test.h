// What the tests of the choice screen's routines share: a fixture that records
// the calls of chosen routines with a0-a3 and the caller's stack words
// +16 to +32.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "guest/mode_choice/mode_choice.h"
#include "guest/testing/routine_test.h"

struct rec_call {
  u32 addr;
  u32 a[4];
  u32 s[5];  // stack words +16, +20, +24, +28, +32
};

class ModeChoiceTest : public GuestRoutineTest {
 protected:
  std::vector<rec_call> recorded;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    recorded.clear();
  }
  void record(u32 addr, std::function<void()> also = nullptr) {
    stub(addr, [this, addr, also](u32) {
      rec_call c{addr, {g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3)}, {}};
      for (u32 i = 0; i < 5; ++i) c.s[i] = peek32(g::r(g::SP) + 16 + 4 * i);
      recorded.push_back(c);
      if (also) also();
    });
  }
  // The recorded calls as (routine, a0, a1, a2, a3, +16).
  std::vector<std::vector<u32>> five() const {
    std::vector<std::vector<u32>> v;
    for (const auto& c : recorded) v.push_back({c.addr, c.a[0], c.a[1], c.a[2], c.a[3], c.s[0]});
    return v;
  }
};
