// What the model tools' tests share: stubs that keep each call's a0-a3 and
// its stack arguments (the caller's words sp + 16 onwards), and readers of
// the recorded calls.
#pragma once
#include <functional>
#include <ostream>
#include <vector>

#include "guest/model_tools/model_tools.h"
#include "guest/testing/routine_test.h"

// A call: routine, a0-a3, then the stack words sp + 16, sp + 20, ... that
// the test asked for.
struct tool_call {
  u32 addr;
  std::vector<u32> args;
  bool operator==(const tool_call& o) const { return addr == o.addr && args == o.args; }
};
inline std::ostream& operator<<(std::ostream& os, const tool_call& c) {
  os << std::hex << "{" << c.addr << ":";
  for (const u32 a : c.args) os << " " << a;
  return os << "}" << std::dec;
}

class ToolTest : public GuestRoutineTest {
 protected:
  std::vector<tool_call> log;

  void SetUp() override {
    GuestRoutineTest::SetUp();
    log.clear();
  }
  // Stubs `addr`, recording a0-a3 and `stack` further argument words.
  void record(u32 addr, int stack = 0, std::function<void(u32)> also = nullptr) {
    stub(addr, [this, addr, stack, also](u32 pc) {
      tool_call c{addr, {g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3)}};
      for (int i = 0; i < stack; ++i) c.args.push_back(peek32(g::r(g::SP) + 16 + 4 * u32(i)));
      log.push_back(c);
      if (also) also(pc);
    });
  }
  // The recorded calls of one routine.
  std::vector<tool_call> calls_of(u32 addr) const {
    std::vector<tool_call> v;
    for (const auto& c : log)
      if (c.addr == addr) v.push_back(c);
    return v;
  }
  std::vector<u32> routines() const {
    std::vector<u32> v;
    for (const auto& c : log) v.push_back(c.addr);
    return v;
  }
  static u32 neg(s32 v) { return u32(v); }
};
