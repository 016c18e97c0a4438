// What the object handlers' tests share: pool records laid out by index,
// stubs that keep each call's a0-a3 and the caller's stack words 5-8, and
// views of the recorded calls.
#pragma once
#include <functional>
#include <ostream>
#include <vector>

#include "guest/system_objects/system_objects.h"
#include "guest/testing/routine_test.h"

// One call to another routine: its address, a0-a3 and the caller's stack
// arguments 5-8 (sp + 16 .. sp + 28 at the call).
struct obj_call {
  u32 addr, a0, a1, a2, a3;
  u32 stack[4];
  bool operator==(const obj_call& o) const {
    return addr == o.addr && a0 == o.a0 && a1 == o.a1 && a2 == o.a2 && a3 == o.a3 && stack[0] == o.stack[0] &&
           stack[1] == o.stack[1] && stack[2] == o.stack[2] && stack[3] == o.stack[3];
  }
};
inline std::ostream& operator<<(std::ostream& os, const obj_call& c) {
  return os << std::hex << "{" << c.addr << ": " << c.a0 << ", " << c.a1 << ", " << c.a2 << ", " << c.a3 << " | "
            << c.stack[0] << ", " << c.stack[1] << ", " << c.stack[2] << ", " << c.stack[3] << "}" << std::dec;
}
// A call with four register arguments and no stack words of interest.
inline obj_call call_of(u32 addr, u32 a0 = 0, u32 a1 = 0, u32 a2 = 0, u32 a3 = 0) {
  return {addr, a0, a1, a2, a3, {0, 0, 0, 0}};
}

class ObjectsTest : public GuestRoutineTest {
 protected:
  std::vector<obj_call> made;

  void SetUp() override {
    GuestRoutineTest::SetUp();
    made.clear();
  }
  static u32 rec(s32 i) { return system_objects::record(i); }

  // Records every call of `addr` (a0-a3 and the four stack words; the stack
  // words are kept only where `with_stack`), then runs `also`.
  void keep(u32 addr, bool with_stack = false, std::function<void(u32)> also = nullptr) {
    stub(addr, [this, with_stack, also](u32 pc) {
      obj_call c{pc, g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), {0, 0, 0, 0}};
      if (with_stack)
        for (u32 i = 0; i < 4; ++i) c.stack[i] = peek32(g::r(g::SP) + 16 + 4 * i);
      made.push_back(c);
      if (also) also(pc);
    });
  }
  // Records the calls of a routine that takes no arguments (address only).
  void keep_bare(u32 addr) {
    stub(addr, [this](u32 pc) { made.push_back(call_of(pc)); });
  }
  // Runs the routine at `addr` with a0 = `a0`.
  bool run_with(u32 addr, u32 a0) {
    g::r(g::A0, a0);
    return run(addr);
  }
};
