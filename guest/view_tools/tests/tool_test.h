// What the view tools' tests share: a record of every stubbed call with its
// four register arguments, four stack arguments and f12/f14, readers for
// them, and stubs for the text library that keep what was printed.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "guest/testing/routine_test.h"
#include "guest/view_tools/view_tools.h"

struct tool_call {
  u32 addr;
  u32 a[4];
  u32 stack[4];  // the caller's sp+16 .. sp+28
  u32 f12, f14;
};

// A call as (routine, a0, a1, a2, a3, fifth argument).
struct call5 {
  u32 addr, a0, a1, a2, a3, a4;
  bool operator==(const call5& o) const {
    return addr == o.addr && a0 == o.a0 && a1 == o.a1 && a2 == o.a2 && a3 == o.a3 && a4 == o.a4;
  }
};
inline std::ostream& operator<<(std::ostream& os, const call5& c) {
  return os << std::hex << "{" << c.addr << ": " << c.a0 << ", " << c.a1 << ", " << c.a2 << ", " << c.a3 << ", " << c.a4
            << "}" << std::dec;
}

class ViewToolTest : public GuestRoutineTest {
 protected:
  std::vector<tool_call> log;

  void SetUp() override {
    GuestRoutineTest::SetUp();
    log.clear();
  }
  // A stub that logs its call and then runs `also`.
  void record(u32 addr, std::function<void()> also = nullptr) {
    stub(addr, [this, also](u32 pc) {
      const u32 sp = g::r(g::SP);
      log.push_back({pc,
                     {g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3)},
                     {peek32(sp + 16), peek32(sp + 20), peek32(sp + 24), peek32(sp + 28)},
                     g::f(12).bits,
                     g::f(14).bits});
      if (also) also();
    });
  }
  // The text library, logged.
  void record_text() {
    for (u32 a : {view_tools::kPrint, view_tools::kPrintDec, view_tools::kPrintHex, view_tools::kPrintFloat}) record(a);
  }
  // The logged calls of one routine, or all, as call5 records.
  std::vector<call5> calls_of(u32 addr = 0) const {
    std::vector<call5> v;
    for (const auto& c : log)
      if (addr == 0 || c.addr == addr) v.push_back({c.addr, c.a[0], c.a[1], c.a[2], c.a[3], c.stack[0]});
    return v;
  }
  // The logged calls as rows {routine, a0, a1, a2, a3, stack words...} with
  // as many stack words as the routine takes.
  static int stack_words(u32 addr) {
    using namespace view_tools;
    switch (addr) {
      case kPrintHex:
      case kPrintDec:
      case kPositionReadout:
        return 1;
      case kPrintFloat:
        return 2;
      case kModelDraw:
      case kModelDrawAlt:
        return 3;
      case kAnchoredModel:
        return 4;
      default:
        return 0;
    }
  }
  std::vector<std::vector<u32>> seen() const {
    std::vector<std::vector<u32>> v;
    for (const auto& c : log) {
      std::vector<u32> row{c.addr, c.a[0], c.a[1], c.a[2], c.a[3]};
      for (int i = 0; i < stack_words(c.addr); ++i) row.push_back(c.stack[i]);
      v.push_back(row);
    }
    return v;
  }
  std::vector<u32> routines() const {
    std::vector<u32> v;
    for (const auto& c : log) v.push_back(c.addr);
    return v;
  }
  void args(u32 a0, u32 a1 = 0, u32 a2 = 0, u32 a3 = 0) {
    g::r(g::A0, a0);
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    g::r(g::A3, a3);
  }
  // Argument words 5 and up of the test's call, at the host caller's sp + 16.
  void stack_args(std::initializer_list<u32> words) {
    u32 at = kStackTop + 16;
    for (u32 w : words) {
      poke32(at, w);
      at += 4;
    }
  }
};
