// What the system layer's start-up tests share: stubs that keep a0-a3 and
// the fifth argument word of every call, readers of the recorded prints, and
// a player-1 input read whose n-th call reports a press.
#pragma once
#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "guest/system_startup/system_startup.h"
#include "guest/testing/routine_test.h"

// A call with its four register arguments and the fifth argument word.
struct sys_call {
  u32 addr, a0, a1, a2, a3, a4;
  bool operator==(const sys_call& o) const {
    return addr == o.addr && a0 == o.a0 && a1 == o.a1 && a2 == o.a2 && a3 == o.a3 && a4 == o.a4;
  }
};
inline std::ostream& operator<<(std::ostream& os, const sys_call& c) {
  return os << std::hex << "{" << c.addr << ": " << c.a0 << ", " << c.a1 << ", " << c.a2 << ", " << c.a3 << ", " << c.a4
            << "}" << std::dec;
}

// A print: column, row, attribute and string (or value) as the call gave them.
struct sys_print {
  s32 col, row;
  u32 attr, text;
  bool operator==(const sys_print& o) const { return col == o.col && row == o.row && attr == o.attr && text == o.text; }
};
inline std::ostream& operator<<(std::ostream& os, const sys_print& p) {
  return os << "{" << p.col << ", " << p.row << ", " << std::hex << p.attr << ", " << p.text << "}" << std::dec;
}

class SystemTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    recorded.clear();
  }

  // Every call of `addr` is kept in `recorded` (with its fifth argument word),
  // then `also` runs.
  std::vector<sys_call> recorded;
  void record(u32 addr, std::function<void(u32)> also = nullptr) {
    stub(addr, [this, also](u32 pc) {
      recorded.push_back({pc, g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), peek32(g::r(g::SP) + 16)});
      if (also) also(pc);
    });
  }
  // The recorded calls of one routine, as prints.
  std::vector<sys_print> prints_of(u32 addr) const {
    std::vector<sys_print> v;
    for (const auto& c : recorded)
      if (c.addr == addr) v.push_back({s32(c.a0), s32(c.a1), c.a2, c.a3});
    return v;
  }
  std::vector<sys_print> strings() const { return prints_of(system_startup::kPrintString); }
  std::vector<u32> recorded_addrs() const {
    std::vector<u32> v;
    for (const auto& c : recorded) v.push_back(c.addr);
    return v;
  }
  int count(u32 addr) const {
    int n = 0;
    for (const auto& c : calls()) n += c.addr == addr;
    return n;
  }

  // The input read: its calls numbered in `presses` (from 1) leave a press
  // in the player-1 word, every other call leaves the word 0. The presses
  // take turns at the word's top bit and its bottom bit (the top one first
  // unless `bottom_first`), so that a wait that looks at one input, at a half
  // of the word or at its sign misses one.
  void press_on(std::vector<int> presses, bool bottom_first = false) {
    auto reads = std::make_shared<int>(0);
    stub(system_startup::kReadInputs, [this, reads, presses, bottom_first](u32) {
      ++*reads;
      const auto at = std::find(presses.begin(), presses.end(), *reads);
      const bool top = ((at - presses.begin()) % 2 == 0) != bottom_first;
      const u32 press = top ? 0x80000000u : 0x00000001u;
      poke32(system_startup::kP1Pressed, at != presses.end() ? press : 0u);
    });
  }
  void press_at(int nth) { press_on({nth}); }
};
