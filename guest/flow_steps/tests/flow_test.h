// What the flow steps' tests share: recording stubs for the routines the
// steps call, and a comparison of the calls made with the arguments that
// matter for each.
#pragma once
#include <functional>
#include <ostream>
#include <vector>

#include "guest/flow_steps/flow_steps.h"
#include "guest/testing/routine_test.h"

// A call and the arguments it is expected to pass (a0.. and the fifth word).
struct flow_call {
  u32 addr;
  std::vector<u32> args;
  bool operator==(const flow_call& o) const { return addr == o.addr && args == o.args; }
};
inline std::ostream& operator<<(std::ostream& os, const flow_call& c) {
  os << std::hex << "{" << c.addr << ":";
  for (u32 a : c.args) os << " " << a;
  return os << "}" << std::dec;
}

class FlowTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    made.clear();
  }
  struct made_call {
    u32 addr, a[5];
  };
  std::vector<made_call> made;
  // Records every call of `addr`; `also` runs inside the call.
  void record(u32 addr, std::function<void()> also = nullptr) {
    stub(addr, [this, also](u32 pc) {
      made.push_back({pc, {g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), peek32(g::r(g::SP) + 16)}});
      if (also) also();
    });
  }
  // A recording stub that answers `v0`.
  void record_ret(u32 addr, u32 v0) {
    record(addr, [v0] { g::r(g::V0, v0); });
  }
  // The calls made, each with as many arguments as `want` gives for it.
  std::vector<flow_call> calls_like(const std::vector<flow_call>& want) const {
    std::vector<flow_call> v;
    for (size_t i = 0; i < made.size(); ++i) {
      const size_t n = i < want.size() && want[i].addr == made[i].addr ? want[i].args.size() : 0;
      v.push_back({made[i].addr, std::vector<u32>(made[i].a, made[i].a + n)});
    }
    return v;
  }
  std::vector<u32> made_addrs() const {
    std::vector<u32> v;
    for (const auto& m : made) v.push_back(m.addr);
    return v;
  }
};
